// The statistics lesson list over the lesson cache: which lessons a type keeps, the day groups,
// the attendance line, the records asked for before an export, and the two-sheet workbook.
#include "test_registry.h"
#include "core/app/flavor.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/l10n/app_localizations.h"
#include "core/service/share_service.h"
#include "core/service/statistics_service.h"
#include "core/util/billing_text_formatter.h"
#include "core/util/statistics_lesson_excel_export.h"
#include "recording_share_service.h"
#include "statistics_fixture.h"
#include "ui/statistics/lesson_list_date_header.h"
#include "ui/statistics/lesson_list_page_logic.h"
#include "ui/statistics/statistics_lesson_list_page_widget.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/load_state_layout.h"
#include "ui/widgets/tap_area.h"
#include "xlsx_reader.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
using LessonRows = QList<StatisticsResponseV3LessonMemberData>;

// Makes a one-hour lesson without the fake service or the cache, for tests that hand lessons
// straight to the code under test. Without a series the recurrenceId stays unset, so the lesson
// counts as a single one.
NewLessonEntity lessonListEntity(const QString &id, const QDateTime &start, int states,
                                 const std::optional<QString> &series = std::nullopt)
{
    NewLessonEntity lesson;
    lesson.id = id;
    lesson.recurrenceId = series;
    lesson.startTime = start;
    lesson.endTime = start.addSecs(3600);
    lesson.states = states;
    lesson.title = u"钢琴"_s;
    return lesson;
}

// The reason is set only for a non-null string, so the default leaves the field unset, which is
// not the same as a blank reason. Billing 1 makes the workbook show "订阅卡" and "-" in place of the
// hours.
StatisticsResponseV3LessonMemberData lessonListRecord(qint64 lessonId, const QString &name, int state,
                                                      const QString &reason = {}, double hours = 1, int billing = 0)
{
    StatisticsResponseV3LessonMemberData row;
    row.lessonId = lessonId;
    row.memberName = name;
    row.state = state;
    if (!reason.isNull())
        row.reason = QJsonValue(reason);
    row.reduceHour = hours;
    row.billingType = billing;
    return row;
}

// The arguments the list page opens with: all of March 2025, the same bounds loadMarch() uses, so
// the cache covers the period the page reads. The rows are records known beforehand, which the
// page needn't ask for.
QVariantMap lessonListArgs(int type, const LessonRows &rows = {})
{
    return {{u"lessonType"_s, type}, {u"startDateTime"_s, QDateTime(QDate(2025, 3, 1), QTime(0, 0))},
            {u"endDateTime"_s, QDateTime(QDate(2025, 3, 31), QTime(23, 59, 59))},
            {u"lessonMemberData"_s, QVariant::fromValue(rows)}};
}

// Reads the labels in findChildren() order, which the tests compare with the list from top to
// bottom. An ElidedLabel may be showing a shortened text, so its full text is taken and the result
// doesn't depend on the width of the window.
QStringList lessonListTexts(const QWidget *in, const QString &name)
{
    QStringList texts;
    for (const QLabel *label : in->findChildren<QLabel *>(name)) {
        const auto *elided = qobject_cast<const ElidedLabel *>(label);
        texts << (elided ? elided->fullText() : label->text());
    }
    return texts;
}
} // namespace

class TestStatisticsLessonList : public QObject {
    Q_OBJECT

    std::unique_ptr<StatisticsFixture> f;
    // Shared with the service locator: the code under test finds it there as the ShareService,
    // while the tests read the recorded calls through this pointer.
    std::shared_ptr<RecordingShareService> share;

