// Paging the timetable with a year of lessons cached: about 4,000 stored lessons (500 of them in
// the week shown first, and weekly series), seeded through the loopback service and loaded into
// the lesson cache. Next-week is pressed 20 times per round from the week before it (the first
// press enters the 500 lessons), a slide's length apart; each event
// the UI thread handles is timed by the thread's processor time, and a round's figure is its
// longest one. The figure is the median round against one 16 ms frame. Month and day pages are
// measured the same way.
#include "bench_ratio.h"
#include "timed_application.h"
#include "core/app/clock.h"
#include "core/app/frame_prefs.h"
#include "core/app/route_navigator.h"
#include "core/app/service_locator.h"
#include "core/http/request_client.h"
#include "core/service/loading_overlay.h"
#include "core/service/new_lesson_date_source.h"
#include "core/service/storage_service.h"
#include "core/service/user_state_service.h"
#include "core/util/local_zone.h"
#include "fake_device_api.h"
#include "fake_lesson_api.h"
#include "fake_practice_api.h"
#include "recording_overlay.h"
#include "test_env.h"
#include "test_service.h"
#include "ui/calendar/calendar_slide.h"
#include "ui/calendar/calendar_view.h"
#include "ui/lesson_table/lesson_table_logic.h"
#include "ui/lesson_table/lesson_table_page.h"
#include "ui/theme/app_theme.h"

#include <QRandomGenerator>
#include <QTest>

namespace {
constexpr double frameMs = 16.0;
constexpr int rounds = 7;

class NoNavigator : public RouteNavigator {
public:
    QCoro::Task<QVariant> push(QString, QVariantMap) override { co_return QVariant(); }
};

QDateTime benchWeekSwitchAt(const QDate &day, int minute)
{
    return QDateTime(day, QTime(minute / 60, minute % 60));
}

// 500 lessons in the shown week, 3,470 over the other weeks of the year, 30 weekly series.
void seedYear(FakeLessonApi &api, const QDate &yearStart, const QDate &shownMonday)
{
    QRandomGenerator random(41);
    const QString schedule = api.defaultScheduleId();
    auto lessonAt = [&](const QDate &monday, int index) {
        const int minute = 6 * 60 + int(random.bounded(15 * 4)) * 15;
        const QDate day = monday.addDays(random.bounded(7));
        api.addLesson(schedule, FakeLessonApi::single(benchWeekSwitchAt(day, minute),
                                                      30 + 15 * int(random.bounded(7)),
                                                      QStringLiteral("钢琴课 %1").arg(index)));
    };
    for (int i = 0; i < 500; ++i)
        lessonAt(shownMonday, i);
    for (int i = 0; i < 3470; ++i) {
        QDate monday = yearStart.addDays(7 * int(random.bounded(52)));
        if (monday == shownMonday)
            monday = monday.addDays(7);
        lessonAt(monday, 500 + i);
    }
    for (int i = 0; i < 30; ++i) {
        const int minute = 7 * 60 + (i % 14) * 60;
        api.addLesson(schedule, FakeLessonApi::series(benchWeekSwitchAt(yearStart.addDays(i % 7), minute),
                                                      60, QStringLiteral("FREQ=WEEKLY"),
                                                      QStringLiteral("数学 %1").arg(i)));
    }
}

// The median over rounds of the longest event while paging forward `presses` times from the
// page before the one holding `shown`, so the first press enters it. A round that timed no
// event measured nothing: the run fails rather than report it.
double measure(TimedApplication &app, LessonTablePage &page, CalendarViewType view,
               const QDate &shown, int presses)
{
    CalendarController *controller = page.calendar()->controller();
    controller->setView(view);
    const QDate start = view == CalendarViewType::Month ? shown.addMonths(-1)
        : view == CalendarViewType::Day                  ? shown.addDays(-1)
                                                         : shown.addDays(-7);
    std::vector<double> longest;
    QStringList what;
    for (int round = 0; round < rounds; ++round) {
        controller->setDisplayDate(QDateTime(start, QTime(0, 0)));
        QTest::qWait(CalendarSlide::durationMs + 100);
        app.reset();
        app.recording = true;
        for (int press = 0; press < presses; ++press) {
            const QDate before = page.calendar()->visibleDates().value(0);
            QWidget *target = page.calendar()->focusProxy() ? page.calendar()->focusProxy() : &page;
            QTest::keyClick(target, Qt::Key_Right);
            if (page.calendar()->visibleDates().value(0) == before)
                qFatal("the page did not move");
            QTest::qWait(CalendarSlide::durationMs + 20);
        }
        app.recording = false;
        if (app.events == 0 || app.longestMs <= 0) {
            std::fprintf(stderr, "view %d: no event was timed\n", int(view));
            std::exit(1);
        }
        longest.push_back(app.longestMs);
        what << app.longestWhat;
    }
    what.removeDuplicates();
    std::printf("view %d: longest events %s\n", int(view), qPrintable(what.join(QStringLiteral(", "))));
    return BenchRatio::median(longest);
}
} // namespace

