// How often the practice's figures are read from the service while 我的 and the timetable
// drawer are open over a practice of 2,000 students (a loopback service answering on a thread
// of its own): the reads of the student list ("member/getMembersV2", which the two count) and of
// the month's statistics caused by ten renewals in a row (each through the renewal screen's
// controller, confirmed as soon as its screen has read the student's figures) and by one finish
// through the lesson detail and the finish page of the real routes; then ten renewals at a
// tutor's pace (each long past the changes' quiet time) while neither 我的 nor the drawer is on
// screen, as on the student's page over the students tab, and 我的 shown again after them.
// These are counts, which a busy machine does not change, against the reads a burst of changes
// may cost: two of each figure for the renewals, one for the finish.
#include "service_thread.h"
#include "timed_application.h"

#include "core/app/clock.h"
#include "core/app/frame_prefs.h"
#include "core/app/route_navigator.h"
#include "core/app/service_locator.h"
#include "core/bean/member/member.h"
#include "core/eventbus/figure_events.h"
#include "core/http/pending_replies.h"
#include "core/http/request_client.h"
#include "core/service/loading_overlay.h"
#include "core/service/new_lesson_date_source.h"
#include "core/service/storage_service.h"
#include "core/service/user_state_service.h"
#include "fake_practice_backend.h"
#include "recording_overlay.h"
#include "test_env.h"
#include "ui/edit_lesson_hour/edit_lesson_hour_logic.h"
#include "ui/lesson/finish_lesson/finish_lesson_logic.h"
#include "ui/lesson/finish_lesson/finish_lesson_page.h"
#include "ui/lesson/lesson_detail/lesson_detail_logic.h"
#include "ui/lesson/lesson_detail/lesson_detail_page.h"
#include "ui/lesson_table/lesson_table_logic.h"
#include "ui/mine/mine_logic.h"
#include "ui/routers/app_routes.h"
#include "ui/routers/desktop_side_panel.h"
#include "ui/routers/navigator.h"
#include "ui/theme/app_theme.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <memory>

namespace {
constexpr int students = 2000;
constexpr int renewals = 10;
constexpr qint64 waitMs = 120000;
const QString figureStudentsPath = QStringLiteral("member/getMembersV2");
const QString figureMonthPath = QStringLiteral("statistics/getStatisticsDataV3");

struct Backend : FakePracticeBackend {
    QString token;
    QString lessonId;
};

// The practice, made and seeded on the service's thread: the students, each with hours, and a
// lesson of two of them not finished yet.
void seed(Backend &backend)
{
    for (int i = 0; i < students; ++i)
        backend.members->addStudent({QString::number(5000 + i), QStringLiteral("学员%1").arg(i), 0xFF3B82F6, 20, 5});
    const QDateTime start(QDate(2024, 5, 15), QTime(15, 0));
    backend.lessonId = backend.lessons->addLesson(backend.lessons->defaultScheduleId(),
                                                  FakeLessonApi::single(start, 60, QStringLiteral("钢琴")));
    for (int i = 0; i < 2; ++i)
        backend.lessons->addMemberState(backend.lessonId,
                                        FakeLessonApi::memberState(QString::number(5000 + i),
                                                                   QStringLiteral("学员%1").arg(i), 0xFF3B82F6));
    backend.token = backend.devices->addSession(QStringLiteral("本机"), QStringLiteral("linux"), 0);
}

struct Reads {
    int students = 0;
    int month = 0;
    int all = 0;
};

// The page of type T a side panel of the window shows, not closing.
template <class T> T *panelPage(const QWidget &window)
{
    for (DesktopSidePanel *panel : window.findChildren<DesktopSidePanel *>())
        if (auto *page = qobject_cast<T *>(panel->page()); page && !page->isClosed())
            return page;
    return nullptr;
}

void waitFor(const std::function<bool()> &done, const char *what)
{
    if (!QTest::qWaitFor(done, int(waitMs)))
        qFatal("%s did not happen", what);
}

class Practice {
public:
    Practice()
    {
        m_thread.run([this] {
            m_backend = std::make_unique<Backend>();
            seed(*m_backend);
        });
        RequestClient::instance().setBaseAddressForTesting(m_backend->service.baseUrl());
    }
    ~Practice()
    {
        m_thread.run([this] { m_backend.reset(); });
    }
    const QString &token() const { return m_backend->token; }
    const QString &lessonId() const { return m_backend->lessonId; }

