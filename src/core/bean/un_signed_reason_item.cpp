/*
 * Labels the absence reasons when called, so a list kept across a language change still shows the
 * old texts.
 */
#include "core/bean/un_signed_reason_item.h"

#include "core/l10n/app_localizations.h"

QList<UnSignedReasonItem> UnSignedReasonList()
{
    const auto texts = L();
    return {UnSignedReasonItem(texts->unsignReasonLeave()),
            UnSignedReasonItem(texts->unsignReasonAbsent()),
            UnSignedReasonItem(texts->unsignReasonOther())};
}
