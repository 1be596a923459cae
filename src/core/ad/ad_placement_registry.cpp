/*
 * Keeps one process-wide table of placement entries and chooses an entry for each request.
 * Selection tries the forced platform first and otherwise makes a weighted draw among the entries
 * with a positive weight and a placement id. Server weights only change entries already in the
 * table, so setPlacement has to run before updateFromServer for them to take effect. The functions
 * share one state object without a lock, so callers must not use them from several threads at
 * once.
 */
#include "core/ad/ad_placement_registry.h"

#include "core/ad/ad_prefs.h"
#include "core/app/service_locator.h"
#include "core/json/json_read.h"
#include "core/service/storage_service.h"
#include "core/util/console.h"

#include <QRandomGenerator>
#include <limits>
#include <stdexcept>

namespace {
struct State {
    QHash<QString, QList<AdPlacementConfig>> placements;
    std::optional<AdPlatformType> forced;
    // While this is empty, draw uses Qt's global generator.
    AdPlacementRegistry::RandomSource random;
};

State &state()
{
    // Created on first use, so it is ready even for code that runs during static initialisation.
    static State instance;
    return instance;
}

QString adPlacementRegistryDescribe(const QString &placement)
{
    return QStringLiteral("[AdAB] 广告位[") + placement + QStringLiteral("] ");
}

// The bound must be positive. selectConfig ensures this by drawing only among two or more
// candidates, each with a weight of at least 1.
int draw(int bound)
{
    if (state().random)
        return state().random(bound);
    return int(QRandomGenerator::global()->bounded(quint32(bound)));
}
} // namespace

std::optional<AdPlacementConfig> AdPlacementRegistry::selectConfig(const QString &placement)
{
    const QList<AdPlacementConfig> entries = state().placements.value(placement);
    if (entries.isEmpty())
        return std::nullopt;
    if (const auto forced = state().forced) {
        // A forced platform without a usable entry does not end the request; the weighted choice
        // below still runs.
        if (auto chosen = selectForced(placement, *forced))
            return chosen;
    }
    QList<AdPlacementConfig> candidates;
    // A weight of 0 or less takes a platform out of the draw, as does an empty placement id.
    for (const AdPlacementConfig &entry : entries)
        if (entry.weight > 0 && !entry.placementId.isEmpty())
            candidates.append(entry);
    if (candidates.isEmpty())
        return std::nullopt;
    // Returns without a draw, so a random source set by a test is not called here.
    if (candidates.size() == 1) {
        const AdPlacementConfig &only = candidates.first();
        Console::line(adPlacementRegistryDescribe(placement) + QStringLiteral("仅一个有效平台: ")
            + AdPlatformTypes::name(only.platform) + QStringLiteral(", placementId=")
            + only.placementId);
        return only;
    }
    qint64 total = 0;
    for (const AdPlacementConfig &entry : candidates)
        total += entry.weight;
    // Uniform over the whole total; the weights are small server numbers.
    qint64 remaining = draw(int(std::min<qint64>(total, std::numeric_limits<int>::max())));
    AdPlacementConfig chosen = candidates.first();
    // Each entry owns a stretch of the range as long as its weight. With weights 30 and 70, a draw
    // of 29 goes to -1 at the first entry and picks it; a draw of 30 goes to 0, then to -70, and
    // picks the second.
    for (const AdPlacementConfig &entry : candidates) {
        remaining -= entry.weight;
        if (remaining < 0) {
            chosen = entry;
            break;
        }
    }
    Console::line(adPlacementRegistryDescribe(placement) + QStringLiteral("选中平台: ")
        + AdPlatformTypes::name(chosen.platform) + QStringLiteral(", placementId=")
        + chosen.placementId + QStringLiteral(", weight=") + QString::number(chosen.weight)
        + QStringLiteral("/") + QString::number(total));
    return chosen;
}

std::optional<AdPlacementConfig> AdPlacementRegistry::selectForced(const QString &placement,
                                                                   AdPlatformType platform)
{
    const QString name = AdPlatformTypes::name(platform);
    for (const AdPlacementConfig &entry : state().placements.value(placement)) {
        // The weight is not looked at, so forcing also reaches an entry the server has set to 0.
        // The first match in list order wins.
        if (entry.platform == platform && !entry.placementId.isEmpty()) {
            Console::line(adPlacementRegistryDescribe(placement) + QStringLiteral("强制走 ") + name
                + QStringLiteral(", placementId=") + entry.placementId);
            return entry;
        }
    }
    Console::line(adPlacementRegistryDescribe(placement) + QStringLiteral("无 ") + name
        + QStringLiteral(" 配置，回退到权重选择"));
    return std::nullopt;
}

std::optional<AdPlatformType> AdPlacementRegistry::forcedPlatform()
{
    return state().forced;
}

void AdPlacementRegistry::setForcedPlatform(std::optional<AdPlatformType> platform)
{
    // Set before storage is consulted, so the choice works in this process even without a storage
    // service.
    state().forced = platform;
    if (auto *storage = locate<StorageService>()) {
        if (platform)
            storage->setString(AdPrefs::adForcedPlatform, AdPlatformTypes::name(*platform));
        else
            storage->remove(AdPrefs::adForcedPlatform);
    }
    Console::line(QStringLiteral("[AdAB] 强制平台已设置为: ")
        + (platform ? AdPlatformTypes::name(*platform) : QStringLiteral("跟随线上")));
}

void AdPlacementRegistry::updateFromServer(const QJsonObject &weights)
{
    for (auto it = weights.constBegin(); it != weights.constEnd(); ++it) {
        auto placement = state().placements.find(it.key());
        // Only known placements are updated; other keys and values that are not objects are passed
        // over.
        if (placement == state().placements.end() || !it.value().isObject())
            continue;
        const QJsonObject byPlatform = it.value().toObject();
        for (AdPlacementConfig &entry : *placement) {
            const QJsonValue weight = byPlatform.value(AdPlatformTypes::name(entry.platform));
            // A platform the server does not mention keeps its weight: {"interstitial":
            // {"adscope": 70}} leaves a tobid entry unchanged.
            if (weight.isUndefined())
                continue;
            if (!JsonRead::isInteger(weight))
                throw std::runtime_error(
                    QString(QStringLiteral("weight is not an integer: ") + JsonRead::describe(weight))
                        .toStdString());
            entry = entry.withWeight(int(weight.toInteger()));
        }
    }
}

void AdPlacementRegistry::setPlacement(const QString &placement, QList<AdPlacementConfig> entries)
{
    // Replaces the placement's whole list, including weights that came from the server earlier.
    state().placements.insert(placement, std::move(entries));
}

QList<AdPlacementConfig> AdPlacementRegistry::placement(const QString &placement)
{
    return state().placements.value(placement);
}

void AdPlacementRegistry::setRandomSourceForTesting(RandomSource source)
{
    state().random = std::move(source);
}

void AdPlacementRegistry::resetForTesting()
{
    // Drops placements, forced platform and random source together; the platform name in storage
    // stays.
    state() = State{};
}
