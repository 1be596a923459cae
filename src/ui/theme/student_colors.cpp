/*
 * Derives letter and ground colours from a student's or a tag's colour. Each ground that is
 * computed is blended into an opaque colour first, because the ink's contrast is then measured
 * against it. Only the dark look passes its ink through ColorContrast::readable().
 */
#include "ui/theme/student_colors.h"

#include "core/bean/member/member_tag_color.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/color_contrast.h"

#include <algorithm>

namespace {
QColor studentColorsOverSurface(const QColor &color, bool dark)
{
    constexpr float share = 0.16f;
    const QColor surface = (dark ? AppThemeColors::dark() : AppThemeColors::light()).surface;
    // Blending by hand gives an opaque colour: a channel of 0 over a surface channel of 1 becomes
    // 0.84.
    const auto mix = [](float over, float under) { return over * share + under * (1 - share); };
    return QColor::fromRgbF(mix(color.redF(), surface.redF()), mix(color.greenF(), surface.greenF()),
                            mix(color.blueF(), surface.blueF()));
}

// The tone at a lightness, its saturation a little lowered.
QColor studentColorsTone(const QColor &color, float saturationScale, float lightness)
{
    // A grey has no hue and reports -1, which fromHslF accepts, so greys stay grey.
    const QColor hsl = color.toHsl();
    return QColor::fromHslF(hsl.hslHueF(), std::clamp(hsl.hslSaturationF() * saturationScale, 0.0f, 1.0f),
                            std::clamp(lightness, 0.0f, 1.0f))
        .toRgb();
}
} // namespace

namespace StudentColors {

InkOnGround avatar(const QColor &student, bool dark)
{
    const QColor opaque = QColor(student.red(), student.green(), student.blue());
    const QColor ground = studentColorsOverSurface(opaque, dark);
    // The letter keeps 60 % of the colour's own lightness, so 0.5 becomes 0.3.
    if (!dark)
        return {ground, studentColorsTone(opaque, 0.85f, opaque.toHsl().lightnessF() * 0.6f)};
    // 0.72 is only a starting point; readable() moves it further if the contrast is below the
    // minimum.
    const QColor ink = studentColorsTone(opaque, 0.85f, 0.72f);
    return {ground, ColorContrast::readable(ink, ground, minimumContrast)};
}

QColor letterOnTint(const QColor &student, bool dark)
{
    if (!dark)
        return student;
    const QColor opaque = QColor(student.red(), student.green(), student.blue());
    return ColorContrast::readable(opaque, studentColorsOverSurface(opaque, true), minimumContrast);
}

InkOnGround tagChip(const MemberTagColor &tag, bool dark)
{
    if (!dark)
        return {tag.background, tag.ink};
    const QColor ground = studentColorsOverSurface(tag.ink, true);
    // Scale 1.0 keeps the tag's full saturation, unlike the avatar's 0.85.
    const QColor ink = studentColorsTone(tag.ink, 1.0f, 0.72f);
    return {ground, ColorContrast::readable(ink, ground, minimumContrast)};
}

} // namespace StudentColors
