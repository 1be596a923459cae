#pragma once

#include "ui/dialog/dialog_card.h"
#include "ui/dialog/next_answer_seam.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <optional>

class QLineEdit;

// Asks for the hours to deduct from one student: digits with at most one decimal point. Its
// test seam records the prefilled text and answers with the text confirmed (nothing: cancelled).
class HoursInputDialog : public DialogCard, public WithNextAnswerSeam<HoursInputDialog, QString, QString> {
    Q_OBJECT
public:
    explicit HoursInputDialog(const QString &value, QWidget *parent = nullptr);
    QLineEdit *field() const { return m_field; }

    // Completes with the hours confirmed (0 or more), or nothing when cancelled, dismissed
    // or confirmed with a text that is not such a number.
    static QCoro::Task<std::optional<double>> show(QWidget *context, QString value);


Q_SIGNALS:
    void confirmed(const QString &text);
    void cancelled();

private:
    QLineEdit *m_field;
    QString m_accepted;
};
