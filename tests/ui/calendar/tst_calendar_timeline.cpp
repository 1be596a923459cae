/*
 * Drives the horizontal timeline with simulated taps and drags and checks what the view, its
 * controller and the fake source hold afterwards. Each test builds its own Fixture, fills the
 * source before showing the view, and turns a date and time into a pixel through axisPoint. That
 * helper reads the frame of the timeline living at that moment, scroll position included, so
 * points are worked out after a scroll and not before it. Edge scrolling and page turning need the
 * event loop, so the test of those waits with the QTRY macros.
 */
#include "test_registry.h"
#include "calendar_fixture.h"

#include "ui/calendar/timeline_view.h"

#include <QPainter>
#include <QScrollBar>

// A namespace of its own keeps the fixture's names out of the other files of the batch.
namespace CalendarTimelineTests {
using namespace CalendarFixture;

namespace {
// Looked up again on each call because a switch to Week takes the timeline away and a switch back
// brings one in. It gives null while the time slots are shown, so the pointer must not be kept
// across setView.
TimelineView *timeline(const Fixture &f)
{
    return f.view.findChild<TimelineView *>();
}

// A point on the axis at date and hour:minute (the day itself in the month timeline), y
// pixels below the header.
QPoint axisPoint(const Fixture &f, const QDate &date, int hour, int minute, int y)
{
    const TimelineFrame frame = timeline(f)->frame();
    // The date has to be among the visible ones: indexOf gives -1 otherwise, and the point would
    // belong to no day.
    const int day = int(f.view.visibleDates().indexOf(date));
    // Whole-day columns ignore the hour and take the middle of the day. Otherwise unitWidth is
    // pixels per minute: on an axis starting at 06:00, 10:35 lies 635 - 360 = 275 units into the
    // day, and 3 more pixels keep the point off the boundary itself.
    const double x = frame.byDay
                         ? frame.dayLeft(day) + frame.dayWidth() / 2
                         : frame.dayLeft(day) + (hour * 60 + minute - frame.geometry.startMinute()) * frame.unitWidth + 3;
    return QPointF(x, frame.headerHeight + y).toPoint();
}
} // namespace

class TestCalendarTimeline : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void storedTimelineViewsShowAndTap_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("days");
        QTest::addColumn<QDateTime>("emptySlot");
        // The slots are clear of the lessons, which run from 10:00 to 11:30 on kDay. The month row
        // asks for midnight because its cells are whole days, and for 31 days because May has that
        // many.
        QTest::newRow("timeline day") << 4 << 1 << at(kDay, 15, 30);
        QTest::newRow("timeline week") << 5 << 7 << at(kDay.addDays(4), 8, 0);
        QTest::newRow("timeline work week") << 6 << 5 << at(kDay.addDays(2), 21, 30);
        QTest::newRow("timeline month") << 7 << 31 << at(QDate(2024, 5, 28), 0, 0);
    }

    void storedTimelineViewsShowAndTap()
    {
        QFETCH(int, stored);
        QFETCH(int, days);
        QFETCH(QDateTime, emptySlot);
        // The result is dereferenced unchecked, so each number in the table must be one that maps
        // to a view.
        Fixture f{*calendarViewFromNumber(stored)};
        // a runs 10:00 to 11:00 and b 10:30 to 11:30, so 10:35 falls in both and only the height
        // of the tap tells them apart.
        f.source.records = {FakeCalendarSource::lesson(QStringLiteral("a"), at(kDay, 10), 60),
                            FakeCalendarSource::lesson(QStringLiteral("b"), at(kDay, 10, 30), 60)};
        QVERIFY(f.show());
        QVERIFY(timeline(f));
        QCOMPARE(f.view.visibleDates().size(), days);

        // Overlapping lessons lie in lanes one under the other.
        const double lane = timeline(f)->frame().laneHeight() + TimelineFrame::kLaneGap;
        const CalendarTapDetails first = f.tap(timeline(f), axisPoint(f, kDay, 10, 35, 20));
        QCOMPARE(first.target, CalendarTapDetails::Target::Appointment);
        QCOMPARE(ids(first.appointments), QStringList{QStringLiteral("a")});
        const CalendarTapDetails second = f.tap(timeline(f), axisPoint(f, kDay, 10, 35, int(20 + lane)));
        QCOMPARE(ids(second.appointments), QStringList{QStringLiteral("b")});

        const CalendarTapDetails cell =
            f.tap(timeline(f), axisPoint(f, emptySlot.date(), emptySlot.time().hour(),
                                         emptySlot.time().minute(), 300));
        QCOMPARE(cell.target, CalendarTapDetails::Target::CalendarCell);
        QCOMPARE(cell.date, emptySlot);
        QCOMPARE(f.controller.selectedDate(), emptySlot);

        // Only x is kept from the axis point; y becomes a plain widget coordinate inside the
        // header. The answer drops the time, so 15:30 on kDay comes back as midnight.
        QPoint header = axisPoint(f, emptySlot.date(), emptySlot.time().hour(), emptySlot.time().minute(), 0);
        header.setY(10);
        const CalendarTapDetails day = f.tap(timeline(f), header);
        QCOMPARE(day.target, CalendarTapDetails::Target::ViewHeader);
        QCOMPARE(day.date, emptySlot.date().startOfDay());

        // Off screen it draws at any size from the first day on, lanes and all.
        QList<QRectF> drawn;
        f.view.setAppointmentPainter([&drawn](QPainter &p, const QRectF &rect, const Appointment &a,
                                              AppointmentPaintForm, const AppThemeColors &) {
            p.fillRect(rect, a.color);
            drawn.append(rect);
        });
        const QImage image = f.view.toImage(QSize(2600, 500));
        // Drawing starts at the first day, so the count is checked where kDay is that day or where
        // days are whole columns. In the week forms kDay is the third day along a minute axis, and
        // nothing is asserted.
        if (days == 1 || days == 31) {
            QCOMPARE(drawn.size(), 2);
            QCOMPARE(drawn[1].top() - drawn[0].top(), lane);
            QCOMPARE(QColor(image.pixel(drawn[0].center().toPoint())), QColor(0xFF2563EB));
        }

        // The time-slot family takes over from here and hands back.
        f.controller.setView(CalendarViewType::Week);
        QVERIFY(f.slots() && !timeline(f));
        f.controller.setView(*calendarViewFromNumber(stored));
        QVERIFY(timeline(f) && !f.slots());
    }

    // The month timeline opens with its display date (today) in view, not cut off at the
    // right; it stays in view through resizes until the tutor scrolls.
    void theMonthTimelineOpensWithTheDisplayDateInView()
    {
        Fixture f{CalendarViewType::TimelineMonth};
        const QDate late(2024, 5, 28);
        f.controller.setDisplayDate(at(late, 0));
        QVERIFY(f.show());
        auto inView = [&f](const QDate &date) {
            const TimelineFrame frame = timeline(f)->frame();
            const double left = frame.dayLeft(int(f.view.visibleDates().indexOf(date)));
            // Both edges count: a column cut off on either side is not in view.
            return left >= 0 && left + frame.dayWidth() <= frame.size.width();
        };
        QVERIFY(inView(late));
        f.view.resize(640, 700);
        QVERIFY(inView(late));

        // The next month opens at its display date too.
        f.controller.forward();
        QCOMPARE(f.view.visibleDates().first().month(), 6);
        QVERIFY(inView(f.controller.displayDate().date()));

        // The tutor's own scroll stays put.
        auto *bar = timeline(f)->findChild<QScrollBar *>(QStringLiteral("calendarTimelineScrollBar"));
        bar->setValue(bar->maximum());
        f.view.resize(700, 700);
        // The maximum depends on the width, so it is read again: the bar must still be at its end,
        // not at the same number.
        QCOMPARE(bar->value(), bar->maximum());
    }

    void dragAlongTheTimelineMovesTheLesson()
    {
        Fixture f{CalendarViewType::TimelineWeek};
        f.source.records = {FakeCalendarSource::lesson(QStringLiteral("a"), at(kDay, 10), 60)};
        QVERIFY(f.show());
        f.source.changes.clear();
        QSignalSpy ended(&f.view, &CalendarView::dragEnded);
        QScrollBar *bar = timeline(f)->horizontalBar();
        QVERIFY(bar->isVisible());
        // kDay is the third day of the week, index 2. The bar moves before the two points are
        // computed, since they come from the scrolled frame.
        bar->setValue(int(timeline(f)->frame().dayLeft(2)));

        // Both points lie five minutes past the hour, so the pointer travels exactly three hours.
        // The lesson, held five minutes in, must start at 13:00 and not at 13:05.
        const QPoint from = axisPoint(f, kDay, 10, 5, 20);
        const QPoint to = axisPoint(f, kDay, 13, 5, 20);
        QTest::mousePress(timeline(f), Qt::LeftButton, {}, from);
        // The fourth move lands exactly on the target, so the ghost can be checked while the
        // button is still down.
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(timeline(f), from + (to - from) * step / 4);
        QCOMPARE(timeline(f)->ghost()->start, at(kDay, 13));
        QTest::mouseRelease(timeline(f), Qt::LeftButton, {}, to);

        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended.first().at(1).toDateTime(), at(kDay, 13));
        QCOMPARE(f.source.records.first().start, at(kDay, 13));
        QCOMPARE(f.source.records.first().end, at(kDay, 14));
    }

    void dragHeldAtTheEndOfTheDaysTurnsThePage()
    {
        Fixture f{CalendarViewType::TimelineMonth};
        f.source.records = {FakeCalendarSource::lesson(QStringLiteral("a"), at(kDay, 10), 60)};
        QVERIFY(f.show());
        QScrollBar *bar = timeline(f)->horizontalBar();
        const QPoint from = axisPoint(f, kDay, 0, 0, 20);
        QTest::mousePress(timeline(f), Qt::LeftButton, {}, from);
        // After this edge is reached no more moves are sent until June shows: scrolling and paging
        // must go on with the pointer at rest.
        const QPoint edge(timeline(f)->width() - 4, from.y());
        QTest::mouseMove(timeline(f), from + QPoint(30, 0));
        QTest::mouseMove(timeline(f), edge);
        // First the days scroll to their end, then holding there pages to June.
        QTRY_COMPARE_WITH_TIMEOUT(bar->value(), bar->maximum(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(f.controller.displayDate().date().month(), 6, 5000);
        QTest::mouseMove(timeline(f), edge - QPoint(60, 0));
        QTest::mouseRelease(timeline(f), Qt::LeftButton, {}, edge - QPoint(60, 0));
        // The month moves whole days and keeps the lesson's time.
        QCOMPARE(f.source.records.first().start.date().month(), 6);
        QCOMPARE(f.source.records.first().start.time(), QTime(10, 0));
    }
};

} // namespace CalendarTimelineTests
using CalendarTimelineTests::TestCalendarTimeline;

// The class has Q_OBJECT inside a .cpp, so the moc output is included below, after the class is
// complete.
KESTROVA_TEST_MAIN(TestCalendarTimeline)
#include "tst_calendar_timeline.moc"
