/*
 * Defines fsync and fdatasync for the whole program, so that flushes are counted by thread and can
 * be held back before the real function runs. The shared state is guarded by one mutex. Both
 * listen and hold take the calling thread as the window's.
 */
#include "disk_flushes.h"

#include <dlfcn.h>

void DiskFlushes::listen()
{
    const std::lock_guard lock(mutex);
    listening = true;
    windowThread = std::this_thread::get_id();
    onWindowThread = elsewhere = 0;
}

std::pair<int, int> DiskFlushes::stop()
{
    const std::lock_guard lock(mutex);
    listening = false;
    return {onWindowThread, elsewhere};
}

void DiskFlushes::hold()
{
    const std::lock_guard lock(mutex);
    held = true;
    windowThread = std::this_thread::get_id();
}

void DiskFlushes::release()
{
    {
        const std::lock_guard lock(mutex);
        held = false;
    }
    released.notify_all();
}

int DiskFlushes::waitingNow()
{
    const std::lock_guard lock(mutex);
    return waiting;
}

void DiskFlushes::note()
{
    std::unique_lock lock(mutex);
    const bool onWindow = std::this_thread::get_id() == windowThread;
    if (listening)
        ++(onWindow ? onWindowThread : elsewhere);
    if (held && !onWindow) {
        ++waiting;
        // Waiting gives up the mutex, so release and waitingNow can still get in. The condition is
        // checked again after each wake-up.
        released.wait(lock, [this] { return !held; });
        --waiting;
    }
}

DiskFlushes &diskFlushes()
{
    static DiskFlushes flushes;
    return flushes;
}

namespace {
int flushedBy(const char *name, int fd)
{
    diskFlushes().note();
    using Flush = int (*)(int);
    // RTLD_NEXT finds the next definition after this one; a plain lookup could return the wrapper
    // itself and recurse.
    const auto real = reinterpret_cast<Flush>(dlsym(RTLD_NEXT, name));
    return real(fd);
}
} // namespace

// Every flush of the program, Qt's included, passes here first.
extern "C" int fdatasync(int fd)
{
    return flushedBy("fdatasync", fd);
}
extern "C" int fsync(int fd)
{
    return flushedBy("fsync", fd);
}
