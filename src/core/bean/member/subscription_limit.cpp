/*
 * Words a subscription's lesson limit from the translations, which are fetched at each call and
 * not stored. An absent limit type counts as 0 and so takes the default branch in both methods.
 */
#include "core/bean/member/subscription_limit.h"

#include "core/l10n/app_localizations.h"

QString SubscriptionLimit::unit(std::optional<qint64> limitType)
{
    const auto texts = L();
    switch (limitType.value_or(0)) {
    case 1:
        return texts->commonDay();
    case 2:
        return texts->commonWeek();
    case 3:
        return texts->commonMonth();
    default:
        return {};
    }
}

QString SubscriptionLimit::desc(std::optional<qint64> limitType, std::optional<qint64> limitCount)
{
    const auto texts = L();
    // Only the type decides whether there is a limit: with type 2 and no count the weekly text is
    // built with 0.
    const qint64 count = limitCount.value_or(0);
    switch (limitType.value_or(0)) {
    case 1:
        return texts->subLimitPerDay(count);
    case 2:
        return texts->subLimitPerWeek(count);
    case 3:
        return texts->subLimitPerMonth(count);
    default:
        return texts->subLimitNone();
    }
}
