#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The timetable screen's line icons, drawn on a 24-unit grid.
namespace TimetableGlyph {
enum class Shape { menu, today, share, sparkle, bell, coffee, hourglass, plus, dropDown, chevron };

void paint(QPainter &painter, const QRectF &target, Shape shape, const QColor &color,
           qreal strokeWidth = 2);
// A check in a white disc (filled) or a white ring (outline), size being the side.
void paintDoneMark(QPainter &painter, const QRectF &target, bool filled, const QColor &ink);
} // namespace TimetableGlyph
