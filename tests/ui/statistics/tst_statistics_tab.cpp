// The statistics tab on screen over the loopback service: the bar and the sign-in prompt,
// the three views' headers, cards and pickers, the refresh, and what each card shows.
#include "test_registry.h"
#include "test_env.h"
#include "core/app/flavor.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "statistics_fixture.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/statistics/custom_view_logic.h"
#include "ui/statistics/day_view_logic.h"
#include "ui/statistics/day_view_widget.h"
#include "ui/statistics/lesson_attendance_widget.h"
#include "ui/statistics/lesson_hour_data_widget.h"
#include "ui/statistics/lesson_price_data_widget.h"
#include "ui/statistics/lesson_process_data_widget.h"
#include "ui/statistics/month_view_logic.h"
#include "ui/routers/app_routes.h"
#include "ui/routers/page.h"
#include "ui/statistics/statistics_logic.h"
#include "ui/statistics/statistics_page.h"
#include "ui/statistics/statistics_period_view.h"
#include "ui/statistics/statistics_pill.h"
#include "ui/statistics/statistics_tile.h"
#include "ui/statistics/statistics_widget.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/date_range_picker.h"
#include "ui/widgets/load_state_layout.h"
#include "ui/widgets/refresh_list.h"
#include "ui/widgets/segmented_control.h"
#include "ui/widgets/tap_area.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Replies are scripted and requests counted by this path, which is taken from the logic class so
// that the tests follow it.
const QString tabStatsPath = BaseStatisticsViewLogic::statisticsPath;

// Clicks the centre unless a point is given. A failed QVERIFY here marks the test failed but
// returns from this helper alone, so the caller runs on.
void tabClick(QWidget *widget, QPoint at = {})
{
    QVERIFY(widget);
    // isNull() is true for (0, 0), so the widget's own top left corner cannot be asked for: it
    // means the centre too.
    QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
}

// Searches all descendants by object name and type. The result is null when no widget has the
// name, or when the one that has it is not a T.
template <class T = QWidget>
T *tabFind(const QWidget *in, const QString &name)
{
    return in->findChild<T *>(name);
}

// Joins a tile into one string, title|value and unit|footer, so that a single compare covers it:
// value 3 with unit 人次 and no footer ends in "|3人次|". A missing tile gives an empty string, which
// is how tests expect a tile to be absent.
QString tabTile(const QWidget *in, const QString &name)
{
    const auto *tile = tabFind<StatisticsTile>(in, name);
    return tile ? tile->title() + u'|' + tile->value() + tile->unit() + u'|' + tile->footer() : QString();
}

// A missing label and an empty one both read as an empty string, so this suits compares with real
// text and cannot prove that a label is absent.
QString tabText(const QWidget *in, const QString &name)
{
    const auto *label = tabFind<QLabel>(in, name);
    return label ? label->text() : QString();
}
} // namespace

class TestStatisticsTab : public QObject {
    Q_OBJECT

    std::unique_ptr<StatisticsFixture> f;
    // Owns the tab under test and, through it, the views. Pointers handed out by openTab() and
    // openPicker() are good until this is reset or replaced.
    std::unique_ptr<QWidget> window;

