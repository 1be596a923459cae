#pragma once

#include <QString>
#include <condition_variable>
#include <mutex>
#include <thread>

// Copies a WAL database's log of writes into the database on a thread of its own, through a
// connection of its own, so that no write waits on it: SQLite's automatic checkpoint ran inside
// the commit that filled the log, some thousand pages at a time (one write in a hundred or so
// took several times the others). A passive checkpoint never waits for the writer, nor the
// writer for it.
class LogCheckpoints {
public:
    explicit LogCheckpoints(QString databaseFile);
    // Ends a checkpoint under way and the thread.
    ~LogCheckpoints();

    LogCheckpoints(const LogCheckpoints &) = delete;
    LogCheckpoints &operator=(const LogCheckpoints &) = delete;

    // After a commit: the log is copied once this many commits have gone into it.
    static constexpr int commitsAtOnce = 32;
    void committed();

    // The checkpoints done, for tests.
    int done() const;

private:
    void run();

    const QString m_databaseFile;
    int m_commits = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_due = false;
    bool m_stopping = false;
    int m_done = 0;
    std::thread m_thread;
};
