#pragma once

#include "ui/login/login_step_page.h"

#include <QCoro/QCoroTask>

class InputCodeLogic;
class QLabel;
class QPushButton;
class VerifyCodeInput;

// The code step of the SMS sign-in. Asks for the first code as it opens; closes with true
// after a sign-in, 1 for another method, nothing when the user backs out.
class InputCodePage : public LoginStepPage {
    Q_OBJECT
public:
    explicit InputCodePage(const QString &mobile, QWidget *parent = nullptr);

    // Opens the page over the current one and completes with its result.
    static QCoro::Task<QVariant> open(QString mobile);

    InputCodeLogic *logic() const { return m_logic; }

private:
    void refresh();

    InputCodeLogic *m_logic;
    VerifyCodeInput *m_input;
    QPushButton *m_resend;
};
