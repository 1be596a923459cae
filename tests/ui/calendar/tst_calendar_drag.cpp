/*
 * Drags lessons in a week view with simulated mouse events and checks the signals, the changes
 * made in the source, the ghost, page turning at the edges and scrolling near the bottom. A test
 * sets the scale and the records, shows the view, and only then presses, moves and releases. With
 * one pixel to a minute, the distance from the press to the release gives the expected drop time
 * directly. The view keeps the distance between the pointer and the lesson's start, so a drop time
 * is the pointer's time less that offset.
 */
#include "test_registry.h"
#include "calendar_fixture.h"

#include "ui/calendar/drag_ghost_painter.h"

#include <QScrollBar>
#include <QTimer>

// A namespace of its own keeps the fixture's names out of the other files of the batch.
namespace CalendarDragTests {
using namespace CalendarFixture;

namespace {
// One pixel a minute, so pointer positions name exact times.
void oneMinutePerPixel(Fixture &f, int height)
{
    // Starting from the current settings keeps the fixture's hours and its 30-minute slots; 30
    // pixels a slot then makes one pixel a minute. The 16 hours from 06:00 to 22:00 take 960
    // pixels, so a height of 1100 leaves room for the whole day, while 700 needs the scroll bar.
    TimeSlotViewSettings settings = f.view.timeSlotViewSettings();
    settings.timeIntervalHeight = 30;
    f.view.setTimeSlotViewSettings(settings);
    f.view.resize(800, height);
}

QVariantMap lessonPayload()
{
    return {{QStringLiteral("tags"), QStringLiteral("数学:#2563EB:#FFFFFF")},
            {QStringLiteral("note"), QStringLiteral("带练习册")},
            {QStringLiteral("scheduleId"), 7}};
}

void press(QWidget *pane, const QPoint &from)
{
    // The button stays down: the test must send the release itself, after its moves.
    QTest::mousePress(pane, Qt::LeftButton, {}, from);
}

// Moves in a few steps, as a hand would.
void moveTo(QWidget *pane, const QPoint &from, const QPoint &to)
{
    // Multiplying before dividing makes the fourth step land exactly on the target; only the
    // points between are rounded.
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(pane, from + (to - from) * step / 4);
}

// Create it after the view is shown and before the press, so that it counts only the signals of
// the drag under test. dragEnded carries the record first and the drop time second.
struct DragSpies {
    QSignalSpy started;
    QSignalSpy ended;
    QSignalSpy tapped;
    explicit DragSpies(CalendarView &view)
        : started(&view, &CalendarView::dragStarted), ended(&view, &CalendarView::dragEnded),
          tapped(&view, &CalendarView::tapped)
    {
    }
    // Reads the first finished drag, so the count must be checked before the call; for a later
    // drag in the same test, use ended.last().
    Appointment endedRecord() const { return ended.first().first().value<Appointment>(); }
    QDateTime dropTime() const { return ended.first().at(1).toDateTime(); }
};

QStringList changeNames(const FakeCalendarSource &source)
{
    QStringList names;
    for (const auto &change : source.changes)
        names << change.first;
    return names;
}
} // namespace

class TestCalendarDrag : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dropMovesTheLessonInTheSource_data()
    {
        QTest::addColumn<bool>("occurrence");
        QTest::newRow("single lesson") << false;
        QTest::newRow("occurrence of a weekly series") << true;
    }

