#pragma once

#include "ui/widgets/tap_area.h"

// The strip under the month with agenda: a click folds the month to one week or opens it
// again; a drag up folds it, a drag down opens it.
class MonthHandle : public TapArea {
    Q_OBJECT
public:
    // Shorter moves count as a click.
    static constexpr int dragThreshold = 8;

    explicit MonthHandle(QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(200, 20); }

Q_SIGNALS:
    void toggled();
    void collapseRequested(bool collapsed);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    double m_pressY = 0;
    bool m_dragged = false;
};
