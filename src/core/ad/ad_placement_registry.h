#pragma once

#include "core/ad/ad_placement_config.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <functional>
#include <optional>

// Which platform and placement id serve each placement: a forced platform when set, else a
// draw by the server's weights. Holds no placements in this edition.
class AdPlacementRegistry {
public:
    static inline const QString interstitial = QStringLiteral("interstitial");
    static inline const QString native = QStringLiteral("native");

    static std::optional<AdPlacementConfig> selectConfig(const QString &placement);
    static std::optional<AdPlatformType> forcedPlatform();
    // Lasts for the running process; the stored name is written for nobody to read back.
    static void setForcedPlatform(std::optional<AdPlatformType> platform);
    // placement -> {platform name -> integer weight}; raises on a weight that is no integer.
    static void updateFromServer(const QJsonObject &weights);

    // Where a platform adapter puts its entries.
    static void setPlacement(const QString &placement, QList<AdPlacementConfig> entries);
    static QList<AdPlacementConfig> placement(const QString &placement);

    // Draws an integer in [0, bound); tests fix the draw.
    using RandomSource = std::function<int(int bound)>;
    static void setRandomSourceForTesting(RandomSource source);
    static void resetForTesting();

private:
    static std::optional<AdPlacementConfig> selectForced(const QString &placement,
                                                         AdPlatformType platform);
};
