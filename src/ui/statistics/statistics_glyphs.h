#pragma once

#include "ui/widgets/line_glyph.h"

// The line pictures of the statistics tab, on the 24-unit grid of LineGlyph.
namespace StatisticsGlyphs {
enum class Shape { clock, people, hourglass, money, calendar, person, pie, trend };
LineGlyph::Painter painter(Shape shape);
} // namespace StatisticsGlyphs
