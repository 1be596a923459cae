#pragma once

#include <QString>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Copies a WAL database's log of writes into the database on a thread of its own, through a
// connection of its own, once the writes pause: SQLite's automatic checkpoint ran inside the
// commit that filled the log, and a checkpoint beside a commit made that commit's flush to the
// disk wait for the checkpoint's. Writes that never pause still have their log copied, after
// so many commits. A passive checkpoint never waits for the writer.
class LogCheckpoints {
public:
    struct Timing {
        // No commit for this long: the writes have paused.
        std::chrono::milliseconds quiet{250};
        // Copied at once after this many commits without a pause.
        int commitsAtMost = 500;
    };
    explicit LogCheckpoints(QString databaseFile);
    LogCheckpoints(QString databaseFile, Timing timing);
    // Ends a checkpoint under way and the thread.
    ~LogCheckpoints();

    LogCheckpoints(const LogCheckpoints &) = delete;
    LogCheckpoints &operator=(const LogCheckpoints &) = delete;

    // After a commit.
    void committed();

    // The checkpoints done, for tests.
    int done() const;
    // Every commit so far is in the database file, for tests.
    bool caughtUp() const;

private:
    void run();

    const QString m_databaseFile;
    const Timing m_timing;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_commits = 0; // since the last checkpoint began
    std::chrono::steady_clock::time_point m_lastCommit;
    bool m_stopping = false;
    bool m_copying = false;
    int m_done = 0;
    std::thread m_thread;
};