    // Adds a 60-minute lesson to the fake under a fixed id, so a test can name it in records and
    // in the expected values. The page sees it only after the cache has loaded, so calls are
    // followed by loadMarch(). Member ids are inserted only when given.
    QString addNumbered(const QString &id, const QDateTime &start, int state, double hours = 1,
                        const QString &title = u"钢琴"_s, const QString &members = {})
    {
        QJsonObject lesson = FakeLessonApi::single(start, 60, title);
        lesson.insert(u"id"_s, id);
        lesson.insert(u"states"_s, state);
        lesson.insert(u"lessonHour"_s, hours);
        if (!members.isEmpty())
            lesson.insert(u"memberIds"_s, members);
        return f->add(lesson);
    }
    // Blocks until the cache holds March, so a page built afterwards finds its lessons there.
    void loadMarch()
    {
        TestEnv::await(f->cache->loadLessonForStatistics(QDateTime(QDate(2025, 3, 1), QTime(0, 0)),
                                                         QDateTime(QDate(2025, 3, 31), QTime(23, 59, 59))));
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<StatisticsFixture>();
        share = std::make_shared<RecordingShareService>();
        // Registered before a test builds its page. Each test gets a recorder of its own, so the
        // calls start empty.
        ServiceLocator::instance().put<ShareService>(share);
        f->firstLoad(f->clock.now().date());
        QTRY_VERIFY(!f->cache->needFirstLoad());
    }
    void cleanup() { f.reset(); }

    void typesKeepTheirLessons()
    {
        // The time is passed in, so the split between upcoming and overdue doesn't depend on the
        // real clock. Lessons 1 and 2 differ only in their start, at "now" and a minute later; the
        // other three differ in their state.
        const QDateTime now(QDate(2025, 3, 16), QTime(10, 30));
        const QList<NewLessonEntity> lessons{lessonListEntity(u"1"_s, now, 0), lessonListEntity(u"2"_s, now.addSecs(60), 0),
                                             lessonListEntity(u"3"_s, now, 1), lessonListEntity(u"4"_s, now, 3),
                                             lessonListEntity(u"5"_s, now, 2)};
        // Returns the ids in the order kept. Type 0 keeps state 1 and type 2 keeps state 3, while
        // types 1 and 4 share state 0 between them by start time. Lesson 5, with state 2, turns up
        // only under types 3 and 7.
        const auto ids = [&](int type) {
            QStringList kept;
            for (const NewLessonEntity &lesson : LessonListPageLogic::lessonsOfType(lessons, type, now))
                kept << *lesson.id;
            return kept;
        };
        QCOMPARE(ids(0), QStringList{u"3"_s});
        // Starting exactly now is overdue, not upcoming.
        QCOMPARE(ids(1), QStringList{u"2"_s});
        QCOMPARE(ids(4), QStringList{u"1"_s});
        QCOMPARE(ids(2), QStringList{u"4"_s});
        QCOMPARE(ids(3).size(), 5);
        // A type without a rule of its own keeps the whole list, just as type 3 does.
        QCOMPARE(ids(7).size(), 5);
    }

    // The hours count only while the lesson is pending: 1.5 keeps its decimal and 2.0 is written
    // as "2". For a finished lesson, students without records read as "data unavailable", which
    // must not be mixed up with a lesson that has no students.
    void attendanceLine_data()
    {
        QTest::addColumn<bool>("students");
        QTest::addColumn<bool>("done");
        QTest::addColumn<int>("records");
        QTest::addColumn<double>("hours");
        QTest::addColumn<QString>("text");
        QTest::newRow("pending 1.5") << true << false << 0 << 1.5 << u"预计 1.5 课时"_s;
        QTest::newRow("pending 2") << true << false << 0 << 2.0 << u"预计 2 课时"_s;
        QTest::newRow("done, two of three signed") << true << true << 3 << 1.0 << u"已签到 2 人"_s;
        QTest::newRow("done, no records") << true << true << 0 << 1.0 << u"签到数据暂不可用"_s;
        QTest::newRow("done, no students") << false << true << 0 << 1.0 << u"无学员"_s;
    }
    void attendanceLine()
    {
        QFETCH(bool, students);
        QFETCH(bool, done);
        QFETCH(int, records);
        QFETCH(double, hours);
        QFETCH(QString, text);
        LessonRows rows;
        // The first two records are signed and the rest are not, so three records have to give "2
        // 人" and not 3.
        for (int i = 0; i < records; ++i)
            rows.append(lessonListRecord(1, u"S"_s, i < 2 ? 1 : 0));
        QCOMPARE(BillingTextFormatter::formatLessonAttendanceText(students, done, rows, hours), text);
    }

