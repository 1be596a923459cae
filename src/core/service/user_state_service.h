#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

class Clock;
class RouteNavigator;
class StorageService;

// Whether a user is signed in, the sign-in flow, and whether the account is new.
class UserStateService {
public:
    UserStateService(StorageService &storage, const Clock &clock);

    bool isLogin() const;
    // Opens the sign-in page; true only when it closed with the result true. Where the session
    // cannot be stored (no keyring), the first sign-in of the run says so before it completes.
    QCoro::Task<bool> login();
    bool isNewUser() const;

    // Runs after every successful sign-in (the A/B assignments follow the new account).
    void setAfterLoginHook(std::function<void()> hook) { m_afterLogin = std::move(hook); }

private:
    QCoro::Task<void> tellSessionNotKept();

    StorageService &m_storage;
    const Clock &m_clock;
    std::function<void()> m_afterLogin;
    bool m_toldSessionNotKept = false;
};

namespace DataHelper {
// The word for the person being taught, in the global text set.
QString getIdentityStr();
} // namespace DataHelper

namespace UserUtil {
bool isDefaultNickname(const QString &nickname, const QString &mobile);
} // namespace UserUtil
