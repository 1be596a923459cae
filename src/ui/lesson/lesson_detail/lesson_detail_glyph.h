#pragma once

#include "ui/widgets/glyph_view.h"

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

// The line icons of the lesson detail, on a 24-unit grid; those the shared line set has
// come from it.
namespace LessonDetailGlyph {
enum class Shape {
    close, bin, pencil, tag, palette, people, note, repeat, checkCircle, crossCircle, clock,
    closeMark, plus, check, chevronRight
};

void paint(QPainter &painter, Shape shape, const QRectF &square, const QColor &ink,
           qreal strokeWidth = 1.8);
QIcon icon(Shape shape, const QColor &ink, int size);
LineGlyph::Painter painter(Shape shape);

// One icon as a fixed-size widget that lets clicks through.
class View : public GlyphView {
public:
    View(Shape shape, QColor ink, int size, QWidget *parent = nullptr);
};
} // namespace LessonDetailGlyph
