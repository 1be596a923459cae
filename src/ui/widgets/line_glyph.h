#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <functional>

class QPainter;

// Small line pictures drawn on a 24-unit grid, scaled into any square.
namespace LineGlyph {
enum class Shape { info, warning, bin, check, chevronRight, chevronDown, repeat, palette };

void paint(QPainter &painter, Shape shape, const QRectF &square, const QColor &ink,
           qreal strokeWidth = 2);

// While it lives, the painter draws on a 24-unit grid scaled into `target`, in round-capped
// lines of `ink` whose width is given in grid units; the painter's state comes back after.
class Grid {
public:
    Grid(QPainter &painter, const QRectF &target, const QColor &ink, qreal strokeWidth);
    ~Grid();
    Grid(const Grid &) = delete;
    Grid &operator=(const Grid &) = delete;

private:
    QPainter &m_painter;
};

// Draws one picture of a set into a rectangle.
using Painter = std::function<void(QPainter &painter, const QRectF &target, const QColor &ink)>;
// The picture on a clear square pixmap of the given side.
QPixmap pixmap(const Painter &paint, const QColor &ink, int size, qreal devicePixelRatio);
} // namespace LineGlyph
