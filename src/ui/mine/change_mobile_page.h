#pragma once

#include "ui/routers/page.h"

class ChangeMobileLogic;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class VerifyCodeInput;

// "/changeMobilePage": the new number and its SMS code, two steps on one screen; closes
// itself once the number is changed. Leaving stops the countdown.
class ChangeMobilePage : public Page {
    Q_OBJECT
public:
    explicit ChangeMobilePage(QWidget *parent = nullptr);

    ChangeMobileLogic *logic() const { return m_logic; }
    QStackedWidget *steps() const { return m_steps; }
    QLineEdit *mobileField() const { return m_mobile; }
    QPushButton *getCodeButton() const { return m_getCode; }
    QLabel *sentToLabel() const { return m_sentTo; }
    VerifyCodeInput *codeInput() const { return m_code; }
    QPushButton *resendButton() const { return m_resend; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildMobileStep();
    QWidget *buildCodeStep();
    void refresh();
    void showCodeStep();

    ChangeMobileLogic *m_logic;
    QStackedWidget *m_steps;
    QLineEdit *m_mobile = nullptr;
    QLabel *m_counter = nullptr;
    QPushButton *m_getCode = nullptr;
    QLabel *m_sentTo = nullptr;
    VerifyCodeInput *m_code = nullptr;
    QPushButton *m_resend = nullptr;
};
