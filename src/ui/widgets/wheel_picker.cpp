/*
 * Shows a list of values as rows that move past a fixed middle band. Wheel, drag, click and keys
 * are each turned into a number of rows for turnBy, which moves the index through setCurrentIndex
 * and emits turned if it changed. Painting depends only on the index, so a turn jumps by whole
 * rows.
 */
#include "ui/widgets/wheel_picker.h"

#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"

#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {
constexpr int wheelPickerRowHeight = 40;
constexpr int visibleRows = 5;
} // namespace

WheelPicker::WheelPicker(QStringList values, QWidget *parent)
    : QWidget(parent)
    , m_values(std::move(values))
{
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(wheelPickerRowHeight * visibleRows);
}

QSize WheelPicker::sizeHint() const
{
    return QSize(80, wheelPickerRowHeight * visibleRows);
}

void WheelPicker::setCurrentIndex(int index)
{
    index = std::clamp(index, 0, int(m_values.size()) - 1);
    if (index == m_index)
        return;
    m_index = index;
    update();
}

// Compares the index before and after because the clamp may shorten or cancel a turn: with five
// values, 5 steps from index 3 end at 4, and a further step emits nothing.
void WheelPicker::turnBy(int steps)
{
    const int before = m_index;
    setCurrentIndex(m_index + steps);
    if (m_index != before)
        Q_EMIT turned(m_index);
}

void WheelPicker::paintEvent(QPaintEvent *)
{
    const AppThemeColors &colors = AppThemeColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int middleTop = (height() - wheelPickerRowHeight) / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.surface2);
    painter.drawRoundedRect(QRectF(4, middleTop, width() - 8, wheelPickerRowHeight), 8, 8);

    painter.setFont(AppTypography::font(TextRole::wheel, font()));
    // One row more than fits on each side, so a widget taller than its minimum does not end in a
    // blank strip at once.
    const int around = visibleRows / 2 + 1;
    for (int offset = -around; offset <= around; ++offset) {
        const int index = m_index + offset;
        if (index < 0 || index >= m_values.size())
            continue;
        // Rows one, two and three away get 0.4, 0.2 and 0.15; the floor keeps the farthest from
        // vanishing.
        QColor color = colors.textPrimary;
        // Rows fade with their distance from the middle.
        color.setAlphaF(offset == 0 ? 1.0 : std::max(0.15, 0.6 - 0.2 * std::abs(offset)));
        painter.setPen(color);
        painter.drawText(QRect(0, middleTop + offset * wheelPickerRowHeight, width(), wheelPickerRowHeight),
                         Qt::AlignCenter, m_values.at(index));
    }
}

void WheelPicker::wheelEvent(QWheelEvent *event)
{
    // Fine-grained devices send less than a notch of 120 at a time, so the rest is kept: three
    // deltas of 50 make one step and leave 30. Turning the wheel up gives a positive delta and a
    // lower index, hence the minus.
    m_wheelRemainder += event->angleDelta().y();
    const int steps = m_wheelRemainder / 120;
    m_wheelRemainder %= 120;
    if (steps != 0)
        turnBy(-steps);
    event->accept();
}

void WheelPicker::mousePressEvent(QMouseEvent *event)
{
    m_dragStartY = int(event->position().y());
    m_dragStartIndex = m_index;
    setFocus();
}

void WheelPicker::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragStartY)
        return;
    // Measured from the press, not from the last move, so rounding never adds up: 90 pixels upward
    // is two rows past the starting index, however many events it took.
    const int moved = *m_dragStartY - int(event->position().y());
    const int target = m_dragStartIndex + moved / wheelPickerRowHeight;
    if (target != m_index)
        turnBy(target - m_index);
}

void WheelPicker::mouseReleaseEvent(QMouseEvent *event)
{
    // A click without a drag on a row above or below the middle turns to that row.
    if (m_dragStartY && std::abs(*m_dragStartY - int(event->position().y())) < 4) {
        // At height 200 the band starts at 80. A click at 130 gives 1.25, so row 1; at 70 it gives
        // -0.25, which floor makes -1 where a plain cast would give 0 and ignore the click.
        const int offset = int(std::floor((event->position().y() - (height() - wheelPickerRowHeight) / 2.0)
                                          / wheelPickerRowHeight));
        if (offset != 0)
            turnBy(offset);
    }
    // Without a start position mouseMoveEvent does nothing until the next press.
    m_dragStartY.reset();
}

void WheelPicker::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up: turnBy(-1); break;
    case Qt::Key_Down: turnBy(1); break;
    case Qt::Key_PageUp: turnBy(-visibleRows); break;
    case Qt::Key_PageDown: turnBy(visibleRows); break;
    // Returns before the accept below, so a key not used here can still reach the parent.
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}
#include "moc_wheel_picker.cpp"
