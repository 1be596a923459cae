/*
 * Derives the sign-in state from storage: a non-empty token counts as signed in, with no request
 * to the server. login runs the sign-in page, then the hook, then at most one notice that the
 * session will not be kept. Storage and clock are held by reference, so both must outlive this
 * service.
 */
#include "core/service/user_state_service.h"

#include "core/app/clock.h"
#include "core/app/frame_prefs.h"
#include "core/app/route_navigator.h"
#include "core/app/service_locator.h"
#include "core/l10n/app_localizations.h"
#include "core/service/app_dialog_presenter.h"
#include "core/service/storage_service.h"

#include <QDebug>

namespace {
constexpr qint64 msPerDay = 24LL * 60 * 60 * 1000;
}

UserStateService::UserStateService(StorageService &storage, const Clock &clock)
    : m_storage(storage)
    , m_clock(clock)
{
}

bool UserStateService::isLogin() const
{
    return !m_storage.getString(FramePrefs::userToken).isEmpty();
}

QCoro::Task<bool> UserStateService::login()
{
    bool outcome = false;
    if (auto *navigator = locate<RouteNavigator>()) {
        // Named first: g++ 12 miscompiles temporaries inside a co_await expression.
        QString route = QStringLiteral("/NewLoginPage");
        const QVariant result = co_await navigator->push(std::move(route));
        // Both tests are needed: a page closed without a result gives an invalid QVariant, and
        // toBool alone would also accept a non-empty string such as "yes".
        outcome = result.typeId() == QMetaType::Bool && result.toBool();
    }
    qInfo().noquote() << QStringLiteral("登录结果 =  ") + (outcome ? QStringLiteral("true")
                                                                 : QStringLiteral("false"));
    if (outcome && m_afterLogin)
        m_afterLogin();
    if (outcome && !m_storage.isUsingSecureStore() && !m_toldSessionNotKept) {
        // Set before the wait, so a second sign-in that ends while the dialog is open does not
        // show it again.
        m_toldSessionNotKept = true;
        co_await tellSessionNotKept();
    }
    co_return outcome;
}

// The token lives in memory only (no keyring): said once a run, so the next start's sign-in
// page is no surprise.
QCoro::Task<void> UserStateService::tellSessionNotKept()
{
    AppDialogPresenter *dialog = locate<AppDialogPresenter>();
    if (!dialog)
        co_return;
    const auto texts = L();
    AppDialogRequest notice{.content = texts->loginSessionNotKept(),
                            .title = texts->commonNotice(),
                            .type = AppDialogType::info};
    co_await dialog->show(std::move(notice));
}

bool UserStateService::isNewUser() const
{
    const QString key = isLogin() ? FramePrefs::createDate : FramePrefs::firstOpenDate;
    const qint64 since = m_storage.getInt(key, 0);
    // A missing key also reads as 0, so an unknown date counts as not new. Otherwise 29 days and
    // 23 hours truncates to 29, still new, while exactly 30 days is not.
    if (since == 0)
        return false;
    // Whole days, truncated; a time in the future counts as new.
    return (m_clock.nowMs() - since) / msPerDay < 30;
}

QString DataHelper::getIdentityStr()
{
    return L()->roleStudent();
}

// With a mobile ending in 1234 only "用户1234" matches. The length test matters because right(4)
// returns a shorter number whole instead of failing.
bool UserUtil::isDefaultNickname(const QString &nickname, const QString &mobile)
{
    return !nickname.isEmpty() && mobile.size() >= 4
           && nickname == QStringLiteral("用户") + mobile.right(4);
}
