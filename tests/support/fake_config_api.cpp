/*
 * Serves the experiment, configuration and version replies from one data object that tests edit,
 * and can start a service with the shared client aimed at it.
 */
#include "fake_config_api.h"

#include "core/http/request_client.h"

FakeConfigApi::FakeConfigApi(TestService &service)
    : m_data(std::make_shared<Data>())
{
    // The handlers share ownership of the data and read it at each call, so later edits show in
    // the next reply.
    auto data = m_data;
    service.on(QStringLiteral("abtest/variants"), [data](const TestService::Request &) {
        return TestService::envelope(data->variants);
    }, QStringLiteral("POST"));
    service.on(QStringLiteral("config/get"), [data](const TestService::Request &) {
        return TestService::envelope(data->config);
    }, QStringLiteral("POST"));
    service.on(QStringLiteral("checkVersion"), [data](const TestService::Request &) {
        return TestService::envelope(data->version);
    }, QStringLiteral("POST"));
}

QJsonObject FakeConfigApi::assignment(const QString &key, const QString &variant,
                                      const QJsonValue &payload)
{
    QJsonObject element{{QStringLiteral("experimentKey"), key},
                        {QStringLiteral("variantName"), variant}};
    // Undefined leaves the key out, while null is sent as a null payload.
    if (!payload.isUndefined())
        element.insert(QStringLiteral("payload"), payload);
    return element;
}

bool ConfigService::startConfigService()
{
    if (!service.start())
        return false;
    // The base address is read only after the service has started.
    RequestClient::instance().setBaseAddressForTesting(service.baseUrl());
    api = std::make_unique<FakeConfigApi>(service);
    return true;
}
