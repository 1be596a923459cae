#pragma once

#include <QString>
#include <optional>

// The ad networks the layer can route a placement to.
enum class AdPlatformType { adscope, tobid };

namespace AdPlatformTypes {
// "adscope", "tobid": the keys of the weight payload and the stored forced platform.
QString name(AdPlatformType type);
std::optional<AdPlatformType> fromName(const QString &name);
// "AdPlatformType.adscope", as console lines show it.
QString textForm(AdPlatformType type);
} // namespace AdPlatformTypes
