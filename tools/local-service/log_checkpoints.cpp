/*
 * Commits reported by the writer's thread become passive WAL checkpoints on a background thread.
 * Both sides meet in counters and flags under one mutex, and a condition variable wakes the
 * thread. The lock is let go while SQLite copies, so committed() does not wait for the disk.
 */
#include "log_checkpoints.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

LogCheckpoints::LogCheckpoints(QString databaseFile)
    : LogCheckpoints(std::move(databaseFile), Timing{})
{
}

// The thread is the last member declared, so the mutex and the counters are built before run()
// uses them.
LogCheckpoints::LogCheckpoints(QString databaseFile, Timing timing)
    : m_databaseFile(std::move(databaseFile))
    , m_timing(timing)
    , m_thread([this] { run(); })
{
}

LogCheckpoints::~LogCheckpoints()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void LogCheckpoints::committed()
{
    {
        const std::lock_guard lock(m_mutex);
        ++m_commits;
        m_lastCommit = std::chrono::steady_clock::now();
    }
    m_wake.notify_one();
}

int LogCheckpoints::done() const
{
    const std::lock_guard lock(m_mutex);
    return m_done;
}

bool LogCheckpoints::caughtUp() const
{
    const std::lock_guard lock(m_mutex);
    return m_commits == 0 && !m_copying;
}

void LogCheckpoints::run()
{
    // A connection belongs to the thread that made it.
    const QString connection = QStringLiteral("local-store-checkpoints-%1").arg(quintptr(this));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(m_databaseFile);
        if (!db.open())
            QTextStream(stderr) << "cannot open " << m_databaseFile << " for its checkpoints: " << db.lastError().text()
                                << Qt::endl;
        std::unique_lock lock(m_mutex);
        while (!m_stopping) {
            if (m_commits == 0) {
                m_wake.wait(lock, [this] { return m_commits > 0 || m_stopping; });
                continue;
            }
            if (m_commits < m_timing.commitsAtMost) {
                // With the default 250 ms, commits at 0 and 200 ms put the checkpoint at 450 ms. A
                // timeout falls through to the copy.
                const auto last = m_lastCommit;
                // Woken by a commit (or the stop), the pause starts again from it.
                if (m_wake.wait_until(lock, last + m_timing.quiet, [this, last] {
                        return m_stopping || m_lastCommit != last || m_commits >= m_timing.commitsAtMost;
                    }))
                    continue;
            }
            // Zeroed before the copy starts, so a commit that lands during it counts towards the
            // next one.
            m_commits = 0;
            m_copying = true;
            lock.unlock();
            if (db.isOpen())
                QSqlQuery(db).exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
            lock.lock();
            m_copying = false;
            ++m_done;
        }
        lock.unlock();
        db.close();
    }
    // Qt wants no QSqlDatabase handle left on a connection being removed, hence the inner block
    // around db.
    QSqlDatabase::removeDatabase(connection);
}
