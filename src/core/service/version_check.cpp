/*
 * Fetches the server's version reply and decides whether to offer it. checkVersion runs the
 * request through PageRequest, which fills a shared slot, and offerOf then filters the reply by
 * build number, channel and ignored version. runningBuild throws on a setting that is not an
 * integer: checkVersion logs that and offers nothing, while isForced treats it as not below the
 * minimum.
 */
#include "core/service/version_check.h"

#include "core/app/deployment_settings.h"
#include "core/app/environment_config.h"
#include "core/app/flavor.h"
#include "core/app/service_locator.h"
#include "core/http/page_request.h"
#include "core/http/request_client.h"
#include "core/service/server_config_prefs.h"
#include "core/service/storage_service.h"

#include <QDebug>
#include <stdexcept>

namespace {
using Reply = std::shared_ptr<std::optional<CheckVersionEntity>>;

// Takes the pointer by value, so the coroutine frame keeps the slot alive until the reply is
// written. If post throws, the slot stays empty.
QCoro::Task<void> fetchInto(Reply reply)
{
    *reply = co_await RequestClient::instance().post<CheckVersionEntity>(VersionCheck::path);
}

std::optional<CheckVersionEntity> offerOf(const CheckVersionEntity &reply)
{
    if (!reply.code)
        throw std::runtime_error("the reply has no code");
    // An equal build is up to date: with code 120, build 120 gets nothing and build 119 goes on to
    // the next checks.
    if (VersionCheck::runningBuild() >= *reply.code)
        return std::nullopt;
    // Any channel text offers, the empty one included; only a missing channel does not.
    if (!reply.channel)
        return std::nullopt;
    // Ignoring a version is offered for optional updates only, so it never hides a forced one.
    auto *storage = locate<StorageService>();
    // 0 stands for no ignored version, and also covers a missing storage service.
    const qint64 ignored = storage ? storage->getInt(ServerConfigPrefs::ignoreVersion, 0) : 0;
    if (ignored == *reply.code && !VersionCheck::isForced(reply))
        return std::nullopt;
    return reply;
}
} // namespace

QCoro::Task<std::optional<CheckVersionEntity>> VersionCheck::checkVersion()
{
    if (Flavor::isGlobal())
        co_return std::nullopt;
    auto reply = std::make_shared<std::optional<CheckVersionEntity>>();
    // Named locals: g++ 12 destroys temporaries inside a co_await operand twice.
    PageRequest::Action action = [reply] { return fetchInto(reply); };
    PageRequest::Options options{.showLoading = false};
    co_await PageRequest::request(std::move(action), std::move(options));
    if (!*reply)
        co_return std::nullopt;
    // Covers a reply without a code and an unreadable build number, both of which offerOf raises
    // after the request itself has succeeded.
    try {
        co_return offerOf(**reply);
    } catch (const std::exception &error) {
        qInfo().noquote() << QStringLiteral("checkVersion error: ") + QString::fromUtf8(error.what());
    }
    co_return std::nullopt;
}

bool VersionCheck::isForced(const CheckVersionEntity &offer)
{
    if (offer.isForce == 1)
        return true;
    try {
        // A missing minimum counts as 0 and so forces no build numbered 0 or above; with a minimum
        // of 100, build 99 is forced and build 100 is not.
        return runningBuild() < offer.minSupport.value_or(0);
    } catch (const std::exception &) {
        return false;
    }
}

QUrl VersionCheck::downloadUrl(const CheckVersionEntity &offer)
{
    if (offer.src) {
        // StrictMode rejects a malformed address instead of repairing it. An address without a
        // host, or with a scheme such as file, falls through to the download page.
        const QUrl url(*offer.src, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (url.isValid() && !url.host().isEmpty()
            && (scheme == QLatin1String("https") || scheme == QLatin1String("http")))
            return url;
    }
    return DeploymentSettings::downloadPageUrl();
}

qint64 VersionCheck::runningBuild()
{
    bool ok = false;
    // toLongLong returns 0 on failure, so only ok tells a bad setting from a real 0.
    const qint64 build = EnvironmentConfig::buildNumber().trimmed().toLongLong(&ok, 10);
    if (!ok)
        throw std::runtime_error("the build number is not an integer: "
                                 + EnvironmentConfig::buildNumber().toStdString());
    return build;
}
