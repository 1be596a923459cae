/*
 * Prepares a signed-in session on a running test service, with fresh preferences and an overlay
 * that records what is shown. Tests seed preferences through the store helpers, hand the fakes
 * JSON made by the static builders, and then read the toasts back from the recorded events. The
 * overlay sits in the global locator for the life of the fixture, so the destructor has to take it
 * out again.
 */
#pragma once

// The timetable settings over the loopback service: a signed-in tutor with the lesson fake
// (rest times, booking rules), fresh preferences and a recording overlay.
#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/app/timetable_prefs.h"
#include "core/http/request_client.h"
#include "core/service/loading_overlay.h"
#include "core/service/storage_service.h"
#include "fake_device_api.h"
#include "fake_lesson_api.h"
#include "recording_overlay.h"
#include "test_env.h"
#include "test_service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVariant>

struct TableSettingFixture {
    std::unique_ptr<TestService> service = std::make_unique<TestService>();
    std::unique_ptr<FakeDeviceApi> devices;
    std::unique_ptr<FakeLessonApi> lessons;
    std::shared_ptr<StorageService> storage;
    std::shared_ptr<RecordingOverlay> overlay = std::make_shared<RecordingOverlay>();

    // The service must be listening before its address is handed to the request client, and the
    // token is stored before a test can send its first request.
    TableSettingFixture()
    {
        if (!service->start())
            qFatal("the test service cannot listen");
        devices = std::make_unique<FakeDeviceApi>(*service);
        lessons = std::make_unique<FakeLessonApi>(*service, *devices);
        RequestClient::instance().setBaseAddressForTesting(service->baseUrl());
        storage = TestEnv::putFreshStorage();
        const QString token = devices->addSession(QStringLiteral("本机"), QStringLiteral("linux"), 0);
        TestEnv::await(storage->setString(FramePrefs::userToken, token));
        ServiceLocator::instance().put<LoadingOverlay>(overlay);
    }
    ~TableSettingFixture() { ServiceLocator::instance().remove<LoadingOverlay>(); }

    void storeInt(const QString &key, qint64 value) { TestEnv::await(storage->setInt(key, value)); }
    void storeText(const QString &key, const QString &value) { TestEnv::await(storage->setString(key, value)); }

    // An empty id leaves the key out altogether, which describes an entry that has no id yet
    // rather than one whose id is an empty string.
    static QJsonObject restTime(const QString &id, int weekday, int start, int end)
    {
        QJsonObject json{{QStringLiteral("weekday"), weekday},
                         {QStringLiteral("startMinute"), start},
                         {QStringLiteral("endMinute"), end}};
        if (!id.isEmpty())
            json.insert(QStringLiteral("id"), id);
        return json;
    }
    static QJsonObject booking(const QString &id, int enabled, int notice, int start, int end)
    {
        QJsonObject json{{QStringLiteral("bookingEnabled"), enabled},
                         {QStringLiteral("bookingMinAdvanceMinutes"), notice},
                         {QStringLiteral("scheduleStartMinute"), start},
                         {QStringLiteral("scheduleEndMinute"), end}};
        if (!id.isEmpty())
            json.insert(QStringLiteral("id"), id);
        return json;
    }
    // The service's own refusal: a status of something in between would leave a write unconfirmed.
    static TestService::Reply failure() { return TestService::Reply{.status = 500, .body = R"({"code":500,"msg":"系统繁忙"})"}; }
    // With no toasts the index is -1, and value() then gives an empty string where at() would
    // assert.
    QString lastToast() const { return toasts().value(toasts().size() - 1); }
    // Keeps the order of showing. The prefix "toast:" is six characters long, so mid(6) leaves the
    // bare text; events of other kinds are passed over.
    QStringList toasts() const
    {
        QStringList found;
        for (const QString &event : overlay->events)
            if (event.startsWith(QStringLiteral("toast:")))
                found << event.mid(6);
        return found;
    }
};
