// A student's coming lessons against the loopback service: the three-month window, pages
// while more follow, each occurrence once, day headers, cards, the error view and the reload
// after the lesson detail.
#include "test_registry.h"
#include "test_env.h"
#include "student_lessons_fixture.h"
#include "core/app/flavor.h"
#include "core/l10n/app_localizations.h"
#include "core/service/member_lesson_service.h"
#include "core/util/schedule_name_formatter.h"
#include "ui/member_upcoming_lesson/member_upcoming_lesson_card.h"
#include "ui/member_upcoming_lesson/member_upcoming_lesson_logic.h"
#include "ui/member_upcoming_lesson/member_upcoming_lesson_page.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/widgets/refresh_list.h"

using namespace Qt::StringLiterals;

// A namespace of its own keeps the fixture's names out of the other files of the batch.
namespace MemberUpcomingLessonPageTests {
using LessonWindow::click;
using StudentLessonsUi::child;
using StudentLessonsUi::text;
using StudentLessonsUi::texts;

namespace {
// Saturday 30 November 2024, 10:15.
QDateTime upcomingNow()
{
    // Three months on would be 30 February, so this date makes the default window depend on the
    // clamping to the month's end.
    return QDateTime(QDate(2024, 11, 30), QTime(10, 15));
}

// An occurrence of one hour with only the basic fields; tests add or remove keys to make the
// special cases.
QJsonObject upcomingOccurrence(const QString &id, const QDateTime &start, const QString &title = u"钢琴"_s)
{
    return {{u"lessonId"_s, id},
            {u"title"_s, title},
            {u"startTime"_s, start.toMSecsSinceEpoch()},
            {u"endTime"_s, start.addSecs(3600).toMSecsSinceEpoch()}};
}

// hasMore is a QJsonValue and not a bool so that a test can also send a value of the wrong type.
TestService::Reply upcomingReply(const QJsonArray &list, const QJsonValue &hasMore)
{
    return TestService::envelope(QJsonObject{{u"list"_s, list}, {u"hasMore"_s, hasMore}});
}
} // namespace

// The page is built directly instead of through a route, with a clock the tests control, since the
// window it asks for starts at that clock's time. Scripted replies are used up in order, one per
// request; after them the fixture's service answers from its stored lessons.
class TestMemberUpcomingLessonPage : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<StudentLessonsFixture> f;
    // Declared before the page, so it is destroyed after it. The page reads it again on later
    // reloads, as a change made here while the page is open shows in the next window.
    FixedClock clock{upcomingNow().toMSecsSinceEpoch()};
    std::unique_ptr<MemberUpcomingLessonPage> page;

