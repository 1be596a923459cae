/*
 * Paints a checkable button as a rounded track with a round knob, leaving the toggling itself to
 * QAbstractButton. The setters and hover handlers only store state and ask for a repaint;
 * paintEvent then works out the colours afresh from that state and the theme. Fixed colours win
 * over colours given by role, and those win over the defaults.
 */
#include "ui/widgets/toggle_switch.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/widgets/focus_ring.h"

#include <QPainter>
#include <QPainterPath>

ToggleSwitch::ToggleSwitch(QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
}

QSize ToggleSwitch::sizeHint() const
{
    return QSize(48, 28);
}

void ToggleSwitch::setColors(const Colors &colors)
{
    m_colors = colors;
    update();
}

void ToggleSwitch::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ToggleSwitch::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ToggleSwitch::setFixedColors(const FixedColors &colors)
{
    m_fixed = colors;
    update();
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    const AppThemeColors &c = AppThemeColors::of(this);
    const bool dark = AppTheme::isDark();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room for the focus ring. At 48 by 28 the track is 42 by 20, so its ends
    // have radius 10.
    const QRectF track = QRectF(rect()).adjusted(3, 4, -3, -4);
    QColor fill = isChecked() ? (m_hovered ? AppTheme::primaryHover(dark) : c.primary) : c.border;
    QColor knobColor = AppTheme::onPrimary(dark);
    if (m_colors) {
        fill = isChecked() ? c.primary : c.*(m_colors->offTrack);
        // Hover adds 0.15 but stops at full opacity: 0.3 becomes 0.45, 0.9 becomes 1.0.
        if (isChecked())
            fill.setAlphaF(float(m_hovered ? qMin(1.0, m_colors->onTrackAlpha + 0.15) : m_colors->onTrackAlpha));
        knobColor = isChecked() ? c.*(m_colors->onKnob) : c.*(m_colors->offKnob);
    }
    if (m_fixed) {
        fill = isChecked() ? m_fixed->onTrack : m_fixed->offTrack;
        knobColor = m_fixed->knob;
    }
    // Replaces any alpha chosen above, and only on the track; the knob keeps its colour.
    if (!isEnabled())
        fill.setAlphaF(0.5);
    QPainterPath path;
    path.addRoundedRect(track, track.height() / 2, track.height() / 2);
    painter.fillPath(path, fill);
    if (m_fixed)
        painter.strokePath(path, QPen(isChecked() ? m_fixed->onOutline : m_fixed->offOutline, 1));
    const qreal knob = track.height() - 4;
    // The knob is 16 wide and keeps 2 from the track's end: its left is at 27 when on, at 5 when
    // off.
    const qreal left = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(knobColor);
    painter.drawEllipse(QRectF(left, track.top() + 2, knob, knob));
    if (FocusRing::shown(this)) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(AppTheme::focusRing(dark), 2));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 2, -1, -2), 12, 12);
    }
}
#include "moc_toggle_switch.cpp"
