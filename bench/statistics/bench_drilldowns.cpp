// The statistics drill-downs of a big practice: 2,000 students, 20,000 lessons over two years
// (4,500 of them in the last 90 days, each with one student's attendance) and 5,000 payments,
// seeded through the loopback service, which answers on a thread of its own. Over the last 90
// days, the lesson list, all students' hours and the consumed income are each opened (until
// their rows show), paged down 20 times and refreshed there, for several rounds. Each event the
// window's thread handles is timed by the thread's processor time; a round's figure is its
// longest event and the figure the median round against one 16 ms frame: opening (which loads)
// as "<name>_open", paging and refreshing as "<name>". A refresh is the page's own reload (the
// statistics tab's controllers, which also reload on "refresh_statistics", are not counted). The same is measured first with 200
// students and printed beside. Last, the resident memory with the three and the attendance
// rows open against the statistics tab's first paint.
#include "bench_ratio.h"
#include "dated_practice_seed.h"
#include "service_thread.h"
#include "timed_application.h"

#include "core/app/clock.h"
#include "core/app/frame_prefs.h"
#include "core/app/route_navigator.h"
#include "core/app/service_locator.h"
#include "core/bean/payment/statistics_response_v3_lesson_member_data.h"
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
#include "ui/statistics/consume_income_detail_logic.h"
#include "ui/statistics/consume_income_detail_page.h"
#include "ui/statistics/lesson_hour_list_page_logic.h"
#include "ui/statistics/lesson_hour_list_page_widget.h"
#include "ui/statistics/lesson_list_page_logic.h"
#include "ui/statistics/statistics_lesson_list_page_widget.h"
#include "ui/statistics/statistics_widget.h"
#include "ui/statistics/student_sign_data_logic.h"
#include "ui/statistics/student_sign_data_page.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/load_state_layout.h"

#include <QFile>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {
constexpr double frameMs = 16.0;
// Odd, so that one disturbed round of the three cannot set the median by itself.
constexpr int rounds = 3;
constexpr int pageDowns = 20;
constexpr int lessonCount = 20000;
constexpr int lessonsInPeriod = 4500;
constexpr int paymentCount = 5000;
constexpr int periodDays = 90;

using MemberRows = QList<StatisticsResponseV3LessonMemberData>;

// Finishes each push at once with an invalid QVariant, so a page that asks for another route gets
// an answer and no further page is built into the figures.
class NoNavigator : public RouteNavigator {
public:
    QCoro::Task<QVariant> push(QString, QVariantMap) override { co_return QVariant(); }
};

// The fakes are built over the service, and two of them over devices as well. Members are
// destroyed in reverse order, so the fakes go before what they were built on; keep service first
// and devices ahead of the other two.
struct Backend {
    TestService service;
    std::unique_ptr<FakeDeviceApi> devices;
    std::unique_ptr<FakeLessonApi> lessons;
    std::unique_ptr<FakePracticeApi> practice;
    QString token;
};

// The practice, seeded on the service's thread; gives the attendance rows of the period.
MemberRows seed(Backend &backend, int students, const QDateTime &now)
{
    // A fixed seed, so each run and both practice sizes start from the same random sequence.
    QRandomGenerator random(77);
    FakePracticeApi::Data &data = backend.practice->data();
    for (int i = 0; i < students; ++i)
        data.students.append(QJsonObject{{QStringLiteral("id"), QString::number(5000 + i)},
                                         {QStringLiteral("name"), QStringLiteral("学员%1").arg(i)},
                                         {QStringLiteral("color"), QString::number(0xFF3B82F6 + i)}});
    // The lesson and payment counts do not follow the number of students. The practice of 200 is
    // seeded with the same 20,000 lessons, about 100 a student instead of 10, so only the number
    // of students differs between the two sets of figures.
    return DatedPracticeSeed{lessonCount, lessonsInPeriod, paymentCount, periodDays}.seed(*backend.lessons, data, random,
                                                                                      students, now);
}

// Resident memory of the whole process, the service's thread and its fakes included. Linux reports
// it in kB: a line "VmRSS: 204800 kB" is cut after the colon, trimmed and split at the space, and
// 204800 / 1024 gives 200. The result is 0 when the file or the line is not there.
double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

// What measure() needs to treat the different pages alike. open makes the page without showing it,
// loaded is polled until it is true, and name labels both the failures and the printed ratios.
struct DrillDown {
    const char *name;
    std::function<std::unique_ptr<QWidget>()> open;
    std::function<bool(QWidget *)> loaded;
    // Asks the page to load again; true once it has.
    std::function<std::function<bool()>(QWidget *)> refresh;
};

