#pragma once

#include "core/service/secure_store.h"

#include <QHash>

// An in-memory secure store whose reads and writes can be made to fail.
class MemorySecureStore : public SecureStore {
public:
    QCoro::Task<ReadResult> read(QString key) override;
    QCoro::Task<WriteResult> write(QString key, QString value) override;

    QHash<QString, QString> entries;
    bool failReads = false;
    bool failWrites = false;
    int writeCount = 0;
};
