/*
 * Holds the state behind a page for forcing experiment variants and the ad platform, and for
 * reading experiment payloads. The constructor fills m_overrides from the stored locks; after
 * that, each change goes to the service first, then to m_overrides, and refresh tells the page to
 * read again. The setters are coroutines, and the object may be deleted while one waits, so each
 * checks that it still exists before touching members. The forced platform is kept by the ad
 * registry, not here.
 */
#include "ui/debug/ab_test_config_logic.h"

#include "core/ad/ad_frequency_policy.h"
#include "core/ad/ad_placement_registry.h"
#include "core/app/service_locator.h"
#include "core/service/ab_test_service.h"
#include "core/service/server_config_prefs.h"
#include "core/service/storage_service.h"

#include <QJsonDocument>
#include <QPointer>

const QList<AbTestConfigLogic::Experiment> &AbTestConfigLogic::experiments()
{
    static const QList<Experiment> list{
        {AbTestService::adFrequencyPolicy, QStringLiteral("广告频控策略（开屏 / 完课插屏 / 热启动）"),
         {QStringLiteral("control"), QStringLiteral("variant_a"), QStringLiteral("variant_b")}},
        {AbTestService::aiScheduleEntry, QStringLiteral("首页课表 AI 助手入口"),
         {QStringLiteral("control"), QStringLiteral("variant_a")}}};
    return list;
}

// These experiments carry a payload instead of a choice of variants, so they have no entry in
// m_overrides.
const QList<AbTestConfigLogic::PayloadExperiment> &AbTestConfigLogic::payloadExperiments()
{
    static const QList<PayloadExperiment> list{
        {AbTestService::adPlatformWeight, QStringLiteral("广告平台权重"),
         QStringLiteral("由服务端下发，按广告位分配 AdScope / ToBid 权重")}};
    return list;
}

AbTestConfigLogic::AbTestConfigLogic(QObject *parent)
    : QObject(parent)
{
    auto *storage = locate<StorageService>();
    for (const Experiment &experiment : experiments()) {
        // The presence of the lock key marks an override; its value is not read here, and the
        // variant comes from the service. Experiments without a lock are still entered, with
        // nullopt, so each one has an entry.
        const bool locked =
            storage && storage->containsKey(ServerConfigPrefs::abTestLock(experiment.key));
        m_overrides.insert(experiment.key, locked ? std::optional<QString>(variantInForce(experiment.key))
                                                  : std::nullopt);
    }
}

QString AbTestConfigLogic::variantInForce(const QString &key) const
{
    AbTestService *service = AbTestService::to();
    // With no service registered, the control group counts as the variant in force.
    return service ? service->getVariant(key) : AbTestService::control;
}

// The parameters are taken by value because the coroutine uses them after waiting, when a caller's
// string might be gone.
QCoro::Task<void> AbTestConfigLogic::setVariant(QString key, QString variant)
{
    QPointer<AbTestConfigLogic> self(this);
    if (AbTestService *service = AbTestService::to())
        co_await service->overrideVariant(key, variant);
    // The QPointer turns null if the object was destroyed during the wait; the insert below would
    // then write to freed memory.
    if (!self)
        co_return;
    m_overrides.insert(key, variant);
    Q_EMIT refresh();
}

QCoro::Task<void> AbTestConfigLogic::clearVariant(QString key)
{
    QPointer<AbTestConfigLogic> self(this);
    if (AbTestService *service = AbTestService::to())
        co_await service->clearOverride(key);
    if (!self)
        co_return;
    // Stores nullopt rather than removing the key, the same form the constructor uses for no
    // override.
    m_overrides.insert(key, std::nullopt);
    Q_EMIT refresh();
}

QCoro::Task<void> AbTestConfigLogic::resetAll()
{
    QPointer<AbTestConfigLogic> self(this);
    // Clears the experiments one after another. The list is static, so the loop may keep using it
    // across each wait. Payloads and the forced platform are not touched.
    for (const Experiment &experiment : experiments()) {
        if (AbTestService *service = AbTestService::to())
            co_await service->clearOverride(experiment.key);
        // Needed on every round, since every wait gives the object a chance to go away.
        if (!self)
            co_return;
        m_overrides.insert(experiment.key, std::nullopt);
    }
    // A single refresh after the loop spares the page a redraw per experiment.
    Q_EMIT refresh();
    Q_EMIT snack(QStringLiteral("已重置"), QStringLiteral("所有实验已清除强制覆盖，恢复线上分配"));
}

std::optional<AdPlatformType> AbTestConfigLogic::forcedPlatform() const
{
    return AdPlacementRegistry::forcedPlatform();
}

// Passing nullopt lifts the forcing; the label is used only in the message for a chosen platform.
void AbTestConfigLogic::setForcedPlatform(std::optional<AdPlatformType> platform, const QString &label)
{
    AdPlacementRegistry::setForcedPlatform(platform);
    Q_EMIT refresh();
    Q_EMIT snack(QStringLiteral("已设置"), platform ? QStringLiteral("广告平台已强制为 ") + label
                                                    : QStringLiteral("广告平台恢复跟随线上 AB"));
}

// Asks the service first and the stored copy second. An empty payload counts as none in both
// places, so an empty one from the service still lets the stored one through.
std::optional<QString> AbTestConfigLogic::readPayload(const QString &key)
{
    if (AbTestService *service = AbTestService::to()) {
        const auto payload = service->getPayload(key);
        if (payload && !payload->isEmpty())
            return payload;
    }
    if (auto *storage = locate<StorageService>()) {
        const QString stored = storage->getString(ServerConfigPrefs::abTestPayload(key));
        if (!stored.isEmpty())
            return stored;
    }
    return std::nullopt;
}

// Gives nullopt for a missing or empty payload and the text unchanged when it does not parse, so a
// broken payload can still be read on the page.
std::optional<QString> AbTestConfigLogic::prettyJson(const std::optional<QString> &payload)
{
    if (!payload || payload->isEmpty())
        return std::nullopt;
    QJsonParseError error;
    // Raw control characters inside strings are invalid JSON and would make the parser reject the
    // whole payload.
    const QJsonDocument document = QJsonDocument::fromJson(
        AdFrequencyPolicy::stripControlCharacters(*payload).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || document.isNull())
        return payload;
    // Qt indents by four spaces; strings keep their line breaks escaped, so every line
    // starts with structural indentation only.
    const QStringList lines = QString::fromUtf8(document.toJson(QJsonDocument::Indented))
                                  .trimmed()
                                  .split(QLatin1Char('\n'));
    QStringList result;
    for (const QString &line : lines) {
        qsizetype spaces = 0;
        while (spaces < line.size() && line.at(spaces) == QLatin1Char(' '))
            ++spaces;
        // Halves the indentation: a line with 8 leading spaces keeps 4, one with 4 keeps 2.
        result << QString(spaces / 2, QLatin1Char(' ')) + line.mid(spaces);
    }
    return result.join(QLatin1Char('\n'));
}
#include "moc_ab_test_config_logic.cpp"
