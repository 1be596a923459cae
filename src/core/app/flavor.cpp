/*
 * Turns the build's flavour setting into one of two values, on which the title and the text form
 * depend.
 */
#include "core/app/flavor.h"

#include <QStringList>

AppFlavor Flavor::current()
{
    return fromSetting(QStringLiteral(KESTROVA_FLAVOR_SETTING));
}

AppFlavor Flavor::fromSetting(const QString &setting)
{
    static const QStringList globalNames = {QStringLiteral("global"), QStringLiteral("intl"),
                                            QStringLiteral("international"),
                                            QStringLiteral("oversea"), QStringLiteral("overseas")};
    // Case is ignored but spaces are not: "INTL" gives global, while " intl" does not match.
    // Unknown or empty settings count as china, so a new alias must be added to the list.
    return globalNames.contains(setting.toLower()) ? AppFlavor::global : AppFlavor::china;
}

QString Flavor::toString(AppFlavor flavor)
{
    return flavor == AppFlavor::global ? QStringLiteral("AppFlavor.global")
                                       : QStringLiteral("AppFlavor.china");
}

QString Flavor::appTitle()
{
    return isGlobal() ? QStringLiteral("Kestrova") : QStringLiteral("晴舟");
}
