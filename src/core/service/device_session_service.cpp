/*
 * Signs an account in on this device, and lists or ends its device sessions, through
 * RequestClient. A sign-in posts the body and stores the returned token before reporting success.
 * At the device limit it asks the user for a session to give up, then makes a second post with the
 * pending token and that choice. Nothing is kept here between calls: the pending token travels in
 * the limit data. Failures leave as exceptions, while declining the choice is an ordinary
 * cancelled result.
 */
#include "core/service/device_session_service.h"

#include "core/http/request_client.h"
#include "core/http/session_token.h"
#include "core/service/device_limit_prompt.h"
#include "core/service/device_session_ready_service.h"
#include "core/service/loading_overlay.h"
#include "core/util/device_util.h"

namespace {
// A 4201 failure that carries the device limit, else nothing.
std::optional<QJsonObject> deviceLimitData(const std::exception_ptr &raised)
{
    // Rethrowing gives access to the exception's type and code. Another type, or a 4201 whose data
    // is not an object, yields nothing, and login then raises the original again.
    try {
        std::rethrow_exception(raised);
    } catch (const ApiException &failure) {
        if (failure.code() == 4201 && failure.data() && failure.data()->isObject())
            return failure.data()->toObject();
    } catch (...) {
    }
    return std::nullopt;
}

// Options and paths are built before each co_await: g++ 12 mishandles temporaries that live
// across a suspension inside the awaited expression.
QString replaceLoginPath()
{
    return QStringLiteral("/device/replaceLogin");
}

} // namespace

QCoro::Task<DeviceLoginAttempt> DeviceSessionService::login(QString path, QJsonObject body)
{
    // The identifier must exist before the post, since the token is later stored under it; a false
    // from init ends the sign-in before any request.
    if (DeviceUtil::deviceId().isEmpty()) {
        if (!co_await DeviceUtil::init())
            throw ApiException(-1, QStringLiteral("设备标识保存失败，请重试"));
        // The caller built the body before the identifier existed.
        DeviceUtil::appendTo(body);
    }
    // A catch handler cannot contain co_await, so the exception is kept here and the dialog is
    // awaited after the block.
    std::exception_ptr raised;
    try {
        RequestClient::PostOptions options{.data = body};
        const auto response =
            co_await RequestClient::instance().post<LoginResponseEntity>(path, std::move(options));
        if (!response)
            throw ApiException(-1, QStringLiteral("登录失败，请重试"));
        co_await saveLoginSession(*response);
        co_return DeviceLoginAttempt::success(*response);
    } catch (...) {
        raised = std::current_exception();
    }
    const auto limitData = deviceLimitData(raised);
    if (!limitData)
        std::rethrow_exception(raised);
    co_return co_await replaceAtLimit(DeviceLoginLimit::fromJson(*limitData));
}

QCoro::Task<DeviceLoginAttempt> DeviceSessionService::replaceAtLimit(DeviceLoginLimit limit)
{
    // The dialog needs the sessions and the second post needs the pending token. This 4201 is
    // raised outside login's try block, so it goes to the caller and does not start another
    // replacement.
    if (limit.pendingToken.isEmpty() || limit.sessions.isEmpty())
        throw ApiException(4201, QStringLiteral("设备列表获取失败，请重新登录"));
    const std::optional<QString> chosen = co_await chooseReplacement(limit);
    if (!chosen)
        co_return DeviceLoginAttempt::cancelledAttempt();

    showSwitchingOverlay();
    // Holds the failure until the overlay is dismissed, then it is raised again unchanged.
    std::exception_ptr raised;
    try {
        RequestClient::PostOptions options{
            .data = QJsonObject{{QStringLiteral("pendingToken"), limit.pendingToken},
                                {QStringLiteral("replacementSessionId"), *chosen}}};
        const auto response = co_await RequestClient::instance().post<LoginResponseEntity>(
            replaceLoginPath(), std::move(options));
        if (!response)
            throw ApiException(-1, QStringLiteral("切换设备失败，请重新登录"));
        co_await saveLoginSession(*response);
        LoadingOverlay::dismissShown();
        co_return DeviceLoginAttempt::success(*response);
    } catch (...) {
        raised = std::current_exception();
    }
    LoadingOverlay::dismissShown();
    std::rethrow_exception(raised);
}

QCoro::Task<std::optional<QString>> DeviceSessionService::chooseReplacement(DeviceLoginLimit limit)
{
    LoadingOverlay::dismissShown();
    DeviceLimitPrompt *prompt = locate<DeviceLimitPrompt>();
    if (!prompt)
        co_return std::nullopt;
    co_return co_await prompt->chooseSessionToReplace(std::move(limit));
}

void DeviceSessionService::showSwitchingOverlay()
{
    if (auto *overlay = LoadingOverlay::find())
        overlay->showLoading(QStringLiteral("正在切换设备..."));
}

QCoro::Task<void> DeviceSessionService::saveLoginSession(LoginResponseEntity response)
{
    const QString token = response.token.value_or(QString());
    // Checked before the write, so a malformed token from the answer is not stored.
    if (!SessionToken::isWellFormed(token))
        throw ApiException(-1, QStringLiteral("登录凭证为空，请重试"));
    if (!co_await DeviceSessionReadyService::instance().saveReadyToken(token))
        throw ApiException(-1, QStringLiteral("登录凭证保存失败，请重试"));
}

QCoro::Task<DeviceSessionOverview> DeviceSessionService::getSessions()
{
    const QString path = QStringLiteral("/device/sessions");
    const auto data = co_await RequestClient::instance().get<QJsonObject>(path);
    if (!data)
        throw ApiException(-1, QStringLiteral("设备列表获取失败"));
    co_return DeviceSessionOverview::fromJson(*data);
}

QCoro::Task<void> DeviceSessionService::removeDevice(QString sessionId)
{
    RequestClient::PostOptions options{.data = QJsonObject{{QStringLiteral("sessionId"), sessionId}}};
    const QString path = QStringLiteral("/device/remove");
    const auto confirmed = co_await RequestClient::instance().post<QJsonValue>(path, std::move(options));
    // Only a JSON true confirms the removal: false, null, the number 1 or the string "true" all
    // raise the exception.
    if (!confirmed || !confirmed->isBool() || !confirmed->toBool())
        throw ApiException(-1, QStringLiteral("移除设备失败"));
}

QCoro::Task<void> DeviceSessionService::logoutAll()
{
    const QString path = QStringLiteral("/device/logoutAll");
    const auto confirmed = co_await RequestClient::instance().post<QJsonValue>(path);
    // The same strict true is needed as in removeDevice; this method does not itself clear the
    // stored token.
    if (!confirmed || !confirmed->isBool() || !confirmed->toBool())
        throw ApiException(-1, QStringLiteral("退出全部设备失败"));
}
