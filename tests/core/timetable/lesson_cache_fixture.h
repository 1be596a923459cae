/*
 * Builds the surroundings a lesson cache needs and records what it does. The constructor starts
 * the loopback service, puts the fake APIs on it, points the shared RequestClient there, registers
 * storage and overlay, and stores a session token. Tests then call show, which asks for a range of
 * days and waits until the cache emits a change; the results are read from changes, loads and
 * titles. Because the client, locator and event bus are shared by the process, one fixture should
 * be gone before the next is built.
 */
#pragma once

// The lesson cache over the loopback service: a signed-in device of the fake account, its
// timetable, the shared client pointed at it, a recording overlay and every change the
// cache announced.
#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/eventbus/events.h"
#include "core/http/request_client.h"
#include "core/service/loading_overlay.h"
#include "core/service/new_lesson_date_source.h"
#include "core/service/storage_service.h"
#include "fake_device_api.h"
#include "fake_lesson_api.h"
#include "recording_overlay.h"
#include "test_env.h"
#include "test_service.h"

#include <QTest>

struct LessonCacheFixture {
    struct Change {
        QString action; // "add", "remove" or "reset"
        QList<LessonRef> lessons;
    };

    // Members are destroyed in reverse order, so the service outlives the fake APIs below, which
    // were constructed with references to it.
    std::unique_ptr<TestService> service = std::make_unique<TestService>();
    std::unique_ptr<FakeDeviceApi> devices;
    std::unique_ptr<FakeLessonApi> api;
    std::shared_ptr<StorageService> storage;
    std::shared_ptr<RecordingOverlay> overlay = std::make_shared<RecordingOverlay>();
    std::unique_ptr<NewLessonDateSource> cache = std::make_unique<NewLessonDateSource>();
    QList<Change> changes;
    int refreshHome = 0;
    EventBus::ListenerId refreshListener = 0;

    LessonCacheFixture()
    {
        if (!service->start())
            qFatal("the test service cannot listen");
        devices = std::make_unique<FakeDeviceApi>(*service);
        api = std::make_unique<FakeLessonApi>(*service, *devices);
        // The base address can be asked for only now, once the service is listening.
        RequestClient::instance().setBaseAddressForTesting(service->baseUrl());
        storage = TestEnv::putFreshStorage();
        ServiceLocator::instance().put<LoadingOverlay>(overlay);
        setToken(devices->addSession(QStringLiteral("书房电脑"), QStringLiteral("linux"), 0));
        QObject::connect(cache.get(), &CalendarDataSource::changed, cache.get(),
                         [this](CalendarDataSource::Change change, const QList<Appointment> &list) {
                             // Indexed by the enum's value, so the names must stay in the order of
                             // CalendarDataSource::Change.
                             static const char *const names[] = {"add", "remove", "reset"};
                             Change seen{QLatin1String(names[int(change)]), {}};
                             for (const Appointment &appointment : list)
                                 seen.lessons.append(NewLessonDateSource::lessonOf(appointment));
                             changes.append(seen);
                         });
        refreshListener = EventBus::bus().on(Events::refreshHome, [this](const QVariant &payload) {
            // Counts just the events that carry a LessonEvent; a refreshHome with another payload
            // is passed over.
            if (payload.metaType() == QMetaType::fromType<LessonEvent>())
                ++refreshHome;
        });
    }
    ~LessonCacheFixture()
    {
        // The bus outlives the fixture and the listener holds this, so it has to be taken off
        // before the members go.
        EventBus::bus().off(Events::refreshHome, refreshListener);
        // The cache goes while the services it may look up are still registered.
        cache.reset();
        ServiceLocator::instance().clear();
    }

    void setToken(const QString &token)
    {
        TestEnv::await(storage->setString(FramePrefs::userToken, token));
    }

    // Asks for the days as the calendar does and waits for the cache's answer.
    bool show(QDate first, QDate last)
    {
        // Counted before the call, so an answer given inside handleLoadMore is noticed too. A
        // result of false means that no change came in time.
        const qsizetype before = changes.size();
        cache->handleLoadMore(first, last);
        return QTest::qWaitFor([&] { return changes.size() > before; }, TestEnv::stateWaitMs);
    }

    QList<TestService::Request> loads() const
    {
        QList<TestService::Request> found;
        for (const TestService::Request &request : service->requests())
            if (request.path.startsWith(QLatin1String("lesson/")))
                found.append(request);
        return found;
    }

    QStringList titles() const
    {
        QStringList found;
        for (const LessonRef &lesson : cache->lessons())
            found.append(lesson->title.value_or(QString()));
        return found;
    }
};

// Takes the day in the local time zone, midnight unless a time is given.
inline qint64 msOf(QDate day, QTime time = QTime(0, 0))
{
    return QDateTime(day, time).toMSecsSinceEpoch();
}
