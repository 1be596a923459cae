// The real main window on X over the big practice (bench/big_practice.h, eight students more:
// 2,008) in a loopback service answering on a thread of its own, driven by clicks as a tutor
// drives it, with a 5 ms heartbeat on the window's thread. Each figure is the longest slice (the
// gap between two beats) during a step, against 50 ms; the median of three rounds but for the
// start:
// - window_first_week: from the window's show until the week's lessons are painted;
// - window_week_after_finish: from 完成上课 on a lesson's panel through its finish until the week
//   has painted the lesson finished and the window takes input;
// - window_renewal: from 续费 on a student's page, the renewal panel sliding in, filled, 确认,
//   its confirmation sheet, 确定, until the panel has slid out and the window takes input;
// - window_renewal_close: from the service's answer to the renewal until its panel has slid out,
//   against 500 ms;
// - window_resize: the densest week of the practice shown, the window resized to 1280x800, 960x640
//   and back to 1440x900, each until the week has painted at its new size and takes input;
// - window_first_resize, window_first_renewal: a round of either right after the start, before
//   the finishes, the one that pays for what is made on first use;
// - window_add_lesson: from a click on a free slot of the week until 添加课程, the new lesson
//   page, has painted and takes input (its font changes a round printed beside);
// - window_custom_period: a custom 90-day statistics period picked until it is shown;
// - window_leads_list: from the entry on the recruiting page until the leads' cards show;
// - window_disk_pressure: tabs and a renewal beside a writer filling the disk (disk_pressure.h).
#include "big_practice.h"
#include "disk_pressure.h"
#include "heartbeat.h"
#include "service_thread.h"
#include "timed_application.h"
#include "window_tutor.h"

#include "core/app/app_paths.h"
#include "core/app/clock.h"
#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/http/request_client.h"
#include "core/util/local_zone.h"
#include "memory_secure_store.h"
#include "ui/app/app_scroll_behavior.h"
#include "ui/app/app_startup.h"
#include "ui/app/focus_visibility.h"
#include "ui/app/keyboard_activation.h"
#include "ui/app/popup_placement.h"
#include "ui/calendar/calendar_view.h"
#include "ui/edit_lesson_hour/edit_lesson_hour_logic.h"
#include "ui/lesson/add_lesson/add_lesson_page.h"
#include "ui/lesson/finish_lesson/finish_lesson_page.h"
#include "ui/lesson/lesson_detail/lesson_detail_page.h"
#include "ui/member/member_detail_page.h"
#include "ui/member/member_list_view.h"
#include "ui/mine/mine_recruit_card.h"
#include "ui/recruit/recruit_home_page.h"
#include "ui/recruit/recruit_lead_card.h"
#include "ui/recruit/recruit_lead_list_logic.h"
#include "ui/recruit/recruit_lead_list_page.h"
#include "ui/statistics/custom_view_logic.h"
#include "ui/statistics/custom_view_widget.h"

#include <QCoro/QCoroTask>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {
constexpr int rounds = 3;
// The big practice's students and eight more: the practice the new lesson page was timed at.
constexpr int studentCount = BigPractice::studentCount + 8;
constexpr double renewalCloseMs = 500;
const QString student = QStringLiteral("5000");

QCoro::Task<void> startApp(MainWindow &window, std::unique_ptr<SecureStore> secure, Navigator *&navigator)
{
    auto built = AppStartup::buildApp(window, std::move(secure));
    navigator = co_await std::move(built);
}

bool finishedIn(const TimeSlotView &view, const QString &lesson)
{
    for (const CalendarPane::KeyStop &stop : view.keyStops()) {
        for (const Appointment &appointment : stop.details.appointments) {
            if (appointment.id == lesson)
                return appointment.states == 1;
        }
    }
    return false;
}

// A point of the week's grid where no lesson or band lies, for a click that opens the new lesson page.
QPoint freeSlot(const TimeSlotView &view)
{
    QList<QRect> taken;
    for (const CalendarPane::AccessibleItem &item : view.accessibleItems())
        taken << item.rect.adjusted(-8, -8, 8, 8);
    for (int y = 20; y < view.height() - 20; y += 10) {
        for (int x = view.fixedLeft() + 20; x < view.width() - 20; x += 20) {
            const QPoint at(x, y);
            if (std::none_of(taken.cbegin(), taken.cend(), [&](const QRect &rect) { return rect.contains(at); }))
                return at;
        }
    }
    return {};
}