    // The lesson's own id is looked up first, then its series id. Lesson 901 of series 900
    // therefore gets its own record, lesson 77 of that series falls back to the record of 900, and
    // lesson 77 without a series gets an empty list.
    void seriesOccurrenceFindsTheSeriesRecords()
    {
        LessonListPageLogic logic(f->clock);
        logic.onInit(lessonListArgs(3, {lessonListRecord(900, u"王小明"_s, 1), lessonListRecord(901, u"李思琪"_s, 1)}));
        QCOMPARE(logic.getMemberData(lessonListEntity(u"901"_s, f->clock.now(), 1, u"900"_s)).first().memberName,
                 std::optional<QString>(u"李思琪"_s));
        QCOMPARE(logic.getMemberData(lessonListEntity(u"77"_s, f->clock.now(), 1, u"900"_s)).first().memberName,
                 std::optional<QString>(u"王小明"_s));
        QVERIFY(logic.getMemberData(lessonListEntity(u"77"_s, f->clock.now(), 1)).isEmpty());
        logic.onClose();
    }

    // The period's lessons are read off the window's turn: the page shows its spinner first, then
    // the cache's lessons of the period, series occurrences included, by start.
    void theListReadsThePeriodOffTheWindowsTurn()
    {
        // Added out of order, the 12th before the 2nd, so the sorting is really tested. Lesson 303
        // lies in April and must stay out. The weekly series starts on 20 February and falls on 6,
        // 13, 20 and 27 March: four occurrences and two single lessons make the six expected
        // below.
        addNumbered(u"301"_s, QDateTime(QDate(2025, 3, 12), QTime(9, 0)), 1);
        addNumbered(u"302"_s, QDateTime(QDate(2025, 3, 2), QTime(18, 0)), 0);
        addNumbered(u"303"_s, QDateTime(QDate(2025, 4, 2), QTime(18, 0)), 0);
        f->add(FakeLessonApi::series(QDateTime(QDate(2025, 2, 20), QTime(8, 0)), 45, u"FREQ=WEEKLY;BYDAY=TH"_s,
                                     u"长笛"_s));
        TestEnv::await(f->cache->refresh());
        loadMarch();
        StatisticsLessonListPageWidget page(lessonListArgs(3), f->clock);
        // These two checks hold because the event loop hasn't run since the page was built.
        // Anything that processes events before them could let the list load and break them.
        QCOMPARE(page.body()->state(), LoadState::State_Loading);
        QCOMPARE(page.logic()->lessonCount(), 0);
        QTRY_COMPARE(page.body()->state(), LoadState::State_Success);
        // The expected list comes from the cache itself, as start and subject, so it covers the
        // order as well as the content.
        QStringList expected;
        for (const Appointment &lesson : f->cache->visibleAppointments(QDate(2025, 3, 1), QDate(2025, 3, 31)))
            expected << lesson.start.toString(Qt::ISODate) + u' ' + lesson.subject;
        QStringList shown;
        for (int index = 0; index < page.logic()->lessonCount(); ++index)
            shown << page.logic()->lessonAt(index).startTime.toString(Qt::ISODate) + u' '
                         + page.logic()->lessonAt(index).title.value_or(QString());
        // The fixed count comes first, since two empty lists would also be equal.
        QCOMPARE(shown.size(), 6);
        QCOMPARE(shown, expected);
    }

