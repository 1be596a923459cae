// The subscription income page on screen over the loopback service: month mode with its
// picker, range mode, the hero's figures from loose replies, the cards and a failed load.
#include "test_registry.h"
#include "statistics_fixture.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/routers/app_routes.h"
#include "ui/statistics/subscription_income_page.h"
#include "ui/widgets/load_state_layout.h"
#include "ui/widgets/date_range_picker.h"

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
const QString subIncomePath = SubscriptionIncomePage::incomePath;

QString subText(const QWidget *in, const QString &name)
{
    const auto *label = in->findChild<QLabel *>(name);
    return label ? label->text() : u"<none>"_s;
}

// Collects the text of every label with this name. Each card repeats the same names, so the first
// entry belongs to the first card and the second to the next.
QStringList subTexts(const QWidget *in, const QString &name)
{
    QStringList texts;
    for (const QLabel *label : in->findChildren<QLabel *>(name))
        texts << label->text();
    return texts;
}
} // namespace

class TestSubscriptionIncome : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A new fixture for each test, so scripted replies and the request log do not carry over. The
    // pages are locals of the tests and are gone before cleanup() drops it.
    void init() { f = std::make_unique<StatisticsFixture>(); }
    void cleanup() { f.reset(); }

    // With no route arguments the page is in month mode and starts on the clock's month, March
    // 2025. It sends its first request without being told to.
    void monthModeQueriesTheWholeMonthAndPicksAnother()
    {
        SubscriptionIncomePage page(QVariant(), f->clock);
        page.resize(420, 800);
        page.show();
        QTRY_VERIFY(!page.isLoading());
        auto periods = f->periodsSentTo(subIncomePath);
        QCOMPARE(periods.size(), 1);
        QCOMPARE(periods[0].first, QDateTime(QDate(2025, 3, 1), QTime(0, 0)));
        // The end is the last millisecond of the 31st, so the period includes the whole last day.
        QCOMPARE(periods[0].second, QDateTime(QDate(2025, 3, 31), QTime(23, 59, 59, 999)));
        QCOMPARE(subText(&page, u"appBarSubtitle"_s), u"2025年3月"_s);
        QCOMPARE(subText(&page, u"subscriptionIncomeLabel"_s), u"本月订阅收入"_s);
        QCOMPARE(subText(&page, u"subscriptionIncomeEmpty"_s), u"📥  本月暂无订阅收入"_s);
        QVERIFY(page.monthButton());

        // The picker opens on the shown year of months; December 2025 is one tap away.
        QTest::mouseClick(page.monthButton(), Qt::LeftButton);
        DateRangePicker *picker = nullptr;
        QTRY_VERIFY((picker = page.window()->findChild<DateRangePicker *>()) != nullptr);
        QCOMPARE(picker->mode(), DateRangePicker::Mode::month);
        // A cell that is not on screen has an empty rectangle, so this also shows that December is
        // in the year the picker opened on.
        const QRect december = picker->cellRect(QDate(2025, 12, 1));
        QVERIFY(!december.isEmpty());
        QTest::mouseClick(picker, Qt::LeftButton, {}, december.center());
        // Waits for the second request before looking at isLoading(), which may still be false
        // from the first load just after the tap. Tapping the month is enough; no confirm follows.
        QTRY_COMPARE(f->service->countOf(subIncomePath), 2);
        QTRY_VERIFY(!page.isLoading());
        periods = f->periodsSentTo(subIncomePath);
        QCOMPARE(periods[1].first, QDateTime(QDate(2025, 12, 1), QTime(0, 0)));
        QCOMPARE(periods[1].second, QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59, 999)));
        QCOMPARE(subText(&page, u"appBarSubtitle"_s), u"2025年12月"_s);
    }

    void rangeModeFromTheRoute()
    {
        // The start is passed as an integer and the end as a double, since a number in route
        // arguments can arrive as either. Both must be read without losing milliseconds.
        const QVariantMap args{{u"startDatetime"_s, QDateTime(QDate(2025, 3, 10), QTime(0, 0)).toMSecsSinceEpoch()},
                               {u"endDatetime"_s, double(QDateTime(QDate(2025, 3, 12), QTime(23, 59, 59, 999)).toMSecsSinceEpoch())},
                               {u"subTitle"_s, u"3月10日 至 3月12日"_s}};
        const RouteTable routes = RouteGet::getPages();
        std::unique_ptr<Page> page(routes.find(u"/SubscriptionIncomePage"_s)->factory(args));
        auto *income = qobject_cast<SubscriptionIncomePage *>(page.get());
        QVERIFY(income);
        page->show();
        QTRY_VERIFY(!income->isLoading());
        // The period is fixed by the route, so there is no month button to change it.
        QVERIFY(!income->monthButton());
        // value(0) gives a default pair when no request was sent, so the compare fails instead of
        // reading past the end of the list.
        QCOMPARE(f->periodsSentTo(subIncomePath).value(0).second,
                 QDateTime(QDate(2025, 3, 12), QTime(23, 59, 59, 999)));
        QCOMPARE(subText(page.get(), u"appBarSubtitle"_s), u"3月10日 至 3月12日"_s);
        QCOMPARE(subText(page.get(), u"subscriptionIncomeLabel"_s), u"订阅收入"_s);
        QCOMPARE(subText(page.get(), u"subscriptionIncomeEmpty"_s), u"📥  该时间段暂无订阅收入"_s);
    }

    // The total may come as text or as a number: "1200" shows without decimals, 1234.5 with two,
    // and text that is no number counts as 0.
    void figuresAndCards_data()
    {
        QTest::addColumn<QJsonValue>("totalIncome");
        QTest::addColumn<QString>("shown");
        QTest::newRow("text") << QJsonValue(u"1200"_s) << u"¥1200"_s;
        QTest::newRow("number") << QJsonValue(1234.5) << u"¥1234.50"_s;
        QTest::newRow("garbage") << QJsonValue(u"abc"_s) << u"¥0"_s;
    }

    void figuresAndCards()
    {
        QFETCH(QJsonValue, totalIncome);
        QFETCH(QString, shown);
        // The first entry has every field; the second leaves out name, price and use count, to
        // show what a card falls back to.
        const QJsonArray details{
            QJsonObject{{u"memberName"_s, u"王小明"_s}, {u"periodType"_s, 1}, {u"price"_s, 99.5},
                        {u"limitType"_s, 2}, {u"limitCount"_s, 3}, {u"usedTotal"_s, 4}},
            QJsonObject{{u"periodType"_s, 7}, {u"limitType"_s, 0}},
        };
        f->service->script(subIncomePath,
                           TestService::envelope(QJsonObject{{u"totalIncome"_s, totalIncome}, {u"count"_s, u"2"_s},
                                                             {u"totalSessions"_s, 4.7}, {u"details"_s, details}}));
        SubscriptionIncomePage page(QVariant(), f->clock);
        page.show();
        QTRY_VERIFY(!page.isLoading());
        QCOMPARE(subText(&page, u"subscriptionIncomeTotal"_s), shown);
        // The count arrives as the text "2" and is read as a number. The 4.7 sessions are cut to
        // 4, not rounded to 5.
        QCOMPARE(subText(&page, u"subscriptionIncomeCounts"_s), u"订阅数 2  累计上课 4 次"_s);
        QCOMPARE(subTexts(&page, u"subscriptionIncomeAvatar"_s), (QStringList{u"王"_s, u"?"_s}));
        QCOMPARE(subTexts(&page, u"subscriptionIncomeName"_s), (QStringList{u"王小明"_s, u"未命名"_s}));
        // Period type 1 has its own badge, while 7 gets the general 订阅.
        QCOMPARE(subTexts(&page, u"subscriptionIncomeBadge"_s), (QStringList{u"包月"_s, u"订阅"_s}));
        QCOMPARE(subTexts(&page, u"subscriptionIncomePrice"_s), (QStringList{u"¥99.50"_s, u"¥0"_s}));
        QCOMPARE(subTexts(&page, u"subscriptionIncomeUsed"_s),
                 (QStringList{u"订阅期内累计上课 4 次"_s, u"订阅期内累计上课 0 次"_s}));
        // Limit type 2 uses the count of 3 as a weekly limit. Type 0 means no limit and needs no
        // count.
        QCOMPARE(subTexts(&page, u"subscriptionIncomeLimit"_s), (QStringList{u"每周最多3次"_s, u"不限次数"_s}));
        QVERIFY(!page.findChild<QLabel *>(u"subscriptionIncomeEmpty"_s));
    }

    // Counts no integer holds read as 0, never through an undefined cast (the sanitizer build
    // of the screens catches one).
    void countsBeyondAnyIntegerReadAsZero()
    {
        // The body is written by hand so that 1e300 reaches the parser as it stands. It is a valid
        // double far beyond any integer type, and "nan" is text that must not be taken for a
        // number.
        f->service->script(subIncomePath,
                           TestService::raw(200, R"({"code":0,"msg":"ok","data":{"totalIncome":1,"count":1e300,"totalSessions":"nan"}})",
                                            "application/json"));
        SubscriptionIncomePage page(QVariant(), f->clock);
        page.show();
        QTRY_VERIFY(!page.isLoading());
        QCOMPARE(subText(&page, u"subscriptionIncomeCounts"_s), u"订阅数 0  累计上课 0 次"_s);
    }

    // Figures that did not load are unknown: no ¥0 and no "no income" block, but the error
    // with 重试, which fills them in; a failed refresh keeps the figures shown, while a failed
    // load of another month shows none of the last one's.
    void aFailedLoadShowsNoFiguresUntilARetry()
    {
        f->service->script(subIncomePath, TestService::failure(500, u"服务器开小差了"_s));
        SubscriptionIncomePage page(QVariant(), f->clock);
        page.show();
        QTRY_VERIFY(!page.isLoading());
        QCOMPARE(f->overlay->errors(), QStringList{u"服务器开小差了"_s});
        // The failure is reported once as an error, and no loading event went to the overlay: the
        // page shows its loading state itself.
        QVERIFY(f->overlay->events.filter(u"loading:"_s).isEmpty());
        QCOMPARE(page.body()->state(), LoadState::State_Error);
        QCOMPARE(subText(&page, u"subscriptionIncomeTotal"_s), u"<none>"_s);
        QCOMPARE(subText(&page, u"subscriptionIncomeEmpty"_s), u"<none>"_s);

        f->service->script(subIncomePath, TestService::envelope(QJsonObject{{u"totalIncome"_s, 120}, {u"count"_s, 1}}));
        QTest::mouseClick(page.body()->findChild<QPushButton *>(u"loadStateRetry"_s), Qt::LeftButton);
        QTRY_COMPARE(page.body()->state(), LoadState::State_Success);
        QCOMPARE(subText(&page, u"subscriptionIncomeTotal"_s), u"¥120"_s);

        f->service->script(subIncomePath, TestService::failure(500, u"服务器开小差了"_s));
        // Reloads the same month, so the 120 on screen still belongs to the period shown and may
        // stay when the load fails.
        page.load();
        QTRY_VERIFY(!page.isLoading());
        QCOMPARE(page.body()->state(), LoadState::State_Success);
        QCOMPARE(subText(&page, u"subscriptionIncomeTotal"_s), u"¥120"_s);

        f->service->script(subIncomePath, TestService::failure(500, u"服务器开小差了"_s));
        // Another month is different: the 120 would stand under the wrong month, so the error
        // takes its place.
        page.showMonth(page.month().addMonths(-1));
        QTRY_VERIFY(!page.isLoading());
        QCOMPARE(page.body()->state(), LoadState::State_Error);
        QCOMPARE(subText(&page, u"subscriptionIncomeTotal"_s), u"<none>"_s);
    }

private:
    std::unique_ptr<StatisticsFixture> f;
};

// The class is defined in this .cpp, so its moc output has to be included here for the link to
// find the meta-object code.
KESTROVA_TEST_MAIN(TestSubscriptionIncome)
#include "tst_subscription_income.moc"
