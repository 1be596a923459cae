#pragma once

#include <QString>

// Preference keys of the A/B assignments, the remote configuration and the version check.
namespace ServerConfigPrefs {
// Followed by the experiment key; the payload key adds payloadSuffix.
inline const QString abTestVariantPrefix = QStringLiteral("abtest_v_");
inline const QString abTestPayloadSuffix = QStringLiteral("_payload");
inline const QString abTestLockPrefix = QStringLiteral("abtest_lock_");
inline const QString quickAppHook = QStringLiteral("quickAppHook");
inline const QString ignoreVersion = QStringLiteral("ignoreVersion");

inline QString abTestVariant(const QString &key)
{
    return abTestVariantPrefix + key;
}
inline QString abTestPayload(const QString &key)
{
    return abTestVariantPrefix + key + abTestPayloadSuffix;
}
inline QString abTestLock(const QString &key)
{
    return abTestLockPrefix + key;
}
} // namespace ServerConfigPrefs