    void daysGroupUnderTheirHeaders()
    {
        if (Flavor::isGlobal())
            QSKIP("the texts checked are the simplified-Chinese ones");
        // The lessons cover three cases. 101 has a blank title and two members but no record, 102
        // is pending with 1.5 hours, and 103 is done with one record. 101 is added first though it
        // is the latest, so the page has to sort both the days and the lessons within a day.
        addNumbered(u"101"_s, QDateTime(QDate(2025, 3, 9), QTime(9, 0)), 1, 1, u"  "_s, u"1,2"_s);
        addNumbered(u"102"_s, QDateTime(QDate(2025, 3, 8), QTime(15, 0)), 0, 1.5);
        addNumbered(u"103"_s, QDateTime(QDate(2025, 3, 8), QTime(9, 5)), 1, 2, u"乐理"_s);
        loadMarch();
        StatisticsNavigator &routes = f->recordRoutes();
        StatisticsLessonListPageWidget page(lessonListArgs(3, {lessonListRecord(103, u"王小明"_s, 1)}), f->clock);
        page.resize(960, 640);
        page.show();
        QTRY_COMPARE(page.logic()->pageTitle(), u"全部课程(3)"_s);
        const auto headers = page.findChildren<LessonListDateHeader *>(u"lessonListDateHeader"_s);
        QCOMPARE(headers.size(), 2);
        QCOMPARE(headers.at(0)->dayText(), u"2025年3月8日"_s);
        QCOMPARE(headers.at(0)->weekdayText(), u"周六"_s);
        QCOMPARE(headers.at(0)->pillText(), u"共 2 节"_s);
        QCOMPARE(headers.at(1)->pillText(), u"共 1 节"_s);
        QCOMPARE(headers.at(0)->color(), AppThemeColors::of(&page).primaryInk);
        QCOMPARE(headers.at(1)->color(), QColor::fromRgba(0xFF8135C5));
        // From top to bottom: 103 at 09:05 and 102 at 15:00 on the 8th, then 101 on the 9th. A
        // title of nothing but spaces counts as missing and gets the placeholder.
        QCOMPARE(lessonListTexts(&page, u"lessonListTitle"_s), QStringList({u"乐理"_s, u"钢琴"_s, u"未命名课程"_s}));
        QCOMPARE(lessonListTexts(&page, u"lessonListTime"_s).first(), u"09:05 ~ 10:05"_s);
        QCOMPARE(lessonListTexts(&page, u"lessonListAttendance"_s),
                 QStringList({u"已签到 1 人"_s, u"预计 1.5 课时"_s, u"签到数据暂不可用"_s}));
        QVERIFY(page.exportButton());

        const auto cards = page.findChildren<TapArea *>(u"lessonListCard"_s);
        // The third card is lesson 101 of the second day, so the click also shows that a card
        // keeps its own lesson across the day groups.
        QTest::mouseClick(cards.at(2), Qt::LeftButton);
        QCOMPARE(routes.lastRoute(), u"/lessonDetailPage"_s);
        QCOMPARE(routes.lastArgs().value(u"lessonId"_s).toString(), u"101"_s);
        QCOMPARE(routes.lastArgs().value(u"fromStatistics"_s).toBool(), true);

        // A change of the cache shows on "refresh_statistics".
        addNumbered(u"104"_s, QDateTime(QDate(2025, 3, 10), QTime(9, 0)), 1);
        // The cache has to hold lesson 104 before the event goes out, since the page answers the
        // event by reading the cache again.
        TestEnv::await(f->cache->refresh());
        loadMarch();
        EventBus::bus().emit(Events::refreshStatistics);
        QTRY_COMPARE(page.logic()->pageTitle(), u"全部课程(4)"_s);
    }

