/*
 * Converts platform types to the names that serve as weight keys and stored values, and back.
 */
#include "core/ad/ad_platform_type.h"

QString AdPlatformTypes::name(AdPlatformType type)
{
    return type == AdPlatformType::adscope ? QStringLiteral("adscope") : QStringLiteral("tobid");
}

std::optional<AdPlatformType> AdPlatformTypes::fromName(const QString &name)
{
    // Comparing with name() keeps both directions in step; a new type must be added to this list.
    for (AdPlatformType type : {AdPlatformType::adscope, AdPlatformType::tobid})
        if (AdPlatformTypes::name(type) == name)
            return type;
    return std::nullopt;
}

QString AdPlatformTypes::textForm(AdPlatformType type)
{
    return QStringLiteral("AdPlatformType.") + name(type);
}