    int countOf(const QString &path)
    {
        int count = 0;
        m_thread.run([&] { count = m_backend->service.countOf(path); });
        return count;
    }
    Reads reads()
    {
        Reads counted;
        m_thread.run([&] {
            counted.students = m_backend->service.countOf(figureStudentsPath);
            counted.month = m_backend->service.countOf(figureMonthPath);
            counted.all = int(m_backend->service.requests().size());
        });
        return counted;
    }
    // Until nothing has been asked for a while longer than the changes' quiet time.
    void settle()
    {
        for (;;) {
            waitFor([] { return !PendingReplies::anyRunning(); }, "the last answer");
            const int before = reads().all;
            QTest::qWait(3 * FigureEvents::quietMs);
            if (!PendingReplies::anyRunning() && reads().all == before)
                return;
        }
    }

private:
    ServiceThread m_thread;
    std::unique_ptr<Backend> m_backend;
};

Reads since(const Reads &before, const Reads &after)
{
    return {after.students - before.students, after.month - before.month, after.all - before.all};
}

// Each renewal confirmed once its screen has read the student; at a tutor's pace, each one's
// changes have gone quiet and their reads are answered before the next.
void renew(Practice &practice, bool paced)
{
    for (int i = 0; i < renewals; ++i) {
        auto member = std::make_shared<Member>(QStringLiteral("学员%1").arg(i));
        member->id = QString::number(5000 + i);
        member->total = 20;
        member->process = 5;
        EditLessonHourLogic renewal;
        const int statsRead = practice.countOf(EditLessonHourLogic::statPath);
        renewal.onInit(QVariant::fromValue(SharedMember(member)));
        // The screen shows the student's figures before the tutor confirms.
        waitFor([&] { return practice.countOf(EditLessonHourLogic::statPath) > statsRead; },
                "the renewal screen's reads");
        TestEnv::await(renewal.addPaymentRecord());
        renewal.onClose();
        if (paced)
            practice.settle();
    }
    practice.settle();
}

Reads renewInARow(Practice &practice)
{
    const Reads before = practice.reads();
    renew(practice, false);
    return since(before, practice.reads());
}

// 我的 hidden and the drawer closed during the renewals; 我的 shown again after them.
Reads renewAtATutorsPace(Practice &practice, MineLogic &mine, LessonTableLogic &drawer)
{
    const Reads before = practice.reads();
    mine.onHidden();
    drawer.setDrawerShown(false);
    renew(practice, true);
    const Reads hidden = since(before, practice.reads());
    mine.onShown();
    practice.settle();
    const Reads after = since(before, practice.reads());
    std::printf("paced renewals: while hidden the student list read %d times, the month's statistics %d times\n",
                hidden.students, hidden.month);
    return after;
}

Reads finish(Practice &practice, QWidget &window, Navigator &navigator)
{
    const Reads before = practice.reads();
    QVariantMap arguments{{QStringLiteral("lessonId"), practice.lessonId()}};
    QString route = RouteGet::lessonDetailPage;
    auto opened = std::make_unique<QCoro::Task<QVariant>>(navigator.push(std::move(route), std::move(arguments)));
    LessonDetailPage *detail = nullptr;
    waitFor([&] {
        detail = panelPage<LessonDetailPage>(window);
        return detail && detail->logic()->loadState() != LoadState::State_Loading;
    }, "the lesson detail");
    practice.settle();
    const Reads opening = practice.reads();
    auto *finishButton = detail->findChild<QPushButton *>(QStringLiteral("lessonFinish"));
    if (!finishButton)
        qFatal("the lesson detail offers no finish");
    QTest::mouseClick(finishButton, Qt::LeftButton, {}, finishButton->rect().center());
    FinishLessonPage *page = nullptr;
    waitFor([&] {
        page = panelPage<FinishLessonPage>(window);
        return page && !page->logic()->isLoading();
    }, "the finish page");
    QCoreApplication::processEvents();
    practice.settle();
    const Reads confirming = practice.reads();
    auto *confirm = page->findChild<QPushButton *>(QStringLiteral("finishConfirm"));
    if (!confirm)
        qFatal("the finish page offers no confirmation");
    QTest::mouseClick(confirm, Qt::LeftButton, {}, confirm->rect().center());
    waitFor([&] { return panelPage<LessonDetailPage>(window) == detail && detail->logic()->isFinish(); },
            "the finish");
    practice.settle();
    const Reads after = practice.reads();
    if (since(before, opening).students + since(opening, confirming).students != 0
        || since(before, opening).month + since(opening, confirming).month != 0)
        std::printf("note: opening the detail and the finish page read figures too\n");
    return since(confirming, after);
}
} // namespace

