// A student's lesson records through their route against the loopback service: pages until
// an empty one, a period at once with its reloads, the cards' texts, failures and retries,
// and what a card and the export open.
#include "test_registry.h"
#include "test_env.h"
#include "student_lessons_fixture.h"
#include "core/app/flavor.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/service/member_lesson_service.h"
#include "ui/member_lesson_record/member_lesson_record_card.h"
#include "ui/member_lesson_record/member_lesson_record_logic.h"
#include "ui/member_lesson_record/member_lesson_record_page.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/widgets/load_state_layout.h"
#include "ui/widgets/refresh_list.h"

#include <QScrollArea>
#include <QScrollBar>

using namespace Qt::StringLiterals;

// A namespace of its own keeps the fixture's names out of the other files of the batch.
namespace MemberLessonRecordPageTests {
using LessonWindow::click;
using LessonWindow::panelPage;
using StudentLessonsUi::child;
using StudentLessonsUi::text;

// Most tests store lessons or scripted replies in the fixture, open the page by its route, then
// compare three sides: the widgets, the page's logic and the requests the service received. The
// arguments choose the mode. Without an end date the page loads in pages of ten and ignores the
// statistics event; with both dates it makes one range request and reloads on that event. Tests
// that check navigation swap the registered RouteNavigator for a recording one.
class TestMemberLessonRecordPage : public QObject {
    Q_OBJECT
private:
    // Built anew in init(), so request counts and stored lessons start from nothing in each test.
    std::unique_ptr<StudentLessonsFixture> f;
    // The task returned by the push is kept here because the page stays open after open() returns.
    // It comes from the fixture's navigator, so it has to go before the fixture does.
    std::unique_ptr<QCoro::Task<QVariant>> pending;

