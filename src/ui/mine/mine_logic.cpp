/*
 * Keeps the mine tab's account, figures and pending booking count in line with the sign-in state,
 * and tells the page what to redraw through refreshRequested and an id. onInit shows the stored
 * account, starts the loads and subscribes to session events; a cancelled or ended session leads
 * to onNoLogin, which clears the account and the figures shown. FigureReads does the figure reads
 * and its signals run takeStudentCount and takeMonth, while the account and the booking count are
 * requested here. Coroutines that use members after an await hold a QPointer and stop if the
 * object has gone.
 */
#include "ui/mine/mine_logic.h"

#include "core/app/clock.h"
#include "core/app/deployment_settings.h"
#include "core/app/frame_prefs.h"
#include "core/app/link_opener.h"
#include "core/app/mine_prefs.h"
#include "core/app/route_navigator.h"
#include "core/app/service_locator.h"
#include "core/bean/account/user_info_entity.h"
#include "core/eventbus/event_names.h"
#include "core/http/page_request.h"
#include "core/http/request_client.h"
#include "core/l10n/app_localizations.h"
#include "core/service/figure_reads.h"
#include "core/service/loading_overlay.h"
#include "core/service/push_notification_service.h"
#include "core/service/storage_service.h"
#include "core/service/user_info_store.h"
#include "core/service/user_state_service.h"
#include "core/util/console.h"

#include <QPointer>

