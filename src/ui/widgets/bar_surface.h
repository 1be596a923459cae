#pragma once

#include <QWidget>

// The ground of a bar: the surface colour across the width, closed below by a hairline in the
// border colour (above, for a bar at the foot of a page, which the content scrolls under).
class BarSurface : public QWidget {
public:
    using QWidget::QWidget;
    void setHairlineAbove(bool above) { m_hairlineAbove = above; update(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_hairlineAbove = false;
};
