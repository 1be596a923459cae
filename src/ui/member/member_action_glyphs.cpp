/*
 * Draws small line pictures for member actions. Each function sets up a LineGlyph::Grid from the
 * painter, target and ink, and then draws in fixed coordinates around the centre (12, 12), without
 * using the target again.
 */
#include "ui/member/member_action_glyphs.h"

#include <QPainter>
#include <QPainterPath>

namespace MemberActionGlyphs {
void arrowRight(QPainter &painter, const QRectF &target, const QColor &ink)
{
    LineGlyph::Grid grid(painter, target, ink, 2);
    painter.drawLine(QPointF(5, 12), QPointF(19, 12));
    painter.drawPolyline(QPolygonF{{13, 6}, {19, 12}, {13, 18}});
}

void syncProblem(QPainter &painter, const QRectF &target, const QColor &ink)
{
    LineGlyph::Grid grid(painter, target, ink, 2);
    // drawArc() counts in sixteenths of a degree, anticlockwise from three o'clock. The arcs cover
    // 30 to 150 and 210 to 330 degrees, leaving a 60 degree gap on each side for the arrowheads.
    painter.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 120 * 16);
    painter.drawArc(QRectF(4, 4, 16, 16), 210 * 16, 120 * 16);
    painter.drawPolyline(QPolygonF{{5, 5.5}, {5.5, 9}, {9, 8.5}});
    painter.drawPolyline(QPolygonF{{19, 18.5}, {18.5, 15}, {15, 15.5}});
    painter.drawLine(QPointF(12, 9), QPointF(12, 13));
    painter.drawPoint(QPointF(12, 16));
}

void ledger(QPainter &painter, const QRectF &target, const QColor &ink)
{
    LineGlyph::Grid grid(painter, target, ink, 2);
    painter.drawRoundedRect(QRectF(5, 3, 14, 18), 2, 2);
    painter.drawLine(QPointF(9, 8), QPointF(15, 8));
    painter.drawPolyline(QPolygonF{{9, 14}, {11, 16}, {15, 12}});
}

void link(QPainter &painter, const QRectF &target, const QColor &ink)
{
    LineGlyph::Grid grid(painter, target, ink, 2);
    painter.save();
    // With the origin at the centre, the two capsules meet at x = 0 and the turn by -45 degrees
    // tilts them up to the right.
    painter.translate(12, 12);
    painter.rotate(-45);
    painter.drawRoundedRect(QRectF(-9, -3.5, 9, 7), 3.5, 3.5);
    painter.drawRoundedRect(QRectF(0, -3.5, 9, 7), 3.5, 3.5);
    painter.restore();
}

void copy(QPainter &painter, const QRectF &target, const QColor &ink)
{
    LineGlyph::Grid grid(painter, target, ink, 2);
    painter.drawRoundedRect(QRectF(8, 8, 12, 12), 2, 2);
    // Only the part of the rear sheet not covered by the front one is outlined, so the line stays
    // open.
    painter.drawPolyline(QPolygonF{{16, 5}, {16, 4}, {4, 4}, {4, 16}, {5, 16}});
}

void checkCircle(QPainter &painter, const QRectF &target, const QColor &ink)
{
    LineGlyph::Grid grid(painter, target, ink, 2);
    painter.drawEllipse(QPointF(12, 12), 8.5, 8.5);
    painter.drawPolyline(QPolygonF{{8, 12.5}, {11, 15.5}, {16.5, 9.5}});
}
} // namespace MemberActionGlyphs
