// Shows the calendar with sample lessons, for looking at it by hand:
//   tests_ui calendar_demo [view number] [dark] [agenda] [collapsed] [ampm] [fixed] [loading] [first] [drag]
// first: open at the first of the month. drag: hold Monday's 09:00 lesson over Wednesday
// afternoon (day and week views).
#include "test_registry.h"
#include "../../core/calendar/fake_calendar_source.h"
#include "calendar_fixture.h"

#include "ui/calendar/calendar_view.h"
#include "ui/calendar/time_slot_view.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>

namespace {
// The argument has to be a Monday. Lessons are placed by day offset from it, and the weekday names
// in the recurrence rule and the Friday exception only line up with those offsets when offset 0 is
// a Monday.
QList<Appointment> sampleLessons(const QDate &monday)
{
    using F = FakeCalendarSource;
    const QDate wed = monday.addDays(2);
    // The set covers awkward layouts. On Tuesday, lessons at 10:00-11:00, 10:30-11:30 and
    // 10:45-11:30 all overlap between 10:45 and 11:00. Wednesday's runs from 20:00 to midnight,
    // past the 22:00 end of the time slots, and Friday's lasts just 15 minutes.
    QList<Appointment> lessons{
        F::lesson(QStringLiteral("钢琴 · 王小明"), CalendarFixture::at(monday, 9), 60, QColor(0xFF2563EB)),
        F::lesson(QStringLiteral("Maths with Emily Thompson-Whitaker"), CalendarFixture::at(monday, 14), 90,
                  QColor(0xFF16A34A)),
        F::lesson(QStringLiteral("英语口语"), CalendarFixture::at(monday.addDays(1), 10), 60, QColor(0xFFDB2777)),
        F::lesson(QStringLiteral("Chemistry"), CalendarFixture::at(monday.addDays(1), 10, 30), 60, QColor(0xFFF59E0B)),
        F::lesson(QStringLiteral("Physics"), CalendarFixture::at(monday.addDays(1), 10, 45), 45, QColor(0xFF7C3AED)),
        F::lesson(QStringLiteral("夜间辅导"), CalendarFixture::at(wed, 20), 4 * 60, QColor(0xFF0891B2)),
        F::lesson(QStringLiteral("书法"), CalendarFixture::at(monday.addDays(3), 16), 120, QColor(0xFFEA580C)),
        F::lesson(QStringLiteral("Short"), CalendarFixture::at(monday.addDays(4), 8), 15, QColor(0xFF475569)),
        F::lesson(QStringLiteral("Guitar"), CalendarFixture::at(monday.addDays(5), 11), 60, QColor(0xFF2563EB)),
    };
    // The series starts four weeks early, so the occurrences in the shown week have to come from
    // expanding the rule. For 13 May the first lesson is on 15 April, also a Monday.
    Appointment series = F::lesson(QStringLiteral("数学 (每周)"), CalendarFixture::at(monday.addDays(-28), 18), 60,
                                   QColor(0xFF9333EA));
    series.recurrenceRule = QStringLiteral("FREQ=WEEKLY;BYDAY=MO,WE,FR");
    // The exception must equal the start of an occurrence, here Friday at 18:00. It takes that one
    // out so that the moved lesson below stands in for it at 19:30 instead of appearing beside it.
    series.exceptionDates = {CalendarFixture::at(monday.addDays(4), 18)};
    lessons << series;
    Appointment moved = F::lesson(QStringLiteral("数学 (每周)"), CalendarFixture::at(monday.addDays(4), 19, 30), 60,
                                  QColor(0xFF9333EA));
    // Sharing the series' id marks this lesson as a changed occurrence of that series, not an
    // unrelated one.
    moved.recurrenceId = series.id;
    lessons << moved;
    // Offsets 9, 14 and 19 give 22 May, 27 May and 1 June for 13 May, so the month view also has
    // lessons in later weeks and past the month's end.
    for (int i = 0; i < 3; ++i)
        lessons << F::lesson(QStringLiteral("Reading %1").arg(i + 1), CalendarFixture::at(monday.addDays(9 + i * 5), 15),
                             60, QColor(0xFF0D9488));
    return lessons;
}
} // namespace

