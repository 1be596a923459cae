#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QString>
#include <optional>

class StorageService;

// The tutor's variant of each server-run experiment: fetched assignments in memory and in
// the preferences, local overrides that pin a variant, and the payloads that came with them.
class AbTestService : public QObject {
    Q_OBJECT
public:
    static inline const QString aiScheduleEntry = QStringLiteral("ai_schedule_entry");
    static inline const QString adFrequencyPolicy = QStringLiteral("ad_frequency_policy");
    static inline const QString adPlatformWeight = QStringLiteral("ad_platform_weight");
    static inline const QString control = QStringLiteral("control");
    static inline const QString fetchPath = QStringLiteral("abtest/variants");

    explicit AbTestService(StorageService &storage, QObject *parent = nullptr);

    // The registered instance, or nullptr.
    static AbTestService *to();

    // Never fails to its caller; a failed request leaves the assignments as they were.
    QCoro::Task<void> fetchFromServer();

    QString getVariant(const QString &key) const;
    // Only what the latest fetch of this run brought.
    std::optional<QString> getPayload(const QString &key) const;
    QCoro::Task<void> overrideVariant(QString key, QString variant);
    QCoro::Task<void> clearOverride(QString key);
    bool hasResolvedVariant(const QString &key) const;
    void trackExposure(const QString &key);

    // Server keys become parts of preference names, so only plain names are taken.
    static bool isAcceptedKey(const QString &key);

Q_SIGNALS:
    // The analytics hand-off; nothing records it in this edition.
    void exposureTracked(const QString &experiment, const QString &variant);

private:
    QCoro::Task<void> applyAssignments(QJsonArray list);
    bool isLocked(const QString &key) const;
    void notifyUi();

    StorageService &m_storage;
    QHash<QString, QString> m_variants;
    QHash<QString, std::optional<QString>> m_payloads;
};
