// The statistics cards' drill-downs: which route each figure opens, with which map, and what
// the period controller does when the page closes.
#include "test_registry.h"
#include "core/app/flavor.h"
#include "core/l10n/app_localizations.h"
#include "core/bean/payment/statistics_response_v3_lesson_member_data.h"
#include "statistics_fixture.h"
#include "ui/statistics/custom_view_logic.h"
#include "ui/statistics/month_view_logic.h"
#include "ui/statistics/month_view_widget.h"
#include "ui/statistics/statistics_pill.h"
#include "ui/widgets/tap_area.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
using DrillRows = QList<StatisticsResponseV3LessonMemberData>;

// Builds one attendance answer of member "1" at 09:00 on 10 March 2025, inside the month the tests
// expect. The lesson id goes in as a string: an id such as 1890000000000000001 is beyond 2^53 and
// would lose digits as a JSON double.
QJsonObject drillRow(const QString &lessonId, const QString &name, int state, const QString &reason = {})
{
    QJsonObject row = FakePracticeApi::attendanceAt(QDateTime(QDate(2025, 3, 10), QTime(9, 0)), u"1"_s, name, 1, state,
                                                    reason);
    row.insert(u"lessonId"_s, lessonId);
    return row;
}
} // namespace

class TestStatisticsDrillDowns : public QObject {
    Q_OBJECT

    std::unique_ptr<StatisticsFixture> f;

private Q_SLOTS:
    // Runs before each test function and each data row, so records appended by one case are gone
    // in the next. The wait lets the cache finish its first load before a test builds its logic.
    void init()
    {
        f = std::make_unique<StatisticsFixture>();
        f->firstLoad(f->clock.now().date());
        QTRY_VERIFY(!f->cache->needFirstLoad());
    }
    // Logics and views are locals of the test functions, so they are destroyed before the fixture
    // whose clock and services they use.
    void cleanup() { f.reset(); }

