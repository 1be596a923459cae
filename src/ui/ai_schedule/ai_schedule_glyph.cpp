/*
 * Draws the assistant's icons as line art and offers them as a painter, a QIcon or a widget. The
 * three ways out share one path: painter() binds a shape to aiScheduleGlyphPaint, icon() renders
 * that painter into pixmaps, and View hands it to GlyphView. A few shapes are passed on to the
 * shared LineGlyph set, and the rest are drawn here in grid units. Nothing is kept between calls,
 * so a shape looks the same whichever way it is asked for.
 */
#include "ui/ai_schedule/ai_schedule_glyph.h"

#include "ui/widgets/line_glyph.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace AiScheduleGlyph {

namespace {
constexpr qreal aiScheduleGlyphStroke = 1.8;

void aiScheduleGlyphPaint(QPainter &p, Shape shape, const QRectF &square, const QColor &ink)
{
    // These shapes return before the Grid below is set up, because LineGlyph::paint takes the
    // target square itself.
    switch (shape) {
    case Shape::bin:
        LineGlyph::paint(p, LineGlyph::Shape::bin, square, ink, aiScheduleGlyphStroke);
        return;
    case Shape::warning:
        LineGlyph::paint(p, LineGlyph::Shape::warning, square, ink, aiScheduleGlyphStroke);
        return;
    case Shape::check:
        // The tick gets a heavier stroke than the 1.8 used for the other shapes.
        LineGlyph::paint(p, LineGlyph::Shape::check, square, ink, 2.2);
        return;
    default:
        break;
    }
    // The coordinates below are grid units, not pixels, so this has to stand before the first
    // drawing call.
    const LineGlyph::Grid grid(p, square, ink, aiScheduleGlyphStroke);
    switch (shape) {
    case Shape::checklist:
        p.drawRoundedRect(QRectF(4.5, 3.5, 15, 17), 2.5, 2.5);
        p.drawPolyline(QPolygonF{{7.5, 9}, {8.8, 10.3}, {11, 8}});
        p.drawLine(QPointF(13, 9.2), QPointF(16.5, 9.2));
        p.drawPolyline(QPolygonF{{7.5, 15}, {8.8, 16.3}, {11, 14}});
        p.drawLine(QPointF(13, 15.2), QPointF(16.5, 15.2));
        break;
    case Shape::taskDone:
        p.drawRoundedRect(QRectF(4.5, 4.5, 15, 16), 2.5, 2.5);
        p.drawLine(QPointF(8.5, 3), QPointF(8.5, 6));
        p.drawLine(QPointF(15.5, 3), QPointF(15.5, 6));
        p.drawPolyline(QPolygonF{{8.5, 13.5}, {11, 16}, {15.8, 11}});
        break;
    case Shape::timerOff:
        p.drawEllipse(QPointF(12, 13), 7.5, 7.5);
        p.drawLine(QPointF(10, 3), QPointF(14, 3));
        p.drawLine(QPointF(12, 9), QPointF(12, 13));
        p.drawLine(QPointF(4, 4), QPointF(20, 21));
        break;
    case Shape::personSearch:
        p.drawEllipse(QPointF(9.5, 8), 3.5, 3.5);
        // QPainter counts arc angles in sixteenths of a degree, counter-clockwise from three
        // o'clock. This runs from 30 to 150 degrees, the cap of the ellipse, so only y 14 to 17 is
        // drawn although the rectangle reaches down to 26.
        p.drawArc(QRectF(3, 14, 13, 12), 30 * 16, 120 * 16);
        p.drawEllipse(QPointF(17, 15.5), 2.8, 2.8);
        p.drawLine(QPointF(19, 17.5), QPointF(21, 19.5));
        break;
    case Shape::person:
        p.drawEllipse(QPointF(12, 8), 3.8, 3.8);
        p.drawArc(QRectF(5, 14, 14, 13), 20 * 16, 140 * 16);
        break;
    case Shape::pencil:
        p.drawPolygon(QPolygonF{{4, 20}, {4.8, 15.6}, {15.6, 4.8}, {19.2, 8.4}, {8.4, 19.2}});
        p.drawLine(QPointF(13.2, 7.2), QPointF(16.8, 10.8));
        break;
    case Shape::errorCircle:
        p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        p.drawLine(QPointF(12, 7.5), QPointF(12, 12.8));
        // The brush is set after the ring is drawn; set earlier, it would fill the whole circle
        // and hide the stem.
        p.setBrush(ink);
        p.drawEllipse(QPointF(12, 16.2), 0.6, 0.6);
        break;
    case Shape::refresh: {
        QPainterPath arc;
        // Without arcMoveTo the path would start at the origin and arcTo would add a line from
        // there. QPainterPath takes whole degrees, unlike drawArc: 300 degrees from 60 leave the
        // gap between 0 and 60, at the upper right, where the arrow head sits.
        arc.arcMoveTo(QRectF(4.5, 4.5, 15, 15), 60);
        arc.arcTo(QRectF(4.5, 4.5, 15, 15), 60, 300);
        p.drawPath(arc);
        p.drawPolyline(QPolygonF{{15.8, 3.8}, {15.8, 6.2}, {18.2, 6.2}});
        break;
    }
    case Shape::sparkle: {
        // A four-point star with a small one beside it, filled.
        p.setBrush(ink);
        QPainterPath star;
        star.moveTo(10, 3);
        // The control points lie close to the centre (10, 11), which pulls the sides inwards and
        // leaves four sharp points.
        star.quadTo(11, 10, 17, 11);
        star.quadTo(11, 12, 10, 19);
        star.quadTo(9, 12, 3, 11);
        star.quadTo(9, 10, 10, 3);
        p.drawPath(star);
        QPainterPath small;
        small.moveTo(18, 14);
        small.quadTo(18.5, 17, 21, 17.5);
        small.quadTo(18.5, 18, 18, 21);
        small.quadTo(17.5, 18, 15, 17.5);
        small.quadTo(17.5, 17, 18, 14);
        p.drawPath(small);
        break;
    }
    case Shape::shield: {
        QPainterPath outline;
        outline.moveTo(12, 3);
        outline.lineTo(19.5, 6);
        outline.cubicTo(19.5, 13, 16.5, 18.5, 12, 21);
        outline.cubicTo(7.5, 18.5, 4.5, 13, 4.5, 6);
        outline.closeSubpath();
        p.drawPath(outline);
        p.drawPolyline(QPolygonF{{8.8, 11.8}, {11, 14}, {15.4, 9.6}});
        break;
    }
    case Shape::send:
        p.setBrush(ink);
        p.drawPolygon(QPolygonF{{3.5, 4}, {21, 12}, {3.5, 20}, {5.8, 12}});
        break;
    case Shape::microphone:
        p.drawRoundedRect(QRectF(9, 3, 6, 11), 3, 3);
        // From 180 degrees over another 180 is the lower half, whose lowest point is at y 18,
        // where the stem begins.
        p.drawArc(QRectF(5.5, 6.5, 13, 11.5), 180 * 16, 180 * 16);
        p.drawLine(QPointF(12, 18), QPointF(12, 21));
        p.drawLine(QPointF(9, 21), QPointF(15, 21));
        break;
    case Shape::close:
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    // Already handled by the first switch. They are listed instead of a default so that a compiler
    // can warn when a new shape has no drawing.
    case Shape::bin:
    case Shape::warning:
    case Shape::check:
        break;
    }
}
} // namespace

LineGlyph::Painter painter(Shape shape)
{
    // The shape is captured by value, so the painter may outlive this call.
    return [shape](QPainter &p, const QRectF &target, const QColor &ink) {
        aiScheduleGlyphPaint(p, shape, target, ink);
    };
}

QIcon icon(Shape shape, const QColor &ink, int size)
{
    QIcon result;
    // One pixmap for plain screens and one at double density; QIcon picks between them when it
    // paints.
    for (const qreal ratio : {1.0, 2.0})
        result.addPixmap(LineGlyph::pixmap(painter(shape), ink, size, ratio));
    return result;
}

View::View(Shape shape, QColor ink, int size, QWidget *parent)
    : GlyphView(painter(shape), std::move(ink), size, parent)
{
}

} // namespace AiScheduleGlyph
