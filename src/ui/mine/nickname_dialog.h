#pragma once

#include "ui/dialog/dialog_card.h"
#include "ui/dialog/next_answer_seam.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

class QLabel;
class QLineEdit;

// Asks for a new nickname of at most 20 characters. OK and Enter with a blank field do
// nothing; otherwise the dialog closes with the name without the white space around it. Its
// test seam records the prefilled name and answers with the text confirmed (nothing: cancelled).
class NicknameDialog : public DialogCard, public WithNextAnswerSeam<NicknameDialog, QString, QString> {
    Q_OBJECT
public:
    static constexpr int maxLength = 20;

    explicit NicknameDialog(const QString &nickname, QWidget *parent = nullptr);
    QLineEdit *field() const { return m_field; }
    QLabel *counter() const { return m_counter; }

    static QCoro::Task<std::optional<QString>> show(QWidget *context, QString nickname);

Q_SIGNALS:
    void confirmed(const QString &name);
    void cancelled();

private:
    void confirm();

    QLineEdit *m_field;
    QLabel *m_counter;
};
