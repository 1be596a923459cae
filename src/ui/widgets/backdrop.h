#pragma once

#include <QImage>
#include <QPointer>
#include <QRegion>

class QPainter;
class QWidget;

// A still picture of what lies under an overlay that covers its window (the dim layer of a side
// panel or a sheet), which the overlay paints in place of being see-through. While it holds one,
// the overlay is opaque (`WA_OpaquePaintEvent`), so a step of its slide or of its dim repaints the
// overlay alone and nothing under it; what changes under it meanwhile does not show until the
// picture is dropped.
class Backdrop {
public:
    explicit Backdrop(QWidget *overlay);
    Backdrop(const Backdrop &) = delete;
    Backdrop &operator=(const Backdrop &) = delete;

    // Takes the picture from what the window shows now where the overlay lies, so nothing under
    // it is painted for it: for an overlay about to show (call before its show()). Paints still
    // pending in the window are made first. Leaves the overlay see-through when the window is not
    // on screen yet, not drawn into a plain picture, or dimmed by another overlay already.
    void takeFromWindow();
    // Renders what lies under the overlay now, leaving the overlay and what is above it out: one
    // paint of the window under it.
    void takeNow();
    // What lies under the overlay shows live again: repaints the overlay but where an opaque
    // child of it lies (a panel, a card).
    void drop();
    bool holds() const { return !m_picture.isNull(); }
    // Paints the picture; first thing in the overlay's paintEvent. False when it holds none.
    bool paint(QPainter &painter);

private:
    void setOpaque(bool opaque);

    QPointer<QWidget> m_overlay;
    QImage m_picture;
};
