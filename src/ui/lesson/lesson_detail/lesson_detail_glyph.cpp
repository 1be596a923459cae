/*
 * Draws the icons of the lesson detail with QPainter and hands them out in three forms. The
 * drawing itself is done in paint, which first tries the shared line set and otherwise strokes the
 * shape from coordinates in this code. The function painter binds a shape to paint as a callable,
 * and both icon and View are built on that callable, so a change to a drawing reaches all of them.
 */
#include "ui/lesson/lesson_detail/lesson_detail_glyph.h"

#include "ui/widgets/line_glyph.h"

#include <QPainter>
#include <QPainterPath>
#include <optional>

namespace LessonDetailGlyph {

namespace {
// The shapes the shared line set already has.
std::optional<LineGlyph::Shape> shared(Shape shape)
{
    switch (shape) {
    case Shape::bin:
        return LineGlyph::Shape::bin;
    case Shape::palette:
        return LineGlyph::Shape::palette;
    case Shape::repeat:
        return LineGlyph::Shape::repeat;
    case Shape::check:
        return LineGlyph::Shape::check;
    case Shape::chevronRight:
        return LineGlyph::Shape::chevronRight;
    default:
        return std::nullopt;
    }
}
} // namespace

void paint(QPainter &p, Shape shape, const QRectF &square, const QColor &ink, qreal strokeWidth)
{
    if (const auto line = shared(shape)) {
        LineGlyph::paint(p, *line, square, ink, strokeWidth);
        return;
    }
    const LineGlyph::Grid grid(p, square, ink, strokeWidth);
    switch (shape) {
    // These five have already returned through the shared set. They are named, with no default, so
    // that a compiler with switch warnings on reports a shape added to the enum without a drawing.
    case Shape::bin:
    case Shape::palette:
    case Shape::repeat:
    case Shape::check:
    case Shape::chevronRight:
        break;
    case Shape::close:
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case Shape::pencil:
        p.drawPolygon(QPolygonF{ { 4, 20 }, { 4.8, 15.6 }, { 15.6, 4.8 }, { 19.2, 8.4 },
                                 { 8.4, 19.2 } });
        p.drawLine(QPointF(13.2, 7.2), QPointF(16.8, 10.8));
        break;
    case Shape::tag: {
        p.drawPolygon(QPolygonF{ { 3.5, 4.5 }, { 11.5, 3.5 }, { 20.5, 12.5 }, { 12.5, 20.5 },
                                 { 3.5, 11.5 } });
        // The brush is set after the outline is drawn; set before it, it would fill the whole tag
        // and hide the hole.
        p.setBrush(ink);
        p.drawEllipse(QPointF(8, 8), 1.2, 1.2);
        break;
    }
    case Shape::people:
        p.drawEllipse(QPointF(9, 8), 3.2, 3.2);
        // QPainter counts angles in sixteenths of a degree, counterclockwise from three o'clock.
        // This is the upper half of an ellipse whose centre lies at y = 13.5 + 11 / 2 = 19, so the
        // line from (3, 19) to (15, 19) closes the shoulders exactly.
        p.drawArc(QRectF(3, 13.5, 12, 11), 0, 180 * 16);
        p.drawArc(QRectF(13.6, 5, 5.6, 6), -90 * 16, 220 * 16);
        p.drawArc(QRectF(15.5, 13.5, 6, 11), 0, 100 * 16);
        p.drawLine(QPointF(3, 19), QPointF(15, 19));
        break;
    case Shape::note:
        p.drawPolygon(QPolygonF{ { 6, 3.5 }, { 14, 3.5 }, { 19, 8.5 }, { 19, 20.5 }, { 6, 20.5 } });
        p.drawPolyline(QPolygonF{ { 14, 3.5 }, { 14, 8.5 }, { 19, 8.5 } });
        p.drawLine(QPointF(9, 12.5), QPointF(16, 12.5));
        p.drawLine(QPointF(9, 16.5), QPointF(14, 16.5));
        break;
    case Shape::checkCircle:
        p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        p.drawPolyline(QPolygonF{ { 8, 12.3 }, { 10.8, 15 }, { 16, 9.5 } });
        break;
    case Shape::crossCircle:
        p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        p.drawLine(QPointF(6, 18), QPointF(18, 6));
        break;
    case Shape::clock:
        p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        p.drawPolyline(QPolygonF{ { 12, 7.5 }, { 12, 12 }, { 15, 14 } });
        break;
    case Shape::closeMark:
        p.drawLine(QPointF(7.5, 7.5), QPointF(16.5, 16.5));
        p.drawLine(QPointF(16.5, 7.5), QPointF(7.5, 16.5));
        break;
    case Shape::plus:
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    }
}

QIcon icon(Shape shape, const QColor &ink, int size)
{
    QIcon result;
    // One pixmap for each pixel ratio, so that QIcon has a sharper one to pick on a high-density
    // screen.
    for (const qreal ratio : {1.0, 2.0})
        result.addPixmap(LineGlyph::pixmap(painter(shape), ink, size, ratio));
    return result;
}

LineGlyph::Painter painter(Shape shape)
{
    // The shape is captured by value because the callable outlives this call. It draws with
    // paint's default stroke width.
    return [shape](QPainter &p, const QRectF &target, const QColor &ink) { paint(p, shape, target, ink); };
}

View::View(Shape shape, QColor ink, int size, QWidget *parent)
    : GlyphView(painter(shape), std::move(ink), size, parent)
{
}

} // namespace LessonDetailGlyph
