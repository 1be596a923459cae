// The three period controllers against the loopback service: their periods and picks, the
// lesson, hour, attendance and income figures, the reload events and what sign-out does.
#include "test_registry.h"
#include "core/http/request_client.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/util/worker_thread.h"
#include "statistics_fixture.h"
#include "ui/statistics/custom_view_logic.h"
#include "ui/statistics/day_view_logic.h"
#include "ui/statistics/month_view_logic.h"
#include "ui/statistics/statistics_logic.h"

#include <QJsonArray>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// The two requests of a period load, the attendance and payment figures and the subscription
// income. The tests count requests per path to tell whether a reload took place.
const QString periodStatsPath = BaseStatisticsViewLogic::statisticsPath;
const QString periodIncomePath = BaseStatisticsViewLogic::incomePath;
} // namespace

// The fixture's clock stands on 16 March 2025, which makes "today" the same in each run. started()
// hands over a controller whose first load is done, so its figures can be read at once; later
// loads are followed through the redraw signal.
class TestStatisticsPeriodLogic : public QObject {
    Q_OBJECT

    std::unique_ptr<StatisticsFixture> f;

private Q_SLOTS:
    // The lesson cache is loaded before each test, because controllers take their lessons from it;
    // monthAfterColdStart rebuilds the fixture to see the state before that.
    void init()
    {
        f = std::make_unique<StatisticsFixture>();
        f->firstLoad(f->clock.now().date());
        QTRY_VERIFY(!f->cache->needFirstLoad());
    }
    void cleanup() { f.reset(); }

    void periodsAtStart_data()
    {
        QTest::addColumn<QDateTime>("now");
        // Picks the controller in the test: 0 is the day view, 1 the month view and 2 the custom
        // range.
        QTest::addColumn<int>("view");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::newRow("day of 15 March") << localAt(2025, 3, 15, 18) << 0 << localAt(2025, 3, 15)
                                         << localAt(2025, 3, 15, 23, 59, 59);
        // The last day of a month must end on the same date and not run over into February.
        QTest::newRow("day on the 31st") << localAt(2025, 1, 31, 8) << 0 << localAt(2025, 1, 31)
                                         << localAt(2025, 1, 31, 23, 59, 59);
        // In December the following month lies in the next year, so an end worked out from it has
        // to carry the year as well.
        QTest::newRow("December") << localAt(2024, 12, 10, 9) << 1 << localAt(2024, 12, 1)
                                  << localAt(2024, 12, 31, 23, 59, 59);
        // 2024 is a leap year, so February ends on the 29th; the 2025 row below ends on the 28th.
        QTest::newRow("leap February") << localAt(2024, 2, 10) << 1 << localAt(2024, 2, 1)
                                       << localAt(2024, 2, 29, 23, 59, 59);
        // The clock stands on the very last second of the period, which must still belong to
        // February.
        QTest::newRow("plain February") << localAt(2025, 2, 28, 23, 59, 59) << 1 << localAt(2025, 2, 1)
                                        << localAt(2025, 2, 28, 23, 59, 59);
        // The preset ends with the whole of tomorrow, as a picked range does.
        QTest::newRow("custom preset") << localAt(2025, 3, 14, 9) << 2 << localAt(2025, 3, 14)
                                       << localAt(2025, 3, 15, 23, 59, 59);
    }
    void periodsAtStart()
    {
        QFETCH(QDateTime, now);
        QFETCH(int, view);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        // Set before the controller is created, since its first period is worked out from the
        // clock.
        f->clock.set(now.toMSecsSinceEpoch());
        std::unique_ptr<BaseStatisticsViewLogic> logic;
        if (view == 0)
            logic = f->started<DayViewLogic>();
        else if (view == 1)
            logic = f->started<MonthViewLogic>();
        else
            logic = f->started<CustomViewLogic>();
        QCOMPARE(logic->startDateTime(), start);
        QCOMPARE(logic->endDateTime(), end);
        // Both figures requests carry the period in milliseconds, once.
        const QList<QPair<QDateTime, QDateTime>> expected{{start, end}};
        // The whole list is compared, so a second request for the same period would fail just as a
        // wrong period would.
        QCOMPARE(f->periodsSentTo(periodStatsPath), expected);
        QCOMPARE(f->periodsSentTo(periodIncomePath), expected);
        if (view == 2) {
            // The custom view also fills its picker with the preset, so the dialog opens on the
            // range in use: today and the day after.
            QCOMPARE(logic->dateRangePickerController().rangeStart, start.date());
            QCOMPARE(logic->dateRangePickerController().rangeEnd, start.date().addDays(1));
        }
    }

