/*
 * Paints the pill and, for a tappable chip, turns a left-button release or Enter, Return or Space
 * into tapped(). Hover and focus are not stored: paintPill() asks for them at each paint, and
 * event() requests that paint when either changes. Construction and addName() are left to
 * subclasses.
 */
#include "ui/widgets/tinted_chip.h"

#include "ui/theme/app_typography.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/focus_ring.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

TintedChip::TintedChip(const QColor &color, const QColor &ink, Tint tint, bool tappable, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
    , m_ink(ink)
    , m_tint(tint)
    , m_tappable(tappable)
{
    if (tappable)
        setCursor(Qt::PointingHandCursor);
}

ElidedLabel *TintedChip::addName(const QString &name, const QString &objectName, int maxWidth)
{
    // Owned by the chip, but neither placed nor sized here beyond its maximum width; that is up to
    // the caller.
    auto *label = new ElidedLabel(name, this);
    label->setObjectName(objectName);
    label->setMaximumWidth(maxWidth);
    AppTypography::setRole(label, TextRole::label);
    // The student's own colour, which no theme role carries.
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(m_ink.name()));
    return label;
}

void TintedChip::paintPill(QPainter &painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_color;
    // Replaces the colour's own alpha; a chip that is not tappable keeps the resting tint under
    // the pointer.
    fill.setAlphaF(m_tappable && underMouse() ? m_tint.hover : m_tint.rest);
    painter.setPen(FocusRing::shown(this) ? QPen(m_ink, 1.5) : Qt::NoPen);
    painter.setBrush(fill);
    const qreal radius = height() / 2.0;
    // Half of the 1.5 pen falls outside the outline, hence 0.75. It applies without a ring too, so
    // the pill keeps its size when focus comes.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);
}

bool TintedChip::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        update();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void TintedChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintPill(painter);
}

void TintedChip::mouseReleaseEvent(QMouseEvent *event)
{
    // Letting go outside the rectangle cancels the tap; the corners beyond the round ends still
    // count.
    if (m_tappable && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
    QWidget::mouseReleaseEvent(event);
}

void TintedChip::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (m_tappable && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        Q_EMIT tapped();
        // Handled here, the key does not go on to the parent.
        return;
    }
    QWidget::keyPressEvent(event);
}
#include "moc_tinted_chip.cpp"
