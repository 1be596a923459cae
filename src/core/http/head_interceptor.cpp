/*
 * Prepares a request just before it is sent. The stored token is read once and serves both the
 * resend check and the header, and the check comes first, so a refused request gets no headers.
 */
#include "core/http/head_interceptor.h"

#include "core/app/environment_config.h"
#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/http/session_token.h"
#include "core/service/storage_service.h"
#include "core/util/device_util.h"

std::optional<ApiException> HeadInterceptor::onRequest(QNetworkRequest &request) const
{
    const StorageService *storage = locate<StorageService>();
    const QString token = storage ? storage->getString(FramePrefs::userToken) : QString();

    // An ordinary request has no such attribute, reads as empty text and passes; a resend
    // expecting A while B is stored stops here.
    const QString expected = request.attribute(expectedReplayTokenAttribute).toString();
    if (!expected.isEmpty() && expected != token)
        return ApiException(-1, QStringLiteral("登录状态已发生变化，本次请求已取消"));

    if (SessionToken::isWellFormed(token))
        request.setRawHeader("token", token.toLatin1());
    request.setRawHeader("appVersionCode", EnvironmentConfig::appVersion().toUtf8());
    request.setRawHeader("os", "windows");
    request.setRawHeader("X-Session-Migration-Capable", "1");
    const QString deviceId = DeviceUtil::deviceId();
    if (!deviceId.isEmpty()) {
        request.setRawHeader("deviceId", deviceId.toUtf8());
        request.setRawHeader("deviceType", "pc");
        // Base64 keeps a device name with non-ASCII letters within what a header can carry.
        request.setRawHeader("deviceNameBase64",
                             DeviceUtil::deviceName().toUtf8().toBase64(QByteArray::Base64UrlEncoding));
    }
    return std::nullopt;
}