int calendarDemo(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    AppTheme::apply(app, args.contains(QStringLiteral("dark")));

    // Time is pinned to Wednesday of the sample week, so the picture is the same whatever day the
    // demo is run.
    static const FixedClock clock(CalendarFixture::at(QDate(2024, 5, 15), 10).toMSecsSinceEpoch());
    FakeCalendarSource source;
    source.records = sampleLessons(QDate(2024, 5, 13));
    source.answerAtOnce = !args.contains(QStringLiteral("loading"));
    CalendarController controller;
    // The view number has to be the first argument. With no arguments it is 1, while a word in
    // that place, such as dark, converts to 0.
    controller.setView(CalendarViewType(args.value(1, QStringLiteral("1")).toInt()));
    controller.setDisplayDate(CalendarFixture::at(QDate(2024, 5, args.contains(QStringLiteral("first")) ? 1 : 15), 0));
    // Friday 13:00 is free of sample lessons, so the selected slot isn't hidden under one.
    controller.setSelectedDate(controller.view() == CalendarViewType::Month
                                   ? CalendarFixture::at(QDate(2024, 5, 14), 0)
                                   : CalendarFixture::at(QDate(2024, 5, 17), 13));

    // Declared after the source and controller, whose addresses it is given, so it is destroyed
    // before them.
    CalendarView view;
    view.setClock(clock);
    TimeSlotViewSettings slots;
    slots.startHour = 6;
    slots.endHour = 22;
    slots.timeIntervalMinutes = 60;
    slots.timeIntervalHeight = args.contains(QStringLiteral("fixed")) ? 60 : -1;
    if (args.contains(QStringLiteral("ampm")))
        slots.timeFormat = QStringLiteral("ah:mm");
    view.setTimeSlotViewSettings(slots);
    MonthViewSettings month;
    month.showAgenda = args.contains(QStringLiteral("agenda"));
    month.numberOfWeeksInView = args.contains(QStringLiteral("collapsed")) ? 1 : 6;
    view.setMonthViewSettings(month);
    TimeRegion rest;
    // 3 January 2024 is a Wednesday, matching BYDAY, so the weekly break also falls on 15 May from
    // 12:00 to 13:00.
    rest.start = CalendarFixture::at(QDate(2024, 1, 3), 12);
    rest.end = CalendarFixture::at(QDate(2024, 1, 3), 13);
    rest.recurrenceRule = QStringLiteral("FREQ=WEEKLY;BYDAY=WE");
    rest.text = QStringLiteral("休息");
    rest.enablePointerInteraction = false;
    view.setTimeRegions({rest});
    view.setController(&controller);
    view.setDataSource(&source);
    view.resize(1280, 800);
    view.show();
    if (args.contains(QStringLiteral("drag"))) {
        // The timer can only fire once app.exec() is running, which gives the shown window time to
        // be laid out before positions are read from it.
        QTimer::singleShot(500, &view, [&view] {
            auto *pane = view.findChild<TimeSlotView *>();
            if (!pane)
                return;
            const TimeSlotFrame frame = pane->frame();
            // 09:10 is ten minutes into the 09:00 lesson, so the press lands on its body and not
            // on its edge.
            const QPointF from(frame.dayLeft(0) + 10, frame.yForMinute(9 * 60 + 10));
            const QPointF to(frame.dayLeft(2) + 10, frame.yForMinute(13 * 60 + 30));
            QMouseEvent press(QEvent::MouseButtonPress, from, pane->mapToGlobal(from), Qt::LeftButton,
                              Qt::LeftButton, {});
            QApplication::sendEvent(pane, &press);
            // Moving in quarters imitates a real drag, with the last step landing exactly on the
            // target. No release is sent, so the lesson stays held for viewing.
            for (int step = 1; step <= 4; ++step) {
                const QPointF at = from + (to - from) * step / 4;
                QMouseEvent move(QEvent::MouseMove, at, pane->mapToGlobal(at), Qt::NoButton,
                                 Qt::LeftButton, {});
                QApplication::sendEvent(pane, &move);
            }
        });
    }
    return app.exec();
}

KESTROVA_TEST_CUSTOM_MAIN(calendarDemo)
