#pragma once

#include "ui/login/login_step_page.h"

#include <QCoro/QCoroTask>

class QLabel;
class QLineEdit;
class QPushButton;

// The number step of the SMS sign-in. Passes on what the code page closed with: true after
// a sign-in, 1 for another method, nothing when the user backed out.
class InputMobilePage : public LoginStepPage {
    Q_OBJECT
public:
    static constexpr int mobileLength = 11;

    explicit InputMobilePage(QWidget *parent = nullptr);

    // Opens the page over the current one and completes with its result.
    static QCoro::Task<QVariant> open();

    bool canGetCode() const { return m_canGetCode; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void onTextChanged(const QString &text);
    QCoro::Task<void> btnGetCodeClickListener();

    QLineEdit *m_mobile;
    QLabel *m_counter;
    QPushButton *m_getCode;
    bool m_canGetCode = false;
};
