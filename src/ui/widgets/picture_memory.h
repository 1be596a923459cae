#pragma once

#include <QCoro/QCoroTask>
#include <QtGlobal>

class QWidget;

// The first window-sized pictures of a run (a panel's still ground and its sliding picture, a
// resize's frames) took their memory fresh from the system: thousands of page faults, some 35 ms
// in the slice of the first panel to close, which later ones no longer paid. The allocator keeps
// such memory once the first picture of that size was freed.
namespace PictureMemory {
// Makes the window thread's heap hold that much memory, faulted in a part a turn, and leaves it
// there for the pictures to come. Later calls with no more bytes do nothing.
QCoro::Task<void> prepare(qsizetype bytes);
// Three pictures of the window's size: a panel's ground, its sliding picture and what a resize
// makes beside them.
qsizetype windowBytes(const QWidget &window);
} // namespace PictureMemory
