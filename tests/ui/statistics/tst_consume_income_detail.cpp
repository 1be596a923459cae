// The consumed-income page on screen over the loopback service: route arguments, totals,
// cards, the empty and error views, a superseded load, and the export from the bar.
#include "test_registry.h"
#include "core/app/app_paths.h"
#include "core/app/flavor.h"
#include "core/app/service_locator.h"
#include "core/service/share_service.h"
#include "core/util/worker_thread.h"
#include "recording_share_service.h"
#include "statistics_fixture.h"
#include "ui/routers/app_routes.h"
#include "ui/routers/page.h"
#include "ui/statistics/consume_income_card.h"
#include "ui/statistics/consume_income_detail_logic.h"
#include "ui/statistics/consume_income_detail_page.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/load_state_layout.h"
#include "xlsx_reader.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QScopeGuard>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Taken from the controller itself, so the replies scripted and the requests looked up here follow
// its path if that changes.
const QString consumeDetailPath = ConsumeIncomeDetailLogic::detailPath;

// Route arguments for the whole of March 2025. The end is the month's last millisecond, so a
// record of 1 April falls outside.
QVariantMap consumeMarch()
{
    return {{u"title"_s, u"三月耗课"_s}, {u"subTitle"_s, u"2025年03月"_s},
            {u"startDateTime"_s, QDateTime(QDate(2025, 3, 1), QTime(0, 0))},
            {u"endDateTime"_s, QDateTime(QDate(2025, 3, 31), QTime(23, 59, 59, 999))}};
}

// A null title, the default, leaves the row as attendanceAt built it. A title that is empty but
// not null is still written, which lets a test tell an empty title from one never given.
QJsonObject consumeRow(const QDateTime &time, const QString &name, double hours, double amount,
                       const QString &title = {})
{
    QJsonObject row = FakePracticeApi::attendanceAt(time, u"1"_s, name, hours, 1, {}, amount);
    if (!title.isNull())
        row.insert(u"title"_s, title);
    return row;
}

// Returns a marker when no label has the name, so a missing label fails the comparison with a
// readable text instead of dereferencing null.
QString consumeText(const QWidget *in, const QString &name)
{
    const auto *label = in->findChild<QLabel *>(name);
    return label ? label->text() : u"<none>"_s;
}

// The whole text of one-line labels that may be cut with an ellipsis.
QStringList consumeFull(const QWidget *in, const QString &name)
{
    QStringList texts;
    for (const QLabel *label : in->findChildren<QLabel *>(name))
        texts << label->accessibleName();
    return texts;
}

// One text of every record's card, whole, in the list's order.
QStringList consumeCards(const QWidget *in, const QString &(ConsumeIncomeCard::*text)() const)
{
    QStringList texts;
    for (const ConsumeIncomeCard *card : in->findChildren<ConsumeIncomeCard *>())
        texts << (card->*text)();
    return texts;
}

// A null name matches labels of all names, which is how the app bar's title is found without
// knowing its label.
QStringList consumeTexts(const QWidget *in, const QString &name)
{
    QStringList texts;
    for (const QLabel *label : in->findChildren<QLabel *>(name))
        texts << label->text();
    return texts;
}
} // namespace

