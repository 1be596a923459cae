/*
 * Answers two calendar labels from the current global text set when the control's locale is
 * Chinese; the set's own language is not compared with it.
 */
#include "core/l10n/calendar_control_texts.h"

#include "core/l10n/app_localizations.h"

std::optional<QString> CalendarControlTexts::noSelectedDateLabel(const QLocale &controlLocale)
{
    if (controlLocale.language() != QLocale::Chinese)
        return std::nullopt;
    return L()->sfNoSelectedDate();
}

std::optional<QString> CalendarControlTexts::noEventsLabel(const QLocale &controlLocale)
{
    if (controlLocale.language() != QLocale::Chinese)
        return std::nullopt;
    return L()->sfNoEvents();
}
