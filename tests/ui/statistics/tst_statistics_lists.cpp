// The drill-down list pages on screen over the loopback service: the hour, payment and
// attendance lists, their requests, cards, empty and error views, and their workbooks.
#include "test_registry.h"
#include "core/http/request_client.h"
#include "core/l10n/app_localizations.h"
#include "core/app/flavor.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/http/api_exception.h"
#include "core/service/share_service.h"
#include "core/service/statistics_service.h"
#include "core/util/student_sign_excel_export.h"
#include "recording_share_service.h"
#include "statistics_fixture.h"
#include "ui/statistics/lesson_hour_list_page_logic.h"
#include "ui/statistics/lesson_hour_list_page_widget.h"
#include "ui/statistics/lesson_price_list_logic.h"
#include "ui/statistics/lesson_price_list_page.h"
#include "ui/statistics/statistics_badge.h"
#include "ui/statistics/student_sign_data_logic.h"
#include "ui/statistics/student_sign_data_page.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/widgets/avatar_view.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/load_state_layout.h"
#include "ui/widgets/tap_area.h"
#include "xlsx_reader.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
using ListRows = QList<StatisticsResponseV3LessonMemberData>;

// Arguments for the hour list page. The end is the last whole second of 31 March, so the period
// covers the full month without touching 1 April.
QVariantMap listsMarchHours()
{
    return {{u"startDatetime"_s, QDateTime(QDate(2025, 3, 1), QTime(0, 0))},
            {u"endDatetime"_s, QDateTime(QDate(2025, 3, 31), QTime(23, 59, 59))}};
}

// The price page's keys are spelled startDateTime and endDateTime, unlike startDatetime above; map
// keys are case-sensitive, so the two argument maps cannot be swapped.
QVariantMap listsMarchPrices(int type, const QString &title)
{
    return {{u"title"_s, title}, {u"subTitle"_s, u"2025年03月"_s}, {u"type"_s, type},
            {u"startDateTime"_s, QDateTime(QDate(2025, 3, 1), QTime(0, 0))},
            {u"endDateTime"_s, QDateTime(QDate(2025, 3, 31), QTime(23, 59, 59))}};
}

// Reads what a page shows by label object name. An elided label gives its full text, so the result
// does not depend on how narrow the card is.
QStringList listsTexts(const QWidget *in, const QString &name)
{
    QStringList texts;
    // The search covers the whole widget tree, and the texts keep the order in which the labels
    // are found. The tests compare that order with the order of the records.
    for (const QLabel *label : in->findChildren<QLabel *>(name)) {
        if (const auto *elided = qobject_cast<const ElidedLabel *>(label))
            texts << elided->fullText();
        else
            texts << label->text();
    }
    return texts;
}

// One row of the hour reply, with each value sent as text. The hours stay a string so that a
// trailing zero, as in "12.50", can be followed to the screen.
QJsonObject listsHourRow(const QString &id, const QString &name, const QString &num, const QString &color)
{
    return {{u"member_id"_s, id}, {u"name"_s, name}, {u"num"_s, num}, {u"color"_s, color}};
}
} // namespace

// Each test prepares replies in one of two ways: script() answers a request to a path with a fixed
// reply, and otherwise the fake practice's data supplies the answer. The page is then built, which
// starts its load, and the test waits for the load state before reading labels by object name.
class TestStatisticsLists : public QObject {
    Q_OBJECT

    std::unique_ptr<StatisticsFixture> f;
    // Shared with the service locator, so the test can read the calls the pages made through it.
    std::shared_ptr<RecordingShareService> share;

private Q_SLOTS:
    // The share recorder is new for each test, which lets tests check for no calls or exactly one
    // without clearing it first.
    void init()
    {
        f = std::make_unique<StatisticsFixture>();
        share = std::make_shared<RecordingShareService>();
        ServiceLocator::instance().put<ShareService>(share);
    }
    // Pages are locals of the test functions, so they are already destroyed when the fixture goes.
    void cleanup() { f.reset(); }

