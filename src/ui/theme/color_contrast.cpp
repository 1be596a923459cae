/*
 * Measures how far a text colour stands out from its ground and, where that is too little, shifts
 * the text's lightness in small steps.
 */
#include "ui/theme/color_contrast.h"

#include <algorithm>
#include <cmath>

namespace ColorContrast {

double luminance(const QColor &color)
{
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = color.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

double ratio(const QColor &a, const QColor &b)
{
    const double first = luminance(a);
    const double second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QColor readable(const QColor &ink, const QColor &ground, double minimum)
{
    float hue = 0, saturation = 0, lightness = 0, alpha = 0;
    ink.toHsl().getHslF(&hue, &saturation, &lightness, &alpha);
    // Near 0.18 white and black contrast about equally (1.05 / 0.23 and 0.23 / 0.05, both about
    // 4.6), so the ink moves towards the end with more room.
    const bool lighten = luminance(ground) < 0.18;
    QColor candidate = ink.toRgb();
    // A hundred steps of 0.01 span the whole lightness range, so the loop ends even when the
    // minimum cannot be reached.
    for (int step = 0; step < 100 && ratio(candidate, ground) < minimum; ++step) {
        lightness = std::clamp(lightness + (lighten ? 0.01f : -0.01f), 0.0f, 1.0f);
        candidate = QColor::fromHslF(hue, saturation, lightness, alpha).toRgb();
    }
    return candidate;
}

} // namespace ColorContrast
