/*
 * Keeps the stored user id attached to this installation as a push alias. bindCurrentUser reads
 * the id, asks the client for a device token, removes the alias of a previously bound user and
 * then sets the new one. A missing token or a refused alias goes to scheduleBindRetry, whose timer
 * re-enters through retryBind. m_boundUserId records what was bound, m_isBinding stops two binds
 * from overlapping and m_bindRetryCount limits the retries. The object can be destroyed during a
 * wait, so coroutines that use members afterwards hold a QPointer and test it first.
 */
#include "core/service/push_alias_service.h"

#include "core/app/flavor.h"
#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/service/storage_service.h"
#include "core/util/console.h"

#include <QPointer>
#include <QTimer>

namespace {
// Rethrowing is the way to reach the exception behind the pointer. The pointer must not be null.
QString describeFailure(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}
} // namespace

PushAliasService::PushAliasService(std::shared_ptr<PushClient> client, int retryDelayMs)
    : m_client(std::move(client))
    , m_retryDelayMs(retryDelayMs)
{
}

PushNotificationService *PushAliasService::ensureRegistered()
{
    auto &locator = ServiceLocator::instance();
    PushNotificationService *current = locator.find<PushNotificationService>();
    // The cast gives null both when nothing is registered and when another implementation is, so
    // either case goes on to register a new service.
    if (dynamic_cast<PushAliasService *>(current))
        return current;
    std::shared_ptr<PushNotificationService> service =
        std::make_shared<PushAliasService>(std::make_shared<NullPushClient>());
    return locator.put<PushNotificationService>(std::move(service));
}

// Missing storage and an id of blanks both give an empty string, which callers treat as no user.
QString PushAliasService::storedUserId()
{
    auto *storage = locate<StorageService>();
    return storage ? storage->getString(FramePrefs::userId).trimmed() : QString();
}

QCoro::Task<void> PushAliasService::bindCurrentUser()
{
    if (Flavor::isGlobal())
        co_return;
    const QString alias = storedUserId();
    if (alias.isEmpty()) {
        Console::line(QStringLiteral("[Push] skip bind alias: userId is empty"));
        co_return;
    }
    if (m_boundUserId == alias) {
        Console::line(QStringLiteral("[Push] alias already bound: userId=") + alias
            + QStringLiteral(", type=") + aliasType);
        co_return;
    }
    // A call made during a running bind returns at once; it neither waits for that bind nor queues
    // another, so its end does not mean the alias is set.
    if (m_isBinding)
        co_return;
    // Set before the first wait, so nothing can run between the test above and this line on the
    // same thread.
    m_isBinding = true;
    QPointer<PushAliasService> self(this);
    std::exception_ptr failure;
    try {
        const std::optional<QString> token = co_await m_client->deviceToken();
        if (!self)
            co_return;
        // Only the end of the token is logged: it addresses this installation.
        const QString shown = token && !token->isEmpty() ? QStringLiteral("…") + token->right(4)
                                                          : QString();
        Console::line(QStringLiteral("[Push] device token: ") + shown);
        if (!token || token->isEmpty()) {
            Console::line(
                QStringLiteral("[Push] waiting for registration id before binding alias"));
            scheduleBindRetry();
            m_isBinding = false;
            co_return;
        }
        // Only a different user's id can be here, since an equal one returned above. It is copied
        // out because removePreviousAlias clears the member.
        if (m_boundUserId) {
            QString previous = *m_boundUserId;
            co_await removePreviousAlias(std::move(previous));
            if (!self)
                co_return;
        }
        QString aliasArg = alias;
        QString typeArg = aliasType;
        const bool bound = co_await m_client->setAlias(std::move(aliasArg), std::move(typeArg));
        if (!self)
            co_return;
        Console::line(QStringLiteral("[Push] bind user alias result: ")
            + (bound ? QStringLiteral("true") : QStringLiteral("false"))
            + QStringLiteral(", userId=") + alias + QStringLiteral(", type=") + aliasType);
        if (bound) {
            m_boundUserId = alias;
            // A successful bind is what gives later failures their full number of retries again.
            m_bindRetryCount = 0;
        } else {
            scheduleBindRetry();
        }
        m_isBinding = false;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // An exception ends the attempt without scheduling a retry. The flag must still be
        // cleared, or every later bind would stop at the guard.
        if (self)
            m_isBinding = false;
        std::rethrow_exception(failure);
    }
}

// Swallows the client's exceptions so that a failed removal does not keep the new user from being
// bound.
QCoro::Task<void> PushAliasService::removePreviousAlias(QString previous)
{
    QPointer<PushAliasService> self(this);
    try {
        QString type = aliasType;
        const bool removed = co_await m_client->removeAlias(previous, std::move(type));
        Console::line(QStringLiteral("[Push] remove user alias result: ")
            + (removed ? QStringLiteral("true") : QStringLiteral("false")));
        // The id is compared again because the member may have changed during the wait.
        if (self && m_boundUserId == previous)
            m_boundUserId.reset();
    } catch (...) {
        Console::line(QStringLiteral("[Push] remove user alias failed: ")
            + describeFailure(std::current_exception()));
    }
}

void PushAliasService::scheduleBindRetry()
{
    if (m_bindRetryCount >= maxRetries)
        return;
    // With the defaults, one call that keeps failing makes four attempts: the first and three
    // retries, each about 2000 ms after the failure before it.
    ++m_bindRetryCount;
    // Passing this as context drops the callback if the service is destroyed before the timer
    // fires.
    QTimer::singleShot(m_retryDelayMs, this, [this] { retryBind(); });
}

QCoro::Task<void> PushAliasService::retryBind()
{
    try {
        co_await bindCurrentUser();
    } catch (...) {
        // Nobody waits for a retry: the failure ends it with a line.
        Console::line(QStringLiteral("[Push] bind user alias failed: ")
            + describeFailure(std::current_exception()));
    }
}

QCoro::Task<void> PushAliasService::unbindCurrentUser()
{
    if (Flavor::isGlobal())
        co_return;
    // The bound id comes first, so a stored id that changed after the bind does not redirect the
    // removal. The stored one serves when this object has bound nothing.
    const QString alias = m_boundUserId ? *m_boundUserId : storedUserId();
    if (alias.isEmpty())
        co_return;
    QPointer<PushAliasService> self(this);
    QString aliasArg = alias;
    QString typeArg = aliasType;
    const bool removed = co_await m_client->removeAlias(std::move(aliasArg), std::move(typeArg));
    Console::line(QStringLiteral("[Push] remove user alias result: ")
        + (removed ? QStringLiteral("true") : QStringLiteral("false")));
    // Not reached when the client throws, so the id stays and a later call can try the same alias
    // again.
    if (self)
        m_boundUserId.reset();
}

QCoro::Task<bool> PushAliasService::requestAndroidNotificationPermissionForReminder()
{
    co_return !Flavor::isGlobal();
}
#include "moc_push_alias_service.cpp"
