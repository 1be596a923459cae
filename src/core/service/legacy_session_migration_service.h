#pragma once

#include "core/bean/account/device_login_limit.h"
#include "core/bean/account/login_response_entity.h"
#include "core/http/request_client.h"
#include "core/service/legacy_migration_result.h"
#include "core/util/async_event.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <exception>
#include <memory>
#include <optional>

// Moves a token issued before sessions were bound to devices onto a device session of this
// machine. At most one migration runs; every caller of it gets the same outcome. The last
// successful move is remembered so that late 4203 failures of the old token are resent.
class LegacySessionMigrationService {
public:
    static LegacySessionMigrationService &instance();

    // Runs the migration, or joins the one under way.
    QCoro::Task<LegacyMigrationResult> migrateLegacy();
    // Lets the shared client resend a request answered 4203 with the migrated token.
    void installGlobalFallback();

    // A token is stored and confirmed as a device session of this device.
    bool isCurrentSessionReady() const;
    bool hasCurrentToken() const;
    QCoro::Task<bool> clearTokenIfCurrent(QString token);

    void resetForTesting();

private:
    struct Running {
        AsyncEvent done;
        std::optional<LegacyMigrationResult> result;
        std::exception_ptr error;
    };

    QCoro::Task<void> run(std::shared_ptr<Running> running);
    QCoro::Task<std::optional<LegacyMigrationReplay>> replayFor(QString sentToken);
    QCoro::Task<LegacyMigrationResult> performMigration();
    QCoro::Task<LegacyMigrationResult> replaceAtLimit(DeviceLoginLimit limit, QString oldToken);
    QCoro::Task<QString> saveResponseToken(std::optional<LoginResponseEntity> response,
                                           QString oldToken);
    static QString readToken();

    std::shared_ptr<Running> m_running;
    std::optional<LegacyMigrationReplay> m_lastReplay;
};
