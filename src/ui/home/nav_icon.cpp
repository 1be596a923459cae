/*
 * Draws a navigation icon as outlines in one colour, chosen by its kind. The painter is saved,
 * moved and scaled so that each shape can use fixed grid coordinates, then restored for the
 * caller. An unknown kind draws nothing.
 */
#include "ui/home/nav_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// The centre is that of the whole oval, so the arc ends level with it. Centre (9, 20) with size 12
// x 12 runs from (3, 20) over (9, 14) to (15, 20).
void upperHalfOval(QPainter &painter, QPointF centre, double width, double height)
{
    QPainterPath path;
    const QRectF box(centre.x() - width / 2, centre.y() - height / 2, width, height);
    // From the left point over the top to the right one (Qt's angles run counter-clockwise).
    path.arcMoveTo(box, 180);
    path.arcTo(box, 180, -180);
    painter.drawPath(path);
}
} // namespace

void NavIcon::paint(QPainter &painter, const QRectF &target, const QString &kind,
                    const QColor &color, bool active)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(target.topLeft());
    // The pen scales too: on a 48 x 48 target the 2.0 line comes out 4 wide.
    painter.scale(target.width() / 24.0, target.height() / 24.0);
    QPen pen(color, active ? 2.2 : 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);

    if (kind == QLatin1String("cal")) {
        painter.drawRoundedRect(QRectF(3, 5, 18, 16), 2.5, 2.5);
        painter.drawLine(QPointF(3, 9), QPointF(21, 9));
        painter.drawLine(QPointF(8, 3), QPointF(8, 7));
        painter.drawLine(QPointF(16, 3), QPointF(16, 7));
        // The active calendar also gets a filled day; the other kinds only get the thicker pen.
        if (active) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            painter.drawRoundedRect(QRectF(6.5, 12, 4, 4), 1, 1);
        }
    } else if (kind == QLatin1String("chart")) {
        painter.drawLine(QPointF(4, 21), QPointF(4, 10));
        painter.drawLine(QPointF(10, 21), QPointF(10, 4));
        painter.drawLine(QPointF(16, 21), QPointF(16, 14));
        painter.drawLine(QPointF(2, 21), QPointF(22, 21));
    } else if (kind == QLatin1String("people")) {
        painter.drawEllipse(QPointF(9, 8), 3.2, 3.2);
        upperHalfOval(painter, QPointF(9, 20), 12, 12);
        painter.drawEllipse(QPointF(17, 7), 2.6, 2.6);
        painter.drawLine(QPointF(15.5, 13.4), QPointF(21, 18.2));
    } else if (kind == QLatin1String("user")) {
        painter.drawEllipse(QPointF(12, 8), 3.6, 3.6);
        upperHalfOval(painter, QPointF(12, 21), 14, 16);
    }
    painter.restore();
}
