#pragma once

#include "test_service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <memory>

// The server side of the A/B assignments, the remote configuration and the version check.
// Tests change the data between calls; faults go through TestService::script.
class FakeConfigApi {
public:
    struct Data {
        QJsonArray variants;
        QJsonObject config;
        // The "checkVersion" reply data; null answers with no offer at all.
        QJsonValue version = QJsonValue::Null;
    };

    explicit FakeConfigApi(TestService &service);

    Data &data() { return *m_data; }

    static QJsonObject assignment(const QString &key, const QString &variant,
                                  const QJsonValue &payload = QJsonValue::Undefined);

private:
    std::shared_ptr<Data> m_data;
};

// The loopback service answering those paths, with the shared client pointed at it.
struct ConfigService {
    TestService service;
    std::unique_ptr<FakeConfigApi> api;
    // False when the service cannot listen.
    bool startConfigService();
};
