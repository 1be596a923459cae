/*
 * Makes line pictures as callables: a factory draws nothing itself but returns a function that
 * draws when given a painter, a target rectangle and an ink colour. All but the last set up a
 * LineGlyph::Grid first and then draw in its units, so their coordinates do not depend on the
 * target's size. The two calendar pictures share one frame helper, and the last factory passes a
 * ready-made shape on to LineGlyph::paint.
 */
#include "ui/member_lesson_record/student_lesson_glyphs.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// Needs a Grid already set up on the painter by the caller, since its numbers are grid units. The
// rule at y 10 closes off the header, which leaves y 10 to 20.5 free for what the caller adds.
void studentGlyphCalendarFrame(QPainter &painter)
{
    painter.drawRoundedRect(QRectF(3.5, 5, 17, 15.5), 2.5, 2.5);
    painter.drawLine(QPointF(3.5, 10), QPointF(20.5, 10));
    // The two rings run from y 3 to 7, so they straddle the frame's top edge at y 5.
    painter.drawLine(QPointF(8, 3), QPointF(8, 7));
    painter.drawLine(QPointF(16, 3), QPointF(16, 7));
}
} // namespace

namespace StudentLessonGlyph {
LineGlyph::Painter clock()
{
    return [](QPainter &painter, const QRectF &target, const QColor &ink) {
        LineGlyph::Grid grid(painter, target, ink, 2);
        painter.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        // One polyline through the centre makes both hands, so they join at (12, 12).
        painter.drawPolyline(QPolygonF{{12, 7.5}, {12, 12}, {15, 14}});
    };
}

LineGlyph::Painter calendar()
{
    return [](QPainter &painter, const QRectF &target, const QColor &ink) {
        LineGlyph::Grid grid(painter, target, ink, 2);
        studentGlyphCalendarFrame(painter);
        painter.drawLine(QPointF(8, 14.5), QPointF(16, 14.5));
    };
}

LineGlyph::Painter calendarMark(bool tick)
{
    // The flag is captured by value because the callable outlives this call.
    return [tick](QPainter &painter, const QRectF &target, const QColor &ink) {
        LineGlyph::Grid grid(painter, target, ink, 1.6);
        studentGlyphCalendarFrame(painter);
        if (tick) {
            // Tick and cross both stay between y 12.5 and 17.5, clear of the header rule and the
            // bottom edge.
            painter.drawPolyline(QPolygonF{{8.5, 15}, {11, 17.5}, {15.5, 13}});
        } else {
            painter.drawLine(QPointF(9.5, 12.5), QPointF(14.5, 17.5));
            painter.drawLine(QPointF(14.5, 12.5), QPointF(9.5, 17.5));
        }
    };
}

LineGlyph::Painter coin()
{
    return [](QPainter &painter, const QRectF &target, const QColor &ink) {
        LineGlyph::Grid grid(painter, target, ink, 2);
        painter.drawRoundedRect(QRectF(3, 6, 18, 12), 2, 2);
        painter.drawEllipse(QPointF(12, 12), 2.5, 2.5);
    };
}

LineGlyph::Painter download()
{
    return [](QPainter &painter, const QRectF &target, const QColor &ink) {
        LineGlyph::Grid grid(painter, target, ink, 2);
        painter.drawLine(QPointF(12, 4), QPointF(12, 15));
        // The head's tip is the shaft's end, (12, 15), and stays above the tray's floor at y 19.5.
        painter.drawPolyline(QPolygonF{{7.5, 10.5}, {12, 15}, {16.5, 10.5}});
        painter.drawPolyline(QPolygonF{{4.5, 16}, {4.5, 19.5}, {19.5, 19.5}, {19.5, 16}});
    };
}

LineGlyph::Painter cloudOff()
{
    return [](QPainter &painter, const QRectF &target, const QColor &ink) {
        LineGlyph::Grid grid(painter, target, ink, 1.6);
        QPainterPath cloud;
        cloud.moveTo(7, 18);
        cloud.cubicTo(3.5, 18, 2.5, 13.5, 5.8, 12.2);
        cloud.cubicTo(6, 7.5, 11.5, 5.5, 14.2, 8.5);
        cloud.cubicTo(18, 7.5, 21.5, 11, 19.5, 15);
        cloud.cubicTo(19, 16.8, 18, 18, 16.5, 18);
        // The curves start at (7, 18) and end at (16.5, 18), so closing the path draws the flat
        // base.
        cloud.closeSubpath();
        painter.drawPath(cloud);
        painter.drawLine(QPointF(4, 4), QPointF(20, 20));
    };
}

LineGlyph::Painter hourglass()
{
    return [](QPainter &painter, const QRectF &target, const QColor &ink) {
        LineGlyph::Grid grid(painter, target, ink, 2);
        painter.drawLine(QPointF(6, 3.5), QPointF(18, 3.5));
        painter.drawLine(QPointF(6, 20.5), QPointF(18, 20.5));
        // The two lines mirror each other about x 12 and cross at (12, 12), halfway between (7.5,
        // 7) and (16.5, 17).
        painter.drawPolyline(QPolygonF{{7.5, 3.5}, {7.5, 7}, {16.5, 17}, {16.5, 20.5}});
        painter.drawPolyline(QPolygonF{{16.5, 3.5}, {16.5, 7}, {7.5, 17}, {7.5, 20.5}});
    };
}

LineGlyph::Painter shape(LineGlyph::Shape shape)
{
    return [shape](QPainter &painter, const QRectF &target, const QColor &ink) {
        LineGlyph::paint(painter, shape, target, ink);
    };
}
} // namespace StudentLessonGlyph
