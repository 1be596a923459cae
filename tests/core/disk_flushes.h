#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

// The flushes of files to disk this program makes (fdatasync, fsync, Qt's included), by thread,
// while a test listens: a flush waits for the disk, as long as a busy disk makes it. A test may
// also hold the flushes of other threads than the window's, as a disk that does not answer.
struct DiskFlushes {
    std::mutex mutex;
    std::condition_variable released;
    bool listening = false;
    bool held = false;
    std::thread::id windowThread;
    int onWindowThread = 0;
    int elsewhere = 0;
    // Flushes waiting on the hold now.
    int waiting = 0;

    // From the window's thread.
    void listen();
    // The counts so far, and listening stops.
    std::pair<int, int> stop();
    void hold();
    void release();
    int waitingNow();
    void note();
};

DiskFlushes &diskFlushes();

// Holds the flushes of other threads while it lives.
class HeldDisk {
public:
    HeldDisk() { diskFlushes().hold(); }
    ~HeldDisk() { diskFlushes().release(); }
    HeldDisk(const HeldDisk &) = delete;
    HeldDisk &operator=(const HeldDisk &) = delete;
};
