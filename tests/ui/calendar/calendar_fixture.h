/*
 * Wires a calendar view to a fixed clock, a controller and a fake source, and turns dates and
 * times into mouse positions. A test fills source.records, calls show() and checks its result,
 * then gets points from slotPoint and passes them to tap or to its own mouse events. Points follow
 * the frame and visible dates of the moment, so they must be asked for again after the page
 * changes.
 */
#pragma once

#include "../../core/calendar/fake_calendar_source.h"

#include "ui/calendar/calendar_view.h"
#include "ui/calendar/month_view.h"
#include "ui/calendar/time_slot_view.h"

#include <QSignalSpy>
#include <QTest>

// A week calendar at 06:00-22:00 in 30-minute slots over a fake source, today Wednesday
// 15 May 2024 at 09:00.
namespace CalendarFixture {
// Wednesday.
inline const QDate kDay(2024, 5, 15);

inline QDateTime at(const QDate &date, int hour, int minute = 0)
{
    return QDateTime(date, QTime(hour, minute));
}

struct Fixture {
    // Members are destroyed in reverse order, so the view goes before the clock, source and
    // controller it was given.
    FixedClock clock{at(kDay, 9).toMSecsSinceEpoch()};
    FakeCalendarSource source;
    CalendarController controller;
    CalendarView view;

    explicit Fixture(CalendarViewType type = CalendarViewType::Week)
    {
        TimeSlotViewSettings settings;
        settings.startHour = 6;
        settings.endHour = 22;
        settings.timeIntervalMinutes = 30;
        view.setTimeSlotViewSettings(settings);
        view.setClock(clock);
        controller.setView(type);
        controller.setDisplayDate(at(kDay, 0));
        view.setController(&controller);
        view.setDataSource(&source);
        view.resize(800, 700);
    }

    // Shown, with the pane's first picture made and painted.
    bool show()
    {
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            return false;
        for (CalendarPane *pane : view.findChildren<CalendarPane *>())
            if (pane->isVisible() && !QTest::qWaitFor([pane] { return pane->keepsPicture(); }))
                return false;
        return true;
    }

    // The name compiles only with Qt's slots keyword macro turned off, hence Q_SLOTS in the test
    // classes.
    TimeSlotView *slots() const { return view.findChild<TimeSlotView *>(); }
    MonthView *month() const { return view.findChild<MonthView *>(); }

    // The centre of the slot at hour:minute on date, in the time-slot pane.
    QPoint slotPoint(const QDate &date, int hour, int minute, double across = 0.25) const
    {
        // date must be among the visible dates: indexOf gives -1 for one that is not.
        const TimeSlotFrame frame = slots()->frame();
        const int day = int(view.visibleDates().indexOf(date));
        const double x = frame.dayLeft(day) + frame.dayWidth(day) * across;
        // Five pixels below the minute's line: at one pixel a minute, 10:15 is pressed at 10:20.
        const double y = frame.yForMinute(hour * 60 + minute) + 5;
        return QPointF(x, y).toPoint();
    }

    CalendarTapDetails tap(QWidget *pane, const QPoint &point)
    {
        QSignalSpy tapped(&view, &CalendarView::tapped);
        QTest::mouseClick(pane, Qt::LeftButton, {}, point);
        // No signal, or more than one, comes back as an empty Header result, so a test expecting
        // an appointment or a cell fails.
        if (tapped.size() != 1)
            return {CalendarTapDetails::Target::Header, {}, {}};
        return tapped.first().first().value<CalendarTapDetails>();
    }
};

inline QStringList ids(const QList<Appointment> &appointments)
{
    QStringList out;
    for (const Appointment &appointment : appointments)
        out << appointment.id;
    return out;
}
} // namespace CalendarFixture
