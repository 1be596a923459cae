#pragma once

#include <QWidget>

// The ground of a bar: the surface colour across the width, closed below by a hairline in the
// border colour.
class BarSurface : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};
