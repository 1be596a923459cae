#pragma once

#include "ui/widgets/focus_return.h"
#include "ui/widgets/slide_progress.h"

#include <QWidget>

// A drawer sliding in from the left edge of a host widget over a darkened scrim. A click on
// the scrim or Escape closes it; it deletes itself once it has slid out.
class SideDrawer : public QWidget {
    Q_OBJECT
public:
    static constexpr int durationMs = 220;
    static constexpr int scrimAlpha = 0x42;

    // Covers host and owns content, which is width wide (narrower on a narrow host).
    SideDrawer(QWidget *host, QWidget *content, int width);

    QWidget *content() const { return m_content; }
    bool isClosing() const { return m_closing; }
    // The drawer open over the host's window, if any.
    static SideDrawer *current(QWidget *anyWidgetOfWindow);

public Q_SLOTS:
    void closeDrawer();

Q_SIGNALS:
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QRect contentGeometry() const;
    void layoutContent();

    QWidget *m_content;
    FocusReturn m_focusReturn;
    SlideProgress m_slide;
    int m_width;
    bool m_closing = false;
};
