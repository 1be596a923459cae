#pragma once

#include "ui/widgets/line_glyph.h"

#include <QIcon>

// The line pictures of the timetable settings page and its editors, on a 24-unit grid.
namespace TableSettingGlyph {
enum class Shape {
    clock, eye, gear, timer, monthCalendar, weekend, height, block, cup, event, info, plus, bin,
    chevron, check,
};

void paint(QPainter &painter, Shape shape, const QRectF &square, const QColor &ink,
           qreal strokeWidth = 1.8);
LineGlyph::Painter painter(Shape shape);
QIcon icon(Shape shape, const QColor &ink, int size);
} // namespace TableSettingGlyph
