#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// Small line pictures drawn on a 24-unit grid, scaled into any square.
namespace LineGlyph {
enum class Shape { info, warning, bin, check, chevronRight, chevronDown, repeat, palette };

void paint(QPainter &painter, Shape shape, const QRectF &square, const QColor &ink,
           qreal strokeWidth = 2);
} // namespace LineGlyph
