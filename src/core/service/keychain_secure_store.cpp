/*
 * Keeps text entries in the system keychain through QtKeychain jobs awaited as coroutines. Every
 * read or write first probes the session bus for a keychain service and ends with a failed result
 * when none is found; only then is a job made, started and awaited. The answer of the probe is not
 * kept, so a service that appears or goes between two calls is noticed.
 */
#include "core/service/keychain_secure_store.h"

#include "core/app/flavor.h"

#include <QCoro/QCoroSignal>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QLoggingCategory>
#include <memory>
#include <qt6keychain/keychain.h>

namespace {
Q_LOGGING_CATEGORY(lcKeychain, "kestrova.keychain")

// The services QtKeychain talks to on Linux: the Secret Service, else KWallet.
const QStringList keychainBusNames{QStringLiteral("org.freedesktop.secrets"), QStringLiteral("org.kde.kwalletd6"),
                                   QStringLiteral("org.kde.kwalletd5")};
const QString keychainMissing = QStringLiteral("no keychain service on the session bus");

// Asks the bus daemon itself, not a keychain. The parameters are taken by value because they must
// live in the coroutine's frame across the suspension.
QCoro::Task<QDBusMessage> keychainAskBus(QString method, QVariantList arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                       QStringLiteral("/org/freedesktop/DBus"),
                                                       QStringLiteral("org.freedesktop.DBus"), method);
    call.setArguments(arguments);
    // The time limit makes a silent call end with an error reply, so the wait below always ends.
    auto watcher = std::make_unique<QDBusPendingCallWatcher>(
        QDBusConnection::sessionBus().asyncCall(call, KeychainSecureStore::serviceProbeMs));
    if (!watcher->isFinished())
        co_await qCoro(watcher.get(), &QDBusPendingCallWatcher::finished);
    co_return watcher->reply();
}

bool keychainReplied(const QDBusMessage &reply)
{
    // An error reply, a time-out included, has another type and counts as no answer.
    return reply.type() == QDBusMessage::ReplyMessage;
}

// A job is deleted by us, later: QtKeychain's own deletion would race the resumed coroutine.
template <class Job>
std::unique_ptr<Job, void (*)(Job *)> keychainJob(const QString &service, const QString &key)
{
    std::unique_ptr<Job, void (*)(Job *)> job(new Job(service), [](Job *done) { done->deleteLater(); });
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}
} // namespace

KeychainSecureStore::KeychainSecureStore(QString serviceName)
    : m_serviceName(std::move(serviceName))
{
}

QString KeychainSecureStore::flavorServiceName()
{
    return Flavor::isGlobal() ? QStringLiteral("Kestrova Global") : QStringLiteral("Kestrova");
}

// First looks for a service that is running, then tries to start one. The limit holds for each
// call, not for the whole probe: three owner questions, one listing and up to three starts are at
// most seven calls, about 10.5 s at 1500 ms each.
QCoro::Task<bool> KeychainSecureStore::serviceReachable()
{
    if (!QDBusConnection::sessionBus().isConnected())
        co_return false;
    // Each call's arguments are named locals: built inside a co_await, g++ 12 miscompiles them.
    for (const QString &name : keychainBusNames) {
        QString method = QStringLiteral("NameHasOwner");
        QVariantList arguments{name};
        const QDBusMessage owned = co_await keychainAskBus(std::move(method), std::move(arguments));
        // value(0) of an empty argument list is an invalid variant, which reads as false.
        if (keychainReplied(owned) && owned.arguments().value(0).toBool())
            co_return true;
    }
    QString list = QStringLiteral("ListActivatableNames");
    QVariantList none;
    const QDBusMessage listed = co_await keychainAskBus(std::move(list), std::move(none));
    // A failed listing leaves the list empty, so the loop below starts nothing and the probe
    // answers false.
    const QStringList activatable = keychainReplied(listed) ? listed.arguments().value(0).toStringList() : QStringList();
    for (const QString &name : keychainBusNames) {
        if (!activatable.contains(name))
            continue;
        // The bus starts it on demand; one that does not come up at once is not waited for.
        QString method = QStringLiteral("StartServiceByName");
        // The bus expects its flags argument as an unsigned 32-bit number; a plain 0 would be sent
        // as a signed one and not match the method's signature.
        QVariantList arguments{name, 0u};
        const QDBusMessage started = co_await keychainAskBus(std::move(method), std::move(arguments));
        // Any proper reply will do: the bus answers this way both when it started the service and
        // when it was running already.
        if (keychainReplied(started))
            co_return true;
        qCWarning(lcKeychain).noquote() << name << "did not start:" << started.errorMessage();
    }
    co_return false;
}

QCoro::Task<SecureStore::ReadResult> KeychainSecureStore::read(QString key)
{
    // No service is a failure with a message, not an absent value, so the caller can tell "could
    // not look" from "nothing stored".
    if (!co_await serviceReachable())
        co_return ReadResult{false, std::nullopt, keychainMissing};
    auto job = keychainJob<QKeychain::ReadPasswordJob>(m_serviceName, key);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    // EntryNotFound falls through both branches and leaves this default result, so a key never
    // stored carries no error text. Other errors replace it with a failure.
    ReadResult result;
    if (job->error() == QKeychain::NoError)
        result.value = job->textData();
    else if (job->error() != QKeychain::EntryNotFound)
        result = ReadResult{false, std::nullopt, job->errorString()};
    co_return result;
}

QCoro::Task<SecureStore::WriteResult> KeychainSecureStore::write(QString key, QString value)
{
    if (!co_await serviceReachable())
        co_return WriteResult{false, keychainMissing};
    auto job = keychainJob<QKeychain::WritePasswordJob>(m_serviceName, key);
    job->setTextData(value);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    // Unlike in read, every error counts here, EntryNotFound included.
    if (job->error() != QKeychain::NoError)
        co_return WriteResult{false, job->errorString()};
    co_return WriteResult{};
}