// The tests add attendance rows to the fake practice, build the page for March, wait for the
// controller's load state and then read the labels and cards. Rows and scripted replies are set
// before the page exists, because building it starts the first load.
class TestConsumeIncomeDetail : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The fixture comes first: its constructor fills the ServiceLocator and its destructor
        // clears it, so the share service has to be registered again for each test.
        f = std::make_unique<StatisticsFixture>();
        share = std::make_shared<RecordingShareService>();
        ServiceLocator::instance().put<ShareService>(share);
    }
    // The old fixture must go before init builds the next one. Assigning over it would construct
    // the new fixture first, and the old destructor would then clear the locator the new one had
    // just filled.
    void cleanup() { f.reset(); }

    void listsThePeriodsRecordsWithTotals()
    {
        if (Flavor::isGlobal())
            QSKIP("the texts checked are the simplified-Chinese ones");
        const QDate day(2025, 3, 5);
        auto &rows = f->practice->data().attendances;
        // The rows are appended at 14:30, 9:00 and 10:00, and the cards are expected in that same
        // order, so the page does not sort them by time.
        rows.append(consumeRow(QDateTime(day, QTime(14, 30)), u"王小明"_s, 1, 100, u"钢琴"_s));
        rows.append(consumeRow(QDateTime(day, QTime(9, 0)), u"李思琪"_s, 1.5, 0, u""_s));
        QJsonObject missing = consumeRow(QDateTime(day, QTime(10, 0)), u"张子涵"_s, 2, 50.5);
        // A row without its hours still counts as a record: it shows 0 hours beside its 50.5
        // amount.
        missing.remove(u"reduceHour"_s);
        rows.append(missing);
        // Outside the period, and billed by a subscription: not listed.
        rows.append(consumeRow(QDateTime(QDate(2025, 4, 1), QTime(9, 0)), u"陈一诺"_s, 1, 99));
        QJsonObject subscribed = consumeRow(QDateTime(day, QTime(11, 0)), u"刘浩然"_s, 1, 99);
        subscribed.insert(u"billingType"_s, 1);
        rows.append(subscribed);

        // The period's records are read off the window's thread.
        QList<bool> readOnWindowThread;
        // Other reads may be reported too, so the listener keeps only the ones named for this
        // page.
        WorkerThread::setReadListenerForTesting([&readOnWindowThread](const QString &what, bool onWindowThread) {
            if (what == u"consumed income")
                readOnWindowThread << onWindowThread;
        });
        // A failed check returns from the test at once, and the listener refers to a local list.
        // The guard is declared after that list, so it removes the listener before the list is
        // destroyed on any way out.
        const auto unlisten = qScopeGuard([] { WorkerThread::setReadListenerForTesting({}); });
        const RouteTable routes = RouteGet::getPages();
        // Built through the route table rather than directly, so the registered route and the way
        // its factory passes the arguments on are tested as well.
        std::unique_ptr<Page> page(routes.find(u"/StatisticsConsumeIncomeDetail"_s)->factory(consumeMarch()));
        auto *detail = qobject_cast<ConsumeIncomeDetailPage *>(page.get());
        QVERIFY(detail);
        page->resize(420, 800);
        page->show();
        QCOMPARE(locate<ConsumeIncomeDetailLogic>(), detail->logic());
        QTRY_COMPARE(detail->logic()->loadState(), LoadState::State_Success);
        // A single false means exactly one read, made off the window's thread; a second read would
        // fail this too.
        QCOMPARE(readOnWindowThread, QList<bool>{false});
        const QJsonObject body = f->service->requestsTo(consumeDetailPath).first().json().toObject();
        QCOMPARE(qint64(body.value(u"startDatetime").toDouble()), QDateTime(QDate(2025, 3, 1), QTime(0, 0)).toMSecsSinceEpoch());
        QVERIFY(!consumeTexts(page->findChild<AppBar *>(), QString()).filter(u"三月耗课"_s).isEmpty());
        QCOMPARE(consumeText(page.get(), u"consumeIncomeSubTitle"_s), u"2025年03月"_s);
        QCOMPARE(consumeText(page.get(), u"consumeIncomeHint"_s),
                 u"仅展示按课时结算的课程；订阅结算课程请在“订阅收入”中查看"_s);
        QCOMPARE(consumeCards(page.get(), &ConsumeIncomeCard::title), (QStringList{u"钢琴"_s, u"李思琪"_s, u"张子涵"_s}));
        QCOMPARE(consumeCards(page.get(), &ConsumeIncomeCard::member),
                 (QStringList{u"王小明"_s, u"李思琪"_s, u"张子涵"_s}));
        // A whole amount shows no decimals, while 50.5 is filled up to two.
        QCOMPARE(consumeCards(page.get(), &ConsumeIncomeCard::amount),
                 (QStringList{u"¥100"_s, u"¥0"_s, u"¥50.50"_s}));
        QCOMPARE(consumeCards(page.get(), &ConsumeIncomeCard::hours),
                 (QStringList{u"1 课时"_s, u"1.5 课时"_s, u"0 课时"_s}));
        // The afternoon row's 14:30 becomes 02:30 with the afternoon word in front.
        QCOMPARE(consumeCards(page.get(), &ConsumeIncomeCard::time).first(), u"2025-03-05 下午 02:30"_s);
        QCOMPARE(consumeCards(page.get(), &ConsumeIncomeCard::unitPrice).first(), u"¥100 / 课时"_s);

        // The export writes the listed records and shares the file.
        QTest::mouseClick(detail->exportButton(), Qt::LeftButton);
        // The click only starts the export, so the call to the share service has to be waited for.
        // The file name checked next carries the first and last day of the period.
        QTRY_COMPARE(share->calls.size(), 1);
        QCOMPARE(QFileInfo(share->calls[0].files.value(0)).fileName(), u"耗课收入_20250301_20250331.xlsx"_s);
    }

    void summaryStripTexts()
    {
        const QDate day(2025, 3, 5);
        auto &rows = f->practice->data().attendances;
        rows.append(consumeRow(QDateTime(day, QTime(9, 0)), u"甲"_s, 1, 100, u""_s));
        // The amount is removed rather than left at 0, so the total has to cope with an absent
        // value.
        QJsonObject noAmount = consumeRow(QDateTime(day, QTime(10, 0)), u"乙"_s, 1.5, 0);
        noAmount.remove(u"amount"_s);
        rows.append(noAmount);
        QJsonObject noHours = consumeRow(QDateTime(day, QTime(11, 0)), u"丙"_s, 0, 50.5);
        noHours.remove(u"reduceHour"_s);
        noHours.remove(u"memberName"_s);
        rows.append(noHours);
        ConsumeIncomeDetailPage page(consumeMarch());
        page.resize(420, 800);
        page.show();
        QTRY_COMPARE(page.logic()->loadState(), LoadState::State_Success);
        // The amounts add up as 100 + 0 + 50.5 = 150.50, and the hours as 1 + 1.5 + 0 = 2.5. A row
        // lacking one figure still adds its other one and is counted among the 3 records.
        // Comparing with a one-element list also shows that a single label has the name.
        QCOMPARE(consumeFull(&page, u"consumeIncomeTotalAmount"_s), QStringList{u"¥150.50"_s});
        QCOMPARE(consumeFull(&page, u"consumeIncomeTotalHours"_s), QStringList{u"2.5 课时"_s});
        QCOMPARE(consumeFull(&page, u"consumeIncomeRecordCount"_s), QStringList{u"3 条"_s});
        // An empty title shows the name on both lines; no name at all falls back to the
        // generic lesson word and the unknown student.
        QCOMPARE(consumeCards(&page, &ConsumeIncomeCard::title), (QStringList{u"甲"_s, u"乙"_s, u"课程"_s}));
        QCOMPARE(consumeCards(&page, &ConsumeIncomeCard::member), (QStringList{u"甲"_s, u"乙"_s, u"未知学员"_s}));
    }

    void emptyAndFailedLoads()
    {
        {
            // No arguments at all: the page falls back to its default title and hides the subtitle
            // line.
            ConsumeIncomeDetailPage page(QVariantMap{});
            page.show();
            QTRY_COMPARE(page.logic()->loadState(), LoadState::State_Empty);
            QCOMPARE(page.logic()->title(), u"耗课收入"_s);
            QVERIFY(!page.findChild<QLabel *>(u"consumeIncomeSubTitle"_s)->isVisible());
            QVERIFY(page.findChild<QWidget *>(u"consumeIncomeEmpty"_s)->isVisible());
            QTest::mouseClick(page.exportButton(), Qt::LeftButton);
            QTRY_COMPARE(f->overlay->events, QStringList{u"toast:当前时间段没有耗课收入可导出"_s});
        }
        // Both pages report to the same overlay, so the first page's toast would otherwise break
        // the exact comparisons below.
        f->overlay->events.clear();
        f->service->script(consumeDetailPath, TestService::failure(500, u"服务器错误"_s));
        ConsumeIncomeDetailPage page(consumeMarch());
        page.show();
        QTRY_COMPARE(page.logic()->loadState(), LoadState::State_Error);
        // The error view says it; no toast.
        QVERIFY(f->overlay->errors().isEmpty());
        QVERIFY(f->overlay->events.filter(u"toast:"_s).isEmpty());
        // A failed load leaves nothing to export, so the button answers with the same toast as for
        // an empty period.
        QTest::mouseClick(page.exportButton(), Qt::LeftButton);
        QTRY_COMPARE(f->overlay->events, QStringList{u"toast:当前时间段没有耗课收入可导出"_s});
    }

    void anExportWhosePageClosesIsWrittenWhole()
    {
        // Files left by an earlier export would make the exact folder listing below fail.
        QDir(AppPaths::exportDir()).removeRecursively();
        auto &rows = f->practice->data().attendances;
        // Enough rows that the page is gone long before the workbook is written.
        for (int i = 0; i < 1000; ++i)
            rows.append(consumeRow(QDateTime(QDate(2025, 3, 1 + i % 28), QTime(9, 0)), u"学员%1"_s.arg(i), 1, 100));
        auto page = std::make_unique<ConsumeIncomeDetailPage>(consumeMarch());
        QTRY_COMPARE(page->logic()->loadState(), LoadState::State_Success);
        QTest::mouseClick(page->exportButton(), Qt::LeftButton);
        // Destroys the page straight after the click, while the export is still under way; the
        // share service is held by the test and the locator, so it can still receive the call.
        page.reset();
        // Generous: under the sanitizers writing the workbook takes seconds.
        QTRY_COMPARE_WITH_TIMEOUT(share->calls.size(), 1, 60000);
        const QString file = share->calls[0].files.value(0);
        // Only the finished workbook is in the folder, under its name: nothing half-written beside it.
        QCOMPARE(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(file).fileName()});
        const XlsxReader book(file);
        // The text 1000 down in row 1005 matches the number of rows appended, so a workbook cut
        // short when the page closed would fail here.
        QCOMPARE(book.text(u"A1005"_s), u"1000"_s);
    }

    void supersededReplyIsDropped()
    {
        f->practice->data().attendances.append(
            consumeRow(QDateTime(QDate(2025, 3, 5), QTime(9, 0)), u"甲"_s, 1, 100));
        // The first load's empty answer is held until the second load has shown its record.
        TestService::Reply late = TestService::envelope(QJsonArray{});
        late.hold = true;
        // Only the first request takes the scripted reply; the next one gets the fake practice's
        // own answer with the record.
        f->service->script(consumeDetailPath, late);
        ConsumeIncomeDetailPage page(consumeMarch());
        page.logic()->loadData();
        // Success can come only from the second load, as the held reply is empty and would end in
        // State_Empty.
        QTRY_COMPARE(page.logic()->loadState(), LoadState::State_Success);
        f->service->releaseHeld();
        // A dropped reply leaves nothing to wait for, so a fixed pause gives it time to arrive.
        // Had it been applied, the record would be gone and the state would be State_Empty.
        QTest::qWait(200);
        QCOMPARE(page.logic()->records().size(), 1);
        QCOMPARE(page.logic()->loadState(), LoadState::State_Success);
    }

private:
    std::unique_ptr<StatisticsFixture> f;
    std::shared_ptr<RecordingShareService> share;
};

KESTROVA_TEST_MAIN(TestConsumeIncomeDetail)
#include "tst_consume_income_detail.moc"