    void dayPicks()
    {
        auto logic = f->started<DayViewLogic>();
        // Drops the requests of the first load, so the counts below start from 0.
        f->service->clearLog();
        // Nothing picked, then the day already shown: no reload.
        logic->onClickSelectDateTimeDialogConfirm();
        // 16 March is the clock's day and therefore the period already on screen.
        logic->dateRangePickerController().selectedDate = QDate(2025, 3, 16);
        logic->onClickSelectDateTimeDialogConfirm();
        // A reload that should not happen cannot be waited for, so a mistaken request gets 50 ms
        // to show up.
        QTest::qWait(50);
        QCOMPARE(f->service->countOf(periodStatsPath), 0);
        logic->dateRangePickerController().selectedDate = QDate(2025, 3, 15);
        // The spy is attached before the confirm, so no redraw can be missed. A day reload gives
        // one, where a month gives two.
        QSignalSpy drawn(logic.get(), &BaseStatisticsViewLogic::redraw);
        logic->onClickSelectDateTimeDialogConfirm();
        QTRY_COMPARE(drawn.size(), 1);
        const QList<QPair<QDateTime, QDateTime>> expected{{localAt(2025, 3, 15), localAt(2025, 3, 15, 23, 59, 59)}};
        QCOMPARE(f->periodsSentTo(periodStatsPath), expected);
    }

    void monthPicks()
    {
        auto logic = f->started<MonthViewLogic>();
        // Any month may be picked through its first day; the controller extends it to the month's
        // end, here 29 February.
        logic->dateRangePickerController().selectedDate = QDate(2024, 2, 1);
        QSignalSpy drawn(logic.get(), &BaseStatisticsViewLogic::redraw);
        // The month's income trend redraws when it arrives, besides the refresh.
        logic->onClickSelectDateTimeDialogConfirm();
        QTRY_COMPARE(drawn.size(), 2);
        QCOMPARE(logic->endDateTime(), localAt(2024, 2, 29, 23, 59, 59));
        // Confirming without a pick goes back to the current month, and always reloads.
        logic->dateRangePickerController().selectedDate.reset();
        logic->onClickSelectDateTimeDialogConfirm();
        // The spy keeps counting over the whole test: each confirm adds two redraws, so the totals
        // run 2, 4 and 6.
        QTRY_COMPARE(drawn.size(), 4);
        QCOMPARE(logic->startDateTime(), localAt(2025, 3, 1));
        QCOMPARE(logic->endDateTime(), localAt(2025, 3, 31, 23, 59, 59));
        // The current month is already shown and still loads again, unlike the day view, which
        // skips a pick of the same day.
        logic->onClickSelectDateTimeDialogConfirm();
        QTRY_COMPARE(drawn.size(), 6);
    }

