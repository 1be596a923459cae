/*
 * Draws the share page's icons from lines, rectangles and dots in 24-unit coordinates, whatever
 * the size of the target. paint sets up the grid for the target and then picks the strokes by
 * shape, while pixmap hands paint to LineGlyph::pixmap as a callback, so a painted icon and a
 * pixmap come from the same drawing.
 */
#include "ui/lesson_table/share_glyph.h"

#include "ui/widgets/line_glyph.h"

#include <QPainter>
#include <QPainterPath>

namespace ShareGlyph {

void paint(QPainter &p, const QRectF &target, Shape shape, const QColor &color, qreal strokeWidth)
{
    const LineGlyph::Grid grid(p, target, color, strokeWidth);
    const auto line = [&p](qreal x1, qreal y1, qreal x2, qreal y2) {
        p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    };
    // Draws a three by three field of dots, the middle one larger (radius 2.2 against 1.4). The
    // save and restore matter: blurOff draws its slash right after, and the slash needs the pen
    // that is switched off here.
    const auto dots = [&p, &color](bool faint) {
        p.save();
        p.setPen(Qt::NoPen);
        QColor ink = color;
        if (faint)
            ink.setAlphaF(0.55f);
        p.setBrush(ink);
        for (qreal y : {6.0, 12.0, 18.0})
            for (qreal x : {6.0, 12.0, 18.0})
                p.drawEllipse(QPointF(x, y), x == 12 && y == 12 ? 2.2 : 1.4, x == 12 && y == 12 ? 2.2 : 1.4);
        p.restore();
    };
    switch (shape) {
    // The dots are dimmed to 0.55 opacity so that the slash stands out; blurOn draws them in the
    // full colour with no slash.
    case Shape::blurOff:
        dots(true);
        line(4, 4, 20, 20);
        break;
    case Shape::blurOn:
        dots(false);
        break;
    case Shape::checkCircle:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        line(8, 12.2, 11, 15);
        line(11, 15, 16.2, 9.5);
        break;
    case Shape::save:
        line(12, 4, 12, 15);
        line(7.5, 10.5, 12, 15);
        line(16.5, 10.5, 12, 15);
        line(4.5, 15.5, 4.5, 19.5);
        line(4.5, 19.5, 19.5, 19.5);
        line(19.5, 19.5, 19.5, 15.5);
        break;
    case Shape::print:
        p.drawRect(QRectF(7, 3.5, 10, 5));
        p.drawRoundedRect(QRectF(3.5, 8.5, 17, 8.5), 2, 2);
        p.drawRect(QRectF(7, 13.5, 10, 7));
        line(9.5, 17, 14.5, 17);
        break;
    case Shape::grid:
        p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 2.5, 2.5);
        line(3.5, 9.5, 20.5, 9.5);
        line(3.5, 15, 20.5, 15);
        line(9.5, 3.5, 9.5, 20.5);
        line(15, 9.5, 15, 20.5);
        break;
    case Shape::monthCalendar: {
        p.drawRoundedRect(QRectF(3.5, 5, 17, 15.5), 2.5, 2.5);
        line(3.5, 9.5, 20.5, 9.5);
        line(8, 3, 8, 6.5);
        line(16, 3, 16, 6.5);
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        for (qreal y : {13.0, 17.0})
            for (qreal x : {7.5, 12.0, 16.5})
                p.drawEllipse(QPointF(x, y), 1.1, 1.1);
        p.restore();
        break;
    }
    }
}

QPixmap pixmap(Shape shape, const QColor &color, int size, qreal devicePixelRatio)
{
    return LineGlyph::pixmap(
        [shape](QPainter &painter, const QRectF &target, const QColor &ink) { paint(painter, target, shape, ink); },
        color, size, devicePixelRatio);
}

} // namespace ShareGlyph