    void dropMovesTheLessonInTheSource()
    {
        QFETCH(bool, occurrence);
        Fixture f;
        oneMinutePerPixel(f, 1100);
        Appointment lesson = FakeCalendarSource::lesson(QStringLiteral("L1"), at(kDay, 10), 60);
        // The series begins two weeks earlier, on Wednesday 1 May, so its third occurrence falls
        // on 15 May at 10:00. Both rows therefore drag a lesson from the same place.
        if (occurrence) {
            lesson.start = lesson.start.addDays(-14);
            lesson.end = lesson.end.addDays(-14);
            lesson.recurrenceRule = QStringLiteral("FREQ=WEEKLY");
        }
        lesson.payload = lessonPayload();
        f.source.records = {lesson};
        QVERIFY(f.show());
        // Forgets what was recorded while the view was set up, leaving only the changes the drop
        // makes.
        f.source.changes.clear();
        DragSpies spies(f.view);

        const QPoint from = f.slotPoint(kDay, 10, 15);
        const QPoint to = f.slotPoint(QDate(2024, 5, 17), 14, 52);
        press(f.slots(), from);
        moveTo(f.slots(), from, to);
        QTest::mouseRelease(f.slots(), Qt::LeftButton, {}, to);

        // A press that became a drag must not be reported as a tap as well.
        QCOMPARE(spies.tapped.size(), 0);
        QCOMPARE(spies.started.size(), 1);
        const Appointment started = spies.started.first().first().value<Appointment>();
        QCOMPARE(started.id, QStringLiteral("L1"));
        QCOMPARE(started.start, at(kDay, 10));
        QCOMPARE(spies.ended.size(), 1);
        // The press lands at 10:20, 20 minutes into the lesson, and the release at 14:57, so the
        // lesson starts at 14:37. The drop keeps the exact minute and does not snap to a 30-minute
        // slot.
        const QDateTime moved = at(QDate(2024, 5, 17), 14, 37);
        QCOMPARE(spies.dropTime(), moved);
        const Appointment record = spies.endedRecord();
        QCOMPARE(record.start, moved);
        QCOMPARE(record.end, moved.addSecs(3600));
        // A copy of the lesson's own record, not one rebuilt from what was drawn.
        QCOMPARE(record.payload.toMap(), lessonPayload());

        // Moving one occurrence keeps the series, which gains the old start as an exception date,
        // and adds a separate record with no id of its own that points back through recurrenceId.
        // A single lesson is removed and added again under its old id, so the source still holds
        // one record.
        if (occurrence) {
            QCOMPARE(changeNames(f.source), (QStringList{QStringLiteral("reset"), QStringLiteral("add")}));
            QVERIFY(record.id.isEmpty());
            QCOMPARE(record.recurrenceId, QStringLiteral("L1"));
            QCOMPARE(f.source.records.first().exceptionDates, QList<QDateTime>{at(kDay, 10)});
        } else {
            QCOMPARE(changeNames(f.source), (QStringList{QStringLiteral("remove"), QStringLiteral("add")}));
            QCOMPARE(record.id, QStringLiteral("L1"));
            QCOMPARE(f.source.records.size(), 1);
        }
        // What the tutor sees: the lesson at its new place, nothing left at the old one.
        const CalendarTapDetails there = f.tap(f.slots(), f.slotPoint(QDate(2024, 5, 17), 15, 0));
        // The tap at 15:05 falls inside the moved lesson, which runs from 14:37 to 15:37.
        QCOMPARE(there.target, CalendarTapDetails::Target::Appointment);
        QCOMPARE(there.appointments.first().start, moved);
        QCOMPARE(f.tap(f.slots(), from).target, CalendarTapDetails::Target::CalendarCell);
    }

    void occurrenceDroppedWhereItBeganComesBackWithTheSeriesId()
    {
        Fixture f;
        oneMinutePerPixel(f, 1100);
        // The series starts a week earlier, so the lesson dragged on 15 May is a repeat and not
        // the first one.
        Appointment series = FakeCalendarSource::lesson(QStringLiteral("S"), at(kDay.addDays(-7), 16), 60);
        series.recurrenceRule = QStringLiteral("FREQ=WEEKLY");
        f.source.records = {series};
        QVERIFY(f.show());
        f.source.changes.clear();
        DragSpies spies(f.view);

        const QPoint from = f.slotPoint(kDay, 16, 10);
        press(f.slots(), from);
        // Going 90 pixels down and back makes this a real drag whose net movement is nothing; a
        // plain press and release would be a tap.
        moveTo(f.slots(), from, from + QPoint(0, 90));
        moveTo(f.slots(), from + QPoint(0, 90), from);
        QTest::mouseRelease(f.slots(), Qt::LeftButton, {}, from);

        QCOMPARE(spies.ended.size(), 1);
        QCOMPARE(spies.endedRecord().id, QStringLiteral("S"));
        QVERIFY(spies.endedRecord().isOccurrence);
        QCOMPARE(spies.dropTime(), at(kDay, 16));
        // With nothing moved, the source is left alone: no exception date and no detached copy.
        QVERIFY(f.source.changes.isEmpty());
        QVERIFY(f.source.records.first().exceptionDates.isEmpty());
    }

    void ghostAndTimeIndicatorFollowThePointer()
    {
        Fixture f;
        oneMinutePerPixel(f, 1100);
        f.source.records = {FakeCalendarSource::lesson(QStringLiteral("L1"), at(kDay, 10), 60)};
        QList<QRectF> drawn;
        // This painter stores rectangles instead of drawing, which lets the test read where the
        // lesson and its ghost are placed.
        f.view.setAppointmentPainter([&drawn](QPainter &, const QRectF &rect, const Appointment &,
                                              AppointmentPaintForm, const AppThemeColors &) {
            drawn.append(rect);
        });
        QVERIFY(f.show());

        const QPoint from = f.slotPoint(kDay, 10, 0);
        press(f.slots(), from);
        moveTo(f.slots(), from, f.slotPoint(kDay.addDays(1), 13, 20));
        QVERIFY(f.slots()->ghost().has_value());
        QCOMPARE(f.slots()->ghost()->start, at(kDay.addDays(1), 13, 20));
        // repaint() paints before it returns, so after the clear the list holds the rectangles of
        // this one pass.
        drawn.clear();
        f.slots()->repaint();
        // The lesson where it was, and its ghost an hour long on Thursday at 13:20.
        QCOMPARE(drawn.size(), 2);
        const TimeSlotFrame frame = f.slots()->frame();
        // The ghost is painted last, and so above the lessons. It is 60 pixels high for 60
        // minutes, and day 3 is Thursday because the week starts with Monday as day 0.
        QCOMPARE(drawn.last().top(), frame.yForMinute(13 * 60 + 20));
        QCOMPARE(drawn.last().height(), 60.0);
        QCOMPARE(drawn.last().left(), frame.dayLeft(3));
        QCOMPARE(DragGhostPainter::indicatorText(*f.slots()->ghost(), CalendarContext{}),
                 QStringLiteral("01:20 PM"));

        QTest::mouseRelease(f.slots(), Qt::LeftButton, {}, f.slotPoint(kDay.addDays(1), 13, 20));
        QVERIFY(!f.slots()->ghost().has_value());
    }

