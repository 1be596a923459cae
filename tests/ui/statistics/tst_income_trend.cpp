// The month view's five-month income trend: the controller's keys, request and series against
// the loopback service (current and older replies), and the chart card drawn from them.
#include "test_registry.h"
#include "core/http/request_client.h"
#include "core/app/flavor.h"
#include "core/service/statistics_service.h"
#include "statistics_fixture.h"
#include "ui/statistics/income_column_chart.h"
#include "ui/statistics/lesson_income_trend_widget.h"
#include "ui/statistics/month_view_logic.h"
#include "ui/widgets/toggle_switch.h"

#include <QJsonArray>
#include <QLabel>
#include <array>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Keeps the entries in the order given, since the map lists its keys in the order they were set.
// Months left out stay absent, which lets a test check that the chart takes them as 0.
IncomeTrendMap trendMap(const QList<std::pair<QString, double>> &entries)
{
    IncomeTrendMap map;
    for (const auto &[key, value] : entries)
        map.set(key, value);
    return map;
}

// Five months of close figures in all three series: their labels are wider than the columns.
std::array<IncomeTrendMap, 3> trendCloseFigures()
{
    // The figures below have one row per series, in the order sale, consumed, subscription, and
    // one column per month. For example, row 1 and column 3 hold 900, the consumed income of
    // 2025-02.
    const QStringList keys{u"2024-11"_s, u"2024-12"_s, u"2025-01"_s, u"2025-02"_s, u"2025-03"_s};
    const QList<QList<double>> figures{{1200, 1234.5, 0, 860, 1100.5}, {1150.5, 1210, 40, 900, 1080},
                                       {1180, 99.5, 20, 880, 1090.5}};
    std::array<IncomeTrendMap, 3> maps;
    for (int series = 0; series < 3; ++series)
        for (int month = 0; month < keys.size(); ++month)
            maps[series].set(keys.at(month), figures.at(series).at(month));
    // The callers unpack the array by position, so its order must stay that of the card's first
    // three arguments.
    return maps;
}
} // namespace

// Some tests start a MonthViewLogic against the loopback service and read its three series, others
// build the chart card straight from maps, and the tap test joins the two by passing card taps to
// the controller. The fixed clock makes 2025-03 the current month, so the trend runs from 2024-11
// to 2025-03 unless a test moves the clock or picks another month.
class TestIncomeTrend : public QObject {
    Q_OBJECT

