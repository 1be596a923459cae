#include "ui/mine/mine_logic.h"

#include "core/app/clock.h"
#include "core/app/deployment_settings.h"
#include "core/app/frame_prefs.h"
#include "core/app/link_opener.h"
#include "core/app/mine_prefs.h"
#include "core/app/route_navigator.h"
#include "core/app/service_locator.h"
#include "core/bean/account/user_info_entity.h"
#include "core/bean/payment/statistics_response_v3_entity.h"
#include "core/eventbus/event_names.h"
#include "core/http/page_request.h"
#include "core/http/request_client.h"
#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"
#include "core/service/push_notification_service.h"
#include "core/service/storage_service.h"
#include "core/service/user_info_store.h"
#include "core/service/user_state_service.h"
#include "core/util/console.h"

#include <QJsonArray>
#include <QPointer>

namespace {
const QString mineLogicMembersPath = QStringLiteral("member/getMembersV2");
const QString statisticsPath = QStringLiteral("statistics/getStatisticsDataV3");
const QString bookingCountPath = QStringLiteral("lesson/booking/count");

QString mineLogicDescribe(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &error) {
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
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

using UserReply = std::shared_ptr<std::optional<UserInfoEntity>>;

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

RequestClient::ErrorCallback logged(QString operation)
{
    return [operation](const ApiException &error) {
        Console::line(QStringLiteral("[MineLogic] ") + operation + QStringLiteral(" error: code=")
            + (error.code() ? QString::number(*error.code()) : QStringLiteral("null"))
            + QStringLiteral(" msg=") + error.msg().value_or(QString()));
    };
}
} // namespace

MineLogic::MineLogic(const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_storage(locate<StorageService>())
    , m_users(locate<UserStateService>())
{
    connect(&m_figureEvents, &FigureEvents::rereadRequested, this, [this] {
        if (m_users && m_users->isLogin())
            loadQuickStats();
    });
}

MineLogic::~MineLogic() = default;

void MineLogic::onInit()
{
    m_mobileNumber = m_storage ? m_storage->getString(MinePrefs::mobile) : QString();
    if (m_users && m_users->isLogin()) {
        showStoredAccount();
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
    m_figureEvents.start();
}

void MineLogic::onClose()
{
    m_events.clear();
    m_figureEvents.stop();
}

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
            m_userInfoFailed = true;
            showStoredAccount();
        } else {
            onNoLogin();
        }
        co_return QString();
    }
    m_userInfoFailed = false;
    refreshUserInfo(**reply);
    co_return (*reply)->id.value_or(QString());
}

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
    if (!m_users || !m_users->isLogin())
        return;
    if (m_userInfoFailed)
        getUserInfo();
    if (m_quickStatsFailed)
        loadQuickStats();
}

void MineLogic::onNoLogin()
{
    m_loggedIn = false;
    m_nickname = L()->mineLogin();
    m_mobileNumber.clear();
    m_avatarUrl.clear();
    if (m_storage)
        m_storage->setString(MinePrefs::userAvatar, QString());
    // Signed out there is no practice to count: no figures, not 0, and none still coming.
    ++m_statsGeneration;
    m_studentCount.reset();
    m_monthHours.reset();
    m_monthIncome.reset();
    m_pendingBookingCount = 0;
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
    const quint64 generation = ++m_statsGeneration;
    Console::line(QStringLiteral("[MineLogic] loadQuickStats() start"));
    try {
        // Both requests are on the wire before either is awaited.
        QCoro::Task<void> students = loadStudentCount(generation);
        QCoro::Task<void> month = loadMonthlyStats(generation);
        co_await std::move(students);
        co_await std::move(month);
    } catch (...) {
        Console::line(QStringLiteral("[MineLogic] loadQuickStats() error: ")
            + mineLogicDescribe(std::current_exception()));
    }
    if (!self || generation != m_statsGeneration)
        co_return;
    m_quickStatsFailed = !m_studentCount || !m_monthHours;
    Console::line(
        QStringLiteral("[MineLogic] loadQuickStats() done. studentCount=%1 monthHours=%2 income=%3")
            .arg(m_studentCount.value_or(-1))
            .arg(mineLogicNumber(m_monthHours.value_or(-1)), mineLogicNumber(m_monthIncome.value_or(-1))));
}

