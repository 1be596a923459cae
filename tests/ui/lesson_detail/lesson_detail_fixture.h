#pragma once

// The lesson screens over the loopback service: a signed-in device of the fake account, its
// timetable and its students' hours and plans, the shared lesson cache; for tests, also a
// recording overlay and a recording exception reporter.
#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/http/request_client.h"
#include "core/http/unsettled_writes.h"
#include "core/service/exception_reporter.h"
#include "core/service/loading_overlay.h"
#include "core/service/new_lesson_date_source.h"
#include "core/service/storage_service.h"
#include "fake_device_api.h"
#include "fake_lesson_api.h"
#include "fake_member_api.h"
#include "recording_overlay.h"
#include "test_env.h"
#include "test_service.h"
#include "ui/routers/app_routes.h"
#include "ui/routers/desktop_side_panel.h"
#include "ui/routers/navigator.h"
#include "ui/routers/page.h"

#include <QStackedWidget>
#include <QStringList>
#include <QTest>

class RecordingReporter : public ExceptionReporter {
public:
    void recordError(const QString &message) override { messages.append(message); }
    QStringList messages;
};

struct LessonService {
    std::unique_ptr<TestService> service = std::make_unique<TestService>();
    std::unique_ptr<FakeDeviceApi> devices;
    std::unique_ptr<FakeLessonApi> lessons;
    std::unique_ptr<FakeMemberApi> members;
    std::shared_ptr<StorageService> storage;
    std::shared_ptr<NewLessonDateSource> cache = std::make_shared<NewLessonDateSource>();

    LessonService()
    {
        // A new start: no write of an earlier test is asked about against this service.
        UnsettledWrites::instance().resetForTesting();
        if (!service->start())
            qFatal("the test service cannot listen");
        devices = std::make_unique<FakeDeviceApi>(*service);
        lessons = std::make_unique<FakeLessonApi>(*service, *devices);
        members = std::make_unique<FakeMemberApi>(*service, *devices);
        lessons->setMembers(members.get());
        RequestClient::instance().setBaseAddressForTesting(service->baseUrl());
        storage = TestEnv::putFreshStorage();
        const QString token = devices->addSession(QStringLiteral("本机"), QStringLiteral("linux"), 0);
        TestEnv::await(storage->setString(FramePrefs::userToken, token));
        ServiceLocator::instance().put(cache);
    }

    QString add(const QJsonObject &lesson) { return lessons->addLesson(lessons->defaultScheduleId(), lesson); }
    // The student with hours on the service and, not yet signed in, among the lesson's students.
    void enrol(const QString &lessonId, const FakeMemberApi::Student &student, bool signedIn = false,
               double reduceHour = 1.0)
    {
        members->addStudent(student);
        lessons->addMemberState(lessonId, FakeLessonApi::memberState(student.id, student.name, student.color,
                                                                     signedIn, reduceHour));
    }

    // The lesson detail's arguments: the lesson and, for an occurrence of a series, its start.
    static QVariantMap detailArguments(const QString &lessonId, std::optional<QDateTime> selected = std::nullopt)
    {
        QVariantMap arguments{{QStringLiteral("lessonId"), lessonId}};
        if (selected)
            arguments.insert(QStringLiteral("selectedDateTime"), *selected);
        return arguments;
    }

    // A page stack filling the window, under a navigator registered for the pages.
    static Navigator *navigatorIn(QWidget &window)
    {
        auto *stack = new QStackedWidget(&window);
        stack->resize(window.size());
        auto *navigator = new Navigator(RouteGet::getPages(), stack, &window);
        ServiceLocator::instance().put<RouteNavigator>(
            std::shared_ptr<RouteNavigator>(navigator, [](RouteNavigator *) {}));
        return navigator;
    }
};

struct LessonDetailFixture : LessonService {
    std::shared_ptr<RecordingOverlay> overlay = std::make_shared<RecordingOverlay>();
    std::shared_ptr<RecordingReporter> reporter = std::make_shared<RecordingReporter>();

    LessonDetailFixture()
    {
        auto &locator = ServiceLocator::instance();
        locator.put<LoadingOverlay>(overlay);
        locator.put<ExceptionReporter>(reporter);
    }
    ~LessonDetailFixture()
    {
        overlay->waitUntilLoadingEnds();
        ServiceLocator::instance().clear();
    }

    // Wednesday 15 May 2024, 15:00 to 16:30.
    static QDateTime afternoon() { return QDateTime(QDate(2024, 5, 15), QTime(15, 0)); }
    static QJsonObject withValue(QJsonObject lesson, const QString &key, const QJsonValue &value)
    {
        lesson.insert(key, value);
        return lesson;
    }
};

// The keys of a request body, sorted.
inline QStringList keysOf(const QJsonObject &body)
{
    QStringList keys = body.keys();
    keys.sort();
    return keys;
}

// What the screens' tests do in a window of pages.
namespace LessonWindow {
inline void click(QWidget *widget)
{
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// The page of type T that a side panel of the window shows and that is not closing.
template <class T>
T *panelPage(const QWidget &window)
{
    const auto panels = window.findChildren<DesktopSidePanel *>();
    for (DesktopSidePanel *panel : panels)
        if (auto *page = qobject_cast<T *>(panel->page()); page && !page->isClosed())
            return page;
    return nullptr;
}
} // namespace LessonWindow
