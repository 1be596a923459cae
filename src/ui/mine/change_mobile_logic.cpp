/*
 * Drives changing the phone number: it keeps the number, requests a verification code, counts down
 * until another may be requested, and submits the code through MineLogic. getCode() moves to the
 * code step once a request id is stored, while resendCode() repeats the request and leaves the
 * step alone. The view follows through signals. The member coroutines check a QPointer after
 * waiting, because the object may be destroyed meanwhile.
 */
#include "ui/mine/change_mobile_logic.h"

#include "core/app/service_locator.h"
#include "core/bean/account/verify_code_result.h"
#include "core/http/api_response.h"
#include "core/http/page_request.h"
#include "core/http/raw_data.h"
#include "core/http/request_client.h"
#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"
#include "core/service/mobile_encryption_service.h"
#include "ui/mine/mine_logic.h"

#include <QDateTime>
#include <QJsonObject>
#include <QPointer>

namespace {
// Read when startTimer() runs, so a new value does not affect a countdown already under way.
int g_changeMobileTickMs = 1000;

// The request id of a code sent, or nothing when the reply was no success.
QCoro::Task<void> changeMobileRequestCode(QString mobile, qint64 nowMs,
                                          std::shared_ptr<std::optional<QString>> requestId)
{
    RequestClient::PostOptions options;
    QJsonObject body = MobileEncryptionService::instance().signedCodeRequest(mobile, nowMs);
    body.insert(QStringLiteral("scene"), QStringLiteral("changeMobile"));
    options.data = std::move(body);
    QString path = QStringLiteral("verifyCode/sendCode");
    const std::optional<RawData> raw =
        co_await RequestClient::instance().post<RawData>(std::move(path), std::move(options));
    if (!raw)
        co_return;
    const QJsonObject reply = raw->body.toObject();
    // Only code 0 counts as success. On any other reply the shared id stays unset, which is how
    // getVerifyCode() recognises a failure.
    if (ApiResponse<QJsonValue>::readCode(reply.value(QStringLiteral("code"))) != 0)
        co_return;
    *requestId = VerifyCodeResult::fromMap(reply.value(QStringLiteral("data")).toObject()).requestId;
}
} // namespace

ChangeMobileLogic::ChangeMobileLogic(QObject *parent)
    : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &ChangeMobileLogic::tick);
}

void ChangeMobileLogic::setMobile(const QString &mobile)
{
    m_mobile = mobile;
    // Length alone decides; the characters are not looked at.
    m_canGetCode = mobile.size() == mobileLength;
    Q_EMIT changed();
}

QString ChangeMobileLogic::displayMobileOf(const QString &mobile)
{
    if (mobile.size() != mobileLength)
        return mobile;
    // Splits into three, four and the remaining characters: an eleven-digit 12345678901 would
    // become 123 4567 8901.
    return mobile.left(3) + QLatin1Char(' ') + mobile.mid(3, 4) + QLatin1Char(' ') + mobile.mid(7);
}

void ChangeMobileLogic::setTickIntervalForTesting(int ms)
{
    g_changeMobileTickMs = ms;
}

QCoro::Task<void> ChangeMobileLogic::getCode()
{
    QPointer<ChangeMobileLogic> self(this);
    co_await getVerifyCode();
    // The object's existence is tested first, as the other conditions read members. Being on the
    // code step already means there is no change to announce.
    if (!self || m_requestId.isEmpty() || m_step == Step::code)
        co_return;
    m_step = Step::code;
    Q_EMIT stepChanged(m_step);
}

QCoro::Task<void> ChangeMobileLogic::getVerifyCode()
{
    QPointer<ChangeMobileLogic> self(this);
    const QString mobile = m_mobile;
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    auto requestId = std::make_shared<std::optional<QString>>();
    // The lambda passes copies into the coroutine, so later edits of the number cannot alter a
    // running request. The id comes back through the shared pointer because the action's task
    // carries no value.
    PageRequest::Action action = [mobile, nowMs, requestId] {
        return changeMobileRequestCode(mobile, nowMs, requestId);
    };
    co_await PageRequest::request(std::move(action));
    // A failed request keeps the earlier id, so the code it sent can still be used.
    if (!self || !*requestId)
        co_return;
    m_requestId = **requestId;
    if (auto *overlay = LoadingOverlay::find())
        overlay->showSuccess(L()->loginCodeSent());
    startTimer();
}

void ChangeMobileLogic::resendCode()
{
    getVerifyCode();
}

QCoro::Task<void> ChangeMobileLogic::submitCode(QString code)
{
    MineLogic *mine = locate<MineLogic>();
    if (!mine)
        co_return;
    QPointer<ChangeMobileLogic> self(this);
    QString mobile = m_mobile;
    QString msgId = m_requestId;
    const bool changed = co_await mine->changeMobile(std::move(mobile), std::move(code), std::move(msgId));
    if (!self)
        co_return;
    if (changed)
        Q_EMIT closeRequested();
    else
        Q_EMIT submitFailed();
}

void ChangeMobileLogic::startTimer()
{
    m_canResend = false;
    m_countdown = countdownSeconds;
    m_timer.stop();
    m_timer.setInterval(g_changeMobileTickMs);
    m_timer.start();
    Q_EMIT changed();
}

void ChangeMobileLogic::tick()
{
    // The tick that reaches zero still shows the countdown text; the following one stops the
    // timer, offers resending and refills the counter.
    if (m_countdown > 0) {
        --m_countdown;
        m_resendText = L()->loginResendCountdown(m_countdown);
    } else {
        m_resendText = L()->loginResendCode();
        m_timer.stop();
        m_countdown = countdownSeconds;
        m_canResend = true;
    }
    Q_EMIT changed();
}
#include "moc_change_mobile_logic.cpp"
