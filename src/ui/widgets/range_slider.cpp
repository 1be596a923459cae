/*
 * A slider with two thumbs that pick a lower and an upper value from a range of integers. Mouse
 * and keys go through moveThumb(), which stops a thumb at the other one, and on to setValues(),
 * which clamps, stores, repaints and emits the change. positionOf() and valueAt() convert between
 * values and pixels along trackRect(), so painting and hit testing agree. m_dragging is the thumb
 * held by the mouse, negative for none, while m_current is the one that keys move; 0 means lower
 * and 1 upper.
 */
#include "ui/widgets/range_slider.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/focus_ring.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {
constexpr qreal rangeSliderThumbRadius = 10;
// This is the height of the track's centre line: trackRect() starts 2 above it and is 4 high.
constexpr qreal rangeSliderTrackTop = 18;
constexpr int rangeSliderLabelGap = 12;
} // namespace

RangeSlider::RangeSlider(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void RangeSlider::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    // A maximum below the minimum collapses the range to a single value. The present values are
    // then fitted again, which may emit valuesChanged.
    m_maximum = qMax(minimum, maximum);
    setValues(m_lower, m_upper);
}

void RangeSlider::setMinimumGap(int gap)
{
    m_gap = qMax(0, gap);
    setValues(m_lower, m_upper);
}

void RangeSlider::setValues(int lower, int upper)
{
    // The lower value is settled first, leaving room for the gap, and the upper one follows from
    // it. In a range of 0 to 100 with a gap of 10, a call with 95 and 97 gives 90 and 100. The gap
    // has to fit inside the range, or the bounds cross.
    lower = qBound(m_minimum, lower, m_maximum - m_gap);
    upper = qBound(lower + m_gap, upper, m_maximum);
    // Unchanged values emit nothing, so a slot that sets the same values again does not loop.
    if (lower == m_lower && upper == m_upper)
        return;
    m_lower = lower;
    m_upper = upper;
    update();
    Q_EMIT valuesChanged(m_lower, m_upper);
}

QSize RangeSlider::sizeHint() const
{
    return QSize(320, minimumSizeHint().height());
}

QSize RangeSlider::minimumSizeHint() const
{
    const QFontMetrics metrics(AppTypography::font(TextRole::small));
    // The 40 pixels for track, thumb and label gap are joined by one line of small text, reserved
    // even when no labels are set.
    return QSize(160, int(rangeSliderTrackTop + rangeSliderThumbRadius + rangeSliderLabelGap) + metrics.height() + 4);
}

QRectF RangeSlider::trackRect() const
{
    // Room at both ends for a thumb and half a label.
    const qreal inset = rangeSliderThumbRadius + 14;
    // At least 1 wide, since valueAt() divides by this width.
    return QRectF(inset, rangeSliderTrackTop - 2, qMax<qreal>(1, width() - 2 * inset), 4);
}

QPoint RangeSlider::positionOf(int value) const
{
    const QRectF track = trackRect();
    // A range of one value would divide by zero; both thumbs then sit at the left end.
    const qreal share = m_maximum == m_minimum ? 0 : qreal(value - m_minimum) / (m_maximum - m_minimum);
    return QPointF(track.left() + share * track.width(), track.center().y()).toPoint();
}

int RangeSlider::valueAt(qreal x) const
{
    const QRectF track = trackRect();
    // Positions beyond the track count as its ends. On a track from 24 to 224 with a range of 0 to
    // 10, x = 95 is a share of 0.355 and rounds to 4.
    const qreal share = qBound<qreal>(0, (x - track.left()) / track.width(), 1);
    return m_minimum + qRound(share * (m_maximum - m_minimum));
}

void RangeSlider::moveThumb(int thumb, int value)
{
    // Limiting the moving thumb here keeps the other one still. With 20 and 30 and a gap of 5,
    // dragging the lower to 40 stops at 25; passed straight to setValues() it would push the upper
    // to 45.
    if (thumb == 0)
        setValues(qMin(value, m_upper - m_gap), m_upper);
    else
        setValues(m_lower, qMax(value, m_lower + m_gap));
}

void RangeSlider::showValueTip(int thumb)
{
    if (!m_toolTip)
        return;
    const int value = thumb == 0 ? m_lower : m_upper;
    QToolTip::showText(mapToGlobal(positionOf(value) - QPoint(0, 34)), m_toolTip(value), this);
}

