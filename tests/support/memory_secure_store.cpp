/*
 * Answers secure-store calls from an in-memory hash, with failures and late writes as the test
 * sets them.
 */
#include "memory_secure_store.h"

#include <QCoro/QCoroTimer>

QCoro::Task<SecureStore::ReadResult> MemorySecureStore::read(QString key)
{
    if (failReads)
        co_return ReadResult{false, std::nullopt, QStringLiteral("no secret service")};
    if (!entries.contains(key))
        co_return ReadResult{};
    co_return ReadResult{true, entries.value(key), {}};
}

QCoro::Task<SecureStore::WriteResult> MemorySecureStore::write(QString key, QString value)
{
    // Counted before the wait and the failure check, so a write that is refused still counts.
    ++writeCount;
    if (!writeDelaysMs.isEmpty()) {
        const std::chrono::milliseconds delay(writeDelaysMs.dequeue());
        co_await QCoro::sleepFor(delay);
    }
    if (failWrites)
        co_return WriteResult{false, QStringLiteral("no secret service")};
    entries.insert(key, value);
    co_return WriteResult{};
}
