/*
 * Builds the option lists with labels in the current language, and holds the colour palette and
 * the privacy page's address. Labels are fetched on each call, so a list kept across a language
 * change still shows the old text. Palette colours and their names are two parallel lists, joined
 * only by position.
 */
#include "core/app/constants.h"

#include "core/app/deployment_settings.h"
#include "core/app/flavor.h"
#include "core/l10n/app_localizations.h"

#include <QUrlQuery>

QList<DurationBean> Constants::durationList()
{
    const auto t = L();
    // Each row is index, label and minutes, so index 3 is 90 minutes; the custom row takes its
    // numbers from DurationBean.
    return {DurationBean(0, t->duration30(), 30),  DurationBean(1, t->duration45(), 45),
            DurationBean(2, t->duration60(), 60),  DurationBean(3, t->duration90(), 90),
            DurationBean(4, t->duration120(), 120),
            DurationBean(DurationBean::customIndex, t->durationCustom(),
                         DurationBean::customEntryMinutes)};
}

QList<DurationBean> Constants::tableIntervalList()
{
    // No 45-minute row; each row keeps the index the same duration has in durationList.
    const auto t = L();
    // Position and index part here: 60 minutes is at position 1 but has index 2.
    return {DurationBean(0, t->duration30(), 30), DurationBean(2, t->duration60(), 60),
            DurationBean(3, t->duration90(), 90), DurationBean(4, t->duration120(), 120)};
}

QList<LessonTableHourStyle> Constants::lessonTableHourStyles()
{
    const auto t = L();
    return {LessonTableHourStyle(0, t->setting12HourLabel()),
            LessonTableHourStyle(1, t->setting24HourLabel())};
}

QList<LessonTableMonthViewStyle> Constants::lessonTableMonthViewStyles()
{
    const auto t = L();
    return {LessonTableMonthViewStyle(0, t->tableSettingHalfScreen()),
            LessonTableMonthViewStyle(1, t->tableSettingFullScreen())};
}

QStringList Constants::colorNames()
{
    const auto t = L();
    // The order must follow paletteColors entry by entry; a name added in the middle would shift
    // every later one.
    return {t->colorGreen(),     t->colorPurple(),    t->colorRed(),        t->colorOrange(),
            t->colorCaramel(),   t->colorSkyBlue(),   t->colorNavy(),       t->colorPink(),
            t->colorGray(),      t->colorBrown(),     t->colorViolet(),     t->colorSalmon(),
            t->colorJade(),      t->colorPeach(),     t->colorOnionGreen(), t->colorTurmeric(),
            t->colorIndigo(),    t->colorAmber(),     t->colorCream(),      t->colorBeanGreen(),
            t->colorTeal(),      t->colorCobalt()};
}

QList<QColor> Constants::paletteColors()
{
    // Colours hold no translated text, so unlike the label lists this one can be built once and
    // kept.
    static const QList<QColor> palette = [] {
        QList<QColor> colors;
        for (quint32 argb : {0xFF4CAF50u, 0xFF8B1FA9u, 0xFFD20100u, 0xFFFC571Du, 0xFF36B37Bu,
                             0xFF01A1EFu, 0xFF3D4FB5u, 0xFFE47C73u, 0xFF636363u, 0xFF74564Au,
                             0xFF4B0082u, 0xFFD05667u, 0xFFB2BE9Du, 0xFFE7767Fu, 0xFF009664u,
                             0xFFE3BA09u, 0xFF0071ABu, 0xFFF0C800u, 0xFFF3F9F1u, 0xFFA5C64Au,
                             0xFF146654u, 0xFF004EA2u})
            colors.append(QColor::fromRgba(argb));
        return colors;
    }();
    return palette;
}

QString Constants::colorName(const QColor &color)
{
    // QColor compares alpha and colour model as well, so a half-transparent palette green is not
    // found and gets an empty name.
    const qsizetype position = paletteColors().indexOf(color);
    return position < 0 ? QString() : colorNames().value(position);
}

QUrl Constants::getPrivacyAgreement()
{
    // QUrl adds the separators itself: the path needs its leading slash, the query goes in without
    // a question mark.
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    if (Flavor::isGlobal()) {
        url.setHost(DeploymentSettings::globalWebHost());
        url.setPath(QStringLiteral("/kestrova-privacy-policy.html"));
        url.setQuery(QStringLiteral("from=app"));
    } else {
        url.setHost(DeploymentSettings::chinaWebHost());
        url.setPath(QStringLiteral("/products/qingzhou-privacy.html"));
        url.setQuery(QStringLiteral("from=app&v=20260810"));
    }
    return url;
}
