/*
 * Turns mouse and keyboard input into one clicked() signal and keeps the pressed, hovered and ring
 * flags. The handlers set these flags and ask for a repaint, but nothing is drawn here by itself:
 * a subclass paints its face and calls paintInteraction() from its own paintEvent.
 */
#include "ui/widgets/tap_area.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

TapArea::TapArea(QWidget *parent)
    : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

QColor TapArea::inkFor(const QColor &enabled) const
{
    return isEnabled() ? enabled : AppTheme::disabledText(AppTheme::isDark());
}

void TapArea::paintInteraction(QPainter &painter, const QRectF &shape, qreal radius,
                               const QColor &shade) const
{
    // Keeps the hint, pen and brush set below from leaking into the caller's drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (isEnabled() && (m_pressed || m_hovered)) {
        QColor overlay = shade;
        // Replaces whatever alpha the shade came with; pressed wins over hovered.
        overlay.setAlphaF(m_pressed ? 0.14 : 0.07);
        QPainterPath path;
        path.addRoundedRect(shape, radius, radius);
        painter.fillPath(path, overlay);
    }
    if (hasFocus() && m_focusVisible) {
        painter.setPen(QPen(AppThemeColors::of(this).primary, 2));
        painter.setBrush(Qt::NoBrush);
        // The pen is 2 wide, so moving in by 1 keeps the ring within the shape.
        painter.drawRoundedRect(shape.adjusted(1, 1, -1, -1), radius, radius);
    }
    painter.restore();
}

void TapArea::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    // The mouse took over: the keyboard's ring goes until the next key.
    m_focusVisible = false;
    update();
}

void TapArea::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    update();
    // Qt sends the release here even when the pointer has left, so letting go outside cancels the
    // click. The signal comes last, after the pressed look is cleared.
    if (rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

void TapArea::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        m_focusVisible = true;
        update();
        Q_EMIT clicked();
        // Skipping the base class keeps the key from passing on to the parent.
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TapArea::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void TapArea::leaveEvent(QEvent *event)
{
    m_hovered = false;
    m_pressed = false;
    update();
    QWidget::leaveEvent(event);
}

void TapArea::focusInEvent(QFocusEvent *event)
{
    // The ring is for keyboard users; a click does not leave one behind.
    m_focusVisible = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    update();
    QWidget::focusInEvent(event);
}

void TapArea::focusOutEvent(QFocusEvent *event)
{
    // The ring flag can stay set, as drawing also asks hasFocus() and the next focus-in sets it
    // anew.
    update();
    QWidget::focusOutEvent(event);
}
#include "moc_tap_area.cpp"
