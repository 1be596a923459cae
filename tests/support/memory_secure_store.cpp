#include "memory_secure_store.h"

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
    ++writeCount;
    if (failWrites)
        co_return WriteResult{false, QStringLiteral("no secret service")};
    entries.insert(key, value);
    co_return WriteResult{};
}
