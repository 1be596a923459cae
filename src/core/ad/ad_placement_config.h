#pragma once

#include "core/ad/ad_platform_type.h"

#include <QString>

// One platform's entry for one placement. Entries are replaced, never changed in place.
struct AdPlacementConfig {
    QString appId; // the platform's application id; not read by the layer itself
    AdPlatformType platform = AdPlatformType::adscope;
    QString scene; // the placement's scene label; not read by the layer itself
    QString placementId;
    int weight = 0;

    AdPlacementConfig withWeight(int newWeight) const
    {
        AdPlacementConfig copy = *this;
        copy.weight = newWeight;
        return copy;
    }
    bool operator==(const AdPlacementConfig &) const = default;
};
