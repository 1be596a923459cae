#pragma once

// The client side of a device-session test: a fresh loopback service with the fake account,
// the shared client pointed at it, a store in the locator and a device identifier.
#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/http/request_client.h"
#include "core/service/device_limit_prompt.h"
#include "core/service/legacy_session_migration_service.h"
#include "core/service/loading_overlay.h"
#include "core/service/storage_service.h"
#include "core/util/device_util.h"
#include "fake_device_api.h"
#include "memory_secure_store.h"
#include "recording_overlay.h"
#include "test_env.h"
#include "test_service.h"

#include <QStringList>
#include <memory>

// Stands in for the device-limit dialog: records the limits shown and gives a set answer.
class ScriptedDeviceLimitPrompt : public DeviceLimitPrompt {
public:
    QCoro::Task<std::optional<QString>> chooseSessionToReplace(DeviceLoginLimit limit) override
    {
        shown.append(limit);
        co_return std::as_const(answer);
    }
    std::optional<QString> answer;
    QList<DeviceLoginLimit> shown;
};

struct SessionFixture {
    std::unique_ptr<TestService> service = std::make_unique<TestService>();
    std::unique_ptr<FakeDeviceApi> api;
    std::shared_ptr<StorageService> storage;
    MemorySecureStore *secureStore = nullptr; // owned by storage
    std::shared_ptr<RecordingOverlay> overlay = std::make_shared<RecordingOverlay>();
    std::shared_ptr<ScriptedDeviceLimitPrompt> prompt = std::make_shared<ScriptedDeviceLimitPrompt>();

    SessionFixture()
    {
        if (!service->start())
            qFatal("the test service cannot listen");
        api = std::make_unique<FakeDeviceApi>(*service);
        RequestClient::instance().setBaseAddressForTesting(service->baseUrl());
        RequestClient::instance().setLegacyReplayHook({});
        LegacySessionMigrationService::instance().resetForTesting();
        auto store = std::make_unique<MemorySecureStore>();
        secureStore = store.get();
        storage = std::make_shared<StorageService>(std::move(store), TestEnv::freshPreferencesFile());
        TestEnv::await(storage->init());
        auto &locator = ServiceLocator::instance();
        locator.put<StorageService>(storage);
        locator.put<LoadingOverlay>(overlay);
        locator.put<DeviceLimitPrompt>(prompt);
        DeviceUtil::resetForTesting();
        TestEnv::await(DeviceUtil::init());
    }
    ~SessionFixture()
    {
        overlay->waitUntilLoadingEnds();
        ServiceLocator::instance().remove<LoadingOverlay>();
        ServiceLocator::instance().remove<DeviceLimitPrompt>();
    }

    QString token() const { return storage->getString(FramePrefs::userToken); }
    void setToken(const QString &token) { TestEnv::await(storage->setString(FramePrefs::userToken, token)); }
};

// The exception a task raised, or null when it completed (its result then in *result).
template <class T>
std::shared_ptr<ApiException> raisedBy(QCoro::Task<T> task, std::optional<T> *result = nullptr)
{
    try {
        T value = TestEnv::await(std::move(task));
        if (result)
            *result = std::move(value);
    } catch (...) {
        return ApiException::from(std::current_exception());
    }
    return nullptr;
}

inline std::shared_ptr<ApiException> raisedBy(QCoro::Task<void> task)
{
    try {
        TestEnv::await(std::move(task));
    } catch (...) {
        return ApiException::from(std::current_exception());
    }
    return nullptr;
}
