/*
 * Draws what a lesson drag adds to a view. The lesson's own cell is dimmed while its ghost is out,
 * the ghost is a see-through cell with a dashed outline, and a pill shows the start time. Both
 * cell functions use the context's appointment painter if it has one and the default one
 * otherwise, so the ghost looks like the lesson it stands for. Nothing is kept between calls.
 */
#include "ui/calendar/drag_ghost_painter.h"

#include "core/calendar/calendar_texts.h"
#include "ui/calendar/calendar_context.h"
#include "ui/calendar/calendar_style.h"
#include "ui/calendar/default_calendar_painters.h"
#include "ui/calendar/drag_ghost.h"

#include <QPainter>

namespace DragGhostPainter {

QString indicatorText(const DragGhost &ghost, const CalendarContext &context)
{
    return CalendarTexts::format(ghost.start, QStringLiteral("hh:mm a"), context.locale);
}

void paintLesson(QPainter &painter, const QRectF &rect, const Appointment &appointment,
                 const CalendarContext &context, const CalendarStyle &style,
                 const DragGhost *ghost)
{
    const auto &painterFn = context.appointmentPainter ? context.appointmentPainter
                                                       : DefaultCalendarPainters::paintAppointment;
    // Start and end must match as well as the id, so a cell with the same id at another time keeps
    // its full strength.
    const bool dimmed = ghost && ghost->isSource(appointment);
    if (dimmed)
        painter.setOpacity(0.35);
    painterFn(painter, rect, appointment, AppointmentPaintForm::Slot, style.colors);
    // Opacity is set to 1, not to its earlier value, so the painter is expected to arrive opaque.
    if (dimmed)
        painter.setOpacity(1);
}

void paintCell(QPainter &painter, const QRectF &rect, const Appointment &appointment,
               const CalendarContext &context, const CalendarStyle &style)
{
    const auto &painterFn = context.appointmentPainter ? context.appointmentPainter
                                                       : DefaultCalendarPainters::paintAppointment;
    painter.save();
    // Below 1, the default painter fills its rounded cell as one path instead of overlapping
    // pieces.
    painter.setOpacity(0.85);
    painterFn(painter, rect, appointment, AppointmentPaintForm::Slot, style.colors);
    painter.setOpacity(1);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(style.colors.primary, 1.5, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    // The inset is half the pen's width, which keeps the whole stroke inside rect.
    painter.drawRoundedRect(rect.adjusted(0.75, 0.75, -0.75, -0.75), 8, 8);
    painter.restore();
}

void paintIndicator(QPainter &painter, const QPointF &anchor, const QString &text,
                    const QRectF &bounds, const CalendarStyle &style)
{
    const QFont font = style.font(11, QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const QSizeF size(metrics.horizontalAdvance(text) + 12, metrics.height() + 6);
    QRectF pill(QPointF(anchor.x(), anchor.y() - size.height() / 2), size);
    // With bounds from 0 to 300, a 60 wide pill anchored at 280 moves back to 240. The bounds must
    // be at least as large as the pill, or the limits cross.
    pill.moveLeft(qBound(bounds.left(), pill.left(), bounds.right() - pill.width()));
    pill.moveTop(qBound(bounds.top(), pill.top(), bounds.bottom() - pill.height()));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(style.colors.primary);
    painter.drawRoundedRect(pill, size.height() / 2, size.height() / 2);
    painter.setFont(font);
    painter.setPen(style.onToday);
    painter.drawText(pill, Qt::AlignCenter, text);
    painter.restore();
}

} // namespace DragGhostPainter