QCoro::Task<void> MineLogic::loadStudentCount(quint64 generation)
{
    QPointer<MineLogic> self(this);
    Console::line(QStringLiteral("[MineLogic] _loadStudentCount() requesting..."));
    try {
        QString path = mineLogicMembersPath;
        RequestClient::PostOptions options{.onError = logged(QStringLiteral("_loadStudentCount()"))};
        const std::optional<QJsonArray> list =
            co_await RequestClient::instance().post<QJsonArray>(std::move(path), std::move(options));
        // The list names students: only its size is logged.
        Console::line(QStringLiteral("[MineLogic] _loadStudentCount() list=")
            + (list ? QStringLiteral("%1 entries").arg(list->size()) : QStringLiteral("none")));
        if (!self || generation != m_statsGeneration)
            co_return;
        // A count that could not be read again is not known any more.
        m_studentCount = list ? std::optional<int>(int(list->size())) : std::nullopt;
        Q_EMIT refreshRequested(statsId);
    } catch (...) {
        Console::line(QStringLiteral("[MineLogic] _loadStudentCount() catch: ")
            + mineLogicDescribe(std::current_exception()));
        if (self && generation == m_statsGeneration) {
            m_studentCount.reset();
            Q_EMIT refreshRequested(statsId);
        }
    }
}

std::pair<QDateTime, QDateTime> MineLogic::monthRange(const QDateTime &now)
{
    const QDate first(now.date().year(), now.date().month(), 1);
    return {QDateTime(first, QTime(0, 0)), QDateTime(first.addMonths(1), QTime(0, 0))};
}

QCoro::Task<void> MineLogic::loadMonthlyStats(quint64 generation)
{
    QPointer<MineLogic> self(this);
    try {
        const auto [start, end] = monthRange(m_clock.now());
        Console::line(QStringLiteral("[MineLogic] _loadMonthlyStats() requesting ")
            + start.toString(Qt::ISODate) + QStringLiteral(" ~ ") + end.toString(Qt::ISODate));
        QString path = statisticsPath;
        RequestClient::PostOptions options{
            .data = QJsonObject{{QStringLiteral("startDatetime"), start.toMSecsSinceEpoch()},
                                {QStringLiteral("endDatetime"), end.toMSecsSinceEpoch()}},
            .onError = logged(QStringLiteral("_loadMonthlyStats()"))};
        const std::optional<StatisticsResponseV3Entity> reply =
            co_await RequestClient::instance().post<StatisticsResponseV3Entity>(std::move(path),
                                                                                std::move(options));
        // The reply holds the month's takings and students: only whether it came is logged.
        Console::line(QStringLiteral("[MineLogic] _loadMonthlyStats() statisticsData=")
            + (reply ? QStringLiteral("received") : QStringLiteral("none")));
        if (!self || generation != m_statsGeneration)
            co_return;
        if (!reply) {
            m_monthHours.reset();
            m_monthIncome.reset();
            Q_EMIT refreshRequested(statsId);
            co_return;
        }
        double hours = 0.0;
        for (const auto &entry : reply->lessonMemberData.value_or(QList<StatisticsResponseV3LessonMemberData>{}))
            if (entry.state == 1)
                hours += entry.reduceHour.value_or(0.0);
        m_monthHours = hours;
        m_monthIncome = reply->paymentStatistics ? reply->paymentStatistics->incomeAmount.value_or(0.0) : 0.0;
        Q_EMIT refreshRequested(statsId);
    } catch (...) {
        Console::line(QStringLiteral("[MineLogic] _loadMonthlyStats() catch: ")
            + mineLogicDescribe(std::current_exception()));
        if (self && generation == m_statsGeneration) {
            m_monthHours.reset();
            m_monthIncome.reset();
            Q_EMIT refreshRequested(statsId);
        }
    }
}

QCoro::Task<void> MineLogic::loadPendingBookingCount()
{
    QPointer<MineLogic> self(this);
    if (!m_users || !m_users->isLogin()) {
        m_pendingBookingCount = 0;
        Q_EMIT refreshRequested(bookingId);
        co_return;
    }
    try {
        QString path = bookingCountPath;
        const std::optional<qint64> count = co_await RequestClient::instance().get<qint64>(std::move(path));
        if (!self)
            co_return;
        m_pendingBookingCount = int(count.value_or(0));
        Q_EMIT refreshRequested(bookingId);
    } catch (...) {
        Console::line(QStringLiteral("[MineLogic] loadPendingBookingCount error: ")
            + mineLogicDescribe(std::current_exception()));
    }
}

QCoro::Task<void> MineLogic::loadBannerAd()
{
    co_return;
}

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

void MineLogic::openRoute(const QString &route)
{
    if (auto *navigator = locate<RouteNavigator>())
        navigator->push(route);
}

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