    std::unique_ptr<StatisticsFixture> f;

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<StatisticsFixture>();
        // The clock stands on Sunday 16 March. Qt numbers Sunday 7, and 7 % 7 = 0 days back, so
        // the week loaded runs from 16 to 22 March.
        f->firstLoad(f->clock.now().date());
        // The cache takes ranges only after its first load, so no controller may start before this
        // has ended.
        QTRY_VERIFY(!f->cache->needFirstLoad());
    }
    // Has to run before init builds the next fixture, because the fixture's destructor clears the
    // ServiceLocator that both would share.
    void cleanup() { f.reset(); }

    void fiveMonthsFromOneRequest()
    {
        auto &data = f->practice->data();
        // Payments feed the sale series and subscriptions feed their own. The amounts lie in three
        // different months, so one put in the wrong month or series is noticed.
        data.payments.append(QJsonObject{{u"time"_s, localMsAt(2025, 3, 5, 11, 0, 0)}, {u"price"_s, 1200}, {u"lessonHour"_s, 10}});
        data.payments.append(QJsonObject{{u"time"_s, localMsAt(2024, 12, 5, 11, 0, 0)}, {u"price"_s, 300}, {u"lessonHour"_s, 2}});
        data.subscriptions.append(QJsonObject{{u"createTime"_s, localMsAt(2025, 2, 3, 9, 0, 0)}, {u"price"_s, 99.5}});
        // Returns after two redraws, one for the month's figures and one for the trend, so the
        // series can be read at once.
        auto logic = f->started<MonthViewLogic>();
        const QStringList months{u"2024-11"_s, u"2024-12"_s, u"2025-01"_s, u"2025-02"_s, u"2025-03"_s};
        // Months without any income are listed as well: nothing was added for November or January,
        // yet both have their key.
        QCOMPARE(logic->incomeTrend().keys(), months);
        QCOMPARE(logic->consumeIncomeTrend().keys(), months);
        QVERIFY(logic->hasSaleIncomeTrend());
        QCOMPARE(logic->incomeTrend().value(u"2025-03"_s), 1200.0);
        QCOMPARE(logic->incomeTrend().value(u"2024-12"_s), 300.0);
        QCOMPARE(logic->subscriptionIncomeTrend().value(u"2025-02"_s), 99.5);
        const QJsonObject body = f->service->lastBody(StatisticsService::incomeTrendPath);
        QCOMPARE(qint64(body.value(u"startDatetime"_s).toDouble()), localMsAt(2024, 11, 1, 0, 0, 0));
        // The request ends at the last whole second of the current month, unlike a period ending
        // at its last millisecond.
        QCOMPARE(qint64(body.value(u"endDatetime"_s).toDouble()), localMsAt(2025, 3, 31, 23, 59, 59));
        // Only the period's own income call: the reply carried the subscription series.
        QCOMPARE(f->service->countOf(StatisticsService::subscriptionIncomePath), 1);
    }

    void januaryReachesBackIntoTheYearBefore()
    {
        // The clock is moved before the controller is created, so its first refresh already works
        // from January. Four months back from 2025-01 is 2024-09, which crosses the year.
        f->clock.set(QDateTime(QDate(2025, 1, 20), QTime(9, 0)).toMSecsSinceEpoch());
        auto logic = f->started<MonthViewLogic>();
        QCOMPARE(logic->incomeTrend().keys(),
                 QStringList({u"2024-09"_s, u"2024-10"_s, u"2024-11"_s, u"2024-12"_s, u"2025-01"_s}));
        QCOMPARE(qint64(f->service->lastBody(StatisticsService::incomeTrendPath).value(u"startDatetime"_s).toDouble()),
                 localMsAt(2024, 9, 1, 0, 0, 0));
    }

    void looseAmountsAndAnExtraMonth()
    {
        // The consumed series mixes what a loose server may send: a number as text, text that is
        // no number, null and an array. The text 80.5 is read as a number, while the other three
        // become 0 without spoiling the rest of the reply.
        f->service->script(StatisticsService::incomeTrendPath, TestService::envelope(QJsonObject{
            {u"saleIncome"_s, QJsonObject{{u"2025-03"_s, 120}}},
            {u"consumeIncome"_s, QJsonObject{{u"2025-03"_s, u"80.5"_s}, {u"2025-01"_s, u"abc"_s}, {u"2025-02"_s, QJsonValue()},
                                             {u"2024-12"_s, QJsonArray{1}}, {u"2024-10"_s, 5}}},
            {u"subscriptionIncome"_s, QJsonObject()}}));
        auto logic = f->started<MonthViewLogic>();
        QCOMPARE(logic->incomeTrend().value(u"2025-03"_s), 120.0);
        QCOMPARE(logic->consumeIncomeTrend().value(u"2025-03"_s), 80.5);
        // The fallback of -1 tells a stored 0 from a missing key, which would give -1 here.
        QCOMPARE(logic->consumeIncomeTrend().value(u"2025-01"_s, -1), 0.0);
        QCOMPARE(logic->consumeIncomeTrend().value(u"2025-02"_s, -1), 0.0);
        QCOMPARE(logic->consumeIncomeTrend().value(u"2024-12"_s, -1), 0.0);
        // A key outside the five months comes after them.
        QCOMPARE(logic->consumeIncomeTrend().keys().size(), 6);
        QCOMPARE(logic->consumeIncomeTrend().keys().last(), u"2024-10"_s);
        // The chart's points go by month rather than by the map's order, so the key that came last
        // in the map is the first point.
        QCOMPARE(LessonIncomeTrendWidget::points(logic->incomeTrend(), logic->consumeIncomeTrend(),
                                                 logic->subscriptionIncomeTrend(), QDate(2025, 3, 16))
                     .first().monthKey,
                 u"2024-10"_s);
    }

    void olderServerAsksMonthByMonth()
    {
        if (Flavor::isGlobal())
            QSKIP("the title checked is the simplified-Chinese one");
        auto &data = f->practice->data();
        // Makes the fake service answer the trend request as an older server does, without the
        // sale series. The controller then has to ask for subscription income separately for the
        // months shown.
        data.legacyTrend = true;
        data.subscriptions.append(QJsonObject{{u"createTime"_s, localMsAt(2025, 1, 3, 9, 0, 0)}, {u"price"_s, 300.5}});
        auto logic = f->started<MonthViewLogic>();
        QVERIFY(!logic->hasSaleIncomeTrend());
        // The period's own call and one per month.
        QCOMPARE(f->service->countOf(StatisticsService::subscriptionIncomePath), 6);
        QCOMPARE(logic->subscriptionIncomeTrend().value(u"2025-01"_s), 300.5);
        QCOMPARE(logic->subscriptionIncomeTrend().value(u"2025-02"_s), 0.0);

        // A failed trend request is an older reply without series; a failed month stays at 0.
        f->service->clearLog();
        f->service->script(StatisticsService::incomeTrendPath, TestService::failure(500, u"busy"_s));
        QSignalSpy drawn(logic.get(), &BaseStatisticsViewLogic::redraw);
        logic->refreshData();
        // The refresh again ends with two redraws, so a failed trend request must still redraw or
        // this wait would time out.
        QTRY_COMPARE(drawn.size(), 2);
        QCOMPARE(f->service->countOf(StatisticsService::subscriptionIncomePath), 6);
        // The months were set to 0 although the request failed; a missing key would give -1.
        QCOMPARE(logic->incomeTrend().value(u"2025-03"_s, -1), 0.0);
        // The failure is kept from the user: neither a toast nor an error reaches the overlay.
        QVERIFY(f->overlay->events.isEmpty());
    }

    void onlyTheLatestTrendLoadWrites()
    {
        // The first trend request is over before the late reply is scripted, so that reply is left
        // for February's request.
        auto logic = f->started<MonthViewLogic>();
        // February's reply arrives after March's: it must not add its months to March's.
        TestService::Reply late = TestService::envelope(QJsonObject{
            {u"saleIncome"_s, QJsonObject{{u"2024-10"_s, 7}}}, {u"consumeIncome"_s, QJsonObject()},
            {u"subscriptionIncome"_s, QJsonObject()}});
        late.hold = true;
        f->service->script(StatisticsService::incomeTrendPath, late);
        logic->dateRangePickerController().selectedDate = QDate(2025, 2, 1);
        logic->selectedDateTime();
        // Waits until February's request has reached the service and taken the held reply.
        // Choosing March sooner could let March's request take it instead.
        QTRY_COMPARE(f->service->countOf(StatisticsService::incomeTrendPath), 2);
        logic->dateRangePickerController().selectedDate = QDate(2025, 3, 1);
        logic->selectedDateTime();
        QTRY_COMPARE(f->service->countOf(StatisticsService::incomeTrendPath), 3);
        // One request left in flight means that March's load has finished and only the held reply
        // is outstanding.
        QTRY_COMPARE(RequestClient::instance().tutorRequestsInFlight(), 1);
        f->service->releaseHeld(StatisticsService::incomeTrendPath);
        // Nothing in flight shows that the late reply has been received, so the check below does
        // not pass merely because it came too early.
        QTRY_COMPARE(RequestClient::instance().tutorRequestsInFlight(), 0);
        // February's window reaches back to 2024-10. Had its reply been written, that month would
        // stand here as a sixth key.
        QCOMPARE(logic->incomeTrend().keys(),
                 QStringList({u"2024-11"_s, u"2024-12"_s, u"2025-01"_s, u"2025-02"_s, u"2025-03"_s}));
    }

    void chartPointsRangeAndLabels()
    {
        if (Flavor::isGlobal())
            QSKIP("the labels checked are the simplified-Chinese ones");
        // The three series have their largest values in different months, 1000, 12.96 and 1100, so
        // the axis must look at all of them.
        const IncomeTrendMap income = trendMap({{u"2024-11"_s, 1000}, {u"2024-12"_s, 0}, {u"2025-01"_s, 0},
                                                {u"2025-02"_s, 0}, {u"2025-03"_s, 80.5}});
        const IncomeTrendMap consume = trendMap({{u"2025-01"_s, 12.96}});
        const IncomeTrendMap subscription = trendMap({{u"2025-02"_s, 1100}});
        // The flag is shared with the card, which writes the switch's state back to it, so the
        // test can read the choice from outside.
        auto show = std::make_shared<bool>(false);
        LessonIncomeTrendWidget card(income, consume, subscription, u"收款收入"_s, {}, show, QDate(2025, 3, 16));
        card.resize(720, 420);
        card.show();
        QStringList labels;
        for (const auto &point : card.shownPoints())
            labels << point.label;
        // Months of a year other than that of the given date carry their year, and those of 2025
        // do not.
        QCOMPARE(labels, QStringList({u"2024年11月"_s, u"2024年12月"_s, u"1月"_s, u"2月"_s, u"3月"_s}));
        QCOMPARE(card.seriesNames(), QStringList({u"收款收入"_s, u"耗课收入"_s}));
        // The hidden subscription series still sets the axis.
        QCOMPARE(card.valueAxisRange().second, 1320.0);
        // The labels run series by series with five months each, so the first five belong to the
        // sale series. Whole amounts have no decimals and 80.5 keeps its one.
        QCOMPARE(card.amountLabels().mid(0, 5), QStringList({u"1000"_s, u"0"_s, u"0"_s, u"0"_s, u"80.5"_s}));
        // Index 7 is 5 + 2, the third month of the consumed series. Its 12.96 is rounded to one
        // decimal, and the result keeps the .0 because the amount itself is not whole.
        QCOMPARE(card.amountLabels().at(7), u"13.0"_s);

        QTest::mouseClick(card.subscriptionSwitch(), Qt::LeftButton);
        QVERIFY(*show);
        QCOMPARE(card.seriesNames(), QStringList({u"收款收入"_s, u"耗课收入"_s, u"订阅收入"_s}));
        // The range is the same as before the click, so the columns already drawn do not change
        // height when the third series appears.
        QCOMPARE(card.valueAxisRange().second, 1320.0);
        // Three series of five months give 15 labels; months absent from a map are labelled too.
        QCOMPARE(card.amountLabels().size(), 15);
    }

    void chartRanges_data()
    {
        QTest::addColumn<double>("largest");
        QTest::addColumn<double>("smallest");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        // 1000 * 1.2 = 1200 at the top, and without a negative value the axis starts at 0.
        QTest::newRow("1000") << 1000.0 << 0.0 << 0.0 << 1200.0;
        // A loss widens the axis downwards by a tenth, from -50 to -55. Nothing lies above 0, so
        // the top is 1 instead of 0 and there is still room over the zero line.
        QTest::newRow("a loss") << 0.0 << -50.0 << -55.0 << 1.0;
    }
    void chartRanges()
    {
        QFETCH(double, largest);
        QFETCH(double, smallest);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        // The largest and smallest values sit in different months and different series, so
        // axisRange has to search both ways.
        const QList<LessonIncomeTrendWidget::Point> points{{u"2025-02"_s, u"2月"_s, largest, 0, 0},
                                                           {u"2025-03"_s, u"3月"_s, 0, smallest, 0}};
        QCOMPARE(LessonIncomeTrendWidget::axisRange(points), std::pair(minimum, maximum));
    }

    void emptyBoxUnlessSomethingToDraw()
    {
        if (Flavor::isGlobal())
            QSKIP("the text checked is the simplified-Chinese one");
        const IncomeTrendMap zeros = trendMap({{u"2025-02"_s, 0}, {u"2025-03"_s, 0}});
        // The maps do have months, but nothing except zeros, which counts as nothing to draw.
        LessonIncomeTrendWidget empty(zeros, zeros, zeros, u"收款收入"_s, {}, {}, QDate(2025, 3, 16));
        QVERIFY(empty.showsEmptyBox());
        // The switch stays available beside the empty text.
        QVERIFY(empty.subscriptionSwitch());
        const auto *box = empty.findChild<QLabel *>(u"incomeTrendEmpty"_s);
        QCOMPARE(box->text(), u"近五个月暂无收入数据"_s);
        // Subscription income alone, with its series switched off, still draws the chart.
        LessonIncomeTrendWidget subscriptionOnly(zeros, zeros, trendMap({{u"2025-03"_s, 50}}), u"收款收入"_s, {}, {},
                                                 QDate(2025, 3, 16));
        QVERIFY(!subscriptionOnly.showsEmptyBox());
        // The hidden series still sets the scale: 50 * 1.2 = 60.
        QCOMPARE(subscriptionOnly.valueAxisRange().second, 60.0);
    }

    void columnTapsOpenTheMonthsList()
    {
        if (Flavor::isGlobal())
            QSKIP("the titles checked are the simplified-Chinese ones");
        auto logic = f->started<MonthViewLogic>();
        StatisticsNavigator &routes = f->recordRoutes();
        QList<std::pair<QString, IncomeTrendType>> taps;
        // Only the keys matter here, so the same map serves for all three series.
        const IncomeTrendMap months = logic->incomeTrend();
        LessonIncomeTrendWidget card(months, months, months, u"收款收入"_s,
                                     [&](const QString &key, IncomeTrendType type) {
                                         // Noted before it is passed on, so the test sees both
                                         // what the card reported and the route the controller
                                         // opened for it.
                                         taps.append({key, type});
                                         logic->onClickLessonIncome(key, type);
                                     },
                                     {}, QDate(2025, 3, 16));
        // The first argument is the month's position from 0, so 2 means 2025-01.
        card.onPointTap(2, IncomeTrendType::consume);
        // Five months have the positions 0 to 4. Both 5 and -1 lie outside and are ignored, which
        // leaves a single tap.
        card.onPointTap(5, IncomeTrendType::sale);
        card.onPointTap(-1, IncomeTrendType::sale);
        QCOMPARE(taps.size(), 1);
        QCOMPARE(taps.first().first, u"2025-01"_s);
        QCOMPARE(routes.lastRoute(), u"/StatisticsConsumeIncomeDetail"_s);
        QCOMPARE(routes.lastArgs().value(u"subTitle"_s).toString(), u"2025年01月"_s);

        logic->onClickLessonIncome(u"2025-02"_s, IncomeTrendType::subscription);
        QCOMPARE(routes.lastRoute(), u"/SubscriptionIncomePage"_s);
        // This route takes its period as milliseconds since the epoch, while the sale list further
        // down is given a QDateTime. The last day follows the month's length, here 28 February.
        QCOMPARE(routes.lastArgs().value(u"startDatetime"_s).toLongLong(), localMsAt(2025, 2, 1, 0, 0, 0));
        QCOMPARE(routes.lastArgs().value(u"endDatetime"_s).toLongLong(), localMsAt(2025, 2, 28, 23, 59, 59));
        logic->onClickLessonIncome(u"2024-12"_s, IncomeTrendType::sale);
        QCOMPARE(routes.lastRoute(), u"/statisticsLessonPriceList"_s);
        QCOMPARE(routes.lastArgs().value(u"title"_s).toString(), u"收款收入"_s);
        QCOMPARE(routes.lastArgs().value(u"type"_s).toInt(), 0);
        QCOMPARE(routes.lastArgs().value(u"endDateTime"_s).toDateTime(), QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)));

        // While the view reports that it is scrolling, a tap opens nothing. The count stays at the
        // three routes opened above, one for each type of income.
        logic->setScrollingProbe([] { return true; });
        logic->onClickLessonIncome(u"2025-02"_s, IncomeTrendType::sale);
        QCOMPARE(routes.pushed.size(), 3);
    }

    void clicksAndKeysOpenTheColumn()
    {
        const auto [income, consume, subscription] = trendCloseFigures();
        QList<std::pair<QString, IncomeTrendType>> taps;
        // The flag starts as true, so the subscription columns are drawn and can be clicked.
        LessonIncomeTrendWidget card(income, consume, subscription, u"收款收入"_s,
                                     [&](const QString &key, IncomeTrendType type) { taps.append({key, type}); },
                                     std::make_shared<bool>(true), QDate(2025, 3, 16));
        card.resize(600, card.sizeHint().height());
        card.show();
        // The column rectangles and mouse positions below are taken from the shown chart, so it
        // has to be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        auto *chart = card.findChild<IncomeColumnChart *>(u"incomeTrendChart"_s);
        QVERIFY(chart);

        // Clears the list before clicking, so the result holds only what this one click opened.
        const auto clickAt = [&](QPointF at) {
            taps.clear();
            QTest::mouseClick(chart, Qt::LeftButton, {}, at.toPoint());
            return taps;
        };
        using Taps = QList<std::pair<QString, IncomeTrendType>>;
        // columnRect takes the month first and the series second: (3, 1) is the fourth month,
        // 2025-02, and the consumed series.
        QCOMPARE(clickAt(chart->columnRect(3, 1).center()), Taps({{u"2025-02"_s, IncomeTrendType::consume}}));
        QCOMPARE(clickAt(chart->columnRect(0, 2).center()), Taps({{u"2024-11"_s, IncomeTrendType::subscription}}));
        QCOMPARE(clickAt(chart->columnRect(4, 0).center()), Taps({{u"2025-03"_s, IncomeTrendType::sale}}));
        // Above a short column still opens it; between two months opens nothing.
        QCOMPARE(clickAt(QPointF(chart->columnRect(2, 1).center().x(), 20)),
                 Taps({{u"2025-01"_s, IncomeTrendType::consume}}));
        // Halfway between the last column of 2024-11 and the first of 2024-12.
        QCOMPARE(clickAt(QPointF((chart->columnRect(0, 2).right() + chart->columnRect(1, 0).left()) / 2,
                                 chart->columnRect(0, 0).center().y())),
                 Taps());

        // Hover highlights the column under the pointer.
        QTest::mouseMove(chart, chart->columnRect(1, 2).center().toPoint());
        QCOMPARE(chart->highlighted(), std::pair(1, 2));

        // The keyboard walks the columns left to right, month by month, and stops at the ends.
        taps.clear();
        chart->setFocus(Qt::TabFocusReason);
        QVERIFY(chart->hasFocus());
        // There are 15 columns and the pointer was on (1, 2), number 1 * 3 + 2 = 5 counted from 0.
        // Ten steps left are more than enough to reach the first column, and the surplus must not
        // wrap round to the end.
        for (int step = 0; step < 10; ++step)
            QTest::keyClick(chart, Qt::Key_Left);
        QCOMPARE(chart->highlighted(), std::pair(0, 0));
        QTest::keyClick(chart, Qt::Key_Return);
        // Four steps right from column 0 lead to column 4, which is month 4 / 3 = 1 and series 4 %
        // 3 = 1: consumed income of 2024-12.
        for (int step = 0; step < 4; ++step)
            QTest::keyClick(chart, Qt::Key_Right);
        QTest::keyClick(chart, Qt::Key_Space);
        // Twenty steps from column 4 would go beyond column 14, the last, so the walk has to stop
        // at (4, 2).
        for (int step = 0; step < 20; ++step)
            QTest::keyClick(chart, Qt::Key_Right);
        QTest::keyClick(chart, Qt::Key_Enter);
        // Return, Space and Enter each opened the highlighted column once, and moving between
        // columns opened nothing.
        QCOMPARE(taps, Taps({{u"2024-11"_s, IncomeTrendType::sale},
                             {u"2024-12"_s, IncomeTrendType::consume},
                             {u"2025-03"_s, IncomeTrendType::subscription}}));
    }

    // Narrow cards put wide figures over narrow columns: no label meets another label or a
    // column, and every label stays inside the chart.
    void valueLabelsStayApart_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("subscription");
        QTest::newRow("720, three series") << 720 << true;
        // The tightest case: 15 columns with their figures in the narrower card.
        QTest::newRow("480, three series") << 480 << true;
        QTest::newRow("480, two series") << 480 << false;
    }
    void valueLabelsStayApart()
    {
        QFETCH(int, width);
        QFETCH(bool, subscription);
        const auto [income, consume, subscriptions] = trendCloseFigures();
        LessonIncomeTrendWidget card(income, consume, subscriptions, u"收款收入"_s, {},
                                     std::make_shared<bool>(subscription), QDate(2025, 3, 16));
        // The width comes from the row, while the height is the card's own, as labels moved apart
        // need the room it asks for.
        card.resize(width, card.sizeHint().height());
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        const auto *chart = card.findChild<IncomeColumnChart *>(u"incomeTrendChart"_s);
        // With the subscription series off, the card has no columns or labels at index 2, so they
        // must not be asked for.
        const int series = subscription ? 3 : 2;
        QList<QRectF> labels;
        QList<QRectF> columns;
        for (int month = 0; month < 5; ++month)
            for (int index = 0; index < series; ++index) {
                // Both lists are filled in step, so a label and its own column share the position
                // month * series + index.
                labels.append(chart->valueLabelRect(month, index));
                columns.append(chart->columnRect(month, index));
            }
        for (int one = 0; one < labels.size(); ++one) {
            QVERIFY2(QRectF(chart->rect()).contains(labels.at(one)), qPrintable(QString::number(one)));
            // A label may rest on its column's top edge but not reach into it.
            QVERIFY(labels.at(one).bottom() <= columns.at(one).top());
            for (int other = 0; other < labels.size(); ++other) {
                // A label is not compared with itself, as it would meet itself. QRectF does not
                // count a shared edge as an intersection, so labels may touch.
                QVERIFY2(one == other || !labels.at(one).intersects(labels.at(other)),
                         qPrintable(u"label %1 meets label %2"_s.arg(one).arg(other)));
                // Checked against all the columns, since a wide figure over a short column can run
                // into a taller one next to it.
                QVERIFY2(!labels.at(one).intersects(columns.at(other)),
                         qPrintable(u"label %1 meets column %2"_s.arg(one).arg(other)));
            }
        }
    }
};

KESTROVA_TEST_MAIN(TestIncomeTrend)
#include "tst_income_trend.moc"
