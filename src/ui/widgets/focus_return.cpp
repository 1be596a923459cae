#include "ui/widgets/focus_return.h"

#include <QApplication>

namespace {
bool inside(const QWidget *overlay, const QWidget *widget)
{
    return widget && (widget == overlay || overlay->isAncestorOf(widget));
}
} // namespace

void FocusReturn::remember()
{
    QWidget *focused = QApplication::focusWidget();
    m_widget = inside(m_overlay, focused) ? nullptr : focused;
}

bool FocusReturn::overlayHasFocus() const
{
    return inside(m_overlay, QApplication::focusWidget());
}

bool FocusReturn::giveBack() const
{
    if (!m_widget || !m_widget->isVisible() || inside(m_overlay, m_widget))
        return false;
    m_widget->setFocus(Qt::OtherFocusReason);
    return true;
}
