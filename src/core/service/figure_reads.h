#pragma once

#include "core/eventbus/figure_events.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <coroutine>
#include <optional>
#include <utility>

class Clock;

// The practice's figures shown outside the statistics tab (我的, the timetable drawer): the
// number of students and this month's consumed hours and income. Each is read once for every
// screen that shows it, since at a real practice's size one read of the student list costs
// the service about half a second: the changes told until they go quiet (FigureEvents) are one
// read, a read out is joined rather than sent again (those who joined one that fails read once
// more), and changes told while it is out give one read more after it, whose answer alone is
// kept. A failed read makes the figure unknown. A figure nobody has on screen is not read
// again: changes told meanwhile only mark it stale, and it is read once when one of its
// followers is shown again.
class FigureReads : public QObject {
    Q_OBJECT
public:
    enum class Figure { students, month };
    struct Month {
        double hours = 0;
        double income = 0;
    };

    static FigureReads &instance();
    // [first of the month 00:00, first of the next month 00:00), local time.
    static std::pair<QDateTime, QDateTime> monthRange(const QDateTime &now);

    explicit FigureReads(QObject *parent = nullptr);
    ~FigureReads() override;

    // Until unfollow, owner shows the figure: it is read again after every change that may
    // move it. The month's range comes from clock, which must outlive owner. An owner
    // unfollows before it goes (its destructor at the latest).
    void follow(QObject *owner, Figure figure, const Clock &clock);
    // owner follows no figure any more and hears none of these signals: its connections to
    // them go first, so nothing told from here on reaches an owner on its way out.
    void unfollow(QObject *owner);
    // Whether what owner shows of the figures it follows is on screen now; a follower starts
    // hidden. Shown again after changes it missed, it has them read once.
    void setShown(QObject *owner, bool shown);

    // Ends once the figure was read for the signed-in account: by the read out for it (or the
    // one more a change asked for), by the one due when the changes go quiet, else by one sent
    // now; a read sent before this asking that fails is followed by one more. Signed out it
    // asks nothing. It ends at once, without a read, when reader (if given) goes.
    QCoro::Task<void> read(QObject *reader, Figure figure, const Clock &clock);

    // At a sign-out: the reads out are the last account's, their answers dropped, and the
    // figures unknown.
    void forget();

    // Nothing while unknown: not read yet, or the last read failed.
    std::optional<int> studentCount() const { return m_students; }
    std::optional<Month> month() const { return m_month; }
    // Whether the figure is being read again: a read is out for it, or changes told since its
    // last read are still to be read. Until its answer, what is shown of it may be out of date.
    bool reading(Figure figure) const;

Q_SIGNALS:
    // A read was kept: the figure may have changed or become unknown.
    void studentCountRead();
    void monthRead();
    // reading() changed for one figure or both.
    void readingChanged();

private:
    struct Slot {
        // The last read sent; the one out now, 0 when none.
        quint64 sent = 0;
        quint64 out = 0;
        QString outAccount;
        // A change was told after the read out, or the last kept, was sent.
        bool told = false;
        // A change was told while nobody showed the figure, and no read was sent since.
        bool stale = false;
        quint64 settles = 0;
        // The read whose failure settled the figure last; 0 when the last settling was another.
        quint64 failed = 0;
    };
    struct Follower {
        QPointer<QObject> owner;
        Figure figure;
        const Clock *clock;
        bool shown = false;
    };
    // A read waiting for the figure's next settling, and whose it is.
    struct Waiter {
        const QObject *reader;
        std::coroutine_handle<> handle;
    };

    // Suspends a read until the figure's next read is kept or given up, or its reader goes.
    struct SettleAwaiter {
        FigureReads &reads;
        Figure figure;
        QObject *reader;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter);
        void await_resume() const noexcept {}
    };

    Slot &slot(Figure figure) { return m_slots[int(figure)]; }
    bool followed(Figure figure) const;
    bool shown(Figure figure) const;
    // Nobody shows the figure, nor waits for its next read.
    bool unseen(Figure figure) const;
    // One of the figure's followers came on screen.
    void onShown(Figure figure);
    const Clock &clockFor(Figure figure) const;
    // The service and token the reads are made for; empty when signed out.
    static QString account();
    void onTold();
    void onQuiet();
    void send(Figure figure, const Clock &clock);
    QCoro::Task<void> readStudents(quint64 serial, QString account);
    QCoro::Task<void> readMonth(quint64 serial, QString account, qint64 startMs, qint64 endMs);
    // True when the answer of that read is to be kept.
    bool land(Figure figure, quint64 serial, const QString &account);
    // failedRead: the read whose failure settles it, if one does.
    void settle(Figure figure, quint64 failedRead = 0);
    // Ends the reads of a reader that went.
    void endReadsOf(const QObject *reader);
    // Resumed in a turn of their own (or at the quit, when no turn comes).
    static void wake(const QList<Waiter> &waiters);
    // Tells readingChanged once if reading() moved since last told.
    void tellReading();

    Slot m_slots[2];
    bool m_reading[2] = {false, false};
    QList<Waiter> m_waiters[2];
    // The readers whose going is watched.
    QSet<const QObject *> m_readers;
    QList<Follower> m_followers;
    FigureEvents m_events;
    std::optional<int> m_students;
    std::optional<Month> m_month;
};
