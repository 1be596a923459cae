#pragma once

#include <QString>

enum class LegacyMigrationStatus { noToken, migrated, cancelled };
QString toString(LegacyMigrationStatus status);

// How a legacy migration ended: the token it started from and the device-session token
// that replaced it (empty unless migrated).
struct LegacyMigrationResult {
    LegacyMigrationStatus status = LegacyMigrationStatus::noToken;
    QString oldToken;
    QString newToken;

    static LegacyMigrationResult migrated(QString oldToken, QString newToken)
    {
        return {LegacyMigrationStatus::migrated, std::move(oldToken), std::move(newToken)};
    }
    static LegacyMigrationResult cancelled(QString oldToken)
    {
        return {LegacyMigrationStatus::cancelled, std::move(oldToken), {}};
    }
    static LegacyMigrationResult noToken() { return {}; }
};
