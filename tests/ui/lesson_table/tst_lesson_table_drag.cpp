/*
 * Drags lessons with simulated mouse events in a real home window and follows each drop to the
 * request sent, the lesson cache and the messages shown. A single lesson is updated in place,
 * while an occurrence of a series is cut out of it and created anew, so many tests run once for
 * each path. The service is told beforehand to refuse, hold or cut its answers, which has to
 * happen before the drag that triggers them. The last tests click through the two month styles.
 * Much of the work is asynchronous, so results are polled for rather than read at once.
 */
#include "core/http/write_description.h"
#include "core/http/write_keys.h"
#include "core/http/unsettled_writes.h"
#include "test_registry.h"
#include "core/l10n/app_localizations.h"
#include "core/service/lesson_change_api.h"
#include "lesson_table_page_fixture.h"
#include "short_answer_limit.h"
#include "ui/calendar/calendar_context.h"
#include "ui/calendar/drag_ghost_painter.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/lesson_table/lesson_item_widget.h"
#include "ui/lesson_table/month_full_screen_list_widget.h"
#include "ui/lesson_table/month_handle.h"
#include "ui/widgets/toast_overlay.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QWindow>

using TestEnv::await;

namespace {
// The first path changes a single lesson in place; the second takes an occurrence out of its
// series and creates a lesson for it. Tests also count the path that must stay unused.
const QString updatePath = LessonChangeApi::updateFieldsPath;
const QString movePath = LessonChangeApi::exceptAndCreatePath;
// The series lasts 90 minutes here.
constexpr int seriesMinutes = 90;

// Presses, moves in four equal steps and releases, as a hand would, so that the pane sees a drag
// and not a jump. With back set the pointer goes all the way to the target and returns, and the
// button comes up where it went down.
void drag(QWidget *pane, const QPoint &from, const QPoint &to, bool back = false)
{
    QTest::mousePress(pane, Qt::LeftButton, {}, from);
    // Multiplying before dividing makes the fourth step end exactly on the target.
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(pane, from + (to - from) * step / 4);
    const QPoint end = back ? from : to;
    if (back)
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(pane, to + (from - to) * step / 4);
    QTest::mouseRelease(pane, Qt::LeftButton, {}, end);
}

// An occurrence that was moved shares its title with the series it came from, so the flag is
// needed to tell them apart. Gives the first match, or null when there is none, which tests use to
// show that a lesson is absent.
LessonRef cached(const NewLessonDateSource &cache, const QString &title, bool changedOccurrence)
{
    for (const LessonRef &lesson : cache.lessons())
        if (lesson->title == title && lesson->isChangedOccurrenceLesson() == changedOccurrence)
            return lesson;
    return nullptr;
}

// Where the calendar reports the drop: the time the pointer ended at.
QDateTime dropTimeOf(const QSignalSpy &ended)
{
    // The drop time is the signal's second argument. Without a signal the result is an invalid
    // date, so callers check the count first.
    return ended.isEmpty() ? QDateTime() : ended.first().at(1).toDateTime();
}
} // namespace

