#pragma once

#include "ui/widgets/focus_return.h"
#include "ui/widgets/slide_progress.h"

#include <QPointer>
#include <QWidget>

class Page;
class QFrame;
class QPainter;

// Shows a page over the current screen: a 480-wide panel at the right edge over a darkened
// window on wide windows, the whole window on narrow ones. Slides in and out in 260 ms.
class DesktopSidePanel : public QWidget {
    Q_OBJECT
    // Read by the toast overlay (which knows no panels) to show its toasts beside the panel.
    Q_PROPERTY(QRect coveredSide READ coveredSide)
public:
    static constexpr int panelWidth = 480;
    static constexpr int wideWindowWidth = 900;
    static constexpr int durationMs = 260;
    static constexpr int scrimAlpha = 0x42;

    DesktopSidePanel(Page *page, QWidget *window);
    ~DesktopSidePanel() override;

    Page *page() const { return m_page; }
    bool isWide() const;
    QRect panelGeometry() const;
    // The window's strip the panel keeps while it stays open: nothing when it covers the
    // whole window or is closing.
    QRect coveredSide() const;
    // 0 hidden, 1 settled in place.
    double progress() const { return m_slide.value(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void layoutPanel();
    // The window under the panel (a still picture of it while sliding) and the dim over it.
    void paintScrim(QPainter &painter);
    void animateOut();

    QPointer<Page> m_page;
    QFrame *m_frame;
    SlideProgress m_slide;
    FocusReturn m_focusReturn;
    bool m_overScrim = false;
    bool m_closing = false;
};