// One drill-down's medians in milliseconds, with the longest events of its rounds named in where.
struct Figures {
    double open = 0;
    double paging = 0;
    double refresh = 0;
    QString where;
    // Paging and refreshing, the figure held to one frame.
    double browse() const { return std::max(paging, refresh); }
};

// Times one drill-down over several rounds. Each round builds a new page and destroys it at its
// end, so every opening pays for construction and loading again, and paging starts from the top.
Figures measure(TimedApplication &app, const DrillDown &drill)
{
    std::vector<double> opens;
    std::vector<double> pagings;
    std::vector<double> refreshes;
    QStringList where;
    for (int round = 0; round < rounds; ++round) {
        std::unique_ptr<QWidget> page;
        // page is null until the action has made it, hence the test before loaded is asked.
        // Construction, sizing and showing all belong to the action, so their cost is part of the
        // opening.
        opens.push_back(app.timeUntil(
            [&] {
                page = drill.open();
                page->resize(1280, 800);
                page->show();
            },
            [&] { return page && drill.loaded(page.get()); }, drill.name));
        where << QStringLiteral("open: ") + app.longestWhat;
        auto *scroll = page->findChild<QScrollArea *>();
        // Paging has no end condition to poll for, so recording is switched on and off by hand
        // around the key presses, after the opening's figures have been cleared.
        app.reset();
        app.recording = true;
        for (int press = 0; press < pageDowns; ++press) {
            QTest::keyClick(scroll, Qt::Key_PageDown);
            // Runs the event loop while recording is still on, so the repaint a key press causes
            // is timed with it and not put off until after the last press.
            QTest::qWait(20);
        }
        app.recording = false;
        pagings.push_back(app.longestMs);
        // Without this check, a round that timed nothing would pass as a very fast one.
        if (app.events == 0)
            qFatal("%s: no event was timed while paging", drill.name);
        // A scroll bar still at 0 means the keys had no effect, and the figure would describe an
        // idle page.
        if (scroll->verticalScrollBar()->value() == 0)
            qFatal("%s: paging did not move", drill.name);
        where << QStringLiteral("paging: ") + app.longestWhat;
        std::function<bool()> refreshed;
        // refreshed is an empty function until the action has assigned it, and calling an empty
        // std::function throws, so it is tested first.
        refreshes.push_back(app.timeUntil(
            [&] { refreshed = drill.refresh(page.get()); }, [&] { return refreshed && refreshed(); },
            drill.name));
        where << QStringLiteral("refresh: ") + app.longestWhat;
    }
    where.removeDuplicates();
    // Each median is taken on its own, so the three may come from different rounds: pagings of 5,
    // 9 and 7 ms give 7, whichever round had the median opening.
    return {BenchRatio::median(opens), BenchRatio::median(pagings), BenchRatio::median(refreshes),
            where.join(QStringLiteral(", "))};
}

// The cast is not checked at run time: Page must be the very type that the same drill-down's open
// creates.
template <class Page, class Logic> bool pageLoaded(QWidget *page)
{
    return static_cast<Page *>(page)->logic()->loadState() != LoadState::State_Loading;
}

// A refresh ends when the page's controller says it changed.
template <class Page, class Logic> std::function<bool()> refreshedBy(QWidget *page, const std::function<void()> &ask)
{
    // The spy listens before the reload is asked for, so a change signalled during ask() itself is
    // caught too. It is shared because std::function needs a copyable callable and a QSignalSpy
    // cannot be copied; it lives as long as the returned predicate.
    auto spy = std::make_shared<QSignalSpy>(static_cast<Page *>(page)->logic(), &Logic::changed);
    ask();
    return [spy] { return !spy->isEmpty(); };
}

// A seeded service on its own thread, together with the attendance rows that the window's thread
// hands to pages. thread is declared first so that it is destroyed last, after backend has been
// taken down on it.
struct Practice {
    ServiceThread thread;
    std::unique_ptr<Backend> backend;
    MemberRows rows;

    Practice(int students, const QDateTime &now)
    {
        // run() returns only when the work is done, so the token, the address and rows can be read
        // from the window's thread afterwards.
        thread.run([&] {
            backend = std::make_unique<Backend>();
            if (!backend->service.start())
                qFatal("the test service cannot listen");
            backend->devices = std::make_unique<FakeDeviceApi>(backend->service);
            backend->lessons = std::make_unique<FakeLessonApi>(backend->service, *backend->devices);
            backend->practice = std::make_unique<FakePracticeApi>(backend->service, *backend->devices);
            backend->token = backend->devices->addSession(QStringLiteral("本机"), QStringLiteral("linux"), 0);
            rows = seed(*backend, students, now);
        });
        // The request client is shared by the whole process: making a Practice points every later
        // request at its service, so only the newest one is in use.
        RequestClient::instance().setBaseAddressForTesting(backend->service.baseUrl());
    }
    // The backend was made on the service's thread and has to be destroyed there. Left to the
    // member's own destructor, it would go on the window's thread.
    ~Practice()
    {
        thread.run([&] { backend.reset(); });
    }
};

