#include "log_checkpoints.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

LogCheckpoints::LogCheckpoints(QString databaseFile)
    : m_databaseFile(std::move(databaseFile))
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
    if (++m_commits < commitsAtOnce)
        return;
    m_commits = 0;
    {
        const std::lock_guard lock(m_mutex);
        m_due = true;
    }
    m_wake.notify_one();
}

int LogCheckpoints::done() const
{
    const std::lock_guard lock(m_mutex);
    return m_done;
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
        while (true) {
            m_wake.wait(lock, [this] { return m_due || m_stopping; });
            if (m_stopping)
                break;
            m_due = false;
            lock.unlock();
            if (db.isOpen())
                QSqlQuery(db).exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
            lock.lock();
            ++m_done;
        }
        lock.unlock();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}