    // Shows a fresh tab in a window of the given size. Calling it again destroys the window before
    // it, along with the tab in that window.
    StatisticsWidget *openTab(QSize size = {960, 640})
    {
        window = std::make_unique<QWidget>();
        window->resize(size);
        auto *layout = new QVBoxLayout(window.get());
        // Without margins the tab is as large as the window, so the positions looks() measures are
        // the tab's own.
        layout->setContentsMargins(0, 0, 0, 0);
        auto *tab = new StatisticsWidget(f->clock, window.get());
        layout->addWidget(tab);
        window->show();
        return tab;
    }
    // Waits until the day view shows the demo's figures of today.
    static void waitLoaded(StatisticsPeriodView *view)
    {
        // Each poll looks the tile up again by name, so it does not matter if the cards are
        // rebuilt while the figures arrive.
        QTRY_COMPARE(tabTile(view->list(), u"attendanceAttended"_s), u"已出勤|3人次|"_s);
    }
    // The sheet over the window, once the header card opened it.
    ModalSheet *openPicker(StatisticsPeriodView *view)
    {
        // Clicks the header card, then runs the event loop until a sheet is current over the
        // window. Returns null, after a warning, when none came within the wait.
        tabClick(view->headerCard());
        ModalSheet *sheet = nullptr;
        // The lambda stores the sheet in the captured variable as it tests it, so the pointer that
        // ended the wait is the one returned.
        if (!QTest::qWaitFor([&] { return (sheet = ModalSheet::current(window.get())) != nullptr; },
                             TestEnv::stateWaitMs))
            qWarning("the picker did not open");
        return sheet;
    }

private Q_SLOTS:
    void initTestCase() { AppTheme::apply(*qApp, false); }
    // Each test gets its own fixture whose first load is already over. The demo data is dated to
    // the fixture clock's day and set before firstLoad() starts, since the tests look for its
    // figures under that day.
    void init()
    {
        f = std::make_unique<StatisticsFixture>();
        f->practice->data() = FakePracticeApi::datedDemo(f->clock.now().date());
        f->firstLoad(f->clock.now().date());
        // Waiting here keeps the first load from still running when a test opens the tab, clears
        // the request log or scripts a reply.
        QTRY_VERIFY(!f->cache->needFirstLoad());
    }
    void cleanup()
    {
        // The window goes first: its widgets were built with the fixture's clock and talk to its
        // service, so the fixture has to outlast them.
        window.reset();
        f.reset();
    }

    // The fixture's clock stands on Sunday, 16 March 2025, and the expected headers all follow
    // from that day. The views for month and range come into being when their segment is first
    // clicked.
    void signedInShowsThreeTabsOnTheDay()
    {
        if (Flavor::isGlobal())
            QSKIP("the texts checked are the simplified-Chinese ones");
        StatisticsWidget *tab = openTab();
        QVERIFY(!tab->showsSignInPrompt());
        QCOMPARE(tab->tabBar()->segment(2)->text(), u"自定义"_s);
        QCOMPARE(tab->currentIndex(), 0);
        StatisticsPeriodView *day = tab->view(0);
        QCOMPARE(day->headerText(), u"2025年03月16日"_s);
        QCOMPARE(day->chipText(), u"周日"_s);
        // A tab never shown has no view and has loaded nothing.
        QVERIFY(!tab->view(1));
        // locate() finds no month logic yet, so it is showing the view that creates it, not
        // building the tab.
        QVERIFY(!locate<MonthViewLogic>());
        // The period label is polled because it comes with the cards, while the header above could
        // be compared at once.
        QTRY_COMPARE(tabText(day, u"incomePeriod"_s), u"今日"_s);

        tabClick(tab->tabBar()->segment(1));
        QCOMPARE(tab->view(1)->headerText(), u"2025年03月"_s);
        QTRY_COMPARE(tabText(tab->view(1), u"incomePeriod"_s), u"本月"_s);
        tabClick(tab->tabBar()->segment(2));
        // With nothing picked yet, the range runs from today to the day after, here the 16th to
        // the 17th.
        QCOMPARE(tab->view(2)->headerText(), u"2025年03月16日 至 2025年03月17日"_s);
        QCOMPARE(tabText(tab->view(2), u"incomePeriod"_s), u"本段"_s);
    }

    // The tab is what the home shell shows second, and "/statisticsPage" opens it on its own.
    void reachable()
    {
        const RouteTable routes = RouteGet::getPages();
        // The factory hands over a page that the unique_ptr owns. It gets no arguments, so the
        // page must open without them.
        std::unique_ptr<Page> page(routes.find(u"/statisticsPage"_s)->factory({}));
        auto *pushed = qobject_cast<StatisticsPage *>(page.get());
        QVERIFY(pushed);
        QVERIFY(!pushed->content()->showsSignInPrompt());
        // The page's day view has to use the registered DayViewLogic. A second instance would let
        // the page and the home tab drift apart in period and figures.
        QCOMPARE(pushed->content()->view(0)->logic(), static_cast<BaseStatisticsViewLogic *>(locate<DayViewLogic>()));
    }