int main(int argc, char **argv)
{
    TimedApplication::quietLog();
    TimedApplication app(argc, argv);
    AppTheme::apply(app, false);

    Practice practice;
    std::shared_ptr<StorageService> storage = TestEnv::putFreshStorage();
    TestEnv::await(storage->setString(FramePrefs::userToken, practice.token()));
    auto &locator = ServiceLocator::instance();
    locator.put<LoadingOverlay>(std::make_shared<RecordingOverlay>());
    locator.put(std::make_shared<UserStateService>(*storage, Clock::system()));
    locator.put(std::make_shared<NewLessonDateSource>());
    QWidget window;
    window.resize(1280, 800);
    auto *stack = new QStackedWidget(&window);
    stack->resize(window.size());
    auto *navigator = new Navigator(RouteGet::getPages(), stack, &window);
    locator.put<RouteNavigator>(std::shared_ptr<RouteNavigator>(navigator, [](RouteNavigator *) {}));
    window.show();

    {
        MineLogic mine(Clock::system());
        LessonTableLogic drawer(Clock::system());
        mine.onInit();
        drawer.onInit();
        // 我的 on screen and the drawer open.
        mine.onShown();
        drawer.setDrawerShown(true);
        waitFor([&] { return mine.studentCount() && mine.monthHours() && drawer.studentCount(); }, "the figures");
        practice.settle();
        if (mine.studentCount() != students || drawer.studentCount() != students)
            qFatal("the figures count %d and %d students", mine.studentCount().value_or(-1),
                   drawer.studentCount().value_or(-1));

        const Reads renewed = renewInARow(practice);
        const Reads finished = finish(practice, window, *navigator);
        const Reads paced = renewAtATutorsPace(practice, mine, drawer);
        std::printf("practice: %d students; load %s\n", students, qPrintable(TimedApplication::loadAverage()));
        std::printf("ten renewals in a row: the student list read %d times, the month's statistics %d times "
                    "(%d requests in all)\n",
                    renewed.students, renewed.month, renewed.all);
        std::printf("a finish: the student list read %d times, the month's statistics %d times (%d requests in all)\n",
                    finished.students, finished.month, finished.all);
        std::printf("ten renewals at a tutor's pace, 我的 and the drawer hidden, then 我的 shown: the student list read "
                    "%d times, the month's statistics %d times (%d requests in all)\n",
                    paced.students, paced.month, paced.all);
        std::printf("ratio figure_reads_renewals_students %d 2\n", renewed.students);
        std::printf("ratio figure_reads_renewals_month %d 2\n", renewed.month);
        std::printf("ratio figure_reads_finish_students %d 1\n", finished.students);
        std::printf("ratio figure_reads_finish_month %d 1\n", finished.month);
        std::printf("ratio figure_reads_paced_renewals_students %d 2\n", paced.students);
        std::printf("ratio figure_reads_paced_renewals_month %d 2\n", paced.month);
        std::fflush(stdout);
        mine.onClose();
        drawer.onClose();
    }
    window.close();
    PendingReplies::endAll();
    locator.clear();
    return 0;
}
