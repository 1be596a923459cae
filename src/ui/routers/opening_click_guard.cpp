#include "ui/routers/opening_click_guard.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTimer>

OpeningClickGuard::OpeningClickGuard()
{
    qApp->installEventFilter(this);
}

OpeningClickGuard &OpeningClickGuard::instance()
{
    static auto *guard = new OpeningClickGuard;
    return *guard;
}

void OpeningClickGuard::watch()
{
    instance();
}

void OpeningClickGuard::pageOpened()
{
    OpeningClickGuard &guard = instance();
    if (guard.m_releasing)
        guard.m_armed.start();
}

bool OpeningClickGuard::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick
        && type != QEvent::MouseButtonRelease)
        return QObject::eventFilter(watched, event);
    // Each mouse event reaches the filter once per widget it passes through; only the one
    // sent to a widget counts.
    if (!watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    const auto *mouse = static_cast<QMouseEvent *>(event);
    // The second press comes as a press and then a double click; both go, and the release.
    if (m_swallowing) {
        if (type == QEvent::MouseButtonRelease)
            m_swallowing = false;
        return true;
    }
    if (type == QEvent::MouseButtonRelease) {
        // Only a page opened while this release is handled was opened by it.
        if (!m_releasing) {
            m_releasing = true;
            QTimer::singleShot(0, this, [this] { m_releasing = false; });
        }
        m_releasedAt = mouse->globalPosition();
        m_releaseTime = mouse->timestamp();
        return QObject::eventFilter(watched, event);
    }
    if (!m_armed.isValid())
        return QObject::eventFilter(watched, event);
    const QStyleHints *hints = QGuiApplication::styleHints();
    // The window system's times tell a double click; the wall clock guards a lost release.
    const quint64 interval = quint64(hints->mouseDoubleClickInterval());
    const bool second = quint64(m_armed.elapsed()) < interval && mouse->timestamp() >= m_releaseTime
                        && mouse->timestamp() - m_releaseTime < interval
                        && (mouse->globalPosition() - m_releasedAt).manhattanLength()
                               <= hints->mouseDoubleClickDistance() * 2;
    if (type == QEvent::MouseButtonPress)
        m_armed.invalidate();
    if (!second)
        return QObject::eventFilter(watched, event);
    m_swallowing = true;
    return true;
}
#include "moc_opening_click_guard.cpp"
