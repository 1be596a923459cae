#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class Clock;

// The scheduling assistant's chat history, kept per user in the preferences.
class AiScheduleChatHistoryStore {
public:
    static inline const QString keyPrefix = QStringLiteral("aiScheduleChatHistory.");

    explicit AiScheduleChatHistoryStore(const Clock &clock);

    // Removes the stored user's history; does nothing without a store or a plausible user
    // id, and ignores a failed removal.
    QCoro::Task<void> clearCurrentUser();

    // The stored user id trimmed, when it is 1 to 19 digits without a leading zero.
    static QString validUserId(const QString &stored);

private:
    const Clock &m_clock;
};
