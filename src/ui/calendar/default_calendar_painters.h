#pragma once

#include "ui/calendar/calendar_painters.h"

#include <QDateTime>
#include <QRectF>
#include <QString>

class QPainter;

// What the calendar draws when its owner supplies no painter of its own.
namespace DefaultCalendarPainters {

void paintAppointment(QPainter &painter, const QRectF &rect, const Appointment &appointment,
                      AppointmentPaintForm form, const AppThemeColors &colors);

// " (hh:mm a-hh:mm a)" in the text language: the times under an agenda row's title.
QString agendaTimeRange(const QDateTime &start, const QDateTime &end);

void paintTimeRegion(QPainter &painter, const QRectF &rect, const TimeRegion &region,
                     const AppThemeColors &colors);

// Where a lesson cell's title goes: its size, the most lines it may take and their box.
struct SlotText {
    int pixelSize;
    int maxLines;
    QRectF box;
};
SlotText slotText(const QRectF &rect);
// A cell's title in white, wrapped and centred in rect: the area the title may use.
void paintSlotTitle(QPainter &painter, const QRectF &rect, const QString &subject);

// Loop arrows marking a lesson of a series, in a square of side size at topRight.
void paintRepeatMark(QPainter &painter, const QPointF &topRight, double size, const QColor &color);
// What an antialiased drawRoundedRect of the colour with no pen paints, in the painter's state.
// The raster engine hands a fill of more than some 96 spans to its worker threads, and waking
// them costs more than a lesson's block: on whole pixels, the rows the corners bend in are
// filled as the rounded rectangle, the straight rows between them as rectangles of fewer rows.
void fillRoundedRect(QPainter &painter, const QRectF &box, int radius, const QColor &color);
// Whether the painter's points fall on whole pixels of its device (no scale, whole offsets).
bool onWholePixels(const QPainter &painter);

} // namespace DefaultCalendarPainters