int main(int argc, char **argv)
{
    LocalZone::pinProcessZone();
    TimedApplication::quietLog();
    TimedApplication app(argc, argv);
    AppTheme::apply(app, false);

    const QDate yearStart(2024, 1, 1);
    const QDate shownMonday(2024, 3, 11);
    FixedClock clock(benchWeekSwitchAt(shownMonday.addDays(2), 10 * 60).toMSecsSinceEpoch());
    TestService service;
    if (!service.start())
        qFatal("the test service cannot listen");
    FakeDeviceApi devices(service);
    FakeLessonApi lessons(service, devices);
    FakePracticeApi practice(service, devices);
    RequestClient::instance().setBaseAddressForTesting(service.baseUrl());
    std::shared_ptr<StorageService> storage = TestEnv::putFreshStorage();
    TestEnv::await(storage->setString(
        FramePrefs::userToken, devices.addSession(QStringLiteral("本机"), QStringLiteral("linux"), 0)));
    auto &locator = ServiceLocator::instance();
    locator.put<LoadingOverlay>(std::make_shared<RecordingOverlay>());
    locator.put<RouteNavigator>(std::make_shared<NoNavigator>());
    locator.put(std::make_shared<UserStateService>(*storage, clock));
    auto cache = std::make_shared<NewLessonDateSource>();
    locator.put(cache);
    seedYear(lessons, yearStart, shownMonday);

    {
        LessonTablePage page(clock);
        page.resize(1280, 800);
        page.show();
        QApplication::setActiveWindow(&page);
        if (!QTest::qWaitForWindowExposed(&page))
            qFatal("the window is not shown");
        if (!QTest::qWaitFor([&] { return !page.calendar()->isLoading() && !cache->lessons().isEmpty(); }, 20000))
            qFatal("the first week did not load");
        // The whole year, as after a year of paging.
        TestEnv::await(cache->loadLesson(yearStart.startOfDay(), QDateTime(yearStart.addDays(7 * 52), QTime(0, 0))));
        QTest::qWait(100);
        const qsizetype shownCount =
            cache->visibleAppointments(shownMonday, shownMonday.addDays(6)).size();
        const qsizetype occurrences =
            cache->visibleAppointments(yearStart, yearStart.addDays(7 * 52 - 1)).size();
        std::printf("cached: %lld stored lessons, %lld occurrences in the year, %lld in the shown week; load %s\n",
                    qlonglong(cache->lessons().size()), qlonglong(occurrences), qlonglong(shownCount),
                    qPrintable(TimedApplication::loadAverage()));
        const qsizetype requestsBefore = service.requests().size();

        const double week = measure(app, page, CalendarViewType::Week, shownMonday, 20);
        const double month = measure(app, page, CalendarViewType::Month, shownMonday, 8);
        const double day = measure(app, page, CalendarViewType::Day, shownMonday, 20);
        std::printf("longest UI-thread event: week %.2f ms, month %.2f ms, day %.2f ms (median of %d rounds; "
                    "%lld requests while paging; load %s)\n",
                    week, month, day, rounds, qlonglong(service.requests().size() - requestsBefore),
                    qPrintable(TimedApplication::loadAverage()));
        std::printf("ratio month_switch %.2f 1.00\n", month / frameMs);
        std::printf("ratio day_switch %.2f 1.00\n", day / frameMs);
        std::printf("ratio week_switch %.2f 1.00\n", week / frameMs);
        std::fflush(stdout);
    }
    locator.clear();
    return 0;
}
