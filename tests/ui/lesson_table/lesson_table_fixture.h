/*
 * Builds the surroundings a timetable controller runs in: a listening test service with its fakes,
 * fresh storage, and the shared services put into the global locator. The constructor follows the
 * order of dependence: the service starts before the fakes attach to it, and the controller is
 * made once the locator is filled. The destructor ends loading and open replies, drops the
 * controller, then takes the entries out of the locator, which outlives the fixture. Tests act on
 * the public members and read results through the small helpers at the end.
 */
#pragma once

// A timetable controller over the loopback service: the account's device session, its
// schedules and rest times, its students and pending bookings, and the shared lesson cache.
#include "core/app/clock.h"
#include "core/app/frame_prefs.h"
#include "core/app/route_navigator.h"
#include "core/app/service_locator.h"
#include "core/app/timetable_prefs.h"
#include "core/http/pending_replies.h"
#include "core/http/request_client.h"
#include "core/service/loading_overlay.h"
#include "core/service/new_lesson_date_source.h"
#include "core/service/storage_service.h"
#include "core/service/user_state_service.h"
#include "fake_device_api.h"
#include "fake_lesson_api.h"
#include "fake_practice_api.h"
#include "recording_overlay.h"
#include "test_env.h"
#include "test_service.h"
#include "ui/lesson_table/lesson_table_logic.h"

#include <QSignalSpy>
#include <QStringList>

// Answers every route at once with a set result and records what was opened.
class ScriptedNavigator : public RouteNavigator {
public:
    QCoro::Task<QVariant> push(QString route, QVariantMap) override
    {
        routes << route;
        // The const view keeps the task from moving the member out, so the same answer serves
        // later pushes too.
        co_return std::as_const(answer);
    }
    QVariant answer;
    QStringList routes;
};

struct LessonTableFixture {
    // A Wednesday at 10:30 local time, fixed so that dates and the current week come out the same
    // on each run.
    FixedClock clock{QDateTime(QDate(2024, 5, 15), QTime(10, 30)).toMSecsSinceEpoch()};
    std::unique_ptr<TestService> service = std::make_unique<TestService>();
    std::unique_ptr<FakeDeviceApi> devices;
    std::unique_ptr<FakeLessonApi> lessons;
    std::unique_ptr<FakePracticeApi> practice;
    std::shared_ptr<StorageService> storage;
    std::shared_ptr<RecordingOverlay> overlay = std::make_shared<RecordingOverlay>();
    std::shared_ptr<ScriptedNavigator> navigator = std::make_shared<ScriptedNavigator>();
    std::shared_ptr<NewLessonDateSource> cache;
    std::unique_ptr<LessonTableLogic> logic;
    std::unique_ptr<QSignalSpy> redraws;

    // With signedIn false no token is stored, so the controller is built as for a signed-out user.
    explicit LessonTableFixture(bool signedIn = true)
    {
        if (!service->start())
            qFatal("the test service cannot listen");
        devices = std::make_unique<FakeDeviceApi>(*service);
        lessons = std::make_unique<FakeLessonApi>(*service, *devices);
        practice = std::make_unique<FakePracticeApi>(*service, *devices);
        practice->data() = FakePracticeApi::demo();
        RequestClient::instance().setBaseAddressForTesting(service->baseUrl());
        storage = TestEnv::putFreshStorage();
        // This needs storage and devices, and comes before the user state service is built on that
        // storage.
        if (signedIn)
            signIn();
        auto &locator = ServiceLocator::instance();
        locator.put<LoadingOverlay>(overlay);
        locator.put<RouteNavigator>(navigator);
        locator.put(std::make_shared<UserStateService>(*storage, clock));
        cache = std::make_shared<NewLessonDateSource>();
        locator.put(cache);
        logic = std::make_unique<LessonTableLogic>(clock);
        redraws = std::make_unique<QSignalSpy>(logic.get(), &LessonTableLogic::refreshRequested);
    }
    ~LessonTableFixture()
    {
        overlay->waitUntilLoadingEnds();
        // A call still running (the home page's config, say) ends now, under this test's
        // overlay, rather than failing later in the next test's, once this service is gone.
        PendingReplies::endAll();
        // The controller goes while its services are still registered.
        logic.reset();
        auto &locator = ServiceLocator::instance();
        locator.remove<LoadingOverlay>();
        locator.remove<RouteNavigator>();
        locator.remove<UserStateService>();
        locator.remove<NewLessonDateSource>();
    }

    QString signIn()
    {
        const QString token = devices->addSession(QStringLiteral("本机"), QStringLiteral("linux"), 0);
        TestEnv::await(storage->setString(FramePrefs::userToken, token));
        return token;
    }
    // Removes the stored token and leaves the session itself in the device fake.
    void signOut() { TestEnv::await(storage->remove(FramePrefs::userToken)); }

    // The first argument of each refresh signal, oldest first, with repeats kept, so a test can
    // compare the exact sequence.
    QStringList redrawIds() const
    {
        QStringList ids;
        for (const QList<QVariant> &call : *redraws)
            ids << call.at(0).toString();
        return ids;
    }
    QStringList scheduleNames() const
    {
        QStringList names;
        for (const ScheduleEntity &schedule : logic->scheduleList())
            names << schedule.name;
        return names;
    }
    QString storedScheduleId() const { return storage->getString(TimetablePrefs::currentScheduleId); }
};