    // Builds and shows the page, then polls until the first load is over, whether with lessons,
    // empty or failed. A timeout gives nullptr. The member keeps ownership; the pointer returned
    // is only for checks.
    MemberUpcomingLessonPage *open(const QVariantMap &arguments = {{u"memberId"_s, u"m1"_s}, {u"memberName"_s, u"小明"_s}})
    {
        page = std::make_unique<MemberUpcomingLessonPage>(arguments, clock);
        page->resize(960, 640);
        page->show();
        if (!QTest::qWaitFor([&] { return page->logic()->loadState() != LoadState::State_Loading; },
                             TestEnv::stateWaitMs))
            return nullptr;
        QCoreApplication::processEvents();
        return page.get();
    }
    // Counts the card widgets that exist, not the lessons held by the logic.
    int cardCount() const { return int(page->findChildren<MemberUpcomingLessonCard *>().size()); }
    // Requests for coming lessons since init(), as the fixture is new for each test.
    int asked() const { return f->service->countOf(MemberLessonService::upcomingPath); }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<StudentLessonsFixture>();
        // Qt Test runs all the test functions on one object, so a time set or advanced by an
        // earlier test would otherwise carry over.
        clock.set(upcomingNow().toMSecsSinceEpoch());
    }
    void cleanup()
    {
        // The page goes while the fixture's service and overlay still exist.
        page.reset();
        f.reset();
    }

    void addMonthsClamped_data()
    {
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        // 30 November plus three months has no 30 February, so the day falls back to 28 in 2025;
        // in the next row the leap year 2024 allows 29.
        QTest::newRow("into a short February") << upcomingNow() << QDateTime(QDate(2025, 2, 28), QTime(10, 15));
        QTest::newRow("into a leap February") << QDateTime(QDate(2023, 11, 30), QTime(8, 0))
                                              << QDateTime(QDate(2024, 2, 29), QTime(8, 0));
        // 31 January leads to 31 April, which becomes the 30th.
        QTest::newRow("into a 30-day month") << QDateTime(QDate(2024, 1, 31), QTime(0, 0))
                                             << QDateTime(QDate(2024, 4, 30), QTime(0, 0));
        // October plus three passes December into January of the next year; a day that exists
        // there is kept, and so is the time down to the millisecond.
        QTest::newRow("over the year") << QDateTime(QDate(2024, 10, 15), QTime(23, 59, 59, 999))
                                       << QDateTime(QDate(2025, 1, 15), QTime(23, 59, 59, 999));
    }
    void addMonthsClamped()
    {
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QCOMPARE(MemberUpcomingLessonLogic::addMonthsClamped(from, 3), to);
    }

    void theFirstPageAsksForTheNextThreeMonths()
    {
        QVERIFY(open());
        // An empty answer must not lead to a request for a second page.
        QCOMPARE(asked(), 1);
        const QJsonObject body = f->service->lastBody(MemberLessonService::upcomingPath);
        QCOMPARE(body.value(u"memberId"_s).toString(), u"m1"_s);
        QCOMPARE(body.value(u"startTime"_s).toInteger(), upcomingNow().toMSecsSinceEpoch());
        // The end is the clamped date at the same time of day as the start, not midnight.
        QCOMPARE(body.value(u"endTime"_s).toInteger(), QDateTime(QDate(2025, 2, 28), QTime(10, 15)).toMSecsSinceEpoch());
        QCOMPARE(body.value(u"page"_s).toInt(), 1);
        QCOMPARE(body.value(u"limit"_s).toInt(), 20);
        QCOMPARE(page->currentBody()->objectName(), u"memberUpcomingEmpty"_s);
        if (!Flavor::isGlobal()) {
            QCOMPARE(text(page.get(), u"memberUpcomingEmptyText"_s), u"未来三个月暂无课程"_s);
            QCOMPARE(text(page.get(), u"appBarSubtitle"_s), u"未来三个月排课"_s);
        }
    }

    void pagesFollowWhileMoreAndEachOccurrenceShowsOnce()
    {
        const QDateTime day(QDate(2024, 12, 3), QTime(9, 0));
        // An occurrence with a key of its own, which the second page repeats with another start.
        QJsonObject keyed = upcomingOccurrence(u"s1"_s, day.addDays(1));
        keyed.insert(u"occurrenceKey"_s, u"s1#1"_s);
        QJsonObject noId = upcomingOccurrence(u""_s, day);
        noId.remove(u"lessonId"_s);
        // Has no lessonId but a numeric id, which must be taken in its place and turned into text.
        QJsonObject byId = upcomingOccurrence(u""_s, day.addSecs(7200), u"按编号"_s);
        byId.remove(u"lessonId"_s);
        byId.insert(u"id"_s, 77);
        f->service->script(MemberLessonService::upcomingPath,
                           upcomingReply({upcomingOccurrence(u"a"_s, day), upcomingOccurrence(u"a"_s, day), keyed, noId, byId, 42}, true));
        // Four days later than before but with the same key, so it counts as the occurrence
        // already shown.
        QJsonObject keyedAgain = upcomingOccurrence(u"s1"_s, day.addDays(5));
        keyedAgain.insert(u"occurrenceKey"_s, u"s1#1"_s);
        f->service->script(MemberLessonService::upcomingPath,
                           upcomingReply({upcomingOccurrence(u"a"_s, day), keyedAgain, upcomingOccurrence(u"b"_s, day.addDays(2))},
                                         false));
        QVERIFY(open());
        // The repeated key and the element without an id are left out.
        QCOMPARE(cardCount(), 3);
        QCOMPARE(page->logic()->lessons().at(2).lessonId, u"77"_s);
        QCOMPARE(page->list()->footer(), RefreshList::Footer::idle);
        click(child<QPushButton>(page.get(), u"refreshListMore"_s));
        QTRY_COMPARE(page->list()->footer(), RefreshList::Footer::noMore);
        // Repeats are recognized across pages as well: of the second page's three elements only b
        // is new.
        QCOMPARE(cardCount(), 4);
        QCOMPARE(f->service->lastBody(MemberLessonService::upcomingPath).value(u"page"_s).toInt(), 2);
        if (!Flavor::isGlobal())
            QCOMPARE(text(page.get(), u"refreshListEnd"_s), u"— 已展示未来三个月全部课程 —"_s);
        // Once the list has ended, asking for more must send nothing; the short wait would let a
        // third request show up.
        page->logic()->onLoading();
        QTest::qWait(50);
        QCOMPARE(asked(), 2);
    }

    // Only a real boolean counts as more to come. The text "true" ends the list, so no next page
    // is offered.
    void hasMoreAsTextEndsTheList()
    {
        f->service->script(MemberLessonService::upcomingPath,
                           upcomingReply({upcomingOccurrence(u"a"_s, upcomingNow().addDays(1))}, u"true"_s));
        QVERIFY(open());
        QCOMPARE(cardCount(), 1);
        QVERIFY(!page->logic()->hasMore());
        QCOMPARE(page->list()->footer(), RefreshList::Footer::noMore);
    }

    void daysAreHeadedTodayTomorrowOrTheirDate()
    {
        if (Flavor::isGlobal())
            QSKIP("the headers checked are the simplified-Chinese ones");
        const QDate today = upcomingNow().date();
        // Lesson b starts little more than 14 hours from now and still belongs to tomorrow, as the
        // calendar day decides and not the hours between. Lesson d is today's but comes last in
        // the reply, to show that a day is not headed twice.
        f->service->script(MemberLessonService::upcomingPath,
                           upcomingReply({upcomingOccurrence(u"a"_s, QDateTime(today, QTime(23, 30))),
                                          upcomingOccurrence(u"b"_s, QDateTime(today.addDays(1), QTime(0, 30))),
                                          upcomingOccurrence(u"c"_s, QDateTime(today.addDays(2), QTime(8, 0))),
                                          upcomingOccurrence(u"d"_s, QDateTime(today, QTime(11, 0)))},
                                         false));
        QVERIFY(open());
        // Groups in the order of their first lesson; a later lesson of today joins its group.
        QCOMPARE(texts(page.get(), u"upcomingDayHeader"_s),
                 (QStringList{u"今天 · 11月30日 周六"_s, u"明天 · 12月01日 周日"_s, u"12月02日 周一"_s}));
        // Lessons a and d share the first group although two other days stand between them in the
        // reply.
        QCOMPARE(page->logic()->groupByDate().at(0).lessons.size(), 2);
        // The reply's order is kept within a day: 23:30 stays ahead of 11:00. An end past midnight
        // does not move the lesson to the next day.
        QCOMPARE(text(page->findChildren<MemberUpcomingLessonCard *>().at(0), u"upcomingTime"_s), u"23:30 - 00:30"_s);
    }

    void cardsShowTitleStateAndSchedule()
    {
        if (Flavor::isGlobal())
            QSKIP("the texts checked are the simplified-Chinese ones");
        const QDateTime start = upcomingNow().addDays(3);
        // A title of spaces only counts as none and gets the text for an unnamed lesson.
        QJsonObject blank = upcomingOccurrence(u"a"_s, start, u"  "_s);
        blank.insert(u"states"_s, 2);
        blank.insert(u"scheduleName"_s, u"默认课表"_s);
        blank.insert(u"color"_s, qint64(0xFFE91E63));
        QJsonObject series = upcomingOccurrence(u"b"_s, start.addSecs(3600), u"数学"_s);
        series.insert(u"states"_s, 3);
        series.insert(u"type"_s, 3);
        // The spaces around the name must be gone on the card.
        series.insert(u"scheduleName"_s, u"  周末班 "_s);
        // Carries no state, type, schedule name or color, so its card shows the defaults: waiting
        // for the lesson, an unsorted schedule, no recurring mark and the theme's stripe.
        QJsonObject plain = upcomingOccurrence(u"c"_s, start.addSecs(7200), u"书法"_s);
        f->service->script(MemberLessonService::upcomingPath, upcomingReply({blank, series, plain}, false));
        QVERIFY(open());
        const auto cards = page->findChildren<MemberUpcomingLessonCard *>();
        QCOMPARE(cards.size(), 3);
        QCOMPARE(text(cards[0], u"upcomingTitle"_s), u"未命名课程"_s);
        QCOMPARE(text(cards[0], u"upcomingBadge"_s), u"上课中"_s);
        QCOMPARE(text(cards[0], u"upcomingSchedule"_s), ScheduleNameFormatter::format(*L(), u"默认课表"_s));
        // The comparison above would also pass if the formatter returned its input unchanged; this
        // makes sure that the default name really is replaced.
        QVERIFY(text(cards[0], u"upcomingSchedule"_s) != u"默认课表"_s);
        QCOMPARE(cards[0]->stripeColor(), QColor::fromRgba(0xFFE91E63));
        QCOMPARE(text(cards[1], u"upcomingBadge"_s), u"请假"_s);
        QCOMPARE(text(cards[1], u"upcomingSchedule"_s), u"周末班"_s);
        QCOMPARE(text(cards[1], u"upcomingRecurring"_s), u"重复课程"_s);
        QCOMPARE(text(cards[2], u"upcomingBadge"_s), u"待上课"_s);
        QCOMPARE(text(cards[2], u"upcomingSchedule"_s), u"未分类课表"_s);
        // The helper's marker for a missing label: the recurring mark is not made at all, rather
        // than made and left empty.
        QCOMPARE(text(cards[2], u"upcomingRecurring"_s), u"<absent>"_s);
        QCOMPARE(cards[2]->stripeColor(), AppThemeColors::current().primary);
    }

    // Without a memberId there is nothing to ask for, so neither opening nor the reload button may
    // reach the service.
    void withoutAStudentOnlyTheErrorViewShows()
    {
        QVERIFY(open({}));
        QCOMPARE(page->currentBody()->objectName(), u"memberUpcomingError"_s);
        click(child<QPushButton>(page.get(), u"memberUpcomingReload"_s));
        QTest::qWait(50);
        QCOMPARE(page->currentBody()->objectName(), u"memberUpcomingError"_s);
        QCOMPARE(asked(), 0);
        // The key press is sent to the page itself, which must close on Escape even in the error
        // view.
        page->setFocus();
        QTest::keyClick(page.get(), Qt::Key_Escape);
        QVERIFY(page->isClosed());
    }

    void failuresKeepWhatIsShown()
    {
        f->service->script(MemberLessonService::upcomingPath, TestService::failure(500, u"服务繁忙"_s));
        QVERIFY(open());
        QCOMPARE(page->currentBody()->objectName(), u"memberUpcomingError"_s);
        // A failed first load is reported twice over: by the error view and by one message on the
        // overlay.
        QCOMPARE(f->overlay->errors().size(), 1);
        if (!Flavor::isGlobal())
            QCOMPARE(f->overlay->errors().at(0), u"未来排课加载失败，请重试"_s);
        // The retry keeps the window it had.
        clock.advance(3600 * 1000);
        f->service->script(MemberLessonService::upcomingPath,
                           upcomingReply({upcomingOccurrence(u"a"_s, upcomingNow().addDays(1))}, false));
        click(child<QPushButton>(page.get(), u"memberUpcomingReload"_s));
        QTRY_COMPARE(cardCount(), 1);
        QCOMPARE(f->service->lastBody(MemberLessonService::upcomingPath).value(u"startTime"_s).toInteger(),
                 upcomingNow().toMSecsSinceEpoch());
        // A failed refresh keeps the lessons and says so.
        f->service->script(MemberLessonService::upcomingPath, TestService::failure(500, u"服务繁忙"_s));
        page->logic()->onRefresh();
        QTRY_COMPARE(f->overlay->errors().size(), 2);
        // The message may appear before the refresh has ended, so the footer and the list are
        // checked only afterwards.
        QTRY_VERIFY(!page->logic()->isRefreshing());
        QCOMPARE(cardCount(), 1);
        QCOMPARE(page->list()->footer(), RefreshList::Footer::failed);
        // The error view is for a page with nothing to show; here the list stays in place and only
        // its footer tells of the failure.
        QCOMPARE(page->currentBody(), static_cast<QWidget *>(page->list()));
    }

    void closingTheLessonDetailReloadsFromANewWindow()
    {
        // Two scripted pages, so that the page stands beyond page 1 when the detail is closed and
        // a return to page 1 can be seen.
        f->service->script(MemberLessonService::upcomingPath,
                           upcomingReply({upcomingOccurrence(u"a"_s, upcomingNow().addDays(1))}, true));
        f->service->script(MemberLessonService::upcomingPath,
                           upcomingReply({upcomingOccurrence(u"b"_s, upcomingNow().addDays(2))}, false));
        QVERIFY(open());
        click(child<QPushButton>(page.get(), u"refreshListMore"_s));
        QTRY_COMPARE(cardCount(), 2);
        RecordingNavigator recording;
        // The recorder is on the stack, hence the deleter that does nothing and the removal at the
        // end of the test.
        ServiceLocator::instance().put<RouteNavigator>(std::shared_ptr<RouteNavigator>(&recording, [](RouteNavigator *) {}));
        click(page->findChildren<MemberUpcomingLessonCard *>().at(1));
        QCOMPARE(recording.pushed.size(), 1);
        QCOMPARE(recording.pushed[0].first, u"/lessonDetailPage"_s);
        QCOMPARE(recording.pushed[0].second.value(u"lessonId"_s).toString(), u"b"_s);
        QCOMPARE(recording.pushed[0].second.value(u"selectedDateTime"_s).toDateTime(), upcomingNow().addDays(2));
        QCOMPARE(recording.pushed[0].second.value(u"fromStatistics"_s).toBool(), false);
        // While the detail is open nothing may be reloaded; the count stays at the two pages.
        QTest::qWait(50);
        QCOMPARE(asked(), 2);
        clock.advance(60 * 1000);
        // Completes the recorded push as if the detail had been closed, which is what the page
        // waits for before reloading.
        recording.finish();
        QTRY_COMPARE(asked(), 3);
        const QJsonObject body = f->service->lastBody(MemberLessonService::upcomingPath);
        QCOMPARE(body.value(u"page"_s).toInt(), 1);
        // Unlike the retry after a failure, this reload takes the clock's present time, a minute
        // later, as the start of its window.
        QCOMPARE(body.value(u"startTime"_s).toInteger(), upcomingNow().addSecs(60).toMSecsSinceEpoch());
        // Lets the reload finish before the navigator is removed and the test ends.
        QTRY_VERIFY(!page->logic()->isRefreshing());
        ServiceLocator::instance().remove<RouteNavigator>();
    }

    void theServiceListsTheStudentsComingLessons()
    {
        // Over the lesson fake: the student's own lessons of the window, earliest first.
        f->lessonOf(u"m1"_s, QDateTime::currentDateTime().addDays(2), u"后天的课"_s, false);
        f->lessonOf(u"m1"_s, QDateTime::currentDateTime().addDays(1), u"明天的课"_s, false);
        f->lessonOf(u"m1"_s, QDateTime::currentDateTime().addDays(-1), u"昨天的课"_s, true);
        f->lessonOf(u"m2"_s, QDateTime::currentDateTime().addDays(1), u"别人的课"_s, false);
        // The lessons are placed around the machine's real time, so the clock leaves November 2024
        // for the window to cover them. Yesterday's lesson then lies before its start.
        clock.set(QDateTime::currentMSecsSinceEpoch());
        QVERIFY(open());
        QStringList titles;
        for (MemberUpcomingLessonCard *card : page->findChildren<MemberUpcomingLessonCard *>())
            titles << text(card, u"upcomingTitle"_s);
        QCOMPARE(titles, (QStringList{u"明天的课"_s, u"后天的课"_s}));
    }
};

} // namespace MemberUpcomingLessonPageTests
using MemberUpcomingLessonPageTests::TestMemberUpcomingLessonPage;

// As in the record page's test, the macro needs the plain class name and the moc include has to
// follow the class.
KESTROVA_TEST_MAIN(TestMemberUpcomingLessonPage)
#include "tst_member_upcoming_lesson_page.moc"
