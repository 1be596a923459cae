#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

// What the push alias binding needs of a push-notification client. A failure of the
// client is thrown from the call.
class PushClient {
public:
    virtual ~PushClient() = default;
    // This installation's device token; nothing while it is not registered.
    virtual QCoro::Task<std::optional<QString>> deviceToken() = 0;
    // True when the alias was bound.
    virtual QCoro::Task<bool> setAlias(QString alias, QString type) = 0;
    virtual QCoro::Task<bool> removeAlias(QString alias, QString type) = 0;
};

// This desktop has no push service: never registered, so binding gives up after its retries.
class NullPushClient : public PushClient {
public:
    QCoro::Task<std::optional<QString>> deviceToken() override { co_return std::nullopt; }
    QCoro::Task<bool> setAlias(QString, QString) override { co_return false; }
    QCoro::Task<bool> removeAlias(QString, QString) override { co_return false; }
};
