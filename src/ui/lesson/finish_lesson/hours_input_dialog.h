#pragma once

#include "ui/dialog/dialog_card.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <optional>

class QLineEdit;

// Asks for the hours to deduct from one student: digits with at most one decimal point.
class HoursInputDialog : public DialogCard {
    Q_OBJECT
public:
    explicit HoursInputDialog(const QString &value, QWidget *parent = nullptr);
    QLineEdit *field() const { return m_field; }

    // Completes with the hours confirmed (0 or more), or nothing when cancelled, dismissed
    // or confirmed with a text that is not such a number.
    static QCoro::Task<std::optional<double>> show(QWidget *context, QString value);

    // While answers are queued, show() records the prefilled text and takes the next answer
    // as the text confirmed (nothing: cancelled).
    static void setNextAnswerForTesting(std::optional<QString> typed);
    static QList<QString> shownForTesting();
    static void resetForTesting();

Q_SIGNALS:
    void confirmed(const QString &text);
    void cancelled();

private:
    QLineEdit *m_field;
    QString m_accepted;
};
