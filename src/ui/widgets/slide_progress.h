#pragma once

#include "ui/widgets/backdrop.h"

#include <QMetaObject>
#include <functional>

class QPainter;
class QVariantAnimation;
class QWidget;

// How far an overlay has slid in, from 0 to 1: eased out on the way in, in on the way back.
// The overlay lays itself out again on each step.
class SlideProgress {
public:
    SlideProgress(QWidget *overlay, int durationMs, std::function<void()> onStep);
    SlideProgress(const SlideProgress &) = delete;
    SlideProgress &operator=(const SlideProgress &) = delete;

    double value() const { return m_value; }
    // While it slides, the overlay (covering its window) shows a still picture of what lies
    // under it, which its paintEvent paints first (paintGround), and is opaque, so a step
    // repaints the overlay and never the window under it. The picture is taken from what the
    // window shows as it slides in and rendered once as it slides out; settled in, what lies
    // under it shows live again. Set before slideIn(), which goes before the overlay's show().
    void setKeepsGround(bool keeps) { m_keepsGround = keeps; }
    bool paintGround(QPainter &painter) { return m_ground.paint(painter); }
    void slideIn();
    // Slides back to 0 from where it is, over durationMs, then deletes the overlay.
    void slideOutAndDelete(int durationMs);

private:
    QWidget *m_overlay;
    QVariantAnimation *m_animation;
    Backdrop m_ground;
    QMetaObject::Connection m_settled;
    double m_value = 0;
    bool m_keepsGround = false;
};