    void avatarColours_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRgb>("colour");
        // Text that gives no usable colour falls back to one opaque grey. This row and the next
        // two cover no text, a zero and a word.
        QTest::newRow("empty") << u""_s << QRgb(0xFF94A3B8);
        QTest::newRow("zero") << u"0"_s << QRgb(0xFF94A3B8);
        QTest::newRow("a name") << u"red"_s << QRgb(0xFF94A3B8);
        // The decimal form of 0xFF2196F3, alpha included: 4278190080 for the opaque alpha byte
        // plus 2201331 for the red, green and blue bytes.
        QTest::newRow("decimal ARGB") << u"4280391411"_s << QRgb(0xFF2196F3);
        QTest::newRow("hex") << u"0xFF2196F3"_s << QRgb(0xFF2196F3);
        // This is 4280391411 plus 4294967296 (2 to the 32nd), so dropping everything above 32 bits
        // gives the same blue as the two rows above.
        QTest::newRow("low 32 bits") << u"8575358707"_s << QRgb(0xFF2196F3);
    }
    void avatarColours()
    {
        QFETCH(QString, text);
        QFETCH(QRgb, colour);
        // rgba() includes the alpha byte, so a colour that came out transparent would fail here
        // too.
        QCOMPARE(LessonHourListPageLogic::parseColor(text).rgba(), colour);
    }

    void hourListShowsRowsAsSentAndOpensAStudent()
    {
        const QString path = StatisticsService::allMemberStatisticsPath;
        // The second row has an empty name and colour "0", which exercises the fallbacks of a row
        // beside a normal one.
        f->service->script(path, TestService::envelope(QJsonArray{
            listsHourRow(u"7"_s, u"王小明"_s, u"12.50"_s, u"4280391411"_s), listsHourRow(u"8"_s, u""_s, u"3"_s, u"0"_s)}));
        StatisticsNavigator &routes = f->recordRoutes();
        LessonHourListPageWidget page(listsMarchHours());
        page.resize(960, 640);
        page.show();
        // The load finishes through the event loop, so the state is polled; the request body and
        // the labels are read only after it.
        QTRY_COMPARE(page.logic()->loadState(), LoadState::State_Success);
        // This list sends its period as milliseconds in a JSON number. Such values are far below 2
        // to the 53rd, so the trip through double loses nothing.
        const QJsonObject body = f->service->lastBody(path);
        QCOMPARE(qint64(body.value(u"startDatetime"_s).toDouble()),
                 QDateTime(QDate(2025, 3, 1), QTime(0, 0)).toMSecsSinceEpoch());
        // Reply order, and the hours exactly as sent.
        QCOMPARE(listsTexts(&page, u"lessonHourListNum"_s), QStringList({u"12.50"_s, u"3"_s}));
        // The empty name stays empty in the label; only the avatar below replaces it, with a
        // question mark.
        QCOMPARE(listsTexts(&page, u"lessonHourListName"_s), QStringList({u"王小明"_s, u""_s}));
        const QList<AvatarView *> avatars = page.findChildren<AvatarView *>(u"lessonHourListAvatar"_s);
        QCOMPARE(avatars.size(), 2);
        QCOMPARE(avatars.at(1)->initial(), u"?"_s);

        auto rows = page.findChildren<TapArea *>(u"lessonHourListRow"_s);
        QTest::mouseClick(rows.at(0), Qt::LeftButton);
        QCOMPARE(routes.lastRoute(), u"/MemberLessonRecordPage"_s);
        QCOMPARE(routes.lastArgs().value(u"memberId"_s).toString(), u"7"_s);
        // The hours travel on as the text of the reply, "12.50" and not 12.5, and the period
        // handed over is the one the page was opened with.
        QCOMPARE(routes.lastArgs().value(u"totalLessonHour"_s).toString(), u"12.50"_s);
        QCOMPARE(routes.lastArgs().value(u"startDatetime"_s).toDateTime(), QDateTime(QDate(2025, 3, 1), QTime(0, 0)));
    }

    // The request counts below run through the whole test: 1 is the failed first load, 2 the
    // reload by event, 3 the failed reload, 4 and 5 the overlapping pair.
    void hourListFailuresAndReloads()
    {
        const QString path = StatisticsService::allMemberStatisticsPath;
        f->service->script(path, TestService::failure(500, u"busy"_s));
        auto page = std::make_unique<LessonHourListPageWidget>(listsMarchHours());
        // A failed first load ends on the error view, not an endless spinner.
        QTRY_COMPARE(page->logic()->loadState(), LoadState::State_Error);
        // The failure is shown by the error view alone; no toast or other overlay event
        // accompanies it.
        QVERIFY(f->overlay->events.isEmpty());

        // The scripted failure has been used up, so the next request is answered from this data,
        // with one row for the one student.
        f->practice->data().attendances.append(
            FakePracticeApi::attendanceAt(QDateTime(QDate(2025, 3, 3), QTime(9, 0)), u"1"_s, u"王小明"_s, 2, 1));
        EventBus::bus().emit(Events::refreshStatistics);
        QTRY_COMPARE(page->logic()->loadState(), LoadState::State_Success);
        QCOMPARE(page->logic()->rows().size(), 1);

        // A failed reload keeps the rows; of two overlapping reloads only the later one counts.
        f->service->script(path, TestService::failure(500, u"busy"_s));
        EventBus::bus().emit(Events::refreshStatistics);
        // The rows look the same before and after a failed reload, so they cannot tell when it is
        // over. The test waits for the third request to arrive and then for none to be in flight.
        QTRY_COMPARE(f->service->countOf(path), 3);
        QTRY_COMPARE(RequestClient::instance().tutorRequestsInFlight(), 0);
        QCOMPARE(page->logic()->rows().size(), 1);
        // The earlier one's answer held until the later one's is in.
        TestService::Reply late = TestService::envelope(QJsonArray());
        // A held reply leaves its request open until releaseHeld(), which lets the test decide the
        // order in which the two answers come in.
        late.hold = true;
        f->service->script(path, late);
        // The first call meets the held empty list, the second the practice data with its one row.
        page->logic()->loadData();
        page->logic()->loadData();
        QTRY_COMPARE(f->service->countOf(path), 5);
        // One request still in flight means the later one has been answered and only the held one
        // is open.
        QTRY_COMPARE(RequestClient::instance().tutorRequestsInFlight(), 1);
        f->service->releaseHeld(path);
        QTRY_COMPARE(RequestClient::instance().tutorRequestsInFlight(), 0);
        // Had the earlier answer been applied, its empty list would have replaced the row and the
        // size would be 0.
        QCOMPARE(page->logic()->rows().size(), 1);

        // Closed, it no longer listens.
        page->close();
        EventBus::bus().emit(Events::refreshStatistics);
        // An absence cannot be polled for, so a stray request gets 50 ms to arrive. The page
        // object still exists here, which shows that closing alone ends the listening.
        QTest::qWait(50);
        QCOMPARE(f->service->countOf(path), 5);
    }

    void emptyHourListSaysSo()
    {
        if (Flavor::isGlobal())
            QSKIP("the texts checked are the simplified-Chinese ones");
        // Nothing is scripted and the practice has no attendances, so the load succeeds with no
        // rows and ends on the empty view, not the error view.
        LessonHourListPageWidget page(listsMarchHours());
        QTRY_COMPARE(page.logic()->loadState(), LoadState::State_Empty);
        QCOMPARE(listsTexts(&page, u"lessonHourListEmptyText"_s), QStringList{u"暂无课消数据"_s});
    }

    void priceListCardsAndBody()
    {
        if (Flavor::isGlobal())
            QSKIP("the texts checked are the simplified-Chinese ones");
        auto &payments = f->practice->data().payments;
        const qint64 day = QDateTime(QDate(2025, 3, 5), QTime(11, 0)).toMSecsSinceEpoch();
        // Three payments that differ in hours and price: 10 hours for 200, 2 hours for 0, and 0
        // hours with no price at all.
        payments.append(QJsonObject{{u"time"_s, day}, {u"price"_s, 200}, {u"lessonHour"_s, 10}, {u"name"_s, u"王小明"_s},
                                    {u"id"_s, u"P1"_s}, {u"remark"_s, u"春季"_s}});
        payments.append(QJsonObject{{u"time"_s, day}, {u"price"_s, 0}, {u"lessonHour"_s, 2}, {u"id"_s, u"P2"_s}});
        payments.append(QJsonObject{{u"time"_s, day}, {u"lessonHour"_s, 0}, {u"id"_s, u"P3"_s}});
        LessonPriceListPage page(listsMarchPrices(0, u"流水"_s));
        page.resize(960, 640);
        QTRY_COMPARE(page.logic()->loadState(), LoadState::State_Success);
        // The hours decide the type, not the price: 10 and 2 hours read 续费 although the second
        // costs 0, and 0 hours reads 退费.
        QCOMPARE(listsTexts(&page, u"lessonPriceType"_s), QStringList({u"续费"_s, u"续费"_s, u"退费"_s}));
        // Only the renewal without a price is a gift.
        QCOMPARE(page.findChildren<StatisticsBadge *>(u"lessonPriceGift"_s).size(), 1);
        // Renewals carry a plus sign and one decimal, a refund of no hours a bare 0. In the
        // amounts below, a missing price reads 0.0 元 just like a price of 0.
        QCOMPARE(listsTexts(&page, u"lessonPriceHours"_s), QStringList({u"+10.0"_s, u"+2.0"_s, u"0"_s}));
        QCOMPARE(listsTexts(&page, u"lessonPriceAmount"_s), QStringList({u"200.0 元"_s, u"0.0 元"_s, u"0.0 元"_s}));
        QCOMPARE(listsTexts(&page, u"lessonPriceSerial"_s).first(), u"编号：P1"_s);
        // Three cards but one text: a card whose record has no remark has no label of this name,
        // rather than an empty one.
        QCOMPARE(listsTexts(&page, u"lessonPriceRemark"_s), QStringList{u"春季"_s});
        QCOMPARE(LessonPriceListPage::getTypeColor(0.0, &page), AppThemeColors::of(&page).danger);

        // A second page on the same path. The body is read after its load because lastBody() would
        // otherwise still give the request of the first page.
        LessonPriceListPage refunds(listsMarchPrices(2, u"退费"_s));
        QTRY_COMPARE(refunds.logic()->loadState(), LoadState::State_Success);
        const QJsonObject body = f->service->lastBody(StatisticsService::paymentRecordsByTypePath);
        QCOMPARE(body.value(u"type"_s).toInt(), 2);
        // This endpoint takes its period as text to the second, where the hour list sends
        // milliseconds.
        QCOMPARE(body.value(u"startDatetime"_s).toString(), u"2025-03-01 00:00:00"_s);
        QCOMPARE(body.value(u"endDatetime"_s).toString(), u"2025-03-31 23:59:59"_s);
        // Of the three payments in the practice only one comes back for type 2.
        QCOMPARE(refunds.logic()->records().size(), 1);
    }

    void priceListEmptyAndFailed()
    {
        if (Flavor::isGlobal())
            QSKIP("the texts checked are the simplified-Chinese ones");
        LessonPriceListPage page(listsMarchPrices(1, u"收入"_s));
        QTRY_COMPARE(page.logic()->loadState(), LoadState::State_Empty);
        QCOMPARE(listsTexts(&page, u"lessonPriceEmptyText"_s), QStringList{u"暂无收入记录"_s});
        // Exporting an empty list leads to a single overlay event and never reaches the share
        // service.
        QTest::mouseClick(page.exportButton(), Qt::LeftButton);
        QTRY_COMPARE(f->overlay->events.size(), 1);
        QVERIFY(share->calls.isEmpty());

        const QString path = StatisticsService::paymentRecordsByTypePath;
        // A success code without a data field is a failed load. Treating it as an empty list would
        // tell the user there was no income when nothing is known.
        f->service->script(path, TestService::raw(200, R"({"code":0,"msg":"ok"})", "application/json"));
        // The reply has to be scripted before the page is built, because construction already
        // sends the request.
        LessonPriceListPage absent(listsMarchPrices(1, u"收入"_s));
        QTRY_COMPARE(absent.logic()->loadState(), LoadState::State_Error);
        f->service->script(path, TestService::failure(10020, u"expired"_s));
        LessonPriceListPage expired(listsMarchPrices(1, u"收入"_s));
        QTRY_COMPARE(expired.logic()->loadState(), LoadState::State_Error);
    }

    void attendanceRequestCardsAndWorkbook()
    {
        if (Flavor::isGlobal())
            QSKIP("the texts checked are the simplified-Chinese ones");
        auto &records = f->practice->data().attendances;
        const QDateTime at(QDate(2025, 3, 5), QTime(14, 30));
        QJsonObject leave = FakePracticeApi::attendanceAt(at, u"1"_s, u"王小明"_s, 2, 0, u"请假"_s);
        // The id has 19 digits, more than a double can hold exactly; passed through one, the final
        // 1 would be lost. It is followed below through the request and the opened lesson.
        leave.insert(u"lessonId"_s, u"1890000000000000001"_s);
        leave.insert(u"title"_s, u"钢琴"_s);
        records.append(leave);
        // The second record is a copy without a name, billed by subscription card and with a time
        // that cannot be parsed, so each of its fallbacks shows beside the normal card.
        QJsonObject subscribed = leave;
        subscribed.remove(u"memberName"_s);
        subscribed.insert(u"billingType"_s, 1);
        subscribed.insert(u"time"_s, u"soon"_s);
        records.append(subscribed);
        StatisticsResponseV3LessonMemberData row;
        // The same row goes in twice, so the request is expected to repeat the id rather than
        // merge duplicates.
        row.lessonId = 1890000000000000001LL;
        StatisticsNavigator &routes = f->recordRoutes();
        // The title holds a slash and spaces on purpose: it later becomes part of the workbook's
        // file name, where they must be gone.
        const QVariantMap args{{u"list"_s, QVariant::fromValue(ListRows{row, row})}, {u"title"_s, u"请假 / 3月"_s},
                               {u"subTitle"_s, u"2025年03月"_s}, {u"state"_s, 0}, {u"reason"_s, u"请假"_s},
                               {u"startDateTime"_s, QDateTime(QDate(2025, 3, 1), QTime(0, 0))},
                               {u"endDateTime"_s, QDateTime(QDate(2025, 3, 31), QTime(23, 59, 59))}};
        StudentSignDataPage page(args);
        page.resize(960, 640);
        page.show();
        QTRY_COMPARE(page.logic()->loadState(), LoadState::State_Success);
        const QJsonObject body = f->service->lastBody(StatisticsService::memberSignListPath);
        // The id survives as a 64-bit integer, once per row.
        QCOMPARE(body.value(u"lessonIds"_s).toArray(), (QJsonArray{1890000000000000001LL, 1890000000000000001LL}));
        QCOMPARE(body.value(u"state"_s).toInt(), 0);
        QCOMPARE(body.value(u"reason"_s).toString(), u"请假"_s);

        QCOMPARE(listsTexts(&page, u"studentSignName"_s), QStringList({u"学员: 王小明"_s, u"学员: 未知学员"_s}));
        // Both records carry 2 hours, but the subscribed one names its card instead of an amount.
        QCOMPARE(listsTexts(&page, u"studentSignBilling"_s), QStringList({u"2.0 课时"_s, u"走订阅卡"_s}));
        QCOMPARE(listsTexts(&page, u"studentSignStart"_s), QStringList({u"2025-03-05 14:30"_s, u"--"_s}));
        QCOMPARE(listsTexts(&page, u"studentSignReason"_s), QStringList({u"请假"_s, u"请假"_s}));

        const auto cards = page.findChildren<TapArea *>(u"studentSignCard"_s);
        // The card with the unreadable time is clicked, since it has no start to pass on: the
        // lesson still opens, with a null selectedDateTime.
        QTest::mouseClick(cards.at(1), Qt::LeftButton);
        QCOMPARE(routes.lastRoute(), u"/lessonDetailPage"_s);
        QCOMPARE(routes.lastArgs().value(u"lessonId"_s).toString(), u"1890000000000000001"_s);
        QVERIFY(routes.lastArgs().value(u"selectedDateTime"_s).isNull());
        QCOMPARE(routes.lastArgs().value(u"fromStatistics"_s).toBool(), true);

        QTest::mouseClick(page.exportButton(), Qt::LeftButton);
        QTRY_COMPARE(share->calls.size(), 1);
        const QString file = share->calls[0].files.value(0);
        // The name joins a fixed prefix, the cleaned title and the two dates: "请假 / 3月" becomes
        // 请假3月 and 1 to 31 March becomes 20250301_20250331.
        QCOMPARE(QFileInfo(file).fileName(), u"学员课消_请假3月_20250301_20250331.xlsx"_s);
        const XlsxReader book(file);
        QCOMPARE(book.sheetName(), u"学员课消"_s);
        // The column headings stand in row 5 and the students follow from row 6, in the order of
        // the cards.
        QCOMPARE(book.text(u"A5"_s), u"序号"_s);
        QCOMPARE(book.text(u"B6"_s), u"王小明"_s);
        QCOMPARE(book.text(u"D6"_s), u"2025-03-05 14:30"_s);
        // The sheet shows plain 2 where the card shows "2.0 课时".
        QCOMPARE(book.text(u"G6"_s), u"2"_s);
        QCOMPARE(book.text(u"H6"_s), u"请假"_s);
        QCOMPARE(book.text(u"B7"_s), u"未知学员"_s);
        // The workbook writes one dash for an unreadable time, the card two.
        QCOMPARE(book.text(u"D7"_s), u"-"_s);
        QCOMPARE(book.text(u"F7"_s), u"订阅卡"_s);
        QCOMPARE(book.text(u"G7"_s), u"不扣课时"_s);
    }

    // Asked without it, the list would lack that row's students: the usual failure instead.
    void aRowWithoutItsLessonFailsWithoutAsking()
    {
        StatisticsResponseV3LessonMemberData row;
        row.lessonId = 7;
        // lessonId stays unset here, while the row before it has a valid one; a single incomplete
        // row is enough to stop the whole request.
        StatisticsResponseV3LessonMemberData orphan;
        StudentSignDataPage page(QVariantMap{{u"list"_s, QVariant::fromValue(ListRows{row, orphan})}, {u"title"_s, u"已签到"_s},
                                             {u"subTitle"_s, u"x"_s}, {u"state"_s, 1}});
        QTRY_COMPARE(page.logic()->loadState(), LoadState::State_Error);
        QCOMPARE(f->overlay->errors(), QStringList{ApiException::unknownException()});
        QCOMPARE(f->service->countOf(StatisticsService::memberSignListPath), 0);
    }

    void attendanceAllCounterAndEmptyReply()
    {
        if (Flavor::isGlobal())
            QSKIP("the texts checked are the simplified-Chinese ones");
        // Opened without a list, and with state and reason given as null, the page asks for all
        // attendance of the period.
        StudentSignDataPage page(QVariantMap{{u"title"_s, u"签到数据"_s}, {u"subTitle"_s, u"x"_s}, {u"state"_s, QVariant()},
                                             {u"reason"_s, QVariant()}});
        QTRY_COMPARE(page.logic()->loadState(), LoadState::State_Empty);
        const QJsonObject body = f->service->lastBody(StatisticsService::memberSignListPath);
        // isNull() is false for a key that is absent, so this also proves that the three keys are
        // sent with an explicit null.
        QVERIFY(body.value(u"lessonIds"_s).isNull() && body.value(u"state"_s).isNull() && body.value(u"reason"_s).isNull());
        QStringList shown;
        // Only the view now on screen is searched, so a text on another state's view cannot
        // satisfy the check.
        for (const QLabel *label : page.body()->currentView()->findChildren<QLabel *>())
            shown << label->text();
        QVERIFY2(shown.contains(u"暂无数据"_s), qPrintable(shown.join(u'|')));
        QTest::mouseClick(page.exportButton(), Qt::LeftButton);
        QTRY_COMPARE(f->overlay->events, QStringList{u"toast:当前时间段没有学员课消可导出"_s});
    }

    // A list that did not load (refused, or a reply whose data is no list) is no empty list:
    // the failure is told and the page offers 重试, which loads it.
    void attendanceFailureIsToldWithARetry_data()
    {
        QTest::addColumn<TestService::Reply>("reply");
        QTest::addColumn<QString>("told");
        // A refusal is told in the server's own words, while a reply with null data has none to
        // offer and gets the general error text.
        QTest::newRow("refused") << TestService::failure(500, u"服务繁忙"_s) << u"服务繁忙"_s;
        QTest::newRow("data null") << TestService::envelope(QJsonValue::Null) << L()->errorUnknown();
    }
    void attendanceFailureIsToldWithARetry()
    {
        QFETCH(TestService::Reply, reply);
        QFETCH(QString, told);
        f->service->script(StatisticsService::memberSignListPath, reply);
        StudentSignDataPage page(QVariantMap{{u"title"_s, u"已签到"_s}, {u"subTitle"_s, u"x"_s}, {u"state"_s, 1}});
        QTRY_COMPARE(page.logic()->loadState(), LoadState::State_Error);
        // The message may come as an error or as another overlay event; either counts, as long as
        // the text is there.
        QTRY_VERIFY(f->overlay->errors().contains(told) || f->overlay->events.join(u'|').contains(told));
        QVERIFY(page.logic()->records().isEmpty());
        auto *retry = page.findChild<QPushButton *>(u"loadStateRetry"_s);
        QVERIFY(retry);
        retry->click();
        // Right after the click the state may still be the old error or already loading, so the
        // test waits for both to pass. The scripted reply is used up, and the retry gets a normal
        // answer.
        QTRY_VERIFY(page.logic()->loadState() != LoadState::State_Error && page.logic()->loadState() != LoadState::State_Loading);
        QCOMPARE(f->service->countOf(StatisticsService::memberSignListPath), 2);
    }

    void attendanceFileNames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("safe");
        // The slash, colon, space, asterisk and question mark drop out and nothing takes their
        // place, so the letters close up to ABCD.
        QTest::newRow("kept in order") << u"A/B:C *D?"_s << u"ABCD"_s;
        // Only forbidden characters and spaces: all are removed, and the fallback word keeps the
        // file name from having an empty part.
        QTest::newRow("nothing left") << u" \\/:*?\"<>| "_s << u"明细"_s;
    }
    void attendanceFileNames()
    {
        if (Flavor::isGlobal())
            QSKIP("the fallback checked is the simplified-Chinese one");
        QFETCH(QString, title);
        QFETCH(QString, safe);
        QCOMPARE(StudentSignExcelExport::safeFileName(title), safe);
        QCOMPARE(StudentSignExcelExport::fileName(title, QDate(2025, 1, 2), QDate(2025, 12, 31)),
                 u"学员课消_"_s + safe + u"_20250102_20251231.xlsx"_s);
    }
};

// The class with Q_OBJECT is declared in this .cpp, so its moc output has to be included here,
// after the class.
KESTROVA_TEST_MAIN(TestStatisticsLists)
#include "tst_statistics_lists.moc"
