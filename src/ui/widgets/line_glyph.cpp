/*
 * Draws small line pictures from coordinates on a 24 by 24 grid. paint() creates a Grid that maps
 * those units onto the target and sets the pen, strokes the chosen shape, and gets the painter's
 * state back when the Grid goes out of scope. pixmap() knows nothing of the shapes: it prepares a
 * transparent image and hands a painter on it to the function it is given.
 */
#include "ui/widgets/line_glyph.h"

#include <QPainter>
#include <QPainterPath>

namespace LineGlyph {

Grid::Grid(QPainter &painter, const QRectF &target, const QColor &ink, qreal strokeWidth)
    : m_painter(painter)
{
    // Paired with the restore in the destructor, so the Grid must end before the painter does, and
    // saves made in between must be restored first.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(target.topLeft());
    // The scale applies to the pen as well: on a 48-pixel target a stroke of 2 comes out 4 pixels
    // wide.
    painter.scale(target.width() / 24.0, target.height() / 24.0);
    painter.setPen(QPen(ink, strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
}

Grid::~Grid()
{
    m_painter.restore();
}

QPixmap pixmap(const Painter &paint, const QColor &ink, int size, qreal devicePixelRatio)
{
    // Allocated in device pixels, while the ratio set next keeps drawing in logical units: size 24
    // at ratio 2 gives 48 by 48 pixels, still painted as 0 to 24.
    QPixmap image(QSize(size, size) * devicePixelRatio);
    image.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's contents are undefined until filled.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter, QRectF(0, 0, size, size), ink);
    painter.end();
    return image;
}

void paint(QPainter &p, Shape shape, const QRectF &square, const QColor &ink, qreal strokeWidth)
{
    // Square whatever the rectangle, scaled by its width.
    const Grid grid(p, QRectF(square.topLeft(), QSizeF(square.width(), square.width())), ink, strokeWidth);
    switch (shape) {
    case Shape::info:
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.drawLine(QPointF(12, 11), QPointF(12, 16.5));
        // With the round cap a single point shows as a dot as wide as the stroke.
        p.drawPoint(QPointF(12, 7.8));
        break;
    case Shape::warning: {
        QPainterPath triangle;
        triangle.moveTo(12, 3.5);
        triangle.lineTo(21.5, 20);
        triangle.lineTo(2.5, 20);
        triangle.closeSubpath();
        p.drawPath(triangle);
        p.drawLine(QPointF(12, 9.5), QPointF(12, 14));
        p.drawPoint(QPointF(12, 17));
        break;
    }
    case Shape::bin:
        p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
        p.drawLine(QPointF(9.5, 6.5), QPointF(10, 4));
        p.drawLine(QPointF(10, 4), QPointF(14, 4));
        p.drawLine(QPointF(14, 4), QPointF(14.5, 6.5));
        p.drawRoundedRect(QRectF(6, 6.5, 12, 14), 2, 2);
        p.drawLine(QPointF(10, 10.5), QPointF(10, 16.5));
        p.drawLine(QPointF(14, 10.5), QPointF(14, 16.5));
        break;
    case Shape::check:
        p.drawPolyline(QPolygonF{{5, 12.5}, {10, 17.5}, {19, 7}});
        break;
    case Shape::chevronRight:
        p.drawPolyline(QPolygonF{{9, 5.5}, {15.5, 12}, {9, 18.5}});
        break;
    case Shape::chevronDown:
        p.drawPolyline(QPolygonF{{5.5, 9}, {12, 15.5}, {18.5, 9}});
        break;
    case Shape::repeat:
        // Two arrows chasing each other round a rounded loop.
        p.drawPolyline(QPolygonF{{17, 2.5}, {20.5, 6}, {17, 9.5}});
        p.drawPath([] {
            QPainterPath path;
            path.moveTo(3.5, 11);
            path.lineTo(3.5, 10);
            path.quadTo(3.5, 6, 7.5, 6);
            path.lineTo(20.5, 6);
            return path;
        }());
        // This arrow and its path are the first pair turned half round the centre (12, 12), so
        // (20.5, 6) becomes (3.5, 18); change both halves together.
        p.drawPolyline(QPolygonF{{7, 21.5}, {3.5, 18}, {7, 14.5}});
        p.drawPath([] {
            QPainterPath path;
            path.moveTo(20.5, 13);
            path.lineTo(20.5, 14);
            path.quadTo(20.5, 18, 16.5, 18);
            path.lineTo(3.5, 18);
            return path;
        }());
        break;
    case Shape::palette: {
        QPainterPath outline;
        outline.moveTo(12, 3);
        outline.cubicTo(6.5, 3, 3, 7, 3, 12);
        outline.cubicTo(3, 17, 7, 21, 12, 21);
        outline.cubicTo(13.5, 21, 14, 20, 13.5, 18.8);
        outline.cubicTo(12.8, 17.3, 13.6, 16, 15.3, 16);
        outline.lineTo(17, 16);
        outline.cubicTo(19.5, 16, 21, 14.3, 21, 12);
        outline.cubicTo(21, 7, 17, 3, 12, 3);
        p.drawPath(outline);
        // The dots are filled rather than stroked. The changed pen and brush need no reset here,
        // since the Grid restores the painter.
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        for (const QPointF &dot : {QPointF(7.5, 11), QPointF(10, 7.3), QPointF(14.5, 7.3),
                                   QPointF(17, 11)})
            p.drawEllipse(dot, 1.4, 1.4);
        break;
    }
    }
}

} // namespace LineGlyph
