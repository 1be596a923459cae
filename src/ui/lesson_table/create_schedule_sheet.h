#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>
#include <optional>

class QLineEdit;
class QPushButton;

// The sheet for a new schedule: its name and one of eight colours (chosen at random as it
// opens). An empty name is refused with a toast and the sheet stays open.
class CreateScheduleSheet : public QWidget {
    Q_OBJECT
public:
    struct Result {
        QString name;
        QRgb color;
    };

    static const QList<QRgb> &colors();

    explicit CreateScheduleSheet(int colorIndex, QWidget *parent = nullptr);
    QSize sizeHint() const override;

    int colorIndex() const { return m_colorIndex; }
    void chooseColor(int index);

    // The trimmed name and the chosen colour, or nothing when the sheet was closed.
    static QCoro::Task<std::optional<Result>> ask(QWidget *context);

Q_SIGNALS:
    void submitted(const QString &name, QRgb color);
    void cancelled();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void submit();
    void applyColor();

    int m_colorIndex;
    bool m_submitting = false;
    QWidget *m_badge;
    QLineEdit *m_field;
    QList<QWidget *> m_swatches;
    QPushButton *m_create;
};