// Notes whether a widget that `of` names has painted since.
class PaintsOf : public QObject {
public:
    explicit PaintsOf(std::function<bool(const QObject *)> of) : m_of(std::move(of)) { qApp->installEventFilter(this); }
    ~PaintsOf() override { qApp->removeEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!painted && event->type() == QEvent::Paint && m_of(watched))
            painted = true;
        return false;
    }

private:
    std::function<bool(const QObject *)> m_of;
};

// Counts the font changes the window's widgets are told of.
class FontChanges : public QObject {
public:
    FontChanges() { qApp->installEventFilter(this); }
    ~FontChanges() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FontChange)
            ++count;
        return false;
    }
};

// Prints a figure's rounds and its ratio; a step that recorded no beats fails the run.
void report(const char *name, const std::vector<Heartbeat::Step> &steps)
{
    if (steps.empty())
        WindowTutor::fail(qPrintable(QStringLiteral("%1: no round recorded").arg(QString::fromLatin1(name))));
    std::vector<double> longest;
    QStringList parts;
    int over = 0;
    for (const Heartbeat::Step &step : steps) {
        if (step.beats == 0)
            WindowTutor::fail(qPrintable(step.name + QStringLiteral(": no beat recorded")));
        longest.push_back(step.longestMs);
        over += step.over;
        parts << QStringLiteral("%1 ms (%2 ms of processor time, in %3; %4 over 50 ms; %5)")
                     .arg(step.longestMs, 0, 'f', 1).arg(step.longestCpuMs, 0, 'f', 1)
                     .arg(step.longestPhase.isEmpty() ? QStringLiteral("the step") : step.longestPhase)
                     .arg(step.over).arg(step.phases.join(QStringLiteral(", ")));
    }
    const double figure = BenchRatio::median(longest);
    std::printf("%s: longest slice %.1f ms, %d slices over 50 ms; rounds: %s; load %s\n", name, figure, over,
                qPrintable(parts.join(QStringLiteral("; "))), qPrintable(TimedApplication::loadAverage()));
    std::printf("ratio %s %.2f 1.00\n", name, figure / Heartbeat::budgetMs);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char **argv)
{
    // The real window is the figure: X, whatever platform the other benchmarks run on.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        WindowTutor::fail("no DISPLAY: run it under Xvfb (./dev bench starts one)");
    qputenv("QT_QPA_PLATFORM", "xcb");
    QTemporaryDir home;
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, home.filePath(QString::fromLatin1(name)).toUtf8());
    LocalZone::pinProcessZone();
    TimedApplication::quietLog();
    QApplication app(argc, argv);
    AppScrollBehavior::install(app);
    KeyboardActivation::install(app);
    FocusVisibility::install(app);
    PopupPlacement::install(app);
    AppStartup::prepareLook(app);

    const QDateTime now = QDateTime::currentDateTime();
    ServiceThread thread;
    std::unique_ptr<BigPractice> backend;
    // Lessons to finish tonight, side by side after the seeded ones of the day (the week shows no later
    // hour), each of one student.
    QStringList toFinish;
    QHash<QDate, int> lessonsOn;
    thread.run([&] {
        backend = std::make_unique<BigPractice>();
        backend->seed(now);
        for (int i = BigPractice::studentCount; i < studentCount; ++i) {
            FakeMemberApi::Student more{QString::number(5000 + i), QStringLiteral("学员%1").arg(i), QRgb(0xFF3B82F6 + i), 40, 0};
            more.tagIndex = QStringLiteral("X");
            backend->members->addStudent(more);
        }
        const QString schedule = backend->lessons->defaultScheduleId();
        for (int i = 0; i < rounds; ++i) {
            const QDateTime start(now.date(), QTime(21, 0));
            const QString lesson = backend->lessons->addLesson(
                schedule, FakeLessonApi::single(start, 45, QStringLiteral("待完成%1").arg(i)));
            backend->lessons->addMemberState(lesson,
                                             FakeLessonApi::memberState(student, QStringLiteral("学员0"), 0xFF3B82F6));
            toFinish << lesson;
        }
        for (const QJsonObject &lesson : backend->lessons->lessonsIn(schedule))
            ++lessonsOn[QDateTime::fromMSecsSinceEpoch(lesson.value(u"startTime").toInteger()).date()];
        const QString token = QStringLiteral("legacy-token");
        backend->devices->addLegacyToken(token);
    });
    qputenv("KESTROVA_API_BASE", backend->service.baseUrl().toUtf8());
    RequestClient::instance().setBaseAddressForTesting(backend->service.baseUrl());
    std::printf("practice: %d students, %d lessons, %d leads; %s, load %s\n", studentCount,
                BigPractice::lessonCount, BigPractice::leadCount, qPrintable(QGuiApplication::platformName()),
                qPrintable(TimedApplication::loadAverage()));

    Heartbeat beat;
    WindowTutor tutor;
    tutor.beat = &beat;

    // The start, as main() makes it: the window shows, then the app is built inside it, until the
    // week's lessons are painted. A start after the first keeps the session the first one made.
    QSettings(AppPaths::preferencesFile(), QSettings::IniFormat).setValue(FramePrefs::isAgreePrivacy, true);
    std::unique_ptr<MainWindow> window;
    MemorySecureStore *secureStore = nullptr;
    std::optional<QCoro::Task<void>> started;
    auto start = [&](const QHash<QString, QString> &secureEntries) {
        auto secure = std::make_unique<MemorySecureStore>();
        secure->entries = secureEntries;
        secureStore = secure.get();
        window = std::make_unique<MainWindow>();
        window->resize(1440, 900);
        tutor.window = window.get();
        auto weekShown = [&](const TimeSlotView &view) {
            auto *calendar = tutor.window->findChild<CalendarView *>();
            if (!calendar)
                return false;
            int expected = 0;
            for (const QDate &day : calendar->visibleDates())
                expected += lessonsOn.value(day);
            return expected > 0 && view.keyStops().size() >= expected;
        };
        WeekPaints paints(weekShown);
        window->showStarting();
        window->show();
        started.emplace(startApp(*window, std::move(secure), tutor.navigator));
        if (!beat.waitUntil([&] { return paints.painted; })) {
            TimeSlotView *view = tutor.week();
            auto *calendar = tutor.window->findChild<CalendarView *>();
            int expected = 0;
            for (const QDate &day : calendar ? calendar->visibleDates() : QList<QDate>())
                expected += lessonsOn.value(day);
            std::printf("the week shows %lld of its %d lessons\n", view ? qlonglong(view->keyStops().size()) : -1LL,
                        expected);
            WindowTutor::fail("the first week was not painted");
        }
        window->activateWindow();
    };
    auto restart = [&] {
        const QHash<QString, QString> entries = secureStore->entries;
        window.reset();
        ServiceLocator::instance().clear();
        start(entries);
    };
    // Resizes over the densest week, each a whole paint of it: a round of the three sizes each.
    auto resizeRounds = [&](int count) {
        QHash<QDate, int> lessonsInWeek;
        for (auto day = lessonsOn.cbegin(); day != lessonsOn.cend(); ++day)
            lessonsInWeek[day.key().addDays(1 - day.key().dayOfWeek())] += day.value();
        QDate densest;
        for (auto week = lessonsInWeek.cbegin(); week != lessonsInWeek.cend(); ++week) {
            if (!densest.isValid() || week.value() > lessonsInWeek.value(densest))
                densest = week.key();
        }
        auto *calendar = window->findChild<CalendarView *>();
        if (!calendar)
            WindowTutor::fail("no calendar");
        int expected = 0;
        auto showsWeek = [&](const TimeSlotView &view) {
            expected = 0;
            for (const QDate &day : calendar->visibleDates())
                expected += lessonsOn.value(day);
            return calendar->visibleDates().contains(densest) && view.keyStops().size() >= expected;
        };
        // Pages week by week to the one holding day, as the arrow keys do.
        auto turnTo = [&](const QDate &day) {
            for (int pages = 0; !calendar->visibleDates().contains(day) && pages < 60; ++pages) {
                tutor.waitFor([&] { return tutor.takesInput() && tutor.week() && !tutor.week()->isPaintingStrips(); },
                              "the timetable does not take input");
                const QDate first = calendar->visibleDates().value(0);
                QTest::keyClick(tutor.week(), first > day ? Qt::Key_Left : Qt::Key_Right);
                tutor.waitFor([&] { return calendar->visibleDates().value(0) != first; }, "the week did not turn");
            }
        };
        const QDate shownFirst = calendar->visibleDates().value(0);
        turnTo(densest);
        tutor.waitFor([&] { return tutor.week() && showsWeek(*tutor.week()) && !tutor.week()->isPaintingStrips() && tutor.takesInput(); },
                      "the densest week was not shown");
        std::printf("window_resize: the week of %s, %d lessons\n", qPrintable(densest.toString(Qt::ISODate)), expected);
        std::vector<Heartbeat::Step> resizes;
        for (int round = 0; round < count; ++round) {
            beat.begin(QStringLiteral("resizes"));
            for (const QSize size : {QSize(1280, 800), QSize(960, 640), QSize(1440, 900)}) {
                beat.phase(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
                WeekPaints paints([&](const TimeSlotView &view) {
                    return view.window()->size() == size && showsWeek(view);
                });
                window->resize(size);
                tutor.waitFor([&] { return window->size() == size && paints.painted && tutor.takesInput(); },
                              "the week was not painted at its new size");
                beat.waitUntil([] { return false; }, 100); // what follows the paint
            }
            resizes.push_back(beat.end());
        }
        turnTo(shownFirst);
        tutor.waitFor([&] { return tutor.week() && !tutor.week()->isPaintingStrips() && tutor.takesInput(); },
                      "the week did not come back");
        return resizes;
    };
    // Renewals from a student's page, opened from the students tab, which closes after them.
    auto renewalRounds = [&](int count, std::vector<Heartbeat::Step> &steps, std::vector<double> &closes) {
        tutor.openTab(WindowTutor::students);
        Page *studentPage = tutor.openStudentPage(student);
        double hours = 0;
        thread.run([&] { hours = backend->members->student(student)->total; });
        // When the service answered the renewal's write, on the service's thread: the panel closes
        // within half a second of it.
        std::atomic<qint64> answeredNs{0};
        QElapsedTimer sinceStart;
        sinceStart.start();
        const QMetaObject::Connection answers = QObject::connect(
            &backend->service, &TestService::requestAnswered, &backend->service,
            [&](const QString &path) {
                if (path.endsWith(EditLessonHourLogic::submitPath))
                    answeredNs = sinceStart.nsecsElapsed();
            },
            Qt::DirectConnection);
        for (int round = 0; round < count; ++round) {
            beat.begin(QStringLiteral("a renewal"));
            beat.phase(QStringLiteral("panel"));
            tutor.openRenewal(studentPage);
            QPointer<DesktopSidePanel> renewalPanel;
            for (DesktopSidePanel *panel : window->findChildren<DesktopSidePanel *>(Qt::FindDirectChildrenOnly)) {
                if (panel->page() == tutor.top())
                    renewalPanel = panel;
            }
            if (!renewalPanel)
                WindowTutor::fail("the renewal page is not in a side panel");
            beat.phase(QStringLiteral("fill"));
            tutor.fillRenewal();
            beat.phase(QStringLiteral("sheet"));
            QPushButton *ok = tutor.confirmRenewal();
            beat.phase(QStringLiteral("close"));
            answeredNs = 0;
            tutor.click(ok, "the sheet's 确定");
            tutor.waitFor(
                [&] { return !renewalPanel && tutor.top() == studentPage && !ModalSheet::current(window.get()) && tutor.takesInput(); },
                "the renewal panel did not close");
            const qint64 closedNs = sinceStart.nsecsElapsed();
            steps.push_back(beat.end());
            if (answeredNs == 0)
                WindowTutor::fail("the renewal's write was not answered");
            closes.push_back(double(closedNs - answeredNs) / 1e6);
            double total = 0;
            thread.run([&] { total = backend->members->student(student)->total; });
            if (total <= hours)
                WindowTutor::fail("the renewal did not reach the service");
            hours = total;
        }
        QObject::disconnect(answers);
        studentPage->requestClose();
        tutor.waitFor([&] { return !qobject_cast<MemberDetailPage *>(tutor.top()) && tutor.takesInput(); },
                      "the student's page did not close");
    };
    std::vector<Heartbeat::Step> firstWeek;
    beat.begin(QStringLiteral("the first week"));
    start({{FramePrefs::userToken, QStringLiteral("legacy-token")}});
    firstWeek.push_back(beat.end());
    report("window_first_week", firstWeek);
    // The first round after the start: what is made on first use is made in it.
    report("window_first_resize", resizeRounds(1));
    {
        std::vector<Heartbeat::Step> firstRenewal;
        std::vector<double> firstClose;
        renewalRounds(1, firstRenewal, firstClose);
        report("window_first_renewal", firstRenewal);
    }
    tutor.openTab(WindowTutor::timetable);

    // Finishes from the week: the lesson's panel, 完成上课, its page, 确认.
    std::vector<Heartbeat::Step> finishes;
    for (int round = 0; round < rounds; ++round) {
        const QString lesson = toFinish.at(round);
        const QString title = QStringLiteral("待完成%1").arg(round);
        tutor.waitFor([&] { return tutor.takesInput() && tutor.week(); }, "the timetable does not take input");
        TimeSlotView *view = tutor.week();
        view->scrollBar()->setValue(view->scrollBar()->maximum());
        QRect block;
        tutor.waitFor(
            [&] {
                for (const CalendarPane::AccessibleItem &item : view->accessibleItems()) {
                    if (item.role != QAccessible::StaticText && item.name.contains(title))
                        block = item.rect;
                }
                return !block.isEmpty();
            },
            "the lesson to finish is not in the week");
        tutor.click(view, "the lesson's block", block.center());
        tutor.waitFor([&] { return qobject_cast<LessonDetailPage *>(tutor.top()) && tutor.takesInput(); },
                      "the lesson's panel did not open");
        Page *detail = tutor.top();
        tutor.waitFor([&] { return tutor.onTop(QStringLiteral("lessonFinish")) && tutor.onTop(QStringLiteral("lessonFinish"))->isVisible(); },
                      "the panel offers no 完成上课");
        WeekPaints paints([&lesson](const TimeSlotView &week) { return finishedIn(week, lesson); });
        beat.begin(QStringLiteral("a finish"));
        beat.phase(QStringLiteral("finish page"));
        tutor.click(tutor.onTop(QStringLiteral("lessonFinish")), "完成上课");
        tutor.waitFor(
            [&] {
                auto *confirm = tutor.onTop(QStringLiteral("finishConfirm"));
                return qobject_cast<FinishLessonPage *>(tutor.top()) && confirm && confirm->isEnabled() && tutor.takesInput();
            },
            "the finish page did not open");
        beat.phase(QStringLiteral("finish"));
        tutor.click(tutor.onTop(QStringLiteral("finishConfirm")), "the finish's 确认");
        tutor.waitFor([&] { return tutor.top() == detail && paints.painted && tutor.takesInput(); },
                      "the week did not show the lesson finished");
        finishes.push_back(beat.end());
        detail->requestClose();
        tutor.waitFor([&] { return !qobject_cast<LessonDetailPage *>(tutor.top()) && tutor.takesInput(); },
                      "the lesson's panel did not close");
    }
    report("window_week_after_finish", finishes);

    report("window_resize", resizeRounds(rounds));

    // Renewals from a student's page, opened from the students tab.
    std::vector<Heartbeat::Step> renewals;
    std::vector<double> closes;
    renewalRounds(rounds, renewals, closes);
    report("window_renewal", renewals);
    {
        QStringList rounds;
        for (double ms : closes)
            rounds << QString::number(ms, 'f', 0);
        const double close = BenchRatio::median(closes);
        std::printf("window_renewal_close_ms: %.0f from the write's answer until the panel has closed, against %.0f; "
                    "rounds %s ms; load %s\n",
                    close, renewalCloseMs, qPrintable(rounds.join(QStringLiteral(", "))),
                    qPrintable(TimedApplication::loadAverage()));
        std::printf("ratio window_renewal_close %.2f 1.00\n", close / renewalCloseMs);
        std::fflush(stdout);
    }

    // 添加课程 from a free slot of the week, the students read by the students tab before.
    tutor.openTab(WindowTutor::timetable);
    std::vector<Heartbeat::Step> adds;
    QStringList fontChanges;
    for (int round = 0; round < rounds; ++round) {
        tutor.waitFor([&] { return tutor.takesInput() && tutor.week(); }, "the timetable does not take input");
        const QPoint slot = freeSlot(*tutor.week());
        if (slot.isNull())
            WindowTutor::fail("the week shows no free slot");
        PaintsOf paints([](const QObject *widget) { return qobject_cast<const AddLessonPage *>(widget) != nullptr; });
        FontChanges fonts;
        beat.begin(QStringLiteral("添加课程"));
        tutor.click(tutor.week(), "a free slot of the week", slot);
        tutor.waitFor([&] { return qobject_cast<AddLessonPage *>(tutor.top()) && paints.painted && tutor.takesInput(); },
                      "the new lesson page did not open");
        adds.push_back(beat.end());
        fontChanges << QString::number(fonts.count);
        tutor.top()->requestClose();
        tutor.waitFor([&] { return !qobject_cast<AddLessonPage *>(tutor.top()) && tutor.takesInput(); },
                      "the new lesson page did not close");
    }
    std::printf("window_add_lesson: %s font changes a round\n", qPrintable(fontChanges.join(QStringLiteral(", "))));
    report("window_add_lesson", adds);

    // Custom periods of 90 days in the statistics tab, as its range picker's 确定 sets them.
    tutor.openTab(WindowTutor::statistics);
    tutor.click(window->findChild<QWidget *>(QStringLiteral("statisticsTab2")), "the custom tab");
    CustomViewLogic *logic = CustomViewWidget::logicFor(Clock::system());
    tutor.waitFor([&] { return logic->loadState() == LoadState::State_Success && tutor.takesInput(); },
                  "the custom period did not load");
    std::vector<Heartbeat::Step> periods;
    for (int round = 0; round < rounds; ++round) {
        const QDate last = now.date().addDays(-1 - round);
        bool redrawn = false;
        const QMetaObject::Connection drawn =
            QObject::connect(logic, &BaseStatisticsViewLogic::redraw, [&] { redrawn = true; });
        beat.begin(QStringLiteral("a custom period"));
        logic->dateRangePickerController().setSelectedRange(last.addDays(-(BigPractice::periodDays - 1)), last);
        logic->selectedDateTime();
        tutor.waitFor([&] { return redrawn && logic->loadState() == LoadState::State_Success && tutor.takesInput(); },
                      "the custom period was not shown");
        beat.waitUntil([] { return false; }, 100); // its paint
        periods.push_back(beat.end());
        QObject::disconnect(drawn);
    }
    report("window_custom_period", periods);

    runUnderDiskPressure(tutor, beat, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Kestrova"),
                         student, backend->service, [&](const std::function<void()> &work) { thread.run(work); },
                         restart);

    // The leads list, from the recruiting page of 我的.
    tutor.openTab(WindowTutor::mine);
    tutor.click(window->findChild<MineRecruitCard *>(), "the recruiting card");
    auto recruitHome = [&] {
        return qobject_cast<RecruitHomePage *>(tutor.top()) && tutor.onTop(QStringLiteral("recruit_lead_entry")) &&
               tutor.takesInput();
    };
    // The page offers its tutorial once, in a sheet: 取消.
    QPushButton *noTutorial = nullptr;
    tutor.waitFor(
        [&] {
            ModalSheet *sheet = ModalSheet::current(window.get());
            noTutorial = sheet ? sheet->findChild<QPushButton *>(QStringLiteral("recruit_tutorial_prompt_cancel")) : nullptr;
            return noTutorial && noTutorial->isVisible();
        },
        "the recruiting page offered no tutorial");
    tutor.click(noTutorial, "the tutorial's 取消");
    std::vector<Heartbeat::Step> leads;
    for (int round = 0; round < rounds; ++round) {
        if (!beat.waitUntil(recruitHome, 20000)) {
            std::printf("top %s, entry %p, input %d, sheet %p\n", tutor.top() ? tutor.top()->metaObject()->className() : "none",
                        static_cast<void *>(tutor.onTop(QStringLiteral("recruit_lead_entry"))), tutor.takesInput(),
                        static_cast<void *>(ModalSheet::current(window.get())));
            WindowTutor::fail("the recruiting page did not open");
        }
        beat.begin(QStringLiteral("the leads list"));
        tutor.clickOnTop(QStringLiteral("recruit_lead_entry"), "the leads' entry");
        RecruitLeadListPage *page = nullptr;
        tutor.waitFor(
            [&] {
                page = qobject_cast<RecruitLeadListPage *>(tutor.top());
                RecruitLeadCard *card = page ? page->findChild<RecruitLeadCard *>() : nullptr;
                return card && card->isVisible() && !page->logic()->isLoading() && tutor.takesInput();
            },
            "the leads list did not show");
        leads.push_back(beat.end());
        page->requestClose();
    }
    report("window_leads_list", leads);

    window.reset();
    ServiceLocator::instance().clear();
    thread.run([&] { backend.reset(); });
    return 0;
}
