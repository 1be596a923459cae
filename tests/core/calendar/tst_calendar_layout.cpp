/*
 * Checks the arithmetic that turns appointments into drawn positions, without drawing anything.
 * Appointments are first cut into pieces per day, overlapping pieces then share columns or lanes,
 * and the slot geometry converts between minutes of the day and heights. The later tests cover the
 * layouts that give whole results: day columns, schedule rows grouped by month, and timeline bars.
 * Results refer to an appointment by its index in the input list, so the order of the lists in
 * these tests is part of what is expected.
 */
#include "test_registry.h"
#include "core/calendar/day_segments.h"
#include "core/calendar/overlap_columns.h"
#include "core/calendar/schedule_rows.h"
#include "core/calendar/time_slot_geometry.h"
#include "core/calendar/time_slot_layout.h"
#include "core/calendar/timeline_layout.h"

#include <QTest>

namespace {
// The text must match the pattern exactly, otherwise Qt returns an invalid date-time and the
// comparison fails for a misleading reason.
QDateTime calendarLayoutAt(const QString &text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm"));
}

Appointment lesson(const QString &id, const QString &start, const QString &end)
{
    Appointment appointment;
    appointment.id = id;
    appointment.start = calendarLayoutAt(start);
    appointment.end = calendarLayoutAt(end);
    return appointment;
}
} // namespace

using Segments = QList<DaySegment>;
using Intervals = QList<OverlapColumns::Interval>;
using Placements = QList<OverlapColumns::Placement>;

class TestCalendarLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Segments hold a date and a start and end in minutes since its midnight, so 10:00 to 11:30 is
    // 600 to 690. The end of a day is written as 1440, not as 0 of the next day.
    void splitsByDay_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<Segments>("expected");
        const QDate d1(2024, 5, 1);
        const QDate d2(2024, 5, 2);
        const QDate d3(2024, 5, 3);
        QTest::newRow("same day") << "2024-05-01 10:00" << "2024-05-01 11:30"
                                  << Segments{{d1, 600, 690}};
        QTest::newRow("crosses midnight") << "2024-05-01 23:00" << "2024-05-02 01:00"
                                          << Segments{{d1, 1380, 1440}, {d2, 0, 60}};
        // Ending at exactly 00:00 must not leave an empty {d2, 0, 0} piece on the following day.
        QTest::newRow("ends at midnight") << "2024-05-01 22:00" << "2024-05-02 00:00"
                                          << Segments{{d1, 1320, 1440}};
        QTest::newRow("spans a whole day") << "2024-05-01 20:00" << "2024-05-03 02:00"
                                           << Segments{{d1, 1200, 1440}, {d2, 0, 1440}, {d3, 0, 120}};
        // Zero length still gives one piece, so an instant does not vanish, whereas an end before
        // the start gives none.
        QTest::newRow("instant") << "2024-05-01 09:00" << "2024-05-01 09:00"
                                 << Segments{{d1, 540, 540}};
        QTest::newRow("end before start") << "2024-05-01 09:00" << "2024-05-01 08:00" << Segments{};
    }

    void splitsByDay()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(Segments, expected);
        QCOMPARE(DaySegments::split(calendarLayoutAt(start), calendarLayoutAt(end)), expected);
    }

    // A placement is the column followed by the number of columns in its group. Placements come
    // back in the order of the input intervals, whatever order the columns were handed out in.
    void overlapColumns_data()
    {
        QTest::addColumn<Intervals>("intervals");
        QTest::addColumn<Placements>("expected");
        QTest::newRow("apart") << Intervals{{0, 60}, {120, 180}} << Placements{{0, 1}, {0, 1}};
        // An interval's end is not part of it: one that ends at 60 and one that starts at 60 do
        // not overlap, and both keep the full width.
        QTest::newRow("touching") << Intervals{{0, 60}, {60, 120}} << Placements{{0, 1}, {0, 1}};
        QTest::newRow("overlapping pair")
            << Intervals{{0, 60}, {30, 90}} << Placements{{0, 2}, {1, 2}};
        // The third reuses the first column once it is free; the chain keeps all three in one group.
        QTest::newRow("chain") << Intervals{{0, 60}, {30, 120}, {60, 90}}
                               << Placements{{0, 2}, {1, 2}, {0, 2}};
        // Columns follow the start times: 0-60 takes column 0, 10-40 column 1 and 20-50 column 2.
        // The last of these is listed first, hence {2, 3} at the front.
        QTest::newRow("three at once, listed out of order")
            << Intervals{{20, 50}, {0, 60}, {10, 40}} << Placements{{2, 3}, {0, 3}, {1, 3}};
        // The group ends at 60, before the third interval starts at 100, so the count begins again
        // at one column.
        QTest::newRow("separate groups keep their own width")
            << Intervals{{0, 60}, {0, 60}, {100, 160}} << Placements{{0, 2}, {1, 2}, {0, 1}};
    }

    void overlapColumns()
    {
        QFETCH(Intervals, intervals);
        QFETCH(Placements, expected);
        QCOMPARE(OverlapColumns::assign(intervals), expected);
    }

    void slotGeometry()
    {
        TimeSlotViewSettings settings;
        settings.startHour = 6;
        settings.endHour = 22;
        settings.timeIntervalMinutes = 30;
        // With -1 the slots share the available height: 16 hours in 30-minute slots are 32 slots,
        // and 640 / 32 gives 20 each.
        settings.timeIntervalHeight = -1;

        const TimeSlotGeometry filled(settings, 640);
        QCOMPARE(filled.slotCount(), 32);
        QCOMPARE(filled.slotHeight(), 20.0);
        QCOMPARE(filled.height(), 640.0);
        QCOMPARE(filled.yForMinute(6 * 60), 0.0);
        // 14:30 is 510 minutes after 06:00, which is 17 slots of 20, so y is 340.
        QCOMPARE(filled.yForMinute(14 * 60 + 30), 340.0);
        // A position inside a slot maps to the slot's start: 349 / 20 rounds down to 17, and 17
        // half hours after 06:00 is 14:30. The bottom edge at 640 is already outside and gives -1.
        QCOMPARE(filled.slotStartAt(349), 14 * 60 + 30);
        QCOMPARE(filled.slotStartAt(-1), -1);
        QCOMPARE(filled.slotStartAt(640), -1);

        // A positive interval height is used as it is, whatever space is available: 32 slots of 50
        // make 1600. Position 125 falls in slot 2, which starts at 07:00.
        settings.timeIntervalHeight = 50;
        const TimeSlotGeometry fixed(settings, 640);
        QCOMPARE(fixed.height(), 1600.0);
        QCOMPARE(fixed.slotStartAt(125), 7 * 60);

        // A last slot cut short by the end hour still counts as a slot.
        settings.timeIntervalMinutes = 45;
        settings.endHour = 7;
        // One hour in 45-minute slots is 1.33 slots, rounded up to 2.
        QCOMPARE(TimeSlotGeometry(settings, 100).slotCount(), 2);
    }

    void placesPiecesPerDayClippedToTheHours()
    {
        const QList<QDate> week{QDate(2024, 5, 1), QDate(2024, 5, 2)};
        const QList<Appointment> appointments{
            lesson(QStringLiteral("night"), QStringLiteral("2024-05-01 21:00"),
                   QStringLiteral("2024-05-02 07:00")),
            lesson(QStringLiteral("morning"), QStringLiteral("2024-05-02 06:30"),
                   QStringLiteral("2024-05-02 08:00")),
            lesson(QStringLiteral("late"), QStringLiteral("2024-05-02 22:00"),
                   QStringLiteral("2024-05-02 23:00")),
            lesson(QStringLiteral("other week"), QStringLiteral("2024-05-09 10:00"),
                   QStringLiteral("2024-05-09 11:00")),
        };
        const QList<PlacedAppointment> pieces =
            TimeSlotLayout::place(week, appointments, 6 * 60, 22 * 60);
        // The night lesson gives two pieces and the morning one a single piece. "late" starts just
        // as the visible hours end at 22:00, and "other week" matches neither date, so both leave
        // nothing behind.
        QCOMPARE(pieces.size(), 3);

        QCOMPARE(pieces[0].appointment, 0);
        QCOMPARE(pieces[0].dayIndex, 0);
        QCOMPARE(pieces[0].startMinute, 21 * 60);
        QCOMPARE(pieces[0].endMinute, 22 * 60);
        QCOMPARE(pieces[0].columnCount, 1);

        // The night lesson's second piece (06:00-07:00 after clipping) sits beside the morning one.
        QCOMPARE(pieces[1].appointment, 0);
        QCOMPARE(pieces[1].dayIndex, 1);
        QCOMPARE(pieces[1].startMinute, 6 * 60);
        QCOMPARE(pieces[1].endMinute, 7 * 60);
        QCOMPARE(pieces[2].appointment, 1);
        // The pieces cover 06:00-07:00 and 06:30-08:00, so they share two columns. The same
        // lesson's piece on the first day keeps a single column, because columns are counted for
        // each day separately.
        QCOMPARE(pieces[1].columnCount, 2);
        QCOMPARE(pieces[2].column, 1);
    }

    // The last argument is a minimum length in minutes used for the overlap test. With 0, the
    // lesson ending at 10:05 is clear of the one starting at 10:10; with 20 it counts as lasting
    // until 10:20 and needs a second column.
    void shortLessonsTakeTheirDrawnHeightForOverlap()
    {
        const QList<QDate> day{QDate(2024, 5, 1)};
        const QList<Appointment> appointments{
            lesson(QStringLiteral("a"), QStringLiteral("2024-05-01 10:00"),
                   QStringLiteral("2024-05-01 10:05")),
            lesson(QStringLiteral("b"), QStringLiteral("2024-05-01 10:10"),
                   QStringLiteral("2024-05-01 11:00")),
        };
        QCOMPARE(TimeSlotLayout::place(day, appointments, 0, 1440, 0)[0].columnCount, 1);
        QCOMPARE(TimeSlotLayout::place(day, appointments, 0, 1440, 20)[0].columnCount, 2);
    }

    void scheduleRowsGroupDaysUnderTheirMonth()
    {
        QList<QDate> dates;
        for (QDate d(2024, 5, 1); d <= QDate(2024, 7, 31); d = d.addDays(1))
            dates.append(d);
        auto lesson = [](const QDateTime &start, int minutes) {
            Appointment a;
            a.start = start;
            a.end = start.addSecs(minutes * 60);
            return a;
        };
        const QList<Appointment> lessons{
            lesson(QDateTime(QDate(2024, 5, 15), QTime(9, 0)), 60),
            lesson(QDateTime(QDate(2024, 5, 15), QTime(13, 0)), 60),
            // Across the month's end: on both days, under both months.
            lesson(QDateTime(QDate(2024, 5, 31), QTime(23, 0)), 120),
            lesson(QDateTime(QDate(2024, 8, 1), QTime(9, 0)), 60),
        };
        using K = ScheduleRow::Kind;
        // Days without lessons get no row, but a month without any still gets its header and an
        // EmptyMonth row, as July does. Lesson 3 falls on 1 August, past the last date given, and
        // appears nowhere.
        const QList<ScheduleRow> expected{
            {K::MonthHeader, QDate(2024, 5, 1), {}},
            {K::Day, QDate(2024, 5, 15), {0, 1}},
            {K::Day, QDate(2024, 5, 31), {2}},
            {K::MonthHeader, QDate(2024, 6, 1), {}},
            {K::Day, QDate(2024, 6, 1), {2}},
            {K::MonthHeader, QDate(2024, 7, 1), {}},
            {K::EmptyMonth, QDate(2024, 7, 1), {}},
        };
        QCOMPARE(ScheduleRows::build(dates, lessons), expected);
        // The dates decide which rows exist: without them there are none, not even for the lessons
        // passed in.
        QVERIFY(ScheduleRows::build({}, lessons).isEmpty());
    }

    void timelineBarsFollowTheVisibleHoursAndDays()
    {
        const QDate monday(2024, 5, 13);
        QList<QDate> week;
        for (int i = 0; i < 7; ++i)
            week.append(monday.addDays(i));
        auto lesson = [](const QDate &day, int hour, int minutes) {
            Appointment a;
            a.start = QDateTime(day, QTime(hour, 0));
            a.end = a.start.addSecs(minutes * 60);
            return a;
        };
        const QDate wednesday = monday.addDays(2);
        const QList<Appointment> lessons{
            lesson(wednesday, 10, 60),
            lesson(wednesday, 10, 90),    // overlaps: a lane of its own
            lesson(wednesday, 21, 10 * 60), // to 07:00 Thursday, cut at 22:00 and from 06:00
            lesson(wednesday, 3, 60),     // before the hours shown
            lesson(monday.addDays(7), 9, 60),
        };
        // 06:00-22:00 is 960 minutes a day on the axis.
        const QList<TimelineBar> hours = TimelineLayout::placeInHours(week, lessons, 360, 1320);
        // Each bar is the lesson index, start, end and lane. Wednesday is day 2, so 10:00 lies at
        // 2 * 960 + 240 = 2160. The night lesson runs from 2820 to the day's end at 2880, then
        // from 2880, which is 06:00 on Thursday, to 2940. Of the two lessons starting together,
        // the longer one takes lane 0.
        QCOMPARE(hours, (QList<TimelineBar>{{0, 2160, 2220, 1},
                                            {1, 2160, 2250, 0},
                                            {2, 2820, 2880, 0},
                                            {2, 2880, 2940, 0}}));
        // Lanes are counted over the whole axis, so the two at 10:00 on Wednesday set the count
        // even though the later bars fit in lane 0.
        QCOMPARE(TimelineLayout::laneCount(hours), 2);
        // Short bars drawn wider than they last still keep apart.
        const QList<Appointment> touching{lesson(wednesday, 10, 5), lesson(wednesday, 10, 5)};
        QCOMPARE(TimelineLayout::laneCount(TimelineLayout::placeInHours(week, touching, 360, 1320, 30)), 2);

        QList<QDate> may;
        for (QDate d(2024, 5, 1); d.month() == 5; d = d.addDays(1))
            may.append(d);
        const QList<Appointment> monthLessons{lesson(QDate(2024, 5, 31), 23, 120),
                                              lesson(QDate(2024, 5, 31), 9, 60),
                                              lesson(QDate(2024, 4, 30), 23, 120)};
        // Here the unit is a whole day: 31 May is 30 to 31. The lessons at 23:00 and 09:00 that
        // day never meet in time, yet need two lanes because each fills the day. The parts in June
        // and April are cut off, so the lesson from 30 April shows only on 1 May, as 0 to 1.
        QCOMPARE(TimelineLayout::placeInDays(may, monthLessons),
                 (QList<TimelineBar>{{0, 30, 31, 0}, {1, 30, 31, 1}, {2, 0, 1, 0}}));
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestCalendarLayout)
#include "tst_calendar_layout.moc"
