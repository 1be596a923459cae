#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>

class QPainter;

// The line icons of the timetable's share page, drawn on a 24-unit grid.
namespace ShareGlyph {
enum class Shape { blurOff, blurOn, checkCircle, save, print, grid, monthCalendar };

void paint(QPainter &painter, const QRectF &target, Shape shape, const QColor &color,
           qreal strokeWidth = 1.8);
QPixmap pixmap(Shape shape, const QColor &color, int size, qreal devicePixelRatio);
} // namespace ShareGlyph
