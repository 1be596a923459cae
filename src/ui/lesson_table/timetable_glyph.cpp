/*
 * Draws the timetable's icons and its done mark straight onto a caller's painter. paint sets up a
 * LineGlyph grid for the target and then strokes or fills one shape with fixed coordinates, so an
 * icon scales with the target and not with numbers in the code. paintDoneMark does not use that
 * grid: it works in the target's own units, as fractions of a centred square, and saves and
 * restores the painter itself.
 */
#include "ui/lesson_table/timetable_glyph.h"

#include "ui/widgets/line_glyph.h"

#include <QPainter>
#include <QPainterPath>

namespace TimetableGlyph {

// Each case relies on the pen the grid has set up and changes pen or brush only for its filled
// parts. Such a change lasts for the rest of the case, so filled parts come after the stroked
// ones.
void paint(QPainter &p, const QRectF &target, Shape shape, const QColor &color, qreal strokeWidth)
{
    // The grid needs a name: an unnamed temporary would be destroyed at the end of this statement,
    // before the first stroke.
    const LineGlyph::Grid grid(p, target, color, strokeWidth);
    const auto line = [&p](qreal x1, qreal y1, qreal x2, qreal y2) {
        p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    };
    switch (shape) {
    case Shape::menu:
        line(4, 7, 20, 7);
        line(4, 12, 20, 12);
        line(4, 17, 20, 17);
        break;
    case Shape::today:
        p.drawRoundedRect(QRectF(3, 5, 18, 16), 2.5, 2.5);
        line(3, 10, 21, 10);
        line(8, 3, 8, 7);
        line(16, 3, 16, 7);
        // Without the pen the dot keeps its radius of 1.4; a stroke would add half its width all
        // round.
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(12, 15), 1.4, 1.4);
        break;
    case Shape::share:
        p.drawEllipse(QPointF(18, 5.5), 2.5, 2.5);
        p.drawEllipse(QPointF(6, 12), 2.5, 2.5);
        p.drawEllipse(QPointF(18, 18.5), 2.5, 2.5);
        // The lines start and end about 2.5 units from the circle centres, which is on the rims,
        // so they do not run into the unfilled circles.
        line(8.2, 10.8, 15.8, 6.7);
        line(8.2, 13.2, 15.8, 17.3);
        break;
    case Shape::sparkle: {
        QPainterPath star;
        star.moveTo(11, 3);
        star.quadTo(12, 10, 19, 11);
        star.quadTo(12, 12, 11, 19);
        star.quadTo(10, 12, 3, 11);
        star.quadTo(10, 10, 11, 3);
        p.setBrush(color);
        p.drawPath(star);
        QPainterPath small;
        small.moveTo(18.5, 15);
        small.quadTo(19, 18, 22, 18.5);
        small.quadTo(19, 19, 18.5, 22);
        small.quadTo(18, 19, 15, 18.5);
        small.quadTo(18, 18, 18.5, 15);
        // The large star is both stroked and filled, the small one is only filled, so its thin
        // points are not thickened.
        p.setPen(Qt::NoPen);
        p.drawPath(small);
        break;
    }
    case Shape::bell: {
        QPainterPath bell;
        bell.moveTo(6, 16.5);
        bell.lineTo(6, 11);
        bell.cubicTo(6, 7.2, 8.7, 4.5, 12, 4.5);
        bell.cubicTo(15.3, 4.5, 18, 7.2, 18, 11);
        bell.lineTo(18, 16.5);
        bell.lineTo(19.5, 18);
        bell.lineTo(4.5, 18);
        bell.closeSubpath();
        p.drawPath(bell);
        line(10, 20.5, 14, 20.5);
        line(2.5, 8, 3.5, 6);
        line(21.5, 8, 20.5, 6);
        break;
    }
    case Shape::coffee:
        p.drawRoundedRect(QRectF(4, 9, 12, 10), 2, 2);
        // Angles are in sixteenths of a degree, counter-clockwise from three o'clock. Starting at
        // -90 and sweeping 180 gives the right half of a circle around (16, 13.5), whose ends meet
        // the cup's right edge at x = 16.
        p.drawArc(QRectF(13, 10.5, 6, 6), -90 * 16, 180 * 16);
        line(7.5, 3.5, 7.5, 6);
        line(11.5, 3.5, 11.5, 6);
        line(3, 21, 17, 21);
        break;
    case Shape::hourglass:
        line(6, 3, 18, 3);
        line(6, 21, 18, 21);
        p.drawPolyline(QPolygonF{QPointF(7, 3), QPointF(7, 6.5), QPointF(12, 12), QPointF(7, 17.5),
                                 QPointF(7, 21)});
        p.drawPolyline(QPolygonF{QPointF(17, 3), QPointF(17, 6.5), QPointF(12, 12), QPointF(17, 17.5),
                                 QPointF(17, 21)});
        break;
    case Shape::plus:
        line(12, 5, 12, 19);
        line(5, 12, 19, 12);
        break;
    case Shape::dropDown:
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPolygon(QPolygonF{QPointF(7, 10), QPointF(17, 10), QPointF(12, 15.5)});
        break;
    case Shape::chevron:
        p.drawPolyline(QPolygonF{QPointF(9, 5), QPointF(16, 12), QPointF(9, 19)});
        break;
    }
}

// The disc is the largest square that fits, centred: a target 20 wide and 30 high gives side 20, 5
// below the top. Pen widths follow the side but never drop below 1.
void paintDoneMark(QPainter &p, const QRectF &target, bool filled, const QColor &ink)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(target.width(), target.height());
    const QRectF disc(target.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    const QColor white(Qt::white);
    if (filled) {
        p.setPen(Qt::NoPen);
        p.setBrush(white);
        p.drawEllipse(disc);
    } else {
        p.setPen(QPen(white, qMax(1.0, side / 10)));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    p.setPen(QPen(filled ? ink : white, qMax(1.0, side / 8), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Maps fractions of the disc to painter coordinates: with side 20, x = 0.28 lies 5.6 from the
    // left edge.
    const auto at = [&disc](qreal x, qreal y) {
        return QPointF(disc.left() + disc.width() * x, disc.top() + disc.height() * y);
    };
    p.drawPolyline(QPolygonF{at(0.28, 0.52), at(0.44, 0.67), at(0.72, 0.36)});
    p.restore();
}

} // namespace TimetableGlyph