    // Pushes the route and polls until the page is in the panel and its logic has left the loading
    // state. An error or an empty result also ends the wait, so callers check the outcome
    // themselves. A timeout gives nullptr, which callers catch with QVERIFY. With waitForLoad
    // false it returns once the page exists, so its look before the first reply can be checked.
    MemberLessonRecordPage *open(const QVariantMap &arguments, bool waitForLoad = true)
    {
        pending = std::make_unique<QCoro::Task<QVariant>>(f->navigator->push(u"/MemberLessonRecordPage"_s, arguments));
        MemberLessonRecordPage *page = nullptr;
        // The page is looked up again on each poll, as it may not be in the panel yet when the
        // push returns.
        if (!QTest::qWaitFor([&] {
                page = panelPage<MemberLessonRecordPage>(*f->window);
                return page && (!waitForLoad || page->logic()->loadState() != LoadState::State_Loading);
            }, TestEnv::stateWaitMs))
            return nullptr;
        // Runs the events already queued, so the caller reads the widgets after they were handled.
        if (waitForLoad)
            QCoreApplication::processEvents();
        return page;
    }
    // The records listed, their cards made or not (only those near the view are).
    static int cardCount(MemberLessonRecordPage *page) { return page->list()->lazyRows()->count(); }
    // n signed lessons of the student, a day apart, the latest 2024-05-30 10:00.
    void addPast(const QString &memberId, int n)
    {
        // The last argument is false for i = 0, 3, 6 and so on, and true otherwise. With n = 5,
        // titles 1 and 4 are unsigned and 2, 3 and 5 are signed.
        for (int i = 0; i < n; ++i)
            f->lessonOf(memberId, QDateTime(QDate(2024, 5, 30).addDays(-i), QTime(10, 0)), u"钢琴 %1"_s.arg(i + 1),
                        i % 3 != 0);
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<StudentLessonsFixture>();
        // The fake's present is set after the latest lesson addPast() makes, so all of those lie
        // in the past whatever the machine's date is.
        f->studentLessons->setNow(QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
    }
    void cleanup()
    {
        // The task goes first, while the navigator it came from still exists.
        pending.reset();
        f.reset();
    }

    void pagesLoadUntilTheFirstEmptyPage()
    {
        // With ten to a page, 23 records come as 10, 10 and 3, and the fourth page is the empty
        // one.
        addPast(u"m1"_s, 23);
        // Another student's lesson: if the member filter were lost, the total below would be 24.
        f->lessonOf(u"m2"_s, QDateTime(QDate(2024, 5, 1), QTime(9, 0)), u"别人的课"_s);
        // Only a start: the whole history, page by page.
        MemberLessonRecordPage *page = open({{u"memberId"_s, u"m1"_s}, {u"memberName"_s, u"小明"_s},
                                             {u"startDatetime"_s, QDateTime(QDate(2024, 3, 1), QTime(0, 0))}},
                                            false);
        QVERIFY(page);
        // A start date alone does not make a period: the page stays in paged mode and does not
        // listen for the statistics event.
        QVERIFY(page->logic()->isPaged());
        QVERIFY(!page->logic()->listensToStatistics());
        // This can be seen only because open() did not wait for the load; the total in the
        // subtitle is still zero. The text checks are limited to the non-global flavor, whose
        // wording they hold.
        if (!Flavor::isGlobal())
            QCOMPARE(text(page, u"appBarSubtitle"_s), u"共 0 条记录"_s);
        QTRY_COMPARE(cardCount(page), 10);
        QCOMPARE(text(page, u"appBarTitle"_s), u"小明"_s);
        // After a full page nothing more is fetched by itself; the footer waits for a click.
        QCOMPARE(page->list()->footer(), RefreshList::Footer::idle);
        click(child<QPushButton>(page, u"refreshListMore"_s));
        QTRY_COMPARE(cardCount(page), 20);
        if (!Flavor::isGlobal())
            QCOMPARE(text(page, u"refreshListMore"_s), u"加载更多"_s);
        click(child<QPushButton>(page, u"refreshListMore"_s));
        // This click brings the short page of three, and the request for page 4 follows without
        // another click.
        QTRY_COMPARE(cardCount(page), 23);
        // Only the empty page ends the list; after a short one it is asked for at once, so the
        // footer never offers more once everything is there.
        QTRY_COMPARE(page->list()->footer(), RefreshList::Footer::noMore);
        const QList<TestService::Request> asked = f->service->requestsTo(MemberLessonService::recordPagePath);
        // Two clicks and four requests: page 1 on opening, 2 and 3 by click, 4 by itself after the
        // short page.
        QCOMPARE(asked.size(), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(asked[i].query.queryItemValue(u"page"_s), QString::number(i + 1));
            QCOMPARE(asked[i].query.queryItemValue(u"limit"_s), u"10"_s);
            QCOMPARE(asked[i].query.queryItemValue(u"memberId"_s), u"m1"_s);
        }
        QCOMPARE(f->service->countOf(MemberLessonService::recordRangePath), 0);
        // Signed are the lessons not a multiple of three from the latest: 15 of 23.
        QCOMPARE(text(page, u"summaryAll"_s), u"23"_s);
        QCOMPARE(text(page, u"summarySigned"_s), u"15"_s);
        QCOMPARE(text(page, u"summaryUnsigned"_s), u"8"_s);
        if (!Flavor::isGlobal()) {
            QCOMPARE(text(page, u"refreshListEnd"_s), u"— 已加载全部 —"_s);
            QCOMPARE(text(page, u"appBarSubtitle"_s), u"共 23 条记录"_s);
        }
        // The detail opens with the record's start, not waited for.
        RecordingNavigator recording;
        // The recorder lives on the stack, so the shared pointer gets a deleter that does nothing.
        // It must be taken out of the locator before the test returns, or the locator would keep a
        // dangling pointer.
        ServiceLocator::instance().put<RouteNavigator>(std::shared_ptr<RouteNavigator>(&recording, [](RouteNavigator *) {}));
        // The second card belongs to the lesson made with i = 1, which is why the start expected
        // below is 29 May.
        click(page->findChildren<MemberLessonRecordCard *>().at(1));
        QCOMPARE(recording.pushed.size(), 1);
        QCOMPARE(recording.pushed[0].first, u"/lessonDetailPage"_s);
        const QVariantMap detail = recording.pushed[0].second;
        QCOMPARE(detail.value(u"lessonId"_s).toString(), page->logic()->records().at(1).id.value());
        QCOMPARE(detail.value(u"selectedDateTime"_s).toDateTime(), QDateTime(QDate(2024, 5, 29), QTime(10, 0)));
        QCOMPARE(detail.value(u"fromStatistics"_s).toBool(), false);
        // The export gets no dates in this mode.
        click(child<QPushButton>(page, u"memberLessonRecordExport"_s));
        QCOMPARE(recording.pushed.size(), 2);
        QCOMPARE(recording.pushed[1].first, u"/ExportLessonPage"_s);
        // Comparing the whole key list also catches extra arguments: the start date this page was
        // opened with must not be handed on.
        QCOMPARE(keysOf(QJsonObject::fromVariantMap(recording.pushed[1].second)),
                 (QStringList{u"memberId"_s, u"memberName"_s}));
        ServiceLocator::instance().remove<RouteNavigator>();
    }

    void aLongPeriodMakesCardsNearTheViewAndAReloadKeepsTheTappedRowRight()
    {
        // Maps each title to its lesson's id, so that the id expected from a tap can be found from
        // the text on the card alone.
        QHash<QString, QString> idOfTitle;
        for (int i = 0; i < 300; ++i) {
            const QString title = u"钢琴 %1"_s.arg(i + 1);
            // The oldest lesson, i = 299, falls on 5 August 2023, so all 300 lie inside the period
            // asked for below.
            idOfTitle.insert(title, f->lessonOf(u"m1"_s, QDateTime(QDate(2024, 5, 30).addDays(-i), QTime(10, 0)), title));
        }
        MemberLessonRecordPage *page = open({{u"memberId"_s, u"m1"_s}, {u"memberName"_s, u"小明"_s},
                                             {u"startDatetime"_s, QDateTime(QDate(2023, 6, 1), QTime(0, 0))},
                                             {u"endDatetime"_s, QDateTime(QDate(2024, 5, 31), QTime(23, 59, 59))}});
        QVERIFY(page);
        QCOMPARE(cardCount(page), 300);
        // Far fewer card widgets than records must exist: more than 3 proves that the view is
        // filled, fewer than 40 that the rest of the 300 were not made.
        QTRY_VERIFY(page->findChildren<MemberLessonRecordCard *>().size() > 3);
        QVERIFY(page->findChildren<MemberLessonRecordCard *>().size() < 40);

        QScrollBar *bar = page->list()->scrollArea()->verticalScrollBar();
        // The scroll range has to have grown before the bar is moved, because a scroll bar clamps
        // its value to the current maximum.
        QTRY_VERIFY(bar->maximum() > 10000);
        bar->setValue(bar->maximum() / 2);
        QWidget *viewport = page->list()->scrollArea()->viewport();
        // The card at the middle of the view, or just below it where the middle is between two.
        const auto cardAtMiddle = [&]() -> MemberLessonRecordCard * {
            // Probes downwards in steps of 4 pixels. childAt() gives the innermost widget, often a
            // label, so the parents are climbed until a card is met. A point in a gap climbs to
            // nothing and the next one is tried; nullptr means no card was found down to the lower
            // edge.
            for (int y = viewport->height() / 2; y < viewport->height(); y += 4) {
                QWidget *at = viewport->childAt(viewport->width() / 2, y);
                while (at && !qobject_cast<MemberLessonRecordCard *>(at))
                    at = at->parentWidget();
                if (at)
                    return qobject_cast<MemberLessonRecordCard *>(at);
            }
            return nullptr;
        };
        // Cards at the new position may be made only after the scroll, so the test waits for one
        // to appear there.
        QTRY_VERIFY(cardAtMiddle());
        const int value = bar->value();

        // A lesson added on top: the reload keeps the place, and a tap opens the lesson its card shows.
        f->lessonOf(u"m1"_s, QDateTime(QDate(2024, 5, 31), QTime(9, 0)), u"新的课"_s);
        EventBus::bus().emit(Events::refreshStatistics);
        QTRY_COMPARE(cardCount(page), 301);
        // The offset stays while one row is added above, so the older records each move down a
        // row. A card still tied to its former record or index would now open the wrong lesson.
        QCOMPARE(bar->value(), value);
        RecordingNavigator recording;
        ServiceLocator::instance().put<RouteNavigator>(std::shared_ptr<RouteNavigator>(&recording, [](RouteNavigator *) {}));
        MemberLessonRecordCard *card = cardAtMiddle();
        QVERIFY(card);
        const QString title = text(card, u"recordTitle"_s);
        click(card);
        // value(0) gives a default pair if nothing was pushed, so a missing push fails the
        // comparison instead of reading out of range.
        QCOMPARE(recording.pushed.value(0).second.value(u"lessonId"_s).toString(), idOfTitle.value(title));
        // An unknown title would give an empty id, which could equal an empty lessonId in the line
        // above; this rules that out.
        QVERIFY(!idOfTitle.value(title).isEmpty());
        ServiceLocator::instance().remove<RouteNavigator>();
    }

    void aPeriodLoadsAtOnceAndReloadsWithLessonChanges()
    {
        addPast(u"m1"_s, 5);
        // One day before the period's start, so it must stay out of the five cards expected.
        f->lessonOf(u"m1"_s, QDateTime(QDate(2024, 4, 30), QTime(9, 0)), u"四月的课"_s);
        const QDateTime start(QDate(2024, 5, 1), QTime(0, 0));
        const QDateTime end(QDate(2024, 5, 31), QTime(23, 59, 59));
        MemberLessonRecordPage *page = open({{u"memberId"_s, u"m1"_s}, {u"memberName"_s, u"小明"_s},
                                             {u"startDatetime"_s, start}, {u"endDatetime"_s, end},
                                             {u"totalLessonHour"_s, 5}});
        QVERIFY(page);
        QCOMPARE(cardCount(page), 5);
        // A period arrives in one reply, so there is no next page for the footer to offer.
        QCOMPARE(page->list()->footer(), RefreshList::Footer::hidden);
        QVERIFY(page->logic()->listensToStatistics());
        QCOMPARE(f->service->countOf(MemberLessonService::recordPagePath), 0);
        const QJsonObject body = f->service->lastBody(MemberLessonService::recordRangePath);
        QCOMPARE(body.value(u"memberId"_s).toString(), u"m1"_s);
        // Both bounds travel as milliseconds since the epoch.
        QCOMPARE(body.value(u"startDateTime"_s).toInteger(), start.toMSecsSinceEpoch());
        QCOMPARE(body.value(u"endDateTime"_s).toInteger(), end.toMSecsSinceEpoch());
        if (!Flavor::isGlobal())
            QCOMPARE(text(page, u"appBarSubtitle"_s), u"2024-05-01 至 2024-05-31"_s);
        // Two changes in a row: two reloads, whose replies replace the list, never add to it.
        f->lessonOf(u"m1"_s, QDateTime(QDate(2024, 5, 31), QTime(9, 0)), u"新的课"_s);
        // The second event comes before the first reload can have been answered. One request from
        // opening plus two reloads makes 3, and the list must end at 6 records: the five of May
        // and the new one.
        EventBus::bus().emit(Events::refreshStatistics);
        EventBus::bus().emit(Events::refreshStatistics);
        QTRY_COMPARE(f->service->countOf(MemberLessonService::recordRangePath), 3);
        // The third request may have been counted before its reply was applied, so the cards are
        // checked only once refreshing has ended.
        QTRY_VERIFY(!page->logic()->isRefreshing());
        QCOMPARE(cardCount(page), 6);
        QCOMPARE(text(page, u"summaryAll"_s), u"6"_s);

        RecordingNavigator recording;
        ServiceLocator::instance().put<RouteNavigator>(std::shared_ptr<RouteNavigator>(&recording, [](RouteNavigator *) {}));
        click(page->findChildren<MemberLessonRecordCard *>().at(0));
        // In period mode the detail is told that it was opened from statistics; the paged mode
        // passes false.
        QCOMPARE(recording.pushed.value(0).second.value(u"fromStatistics"_s).toBool(), true);
        click(child<QPushButton>(page, u"memberLessonRecordExport"_s));
        // Here the export does get both dates, unlike in the paged mode.
        const QVariantMap exported = recording.pushed.value(1).second;
        QCOMPARE(exported.value(u"startDateTime"_s).toDateTime(), start);
        QCOMPARE(exported.value(u"endDateTime"_s).toDateTime(), end);
        QCOMPARE(exported.value(u"memberName"_s).toString(), u"小明"_s);
        ServiceLocator::instance().remove<RouteNavigator>();

        // Closed, it hears no more changes.
        page->close();
        QTRY_VERIFY(!panelPage<MemberLessonRecordPage>(*f->window));
        // The logic must have left the locator before the event is sent, or it could still be
        // listening.
        QTRY_VERIFY(!locate<MemberLessonRecordLogic>());
        EventBus::bus().emit(Events::refreshStatistics);
        // Nothing signals a request that does not happen, so a short wait gives an unwanted one
        // time to be counted.
        QTest::qWait(50);
        QCOMPARE(f->service->countOf(MemberLessonService::recordRangePath), 3);
    }

    // State 1 shows what was charged, the other states tested here show the reason for absence.
    void billingTexts_data()
    {
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<QString>("billing");
        QTest::newRow("hours") << QJsonObject{{u"state"_s, 1}, {u"reduceHour"_s, 2}} << u"-2.0 课时"_s;
        QTest::newRow("half hours") << QJsonObject{{u"state"_s, 1}, {u"reduceHour"_s, 1.5}} << u"-1.5 课时"_s;
        // 0.25 is exact in binary, so formatting that rounds ties to even would give 0.2; the text
        // expected is 0.3.
        QTest::newRow("a half of a tenth rounds away") << QJsonObject{{u"state"_s, 1}, {u"reduceHour"_s, 0.25}}
                                                       << u"-0.3 课时"_s;
        // A missing reduceHour counts as zero and still keeps the minus sign.
        QTest::newRow("no hours") << QJsonObject{{u"state"_s, 1}} << u"-0.0 课时"_s;
        // Billing type 1 replaces the amount altogether, even though an hour is given.
        QTest::newRow("subscription") << QJsonObject{{u"state"_s, 1}, {u"billingType"_s, 1}, {u"reduceHour"_s, 1}}
                                      << u"订阅"_s;
        QTest::newRow("leave") << QJsonObject{{u"state"_s, 0}, {u"reason"_s, u"请假"_s}} << u"原因：请假"_s;
        QTest::newRow("no reason") << QJsonObject{{u"state"_s, 0}} << u"原因：无"_s;
        // An empty reason is not a missing one: only the missing one gets the word for none.
        QTest::newRow("empty reason") << QJsonObject{{u"state"_s, 2}, {u"reason"_s, u""_s}} << u"原因："_s;
    }
    void billingTexts()
    {
        if (Flavor::isGlobal())
            QSKIP("the texts checked are the simplified-Chinese ones");
        QFETCH(QJsonObject, record);
        QFETCH(QString, billing);
        QCOMPARE(MemberLessonRecordCard::billingText(LessonRecordEntity::fromJson(record)), billing);
    }

    void cardsShowBadgeStripeAndTitle()
    {
        // The color literal is larger than an int can hold, so it is cast to qint64 and stays
        // positive in the JSON. The second record leaves out title, color and times to show what a
        // card does without them.
        QJsonArray replies{QJsonObject{{u"id"_s, u"a"_s}, {u"title"_s, u"钢琴"_s}, {u"color"_s, qint64(0xFFE91E63)},
                                       {u"startTime"_s, QDateTime(QDate(2024, 5, 15), QTime(15, 0)).toMSecsSinceEpoch()},
                                       {u"endTime"_s, QDateTime(QDate(2024, 5, 15), QTime(16, 0)).toMSecsSinceEpoch()},
                                       {u"state"_s, 1}, {u"reduceHour"_s, 2}},
                           QJsonObject{{u"id"_s, u"b"_s}, {u"state"_s, 0}, {u"reason"_s, u"请假"_s}}};
        f->service->script(MemberLessonService::recordPagePath, TestService::envelope(replies));
        MemberLessonRecordPage *page = open({{u"memberId"_s, u"m1"_s}, {u"memberName"_s, u"小明"_s}});
        QVERIFY(page);
        const auto cards = page->findChildren<MemberLessonRecordCard *>();
        QCOMPARE(cards.size(), 2);
        QCOMPARE(cards[0]->stripeColor(), QColor::fromRgba(0xFFE91E63));
        // Without a color of its own the stripe takes the theme's primary color.
        QCOMPARE(cards[1]->stripeColor(), AppThemeColors::current().primary);
        QCOMPARE(text(cards[0], u"recordTitle"_s), u"钢琴"_s);
        QCOMPARE(text(cards[1], u"recordTitle"_s), QString());
        // The expected text comes from the entity's own method, so this checks that the card shows
        // it, not how it is formatted.
        QCOMPARE(text(cards[0], u"recordTime"_s), LessonRecordEntity::fromJson(replies[0].toObject()).getLessonRecordTimeStr());
        if (!Flavor::isGlobal()) {
            QCOMPARE(text(cards[0], u"recordBadge"_s), u"已签到"_s);
            QCOMPARE(text(cards[1], u"recordBadge"_s), u"未签到"_s);
            // The amount and its unit are separate labels; joined they must equal the text
            // billingText() gives for two hours.
            QCOMPARE(text(cards[0], u"recordBilling"_s) + text(cards[0], u"recordBillingUnit"_s), u"-2.0 课时"_s);
            QCOMPARE(text(cards[1], u"recordBilling"_s), u"原因：请假"_s);
        }
        QCOMPARE(text(page, u"summarySigned"_s), u"1"_s);
        QCOMPARE(text(page, u"summaryUnsigned"_s), u"1"_s);
    }

    // The very first page is the empty one here, so the page leaves loading for the empty state,
    // and the summary shows zeros instead of blanks.
    void anEmptyHistoryShowsTheEmptyView()
    {
        MemberLessonRecordPage *page = open({{u"memberId"_s, u"m1"_s}, {u"memberName"_s, u"小明"_s}});
        QVERIFY(page);
        auto *body = page->findChild<LoadStateLayout *>();
        QCOMPARE(body->state(), LoadState::State_Empty);
        if (!Flavor::isGlobal())
            QCOMPARE(text(page, u"memberLessonRecordEmptyText"_s), u"该学员暂无上课记录"_s);
        QCOMPARE(text(page, u"summaryAll"_s), u"0"_s);
        QCOMPARE(text(page, u"summarySigned"_s), u"0"_s);
        QCOMPARE(text(page, u"summaryUnsigned"_s), u"0"_s);
    }

    void failuresOfferARetry()
    {
        addPast(u"m1"_s, 15);
        // A failed first load shows the error view, whose retry loads.
        f->service->script(MemberLessonService::recordPagePath, TestService::failure(500, u"服务繁忙"_s));
        MemberLessonRecordPage *page = open({{u"memberId"_s, u"m1"_s}, {u"memberName"_s, u"小明"_s}});
        QVERIFY(page);
        auto *body = page->findChild<LoadStateLayout *>();
        QCOMPARE(body->state(), LoadState::State_Error);
        // The scripted failure answered one request only, so the retry gets the ten stored records
        // of page 1.
        click(page->findChild<QPushButton *>(u"loadStateRetry"_s));
        QTRY_COMPARE(cardCount(page), 10);
        QCOMPARE(body->state(), LoadState::State_Success);
        // A failed page keeps the list and is asked for again.
        f->service->script(MemberLessonService::recordPagePath, TestService::failure(500, u"服务繁忙"_s));
        click(child<QPushButton>(page, u"refreshListMore"_s));
        QTRY_COMPARE(page->list()->footer(), RefreshList::Footer::failed);
        QCOMPARE(cardCount(page), 10);
        if (!Flavor::isGlobal())
            QCOMPARE(text(page, u"refreshListRetry"_s), u"加载失败，点击重试"_s);
        click(child<QPushButton>(page, u"refreshListRetry"_s));
        QTRY_COMPARE(cardCount(page), 15);
        QTRY_COMPARE(page->list()->footer(), RefreshList::Footer::noMore);
        QStringList pages;
        for (const TestService::Request &asked : f->service->requestsTo(MemberLessonService::recordPagePath))
            pages << asked.query.queryItemValue(u"page"_s);
        // A failure does not move the page number on: 1 fails and is repeated, 2 fails and is
        // repeated with the last five records, then the short page leads to the empty page 3.
        QCOMPARE(pages, (QStringList{u"1"_s, u"1"_s, u"2"_s, u"2"_s, u"3"_s}));
    }

    // A next-page request is overtaken by a refresh. Its reply, arriving afterwards, must change
    // neither the list nor the page number.
    void aPageAskedForBeforeARefreshIsDropped()
    {
        addPast(u"m1"_s, 15);
        MemberLessonRecordPage *page = open({{u"memberId"_s, u"m1"_s}, {u"memberName"_s, u"小明"_s}});
        QVERIFY(page);
        QCOMPARE(cardCount(page), 10);
        TestService::Reply late = TestService::envelope(QJsonArray{QJsonObject{{u"id"_s, u"late"_s}, {u"state"_s, 1}}});
        // The service keeps this reply back until releaseHeld() is called, which fixes the order
        // of the two answers.
        late.hold = true;
        f->service->script(MemberLessonService::recordPagePath, late);
        click(child<QPushButton>(page, u"refreshListMore"_s));
        // The refresh may start only when the next-page request has reached the service; otherwise
        // the refresh could take the scripted reply.
        QTRY_COMPARE(f->service->heldCount(), 1);
        page->logic()->onRefresh();
        QTRY_VERIFY(!page->logic()->isRefreshing());
        f->service->releaseHeld();
        QTest::qWait(100);
        // Had the late record been added, there would be 11 cards.
        QCOMPARE(cardCount(page), 10);
        // After the refreshed page 1 the next page to ask for is 2, and the click below brings its
        // five records.
        QCOMPARE(page->logic()->page(), 2);
        QCOMPARE(page->list()->footer(), RefreshList::Footer::idle);
        click(child<QPushButton>(page, u"refreshListMore"_s));
        QTRY_COMPARE(cardCount(page), 15);
    }
};

} // namespace MemberLessonRecordPageTests
using MemberLessonRecordPageTests::TestMemberLessonRecordPage;

// The macro takes the class by its plain name, which the using declaration above brings out of the
// namespace. The moc include after it is needed because a Q_OBJECT class is defined in a source
// file.
KESTROVA_TEST_MAIN(TestMemberLessonRecordPage)
#include "tst_member_lesson_record_page.moc"
