/*
 * Fetches the server's configuration with the stored user token and copies one entry of it into
 * local storage. initConfig reads the token and hands readConfig to PageRequest as the action to
 * run. readConfig posts the token, logs the entries it walks through and passes the known one to
 * initQuickAppHookConfig, which stores it as a flag. Without a storage service the token is sent
 * empty and the flag is not written.
 */
#include "core/service/app_config.h"

#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/http/page_request.h"
#include "core/http/request_client.h"
#include "core/json/json_read.h"
#include "core/service/server_config_prefs.h"
#include "core/service/storage_service.h"

#include <QDebug>
#include <stdexcept>

namespace {
QCoro::Task<void> readConfig(QString token)
{
    QJsonObject body;
    body.insert(QStringLiteral("token"), token);
    RequestClient::PostOptions options{.data = body};
    auto request = RequestClient::instance().post<QJsonObject>(AppConfig::path, std::move(options));
    const std::optional<QJsonObject> config = co_await std::move(request);
    if (!config)
        co_return;
    for (auto it = config->constBegin(); it != config->constEnd(); ++it) {
        qInfo().noquote() << QStringLiteral("key = ") + it.key() + QStringLiteral(", config = ")
                                 + JsonRead::textForm(it.value());
        if (it.key() != ServerConfigPrefs::quickAppHook)
            continue;
        // Another JSON type, such as the number 1, ends the read here, before the stored flag is
        // touched.
        if (!it.value().isString())
            throw std::runtime_error("quickAppHook is not a text");
        AppConfig::initQuickAppHookConfig(it.value().toString());
    }
}
} // namespace

QCoro::Task<void> AppConfig::initConfig()
{
    auto *storage = locate<StorageService>();
    const QString token = storage ? storage->getString(FramePrefs::userToken) : QString();
    // Named locals: g++ 12 destroys temporaries inside a co_await operand twice.
    PageRequest::Action action = [token] { return readConfig(token); };
    PageRequest::Options options{.onError = [](const ApiException &) { return false; },
                                 .showLoading = false};
    co_await PageRequest::request(std::move(action), std::move(options));
}

void AppConfig::initQuickAppHookConfig(const QString &value)
{
    // Only the exact text "1" stores true; "0", "true" and an empty text store false.
    if (auto *storage = locate<StorageService>())
        storage->setBool(ServerConfigPrefs::quickAppHook, value == QLatin1String("1"));
}