// The lesson page's open keeps references to clock and rows, so both must outlive any call to it;
// the dates are copied. Each entry pairs a page with its own controller type, and the two must be
// changed together.
QList<DrillDown> drillDowns(const Clock &clock, const MemberRows &rows, const QDateTime &start, const QDateTime &end)
{
    return {
        {"drilldown_lessons",
         [&clock, &rows, start, end] {
             return std::make_unique<StatisticsLessonListPageWidget>(
                 QVariantMap{{QStringLiteral("lessonType"), 3}, {QStringLiteral("startDateTime"), start},
                             {QStringLiteral("endDateTime"), end},
                             {QStringLiteral("lessonMemberData"), QVariant::fromValue(rows)}},
                 clock);
         },
         pageLoaded<StatisticsLessonListPageWidget, LessonListPageLogic>,
         [](QWidget *page) {
             return refreshedBy<StatisticsLessonListPageWidget, LessonListPageLogic>(
                 page, [page] { static_cast<StatisticsLessonListPageWidget *>(page)->logic()->refreshData(); });
         }},
        {"drilldown_hours",
         [start, end] {
             return std::make_unique<LessonHourListPageWidget>(
                 QVariantMap{{QStringLiteral("startDatetime"), start}, {QStringLiteral("endDatetime"), end}});
         },
         pageLoaded<LessonHourListPageWidget, LessonHourListPageLogic>,
         [](QWidget *page) {
             return refreshedBy<LessonHourListPageWidget, LessonHourListPageLogic>(
                 page, [page] { static_cast<LessonHourListPageWidget *>(page)->logic()->loadData(); });
         }},
        {"drilldown_income",
         [start, end] {
             return std::make_unique<ConsumeIncomeDetailPage>(
                 QVariantMap{{QStringLiteral("title"), QStringLiteral("耗课收入")},
                             {QStringLiteral("subTitle"), QStringLiteral("近 90 天")},
                             {QStringLiteral("startDateTime"), start}, {QStringLiteral("endDateTime"), end}});
         },
         pageLoaded<ConsumeIncomeDetailPage, ConsumeIncomeDetailLogic>,
         [](QWidget *page) {
             return refreshedBy<ConsumeIncomeDetailPage, ConsumeIncomeDetailLogic>(
                 page, [page] { static_cast<ConsumeIncomeDetailPage *>(page)->logic()->loadData(); });
         }},
    };
}

// Kept out of drillDowns() because this page is not timed; it is opened only for the memory
// figure.
std::unique_ptr<QWidget> signRows(const MemberRows &rows, const QDateTime &start, const QDateTime &end)
{
    return std::make_unique<StudentSignDataPage>(QVariantMap{
        {QStringLiteral("list"), QVariant::fromValue(rows)}, {QStringLiteral("title"), QStringLiteral("签到数据")},
        {QStringLiteral("subTitle"), QStringLiteral("近 90 天")}, {QStringLiteral("state"), QVariant()},
        {QStringLiteral("reason"), QVariant()}, {QStringLiteral("startDateTime"), start},
        {QStringLiteral("endDateTime"), end}});
}

// The lesson cache of a signed-in tutor, with the period loaded as the statistics tab loads it.
void signInAndLoad(StorageService &storage, const QString &token, const QDateTime &start, const QDateTime &end)
{
    TestEnv::await(storage.setString(FramePrefs::userToken, token));
    auto cache = std::make_shared<NewLessonDateSource>();
    // A new cache for each practice, so lessons loaded from the first service are not carried over
    // into the second one's figures.
    ServiceLocator::instance().put(cache);
    const QDate day = end.date();
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, and % 7 turns Sunday into 0 so that it
    // starts its own week. Monday 30 June 2025 goes back one day, giving the week of 29 June to 5
    // July.
    const QDate sunday = day.addDays(-(day.dayOfWeek() % 7));
    cache->handleLoadMore(sunday, sunday.addDays(6));
    // The first week's load gives nothing to await here, so its end is polled for before the whole
    // period is requested.
    if (!QTest::qWaitFor([&] { return !cache->needFirstLoad(); }, 60000))
        qFatal("the lesson cache did not load");
    TestEnv::await(cache->loadLessonForStatistics(start, end));
}
} // namespace

