/*
 * Picks the text to show for a schedule by exact match against two fixed lists of Chinese names;
 * the entity version passes its name and default flag through the same lookup.
 */
#include "core/util/schedule_name_formatter.h"

#include "core/bean/schedule/schedule_entity.h"
#include "core/l10n/app_localizations.h"

#include <QStringList>

QString ScheduleNameFormatter::format(const AppLocalizations &texts, const QString &name,
                                      bool isDefault)
{
    static const QStringList serverDefaultNames{
        QStringLiteral("默认课程表"), QStringLiteral("默认课表"), QStringLiteral("預設課程表"),
        QStringLiteral("預設課表")};
    static const QStringList newScheduleNames{
        QStringLiteral("新建课程表"), QStringLiteral("新建课表"), QStringLiteral("新建課程表"),
        QStringLiteral("新建課表")};
    // Trimming comes first, so a name of spaces counts as empty and a padded built-in name still
    // matches.
    const QString trimmed = name.trimmed();
    // The default flag matters only here: a default schedule with a custom name keeps that name.
    if (trimmed.isEmpty())
        return isDefault ? texts.scheduleDefaultName() : texts.scheduleUntitled();
    if (serverDefaultNames.contains(trimmed))
        return texts.scheduleDefaultName();
    if (newScheduleNames.contains(trimmed))
        return texts.scheduleCreateTitle();
    return trimmed;
}

QString ScheduleEntityLocalizedName::localizedDisplayName(const ScheduleEntity &schedule,
                                                          const AppLocalizations &texts)
{
    return ScheduleNameFormatter::format(texts, schedule.name, schedule.isDefault);
}
