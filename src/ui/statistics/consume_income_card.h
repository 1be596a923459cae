#pragma once

#include <QWidget>
#include <optional>

class ConsumeIncomeDetailEntity;

// One consumed-income record: the lesson and student over its amount and hours, then its time
// and unit price. Painted as one widget: the period's list opens with a screen of these, and as
// labels and layouts each card took a dozen widgets and their style.
class ConsumeIncomeCard : public QWidget {
    Q_OBJECT
public:
    explicit ConsumeIncomeCard(const ConsumeIncomeDetailEntity &record, QWidget *parent = nullptr);

    // An amount of consumed income as the page shows it: "¥100", "¥50.50".
    static QString yuan(std::optional<double> value);

    // The texts as painted, whole (the title and student may be cut with an ellipsis on screen).
    const QString &title() const { return m_title; }
    const QString &member() const { return m_member; }
    const QString &amount() const { return m_amount; }
    const QString &hours() const { return m_hours; }
    const QString &time() const { return m_time; }
    const QString &unitPrice() const { return m_unitPrice; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_title;
    QString m_member;
    QString m_amount;
    QString m_hours;
    QString m_time;
    QString m_unitPrice;
};
