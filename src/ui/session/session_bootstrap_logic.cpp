/*
 * Drives the start-up state machine: loading, then either entered or error, each announced through
 * stateChanged. bootstrap() prepares the device identifier, installs the migration fallback and
 * migrates a stored token if its session is not ready; failures go to handleFailure(), which
 * decides between a message and dropping the rejected token. The coroutines hold a QPointer to
 * this object and check it after waiting, since the owner may be destroyed meanwhile.
 */
#include "ui/session/session_bootstrap_logic.h"

#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/http/api_exception.h"
#include "core/service/legacy_migration_authentication_exception.h"
#include "core/service/legacy_session_migration_service.h"
#include "core/service/local_sign_out_service.h"
#include "core/service/session_ready_gate.h"
#include "core/service/storage_service.h"
#include "core/util/device_util.h"

#include <QPointer>
#include <QTimer>

namespace {
const QString changedMessage = QStringLiteral("登录状态已发生变化，请重试");
const QString clearFailedMessage = QStringLiteral("登录状态清理失败，请重试");

QString storedToken()
{
    // Without a storage service the token reads as empty, which is the same as signed out.
    auto *storage = locate<StorageService>();
    return storage ? storage->getString(FramePrefs::userToken) : QString();
}
} // namespace

SessionBootstrapLogic::SessionBootstrapLogic(QObject *parent)
    : QObject(parent)
{
}

QCoro::Task<void> SessionBootstrapLogic::bootstrap()
{
    QPointer<SessionBootstrapLogic> self(this);
    m_state = State::loading;
    m_errorMessage.clear();
    Q_EMIT stateChanged(m_state);

    auto &migration = LegacySessionMigrationService::instance();
    QString token;
    std::exception_ptr failure;
    try {
        // A failed identifier matters only when there is a token to migrate; with none, start-up
        // goes on to the home shell.
        if (DeviceUtil::deviceId().isEmpty() && !co_await DeviceUtil::init()
            && migration.hasCurrentToken())
            throw ApiException(-1, QStringLiteral("设备标识保存失败，请重试"));
        migration.installGlobalFallback();
        token = storedToken();
        if (token.isEmpty() || migration.isCurrentSessionReady()) {
            if (self)
                enterHome();
            co_return;
        }
        const LegacyMigrationResult result = co_await migration.migrateLegacy();
        if (!self)
            co_return;
        if (result.status == LegacyMigrationStatus::cancelled)
            showError(QStringLiteral("尚未完成设备换证，请重试并选择一台要退出的设备"));
        else
            enterHome();
        co_return;
    } catch (...) {
        // co_await is not allowed inside a catch handler, so the exception is carried out and
        // handled below.
        failure = std::current_exception();
    }
    if (self)
        co_await handleFailure(failure, token);
}

QCoro::Task<void> SessionBootstrapLogic::handleFailure(std::exception_ptr failure,
                                                      QString storedAtStart)
{
    QPointer<SessionBootstrapLogic> self(this);
    const std::shared_ptr<ApiException> error = ApiException::from(failure);
    if (!error->isAuthenticationFailure()) {
        showError(error->msg().value_or(QStringLiteral("网络异常，请稍后重试")));
        co_return;
    }
    // The server rejected the token: clear it, unless another one has replaced it.
    const auto *rejectedByMigration =
        dynamic_cast<const LegacyMigrationAuthenticationException *>(error.get());
    const QString rejected = rejectedByMigration ? rejectedByMigration->failedToken()
                                                 : storedAtStart;
    // Read again, because the token may have changed during the request. If "A" was rejected and
    // "B" is stored now, "B" must survive and the user is asked to retry; if nothing is stored,
    // there is nothing left to clear.
    const QString current = storedToken();
    if (current != rejected) {
        if (current.isEmpty())
            enterHome();
        else
            showError(changedMessage);
        co_return;
    }
    bool cleared = false;
    try {
        cleared = co_await LegacySessionMigrationService::instance().clearTokenIfCurrent(rejected);
    } catch (...) {
        if (self)
            showError(ApiException::from(std::current_exception())->msg().value_or(clearFailedMessage));
        co_return;
    }
    if (!self)
        co_return;
    if (cleared)
        enterHome();
    else
        showError(storedToken() != rejected ? changedMessage : clearFailedMessage);
}

bool SessionBootstrapLogic::hasStoredToken() const
{
    // Reads storage on each call, so the answer follows a token cleared during the last attempt.
    return !storedToken().isEmpty();
}

QCoro::Task<void> SessionBootstrapLogic::signOut()
{
    QPointer<SessionBootstrapLogic> self(this);
    m_state = State::loading;
    Q_EMIT stateChanged(m_state);
    QString failure;
    try {
        co_await LocalSignOutService::clearLocalSession();
    } catch (...) {
        failure = ApiException::from(std::current_exception())->msg().value_or(clearFailedMessage);
    }
    if (!self)
        co_return;
    if (failure.isEmpty())
        enterHome();
    else
        showError(failure);
}

void SessionBootstrapLogic::showError(const QString &message)
{
    m_state = State::error;
    m_errorMessage = message;
    Q_EMIT stateChanged(m_state);
}

void SessionBootstrapLogic::enterHome()
{
    m_state = State::entered;
    // Directly connected slots run inside this emit, so a listening page has built its home shell
    // before the timer below fires.
    Q_EMIT stateChanged(m_state);
    // Ready once the home shell has been drawn.
    QTimer::singleShot(0, this, [] { SessionReadyGate::markReady(); });
}
#include "moc_session_bootstrap_logic.cpp"
