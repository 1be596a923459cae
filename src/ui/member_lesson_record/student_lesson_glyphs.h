#pragma once

#include "ui/widgets/line_glyph.h"

// The line pictures of a student's lesson lists and the booking cards, on the 24-unit grid.
namespace StudentLessonGlyph {
LineGlyph::Painter clock();
LineGlyph::Painter calendar();
// A calendar with a tick (done), or with a cross.
LineGlyph::Painter calendarMark(bool tick);
LineGlyph::Painter coin();
LineGlyph::Painter download();
LineGlyph::Painter cloudOff();
LineGlyph::Painter hourglass();
LineGlyph::Painter shape(LineGlyph::Shape shape);
} // namespace StudentLessonGlyph
