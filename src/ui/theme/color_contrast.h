#pragma once

#include <QColor>

// Contrast of text against its ground as WCAG 2 measures it.
namespace ColorContrast {
double luminance(const QColor &color);
double ratio(const QColor &a, const QColor &b);
// The ink with its lightness moved away from the ground's, in its own hue, until the two
// reach the ratio (or the ink is white or black).
QColor readable(const QColor &ink, const QColor &ground, double minimum);
} // namespace ColorContrast
