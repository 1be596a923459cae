#pragma once

#include "core/service/secure_store.h"

#include <QHash>
#include <QQueue>

// An in-memory secure store whose reads and writes can be made to fail, and whose writes
// can be made to answer late (the next delay of the list for each write).
class MemorySecureStore : public SecureStore {
public:
    QCoro::Task<ReadResult> read(QString key) override;
    QCoro::Task<WriteResult> write(QString key, QString value) override;

    QHash<QString, QString> entries;
    bool failReads = false;
    bool failWrites = false;
    int writeCount = 0;
    QQueue<int> writeDelaysMs;
};
