#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// Chooses an activity's category or audience: preset chips plus one value of the user's own.
// The result lists the chosen presets in the presets' order, then the own value.
class RecruitOptionPicker : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString title;
        QStringList options;
        QStringList initialValues;
        bool multiple = false;
        QString customHint;
        QString customFieldKey;
        // The most characters of the own value, and of the result joined by "、".
        int limit = 0;
    };

    RecruitOptionPicker(Options options, bool wide, QWidget *parent = nullptr);

    QStringList resultValues() const;
    QString errorText() const;

    // Shown over context; the values confirmed with "完成", or nothing when left otherwise.
    static QCoro::Task<std::optional<QStringList>> show(QWidget *context, Options options);

Q_SIGNALS:
    void confirmed(const QStringList &values);
    void cancelled();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void toggleOption(const QString &option);
    void onCustomChanged(const QString &text);
    void clear();
    void confirm();
    void setError(const QString &error);
    void refresh();

    Options m_options;
    bool m_wide;
    QStringList m_chosen; // in the order chosen
    QString m_error;
    QList<QPushButton *> m_chips;
    QLineEdit *m_custom;
    QLabel *m_errorLabel;
    QPushButton *m_clear;
};