    void aLongListMakesCardsNearTheViewAndKeepsItsPlaceOnRefresh()
    {
        // Makes 31 * 40 = 1240 lessons whose ids carry their day: day 15, number 39 gives 1539,
        // and 1539 / 100 is 15 again. They start every 15 minutes from 06:00, the last at 15:45,
        // so a day's lessons stay within that day.
        for (int day = 1; day <= 31; ++day)
            for (int i = 0; i < 40; ++i)
                addNumbered(QString::number(day * 100 + i), QDateTime(QDate(2025, 3, day), QTime(6, 0).addSecs(i * 900)), 1);
        loadMarch();
        StatisticsNavigator &routes = f->recordRoutes();
        StatisticsLessonListPageWidget page(lessonListArgs(3), f->clock);
        page.resize(960, 640);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_COMPARE(page.logic()->lessonCount(), 1240);
        // The whole list is loaded, yet there are fewer cards than one day has lessons, so cards
        // can't have been made for all 1240 entries.
        QVERIFY(page.findChildren<TapArea *>(u"lessonListCard"_s).size() < 40);

        // Deep in the list the pinned header names the day of the card under it.
        QScrollBar *bar = page.scrollArea()->verticalScrollBar();
        // The scroll range has to cover the whole list before its middle is taken, or the position
        // would not be deep in the list.
        QTRY_VERIFY(bar->maximum() > 50000);
        bar->setValue(bar->maximum() / 2);
        QTRY_VERIFY(page.pinnedHeader()->isVisible());
        QWidget *viewport = page.scrollArea()->viewport();
        // 30 pixels below the pinned header, in viewport coordinates, so the point falls on the
        // content just under it.
        const QPoint underHeader(viewport->width() / 2, LessonListDateHeader::headerHeight + 30);
        // childAt() gives the innermost widget, often a label, so the parents are climbed until
        // the card is found. The click then opens a route, and its lessonId tells which lesson is
        // shown there. With no card at the point the result is 0, which is no id of this test.
        const auto tapAt = [&] {
            QWidget *at = viewport->childAt(underHeader);
            while (at && at->objectName() != u"lessonListCard"_s)
                at = at->parentWidget();
            if (!at)
                return 0;
            QTest::mouseClick(at, Qt::LeftButton);
            return routes.lastArgs().value(u"lessonId"_s).toString().toInt();
        };
        const int lesson = tapAt();
        QVERIFY(lesson > 0);
        QCOMPARE(page.pinnedHeader()->day(), QDate(2025, 3, lesson / 100));
        QCOMPARE(page.pinnedHeader()->count(), 40);

        // The pinned day changes where a day's own header reaches the top.
        LessonListDateHeader *next = nullptr;
        // Moves half a viewport at a time, so a header coming in from below can't be jumped over,
        // until one stands visibly below the top edge. The end of the range stops the search if
        // none turns up.
        while (!next && bar->value() < bar->maximum()) {
            bar->setValue(bar->value() + viewport->height() / 2);
            for (LessonListDateHeader *header : page.findChildren<LessonListDateHeader *>(u"lessonListDateHeader"_s))
                if (header->isVisible() && header->mapTo(viewport, QPoint(0, 0)).y() > 0)
                    next = header;
        }
        QVERIFY(next);
        // The day and the position are copied before the bar moves, because the widget may be gone
        // or used for another day once the list has scrolled.
        const QDate nextDay = next->day();
        // Mapped to the scrolled content and not to the viewport, which gives the same units as
        // the scroll bar's value.
        const int nextTop = next->mapTo(page.scrollArea()->widget(), QPoint(0, 0)).y();
        // Two pixels before the header reaches the top the previous day is still pinned, and two
        // pixels after it the new day is.
        bar->setValue(nextTop - 2);
        QTRY_COMPARE(page.pinnedHeader()->day(), nextDay.addDays(-1));
        bar->setValue(nextTop + 2);
        QTRY_COMPARE(page.pinnedHeader()->day(), nextDay);

        const int value = bar->value();
        const int tapped = tapAt();
        QCOMPARE(QDate(2025, 3, tapped / 100), nextDay);
        // The spy is set up before the event, so the signal can't be missed. It marks the moment
        // the refreshed list is in.
        QSignalSpy refreshed(page.logic(), &LessonListPageLogic::changed);
        EventBus::bus().emit(Events::refreshStatistics);
        QTRY_COMPARE(refreshed.size(), 1);
        // Lets layout work queued by the refresh run first. Without it the bar could still show
        // its old value and move afterwards.
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), value);
        // The same bar value alone would not do: the same lesson must also be under the same
        // point.
        QCOMPARE(tapAt(), tapped);
        QVERIFY(page.findChildren<TapArea *>(u"lessonListCard"_s).size() < 40);
    }

    void emptyListStillOffersTheExport()
    {
        if (Flavor::isGlobal())
            QSKIP("the texts checked are the simplified-Chinese ones");
        StatisticsLessonListPageWidget page(lessonListArgs(3), f->clock);
        QTRY_COMPARE(page.body()->state(), LoadState::State_Empty);
        QCOMPARE(lessonListTexts(&page, u"lessonListEmptyText"_s), QStringList{u"暂无课程数据"_s});
        QTest::mouseClick(page.exportButton(), Qt::LeftButton);
        // With no lessons the export ends in a toast, before any member records are asked for.
        QTRY_COMPARE(f->overlay->events, QStringList{u"toast:当前时间段没有课程可导出"_s});
        QVERIFY(f->service->requestsTo(StatisticsService::memberSignListPath).isEmpty());
        // The same period as type 0 has no export button, although type 3 offers one even when
        // empty.
        StatisticsLessonListPageWidget done(lessonListArgs(0), f->clock);
        QVERIFY(!done.exportButton());
    }

    void exportAsksOnlyForMissingRecords()
    {
        if (Flavor::isGlobal())
            QSKIP("the texts checked are the simplified-Chinese ones");
        // Three lessons with three sources of students: 201's long id gets its record from the
        // service, 202 brings one in the page arguments, and 203 has none anywhere. The long id is
        // beyond 2^53, so the request has to carry it as a 64-bit integer to keep its digits.
        addNumbered(u"1890000000000000201"_s, QDateTime(QDate(2025, 3, 3), QTime(9, 0)), 1);
        addNumbered(u"202"_s, QDateTime(QDate(2025, 3, 4), QTime(9, 0)), 1);
        addNumbered(u"203"_s, QDateTime(QDate(2025, 3, 5), QTime(9, 0)), 1);
        loadMarch();
        QJsonObject signedRow = FakePracticeApi::attendanceAt(QDateTime(QDate(2025, 3, 3), QTime(9, 0)), u"1"_s,
                                                              u"王小明"_s, 1, 1);
        signedRow.insert(u"lessonId"_s, u"1890000000000000201"_s);
        f->practice->data().attendances.append(signedRow);
        StatisticsLessonListPageWidget page(lessonListArgs(3, {lessonListRecord(202, u"李思琪"_s, 1)}), f->clock);

        // The failure answers the first export only, and the second click gets the fake's normal
        // answer. A failed request must share no file, not even one with the records already
        // known.
        f->service->script(StatisticsService::memberSignListPath, TestService::failure(500, u"busy"_s));
        QTest::mouseClick(page.exportButton(), Qt::LeftButton);
        QTRY_COMPARE(f->overlay->errors(), QStringList{u"学员数据加载失败，请稍后重试"_s});
        QVERIFY(share->calls.isEmpty());
        // Lessons with records are not asked for.
        const QJsonArray asked = f->service->lastBody(StatisticsService::memberSignListPath).value(u"lessonIds"_s).toArray();
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked.at(0).toInteger(), 1890000000000000201LL);
        QCOMPARE(asked.at(1).toInteger(), 203);

        // The failed try has kept nothing, so this export asks again and then builds the workbook.
        // Rows 5 to 7 follow the lessons by date, and 203, for which no record came back, is
        // written as having no students.
        QTest::mouseClick(page.exportButton(), Qt::LeftButton);
        QTRY_COMPARE(share->calls.size(), 1);
        QCOMPARE(QFileInfo(share->calls[0].files.value(0)).fileName(), u"全部课程_20250301_20250331.xlsx"_s);
        const XlsxReader book(share->calls[0].files.value(0));
        QCOMPARE(book.text(u"E5"_s), u"王小明"_s);
        QCOMPARE(book.text(u"E6"_s), u"李思琪"_s);
        QCOMPARE(book.text(u"E7"_s), u"暂无学员"_s);
        // The records asked for are kept: the next export sends nothing for them.
        const int asks = f->service->countOf(StatisticsService::memberSignListPath);
        QTest::mouseClick(page.exportButton(), Qt::LeftButton);
        QTRY_COMPARE(share->calls.size(), 2);
        QCOMPARE(f->service->lastBody(StatisticsService::memberSignListPath).value(u"lessonIds"_s).toArray().size(), 1);
        QCOMPARE(f->service->countOf(StatisticsService::memberSignListPath), asks + 1);
    }

    // Left out, its students would go into the workbook as none: nothing is asked or exported.
    void anIdThatIsNoNumberFailsTheExport()
    {
        // Lesson 203 has a usable id and could be asked for, yet the one bad id beside it stops
        // the whole export before the first request.
        addNumbered(u"203"_s, QDateTime(QDate(2025, 3, 5), QTime(9, 0)), 1);
        addNumbered(u"lesson-204"_s, QDateTime(QDate(2025, 3, 6), QTime(9, 0)), 1);
        loadMarch();
        StatisticsLessonListPageWidget page(lessonListArgs(3), f->clock);
        QTest::mouseClick(page.exportButton(), Qt::LeftButton);
        QTRY_COMPARE(f->overlay->errors(), QStringList{L()->statStudentDataLoadFailed()});
        QCOMPARE(f->service->countOf(StatisticsService::memberSignListPath), 0);
        QVERIFY(share->calls.isEmpty());
    }

    void workbookSheets()
    {
        if (Flavor::isGlobal())
            QSKIP("the texts checked are the simplified-Chinese ones");
        const QList<NewLessonEntity> lessons{lessonListEntity(u"1"_s, QDateTime(QDate(2025, 3, 3), QTime(9, 0)), 1),
                                             lessonListEntity(u"2"_s, QDateTime(QDate(2025, 3, 4), QTime(14, 0)), 0)};
        // Records are keyed by lesson id. Lesson 1 gets three students and fills rows 5 to 7,
        // while lesson 2 has no entry and still takes row 8 on the first sheet.
        StatisticsLessonExcelExport::Records records;
        records.insert(u"1"_s, {lessonListRecord(1, u"王小明"_s, 1, {}, 1.5),
                                lessonListRecord(1, u"李思琪"_s, 0, u" 旷课 "_s, 2),
                                lessonListRecord(1, u"张子涵"_s, 0, {}, 2, 1)});
        const XlsxReader book(StatisticsLessonExcelExport::workbook(lessons, records, QDate(2025, 3, 1), QDate(2025, 3, 31)));
        QCOMPARE(book.sheetName(0), u"全部课程"_s);
        QCOMPARE(book.sheetName(1), u"出勤明细"_s);
        QCOMPARE(book.text(u"A1"_s), u"全部课程明细"_s);
        QCOMPARE(book.text(u"A4"_s), u"序号"_s);
        // The columns that describe the lesson are merged over its students' rows, and those from
        // E on hold one student each, so E must stay unmerged.
        QVERIFY(book.merged(0).contains(u"A5:A7"_s) && book.merged(0).contains(u"D5:D7"_s));
        QVERIFY(!book.merged(0).contains(u"E5:E7"_s));
        const QStringList row6{book.text(u"E6"_s), book.text(u"F6"_s), book.text(u"G6"_s), book.text(u"H6"_s)};
        // The spaces around the reason are trimmed before it is shown, and whole hours lose their
        // decimals: 2.0 becomes "2".
        QCOMPARE(row6, QStringList({u"李思琪"_s, u"旷课"_s, u"课时"_s, u"2"_s}));
        QCOMPARE(book.text(u"F7"_s), u"未出勤"_s);
        QCOMPARE(book.text(u"G7"_s), u"订阅卡"_s);
        // A subscription record shows "-" even though it carries 2 hours.
        QCOMPARE(book.text(u"H7"_s), u"-"_s);
        QCOMPARE(book.text(u"H5"_s), u"1.5"_s);
        // The number counts lessons and not rows, so the second lesson is "2" although it stands
        // in the fourth data row.
        QCOMPARE(book.text(u"A8"_s), u"2"_s);
        QCOMPARE(book.text(u"E8"_s), u"暂无学员"_s);
        QCOMPARE(book.text(u"C8"_s), u"2025-03-04 14:00"_s);

        // The groups add up to the total: 1 + 0 + 1 + 1 = 3. A record with no reason counts as
        // "其他" on this sheet, while the first sheet writes "未出勤" for the same student.
        QCOMPARE(book.text(u"A3"_s, 1), u"共 3 人次｜已出勤 1｜请假 0｜旷课 1｜其他未出勤 1"_s);
        QCOMPARE(book.text(u"D7"_s, 1), u"旷课"_s);
        QCOMPARE(book.text(u"D8"_s, 1), u"其他"_s);
        // The second sheet has one row per record, from row 6 under the header in row 5. Lesson 2
        // has no records and adds none, so row 9 is blank and the filter ends at row 8.
        QCOMPARE(book.text(u"A9"_s, 1), QString());
        QCOMPARE(book.sheet(1).value(u"autoFilter"_s).toString(), u"A5:I8"_s);

        // Without records each lesson takes a single row, so there is nothing to merge. The second
        // sheet then has no data rows and must go without a filter range, while its totals are
        // still written as zeros.
        const XlsxReader empty(StatisticsLessonExcelExport::workbook(lessons, {}, QDate(2025, 3, 1), QDate(2025, 3, 31)));
        QVERIFY(empty.merged(0).filter(u"A5"_s).isEmpty());
        QVERIFY(empty.sheet(1).value(u"autoFilter"_s).toString().isEmpty());
        QCOMPARE(empty.text(u"A3"_s, 1), u"共 0 人次｜已出勤 0｜请假 0｜旷课 0｜其他未出勤 0"_s);
    }
};

KESTROVA_TEST_MAIN(TestStatisticsLessonList)
#include "tst_statistics_lesson_list.moc"
