/*
 * Runs the code step of the sign-in without any widgets: it requests a code, counts down to the
 * next request and signs in with what was typed, reporting through signals. A code accepted by the
 * server supplies the message id that login sends back, and starts the timer whose ticks drive the
 * label and the resend flag. The coroutines copy what they need before suspending and watch the
 * object through a QPointer, because it may be destroyed while a request or dialog is pending.
 */
#include "ui/login/input_code_logic.h"

#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/bean/account/verify_code_result.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/eventbus/events.h"
#include "core/http/page_request.h"
#include "core/http/request_client.h"
#include "core/l10n/app_localizations.h"
#include "core/service/device_session_service.h"
#include "core/service/loading_overlay.h"
#include "core/service/mobile_encryption_service.h"
#include "core/service/storage_service.h"
#include "core/util/device_util.h"
#include "ui/dialog/app_dialog.h"
#include "ui/mine/about_us_page.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>

namespace {
// Read when a logic is constructed and again at each start of the countdown, so a change does not
// affect a countdown already running.
int g_tickMs = 1000;

// What a successful code request left to keep: the request id, or a reply of another shape.
struct CodeReply {
    // Tells which of the other two is filled: requestId when true, msg when false.
    bool sent = false;
    QString requestId;
    QString msg;
};

bool isNumberZero(const QJsonValue &value)
{
    return value.isDouble() && value.toDouble() == 0;
}

void inputCodeLogicToastError(const QString &text)
{
    if (auto *overlay = LoadingOverlay::find())
        overlay->showError(text);
}
} // namespace

// m_displayMobile is built from the member, as the parameter has been moved from by then. This
// relies on m_mobile being declared first.
InputCodeLogic::InputCodeLogic(QString mobile, QObject *parent)
    : QObject(parent)
    , m_mobile(std::move(mobile))
    , m_displayMobile(displayMobileOf(m_mobile))
    , m_resendLabel(L()->loginResendCode())
{
    m_timer.setInterval(g_tickMs);
    connect(&m_timer, &QTimer::timeout, this, &InputCodeLogic::tick);
}

// Splits 3-4-rest, so "12345678901" becomes "123 4567 8901". Shorter input is not rejected: the
// missing groups are empty and the spaces stay.
QString InputCodeLogic::displayMobileOf(const QString &mobile)
{
    return mobile.left(3) + QLatin1Char(' ') + mobile.mid(3, 4) + QLatin1Char(' ') + mobile.mid(7);
}

void InputCodeLogic::setTickIntervalForTesting(int ms)
{
    g_tickMs = ms;
}

// The action writes its answer into a shared optional instead of the object, so it can finish
// after the object has gone. An optional still empty afterwards means that no reply came, and the
// countdown is left alone.
QCoro::Task<void> InputCodeLogic::getVerifyCode()
{
    QPointer<InputCodeLogic> self(this);
    const QString mobile = m_mobile;
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    auto reply = std::make_shared<std::optional<CodeReply>>();
    PageRequest::Action action = [mobile, nowMs, reply]() -> QCoro::Task<void> {
        RequestClient::PostOptions options;
        options.data = MobileEncryptionService::instance().signedCodeRequest(mobile, nowMs);
        QString path = QStringLiteral("verifyCode/sendCode");
        const std::optional<RawData> raw =
            co_await RequestClient::instance().post<RawData>(std::move(path), std::move(options));
        if (!raw)
            co_return;
        // A body that is no JSON object at all (an HTML page, nothing, a cut-off reply) is a
        // failed request too, never a silent one.
        const QJsonObject body = raw->body.toObject();
        // For a body that is not an object, toObject gives an empty one: "code" is then missing,
        // sent stays false, msg is empty, and the general failure text is shown below.
        CodeReply answer;
        answer.sent = isNumberZero(body.value(QStringLiteral("code")));
        if (answer.sent)
            answer.requestId = VerifyCodeResult::fromMap(body.value(QStringLiteral("data")).toObject()).requestId;
        else
            answer.msg = body.value(QStringLiteral("msg")).toString();
        *reply = answer;
    };
    PageRequest::Options options;
    co_await PageRequest::request(std::move(action), std::move(options));
    // self is tested first because everything after the wait touches members.
    if (!self || !*reply)
        co_return;
    const CodeReply &answer = **reply;
    if (!answer.sent) {
        inputCodeLogicToastError(answer.msg.isEmpty() ? L()->loginCodeSendFailed() : answer.msg);
        co_return;
    }
    m_msgId = answer.requestId;
    if (auto *overlay = LoadingOverlay::find())
        overlay->showSuccess(L()->loginCodeSent());
    startTimer();
    m_canResend = false;
    Q_EMIT changed();
}