void RangeSlider::paintEvent(QPaintEvent *)
{
    const AppThemeColors &c = AppThemeColors::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = trackRect();
    p.setPen(Qt::NoPen);
    QColor rest = c.primary;
    rest.setAlphaF(0.22f);
    p.setBrush(rest);
    p.drawRoundedRect(track, 2, 2);
    const QPointF low = positionOf(m_lower);
    const QPointF high = positionOf(m_upper);
    p.setBrush(c.primary);
    p.drawRoundedRect(QRectF(QPointF(low.x(), track.top()), QPointF(high.x(), track.bottom())), 2, 2);

    if (m_tickInterval > 0) {
        p.setFont(AppTypography::font(TextRole::small));
        const QFontMetrics metrics(p.font());
        // Ticks count from the minimum, so the maximum gets one only if the interval divides the
        // range: 0 to 10 by 4 marks 0, 4 and 8.
        for (int value = m_minimum; value <= m_maximum; value += m_tickInterval) {
            const QPointF at = positionOf(value);
            const bool inside = value >= m_lower && value <= m_upper;
            // Ticks over the filled stretch need a colour that stands out against primary.
            p.setPen(QPen(inside ? AppTheme::onPrimary(AppTheme::isDark()) : c.primary, 1.5));
            p.drawPoint(at);
            if (!m_tickLabel)
                continue;
            p.setPen(c.textSub);
            const QString label = m_tickLabel(value);
            const int w = metrics.horizontalAdvance(label);
            p.drawText(QPointF(at.x() - w / 2.0, track.bottom() + rangeSliderThumbRadius + rangeSliderLabelGap
                                                      + metrics.ascent()),
                       label);
        }
    }

    // The upper thumb is painted second and so covers the lower one where they overlap.
    for (int thumb = 0; thumb < 2; ++thumb) {
        const QPointF at = thumb == 0 ? low : high;
        if (m_dragging == thumb || (m_hovered && thumb == m_current)) {
            QColor halo = c.primary;
            halo.setAlphaF(0.16f);
            p.setPen(Qt::NoPen);
            p.setBrush(halo);
            p.drawEllipse(at, rangeSliderThumbRadius + 6, rangeSliderThumbRadius + 6);
        }
        p.setPen(QPen(c.surface, 2));
        p.setBrush(c.primary);
        p.drawEllipse(at, rangeSliderThumbRadius, rangeSliderThumbRadius);
        if (FocusRing::shown(this) && thumb == m_current) {
            p.setPen(QPen(AppTheme::focusRing(AppTheme::isDark()), 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(at, rangeSliderThumbRadius + 4, rangeSliderThumbRadius + 4);
        }
    }
}

void RangeSlider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const qreal x = event->position().x();
    const qreal toLow = qAbs(x - positionOf(m_lower).x());
    const qreal toHigh = qAbs(x - positionOf(m_upper).x());
    // On a shared spot the thumb that can still move that way takes the drag.
    if (toLow == toHigh)
        m_dragging = x < positionOf(m_lower).x() ? 0 : 1;
    else
        m_dragging = toLow < toHigh ? 0 : 1;
    // The arrow keys go on with the thumb last pressed.
    m_current = m_dragging;
    moveThumb(m_dragging, valueAt(x));
    showValueTip(m_dragging);
    // moveThumb() repaints only when a value changes, but the halo and focus ring may have moved
    // to another thumb.
    update();
}

void RangeSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging < 0)
        return QWidget::mouseMoveEvent(event);
    moveThumb(m_dragging, valueAt(event->position().x()));
    showValueTip(m_dragging);
}

void RangeSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragging < 0)
        return QWidget::mouseReleaseEvent(event);
    m_dragging = -1;
    QToolTip::hideText();
    update();
}

void RangeSlider::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        // Steps past an end of the range or into the gap are held back by moveThumb() and
        // setValues().
        moveThumb(m_current, (m_current == 0 ? m_lower : m_upper) - 1);
        break;
    case Qt::Key_Right:
        moveThumb(m_current, (m_current == 0 ? m_lower : m_upper) + 1);
        break;
    // Down and Up choose the thumb rather than change a value.
    case Qt::Key_Down:
        m_current = 0;
        update();
        break;
    case Qt::Key_Up:
        m_current = 1;
        update();
        break;
    default:
        // Keys not handled here go to the base class, and the return skips the value tip.
        QWidget::keyPressEvent(event);
        return;
    }
    showValueTip(m_current);
}

void RangeSlider::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void RangeSlider::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

#include "moc_range_slider.cpp"
