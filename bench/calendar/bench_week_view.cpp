// Repainting the week view with 500 lessons, against a naive painter drawing the same lessons
// in the same places with plain QPainter calls (a rounded box and word-wrapped text each).
#include "bench_ratio.h"
#include "core/calendar/appointment_expansion.h"
#include "core/calendar/time_slot_layout.h"
#include "core/util/local_zone.h"
#include "static_calendar_source.h"
#include "ui/calendar/calendar_view.h"
#include "ui/calendar/time_slot_view.h"

#include <QApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

namespace {
// One lesson in ten is a weekly series, so 500 records hold 50 series and 450 single lessons. Both
// painters get their lessons from this one list.
QList<Appointment> weekOfLessons(const QDate &monday, int count)
{
    static const QList<QColor> colors{QColor(0xFF2563EB), QColor(0xFF16A34A), QColor(0xFFDB2777),
                                      QColor(0xFFF59E0B), QColor(0xFF7C3AED), QColor(0xFF0891B2)};
    // The fixed seed keeps the load the same from run to run.
    QRandomGenerator random(42);
    QList<Appointment> lessons;
    for (int i = 0; i < count; ++i) {
        Appointment lesson;
        lesson.id = QString::number(i);
        lesson.subject = QStringLiteral("Lesson %1 with a student").arg(i);
        // Counts minutes from midnight: the draws 0 to 59 give 6:00 to 20:45 in quarter hours.
        const int minute = 6 * 60 + int(random.bounded(15 * 4)) * 15;
        lesson.start = QDateTime(monday.addDays(random.bounded(7)), QTime(minute / 60, minute % 60));
        lesson.end = lesson.start.addSecs(60 * (30 + 15 * int(random.bounded(7))));
        lesson.color = colors[i % colors.size()];
        // Every tenth one weekly, so expansion is part of the load.
        if (i % 10 == 0) {
            // Ten whole weeks back, so the series still meets the shown week on the same weekday
            // and at the same hour.
            lesson.start = lesson.start.addDays(-70);
            lesson.end = lesson.end.addDays(-70);
            lesson.recurrenceRule = QStringLiteral("FREQ=WEEKLY");
        }
        lessons.append(lesson);
    }
    return lessons;
}

// Draws every piece from scratch on each paint: grid, header, then each lesson.
class NaiveWeek : public QWidget {
public:
    // Copied from the real pane, so both painters turn days and minutes into the same coordinates.
    TimeSlotFrame frame;
    QList<Appointment> appointments;
    // Each piece names its lesson by index into `appointments`, so both lists must come from the
    // same expansion; replacing one alone would draw wrong titles or read past the end.
    QList<PlacedAppointment> pieces;
    QList<QDate> dates;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setPen(QColor(0xE5E7EB));
        // Both ends are included: hours 6 to 22 give 17 lines, from minute 360 to 1320.
        for (int minute = frame.geometry.startMinute(); minute <= frame.geometry.endMinute();
             minute += 60)
            painter.drawLine(QPointF(frame.rulerWidth, frame.yForMinute(minute)),
                QPointF(width(), frame.yForMinute(minute)));
        // One line more than there are days, to close the right edge of the last one.
        for (int day = 0; day <= dates.size(); ++day)
            painter.drawLine(QPointF(frame.dayLeft(day), 0), QPointF(frame.dayLeft(day), height()));
        painter.setPen(Qt::black);
        for (int day = 0; day < dates.size(); ++day)
            painter.drawText(QRectF(frame.dayLeft(day), 0, frame.dayWidth(day), frame.headerHeight),
                Qt::AlignCenter, QLocale().toString(dates[day], QStringLiteral("ddd d")));
        QFont font = painter.font();
        font.setPixelSize(11);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        // Switched on only now, so the grid lines are drawn without smoothing and the rounded
        // boxes with it.
        painter.setRenderHint(QPainter::Antialiasing);
        for (const PlacedAppointment &piece : pieces) {
            // One pixel off each side leaves a gap between neighbours: a piece of 100 by 40 is
            // drawn as 98 by 38.
            const QRectF box = frame.pieceRect(piece).adjusted(1, 1, -1, -1);
            const Appointment &appointment = appointments[piece.appointment];
            painter.setPen(Qt::NoPen);
            painter.setBrush(appointment.color);
            painter.drawRoundedRect(box, 8, 8);
            painter.setPen(Qt::white);
            // The text is wrapped and laid out again on each paint, since nothing is kept between
            // paints.
            painter.drawText(box.adjusted(4, 2, -4, -2), Qt::AlignCenter | Qt::TextWordWrap,
                appointment.subject);
        }
    }
};
} // namespace

int main(int argc, char *argv[])
{
    LocalZone::pinProcessZone();
    QApplication app(argc, argv);
    StaticCalendarSource source;
    CalendarController controller;
    CalendarView view;
    // Filled before the view gets the source, because a later change to `records` would go
    // unannounced.
    source.records = weekOfLessons(QDate(2024, 5, 13), 500);
    controller.setView(CalendarViewType::Week);
    controller.setDisplayDate(QDateTime(QDate(2024, 5, 15), QTime(0, 0)));
    TimeSlotViewSettings settings;
    settings.startHour = 6;
    settings.endHour = 22;
    view.setTimeSlotViewSettings(settings);
    view.setController(&controller);
    view.setDataSource(&source);
    view.resize(1280, 800);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return 1;
    auto *pane = view.findChild<TimeSlotView *>();

    NaiveWeek naive;
    // Read only after the window is exposed, when the pane has the size it really paints at.
    naive.frame = pane->frame();
    for (int day = 0; day < 7; ++day)
        naive.dates << QDate(2024, 5, 13).addDays(day);
    // The range runs from the start of Monday the 13th to the start of Monday the 20th, so that
    // Sunday is covered to its end. Series become single occurrences here, outside the timed part.
    naive.appointments = AppointmentExpansion::expand(source.records,
        naive.dates.first().startOfDay(), naive.dates.last().addDays(1).startOfDay());
    // Takes the hours and the shortest piece from the pane's own frame, so the naive boxes follow
    // the same limits.
    naive.pieces = TimeSlotLayout::place(naive.dates, naive.appointments,
        naive.frame.geometry.startMinute(), naive.frame.geometry.endMinute(),
        naive.frame.minimumPieceMinutes());
    // The same area as the pane, not the whole window, so that both fill an equal number of
    // pixels.
    naive.resize(pane->size());
    naive.show();
    if (!QTest::qWaitForWindowExposed(&naive))
        return 1;

    // Ten repaints a round, as a scroll or a hover would ask.
    BenchRatio::compare(
        "week_view_paint", 0.4,
        [&] {
            for (int i = 0; i < 10; ++i)
                pane->repaint();
        },
        [&] {
            // Must stay equal to the count above, or the two sides no longer do the same work.
            for (int i = 0; i < 10; ++i)
                naive.repaint();
        });
    return 0;
}
