/*
 * Maps the tiles, headers, pill and chips of the statistics cards to fixed colours. The caller's
 * dark flag decides, not the theme in force, and hoursIconSquare() alone takes no flag. The tile
 * functions pass light and dark pairs through statisticsTile(), which keeps one of each pair; the
 * accents and chips choose for themselves. Nothing is stored, so a card that holds on to a colour
 * has to ask again after a theme switch.
 */
#include "ui/theme/statistics_colors.h"

namespace {
// Takes 0xRRGGBB: fromRgb ignores the top byte and makes the colour opaque, whereas fromRgba would
// read the missing byte as fully transparent.
QColor statisticsRgb(QRgb rgb)
{
    return QColor::fromRgb(rgb);
}
// The eight values are four pairs, light before dark: background, title, value, unit. They all
// have one type, so the compiler cannot notice a swap.
StatisticsTileColors statisticsTile(bool dark, QRgb bgLight, QRgb bgDark, QRgb titleLight, QRgb titleDark,
                                    QRgb valueLight, QRgb valueDark, QRgb unitLight, QRgb unitDark)
{
    // The second field is the border, left invalid to mean none. For a done lesson in dark this
    // yields background 0x17372A, title 0xBBF7D0, value 0x86EFAC and unit 0x4ADE80.
    return {statisticsRgb(dark ? bgDark : bgLight), QColor(), statisticsRgb(dark ? titleDark : titleLight),
            statisticsRgb(dark ? valueDark : valueLight), statisticsRgb(dark ? unitDark : unitLight)};
}
} // namespace

namespace StatisticsColors {

StatisticsTileColors lessonTile(LessonTile tile, bool dark)
{
    switch (tile) {
    case LessonTile::done:
        return statisticsTile(dark, 0xF0FDF4, 0x17372A, 0x15803D, 0xBBF7D0, 0x16A34A, 0x86EFAC, 0x22C55E, 0x4ADE80);
    case LessonTile::upcoming:
        return statisticsTile(dark, 0xFFF7ED, 0x3B2A1D, 0xC2410C, 0xFED7AA, 0xEA580C, 0xFDBA74, 0xFB923C, 0xFB923C);
    case LessonTile::overdue:
        return statisticsTile(dark, 0xFEF2F2, 0x3B2025, 0xB91C1C, 0xFECACA, 0xDC2626, 0xFCA5A5, 0xEF4444, 0xF87171);
    case LessonTile::leave:
        return statisticsTile(dark, 0xEFF6FF, 0x172A46, 0x1D4ED8, 0xBFDBFE, 0x2563EB, 0x93C5FD, 0x60A5FA, 0x60A5FA);
    }
    // A number outside the enumeration gives invalid colours throughout.
    return {};
}

StatisticsAccent lessonHeader(bool dark)
{
    return dark ? StatisticsAccent{statisticsRgb(0x1E3A5F), statisticsRgb(0x93C5FD)}
                : StatisticsAccent{statisticsRgb(0xDBEAFE), statisticsRgb(0x2563EB)};
}

StatisticsTileColors attendanceTile(AttendanceTile tile, bool dark)
{
    StatisticsTileColors colors;
    QRgb border = 0;
    switch (tile) {
    case AttendanceTile::attended:
        colors = statisticsTile(dark, 0xEFF6FF, 0x172A46, 0x1D4ED8, 0xBFDBFE, 0x2563EB, 0x93C5FD, 0x3B82F6, 0x60A5FA);
        border = dark ? 0x28548A : 0xBFDBFE;
        break;
    case AttendanceTile::unattended:
        colors = statisticsTile(dark, 0xFEF2F2, 0x3B2025, 0xB91C1C, 0xFECACA, 0xDC2626, 0xFCA5A5, 0xEF4444, 0xF87171);
        border = dark ? 0x7F3038 : 0xFECACA;
        break;
    // Yellow here, although the leave tile among the lesson tiles is blue.
    case AttendanceTile::leave:
        colors = statisticsTile(dark, 0xFEFCE8, 0x383117, 0xA16207, 0xFEF3C7, 0xCA8A04, 0xFDE68A, 0xEAB308, 0xFACC15);
        border = dark ? 0x756414 : 0xFEF08A;
        break;
    case AttendanceTile::absent:
        colors = statisticsTile(dark, 0xFDF2F8, 0x3A2030, 0xBE185D, 0xFBCFE8, 0xDB2777, 0xF9A8D4, 0xEC4899, 0xF472B6);
        border = dark ? 0x7A2E55 : 0xFBCFE8;
        break;
    }
    // Must follow the switch, because each case assigns the whole struct and would wipe a border
    // set earlier.
    colors.border = statisticsRgb(border);
    // At half alpha, the border's final shade depends on what it is drawn over.
    colors.border.setAlphaF(0.5);
    return colors;
}

StatisticsAccent attendanceHeader(bool dark)
{
    return dark ? StatisticsAccent{statisticsRgb(0x312E81), statisticsRgb(0xC7D2FE)}
                : StatisticsAccent{statisticsRgb(0xE0E7FF), statisticsRgb(0x4F46E5)};
}

StatisticsAccent attendancePill(bool dark)
{
    if (dark)
        return {statisticsRgb(0x312E81), statisticsRgb(0xC7D2FE)};
    // In the light look the background is the ink itself at 10 % alpha, so it takes on some of
    // what lies beneath; the dark pair is opaque.
    QColor tint = statisticsRgb(0x4F46E5);
    tint.setAlphaF(0.10);
    return {tint, statisticsRgb(0x4F46E5)};
}

StatisticsTileColors incomeTile(IncomeTile tile, bool dark)
{
    // In these tiles the unit has the same colour as the value, in both looks.
    switch (tile) {
    case IncomeTile::payment:
        return statisticsTile(dark, 0xDDF3E4, 0x17372E, 0x3E8F66, 0xA7F3D0, 0x0F9D58, 0x6EE7B7, 0x0F9D58, 0x6EE7B7);
    case IncomeTile::consumed:
        return statisticsTile(dark, 0xFFF1D6, 0x3A2F18, 0x9A6A1E, 0xFDE68A, 0xB45309, 0xFBBF24, 0xB45309, 0xFBBF24);
    case IncomeTile::subscription:
        return statisticsTile(dark, 0xEAF0FE, 0x1E3158, 0x5B6BB8, 0xBFDBFE, 0x3B5BDB, 0x93C5FD, 0x3B5BDB, 0x93C5FD);
    }
    return {};
}

StatisticsAccent incomeTotal(bool dark)
{
    return dark ? StatisticsAccent{statisticsRgb(0x064E3B), statisticsRgb(0x6EE7B7)}
                : StatisticsAccent{statisticsRgb(0xD1FAE5), statisticsRgb(0x059669)};
}

QColor renewChip(bool dark)
{
    return statisticsRgb(dark ? 0xC4B5FD : 0x7C3AED);
}

QColor refundChip(bool dark)
{
    return statisticsRgb(dark ? 0xFBBF24 : 0xEA8A1F);
}

QColor hoursIconSquare()
{
    return statisticsRgb(0xDBEAFE);
}

} // namespace StatisticsColors