    void customPicks_data()
    {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QString>("toast");
        // The limit is on the distance between the dates: from 1 March to 30 May it is 30 + 30 +
        // 30 = 90 days, although 91 calendar days are covered. One day later is refused.
        QTest::newRow("ninety days") << QDate(2025, 3, 1) << QDate(2025, 5, 30) << QString();
        QTest::newRow("ninety-one days") << QDate(2025, 3, 1) << QDate(2025, 5, 31) << u"选择日期范围不能超过90天"_s;
        // Start and end may be the same date; the period is then that one day from midnight to
        // 23:59:59.
        QTest::newRow("one day") << QDate(2025, 3, 5) << QDate(2025, 3, 5) << QString();
        // A half-made pick is refused with the same toast as no pick at all.
        QTest::newRow("only a start") << QDate(2025, 3, 5) << QDate() << u"请选择日期范围"_s;
        QTest::newRow("nothing picked") << QDate() << QDate() << u"请选择日期范围"_s;
    }
    void customPicks()
    {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QString, toast);
        auto logic = f->started<CustomViewLogic>();
        const QDateTime startBefore = logic->startDateTime();
        const QDateTime endBefore = logic->endDateTime();
        DateRangePickerController &picker = logic->dateRangePickerController();
        // The table writes "not picked" as an invalid date, and the picker as an empty optional.
        // Setting both fields also clears the preset that the start had filled in.
        picker.rangeStart = first.isValid() ? std::optional<QDate>(first) : std::nullopt;
        picker.rangeEnd = last.isValid() ? std::optional<QDate>(last) : std::nullopt;
        f->service->clearLog();
        QSignalSpy drawn(logic.get(), &BaseStatisticsViewLogic::redraw);
        logic->onClickSelectDateTimeDialogConfirm();
        // A refused pick leaves the old period in place and sends nothing, so the figures on
        // screen still match their dates.
        if (!toast.isEmpty()) {
            QCOMPARE(f->overlay->events, QStringList{u"toast:"_s + toast});
            QCOMPARE(logic->startDateTime(), startBefore);
            QCOMPARE(logic->endDateTime(), endBefore);
            QTest::qWait(50);
            QCOMPARE(f->service->countOf(periodStatsPath), 0);
            return;
        }
        QTRY_COMPARE(drawn.size(), 1);
        QVERIFY(f->overlay->events.isEmpty());
        // The last day counts in full, up to 23:59:59, and both requests must carry the same
        // period.
        const QList<QPair<QDateTime, QDateTime>> expected{{QDateTime(first, QTime(0, 0)), QDateTime(last, QTime(23, 59, 59))}};
        QCOMPARE(f->periodsSentTo(periodStatsPath), expected);
        QCOMPARE(f->periodsSentTo(periodIncomePath), expected);
    }

    void lessonsByState()
    {
        const QDateTime now = f->clock.now();
        // The arguments are start, state and hours. State 1 is completed, 2 cancelled and 3 leave;
        // state 0 is not yet held and is split by the clock into overdue and upcoming.
        f->addLesson(now.addSecs(-3600), 1, 1.5);
        f->addLesson(now.addSecs(-7200), 1, 2);
        f->addLesson(now, 0);                 // starts exactly now: overdue
        f->addLesson(now.addSecs(1), 0);      // a second later: upcoming
        f->addLesson(now.addSecs(3600), 2);   // cancelled: only among all
        f->addLesson(now.addSecs(7200), 3);   // leave
        f->addLesson(now.addDays(1), 1, 5);   // tomorrow: outside the day
        // init() filled the cache before these lessons existed, so it is cleared and loaded again;
        // otherwise the controller would find none of them.
        f->cache->clearData();
        f->firstLoad(now.date());
        QTRY_VERIFY(!f->cache->needFirstLoad());
        auto logic = f->started<DayViewLogic>();
        // Six of the seven lessons fall on the day. The four lists below hold five of them, and
        // the cancelled one appears only here.
        QCOMPARE(logic->allLessons().size(), 6);
        QCOMPARE(logic->completedLessons().size(), 2);
        QCOMPARE(logic->overdueLessons().size(), 1);
        // A lesson whose start equals the current time counts as overdue; the one a second later
        // is the first to be upcoming.
        QCOMPARE(logic->overdueLessons().first().startTime, now);
        QCOMPARE(logic->upcomingLessons().size(), 1);
        QCOMPARE(logic->leaveLessons().size(), 1);
        // Only completed lessons add hours: 1.5 + 2. The 5 hours of tomorrow's lesson stay out.
        QCOMPARE(logic->actualLessonHours(), 3.5);
    }

    // At a cold start the cache announces "refresh_home" before it takes range loads; the
    // month's lessons outside the timetable's first week still arrive.
    void monthAfterColdStart()
    {
        // init() has already loaded the cache, so a cold start needs a new fixture. The old one is
        // released first, so the two never exist side by side.
        f.reset();
        f = std::make_unique<StatisticsFixture>();
        f->addLesson(localAt(2025, 3, 3, 9), 1, 2);   // an earlier week of the month
        f->addLesson(localAt(2025, 3, 16, 9), 1, 1);  // this week
        auto logic = f->started<MonthViewLogic>();
        // The controller starts while the cache is still unloaded, so it has nothing to show yet.
        QCOMPARE(logic->allLessons().size(), 0);
        QSignalSpy drawn(logic.get(), &BaseStatisticsViewLogic::redraw);
        // This loads the timetable around 16 March only. The lesson of 3 March lies outside that
        // week and has to come through the month's own range load.
        f->firstLoad(f->clock.now().date());
        QTRY_VERIFY_WITH_TIMEOUT(!drawn.isEmpty(), 5000);
        QTRY_COMPARE(logic->completedLessons().size(), 2);
        QCOMPARE(logic->actualLessonHours(), 3.0);
    }

    void attendanceAndIncome()
    {
        const QDateTime now = f->clock.now();
        auto &data = f->practice->data();
        // The arguments after the name are hours, state and reason, with state 1 for signed in.
        // Five rows fall on the clock's day; the sixth is from the day before and must not be
        // counted.
        data.attendances = QJsonArray{
            FakePracticeApi::attendanceAt(now, u"1"_s, u"王小明"_s, 1.5, 1),
            FakePracticeApi::attendanceAt(now, u"2"_s, u"李思琪"_s, 1, 0, u"请假"_s),
            FakePracticeApi::attendanceAt(now, u"3"_s, u"张子涵"_s, 1, 0, u"旷课"_s),
            FakePracticeApi::attendanceAt(now, u"4"_s, u"陈一诺"_s, 1, 0, u"其他"_s),
            FakePracticeApi::attendanceAt(now, u"5"_s, u"Emily"_s, 1, 0, u"请假 "_s),
            FakePracticeApi::attendanceAt(now.addDays(-1), u"6"_s, u"刘浩然"_s, 1, 1)};
        data.payments = QJsonArray{QJsonObject{{u"time"_s, now.toMSecsSinceEpoch()}, {u"price"_s, 1200}, {u"lessonHour"_s, 10}}};
        data.subscriptions = QJsonArray{QJsonObject{{u"createTime"_s, now.toMSecsSinceEpoch()}, {u"price"_s, 300.5}}};
        // The period's rows are read into figures off the window's thread.
        QList<bool> readOnWindowThread;
        WorkerThread::setReadListenerForTesting([&readOnWindowThread](const QString &what, bool onWindowThread) {
            // Other background reads may report to the listener as well, so only the period's own
            // are recorded.
            if (what == u"statistics period")
                readOnWindowThread << onWindowThread;
        });
        // The listener refers to a local list, and a failing QCOMPARE returns from the function
        // early. The guard removes the listener on each way out.
        const auto unlisten = qScopeGuard([] { WorkerThread::setReadListenerForTesting({}); });
        auto logic = f->started<DayViewLogic>();
        // A list with a single false means exactly one read, made away from the window's thread.
        QCOMPARE(readOnWindowThread, QList<bool>{false});
        const StatisticsStudentSignData sign = *logic->studentSignData();
        QCOMPARE(sign.signCount, 1);
        // The four not signed in are one on leave, one absent and two others, so the three
        // detailed counts add up to this one.
        QCOMPARE(sign.unsignCount, 4);
        QCOMPARE(sign.leaveCount, 1);
        QCOMPARE(sign.absentCount, 1);
        // Reasons compare as exact text: "其他" and "请假 " are other.
        QCOMPARE(sign.otherCount, 2);
        // Signed in or not, each of the day's five rows is kept; the list below holds just the two
        // with other reasons.
        QCOMPARE(logic->lessonMemberData()->size(), 5);
        QCOMPARE(logic->otherMemberData()->size(), 2);
        QCOMPARE(logic->memberStatistics().size(), 1);
        QCOMPARE(logic->paymentStatistics()->incomeAmount, 1200.0);
        QCOMPARE(logic->subscriptionIncome(), 300.5);
        QCOMPARE(logic->subscriptionCount(), 1);

        // A day without rows after one with rows: every counter 0. Income as text reads too.
        data.attendances = QJsonArray();
        // Both income figures arrive as strings here, and must read as 88.5 and 2.
        f->service->script(periodIncomePath, TestService::envelope(QJsonObject{{u"totalIncome"_s, u"88.5"_s}, {u"count"_s, u"2"_s}}));
        QSignalSpy drawn(logic.get(), &BaseStatisticsViewLogic::redraw);
        logic->onRefresh();
        QTRY_COMPARE(drawn.size(), 1);
        QCOMPARE(logic->studentSignData()->signCount, 0);
        QCOMPARE(logic->studentSignData()->otherCount, 0);
        QVERIFY(logic->lessonMemberData()->isEmpty());
        QCOMPARE(logic->subscriptionIncome(), 88.5);
        QCOMPARE(logic->subscriptionCount(), 2);

        // A failure leaves the figures unknown (the view's error with 重试, never zeros), says
        // nothing more, and the refresh still ends.
        f->service->script(periodStatsPath, TestService::raw(500, "<html>down</html>"));
        // The income request is answered this time; the statistics failure alone puts the view in
        // its error state. Text that is no number is not a failure, as the last refresh below
        // shows.
        f->service->script(periodIncomePath, TestService::envelope(QJsonObject{{u"totalIncome"_s, u"abc"_s}}));
        QSignalSpy finished(logic.get(), &BaseStatisticsViewLogic::refreshFinished);
        logic->onRefresh();
        // The refresh must report its end on failure too, or whatever waits for the signal would
        // wait on.
        QTRY_COMPARE(finished.size(), 1);
        // One redraw came from the empty day and one from this failure, which has to be drawn as
        // well.
        QCOMPARE(drawn.size(), 2);
        QCOMPARE(logic->loadState(), LoadState::State_Error);
        QVERIFY(f->overlay->events.isEmpty());
        // Answered, a loose figure still reads as 0 and the figures are known again.
        f->service->script(periodIncomePath, TestService::envelope(QJsonObject{{u"totalIncome"_s, u"abc"_s}}));
        logic->onRefresh();
        QTRY_COMPARE(finished.size(), 2);
        QCOMPARE(logic->loadState(), LoadState::State_Success);
        // "abc" has no numeric value and reads as 0.0, while the state stays a success because
        // both requests were answered.
        QCOMPARE(logic->subscriptionIncome(), 0.0);
    }

    // The reply of a period no longer shown never reaches the fields.
    void supersededRepliesDropped()
    {
        auto logic = f->started<DayViewLogic>();
        // The payment lies on 15 March, the day picked later. Its 500 and the 999 of the held
        // reply show which answer reached the fields.
        f->practice->data().payments = QJsonArray{
            QJsonObject{{u"time"_s, localAt(2025, 3, 15, 9).toMSecsSinceEpoch()}, {u"price"_s, 500}, {u"lessonHour"_s, 5}}};
        TestService::Reply late = TestService::envelope(QJsonObject{
            {u"paymentStatistics"_s, QJsonObject{{u"incomeAmount"_s, 999}}}});
        late.hold = true;
        f->service->script(periodStatsPath, late);
        QSignalSpy drawn(logic.get(), &BaseStatisticsViewLogic::redraw);
        logic->onRefresh();
        // One request came from the start and one from the refresh. Waiting for the second makes
        // sure the refresh takes the held reply, before the pick sends a request of its own.
        QTRY_COMPARE(f->service->countOf(periodStatsPath), 2);
        logic->dateRangePickerController().selectedDate = QDate(2025, 3, 15);
        logic->onClickSelectDateTimeDialogConfirm();
        QTRY_COMPARE(drawn.size(), 1);
        // The earlier period's answer arrives last.
        f->service->releaseHeld(periodStatsPath);
        // No request left in flight means the late answer has been received, so the checks below
        // cannot pass merely by being early.
        QTRY_COMPARE(RequestClient::instance().tutorRequestsInFlight(), 0);
        // A dropped reply causes no redraw either; a second one would mean the old period was
        // still handled.
        QCOMPARE(drawn.size(), 1);
        QCOMPARE(logic->paymentStatistics()->incomeAmount, 500.0);
    }

    void eventsReloadEachController()
    {
        auto day = f->started<DayViewLogic>();
        auto month = f->started<MonthViewLogic>();
        f->service->clearLog();
        QSignalSpy dayDrawn(day.get(), &BaseStatisticsViewLogic::redraw);
        QSignalSpy monthDrawn(month.get(), &BaseStatisticsViewLogic::redraw);
        EventBus::bus().emit(Events::refreshStatistics);
        // The day view redraws once per reload and the month view twice, for its figures and for
        // its trend.
        QTRY_COMPARE(dayDrawn.size(), 1);
        // The month's income trend redraws on its own too.
        QTRY_COMPARE(monthDrawn.size(), 2);
        QCOMPARE(f->periodsSentTo(periodStatsPath).size(), 2);
        // Closed: its listeners are gone, the other's stay.
        day->onClose();
        // A different event than above: refreshHome reloads the controllers too, so the closed one
        // must have dropped this listener as well.
        EventBus::bus().emit(Events::refreshHome);
        QTRY_COMPARE(monthDrawn.size(), 4);
        QCOMPARE(dayDrawn.size(), 1);
        // Two requests came from the first event, one per controller, and the second event added
        // only the month's.
        QCOMPARE(f->periodsSentTo(periodStatsPath).size(), 3);
    }

    void signedOutSendsNothingAndForgets()
    {
        f->practice->data().payments = QJsonArray{
            QJsonObject{{u"time"_s, f->clock.now().toMSecsSinceEpoch()}, {u"price"_s, 700}, {u"lessonHour"_s, 5}}};
        auto logic = f->started<DayViewLogic>();
        // Makes sure there is a figure to forget; without it the null checks after the sign-out
        // would prove nothing.
        QVERIFY(logic->paymentStatistics());
        f->signOut();
        QSignalSpy drawn(logic.get(), &BaseStatisticsViewLogic::redraw);
        // The bus calls its listeners before emit() returns, so the redraw and the cleared figures
        // are checked without waiting.
        EventBus::bus().emit(Events::onLogout);
        QCOMPARE(drawn.size(), 1);
        QVERIFY(!logic->paymentStatistics());
        QVERIFY(!logic->studentSignData());
        f->service->clearLog();
        EventBus::bus().emit(Events::refreshStatistics);
        // Both ways to a reload are tried, the event and the direct call; with nobody signed in,
        // neither may send a request.
        logic->onRefresh();
        QTest::qWait(50);
        QCOMPARE(f->service->countOf(periodStatsPath), 0);
        QCOMPARE(f->service->countOf(periodIncomePath), 0);
    }

    void tabFollowsSignIn()
    {
        // This controller holds the sign-in state and the tab titles, and listens only between
        // onInit() and onClose().
        StatisticsLogic logic;
        logic.onInit();
        QVERIFY(logic.isLogin());
        QCOMPARE(logic.tabs(), (QStringList{u"日视图"_s, u"月视图"_s, u"自定义"_s}));
        QSignalSpy drawn(&logic, &StatisticsLogic::redraw);
        EventBus::bus().emit(Events::onLogout);
        QVERIFY(!logic.isLogin());
        EventBus::bus().emit(Events::onLogin);
        // The second sign-in changes nothing but still redraws, so one sign-out and two sign-ins
        // make three redraws.
        EventBus::bus().emit(Events::onLogin);
        QVERIFY(logic.isLogin());
        QCOMPARE(drawn.size(), 3);
        logic.onClose();
        EventBus::bus().emit(Events::onLogout);
        // After onClose() the sign-out no longer reaches the controller, so it keeps the last
        // state it knew.
        QVERIFY(logic.isLogin());
    }
};

// As the class is declared in a .cpp, the moc file included below supplies its meta-object code.
KESTROVA_TEST_MAIN(TestStatisticsPeriodLogic)
#include "tst_statistics_period_logic.moc"
