#pragma once

#include "ui/widgets/backdrop.h"

#include <QImage>
#include <QMetaObject>
#include <QPoint>
#include <QPointer>
#include <functional>

class QPainter;
class QVariantAnimation;
class QWidget;

// How far an overlay has slid in, from 0 to 1: eased out on the way in, in on the way back.
// The overlay lays itself out again on each step.
class SlideProgress {
public:
    SlideProgress(QWidget *overlay, int durationMs, std::function<void()> onStep);
    ~SlideProgress();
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
    // With a still ground, what slides (a child of the overlay) slides as a picture of it and
    // of its shadow: the child stays where it settles, under a cover over the overlay that
    // paints the overlay (paintOverlay) and then the picture, moved by pictureOffset() from
    // where the child lies. A step repaints the cover alone, never what the child holds. The
    // picture is taken at the slide's first frame and again as it slides out, so what the child
    // shows meanwhile shows once it settles. Set before slideIn().
    void setSlidesPicture(QWidget *moving, std::function<void(QPainter &)> paintOverlay);
    // True while the picture slides in the child's place: the overlay leaves the child where it
    // settles and gives the step's offset to placePicture().
    bool slidesPicture() const;
    void placePicture(QPoint offset) { m_pictureOffset = offset; }
    void slideIn();
    // Slides back to 0 from where it is, over durationMs, then deletes the overlay.
    void slideOutAndDelete(int durationMs);

private:
    class Cover;
    void showCover();
    void dropCover();
    void takePicture();
    void paintCover(QPainter &painter);

    QWidget *m_overlay;
    QVariantAnimation *m_animation;
    Backdrop m_ground;
    QMetaObject::Connection m_settled;
    std::function<void()> m_onStep;
    QPointer<QWidget> m_moving;
    std::function<void(QPainter &)> m_paintOverlay;
    QPointer<Cover> m_cover;
    QImage m_picture;
    QPoint m_pictureAt; // the picture's corner where the child lies, in the overlay
    QPoint m_pictureOffset;
    double m_value = 0;
    bool m_keepsGround = false;
};
