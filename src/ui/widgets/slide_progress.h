#pragma once

#include <functional>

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
    void slideIn();
    // Slides back to 0 from where it is, over durationMs, then deletes the overlay.
    void slideOutAndDelete(int durationMs);

private:
    QWidget *m_overlay;
    QVariantAnimation *m_animation;
    double m_value = 0;
};