    void holdingAtAnEdgeTurnsThePage()
    {
        Fixture f;
        oneMinutePerPixel(f, 1100);
        f.source.records = {FakeCalendarSource::lesson(QStringLiteral("L1"), at(kDay, 10), 60)};
        QVERIFY(f.show());
        DragSpies spies(f.view);

        const QPoint from = f.slotPoint(kDay, 10, 0);
        press(f.slots(), from);
        // Four pixels inside the pane's right side is close enough to count as its edge.
        const QPoint rightEdge(f.slots()->width() - 4, from.y());
        moveTo(f.slots(), from, rightEdge);
        // Passing by the edge is not holding it: the page turns once the pointer has stayed a
        // second (looked at on the timer rather than raced by a wait).
        QTimer *hold = nullptr;
        // The hold timer is picked out by its state, as a running single-shot child of the pane.
        for (QTimer *timer : f.slots()->findChildren<QTimer *>()) {
            if (timer->isSingleShot() && timer->isActive())
                hold = timer;
        }
        QVERIFY(hold);
        QCOMPARE(hold->interval(), 1000);
        QCOMPARE(f.controller.displayDate().date(), kDay);
        QTRY_COMPARE(f.controller.displayDate().date(), kDay.addDays(7));
        // Held on, it turns again a second later; back among the days before that, it does not.
        QVERIFY(hold->isActive());
        // The point is worked out after the page has turned, because slotPoint looks the date up
        // among the visible ones, and 22 May was not there before.
        const QPoint wednesday = f.slotPoint(kDay.addDays(7), 10, 0);
        moveTo(f.slots(), rightEdge, wednesday);
        QVERIFY(!hold->isActive());
        QCOMPARE(f.controller.displayDate().date(), kDay.addDays(7));
        QTest::mouseRelease(f.slots(), Qt::LeftButton, {}, wednesday);
        QCOMPARE(spies.ended.size(), 1);
        // The lesson was grabbed at 10:05 and let go at 10:05 a week later, so it keeps its 10:00
        // start.
        QCOMPARE(spies.endedRecord().start, at(kDay.addDays(7), 10));

        // The time ruler is the left edge.
        const QPoint moved = f.slotPoint(kDay.addDays(7), 10, 10);
        press(f.slots(), moved);
        moveTo(f.slots(), moved, QPoint(10, moved.y()));
        QTRY_COMPARE(f.controller.displayDate().date(), kDay);
        // The release follows the turn at once; holding on for another second would turn the page
        // again.
        QTest::mouseRelease(f.slots(), Qt::LeftButton, {}, QPoint(10, moved.y()));
        // Over the ruler the ghost stays on the first day.
        QCOMPARE(spies.ended.last().first().value<Appointment>().start, at(QDate(2024, 5, 13), 10));
    }

    void draggingNearTheBottomScrolls()
    {
        Fixture f;
        oneMinutePerPixel(f, 700);
        f.source.records = {FakeCalendarSource::lesson(QStringLiteral("L1"), at(kDay, 10), 60)};
        QVERIFY(f.show());
        QScrollBar *bar = f.slots()->scrollBar();
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->value(), 0);

        const QPoint from = f.slotPoint(kDay, 10, 0);
        press(f.slots(), from);
        const QPoint bottom(from.x(), f.slots()->height() - 6);
        moveTo(f.slots(), from, bottom);
        // The pointer stays still from here on, so a later ghost start can only come from the
        // hours scrolling beneath it.
        const QDateTime before = f.slots()->ghost()->start;
        QTRY_COMPARE_WITH_TIMEOUT(bar->value(), bar->maximum(), 5000);
        // The ghost went down with the hours under the pointer.
        QVERIFY(f.slots()->ghost()->start > before.addSecs(60 * 60));
        QTest::mouseRelease(f.slots(), Qt::LeftButton, {}, bottom);
        const int scrolled = bar->value();
        QTest::qWait(100);
        QCOMPARE(bar->value(), scrolled);
    }
};

} // namespace CalendarDragTests
using CalendarDragTests::TestCalendarDrag;

KESTROVA_TEST_MAIN(TestCalendarDrag)
#include "tst_calendar_drag.moc"