namespace {
const QString bookingCountPath = QStringLiteral("lesson/booking/count");

// Turns a caught exception into text for the log. Rethrowing it recovers its type, and
// ApiException is tried first for its code and message.
QString mineLogicDescribe(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &error) {
        // Both values go into one arg call, so a %1 inside the message is not taken for a
        // placeholder. Without a code or a message the text is "code=null msg=".
        return QStringLiteral("code=%1 msg=%2")
            .arg(error.code() ? QString::number(*error.code()) : QStringLiteral("null"),
                 error.msg().value_or(QString()));
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

QString mineLogicNumber(double value)
{
    // The fewest digits that still read back as the same value, without an exponent: 1.5 gives 1.5
    // and 2.0 gives 2.
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

using UserReply = std::shared_ptr<std::optional<UserInfoEntity>>;

// If the fetch throws, the reply stays empty, which getUserInfo takes as a failure.
QCoro::Task<void> fetchUser(UserReply reply)
{
    *reply = co_await UserInfoStore::fetch();
}

// Nobody waits for the binding: its failure ends in a line.
QCoro::Task<void> bindPushAlias(PushNotificationService *push)
{
    try {
        co_await push->bindCurrentUser();
    } catch (...) {
        Console::line(QStringLiteral("[MineLogic] bind push alias error: ")
            + mineLogicDescribe(std::current_exception()));
    }
}

} // namespace

MineLogic::MineLogic(const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_storage(locate<StorageService>())
    , m_users(locate<UserStateService>())
{
    // These connections last as long as the object, unlike the event subscriptions that onClose
    // clears, so the take methods check the sign-in state themselves.
    FigureReads &reads = FigureReads::instance();
    connect(&reads, &FigureReads::studentCountRead, this, &MineLogic::takeStudentCount);
    connect(&reads, &FigureReads::monthRead, this, &MineLogic::takeMonth);
    // With no figure shown, both updating methods return false whatever is being read, so there is
    // nothing to redraw.
    connect(&reads, &FigureReads::readingChanged, this, [this] {
        if (m_studentCount || m_monthHours || m_monthIncome)
            Q_EMIT refreshRequested(statsId);
    });
}

bool MineLogic::studentCountUpdating() const
{
    return m_studentCount && FigureReads::instance().reading(FigureReads::Figure::students);
}

bool MineLogic::monthUpdating() const
{
    // Hours and income come from the same read, so either one being shown is enough.
    return (m_monthHours || m_monthIncome) && FigureReads::instance().reading(FigureReads::Figure::month);
}

MineLogic::~MineLogic()
{
    // While it is still whole: nothing the figures tell from here reaches it half destroyed.
    FigureReads::instance().unfollow(this);
}

void MineLogic::onInit()
{
    // The stored number stands in until the account arrives, as showStoredAccount fills only the
    // name and avatar. Signed out, onNoLogin clears it again.
    m_mobileNumber = m_storage ? m_storage->getString(MinePrefs::mobile) : QString();
    if (m_users && m_users->isLogin()) {
        showStoredAccount();
        // With a stored session nothing waits for the account: the loads below start one after
        // another and run side by side.
        getUserInfo();
        loadQuickStats();
        loadPendingBookingCount();
    } else {
        onNoLogin();
    }
    loadBannerAd();
    m_events.on(Events::onCancel, [this](const QVariant &) { onNoLogin(); });
    m_events.on(Events::onLogout, [this](const QVariant &) { onNoLogin(); });
    m_events.on(Events::onLogin, [this](const QVariant &) { reloadAfterSignIn(); });
    m_events.on(Events::refreshBookingCount, [this](const QVariant &) { loadPendingBookingCount(); });
    FigureReads::instance().follow(this, FigureReads::Figure::students, m_clock);
    FigureReads::instance().follow(this, FigureReads::Figure::month, m_clock);
}

void MineLogic::onClose()
{
    m_events.clear();
    FigureReads::instance().unfollow(this);
}

// Unlike onInit, this waits for the account first and reads neither figures nor bookings when no
// user id comes back.
QCoro::Task<void> MineLogic::reloadAfterSignIn()
{
    QPointer<MineLogic> self(this);
    const QString userId = co_await getUserInfo();
    if (!self || userId.isEmpty())
        co_return;
    loadQuickStats();
    loadPendingBookingCount();
}

QCoro::Task<QString> MineLogic::getUserInfo()
{
    QPointer<MineLogic> self(this);
    // The action yields no value, so the account travels in this shared optional; if it is still
    // empty after the request, the read failed.
    auto reply = std::make_shared<std::optional<UserInfoEntity>>();
    PageRequest::Action action = [reply] { return fetchUser(reply); };
    PageRequest::Options options{.showLoading = false};
    co_await PageRequest::request(std::move(action), std::move(options));
    if (!self)
        co_return QString();
    if (!*reply) {
        // An ended session has signed out through the request; any other failure leaves the
        // stored session, and so a signed-in tab, as it was.
        if (m_users && m_users->isLogin()) {
            // onShown looks at this flag and asks again; the next account that arrives clears it.
            m_userInfoFailed = true;
            showStoredAccount();
        } else {
            onNoLogin();
        }
        co_return QString();
    }
    m_userInfoFailed = false;
    refreshUserInfo(**reply);
    // An account without an id also gives an empty string, and login and reloadAfterSignIn then
    // stop before the figures.
    co_return (*reply)->id.value_or(QString());
}

// Replaces the whole profile: a field missing from the answer becomes empty and does not keep its
// earlier value.
void MineLogic::refreshUserInfo(const UserInfoEntity &user)
{
    m_loggedIn = true;
    m_nickname = user.username.value_or(QString());
    // Whether there is one, not where: the address may name the account.
    Console::line(QStringLiteral("_userInfo!.avatar = ")
        + (user.avatar && !user.avatar->isEmpty() ? QStringLiteral("(set)")
                                                  : QStringLiteral("(none)")));
    m_avatarUrl = user.avatar.value_or(QString());
    m_mobileNumber = user.mobile.value_or(QString());
    if (m_storage) {
        UserInfoStore::remember(*m_storage, user);
        // The binding reads the user id just stored.
        if (auto *push = locate<PushNotificationService>())
            bindPushAlias(push);
    }
    // Bound as the account says: an account without a WeChat openId has none to unbind.
    m_wechatUnbound = user.openId.value_or(QString()).trimmed().isEmpty();
    loadBannerAd();
    Q_EMIT refreshRequested(profileId);
}

void MineLogic::showStoredAccount()
{
    m_loggedIn = true;
    if (m_storage) {
        m_nickname = m_storage->getString(FramePrefs::userName);
        m_avatarUrl = m_storage->getString(MinePrefs::userAvatar);
    }
    Q_EMIT refreshRequested(profileId);
}

void MineLogic::onShown()
{
    // Told before the sign-in check, so FigureReads knows that the tab is visible even when signed
    // out.
    FigureReads::instance().setShown(this, true);
    if (!m_users || !m_users->isLogin())
        return;
    if (m_userInfoFailed)
        getUserInfo();
    if (m_quickStatsFailed)
        loadQuickStats();
}

void MineLogic::onHidden()
{
    FigureReads::instance().setShown(this, false);
}

void MineLogic::onNoLogin()
{
    m_loggedIn = false;
    m_nickname = L()->mineLogin();
    m_mobileNumber.clear();
    m_avatarUrl.clear();
    // The stored avatar is emptied as well, otherwise showStoredAccount could bring the old
    // picture back in a later session.
    if (m_storage)
        m_storage->setString(MinePrefs::userAvatar, QString());
    // Signed out there is no practice to count: no figures, not 0, and none still coming.
    FigureReads::instance().forget();
    m_studentCount.reset();
    m_monthHours.reset();
    m_monthIncome.reset();
    m_pendingBookingCount = 0;
    // Failures of the ended session are forgotten, so onShown does not repeat its requests after
    // the next sign-in.
    m_userInfoFailed = false;
    m_quickStatsFailed = false;
    loadBannerAd();
    Q_EMIT refreshRequested(profileId);
    Q_EMIT refreshRequested(statsId);
    Q_EMIT refreshRequested(bookingId);
}

QCoro::Task<void> MineLogic::login()
{
    if (!m_users)
        co_return;
    QPointer<MineLogic> self(this);
    const bool signedIn = co_await m_users->login();
    Console::line(QStringLiteral("[MineLogic] login() result=")
        + (signedIn ? QStringLiteral("true") : QStringLiteral("false")));
    // Each await is followed by such a check: the object may have gone, or the sign-in may not
    // have succeeded.
    if (!self || !signedIn)
        co_return;
    const QString userId = co_await getUserInfo();
    Console::line(QStringLiteral("[MineLogic] login() getUserInfo userId=") + userId);
    if (!self || userId.isEmpty())
        co_return;
    co_await loadQuickStats();
}

QCoro::Task<void> MineLogic::loadQuickStats()
{
    QPointer<MineLogic> self(this);
    Console::line(QStringLiteral("[MineLogic] loadQuickStats() start"));
    FigureReads &reads = FigureReads::instance();
    // Both are asked for before either is awaited; their answers come through take*.
    QCoro::Task<void> students = reads.read(this, FigureReads::Figure::students, m_clock);
    QCoro::Task<void> month = reads.read(this, FigureReads::Figure::month, m_clock);
    co_await std::move(students);
    co_await std::move(month);
    // The session may have ended during the reads. onNoLogin has then reset the figures and the
    // flag, and the empty figures must not count as a failure.
    if (!self || !m_users || !m_users->isLogin())
        co_return;
    // Income needs no test of its own, as it is set and cleared together with the hours.
    m_quickStatsFailed = !m_studentCount || !m_monthHours;
    // Unknown figures are logged as -1: 12 students without a month read give studentCount=12
    // monthHours=-1 income=-1.
    Console::line(
        QStringLiteral("[MineLogic] loadQuickStats() done. studentCount=%1 monthHours=%2 income=%3")
            .arg(m_studentCount.value_or(-1))
            .arg(mineLogicNumber(m_monthHours.value_or(-1)), mineLogicNumber(m_monthIncome.value_or(-1))));
}

// Runs for reads started elsewhere too. An answer that lands after sign-out is dropped, so it
// cannot refill what onNoLogin cleared.
void MineLogic::takeStudentCount()
{
    if (!m_users || !m_users->isLogin())
        return;
    m_studentCount = FigureReads::instance().studentCount();
    // Worked out again at each answer, so a later read that succeeds also clears a failure left by
    // loadQuickStats.
    m_quickStatsFailed = !m_studentCount || !m_monthHours;
    Q_EMIT refreshRequested(statsId);
}

void MineLogic::takeMonth()
{
    if (!m_users || !m_users->isLogin())
        return;
    const std::optional<FigureReads::Month> month = FigureReads::instance().month();
    // A failed month read empties both figures, so hours and income never come from different
    // reads.
    m_monthHours = month ? std::optional<double>(month->hours) : std::nullopt;
    m_monthIncome = month ? std::optional<double>(month->income) : std::nullopt;
    m_quickStatsFailed = !m_studentCount || !m_monthHours;
    Q_EMIT refreshRequested(statsId);
}

QCoro::Task<void> MineLogic::loadPendingBookingCount()
{
    QPointer<MineLogic> self(this);
    // Signed out, the count falls to 0 without a request.
    if (!m_users || !m_users->isLogin()) {
        m_pendingBookingCount = 0;
        Q_EMIT refreshRequested(bookingId);
        co_return;
    }
    try {
        // A local copy, because the path is moved into the request and the constant must stay
        // usable.
        QString path = bookingCountPath;
        const std::optional<qint64> count = co_await RequestClient::instance().get<qint64>(std::move(path));
        if (!self)
            co_return;
        // An answer without a value counts as 0.
        m_pendingBookingCount = int(count.value_or(0));
        Q_EMIT refreshRequested(bookingId);
    } catch (...) {
        // After a failure the last count stays on screen and no redraw is asked for.
        Console::line(QStringLiteral("[MineLogic] loadPendingBookingCount error: ")
            + mineLogicDescribe(std::current_exception()));
    }
}

QCoro::Task<void> MineLogic::loadBannerAd()
{
    // The co_return makes this a coroutine, so callers get a task that is already finished.
    co_return;
}

// The key is taken by value because it has to outlive the caller's string if a sign-in is awaited.
// Recruiting and bookings go on only after that sign-in succeeds; the other entries act at once.
QCoro::Task<void> MineLogic::handleMenuClick(QString key)
{
    QPointer<MineLogic> self(this);
    if (key == QLatin1String("recruit")) {
        if (m_users && !m_users->isLogin()) {
            const bool signedIn = co_await m_users->login();
            if (!self || !signedIn)
                co_return;
        }
        Q_EMIT recruitHomeRequested();
    } else if (key == QLatin1String("booking")) {
        // Signed out there are no requests to read: the sign-in comes first, as for recruiting.
        if (m_users && !m_users->isLogin()) {
            const bool signedIn = co_await m_users->login();
            if (!self || !signedIn)
                co_return;
        }
        openRoute(QStringLiteral("/BookingListPage"));
    } else if (key == QLatin1String("feedback")) {
        openRoute(QStringLiteral("/FeedbackPage"));
    } else if (key == QLatin1String("aboutUs")) {
        Q_EMIT aboutUsRequested();
    } else if (key == QLatin1String("like")) {
        // A store link (itms-apps:, market:) has no program on most desktops.
        const QUrl review = DeploymentSettings::reviewPageUrl();
        // open is tried only when canOpen agrees, and a no from either one leads to the message.
        if (!LinkOpener::canOpen(review) || !LinkOpener::open(review))
            toast(L()->mineCannotOpenReview());
    } else if (key == QLatin1String("bindWechat")) {
        toast(QStringLiteral("请在手机端完成微信绑定"));
    } else if (key == QLatin1String("share")) {
        toast(QStringLiteral("电脑版暂不支持微信分享"));
    }
}

void MineLogic::toSettingPage()
{
    openRoute(QStringLiteral("/setting"));
}

// Without a registered navigator the call does nothing.
void MineLogic::openRoute(const QString &route)
{
    if (auto *navigator = locate<RouteNavigator>())
        navigator->push(route);
}

// Like the two methods below, this looks the overlay up at each call and drops the message when
// there is none.
void MineLogic::toast(const QString &text)
{
    if (auto *overlay = LoadingOverlay::find())
        overlay->showToast(text);
}

void MineLogic::toastError(const QString &text)
{
    if (auto *overlay = LoadingOverlay::find())
        overlay->showError(text);
}

void MineLogic::toastSuccess(const QString &text)
{
    if (auto *overlay = LoadingOverlay::find())
        overlay->showSuccess(text);
}
#include "moc_mine_logic.cpp"