    void signOutAndInKeepsTheTabAndPeriod()
    {
        if (Flavor::isGlobal())
            QSKIP("the texts checked are the simplified-Chinese ones");
        StatisticsWidget *tab = openTab();
        tabClick(tab->tabBar()->segment(1));
        auto *month = locate<MonthViewLogic>();
        // Sets the date on the controller and confirms directly, which takes the same path as the
        // sheet's button without opening the sheet. 1 January stands for the whole month.
        month->dateRangePickerController().selectedDate = QDate(2025, 1, 1);
        month->onClickSelectDateTimeDialogConfirm();
        QTRY_COMPARE(tab->view(1)->headerText(), u"2025年01月"_s);
        // Two steps: signOut() changes the fixture's state, and the event is what makes the open
        // tab turn to the prompt.
        f->signOut();
        EventBus::bus().emit(Events::onLogout);
        QVERIFY(tab->showsSignInPrompt());
        QVERIFY(tabFind<QPushButton>(tab, u"statLoginNow"_s)->isVisible());
        QCOMPARE(tabText(tab, u"statLoginTitle"_s), u"登录后查看统计数据"_s);
        // The event alone brings the views back. The chosen segment and January must still be
        // there, so neither may be reset when the prompt replaces the views.
        EventBus::bus().emit(Events::onLogin);
        QVERIFY(!tab->showsSignInPrompt());
        QCOMPARE(tab->currentIndex(), 1);
        QCOMPARE(tab->view(1)->headerText(), u"2025年01月"_s);
        // A second page shares the controllers and so the period.
        StatisticsWidget other(f->clock);
        other.setCurrentIndex(1);
        // Comparing the logic pointers shows why the period matches: both widgets work on one
        // controller, so January was not copied across.
        QCOMPARE(other.view(1)->logic(), month);
        QCOMPARE(other.view(1)->headerText(), u"2025年01月"_s);
    }

    // Covers both ways out of the sheet. A tap changes the controller's selectedDate at once,
    // while the period shown changes on confirm.
    void dayPickerConfirmAndCancel()
    {
        if (Flavor::isGlobal())
            QSKIP("the texts checked are the simplified-Chinese ones");
        StatisticsWidget *tab = openTab();
        StatisticsPeriodView *day = tab->view(0);
        waitLoaded(day);
        ModalSheet *sheet = openPicker(day);
        QVERIFY(sheet);
        QCOMPARE(tabText(sheet, u"statisticsPickerTitle"_s), u"选择日期"_s);
        auto *picker = tabFind<DateRangePicker>(sheet, u"dateRangePicker"_s);
        // Six weeks from Sunday: March 2025 opens on Sunday 23 February.
        QCOMPARE(picker->cellRect(QDate(2025, 2, 23)).topLeft(), picker->cellRect(QDate(2025, 3, 1)).topLeft()
                 - QPoint(6 * picker->cellRect(QDate(2025, 3, 1)).width(), 0));
        // Six rows of seven are 42 cells: from 23 February the last one is 5 April, so 6 April has
        // no cell and its rectangle is empty.
        QVERIFY(!picker->cellRect(QDate(2025, 4, 5)).isEmpty());
        QVERIFY(picker->cellRect(QDate(2025, 4, 6)).isEmpty());
        tabClick(picker, picker->cellRect(QDate(2025, 3, 12)).center());
        tabClick(tabFind<QPushButton>(sheet, u"statisticsPickerCancel"_s));
        QTRY_VERIFY(!ModalSheet::current(window.get()));
        QCOMPARE(day->headerText(), u"2025年03月16日"_s);
        // Cancel leaves the period alone but keeps the tapped 12 March in the controller, so the
        // next sheet can confirm it without another tap.
        QCOMPARE(day->logic()->dateRangePickerController().selectedDate, QDate(2025, 3, 12));

        // Clears the requests made so far, so that the count of 1 at the end stands for the load
        // that the confirm caused.
        f->service->clearLog();
        sheet = openPicker(day);
        tabClick(tabFind<QPushButton>(sheet, u"statisticsPickerConfirm"_s));
        QTRY_COMPARE(day->headerText(), u"2025年03月12日"_s);
        QCOMPARE(day->chipText(), u"周三"_s);
        QTRY_COMPARE(f->service->countOf(tabStatsPath), 1);
    }