// Applies the current tick length and restarts the interval. m_countdown is not reset here: it
// holds 60 from its declaration or from the end of the last run.
void InputCodeLogic::startTimer()
{
    m_timer.stop();
    m_timer.setInterval(g_tickMs);
    m_timer.start();
}

// The first tick shows 59 and the sixtieth shows 0; the one after that ends the run, restores the
// plain label, resets the counter for the next run and allows a resend.
void InputCodeLogic::tick()
{
    if (m_countdown > 0) {
        --m_countdown;
        m_resendLabel = L()->loginResendCountdown(m_countdown);
        Q_EMIT changed();
        return;
    }
    m_resendLabel = L()->loginResendCode();
    m_timer.stop();
    m_countdown = countdownSeconds;
    m_canResend = true;
    Q_EMIT changed();
    // The offer of help comes only after a full countdown, and only if the stored flag is set;
    // without a storage service it is skipped.
    StorageService *storage = locate<StorageService>();
    if (storage && storage->getBool(FramePrefs::showSmsAlert))
        showSmsAlertDialog();
}

// Success needs an attempt that was made, not cancelled and answered with a response; anything
// else ends in loginFailed. After that point the work no longer depends on this object, and only
// the messages and signals for the page are guarded by self.
QCoro::Task<void> InputCodeLogic::login(QString code)
{
    QPointer<InputCodeLogic> self(this);
    const QString mobile = m_mobile;
    const QString msgId = m_msgId;
    auto attempt = std::make_shared<std::optional<DeviceLoginAttempt>>();
    PageRequest::Action action = [mobile, code, msgId, attempt]() -> QCoro::Task<void> {
        QJsonObject body = MobileEncryptionService::instance().encryptRequestFields(mobile).toJson();
        body.insert(QStringLiteral("verifyCode"), code);
        body.insert(QStringLiteral("msgId"), msgId);
        DeviceUtil::appendTo(body);
        QString path = QStringLiteral("/login");
        *attempt = co_await DeviceSessionService::login(std::move(path), std::move(body));
    };
    PageRequest::Options options;
    co_await PageRequest::request(std::move(action), std::move(options));
    if (!*attempt || (*attempt)->cancelled || !(*attempt)->response) {
        if (self)
            Q_EMIT self->loginFailed();
        co_return;
    }

    // The token is stored: from here the machine is signed in, even if this page has been
    // closed meanwhile, so the account's creation time and "onLogin" must follow.
    const qint64 createDate = (*attempt)->response->createDate.value_or(0);
    // A response without a creation date stores 0, which replaces the value of an earlier account.
    if (StorageService *storage = locate<StorageService>()) {
        QString key = FramePrefs::createDate;
        co_await storage->setInt(std::move(key), createDate);
    }
    if (self) {
        if (auto *overlay = LoadingOverlay::find())
            overlay->showSuccess(L()->loginSuccess());
    }
    EventBus::bus().emit(Events::onLogin, QVariant::fromValue(UserStatusEvent{}));
    // Tested again, since the page may have gone during the steps above.
    if (self)
        Q_EMIT self->closeRequested(true);
}

QCoro::Task<void> InputCodeLogic::showSmsAlertDialog()
{
    QPointer<InputCodeLogic> self(this);
    const auto t = L();
    AppDialogRequest request;
    request.content = t->loginSmsAlertMessage();
    request.title = t->loginSmsAlertTitle();
    request.type = AppDialogType::info;
    request.cancelText = t->loginContactSupport();
    request.confirmText = t->loginSwitchMethod();
    const std::optional<bool> answer = co_await AppDialog::show(std::move(request));
    // A dialog closed without a choice gives no value and changes nothing. Otherwise confirm
    // closes the step with 1, and cancel, which carries the support text, leads to contactUs.
    if (!self || !answer)
        co_return;
    if (*answer)
        Q_EMIT closeRequested(1);
    else
        contactUs();
}

void InputCodeLogic::contactUs()
{
    AboutUsPage::contactUs();
}
#include "moc_input_code_logic.cpp"
