#pragma once

#include "core/ad/ad_platform_type.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <optional>

// The testers' A/B page: pins or releases variants, forces an ad platform, reads the
// weight payload.
class AbTestConfigLogic : public QObject {
    Q_OBJECT
public:
    struct Experiment {
        QString key;
        QString title;
        QStringList variants;
    };
    struct PayloadExperiment {
        QString key;
        QString title;
        QString description;
    };

    static const QList<Experiment> &experiments();
    static const QList<PayloadExperiment> &payloadExperiments();

    explicit AbTestConfigLogic(QObject *parent = nullptr);

    // The pinned variant, or nothing when the experiment follows the server.
    std::optional<QString> overrideOf(const QString &key) const { return m_overrides.value(key); }
    QString variantInForce(const QString &key) const;

    QCoro::Task<void> setVariant(QString key, QString variant);
    QCoro::Task<void> clearVariant(QString key);
    QCoro::Task<void> resetAll();

    std::optional<AdPlatformType> forcedPlatform() const;
    void setForcedPlatform(std::optional<AdPlatformType> platform, const QString &label);

    // The payload of this run, else the stored one; nothing when both are empty.
    static std::optional<QString> readPayload(const QString &key);
    // Two-space indented JSON; text that is no JSON stays as it is.
    static std::optional<QString> prettyJson(const std::optional<QString> &payload);

Q_SIGNALS:
    void refresh();
    void snack(const QString &title, const QString &message);

private:
    QHash<QString, std::optional<QString>> m_overrides;
};
