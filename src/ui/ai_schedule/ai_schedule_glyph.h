#pragma once

#include "ui/widgets/glyph_view.h"

#include <QColor>
#include <QIcon>

// The line icons of the assistant's cards and sheets, on a 24-unit grid; those the shared
// line set has come from it.
namespace AiScheduleGlyph {
enum class Shape {
    checklist, taskDone, bin, timerOff, personSearch, person, pencil, errorCircle, warning,
    refresh, check, sparkle, shield, send, microphone, close
};

LineGlyph::Painter painter(Shape shape);
QIcon icon(Shape shape, const QColor &ink, int size);

class View : public GlyphView {
public:
    View(Shape shape, QColor ink, int size, QWidget *parent = nullptr);
};
} // namespace AiScheduleGlyph
