/*
 * Decides which widget gets the keyboard when an overlay closes or the focused widget is
 * destroyed. One watcher, shared by the whole application, records clicks and focus changes.
 * remember() reads the last click from it and stores the opener with its parents, nearest first;
 * giveBack() later walks that chain.
 */
#include "ui/widgets/focus_return.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>

namespace {
bool inside(const QWidget *overlay, const QWidget *widget)
{
    return widget && (widget == overlay || overlay->isAncestorOf(widget));
}

QList<QPointer<QWidget>> focusReturnChain(QWidget *widget)
{
    QList<QPointer<QWidget>> chain;
    for (; widget; widget = widget->parentWidget())
        chain.append(widget);
    return chain;
}

// The last widget clicked (while no key came since), and the ancestors of the focused widget.
class FocusReturnWatch : public QObject {
public:
    FocusReturnWatch()
    {
        qApp->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { follow(now); });
        follow(QApplication::focusWidget());
    }

    QPointer<QWidget> clicked;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            clicked = nullptr;
        } else if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
            // A press reaches the filter once for each widget it passes up through: the first
            // is the one under the pointer.
            const auto stamp = static_cast<QMouseEvent *>(event)->timestamp();
            // The previous event is compared by address only and never read, as it may be gone;
            // the timestamp tells a new press at the same address apart.
            if (event != m_press || stamp != m_pressStamp)
                clicked = static_cast<QWidget *>(watched);
            m_press = event;
            m_pressStamp = stamp;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void follow(QWidget *now)
    {
        // Only the present widget's destruction matters. When the focus goes to nothing, m_focused
        // and m_chain still describe its last holder, which settle() needs.
        disconnect(m_gone);
        if (!now) {
            settle();
            return;
        }
        m_focused = now;
        m_chain = focusReturnChain(now->parentWidget());
        m_gone = connect(now, &QObject::destroyed, this, [this] { settle(); });
    }
    // The focus went nowhere: if its widget is gone, the nearest ancestor left takes it.
    void settle()
    {
        // Put off to the event loop, so a focus that lands elsewhere meanwhile is seen. A widget
        // that still lives has merely lost the focus, and nothing is done.
        QTimer::singleShot(0, this, [this, focused = m_focused, chain = m_chain] {
            if (focused || QApplication::focusWidget())
                return;
            for (const QPointer<QWidget> &widget : chain) {
                if (widget && widget->isVisible()) {
                    widget->setFocus(Qt::OtherFocusReason);
                    return;
                }
            }
        });
    }

    const QEvent *m_press = nullptr;
    quint64 m_pressStamp = 0;
    QPointer<QWidget> m_focused;
    QList<QPointer<QWidget>> m_chain;
    QMetaObject::Connection m_gone;
};

FocusReturnWatch &focusReturnWatch()
{
    // Made at the first call, which needs the QApplication to exist; clicks before it are unknown.
    static auto *watch = new FocusReturnWatch;
    return *watch;
}
} // namespace

FocusReturn::FocusReturn(const QWidget *overlay)
    : m_overlay(overlay)
{
    watch();
}

void FocusReturn::watch()
{
    focusReturnWatch();
}

void FocusReturn::remember()
{
    QWidget *opener = QApplication::focusWidget();
    // A click counts only outside the overlay, in its window, and not on or within the focused
    // widget. With a text field focused and an unfocusable icon clicked inside a focusable button,
    // the climb makes the button the opener.
    if (QWidget *clicked = focusReturnWatch().clicked; clicked && !inside(m_overlay, clicked)
        && clicked->window() == m_overlay->window() && !(opener && (opener == clicked || opener->isAncestorOf(clicked)))) {
        // What was clicked, or the control it is part of.
        opener = clicked;
        for (QWidget *widget = clicked; widget && !widget->isWindow(); widget = widget->parentWidget()) {
            if (widget->focusPolicy() != Qt::NoFocus) {
                opener = widget;
                break;
            }
        }
    }
    // With no opener the chain is empty as well, and giveBack() then returns false.
    m_chain = inside(m_overlay, opener) ? QList<QPointer<QWidget>>() : focusReturnChain(opener);
}

void FocusReturn::rememberFocus()
{
    QWidget *focused = QApplication::focusWidget();
    m_chain = inside(m_overlay, focused) ? QList<QPointer<QWidget>>() : focusReturnChain(focused);
}

bool FocusReturn::overlayHasFocus() const
{
    return inside(m_overlay, QApplication::focusWidget());
}

bool FocusReturn::giveBack() const
{
    for (const QPointer<QWidget> &widget : m_chain) {
        // Pointers to deleted widgets have turned null. isVisible() is also false under a hidden
        // parent, so the walk climbs out of a closed page.
        if (!widget || inside(m_overlay, widget))
            continue;
        if (widget->isVisible()) {
            widget->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return false;
}
