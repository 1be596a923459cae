/*
 * Draws each icon as strokes in one shared 24-unit coordinate system, so the numbers are the same
 * at every size. The paint function sets up that grid on the painter and then picks the strokes by
 * shape. The pixmap function and the label widget both go through painterOf, which wraps paint in
 * a callable, so an icon looks alike as a picture and as a widget.
 */
#include "ui/lesson_table/drawer_glyph.h"

#include "ui/widgets/line_glyph.h"

#include <QPainter>
#include <QPainterPath>

namespace DrawerGlyph {

void paint(QPainter &p, const QRectF &target, Shape shape, const QColor &color, qreal strokeWidth)
{
    // The coordinates below never mention the target, so the grid has to be set up before the
    // first stroke.
    const LineGlyph::Grid grid(p, target, color, strokeWidth);
    const auto line = [&p](qreal x1, qreal y1, qreal x2, qreal y2) {
        p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    };
    // Shared by the day, month and calendar shapes: a box from 5 to 20.5, a header rule at 9.5,
    // and two rings that cross the top edge from 3 to 6.5.
    const auto calendarFrame = [&] {
        p.drawRoundedRect(QRectF(3.5, 5, 17, 15.5), 2.5, 2.5);
        line(3.5, 9.5, 20.5, 9.5);
        line(8, 3, 8, 6.5);
        line(16, 3, 16, 6.5);
    };

    // There is no default branch, so a shape without a case draws nothing.
    switch (shape) {
    case Shape::dayView:
        calendarFrame();
        line(7.5, 13, 16.5, 13);
        line(7.5, 16.5, 13.5, 16.5);
        break;
    case Shape::weekView:
        p.drawRoundedRect(QRectF(3.5, 4.5, 17, 15), 2.5, 2.5);
        line(9.2, 4.5, 9.2, 19.5);
        line(14.8, 4.5, 14.8, 19.5);
        break;
    case Shape::workWeekView:
        p.drawRoundedRect(QRectF(3.5, 4.5, 17, 15), 2.5, 2.5);
        line(3.5, 12, 20.5, 12);
        line(12, 4.5, 12, 19.5);
        break;
    case Shape::monthView:
        calendarFrame();
        for (qreal y : {13.0, 17.0})
            for (qreal x : {8.0, 12.0, 16.0})
                p.drawPoint(QPointF(x, y));
        break;
    case Shape::scheduleView:
        for (qreal y : {6.5, 12.0, 17.5}) {
            p.drawPoint(QPointF(4.5, y));
            line(8.5, y, 20, y);
        }
        break;
    case Shape::timelineView:
        line(3.5, 5, 3.5, 19);
        p.drawRoundedRect(QRectF(6.5, 6, 8, 4), 1.5, 1.5);
        p.drawRoundedRect(QRectF(10.5, 14, 10, 4), 1.5, 1.5);
        break;
    case Shape::plus:
        line(12, 5, 12, 19);
        line(5, 12, 19, 12);
        break;
    case Shape::check:
        line(5, 12.5, 10, 17.5);
        line(10, 17.5, 19.5, 7);
        break;
    case Shape::moreDots:
        // The dots are filled discs without an outline, so their radius stays 1.8 whatever the
        // stroke width.
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        for (qreal x : {5.5, 12.0, 18.5})
            p.drawEllipse(QPointF(x, 12), 1.8, 1.8);
        break;
    case Shape::chevron:
        line(9.5, 6, 15.5, 12);
        line(15.5, 12, 9.5, 18);
        break;
    case Shape::settings: {
        p.drawEllipse(QPointF(12, 12), 3, 3);
        p.drawEllipse(QPointF(12, 12), 6.5, 6.5);
        // Eight teeth, 45 degrees apart. The map turns a point about the origin first and then
        // moves it to the centre: for i = 2 the tooth runs from (18.5, 12) to (21, 12).
        for (int i = 0; i < 8; ++i) {
            QTransform turn;
            turn.translate(12, 12);
            turn.rotate(i * 45);
            p.drawLine(turn.map(QLineF(0, -6.5, 0, -9)));
        }
        break;
    }
    case Shape::refresh: {
        QPainterPath arc;
        const QRectF box(4.5, 4.5, 15, 15);
        // Without this move the arc would be joined to the path's start at (0, 0) by a line. The
        // sweep goes counter-clockwise from 60 to 340 degrees, which leaves an 80-degree gap on
        // the right; the two lines after it form the arrowhead near the arc's start, about (15.8,
        // 5.5).
        arc.arcMoveTo(box, 60);
        arc.arcTo(box, 60, 280);
        p.drawPath(arc);
        line(15.8, 3.5, 16.2, 6.6);
        line(16.2, 6.6, 13, 7.3);
        break;
    }
    case Shape::pencil: {
        QPainterPath body;
        body.moveTo(15.5, 4.5);
        body.lineTo(19.5, 8.5);
        body.lineTo(9, 19);
        body.lineTo(4.5, 19.5);
        body.lineTo(5, 15);
        body.closeSubpath();
        p.drawPath(body);
        line(13.5, 6.5, 17.5, 10.5);
        break;
    }
    case Shape::bin:
        line(4, 6.5, 20, 6.5);
        line(9.5, 6.5, 10, 4);
        line(10, 4, 14, 4);
        line(14, 4, 14.5, 6.5);
        p.drawRoundedRect(QRectF(6, 6.5, 12, 14), 2, 2);
        line(10, 10.5, 10, 16.5);
        line(14, 10.5, 14, 16.5);
        break;
    case Shape::calendar:
        calendarFrame();
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(QRectF(7, 12.5, 4, 4), 1, 1);
        break;
    }
}

namespace {
LineGlyph::Painter painterOf(Shape shape)
{
    // The shape is captured by value, so the callable outlives this call. No stroke width is
    // passed on, so pictures and labels get the default of 1.8.
    return [shape](QPainter &p, const QRectF &target, const QColor &ink) { paint(p, target, shape, ink); };
}
} // namespace

QPixmap pixmap(Shape shape, const QColor &color, int size, qreal devicePixelRatio)
{
    return LineGlyph::pixmap(painterOf(shape), color, size, devicePixelRatio);
}

} // namespace DrawerGlyph

DrawerGlyphLabel::DrawerGlyphLabel(DrawerGlyph::Shape shape, const QColor &color, int size, QWidget *parent)
    : GlyphView(DrawerGlyph::painterOf(shape), color, size, parent)
{
}
