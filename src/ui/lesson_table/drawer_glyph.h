#pragma once

#include "ui/widgets/glyph_view.h"

#include <QColor>
#include <QPixmap>

class QPainter;
class QRectF;

// The line icons of the timetable drawer and its sheets, drawn on a 24-unit grid.
namespace DrawerGlyph {
enum class Shape {
    dayView, weekView, workWeekView, monthView, scheduleView, timelineView,
    plus, check, moreDots, chevron, settings, refresh, pencil, bin, calendar,
};

void paint(QPainter &painter, const QRectF &target, Shape shape, const QColor &color,
           qreal strokeWidth = 1.8);
QPixmap pixmap(Shape shape, const QColor &color, int size, qreal devicePixelRatio);
} // namespace DrawerGlyph

// One glyph as a widget, for layouts.
class DrawerGlyphLabel : public GlyphView {
public:
    DrawerGlyphLabel(DrawerGlyph::Shape shape, const QColor &color, int size,
                     QWidget *parent = nullptr);
};
