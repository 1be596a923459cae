#pragma once

#include "core/bean/account/login_response_entity.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariant>
#include <optional>

// The sign-in page's controller: the agreement gate and the two sign-in methods. It asks the
// page to close with true after a sign-in, with nothing when the user backed out.
class NewLoginLogic : public QObject {
    Q_OBJECT
public:
    explicit NewLoginLogic(QObject *parent = nullptr);
    ~NewLoginLogic() override;

    bool isAgree() const { return m_isAgree; }
    void setIsAgree(bool agree);

    // true when the user accepted the agreement dialog, nothing otherwise.
    QCoro::Task<std::optional<bool>> showBeSureDialog();
    QCoro::Task<void> mobileLogin();
    QCoro::Task<void> googleLogin();
    void onLoginSuccess(const LoginResponseEntity &response);
    static void printAppId();

Q_SIGNALS:
    void isAgreeChanged(bool agree);
    void closeRequested(const QVariant &result);

private:
    bool m_isAgree = false;
};
