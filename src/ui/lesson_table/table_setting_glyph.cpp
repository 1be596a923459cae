/*
 * Draws the small line pictures used by the settings page and its editors. paint passes the shapes
 * that LineGlyph already has on to it and draws the others itself in grid coordinates. painter
 * wraps paint in a function object for widgets that draw a glyph later, and icon uses that same
 * object to render a pixmap for a QIcon.
 */
#include "ui/lesson_table/table_setting_glyph.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

namespace TableSettingGlyph {

void paint(QPainter &p, Shape shape, const QRectF &square, const QColor &ink, qreal strokeWidth)
{
    // These four return before the grid is set up, since LineGlyph::paint is given the untouched
    // square and painter.
    switch (shape) {
    case Shape::info:
        LineGlyph::paint(p, LineGlyph::Shape::info, square, ink, strokeWidth);
        return;
    case Shape::bin:
        LineGlyph::paint(p, LineGlyph::Shape::bin, square, ink, strokeWidth);
        return;
    case Shape::chevron:
        LineGlyph::paint(p, LineGlyph::Shape::chevronRight, square, ink, strokeWidth);
        return;
    case Shape::check:
        LineGlyph::paint(p, LineGlyph::Shape::check, square, ink, strokeWidth);
        return;
    default:
        break;
    }
    // The grid is a square of the target's width, placed at its top left, so the height of a
    // non-square target is ignored. The object stays alive through the second switch, whose
    // coordinates are all grid units with the centre at (12, 12).
    const LineGlyph::Grid grid(p, QRectF(square.topLeft(), QSizeF(square.width(), square.width())), ink,
                               strokeWidth);
    switch (shape) {
    case Shape::clock:
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.drawPolyline(QPolygonF{{12, 7}, {12, 12}, {15.5, 14}});
        break;
    case Shape::eye: {
        QPainterPath lid;
        lid.moveTo(2.5, 12);
        // A quadratic curve goes only halfway to its control point: from y 12 with the control at
        // 2 the lid peaks at 7, and the lower one bottoms out at 17. The pupil, from 9 to 15, fits
        // between them.
        lid.quadTo(12, 2, 21.5, 12);
        lid.quadTo(12, 22, 2.5, 12);
        p.drawPath(lid);
        p.drawEllipse(QRectF(9, 9, 6, 6));
        break;
    }
    case Shape::gear: {
        p.drawEllipse(QRectF(9, 9, 6, 6));
        // Eight teeth, 45 degrees apart, run from radius 6.5, where the ring drawn below lies, out
        // to 9.5. Saving and restoring stops the rotations adding up; i = 2 turns by 90 degrees
        // and starts at (18.5, 12).
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(12, 12);
            p.rotate(i * 45.0);
            p.drawLine(QPointF(0, -6.5), QPointF(0, -9.5));
            p.restore();
        }
        p.drawEllipse(QRectF(5.5, 5.5, 13, 13));
        break;
    }
    case Shape::timer:
        p.drawEllipse(QRectF(4, 5.5, 16, 16));
        p.drawLine(QPointF(12, 13.5), QPointF(12, 9.5));
        p.drawLine(QPointF(9.5, 2.5), QPointF(14.5, 2.5));
        p.drawLine(QPointF(18.5, 6), QPointF(20, 4.5));
        break;
    // Both calendars share the frame, the header line and the two rings; only the inside differs:
    // one small square for event, two rows of three dots for monthCalendar.
    case Shape::monthCalendar:
    case Shape::event:
        p.drawRoundedRect(QRectF(3.5, 5, 17, 15.5), 2.5, 2.5);
        p.drawLine(QPointF(3.5, 9.5), QPointF(20.5, 9.5));
        p.drawLine(QPointF(8, 3), QPointF(8, 6.5));
        p.drawLine(QPointF(16, 3), QPointF(16, 6.5));
        if (shape == Shape::event) {
            p.drawRect(QRectF(13, 13.5, 3.5, 3.5));
        } else {
            for (qreal y : {13.0, 17.0})
                for (qreal x : {8.0, 12.0, 16.0})
                    p.drawPoint(QPointF(x, y));
        }
        break;
    case Shape::weekend:
        // A sofa.
        p.drawRoundedRect(QRectF(5.5, 6, 13, 7), 2, 2);
        p.drawRoundedRect(QRectF(2.5, 11, 4, 6.5), 1.5, 1.5);
        p.drawRoundedRect(QRectF(17.5, 11, 4, 6.5), 1.5, 1.5);
        p.drawLine(QPointF(6.5, 15.5), QPointF(17.5, 15.5));
        p.drawLine(QPointF(5, 17.5), QPointF(5, 20));
        p.drawLine(QPointF(19, 17.5), QPointF(19, 20));
        break;
    case Shape::height:
        p.drawLine(QPointF(4, 3.5), QPointF(20, 3.5));
        p.drawLine(QPointF(4, 20.5), QPointF(20, 20.5));
        p.drawLine(QPointF(12, 7), QPointF(12, 17));
        p.drawPolyline(QPolygonF{{9, 9.5}, {12, 6.5}, {15, 9.5}});
        p.drawPolyline(QPolygonF{{9, 14.5}, {12, 17.5}, {15, 14.5}});
        break;
    // The slash ends 5.8 units from the centre on both axes, a distance of about 8.2, so it stays
    // inside the circle of radius 9.
    case Shape::block:
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.drawLine(QPointF(6.2, 17.8), QPointF(17.8, 6.2));
        break;
    case Shape::cup:
        p.drawPath([] {
            QPainterPath path;
            path.moveTo(4, 9);
            path.lineTo(16, 9);
            path.lineTo(16, 15);
            path.quadTo(16, 20, 11, 20);
            path.lineTo(9, 20);
            path.quadTo(4, 20, 4, 15);
            path.closeSubpath();
            return path;
        }());
        // The handle is a separate open path, starting and ending on the cup's right wall at x 16,
        // so no second line is drawn along the wall.
        p.drawPath([] {
            QPainterPath handle;
            handle.moveTo(16, 10.5);
            handle.quadTo(20.5, 10.5, 20.5, 13);
            handle.quadTo(20.5, 15.5, 16, 15.5);
            return handle;
        }());
        p.drawLine(QPointF(8, 3.5), QPointF(8, 6));
        p.drawLine(QPointF(12, 3.5), QPointF(12, 6));
        break;
    case Shape::plus:
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    // Covers the shapes handled above. A new enumerator without a case of its own also lands here
    // and draws nothing.
    default:
        break;
    }
}

// The shape is captured by value, so the returned function may outlive this call. It uses paint's
// default stroke width.
LineGlyph::Painter painter(Shape shape)
{
    return [shape](QPainter &p, const QRectF &target, const QColor &ink) { paint(p, shape, target, ink); };
}

QIcon icon(Shape shape, const QColor &ink, int size)
{
    // Renders at twice the size or more: a ratio of 1.25 is raised to 2, while 3 stays 3. Without
    // an application object the ratio counts as 1 and is raised too.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    return QIcon(LineGlyph::pixmap(painter(shape), ink, size, qMax<qreal>(ratio, 2.0)));
}

} // namespace TableSettingGlyph
