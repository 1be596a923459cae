#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

// The encrypted credential store behind the session token.
class SecureStore {
public:
    struct ReadResult {
        bool ok = true;
        std::optional<QString> value; // absent when the store holds no entry
        QString error;
    };
    struct WriteResult {
        bool ok = true;
        QString error;
    };

    virtual ~SecureStore() = default;
    virtual QCoro::Task<ReadResult> read(QString key) = 0;
    virtual QCoro::Task<WriteResult> write(QString key, QString value) = 0;
};
