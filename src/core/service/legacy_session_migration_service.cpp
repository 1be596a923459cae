/*
 * Exchanges the stored token for a device-session token, one run at a time. Callers of
 * migrateLegacy join the run under way and share its result or its error. The run posts the
 * request, lets the user choose a session to replace when the server answers with a device limit,
 * and stores the new token only in place of the one it started from. The hook given to
 * RequestClient uses the same run, or the last pair of tokens, to find the token a failed request
 * can be sent again with.
 */
#include "core/service/legacy_session_migration_service.h"

#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/service/device_session_ready_service.h"
#include "core/service/device_session_service.h"
#include "core/service/legacy_migration_authentication_exception.h"
#include "core/service/loading_overlay.h"
#include "core/service/storage_service.h"
#include "core/util/device_util.h"

namespace {
// The ApiException behind a failure, or null for anything else.
std::shared_ptr<ApiException> apiFailure(const std::exception_ptr &raised)
{
    // An exception_ptr can be looked into only by throwing it again. The clone outlives the
    // handler and keeps the derived type.
    try {
        std::rethrow_exception(raised);
    } catch (const ApiException &failure) {
        return failure.clone();
    } catch (...) {
    }
    return nullptr;
}

// A rejected token becomes the migration's own authentication failure; others go on as they were.
[[noreturn]] void rethrowMigrationFailure(const std::exception_ptr &raised, const QString &oldToken)
{
    const auto failure = apiFailure(raised);
    if (failure && failure->isAuthenticationFailure())
        throw LegacyMigrationAuthenticationException(*failure, oldToken);
    // Rethrowing the pointer keeps the exception's own type; throwing the clone's base would cut
    // it down.
    std::rethrow_exception(raised);
}

} // namespace

QString toString(LegacyMigrationStatus status)
{
    switch (status) {
    case LegacyMigrationStatus::noToken: return QStringLiteral("LegacyMigrationStatus.noToken");
    case LegacyMigrationStatus::migrated: return QStringLiteral("LegacyMigrationStatus.migrated");
    case LegacyMigrationStatus::cancelled: return QStringLiteral("LegacyMigrationStatus.cancelled");
    }
    return {};
}

LegacySessionMigrationService &LegacySessionMigrationService::instance()
{
    static LegacySessionMigrationService service;
    return service;
}

QCoro::Task<LegacyMigrationResult> LegacySessionMigrationService::migrateLegacy()
{
    // This copy keeps the shared state alive after run has cleared m_running.
    std::shared_ptr<Running> running = m_running;
    if (!running) {
        running = std::make_shared<Running>();
        // Set before run is called: a QCoro task starts at once and may finish within the call, as
        // it does with no token stored. Set afterwards, m_running would hold a finished run and
        // later callers would get its old result.
        m_running = running;
        // Runs on its own; every caller, this one included, waits for its end below.
        run(running);
    }
    co_await running->done.wait();
    if (running->error)
        std::rethrow_exception(running->error);
    // QCoro moves from a non-const lvalue given to co_return; every waiter needs its own copy.
    co_return std::as_const(*running->result);
}

QCoro::Task<void> LegacySessionMigrationService::run(std::shared_ptr<Running> running)
{
    try {
        const LegacyMigrationResult result = co_await performMigration();
        // A cancelled or tokenless run leaves the last pair as it was.
        if (result.status == LegacyMigrationStatus::migrated)
            m_lastReplay = LegacyMigrationReplay{result.oldToken, result.newToken};
        running->result = result;
    } catch (...) {
        // Nobody awaits this task, so the error is kept for the waiters to rethrow.
        running->error = std::current_exception();
    }
    // After resetForTesting a newer run may hold the slot, and an older one must not clear it.
    if (m_running == running)
        m_running.reset();
    // Last, once the outcome is stored and the slot is free: a waiter that wakes and calls
    // migrateLegacy again starts a new run.
    running->done.set();
}

void LegacySessionMigrationService::installGlobalFallback()
{
    RequestClient::instance().setLegacyReplayHook(
        [](QString sentToken) { return instance().replayFor(std::move(sentToken)); });
}

// Finds the token to repeat a failed request with, or nothing. If the request carried the token
// still stored, a migration is run or joined. Otherwise only the last pair helps: after A was
// replaced by B, a late failure of A gets B without another migration, but gets nothing once the
// store holds C.
QCoro::Task<std::optional<LegacyMigrationReplay>>
LegacySessionMigrationService::replayFor(QString sentToken)
{
    if (!sentToken.isEmpty() && sentToken == readToken()) {
        const LegacyMigrationResult result = co_await migrateLegacy();
        // The run joined may have started from another token, so its result counts only if it
        // replaced the one this request sent.
        if (result.status == LegacyMigrationStatus::migrated && result.oldToken == sentToken
            && !result.newToken.isEmpty())
            co_return LegacyMigrationReplay{sentToken, result.newToken};
        co_return std::nullopt;
    }
    // A late failure of the token the last migration replaced, while its successor is stored.
    if (m_lastReplay && m_lastReplay->oldToken == sentToken && readToken() == m_lastReplay->newToken)
        co_return std::as_const(m_lastReplay);
    co_return std::nullopt;
}

