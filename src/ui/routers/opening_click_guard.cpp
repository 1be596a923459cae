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
    // A press without the window system's time (made by code) cannot be told apart.
    if (guard.m_releasing && guard.m_pressTime != 0) {
        guard.m_armed = true;
        guard.m_openingPressTime = guard.m_pressTime;
        guard.m_openingPressAt = guard.m_pressedAt;
    }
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
        return QObject::eventFilter(watched, event);
    }
    if (m_armed) {
        // Judged as the window system judges a double click: by the presses' own times and
        // places, however long the page took to open and the press waited to be handled.
        const QStyleHints *hints = QGuiApplication::styleHints();
        const bool second = mouse->timestamp() >= m_openingPressTime
                            && mouse->timestamp() - m_openingPressTime < quint64(hints->mouseDoubleClickInterval())
                            && (mouse->globalPosition() - m_openingPressAt).manhattanLength()
                                   <= hints->mouseDoubleClickDistance() * 2;
        // Only the press right after the opening one may be its second.
        if (type == QEvent::MouseButtonPress)
            m_armed = false;
        if (second) {
            m_swallowing = true;
            return true;
        }
    }
    if (type == QEvent::MouseButtonPress) {
        m_pressTime = mouse->timestamp();
        m_pressedAt = mouse->globalPosition();
    }
    return QObject::eventFilter(watched, event);
}
#include "moc_opening_click_guard.cpp"
