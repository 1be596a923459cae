#include "ui/widgets/picture_memory.h"

#include <QCoro/QCoroTimer>
#include <QWidget>

#include <chrono>
#include <cstdlib>

namespace {
// A part touched a turn: some 256 page faults, a few milliseconds.
constexpr qsizetype partBytes = 1 << 20;
constexpr qsizetype pageBytes = 4096;
constexpr qsizetype largestKeptBytes = qsizetype(32) << 20;
qsizetype g_prepared = 0;
} // namespace

namespace PictureMemory {
QCoro::Task<void> prepare(qsizetype bytes)
{
    // Beyond glibc's largest threshold a block is always mapped alone: nothing would stay.
    bytes = qMin(bytes, largestKeptBytes);
    if (bytes <= g_prepared)
        co_return;
    g_prepared = bytes;
    // glibc maps a block this large on its own and gives it back when freed, until a freed one
    // has shown that blocks this large are reused: then it serves them from the heap and keeps
    // them. Freed at once, untouched, this block costs no fault (volatile: the pair stays).
    void *volatile probe = std::malloc(size_t(bytes));
    std::free(probe);
    auto *block = static_cast<char *>(std::malloc(size_t(bytes)));
    if (!block)
        co_return;
    for (qsizetype done = 0; done < bytes; done += partBytes) {
        // A write to each page faults it in; volatile, so the writes stay.
        volatile char *part = block + done;
        for (qsizetype at = 0; at < qMin(partBytes, bytes - done); at += pageBytes)
            part[at] = 0;
        auto turn = QCoro::sleepFor(std::chrono::milliseconds(0));
        co_await std::move(turn);
    }
    std::free(block);
}

qsizetype windowBytes(const QWidget &window)
{
    const QSize pixels = window.size() * window.devicePixelRatioF();
    return qsizetype(pixels.width()) * pixels.height() * 4 * 3;
}
} // namespace PictureMemory
