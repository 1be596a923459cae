/*
 * Draws the icons of the student screens as plain strokes. Each function opens a LineGlyph::Grid
 * for the target and ink, keeps it in scope while it draws, and then works in grid coordinates
 * rather than pixels, so one set of numbers serves every target size. Arc angles follow QPainter:
 * sixteenths of a degree, zero at three o'clock, positive counterclockwise.
 */
#include "ui/member/member_glyphs.h"

#include <QPainter>
#include <QPainterPath>

namespace MemberGlyphs {
// The handle starts about 7.1 from the lens centre, just outside its radius of 6.5, so it meets
// the rim without running into the glass.
void search(QPainter &painter, const QRectF &target, const QColor &ink)
{
    LineGlyph::Grid grid(painter, target, ink, 2);
    painter.drawEllipse(QPointF(10.5, 10.5), 6.5, 6.5);
    painter.drawLine(QPointF(15.5, 15.5), QPointF(20.5, 20.5));
}

void sort(QPainter &painter, const QRectF &target, const QColor &ink)
{
    LineGlyph::Grid grid(painter, target, ink, 2);
    painter.drawLine(QPointF(4, 7), QPointF(20, 7));
    painter.drawLine(QPointF(7, 12), QPointF(17, 12));
    painter.drawLine(QPointF(10, 17), QPointF(14, 17));
}

void people(QPainter &painter, const QRectF &target, const QColor &ink)
{
    LineGlyph::Grid grid(painter, target, ink, 2);
    painter.drawEllipse(QPointF(9, 8), 3.5, 3.5);
    // A half turn draws only the upper half of the 12 by 12 circle: shoulders from (3, 20) over
    // (9, 14) to (15, 20).
    painter.drawArc(QRectF(3, 14, 12, 12), 0, 180 * 16);
    painter.drawEllipse(QPointF(16.5, 9), 2.8, 2.8);
    // The second figure's shoulders stop 30 degrees short of a half turn, on the side facing the
    // first figure.
    painter.drawArc(QRectF(13, 15, 9, 10), 0, 150 * 16);
}

void plus(QPainter &painter, const QRectF &target, const QColor &ink)
{
    LineGlyph::Grid grid(painter, target, ink, 2.4);
    painter.drawLine(QPointF(12, 5), QPointF(12, 19));
    painter.drawLine(QPointF(5, 12), QPointF(19, 12));
}

void tag(QPainter &painter, const QRectF &target, const QColor &ink)
{
    LineGlyph::Grid grid(painter, target, ink, 2);
    QPainterPath path;
    path.moveTo(4, 4);
    path.lineTo(12, 4);
    path.lineTo(20, 12);
    path.lineTo(12, 20);
    path.lineTo(4, 12);
    path.closeSubpath();
    painter.drawPath(path);
    painter.drawEllipse(QPointF(8.5, 8.5), 1.2, 1.2);
}

void pencil(QPainter &painter, const QRectF &target, const QColor &ink)
{
    LineGlyph::Grid grid(painter, target, ink, 2);
    // drawPolyline does not close its shape, so the first point is repeated at the end.
    painter.drawPolyline(QPolygonF{{4, 20}, {5, 15}, {16, 4}, {20, 8}, {9, 19}, {4, 20}});
    painter.drawLine(QPointF(13.5, 6.5), QPointF(17.5, 10.5));
}

void cross(QPainter &painter, const QRectF &target, const QColor &ink)
{
    LineGlyph::Grid grid(painter, target, ink, 2.4);
    painter.drawLine(QPointF(7, 7), QPointF(17, 17));
    painter.drawLine(QPointF(17, 7), QPointF(7, 17));
}

void calendar(QPainter &painter, const QRectF &target, const QColor &ink)
{
    LineGlyph::Grid grid(painter, target, ink, 2);
    painter.drawRoundedRect(QRectF(4, 5, 16, 15), 2.5, 2.5);
    painter.drawLine(QPointF(4, 10), QPointF(20, 10));
    painter.drawLine(QPointF(8, 3), QPointF(8, 7));
    painter.drawLine(QPointF(16, 3), QPointF(16, 7));
}

void progress(QPainter &painter, const QRectF &target, const QColor &ink)
{
    LineGlyph::Grid grid(painter, target, ink, 2);
    painter.drawPolyline(QPolygonF{{4, 17}, {9, 12}, {13, 15}, {20, 7}});
    // The arrowhead's corner sits on (20, 7), the last point of the line above; move both
    // together.
    painter.drawPolyline(QPolygonF{{15, 7}, {20, 7}, {20, 12}});
}

void history(QPainter &painter, const QRectF &target, const QColor &ink)
{
    LineGlyph::Grid grid(painter, target, ink, 2);
    // Runs clockwise from 200 degrees over the top and the right to the bottom (200 - 290 = -90),
    // leaving a gap of 70 degrees at the lower left.
    painter.drawArc(QRectF(4, 4, 16, 16), 200 * 16, -290 * 16);
    painter.drawPolyline(QPolygonF{{3.5, 8}, {4.6, 11.2}, {7.8, 10.2}});
    painter.drawPolyline(QPolygonF{{12, 8}, {12, 12}, {15, 14}});
}

void phone(QPainter &painter, const QRectF &target, const QColor &ink)
{
    LineGlyph::Grid grid(painter, target, ink, 2);
    painter.drawRoundedRect(QRectF(7, 3, 10, 18), 2.5, 2.5);
    painter.drawLine(QPointF(11, 17.5), QPointF(13, 17.5));
}

void location(QPainter &painter, const QRectF &target, const QColor &ink)
{
    LineGlyph::Grid grid(painter, target, ink, 2);
    QPainterPath pin;
    pin.moveTo(12, 21);
    pin.cubicTo(7, 15.5, 5, 12.5, 5, 10);
    // The box has its centre at (12, 10) and radius 7, so the arc begins exactly where the curve
    // ended, at (5, 10), and leaves at (19, 10). If the box moves alone, arcTo adds a straight
    // joining line.
    pin.arcTo(QRectF(5, 3, 14, 14), 180, -180);
    pin.cubicTo(19, 12.5, 17, 15.5, 12, 21);
    painter.drawPath(pin);
    painter.drawEllipse(QPointF(12, 10), 2.5, 2.5);
}
} // namespace MemberGlyphs