    // The rows column is the size of the list handed to the page. Of the three records one is
    // signed and two have state 0, so "unsigned" counts 2 while "leave" and "other" split those
    // two. "Other" passes the same state and empty reason as "unsigned" but a shorter list, so the
    // list has to arrive already filtered. Index 4 is covered by
    // emptyAttendanceCounterToastsInstead.
    void attendanceCounters_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QVariant>("state");
        QTest::addColumn<QVariant>("reason");
        QTest::addColumn<int>("rows");
        // An invalid QVariant means no filter, which differs from QVariant(0), the filter for
        // state 0.
        QTest::newRow("all, no filter") << 0 << u"签到数据"_s << QVariant() << QVariant() << 3;
        QTest::newRow("signed") << 1 << u"已签到"_s << QVariant(1) << QVariant() << 1;
        QTest::newRow("unsigned") << 2 << u"未签到"_s << QVariant(0) << QVariant() << 2;
        QTest::newRow("leave") << 3 << u"请假"_s << QVariant(0) << QVariant(u"请假"_s) << 1;
        QTest::newRow("other") << 5 << u"其他"_s << QVariant(0) << QVariant() << 1;
    }
    void attendanceCounters()
    {
        if (Flavor::isGlobal())
            QSKIP("the titles checked are the simplified-Chinese ones");
        QFETCH(int, index);
        QFETCH(QString, title);
        QFETCH(QVariant, state);
        QFETCH(QVariant, reason);
        QFETCH(int, rows);
        // The records must be in the fake before the logic starts, because this test asks for no
        // reload afterwards.
        auto &records = f->practice->data().attendances;
        records.append(drillRow(u"1890000000000000001"_s, u"王小明"_s, 1));
        records.append(drillRow(u"1890000000000000002"_s, u"李思琪"_s, 0, u"请假"_s));
        records.append(drillRow(u"1890000000000000003"_s, u"张子涵"_s, 0, u"迟到"_s));
        auto logic = f->started<MonthViewLogic>();
        StatisticsNavigator &routes = f->recordRoutes();

        logic->onClickAttendanceItem(index);
        QCOMPARE(routes.lastRoute(), u"/StudentSignDataPage"_s);
        const QVariantMap args = routes.lastArgs();
        QCOMPARE(args.value(u"title"_s).toString(), title);
        QCOMPARE(args.value(u"subTitle"_s).toString(), u"2025年03月"_s);
        // Present with no value when there is no filter.
        QVERIFY(args.contains(u"state"_s) && args.contains(u"reason"_s));
        // A missing key would read back as an invalid QVariant too, so these comparisons prove an
        // empty filter only together with the contains() check before them.
        QCOMPARE(args.value(u"state"_s), state);
        QCOMPARE(args.value(u"reason"_s), reason);
        const DrillRows passed = args.value(u"list"_s).value<DrillRows>();
        QCOMPARE(passed.size(), rows);
        QCOMPARE(args.value(u"startDateTime"_s).toDateTime(), QDateTime(QDate(2025, 3, 1), QTime(0, 0)));
        // The end of the period is inclusive: the last second of 31 March, not midnight of 1
        // April.
        QCOMPARE(args.value(u"endDateTime"_s).toDateTime(), QDateTime(QDate(2025, 3, 31), QTime(23, 59, 59)));
        QVERIFY(f->overlay->events.isEmpty());
    }

    // With one signed record, counter 4 has nothing to list, and 9 is no index the other tests
    // use. Both must push no page and show the same toast, once per tap.
    void emptyAttendanceCounterToastsInstead()
    {
        f->practice->data().attendances.append(drillRow(u"7"_s, u"王小明"_s, 1));
        auto logic = f->started<MonthViewLogic>();
        StatisticsNavigator &routes = f->recordRoutes();
        logic->onClickAttendanceItem(4);
        logic->onClickAttendanceItem(9);
        QVERIFY(routes.pushed.isEmpty());
        QCOMPARE(f->overlay->events, QStringList({u"toast:"_s + L()->statNoData(), u"toast:"_s + L()->statNoData()}));
    }

    // Seven pushes are expected in tap order: price items 0 to 5 take places 0 to 5 of the
    // recorder, and the subscription income takes place 6.
    void priceAndIncomeRoutes()
    {
        if (Flavor::isGlobal())
            QSKIP("the titles checked are the simplified-Chinese ones");
        auto logic = f->started<MonthViewLogic>();
        StatisticsNavigator &routes = f->recordRoutes();
        for (int index = 0; index <= 5; ++index)
            logic->onClickPriceItem(index);
        logic->onClickSubscriptionIncome();
        QCOMPARE(routes.pushed.size(), 7);
        // Items 3 and 4 repeat the title and type of items 1 and 2, so the index can't be passed
        // on as the type: item 3 opens type 1, item 4 type 2. Item 5 has another route and no
        // type, which is why the loop stops before it.
        const QStringList titles{u"流水"_s, u"收入"_s, u"退费"_s, u"收入"_s, u"退费"_s};
        const QList<int> types{0, 1, 2, 1, 2};
        for (int index = 0; index < 5; ++index) {
            const auto &[route, args] = routes.pushed.at(index);
            QCOMPARE(route, u"/statisticsLessonPriceList"_s);
            QCOMPARE(args.value(u"title"_s).toString(), titles.at(index));
            QCOMPARE(args.value(u"type"_s).toInt(), types.at(index));
            QCOMPARE(args.value(u"subTitle"_s).toString(), u"2025年03月"_s);
            QCOMPARE(args.value(u"startDateTime"_s).toDateTime(), QDateTime(QDate(2025, 3, 1), QTime(0, 0)));
        }
        QCOMPARE(routes.pushed.at(5).first, u"/StatisticsConsumeIncomeDetail"_s);
        QVERIFY(!routes.pushed.at(5).second.contains(u"type"_s));
        QCOMPARE(routes.pushed.at(5).second.value(u"title"_s).toString(), u"耗课收入"_s);
        const auto &[income, incomeArgs] = routes.pushed.at(6);
        QCOMPARE(income, u"/SubscriptionIncomePage"_s);
        // Milliseconds, under the lower-case "time" keys of this page.
        QCOMPARE(incomeArgs.value(u"startDatetime"_s).typeId(), QMetaType::LongLong);
        // The same month bounds as for the price pages, in local time. The type is checked first
        // because toLongLong() would also accept an int, a double or a numeric string.
        QCOMPARE(incomeArgs.value(u"startDatetime"_s).toLongLong(), localMsAt(2025, 3, 1, 0, 0, 0));
        QCOMPARE(incomeArgs.value(u"endDatetime"_s).toLongLong(), localMsAt(2025, 3, 31, 23, 59, 59));
    }

    void hourRowsAndTheLinkToAll()
    {
        auto logic = f->started<MonthViewLogic>();
        StatisticsNavigator &routes = f->recordRoutes();
        QVERIFY(logic->memberStatistics().isEmpty());
        // A row the card no longer has is ignored; the link opens even without rows.
        logic->onClickLessonHour(0);
        QVERIFY(routes.pushed.isEmpty());
        // Index 10 is the link to the whole list and not a row, so it has to open while
        // memberStatistics() is still empty.
        logic->onClickLessonHour(10);
        QCOMPARE(routes.lastRoute(), u"/statisticsLessonHourList"_s);
        QCOMPARE(routes.lastArgs().value(u"startDatetime"_s).toDateTime(), QDateTime(QDate(2025, 3, 1), QTime(0, 0)));
        // This route spells its keys "startDatetime", the price and attendance routes
        // "startDateTime". A map with the wrong spelling would leave the page without its period.
        QVERIFY(!routes.lastArgs().contains(u"startDateTime"_s));

        // This record arrives after the logic has started, so it shows only once refreshData() has
        // asked again.
        f->practice->data().attendances.append(drillRow(u"7"_s, u"王小明"_s, 1));
        logic->refreshData();
        // The first load may still redraw before the reload's answer is in.
        QTRY_COMPARE(logic->memberStatistics().size(), 1);
        logic->onClickLessonHour(0);
        QCOMPARE(routes.lastRoute(), u"/MemberLessonRecordPage"_s);
        QCOMPARE(routes.lastArgs().value(u"memberId"_s).toString(), u"1"_s);
        QCOMPARE(routes.lastArgs().value(u"memberName"_s).toString(), u"王小明"_s);
        QCOMPARE(routes.lastArgs().value(u"totalLessonHour"_s).toDouble(), 1.0);
        QCOMPARE(routes.lastArgs().value(u"endDatetime"_s).toDateTime(), QDateTime(QDate(2025, 3, 31), QTime(23, 59, 59)));
    }

    // Compares the number of statistics requests before and after the page closes. The baseline is
    // taken after the start, so the requests of the start don't count.
    void lessonListReloadsOnlyWhenClosedWithTrue()
    {
        f->practice->data().attendances.append(drillRow(u"7"_s, u"王小明"_s, 1));
        auto logic = f->started<MonthViewLogic>();
        StatisticsNavigator &routes = f->recordRoutes();
        const QString path = BaseStatisticsViewLogic::statisticsPath;
        const int before = f->service->countOf(path);

        logic->onClickLessonItem(4);
        QCOMPARE(routes.lastRoute(), u"/statisticsLessonListPageWidget"_s);
        const QVariantMap args = routes.lastArgs();
        QCOMPARE(args.value(u"lessonType"_s).toInt(), 4);
        QCOMPARE(args.value(u"lessonMemberData"_s).value<DrillRows>().size(), 1);
        // The id was sent as the string "7" and has to come out of the parsed row as the number 7.
        QCOMPARE(args.value(u"lessonMemberData"_s).value<DrillRows>().first().lessonId, std::optional<qint64>(7));
        routes.finish();
        // A request that must not happen can't be polled for, so the test gives a wrong reload 50
        // ms to show up before it compares the count.
        QTest::qWait(50);
        QCOMPARE(f->service->countOf(path), before);

        logic->onClickLessonItem(3);
        routes.finish(true);
        QTRY_COMPARE(f->service->countOf(path), before + 1);

        // A tap that ends a drag of the cards opens nothing.
        logic->setScrollingProbe([] { return true; });
        logic->onClickLessonItem(3);
        QCOMPARE(routes.pushed.size(), 2);
    }

    // Goes through the real widgets with mouse clicks, where the other tests call the logic
    // directly. It shows that the cards are wired to the handlers.
    void cardsOfTheViewOpenTheirLists()
    {
        f->practice->data().attendances.append(drillRow(u"7"_s, u"王小明"_s, 1));
        MonthViewWidget view(f->clock);
        view.resize(960, 640);
        view.show();
        auto *logic = view.logic();
        QTRY_VERIFY(!logic->memberStatistics().isEmpty());
        StatisticsNavigator &routes = f->recordRoutes();
        // The row widget can appear later than the data behind it, so it is waited for separately.
        // It is looked up again for the click rather than kept, since a redraw in between could
        // replace it.
        QTRY_VERIFY(view.findChild<TapArea *>(u"hoursRow0"_s));
        QTest::mouseClick(view.findChild<TapArea *>(u"hoursRow0"_s), Qt::LeftButton);
        QCOMPARE(routes.lastRoute(), u"/MemberLessonRecordPage"_s);
        QTest::mouseClick(view.findChild<StatisticsPill *>(u"attendanceTotal"_s), Qt::LeftButton);
        QCOMPARE(routes.lastRoute(), u"/StudentSignDataPage"_s);
        QCOMPARE(routes.pushed.size(), 2);
    }

    void customPeriodSubtitle()
    {
        if (Flavor::isGlobal())
            QSKIP("the pattern checked is the simplified-Chinese one");
        // Built by hand instead of through started(), so the test itself has to call onInit()
        // before and onClose() after.
        CustomViewLogic logic(f->clock);
        logic.onInit();
        logic.dateRangePickerController().rangeStart = QDate(2025, 3, 1);
        logic.dateRangePickerController().rangeEnd = QDate(2025, 3, 5);
        // Writing the range into the picker is not enough: selectedDateTime() takes it over as the
        // period. The subtitle then names both days, where a month gives only "2025年03月".
        logic.selectedDateTime();
        QCOMPARE(logic.periodSubTitle(), u"2025年03月01日 - 2025年03月05日"_s);
        logic.onClose();
    }
};

// The moc include has to follow the class: Q_OBJECT stands in a .cpp file, so the generated code
// needs the full declaration in the same translation unit.
KESTROVA_TEST_MAIN(TestStatisticsDrillDowns)
#include "tst_statistics_drill_downs.moc"