int main(int argc, char **argv)
{
    LocalZone::pinProcessZone();
    TimedApplication::quietLog();
    TimedApplication app(argc, argv);
    AppTheme::apply(app, false);

    // A fixed moment instead of today, so the period, the seeded dates and the current week are
    // the same on every run.
    const QDateTime now(QDate(2025, 6, 30), QTime(20, 0));
    FixedClock clock(now.toMSecsSinceEpoch());
    // Both end days count, hence one day less: 89 days before 30 June is 2 April, which makes 90
    // days up to the last second of 30 June.
    const QDateTime start(now.date().addDays(-(periodDays - 1)), QTime(0, 0));
    const QDateTime end(now.date(), QTime(23, 59, 59));
    std::shared_ptr<StorageService> storage = TestEnv::putFreshStorage();
    auto &locator = ServiceLocator::instance();
    // The interface is named because the type deduced from the argument would be RecordingOverlay;
    // the navigator below is registered the same way.
    locator.put<LoadingOverlay>(std::make_shared<RecordingOverlay>());
    locator.put<RouteNavigator>(std::make_shared<NoNavigator>());
    locator.put(std::make_shared<UserStateService>(*storage, clock));

    auto practice = std::make_unique<Practice>(2000, now);
    signInAndLoad(*storage, practice->backend->token, start, end);
    std::printf("practice: 2000 students, %d lessons (%lld in the last %d days), %d payments; load %s\n",
                lessonCount, qlonglong(practice->rows.size()), periodDays, paymentCount,
                qPrintable(TimedApplication::loadAverage()));
    // The statistics tab's first paint, before any drill-down opens.
    double baseMiB = 0;
    {
        QWidget window;
        window.resize(1280, 800);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new StatisticsWidget(clock, &window));
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("the statistics tab is not shown");
        // Gives the tab time to load and paint before its memory is read, which happens while its
        // window is still open.
        QTest::qWait(1500);
        baseMiB = residentMiB();
    }
    // The list refers to this practice's rows, so its pages may be opened only while this practice
    // exists.
    const QList<DrillDown> drills = drillDowns(clock, practice->rows, start, end);
    QList<Figures> big;
    for (const DrillDown &drill : drills)
        big.append(measure(app, drill));

    // The timed pages are gone by now, so each is opened once more and kept, to have them all in
    // memory together.
    std::vector<std::unique_ptr<QWidget>> open;
    for (const DrillDown &drill : drills) {
        open.push_back(drill.open());
        open.back()->resize(1280, 800);
        open.back()->show();
        QWidget *page = open.back().get();
        if (!QTest::qWaitFor([&] { return drill.loaded(page); }, 120000))
            qFatal("%s did not load", drill.name);
    }
    open.push_back(signRows(practice->rows, start, end));
    open.back()->resize(1280, 800);
    open.back()->show();
    auto *signPage = static_cast<StudentSignDataPage *>(open.back().get());
    if (!QTest::qWaitFor([&] { return signPage->logic()->loadState() != LoadState::State_Loading; }, 120000))
        qFatal("the attendance rows did not load");
    QTest::qWait(200);
    const double afterMiB = residentMiB();
    // The pages go before the practice whose service they load from.
    open.clear();

    // The same with a tenth of the students, for how the figures grow with the practice.
    practice.reset();
    // The old practice is released first, as assigning alone would build the new one while the old
    // still stood.
    practice = std::make_unique<Practice>(200, now);
    signInAndLoad(*storage, practice->backend->token, start, end);
    QList<Figures> small;
    for (const DrillDown &drill : drillDowns(clock, practice->rows, start, end))
        small.append(measure(app, drill));
    practice.reset();

    // The first practice and its rows no longer exist here. Only the names in drills are read from
    // now on, and those are string literals.
    for (int i = 0; i < drills.size(); ++i)
        std::printf("%s: open %.2f ms, paging %.2f ms, refresh %.2f ms (200 students: %.2f, %.2f, %.2f ms); "
                    "longest: %s\n",
                    drills[i].name, big[i].open, big[i].paging, big[i].refresh, small[i].open, small[i].paging,
                    small[i].refresh, qPrintable(big[i].where));
    std::printf("resident memory: %.1f MiB after the statistics tab's first paint, %.1f MiB with every "
                "drill-down open; load %s\n",
                baseMiB, afterMiB, qPrintable(TimedApplication::loadAverage()));
    for (int i = 0; i < drills.size(); ++i) {
        // Figures become frames. An opening of 40 ms prints 2.50 beside 3.00, which is 48 ms;
        // paging at 9 ms and refreshing at 12 ms print the worse of the two, 0.75, beside 1.00.
        std::printf("ratio %s_open %.2f 3.00\n", drills[i].name, big[i].open / frameMs);
        std::printf("ratio %s %.2f 1.00\n", drills[i].name, big[i].browse() / frameMs);
    }
    std::printf("ratio rss_drilldowns %.2f 1.50\n", afterMiB / baseMiB);
    std::fflush(stdout);
    // Drops the registered services while the clock and the storage they were built with are still
    // alive in main().
    locator.clear();
    return 0;
}
