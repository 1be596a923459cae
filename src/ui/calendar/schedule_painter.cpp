/*
 * Paints the part of the schedule list that shows at a given scroll offset. paint fills the
 * background, then walks the rows from the one at the top edge until one starts below the bottom,
 * passing headers and lessons to the context's painters or, where these are unset, to the
 * defaults. It keeps no state between calls. Frame and rows must match, as one index serves both,
 * and the lesson indices in the rows must fit the context's appointments.
 */
#include "ui/calendar/schedule_painter.h"

#include "core/calendar/calendar_texts.h"
#include "ui/calendar/calendar_context.h"
#include "ui/calendar/calendar_style.h"
#include "ui/calendar/default_calendar_painters.h"
#include "ui/calendar/schedule_frame.h"
#include "ui/calendar/schedule_month_header.h"

#include <QPainter>

namespace SchedulePainter {

namespace {
// Centres the formatted day above its number in the day column. The number's box ends at 8 + 20 +
// 30 = 58 below the row's top, level with the foot of the first lesson (8 + 50), so the label fits
// even a row with one lesson.
void paintDayLabel(QPainter &painter, const QRectF &row, const QDate &date,
                   const CalendarContext &context, const CalendarStyle &style)
{
    const bool isToday = date == context.today();
    const double width = ScheduleFrame::kDayColumnWidth;
    const double top = row.top() + ScheduleFrame::kRowGap;
    painter.setFont(style.font(11, QFont::Medium, 0.2));
    painter.setPen(isToday ? style.today : style.colors.textMute);
    painter.drawText(QRectF(row.left(), top + 2, width, 16), Qt::AlignCenter,
                     CalendarTexts::format(date.startOfDay(), context.timeSlot.dayFormat,
                                           context.locale));
    const QRectF number(row.left() + width / 2 - 15, top + 20, 30, 30);
    if (isToday) {
        painter.setRenderHint(QPainter::Antialiasing);
        // No outline around the disc; the pen for the number is set again below.
        painter.setPen(Qt::NoPen);
        painter.setBrush(style.today);
        painter.drawEllipse(number);
    }
    painter.setFont(style.font(18, QFont::DemiBold));
    painter.setPen(isToday ? style.onToday : style.colors.textPrimary);
    painter.drawText(number, Qt::AlignCenter, QString::number(date.day()));
}
} // namespace

void paint(QPainter &painter, const ScheduleFrame &frame, const QList<ScheduleRow> &rows,
           const CalendarContext &context, const CalendarStyle &style, double scrollY)
{
    painter.fillRect(QRectF(QPointF(0, 0), frame.size), style.colors.surface);
    const auto &appointmentFn = context.appointmentPainter
                                    ? context.appointmentPainter
                                    : DefaultCalendarPainters::paintAppointment;
    const auto &headerFn = context.monthHeaderPainter ? context.monthHeaderPainter
                                                      : ScheduleMonthHeader::paint;
    // rowAt gives -1 for an empty list or an offset in the footer, which must not be used as an
    // index.
    const int first = qMax(0, frame.rowAt(scrollY));
    for (int i = first; i < rows.size(); ++i) {
        const QRectF row = frame.rowRect(i).translated(0, -scrollY);
        // Tops only grow, so no later row can be visible either.
        if (row.top() >= frame.size.height())
            break;
        const ScheduleRow &entry = rows[i];
        // Fonts, pens and the antialiasing switched on for today's disc must not carry over into
        // the next row.
        painter.save();
        switch (entry.kind) {
        case ScheduleRow::Kind::MonthHeader:
            headerFn(painter, row, entry.date, style.colors);
            break;
        case ScheduleRow::Kind::EmptyMonth:
            painter.setFont(style.font(13));
            painter.setPen(style.colors.textMute);
            painter.drawText(row.adjusted(ScheduleFrame::kDayColumnWidth, 0, 0, 0),
                             Qt::AlignLeft | Qt::AlignVCenter, CalendarTexts::noEvents());
            break;
        case ScheduleRow::Kind::Day:
            paintDayLabel(painter, row, entry.date, context, style);
            for (int k = 0; k < entry.appointments.size(); ++k)
                appointmentFn(painter, frame.appointmentRect(i, k).translated(0, -scrollY),
                              context.appointments[entry.appointments[k]],
                              AppointmentPaintForm::MonthAgenda, style.colors);
            // A hairline between days, from the lessons' edge.
            if (i + 1 < rows.size() && rows[i + 1].kind == ScheduleRow::Kind::Day) {
                // Half a pixel up keeps the line inside this row: a bottom of 216 draws at 215.5,
                // covering 215 to 216. A day followed by a month header or by nothing gets no
                // line.
                painter.setPen(QPen(style.colors.borderSoft, 1));
                painter.drawLine(QPointF(ScheduleFrame::kDayColumnWidth, row.bottom() - 0.5),
                                 QPointF(row.right(), row.bottom() - 0.5));
            }
            break;
        }
        painter.restore();
    }
}

} // namespace SchedulePainter