    // Month picker first, then range picker, each in its own segment. The range part runs in two
    // rounds because the first leaves a start that the second builds on.
    void monthAndRangePickers()
    {
        if (Flavor::isGlobal())
            QSKIP("the texts checked are the simplified-Chinese ones");
        StatisticsWidget *tab = openTab();
        tabClick(tab->tabBar()->segment(1));
        ModalSheet *sheet = openPicker(tab->view(1));
        QCOMPARE(tabText(sheet, u"statisticsPickerTitle"_s), u"选择月份"_s);
        auto *months = tabFind<DateRangePicker>(sheet, u"dateRangePicker"_s);
        // The month picker opens on 2025, so one step back shows 2024. A month's cell is found by
        // the first day of that month.
        tabClick(tabFind<QPushButton>(months, u"datePickerPrevious"_s));
        tabClick(months, months->cellRect(QDate(2024, 2, 1)).center());
        tabClick(tabFind<QPushButton>(sheet, u"statisticsPickerConfirm"_s));
        QTRY_COMPARE(tab->view(1)->headerText(), u"2024年02月"_s);
        // February 2024 has 29 days, being in a leap year. The end must be its last second, so a
        // fixed length of 28 days would fail here.
        QCOMPARE(tab->view(1)->logic()->endDateTime(), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)));

        tabClick(tab->tabBar()->segment(2));
        sheet = openPicker(tab->view(2));
        QCOMPARE(tabText(sheet, u"statisticsPickerTitle"_s), u"选择时间段"_s);
        auto *range = tabFind<DateRangePicker>(sheet, u"dateRangePicker"_s);
        tabClick(range, range->cellRect(QDate(2025, 3, 10)).center());
        // Only a start: refused after the dialog closed, the period stays.
        tabClick(tabFind<QPushButton>(sheet, u"statisticsPickerConfirm"_s));
        // Waits for the toast before reading the header, because the refusal comes after the click
        // has returned. The sheet is gone by then, so the next openPicker() cannot pick up the old
        // one.
        QTRY_VERIFY(f->overlay->events.contains(u"toast:请选择日期范围"_s));
        QCOMPARE(tab->view(2)->headerText(), u"2025年03月16日 至 2025年03月17日"_s);
        sheet = openPicker(tab->view(2));
        range = tabFind<DateRangePicker>(sheet, u"dateRangePicker"_s);
        // The start tapped before stays; a day before it becomes the new start.
        tabClick(range, range->cellRect(QDate(2025, 3, 1)).center());
        tabClick(tabFind<QPushButton>(sheet, u"statisticsPickerConfirm"_s));
        // The first tap left 10 March as the start, so tapping 1 March gives a range of the 1st to
        // the 10th, with the earlier tap as its end.
        QTRY_COMPARE(tab->view(2)->headerText(), u"2025年03月01日 至 2025年03月10日"_s);
        // The end covers the whole last day up to 23:59:59, or lessons on 10 March itself would be
        // left out.
        QCOMPARE(tab->view(2)->logic()->endDateTime(), QDateTime(QDate(2025, 3, 10), QTime(23, 59, 59)));
    }

    // Starts on today's cell, the 16th: Left goes to the 15th, Up goes back one week to the 8th,
    // and Space picks it.
    void keyboardPicksADay()
    {
        if (Flavor::isGlobal())
            QSKIP("the texts checked are the simplified-Chinese ones");
        StatisticsWidget *tab = openTab();
        ModalSheet *sheet = openPicker(tab->view(0));
        auto *picker = tabFind<DateRangePicker>(sheet, u"dateRangePicker"_s);
        picker->setFocus(Qt::TabFocusReason);
        QTest::keyClick(picker, Qt::Key_Left);
        QTest::keyClick(picker, Qt::Key_Up);
        QTest::keyClick(picker, Qt::Key_Space);
        // Space has already set the controller's date, before the confirm button applies it to the
        // view.
        QCOMPARE(tab->view(0)->logic()->dateRangePickerController().selectedDate, QDate(2025, 3, 8));
        tabClick(tabFind<QPushButton>(sheet, u"statisticsPickerConfirm"_s));
        QTRY_COMPARE(tab->view(0)->headerText(), u"2025年03月08日"_s);
    }

    void refreshButtonReloadsAndEnds()
    {
        StatisticsWidget *tab = openTab();
        RefreshList *list = tab->view(0)->list();
        // The first load must be over before the log is cleared. Otherwise its request could be
        // counted or could take the scripted failure.
        waitLoaded(tab->view(0));
        f->service->clearLog();
        f->service->script(tabStatsPath, TestService::raw(500, "down"));
        tabClick(list->refreshButton());
        // The refresh has to end on a failure as well, or the list would stay in its refreshing
        // state.
        QTRY_VERIFY(!list->isRefreshing());
        // One request means that the refresh did not try again by itself; the retry is left to the
        // button below.
        QCOMPARE(f->service->countOf(tabStatsPath), 1);
        // Figures that failed are unknown: the error view with its retry, never zeros.
        StatisticsPeriodView *day = tab->view(0);
        QCOMPARE(day->body()->state(), LoadState::State_Error);
        QVERIFY(!list->isVisible());
        auto *retry = day->body()->findChild<QPushButton *>(u"loadStateRetry"_s);
        QVERIFY(retry && retry->isVisible());
        // The scripted 500 answered one request, so this one gets the service's usual figures
        // again.
        tabClick(retry);
        // Loading that succeeds after the failure fills the figures in.
        QTRY_COMPARE(day->body()->state(), LoadState::State_Success);
        waitLoaded(day);
        QVERIFY(list->isVisible());
    }

    // Before the first figures arrive the cards are not shown at all, zeros included.
    void noFiguresWhileTheFirstLoadRuns()
    {
        // A held reply keeps the request open until releaseHeld(), which makes the loading state
        // last long enough to check. It must be scripted before the tab opens, because opening
        // sends the request.
        TestService::Reply held = TestService::envelope(QJsonObject{});
        held.hold = true;
        f->service->script(tabStatsPath, held);
        StatisticsWidget *tab = openTab();
        StatisticsPeriodView *day = tab->view(0);
        // Once the service holds the request, the load has started and cannot have finished, so
        // the state below does not depend on timing.
        QTRY_COMPARE(f->service->heldCount(), 1);
        QCOMPARE(day->body()->state(), LoadState::State_Loading);
        QVERIFY(!day->list()->isVisible());
        f->service->releaseHeld();
        QTRY_COMPARE(day->body()->state(), LoadState::State_Success);
    }

    // Each row gives the card's numbers and the texts expected from them. An empty string in
    // "shown" means that the tile must not exist.
    void lessonProgressCard_data()
    {
        QTest::addColumn<QList<int>>("counts"); // done, upcoming, overdue, leave, all
        QTest::addColumn<double>("hours");
        QTest::addColumn<QStringList>("shown"); // pill, hours, rate, done tile, overdue tile, leave tile
        // With no lessons the rate must read 0% and not come from a division by zero. The done
        // tile stays at 0, while overdue and leave get no tile.
        QTest::newRow("no lessons") << QList<int>{0, 0, 0, 0, 0} << 0.0
            << QStringList{u"全部 0 节"_s, u"0"_s, u"0%"_s, u"已完成|0节|占比 0%"_s, QString(), QString()};
        // One of 8 is 12.5%, shown as 13%, and 2 of 8 is 25%. The 7.96 hours round to "8.0" and
        // keep their decimal, because the value itself is not whole.
        QTest::newRow("one of eight") << QList<int>{1, 5, 2, 0, 8} << 7.96
            << QStringList{u"全部 8 节"_s, u"8.0"_s, u"13%"_s, u"已完成|1节|占比 13%"_s, u"逾期未完成|2节|占比 25%"_s, QString()};
        // Two of 3 is 67% and one of 3 is 33%. Exactly 10 hours shows as "10" with no decimal.
        QTest::newRow("leave only") << QList<int>{2, 0, 0, 1, 3} << 10.0
            << QStringList{u"全部 3 节"_s, u"10"_s, u"67%"_s, u"已完成|2节|占比 67%"_s, QString(), u"请假|1节|占比 33%"_s};
    }
    void lessonProgressCard()
    {
        QFETCH(QList<int>, counts);
        QFETCH(double, hours);
        QFETCH(QStringList, shown);
        // The hours go fourth, between the overdue and the leave count, so the list cannot be
        // passed straight through in order.
        LessonProcessDataWidget card(counts[0], counts[1], counts[2], hours, counts[3], counts[4]);
        QCOMPARE(tabFind<StatisticsPill>(&card, u"lessonProgressAll"_s)->text(), shown[0]);
        QCOMPARE(tabText(&card, u"lessonProgressHoursValue"_s), shown[1]);
        QCOMPARE(tabText(&card, u"lessonProgressRateValue"_s), shown[2]);
        QCOMPARE(tabTile(&card, u"lessonProgressDone"_s), shown[3]);
        QCOMPARE(tabTile(&card, u"lessonProgressOverdue"_s), shown[4]);
        QCOMPARE(tabTile(&card, u"lessonProgressLeave"_s), shown[5]);
    }

    // The indexes are what a listener uses to choose the page to open, so they are fixed here
    // control by control. The order on the card and the order of the indexes differ.
    void cardsReportTheirIndexes()
    {
        // All counts are above zero because tiles for overdue and leave are left out at 0, and
        // then there would be nothing to click.
        LessonProcessDataWidget progress(1, 1, 1, 1, 1, 5);
        QSignalSpy lessonTaps(&progress, &LessonProcessDataWidget::itemClicked);
        LessonAttendanceWidget attendance(5, 3, 1, 1);
        QSignalSpy attendanceTaps(&attendance, &LessonAttendanceWidget::itemClicked);
        StatisticsResponseV3PaymentStatistics payments;
        payments.incomeAmount = 1200;
        payments.returnAmount = 150;
        payments.incomeCount = 3;
        payments.returnCount = 2;
        LessonPriceDataWidget price(payments, u"今日"_s, 300.5, 2);
        QSignalSpy priceTaps(&price, &LessonPriceDataWidget::itemClicked);
        QSignalSpy subscriptionTaps(&price, &LessonPriceDataWidget::subscriptionIncomeClicked);
        for (QWidget *card : {static_cast<QWidget *>(&progress), static_cast<QWidget *>(&attendance),
                              static_cast<QWidget *>(&price)}) {
            // The cards have no parent window, so each needs a size and a show() to lay out its
            // children. Clicks go to the centres of those children.
            card->resize(600, card->sizeHint().height());
            card->show();
        }
        for (const char *name : {"lessonProgressAll", "lessonProgressDone", "lessonProgressUpcoming",
                                 "lessonProgressOverdue", "lessonProgressLeave"})
            tabClick(tabFind(&progress, QLatin1String(name)));
        QCOMPARE(lessonTaps.size(), 5);
        // In click order: all is 3, done 0, upcoming 1, overdue 4 and leave 2. The extra
        // parentheses keep the commas inside the braces from splitting the macro's arguments.
        QCOMPARE((QList<int>{lessonTaps[0][0].toInt(), lessonTaps[1][0].toInt(), lessonTaps[2][0].toInt(),
                             lessonTaps[3][0].toInt(), lessonTaps[4][0].toInt()}),
                 (QList<int>{3, 0, 1, 4, 2}));
        for (const char *name : {"attendanceTotal", "attendanceAttended", "attendanceUnattended", "attendanceLeave",
                                 "attendanceAbsent"})
            tabClick(tabFind(&attendance, QLatin1String(name)));
        QCOMPARE(attendanceTaps.size(), 5);
        QCOMPARE(attendanceTaps[4][0].toInt(), 4);
        // The total of 8 is the first two numbers, 5 and 3. The two ones are not added on top.
        QCOMPARE(tabFind<StatisticsPill>(&attendance, u"attendanceTotal"_s)->text(), u"共8人次"_s);
        // 续费 opens the renewals, like the payment tile.
        for (const char *name : {"incomePayment", "incomeConsumed", "incomeRefundAmount", "incomeRenewCount",
                                 "incomeRefundCount", "incomeSubscription"})
            tabClick(tabFind(&price, QLatin1String(name)));
        // Six controls were clicked but five taps arrive here, because the subscription tile
        // reports through its own signal, checked last.
        QCOMPARE(priceTaps.size(), 5);
        QCOMPARE((QList<int>{priceTaps[0][0].toInt(), priceTaps[1][0].toInt(), priceTaps[2][0].toInt(),
                             priceTaps[3][0].toInt(), priceTaps[4][0].toInt()}),
                 (QList<int>{1, 5, 2, 3, 4}));
        QCOMPARE(subscriptionTaps.size(), 1);
    }

    void incomeCard()
    {
        StatisticsResponseV3PaymentStatistics payments;
        payments.incomeAmount = 1200;
        payments.consumeIncomeAmount = 12.96;
        payments.returnCount = 2;
        LessonPriceDataWidget card(payments, u"本月"_s, 300.5, 2);
        // The total is 1200 of payments and 300.5 of subscriptions. The 12.96 of consumed income
        // is not part of it.
        QCOMPARE(tabFind(&card, u"incomeTotal"_s)->accessibleName(), u"¥1500.5"_s);
        QCOMPARE(tabTile(&card, u"incomePayment"_s), u"收款收入|1200元|"_s);
        // One decimal is kept when the amount is not whole: 12.96 rounds to "13.0", while 1200
        // above has none.
        QCOMPARE(tabTile(&card, u"incomeConsumed"_s), u"耗课收入|13.0元|"_s);
        QCOMPARE(tabTile(&card, u"incomeSubscription"_s), u"订阅收入|300.5元|2 笔"_s);
        // The refund amount was not set, so its chip is missing, while the count of 2 still gets
        // one. The two chips depend on their own numbers.
        QVERIFY(!tabFind(&card, u"incomeRefundAmount"_s));
        QCOMPARE(tabFind<StatisticsPill>(&card, u"incomeRefundCount"_s)->text(), u"退费 2 次"_s);

        // No payment figures: no chips, the total is the subscription income; no badge for 0.
        LessonPriceDataWidget none(std::nullopt, u"今日"_s, 0, 0);
        QCOMPARE(tabFind(&none, u"incomeTotal"_s)->accessibleName(), u"¥0"_s);
        QVERIFY(!tabFind(&none, u"incomeChips"_s));
        QCOMPARE(tabTile(&none, u"incomeSubscription"_s), u"订阅收入|0元|"_s);
    }

    void hoursCard()
    {
        QList<StatisticsResponseV3MemberStatistics> rows;
        for (int i = 0; i < 14; ++i) {
            StatisticsResponseV3MemberStatistics row;
            row.name = u"学员%1"_s.arg(i);
            // Ten rows fit the card, so the largest value sits in row 12, out of sight, to show
            // that hidden rows count for the scale too.
            row.num = i == 0 ? 10.0 : i == 1 ? 5.0 : i == 2 ? 0.0 : i == 12 ? 20.0 : 2.25;
            rows.append(row);
        }
        LessonHourDataWidget card(rows);
        QSignalSpy taps(&card, &LessonHourDataWidget::itemClicked);
        card.resize(520, card.sizeHint().height());
        card.show();
        QVERIFY(tabFind(&card, u"hoursRow9"_s));
        QVERIFY(!tabFind(&card, u"hoursRow10"_s));
        // Every row uses the same object names inside, so the row has to be found first and the
        // bar or value looked up within it.
        auto bar = [&](int row) {
            return tabFind(tabFind(&card, u"hoursRow%1"_s.arg(row)), u"hoursBar"_s);
        };
        // Scaled by the largest of all 14 rows (20, in row 12): 10 is half, 0 a 2-pixel stub.
        QTRY_COMPARE(bar(0)->property("fillWidth").toInt(), qRound(bar(0)->width() / 2.0));
        QCOMPARE(bar(2)->property("fillWidth").toInt(), 2);
        // 2.25 shows as "2.3", rounded up to one decimal, while a whole 10 shows without one.
        QCOMPARE(tabText(tabFind(&card, u"hoursRow3"_s), u"hoursValue"_s), u"2.3"_s);
        QCOMPARE(tabText(tabFind(&card, u"hoursRow0"_s), u"hoursValue"_s), u"10"_s);
        // Row 2 has 0 hours and still takes the click, reporting its own index.
        tabClick(tabFind(&card, u"hoursRow2"_s));
        tabClick(tabFind(&card, u"hoursViewAll"_s));
        QCOMPARE(taps.size(), 2);
        QCOMPARE(taps[0][0].toInt(), 2);
        // The view-all link shares the rows' signal and reports 10, the index after the last row
        // on the card, so a listener can tell it from rows 0 to 9.
        QCOMPARE(taps[1][0].toInt(), 10);

        // An empty list shows the text in place of rows but keeps the view-all link.
        LessonHourDataWidget empty({});
        QCOMPARE(tabText(&empty, u"hoursEmpty"_s), u"暂无课消数据"_s);
        QVERIFY(tabFind(&empty, u"hoursViewAll"_s));
    }

    // Days count from 1 for Monday to 7 for Sunday. Values outside are pulled to the nearer end,
    // so 0 gives Monday and 9 gives Sunday.
    void weekdayLabels()
    {
        QCOMPARE(DayViewWidget::weekdayLabel(0), u"周一"_s);
        QCOMPARE(DayViewWidget::weekdayLabel(3), u"周三"_s);
        QCOMPARE(DayViewWidget::weekdayLabel(9), u"周日"_s);
    }

    // Grabs of the day view and the prompt in both themes at both sizes; the cards stay
    // inside the readable column and nothing is wider than the window.
    void looks_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QSize>("size");
        QTest::newRow("light small") << false << QSize(960, 640);
        QTest::newRow("dark small") << true << QSize(960, 640);
        QTest::newRow("light large") << false << QSize(1280, 800);
        QTest::newRow("dark large") << true << QSize(1280, 800);
    }
    void looks()
    {
        QFETCH(bool, dark);
        QFETCH(QSize, size);
        // The theme is applied before the tab is built, so the widgets are created under the one
        // being tested.
        AppTheme::apply(*qApp, dark);
        StatisticsWidget *tab = openTab(size);
        waitLoaded(tab->view(0));
        QTest::qWait(50);
        const QWidget *card = tabFind(tab->view(0)->list(), u"lessonProgressCard"_s);
        // The column is capped at 720, so on the wide window the cards must not stretch, and at
        // least 16 pixels stay free on their left.
        QVERIFY(card->width() <= 720);
        QVERIFY(card->mapTo(window.get(), QPoint(0, 0)).x() >= 16);
        // Without this variable the row checks the geometry alone. With it, the pictures are
        // written to that folder for looking at, and nothing compares them.
        const QString folder = qEnvironmentVariable("KESTROVA_GRAB_DIR");
        if (!folder.isEmpty()) {
            // The name carries the row, such as statistics_dark_1280x800, and each grab adds its
            // own ending, so the four rows do not overwrite each other.
            const QString name = u"%1/statistics_%2_%3x%4"_s.arg(folder, dark ? u"dark"_s : u"light"_s)
                                     .arg(size.width()).arg(size.height());
            window->grab().save(name + u"_day.png"_s);
            // The scroll bar limits the value to its maximum, so a number this large means the end
            // of the list at either size.
            tab->view(0)->list()->scrollArea()->verticalScrollBar()->setValue(10000);
            window->grab().save(name + u"_day_end.png"_s);
            tabClick(tab->tabBar()->segment(2));
            QTest::qWait(50);
            ModalSheet *sheet = openPicker(tab->view(2));
            QVERIFY(sheet);
            QTest::qWait(50);
            window->grab().save(name + u"_range.png"_s);
            // The sheet has to go before the sign-out, or it could still cover the prompt in the
            // last grab.
            sheet->dismiss();
            f->signOut();
            EventBus::bus().emit(Events::onLogout);
            QTest::qWait(50);
            window->grab().save(name + u"_prompt.png"_s);
        }
        // Goes back to the light theme that initTestCase() set once for the whole class.
        AppTheme::apply(*qApp, false);
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in a .cpp; without it the
// link would miss the class's meta-object code.
KESTROVA_TEST_MAIN(TestStatisticsTab)
#include "tst_statistics_tab.moc"
