#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <memory>
#include <utility>

// One action of the tutor (a submitted form, a drag, a confirmation, a toggle, a delete) and the
// keys of the writes it sent. A write started inside run() belongs to the action: the same
// content sent again by it, after an answer that was lost, goes with the same key (the tutor's
// retry, the same unchanged form saved again), so the service applies it once. A write outside
// any action, or the same content after a definite answer, is a new action with a new key.
class WriteAction {
public:
    struct State {
        QHash<QByteArray, QByteArray> keys; // content fingerprint -> key of a write not yet answered
        QByteArray fixedKey; // every write of the action goes with this key (a settlement's asking)
        QString label; // what the tutor did, in words, should its outcome stay unknown
    };

    WriteAction();
    // An action that repeats a write of a known key: what the app's own asking sends.
    static WriteAction repeating(QByteArray key);

    // Runs call, which must start its write before its first suspension (every client stamps
    // its request at once), as a write of this action.
    template <class F>
    auto run(F &&call)
    {
        const Scope scope(m_state);
        return std::forward<F>(call)();
    }
    // Runs call as a write of the action whose state was taken earlier (current() when a call
    // that sends later was started).
    template <class F>
    static auto within(const std::shared_ptr<State> &state, F &&call)
    {
        const Scope scope(state);
        return std::forward<F>(call)();
    }
    // What the action does in the tutor's words ("张三 · 5 课时 · 2000 元"), said should its
    // outcome never be known.
    void describe(QString label) { m_state->label = std::move(label); }
    // Forgets what was sent: whatever follows is a new action.
    void reset() { m_state->keys.clear(); }
    bool hasUnanswered() const { return !m_state->keys.isEmpty(); }

    const std::shared_ptr<State> &state() const { return m_state; }
    // The action writes are being started for, if any.
    static std::shared_ptr<State> current();

private:
    class Scope {
    public:
        explicit Scope(const std::shared_ptr<State> &state);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        std::shared_ptr<State> m_previous;
    };
    std::shared_ptr<State> m_state;
};
