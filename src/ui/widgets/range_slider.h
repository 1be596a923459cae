#pragma once

#include <QWidget>
#include <functional>

// A slider with two thumbs over whole steps from minimum to maximum, kept at least minimumGap
// apart. Ticks with labels below at every tickInterval; the dragged thumb shows its value in a
// tooltip. Keys: Left/Right move the current thumb, Up/Down pick the end or start thumb.
class RangeSlider : public QWidget {
    Q_OBJECT
public:
    using Formatter = std::function<QString(int value)>;

    explicit RangeSlider(QWidget *parent = nullptr);

    void setRange(int minimum, int maximum);
    void setMinimumGap(int gap);
    void setTickInterval(int interval) { m_tickInterval = interval; update(); }
    void setTickLabel(Formatter label) { m_tickLabel = std::move(label); update(); }
    void setToolTipText(Formatter text) { m_toolTip = std::move(text); }
    // Clamped into the range and the gap.
    void setValues(int lower, int upper);
    int lower() const { return m_lower; }
    int upper() const { return m_upper; }
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    // The thumb that moves with the keyboard: 0 the lower, 1 the upper.
    int currentThumb() const { return m_current; }

    // Where a value's thumb centre sits, for tests that drag.
    QPoint positionOf(int value) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void valuesChanged(int lower, int upper);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QRectF trackRect() const;
    int valueAt(qreal x) const;
    void moveThumb(int thumb, int value);
    void showValueTip(int thumb);

    int m_minimum = 0;
    int m_maximum = 100;
    int m_gap = 1;
    int m_lower = 0;
    int m_upper = 100;
    int m_tickInterval = 0;
    int m_current = 0;
    int m_dragging = -1;
    bool m_hovered = false;
    Formatter m_tickLabel;
    Formatter m_toolTip;
};
