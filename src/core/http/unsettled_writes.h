#pragma once

#include "core/http/unsettled_write.h"
#include "core/util/async_event.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>

class ApiException;
class Clock;

// The writes whose answer was lost, until the app knows what the service did with each. Where
// the service honours keys (it names the key in its answers), the same request goes again with
// the same key, after growing pauses, until a definite answer: the service's kept answer says
// it was applied, a refusal that it was not. Where it does not, sending again could apply it
// twice, so the screens are told to read back until the write can no longer land. Each one is
// stored with the signed-in account's data and taken up again after a restart or a sign-in to
// the same account; another account never sees it. While one is unsettled, another write to a
// record it changes waits for it (WriteRecords).
class UnsettledWrites : public QObject {
    Q_OBJECT
public:
    enum class Outcome { applied, refused, unknown };

    static UnsettledWrites &instance();

    // A write whose answer was just lost; what is known of the service's keys goes with it.
    void add(UnsettledWrite write);
    // The service's own answer to a write of key (the tutor's retry of the action), as
    // WriteKeys::readAnswer read it: it settles it.
    void answered(const QByteArray &key, const WriteVerdict &verdict);
    bool isEmpty() const { return m_writes.isEmpty(); }
    QList<UnsettledWrite> writes() const;
    // Whether an unsettled write changes the record ("lesson:12").
    bool touches(const QString &record) const;
    bool touchesAny(const QStringList &records) const;
    // The key of an unsettled write of this very change (its path and body), should the same
    // change be made again meanwhile: it is that write, not another one.
    QByteArray sameChange(const QString &path, const QByteArray &body) const;
    // Whether a write of the action is unsettled (its form says 确认中…).
    bool holds(const std::shared_ptr<WriteAction::State> &action) const;
    // The action's own read-back found its write applied: settled now, quietly (its screen
    // says so), so no second word about it comes later.
    void foundApplied(const std::shared_ptr<WriteAction::State> &action);

    // Before a write to records that an unsettled write (not of key) changes: waits for it to
    // settle, at most waitLimitMs. A failure to show instead of sending: the record changed
    // meanwhile (the screen was stale), or it is still being confirmed.
    QCoro::Task<std::optional<ApiException>> clearFor(QStringList records, QByteArray key);

    // Tells the tutor how changes settled, in one notice: each named (WriteDescription), with
    // the service's reason where it gave one, or past three the first ones and the count.
    static void announce(Outcome outcome, const QList<std::pair<QString, QString>> &whatAndWhy);

    // Takes up the stored writes of the signed-in account (start, sign-in, the account read).
    void resume();
    // Ends once the stores are on disk as they stand now. They are written off the window's
    // thread, the last state of each file at a time, in the order asked; a stored write is
    // asked about, or retried, only once its store is on disk. What is still to be written at
    // the quit is written by AppShutdown::finish.
    QCoro::Task<void> stored();

    static constexpr int waitLimitMs = 15000;
    // Without keys honoured, how long after its sending a write may still land.
    static constexpr qint64 readBackWindowMs = 2 * 60 * 1000;
    // How long after its sending a write is asked about with its key: well inside the day a
    // service keeps the answers of keys (the local service's). Later the service may have
    // forgotten the key and would apply the write again.
    static constexpr qint64 keyAskBoundMs = 12 * 60 * 60 * 1000;
    // Writes asked about at once: many stored ones are settled a few at a time, so the tutor's
    // own requests are never queued behind them.
    static constexpr int askAtOnce = 3;
    // How long a due asking waits behind the tutor's own requests at most.
    static constexpr int yieldLimitMs = 3000;
    // The pause before the n-th asking (0-based): 1 s, doubling, at most a minute.
    qint64 pauseMs(int attempt) const;

    // Forgets what is held in memory (not on disk): a new start.
    void resetForTesting();
    // Also brings the next asking of each write within the new first pause.
    void setPauseForTesting(int firstMs);
    void setClockForTesting(const Clock *clock);
    // The signed-in account's store.
    QString storeFileForTesting() const { return storeFile(accountNow()); }

Q_SIGNALS:
    // The set of unsettled writes changed: one was added or settled.
    void changed();
    // write.answer holds the data of the service's answer when it was found applied by asking.
    void settled(const UnsettledWrite &write, UnsettledWrites::Outcome outcome, const QString &message);

private:
    UnsettledWrites();
    struct Pending {
        UnsettledWrite write;
        int attempt = 0;
        qint64 dueMs = 0;
        bool asking = false;
    };

    qint64 nowMs() const;
    QString accountNow() const;
    static QString storeFile(const QString &account);
    void load();
    void save();
    struct StoreWrites;
    bool storeWritten() const;
    static QCoro::Task<void> writeStores(std::shared_ptr<StoreWrites> store);
    void stop();
    void schedule();
    void onDue();
    QCoro::Task<void> ask(QByteArray key, quint64 generation);
    static QCoro::Task<WriteVerdict> sendAgain(UnsettledWrite write);
    // Settles the write as the verdict says; false when it is to be asked again later.
    bool finishAs(const QByteArray &key, const WriteVerdict &verdict, bool quietly = false);
    // quietly: by the answer to the action's own retry, which its screen shows. answer: the data
    // of the service's answer that settled it as applied.
    void finish(const QByteArray &key, Outcome outcome, const QString &message, bool quietly = false,
                const QJsonValue &answer = {});
    void wake();
    int askingNow() const;
    bool roundRunning() const;
    // Tells the screens of the writes settled in a round in one turn, with one reading of the
    // figures and one toast per outcome.
    void flush();

    QHash<QByteArray, Pending> m_writes;
    QHash<QByteArray, Outcome> m_ended; // settled this run, for writes waiting on them
    QString m_account;
    quint64 m_generation = 0;
    QTimer m_timer;
    std::shared_ptr<AsyncEvent> m_tick = std::make_shared<AsyncEvent>();
    QList<qint64> m_waitDeadlines;
    struct Told {
        Outcome outcome;
        QVariantMap payload;
        qint64 sentAtMs;
    };
    QList<Told> m_batch;
    qint64 m_yieldingSinceMs = -1;
    int m_firstPauseMs = 1000;
    const Clock *m_clock;
    std::shared_ptr<StoreWrites> m_store;
};