class TestLessonTableDrag : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dropRoundsToFiveMinutes_data()
    {
        QTest::addColumn<QDateTime>("drop");
        QTest::addColumn<QDateTime>("start");
        // Goes to the nearest five minutes: 10:07 is two from 10:05 and three from 10:10, while
        // 10:08 is the other way round.
        QTest::newRow("10:07") << at(wednesday, 10, 7) << at(wednesday, 10, 5);
        QTest::newRow("10:08") << at(wednesday, 10, 8) << at(wednesday, 10, 10);
        QTest::newRow("10:58") << at(wednesday, 10, 58) << at(wednesday, 11, 0);
        // Seconds are dropped before rounding. Counted in full, 10:02:59 would be nearer to 10:05.
        QTest::newRow("10:02:59") << at(wednesday, 10, 2).addSecs(59) << at(wednesday, 10, 0);
        // Rounding up at the end of the day has to carry into the next date.
        QTest::newRow("23:58") << at(wednesday, 23, 58) << at(wednesday.addDays(1), 0, 0);
    }
    void dropRoundsToFiveMinutes()
    {
        QFETCH(QDateTime, drop);
        QFETCH(QDateTime, start);
        QCOMPARE(LessonTableLogic::roundToFiveMinutes(drop), start);
    }

    void droppedLessonMovesOnTheServer()
    {
        PageFixture f;
        const Timetable table(f, seriesMinutes);
        f.show();
        QSignalSpy ended(f.calendar(), &CalendarView::dragEnded);
        // The lesson is picked up 20 minutes after its start, yet its new start follows from the
        // pointer's final time alone, not from where it was held.
        drag(f.slots(), f.slotPoint(wednesday, 10, 20), f.slotPoint(wednesday.addDays(1), 14, 27));
        QCOMPARE(ended.size(), 1);
        // Worked out from the time the calendar reported. A pixel covers more than a minute, so
        // the pointer cannot be relied on to hit 14:27 exactly.
        const QDateTime start = LessonTableLogic::roundToFiveMinutes(dropTimeOf(ended));
        QTRY_COMPARE(f.service->countOf(updatePath), 1);
        const QJsonObject body = f.service->requestsTo(updatePath).first().json().toObject();
        QCOMPARE(body.value(u"id").toString(), table.single);
        QCOMPARE(body.value(u"startTime").toInteger(), start.toMSecsSinceEpoch());
        // The lesson keeps its length of one hour, whatever time it is moved to.
        QCOMPARE(body.value(u"endTime").toInteger(), start.addSecs(3600).toMSecsSinceEpoch());
        QCOMPARE(start.time().minute() % 5, 0);
        const LessonRef moved = cached(*f.cache, QStringLiteral("钢琴"), false);
        QTRY_COMPARE(moved->startTime, start);
        QCOMPARE(moved->endTime, start.addSecs(3600));
        // The fake's own record has to agree with the request and with the cache, so all three
        // places are compared.
        QCOMPARE(f.lessons->lesson(table.single)->value(u"startTime").toInteger(), start.toMSecsSinceEpoch());
        QCOMPARE(f.service->countOf(movePath), 0);
        QVERIFY(f.overlay->errors().isEmpty());
    }

    void ghostShowsWhereTheDropWillLand_data()
    {
        QTest::addColumn<int>("minute");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QTime>("lands");
        // Clear of the boundaries: a pixel is more than a minute here.
        QTest::newRow("14:04") << 4 << QStringLiteral("02:05 PM") << QTime(14, 5);
        QTest::newRow("14:11") << 11 << QStringLiteral("02:10 PM") << QTime(14, 10);
    }
    void ghostShowsWhereTheDropWillLand()
    {
        QFETCH(int, minute);
        QFETCH(QString, shown);
        QFETCH(QTime, lands);
        PageFixture f;
        const Timetable table(f, seriesMinutes);
        f.show();
        const QPoint from = f.slotPoint(wednesday, 10, 0);
        const QPoint to = f.slotPoint(wednesday.addDays(1), 14, minute);
        // The steps of drag() are written out here because the ghost exists only while the button
        // is down, and the label must be read before the release.
        QTest::mousePress(f.slots(), Qt::LeftButton, {}, from);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(f.slots(), from + (to - from) * step / 4);
        QVERIFY(f.slots()->ghost().has_value());
        // A context left at its defaults gives the English clock text expected here.
        QCOMPARE(DragGhostPainter::indicatorText(*f.slots()->ghost(), CalendarContext{}), shown);
        QTest::mouseRelease(f.slots(), Qt::LeftButton, {}, to);
        QTRY_COMPARE(f.service->countOf(updatePath), 1);
        const QJsonObject body = f.service->requestsTo(updatePath).first().json().toObject();
        // The label and the request must name the same time: what the tutor reads during the drag
        // is what gets stored.
        QCOMPARE(body.value(u"startTime").toInteger(),
                 QDateTime(wednesday.addDays(1), lands).toMSecsSinceEpoch());
    }

    void droppedOccurrenceBecomesAChangedLesson()
    {
        PageFixture f;
        const Timetable table(f, seriesMinutes);
        f.show();
        QSignalSpy ended(f.calendar(), &CalendarView::dragEnded);
        // This picks up the Wednesday occurrence of a series that began a week earlier, so its own
        // date differs from the series' start.
        drag(f.slots(), f.slotPoint(wednesday, 16, 20), f.slotPoint(wednesday.addDays(1), 9, 27));
        QCOMPARE(ended.size(), 1);
        QTRY_COMPARE(f.service->countOf(movePath), 1);
        const QDateTime start = LessonTableLogic::roundToFiveMinutes(dropTimeOf(ended));
        const QJsonObject body = f.service->requestsTo(movePath).first().json().toObject();
        QCOMPARE(body.value(u"recurrentLessonId").toString(), table.series);
        // The service is told which occurrence to leave out by its original start, 16:00 on
        // Wednesday, and not by the point where it was grabbed or dropped.
        QCOMPARE(body.value(u"needExceptDatetime").toInteger(), at(wednesday, 16).toMSecsSinceEpoch());
        const QJsonObject times = body.value(u"newLesson").toObject();
        QCOMPARE(times.value(u"startTime").toInteger(), start.toMSecsSinceEpoch());
        // The new lesson takes its length from the series, 90 minutes here, and not from the
        // default of 60.
        QCOMPARE(times.value(u"endTime").toInteger(), start.addSecs(90 * 60).toMSecsSinceEpoch());
        QCOMPARE(f.service->countOf(updatePath), 0);

        // Waits for the id as well as for the lesson, since the lines below use it to look up what
        // the service created.
        QTRY_VERIFY(cached(*f.cache, QStringLiteral("数学"), true) && cached(*f.cache, QStringLiteral("数学"), true)->id);
        const LessonRef moved = cached(*f.cache, QStringLiteral("数学"), true);
        const QJsonObject created = *f.lessons->lesson(*moved->id);
        QCOMPARE(created.value(u"recurrenceId").toString(), table.series);
        // The request checks above cover just the times, so this makes sure that the students of
        // the series came along to the new lesson.
        QCOMPARE(created.value(u"memberIds").toString(), QStringLiteral("m1,m2"));
        QCOMPARE(moved->startTime, start);
        QCOMPARE(moved->tags, std::optional<QString>(QStringLiteral("作业:#2563EB:#FFFFFF:book")));
        const LessonRef series = f.cache->getRecurrenceLessonById(table.series);
        // The cached series and the service must both list the old start as an exception. If
        // either missed it, the lesson would show at its old place as well as at the new one.
        QCOMPARE(series->exceptionDates.value_or(QList<QDateTime>()), QList<QDateTime>{at(wednesday, 16)});
        QCOMPARE(f.lessons->exclusions(table.series), QList<qint64>{at(wednesday, 16).toMSecsSinceEpoch()});
    }

    // The pointer travels to 18:20 and back, so this is a real drag with no change of time. For an
    // occurrence it is refused on the spot, with a message and without a request.
    void seriesDroppedWhereItBeganIsRefused()
    {
        PageFixture f;
        const Timetable table(f, seriesMinutes);
        f.show();
        QSignalSpy ended(f.calendar(), &CalendarView::dragEnded);
        drag(f.slots(), f.slotPoint(wednesday, 16, 20), f.slotPoint(wednesday, 18, 20), /*back=*/true);
        QCOMPARE(ended.size(), 1);
        QTRY_COMPARE(f.overlay->errors(), QStringList{QStringLiteral("拖动修改失败，不支持该操作")});
        // A request sent late would slip past a count taken at once, so it is given a moment to
        // arrive.
        QTest::qWait(50);
        QCOMPARE(f.service->countOf(updatePath), 0);
        QCOMPARE(f.service->countOf(movePath), 0);
    }

    void failedDropPutsTheLessonBack_data()
    {
        QTest::addColumn<bool>("occurrence");
        QTest::newRow("single lesson") << false;
        QTest::newRow("occurrence") << true;
    }
    void failedDropPutsTheLessonBack()
    {
        QFETCH(bool, occurrence);
        PageFixture f;
        const Timetable table(f, seriesMinutes);
        f.show();
        const QString path = occurrence ? movePath : updatePath;
        // Set after the first load and before the drag, so that the move is the request that
        // fails.
        f.service->script(path, TestService::failure(500, QStringLiteral("服务器开小差了")));
        const int hour = occurrence ? 16 : 10;
        drag(f.slots(), f.slotPoint(wednesday, hour, 20), f.slotPoint(wednesday.addDays(1), 12, 20));
        // Two messages in this order: first the service's own words, then the advice to try the
        // drag again.
        QTRY_COMPARE(f.overlay->errors(),
                     (QStringList{QStringLiteral("服务器开小差了"), QStringLiteral("拖动修改失败，请重试")}));
        if (occurrence) {
            // Undoing an occurrence has two parts: the new lesson goes, and the series loses the
            // exception made for it. With one part left undone the lesson would appear twice or
            // not at all.
            QVERIFY(!cached(*f.cache, QStringLiteral("数学"), true));
            const LessonRef series = f.cache->getRecurrenceLessonById(table.series);
            QVERIFY(series->exceptionDates.value_or(QList<QDateTime>()).isEmpty());
        } else {
            // Both ends have to be put back, or the lesson would return with the wrong length.
            const LessonRef lesson = cached(*f.cache, QStringLiteral("钢琴"), false);
            QCOMPARE(lesson->startTime, at(wednesday, 10));
            QCOMPARE(lesson->endTime, at(wednesday, 11));
        }
        // What the tutor sees: the lesson at its old place again.
        QSignalSpy tapped(f.calendar(), &CalendarView::tapped);
        QTest::mouseClick(f.slots(), Qt::LeftButton, {}, f.slotPoint(wednesday, hour, 20));
        QCOMPARE(tapped.size(), 1);
        QCOMPARE(tapped.first().first().value<CalendarTapDetails>().target, CalendarTapDetails::Target::Appointment);
    }

    // A lesson dropped on another day, its move held by the service past the time limit (the
    // week read back still shows it in its place), then dropped again elsewhere: the second move
    // waits for the first to be settled and is not sent once the first turns out to have landed.
    // It says so (that move landed, this one was not made), never that the drag failed, and the
    // week shows where the service holds it. One move.
    void aLessonDroppedTwiceWhileItsMoveIsUnconfirmedMovesOnce_data()
    {
        QTest::addColumn<bool>("occurrence");
        QTest::newRow("single lesson") << false;
        QTest::newRow("occurrence") << true;
    }
    void aLessonDroppedTwiceWhileItsMoveIsUnconfirmedMovesOnce()
    {
        QFETCH(bool, occurrence);
        PageFixture f;
        const Timetable table(f, seriesMinutes);
        f.show();
        const QString path = occurrence ? movePath : updatePath;
        const QString title = occurrence ? QStringLiteral("数学") : QStringLiteral("钢琴");
        const int hour = occurrence ? 16 : 10;
        // With keys honoured, a repeat of the same write can be recognised by its key, which lets
        // the app ask again without making the move twice.
        WriteKeys::instance().setServiceHonoursKeys(true);
        // Ten minutes, far longer than the test runs, so the first move stays unsettled until the
        // pause is shortened below.
        UnsettledWrites::instance().setPauseForTesting(600000);
        TestService::Reply held = TestService::envelope(occurrence ? QJsonValue() : QJsonValue(true));
        held.hold = true;
        f.service->script(path, held);
        {
            // The block limits the life of the short time limit to the first drop, so that the
            // repeat later on is not cut off by it.
            ShortAnswerLimit shortLimit(*f.service, path, 500);
            drag(f.slots(), f.slotPoint(wednesday, hour, 20), f.slotPoint(wednesday.addDays(1), 12, 20));
            QTRY_VERIFY(f.overlay->events.contains(QStringLiteral("loading:") + L()->errorOutcomeChecking()));
            QTRY_VERIFY(!f.overlay->isLoading());
        }
        const QString lesson = occurrence ? table.series : table.single;
        // The unsettled move is filed under the lesson it concerns, or under the series for an
        // occurrence. That is how a second drop can find out that it has to wait.
        QVERIFY(UnsettledWrites::instance().touches(QStringLiteral("lesson:") + lesson));
        QTRY_VERIFY(f.slots()->isEnabled());
        // The service has not made the held move, so reading the week again puts the lesson back
        // at 10:00, where the next drag has to find it.
        if (!occurrence)
            QTRY_COMPARE(cached(*f.cache, title, false)->startTime, at(wednesday, hour));

        drag(f.slots(), f.slotPoint(wednesday, hour, 20), f.slotPoint(wednesday.addDays(2), 9, 20));
        // The second drop is already waiting at this point. Shortening the pause lets the first
        // one be asked about again, which settles it.
        UnsettledWrites::instance().setPauseForTesting(100);
        QTRY_VERIFY(f.overlay->errors().contains(L()->writeChangedMeanwhile()));
        // Two requests with one key are the first move and its repeat. A second move sent to the
        // service would have brought a key of its own.
        QCOMPARE(f.service->countOf(path), 2);
        const QStringList keys = f.service->keysSentTo(path);
        QCOMPARE(keys.first(), keys.last());
        if (occurrence) {
            // One exception means one occurrence taken out, although the write was sent twice.
            QCOMPARE(f.lessons->exclusions(table.series).size(), 1);
            QTRY_VERIFY(cached(*f.cache, title, true));
            QTRY_COMPARE(cached(*f.cache, title, true)->startTime.date(), wednesday.addDays(1));
        } else {
            QCOMPARE(QDateTime::fromMSecsSinceEpoch(f.lessons->lesson(table.single)->value(u"startTime").toInteger()).date(),
                     wednesday.addDays(1));
            // The lesson ends up on Thursday, where the first drop put it, and not on Friday,
            // where the second would have.
            QTRY_COMPARE(cached(*f.cache, title, false)->startTime.date(), wednesday.addDays(1));
        }
        QCOMPARE(f.overlay->errors().last(), L()->writeChangedMeanwhile());
        QVERIFY(!f.overlay->errors().contains(L()->lessonDragFailed()));
    }

    // A drag made while the last one is still under 加载中… is not swallowed without a word: it
    // reaches nothing beneath the loading card, which says it was not made. The first move
    // goes on and is the only one.
    void aDragMadeUnderTheLoadingIsRefusedInWords()
    {
        PageFixture f;
        const Timetable table(f, seriesMinutes);
        f.show();
        // Puts the real loading card over the window, since this test depends on what lies on top
        // of the calendar.
        ToastOverlay *card = ToastOverlay::install(&f.window);
        TestService::Reply held;
        held.hold = true;
        f.service->answerLate(updatePath, held);
        const QPoint thursday = f.slotPoint(wednesday.addDays(1), 12, 20);
        drag(f.slots(), f.slotPoint(wednesday, 10, 20), thursday);
        // Once the service holds the request, the first move is certain to be under way when the
        // second drag begins.
        QTRY_COMPARE(f.service->heldCount(), 1);
        QVERIFY(card->isLoading());

        QWindow *window = f.window.windowHandle();
        // Positions are taken from the pane and mapped to the window, because the events below are
        // sent to the window.
        const QPoint from = f.slots()->mapTo(&f.window, thursday);
        const QPoint to = f.slots()->mapTo(&f.window, f.slotPoint(wednesday, 10, 20));
        // Sent through the window, the press goes to whatever lies on top at that point. The
        // drag() helper talks to the pane directly and would pass beneath the card.
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(window, from + (to - from) * step / 4);
        QTest::mouseRelease(window, Qt::LeftButton, {}, to);
        QCOMPARE(card->refusedText(), L()->commonBusyGestureRefused());
        // Without a ghost the pane never began a drag, so the gesture stopped at the card.
        QVERIFY(!f.slots()->ghost().has_value());

        f.service->releaseHeld();
        QTRY_VERIFY(!card->isLoading());
        QTRY_COMPARE(cached(*f.cache, QStringLiteral("钢琴"), false)->startTime.date(), wednesday.addDays(1));
        // Counted after the first move has finished, so a second one that was merely queued would
        // show up too.
        QCOMPARE(f.service->countOf(updatePath), 1);
        QCOMPARE(QDateTime::fromMSecsSinceEpoch(f.lessons->lesson(table.single)->value(u"startTime").toInteger()).date(),
                 wednesday.addDays(1));
    }

    // A drop whose answer is lost may have moved the lesson: the timetable is read again and
    // shows where the service holds it, not snapped back. While it asks, the week stays on
    // screen under a spinner; a read-back that fails says the result is unconfirmed, never that
    // the data was reloaded, and leaves the week as it was.
    void aDropWhoseAnswerIsLostShowsWhatTheServiceHolds_data()
    {
        QTest::addColumn<bool>("occurrence");
        QTest::addColumn<bool>("readFails");
        QTest::newRow("single lesson") << false << false;
        QTest::newRow("occurrence") << true << false;
        QTest::newRow("single lesson, read-back fails") << false << true;
        QTest::newRow("occurrence, read-back fails") << true << true;
    }
    void aDropWhoseAnswerIsLostShowsWhatTheServiceHolds()
    {
        QFETCH(bool, occurrence);
        QFETCH(bool, readFails);
        PageFixture f;
        const Timetable table(f, seriesMinutes);
        f.show();
        const QString path = occurrence ? movePath : updatePath;
        TestService::Reply late;
        late.hold = true;
        // The service makes the move but keeps back its answer, so the app runs into the time
        // limit without knowing the outcome.
        f.service->answerLate(path, late);
        // The read-back is held until the test has seen the week while asking, or fails.
        TestService::Reply slowRead;
        slowRead.hold = true;
        // The first load is over by now, so this meets the read that follows the lost answer and
        // not the one that filled the week.
        if (readFails)
            f.service->script(NewLessonDateSource::firstLoadPath, TestService::failure(500, QStringLiteral("服务器开小差了")));
        else
            f.service->answerLate(NewLessonDateSource::firstLoadPath, slowRead);
        ShortAnswerLimit shortLimit(*f.service, path);
        QSignalSpy ended(f.calendar(), &CalendarView::dragEnded);
        const int hour = occurrence ? 16 : 10;
        const QString title = occurrence ? QStringLiteral("数学") : QStringLiteral("钢琴");
        drag(f.slots(), f.slotPoint(wednesday, hour, 20), f.slotPoint(wednesday.addDays(1), 12, 20));
        QCOMPARE(ended.size(), 1);
        const QDateTime start = LessonTableLogic::roundToFiveMinutes(dropTimeOf(ended));
        QTRY_VERIFY(f.overlay->events.contains(QStringLiteral("loading:") + L()->errorOutcomeChecking()));
        if (!readFails) {
            // Asking: the week is still there, the lesson where it was dropped.
            QVERIFY(f.overlay->isLoading());
            // For an occurrence this looks for the changed lesson, which must already be in the
            // cache while its outcome is still unknown.
            const LessonRef shown = cached(*f.cache, title, occurrence);
            QVERIFY(shown);
            QCOMPARE(shown->startTime, start);
            // The release has to wait until the read-back has arrived, or there would be nothing
            // held to let go.
            QTRY_COMPARE(f.service->heldCount(NewLessonDateSource::firstLoadPath), 1);
            f.service->releaseHeld();
        }
        const QString said = readFails ? L()->errorOutcomeUnconfirmed() : L()->errorOutcomeReloaded();
        QTRY_VERIFY(f.overlay->events.contains(QStringLiteral("toast:") + said));
        QVERIFY(!f.overlay->events.contains(QStringLiteral("toast:")
                                            + (readFails ? L()->errorOutcomeReloaded() : L()->errorOutcomeUnconfirmed())));
        // The failed read reports the service's message as an error. The lost answer itself is not
        // an error, so the list stays empty when the read succeeds.
        QCOMPARE(f.overlay->errors(), readFails ? QStringList{QStringLiteral("服务器开小差了")} : QStringList());
        // A load error would take the place of the week on screen, so a failed read-back must not
        // set one.
        QVERIFY(!f.cache->loadError());
        // The lost move is not sent again here; its outcome is looked for by reading.
        QCOMPARE(f.service->countOf(path), 1);
        const LessonRef moved = cached(*f.cache, title, occurrence);
        QVERIFY(moved);
        // The same time holds in all four rows, for different reasons: a good read-back brings it
        // from the service, and a failed one leaves the dropped lesson where it is.
        QCOMPARE(moved->startTime, start);
    }

    // A drop whose answer is lost (the move made, the answer cut off), settled later by the
    // app's asking: its notice names the lesson moved and from when to when.
    void aLostMoveSettledLaterNamesTheLessonAndItsTimes_data()
    {
        QTest::addColumn<bool>("occurrence");
        QTest::newRow("single lesson") << false;
        QTest::newRow("occurrence") << true;
    }
    void aLostMoveSettledLaterNamesTheLessonAndItsTimes()
    {
        QFETCH(bool, occurrence);
        PageFixture f;
        const Timetable table(f, seriesMinutes);
        f.show();
        WriteKeys::instance().setServiceHonoursKeys(true);
        // The long pause holds back the asking, so that the message about the reloaded week and
        // the later notice can be seen one after the other.
        UnsettledWrites::instance().setPauseForTesting(600000);
        const QString path = occurrence ? movePath : updatePath;
        TestService::Reply cut;
        // The answer breaks off partway through its body, so the move has been made but the app
        // cannot read that it was.
        cut.delivery = TestService::Reply::Delivery::cutMidBody;
        f.service->answerLate(path, cut);
        QSignalSpy ended(f.calendar(), &CalendarView::dragEnded);
        const int hour = occurrence ? 16 : 10;
        drag(f.slots(), f.slotPoint(wednesday, hour, 20), f.slotPoint(wednesday.addDays(1), 12, 20));
        QCOMPARE(ended.size(), 1);
        const QDateTime start = LessonTableLogic::roundToFiveMinutes(dropTimeOf(ended));
        QTRY_VERIFY(f.overlay->events.contains(QStringLiteral("toast:") + L()->errorOutcomeReloaded()));
        // Reading the week again does not settle the write. It stays on the list until it has been
        // asked about by its key.
        QVERIFY(!UnsettledWrites::instance().isEmpty());

        UnsettledWrites::instance().setPauseForTesting(100);
        QTRY_VERIFY(UnsettledWrites::instance().isEmpty());
        // The old time is the lesson's start, 10:00 or 16:00, and not the point 20 minutes in
        // where it was grabbed. The new one is the rounded drop time.
        const QString moved = QStringLiteral("调整 · ") + (occurrence ? QStringLiteral("数学") : QStringLiteral("钢琴"))
                              + QStringLiteral(" · ") + WriteDescription::moment(at(wednesday, hour))
                              + QStringLiteral(" → ") + WriteDescription::moment(start);
        QTRY_VERIFY(f.overlay->events.contains(QStringLiteral("success:") + L()->writeSettledAppliedNamed(moved)));
        // The move whose answer was cut off, and the one repeat that settled it.
        QCOMPARE(f.service->countOf(path), 2);
        QTRY_VERIFY(!f.overlay->isLoading());
    }

    void fullScreenMonthStyleOpensTheDaySheet()
    {
        PageFixture f;
        const Timetable table(f, seriesMinutes);
        // Both preferences have to be stored before show(), which starts the controller. The other
        // month test leaves the style unset and gets the agenda form.
        await(f.storage->setInt(TimetablePrefs::monthViewStyle, 1));
        await(f.storage->setInt(TimetablePrefs::curTableViewKey, int(CalendarViewType::Month)));
        f.show();
        // The full-screen month has no day list below it to make room for, so there is no handle.
        QVERIFY(!f.page->monthHandle()->isVisible());
        const auto dayCenter = [&f](const QDate &date) {
            return f.month()->frame().cellRect(int(f.calendar()->visibleDates().indexOf(date))).center().toPoint();
        };
        QTest::mouseClick(f.month(), Qt::LeftButton, {}, dayCenter(wednesday));
        ModalSheet *sheet = nullptr;
        // The assignment inside the check is repeated until a sheet is up, and leaves the pointer
        // set for the lines below.
        QTRY_VERIFY((sheet = ModalSheet::current(&f.window)));
        auto *title = sheet->findChild<QLabel *>(QStringLiteral("monthLessonListTitle"));
        // Wednesday holds two lessons, the single one at 10:00 and the occurrence at 16:00. The
        // earlier one comes first in the list.
        QVERIFY(title->text().contains(QStringLiteral("2")));
        const QList<LessonItemWidget *> rows = sheet->findChildren<LessonItemWidget *>();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.first()->lesson().subject, QStringLiteral("钢琴"));
        QTest::mouseClick(rows.first(), Qt::LeftButton, {}, rows.first()->rect().center());
        // Choosing a row closes the sheet before the detail page is checked, and the page must be
        // opened exactly once.
        QTRY_VERIFY(!ModalSheet::current(&f.window));
        QTRY_COMPARE(f.opened.size(), 1);
        QCOMPARE(f.opened.last().second.value(QStringLiteral("lessonId")).toString(), table.single);
        QCOMPARE(f.logic->currentDate().date(), wednesday);
        f.routes->currentPage()->close();
        QTRY_VERIFY(f.month()->isVisible());

        // The Monday after: the single lesson is past and the series falls on Wednesdays, so the
        // sheet has nothing to list.
        const QDate empty = wednesday.addDays(5);
        QTest::mouseClick(f.month(), Qt::LeftButton, {}, dayCenter(empty));
        QTRY_VERIFY((sheet = ModalSheet::current(&f.window)));
        QVERIFY(sheet->findChild<QLabel *>(QStringLiteral("monthNoLessons")));
        auto *add = sheet->findChild<QPushButton *>(QStringLiteral("monthAddLesson"));
        QTest::mouseClick(add, Qt::LeftButton);
        QTRY_VERIFY(f.addPage());
        QVERIFY(!ModalSheet::current(&f.window));
        // A month cell stands for a day without a time, so the new lesson starts at midnight of
        // that day.
        QCOMPARE(f.addPage()->first, at(empty, 0));
    }

    void agendaMonthStyleOnlySelectsTheDay()
    {
        PageFixture f;
        await(f.storage->setInt(TimetablePrefs::curTableViewKey, int(CalendarViewType::Month)));
        f.show();
        QVERIFY(f.page->monthHandle()->isVisible());
        const QDate day = wednesday.addDays(2);
        const QRectF cell = f.month()->frame().cellRect(int(f.calendar()->visibleDates().indexOf(day)));
        QTest::mouseClick(f.month(), Qt::LeftButton, {}, cell.center().toPoint());
        // Gives a sheet that opens with a delay the time to appear before its absence is checked.
        QTest::qWait(50);
        QVERIFY(!ModalSheet::current(&f.window));
        // The click is not ignored: it moves the current date, which is all it does in this style.
        QCOMPARE(f.logic->currentDate().date(), day);

        // The handle folds the month to a week and opens it again.
        MonthHandle *handle = f.page->monthHandle();
        // A plain click, without any movement, is enough to fold the month.
        QTest::mouseClick(handle, Qt::LeftButton, {}, handle->rect().center());
        QVERIFY(f.logic->isMonthCalendarCollapsed());
        QCOMPARE(f.calendar()->monthViewSettings().numberOfWeeksInView, 1);
        QTest::mousePress(handle, Qt::LeftButton, {}, handle->rect().center());
        // Letting go 30 pixels below the press makes this a pull downwards, which unfolds the
        // month, so the handle answers to pulling as well as to clicks.
        QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->rect().center() + QPoint(0, 30));
        QVERIFY(!f.logic->isMonthCalendarCollapsed());
    }
};

KESTROVA_TEST_MAIN(TestLessonTableDrag)
#include "tst_lesson_table_drag.moc"
