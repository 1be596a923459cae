/*
 * Picks the translated name of a period type at each call; an absent type counts as 0 and, like an
 * unlisted number such as 5, takes the default name.
 */
#include "core/bean/member/subscription_period.h"

#include "core/l10n/app_localizations.h"

QString SubscriptionPeriod::label(std::optional<qint64> periodType)
{
    const auto texts = L();
    switch (periodType.value_or(0)) {
    case 1:
        return texts->subPeriodMonth();
    case 2:
        return texts->subPeriodQuarter();
    case 3:
        return texts->subPeriodHalfYear();
    case 4:
        return texts->subPeriodYear();
    case 9:
        return texts->recCustomOption();
    default:
        return texts->subPeriodDefault();
    }
}