QCoro::Task<LegacyMigrationResult> LegacySessionMigrationService::performMigration()
{
    // Read once: this value is what the store is compared with when the new token is saved,
    // however long the steps between take.
    const QString oldToken = readToken();
    if (oldToken.isEmpty())
        co_return LegacyMigrationResult::noToken();
    if (DeviceUtil::deviceId().isEmpty())
        throw ApiException(-1, QStringLiteral("设备标识保存失败，请重试"));

    QJsonObject body;
    DeviceUtil::appendTo(body);
    // A handler cannot contain co_await, so the failure is carried out of it and the limit dealt
    // with below.
    std::exception_ptr raised;
    try {
        // The legacy token travels in the headers, as with every request.
        const QString path = QStringLiteral("/device/migrateLegacy");
        // With the retry allowed, a rejection here could come back through the replay hook and
        // wait for this very run.
        RequestClient::PostOptions options{.data = body, .allowLegacyMigrationRetry = false};
        const auto response =
            co_await RequestClient::instance().post<LoginResponseEntity>(path, std::move(options));
        const QString newToken = co_await saveResponseToken(response, oldToken);
        co_return LegacyMigrationResult::migrated(oldToken, newToken);
    } catch (...) {
        raised = std::current_exception();
    }
    const auto failure = apiFailure(raised);
    // Code 4201 without a JSON object as its data goes on as any other failure.
    if (failure && failure->code() == 4201 && failure->data() && failure->data()->isObject())
        co_return co_await replaceAtLimit(DeviceLoginLimit::fromJson(failure->data()->toObject()),
                                          oldToken);
    rethrowMigrationFailure(raised, oldToken);
}

QCoro::Task<LegacyMigrationResult>
LegacySessionMigrationService::replaceAtLimit(DeviceLoginLimit limit, QString oldToken)
{
    // Without a pending token the replacement cannot be sent, and without sessions there is
    // nothing to choose from.
    if (limit.pendingToken.isEmpty() || limit.sessions.isEmpty())
        throw ApiException(4201, QStringLiteral("设备列表获取失败，请重试"));
    const std::optional<QString> chosen = co_await DeviceSessionService::chooseReplacement(limit);
    // No choice ends the migration before anything is stored, so the old token stays in place.
    if (!chosen)
        co_return LegacyMigrationResult::cancelled(oldToken);

    DeviceSessionService::showSwitchingOverlay();
    std::exception_ptr raised;
    try {
        const QString path = QStringLiteral("/device/replaceLogin");
        RequestClient::PostOptions options{
            .data = QJsonObject{{QStringLiteral("pendingToken"), limit.pendingToken},
                                {QStringLiteral("replacementSessionId"), *chosen}},
            .allowLegacyMigrationRetry = false};
        const auto response =
            co_await RequestClient::instance().post<LoginResponseEntity>(path, std::move(options));
        const QString newToken = co_await saveResponseToken(response, oldToken);
        LoadingOverlay::dismissShown();
        co_return LegacyMigrationResult::migrated(oldToken, newToken);
    } catch (...) {
        // Caught so that the overlay is dismissed on this path as well before the failure goes on.
        raised = std::current_exception();
    }
    LoadingOverlay::dismissShown();
    rethrowMigrationFailure(raised, oldToken);
}

QCoro::Task<QString>
LegacySessionMigrationService::saveResponseToken(std::optional<LoginResponseEntity> response,
                                                 QString oldToken)
{
    // A missing response and a response without a token both become an empty string and share one
    // error.
    const QString newToken = response ? response->token.value_or(QString()) : QString();
    if (newToken.isEmpty())
        throw ApiException(-1, QStringLiteral("设备换证失败，请重试"));
    // The user may have signed out or in again while the request or the choice was pending. The
    // old token is passed along so that a store holding another one by then is reported as a
    // mismatch, not overwritten.
    const UserTokenCompareAndSetResult stored =
        co_await DeviceSessionReadyService::instance().replaceReadyTokenIfCurrent(oldToken, newToken);
    if (stored == UserTokenCompareAndSetResult::mismatch)
        throw ApiException(-1, QStringLiteral("登录状态已发生变化，本次设备换证已取消"));
    if (stored == UserTokenCompareAndSetResult::failed)
        throw ApiException(-1, QStringLiteral("登录凭证保存失败，请重试"));
    co_return newToken;
}

bool LegacySessionMigrationService::isCurrentSessionReady() const
{
    // All three must hold: a token, a device id, and readiness recorded for this same token.
    const QString token = readToken();
    return !token.isEmpty() && !DeviceUtil::deviceId().isEmpty()
           && DeviceSessionReadyService::instance().isReadyForToken(token);
}

bool LegacySessionMigrationService::hasCurrentToken() const
{
    return !readToken().isEmpty();
}

QCoro::Task<bool> LegacySessionMigrationService::clearTokenIfCurrent(QString token)
{
    co_return co_await DeviceSessionReadyService::instance().clearTokenIfCurrent(token);
}

void LegacySessionMigrationService::resetForTesting()
{
    // A run under way is not stopped: it and its waiters hold their own references and still
    // finish.
    m_running.reset();
    m_lastReplay.reset();
}

QString LegacySessionMigrationService::readToken()
{
    // Without a storage service the token reads as empty, which the callers here treat as signed
    // out.
    const StorageService *storage = locate<StorageService>();
    return storage ? storage->getString(FramePrefs::userToken) : QString();
}
