#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

// Named events with an optional payload. Listeners run synchronously, newest first.
// Listeners must not throw: nothing may unwind through the sender's call.
class EventBus {
public:
    using Callback = std::function<void(const QVariant &payload)>;
    using ListenerId = quint64;

    static EventBus &bus();

    // No duplicate check: a callback registered twice runs twice.
    ListenerId on(const QString &name, Callback callback);
    // Removes that one registration.
    void off(const QString &name, ListenerId id);
    // Removes every listener of the name, whoever registered it.
    void off(const QString &name);
    void emit(const QString &name, const QVariant &payload = {});

    int listenerCount(const QString &name) const;

private:
    EventBus() = default;

    struct Listener {
        ListenerId id;
        Callback callback;
    };
    QHash<QString, QList<Listener>> m_listeners;
    ListenerId m_nextId = 1;
};
