#include "core/util/async_event.h"

#include <QCoreApplication>
#include <QMetaObject>

void AsyncEvent::set()
{
    if (m_set)
        return;
    m_set = true;
    auto waiters = std::move(m_waiters);
    m_waiters.clear();
    for (auto handle : waiters) {
        if (auto *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [handle] { handle.resume(); }, Qt::QueuedConnection);
        else
            handle.resume();
    }
}
