/*
 * Draws the line pictures of the statistics tab as strokes on a fixed grid. painter() returns a
 * function that remembers the shape; when called, it sets up the grid for the target and ink, then
 * lets statisticsGlyphDraw() draw in grid units, so one set of coordinates serves every size.
 */
#include "ui/statistics/statistics_glyphs.h"

#include <QPainter>
#include <QPainterPath>

namespace {
void statisticsGlyphDraw(StatisticsGlyphs::Shape shape, QPainter &p)
{
    using S = StatisticsGlyphs::Shape;
    switch (shape) {
    case S::clock:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawPolyline(QPolygonF{QPointF(12, 7), QPointF(12, 12), QPointF(15.5, 14)});
        break;
    case S::people:
        p.drawEllipse(QPointF(9, 8), 3.5, 3.5);
        // drawArc() counts in sixteenths of a degree, counter-clockwise from three o'clock, so 0
        // to 180 * 16 is the upper half of the ellipse: the shoulders.
        p.drawArc(QRectF(3, 14, 12, 10), 0, 180 * 16);
        p.drawEllipse(QPointF(16.5, 9), 2.5, 2.5);
        // Ends 30 degrees short of a half turn on the left, where the front figure's shoulder is.
        p.drawArc(QRectF(14, 15, 8, 8), 0, 150 * 16);
        break;
    case S::hourglass:
        p.drawLine(QPointF(6, 3), QPointF(18, 3));
        p.drawLine(QPointF(6, 21), QPointF(18, 21));
        p.drawPolyline(QPolygonF{QPointF(7, 3), QPointF(7, 6), QPointF(12, 12), QPointF(7, 18), QPointF(7, 21)});
        p.drawPolyline(QPolygonF{QPointF(17, 3), QPointF(17, 6), QPointF(12, 12), QPointF(17, 18), QPointF(17, 21)});
        break;
    case S::money:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawPolyline(QPolygonF{QPointF(8.5, 7), QPointF(12, 11.5), QPointF(15.5, 7)});
        p.drawLine(QPointF(12, 11.5), QPointF(12, 17.5));
        p.drawLine(QPointF(9, 12.5), QPointF(15, 12.5));
        p.drawLine(QPointF(9, 15), QPointF(15, 15));
        break;
    case S::calendar:
        p.drawRoundedRect(QRectF(3.5, 5, 17, 15.5), 2.5, 2.5);
        p.drawLine(QPointF(3.5, 10), QPointF(20.5, 10));
        p.drawLine(QPointF(8, 3), QPointF(8, 7));
        p.drawLine(QPointF(16, 3), QPointF(16, 7));
        break;
    case S::person:
        p.drawEllipse(QPointF(12, 8), 4, 4);
        p.drawArc(QRectF(5, 14, 14, 12), 0, 180 * 16);
        break;
    case S::pie: {
        QPainterPath slice;
        slice.moveTo(12, 12);
        // arcTo() takes whole degrees, unlike drawArc(). Starting at 90 and sweeping -90 runs
        // clockwise from twelve to three o'clock, and the move to the centre beforehand makes it a
        // wedge.
        slice.arcTo(QRectF(3, 3, 18, 18), 90, -90);
        slice.closeSubpath();
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawPath(slice);
        break;
    }
    case S::trend:
        p.drawPolyline(QPolygonF{QPointF(3, 17), QPointF(9, 11), QPointF(13, 15), QPointF(21, 7)});
        p.drawPolyline(QPolygonF{QPointF(15.5, 7), QPointF(21, 7), QPointF(21, 12.5)});
        break;
    }
}
} // namespace

namespace StatisticsGlyphs {
LineGlyph::Painter painter(Shape shape)
{
    return [shape](QPainter &p, const QRectF &target, const QColor &ink) {
        LineGlyph::Grid grid(p, target, ink, 1.8);
        // The painter may arrive with a brush set, as StatisticsIconBadge does for its circle;
        // without this the closed shapes could be filled instead of outlined.
        p.setBrush(Qt::NoBrush);
        statisticsGlyphDraw(shape, p);
    };
}
} // namespace StatisticsGlyphs
