#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointF>

// A click that opens a page is often the first of a double click; the second lands on the
// new page (or on the scrim beside a side panel) and acts there. After a page opens right on
// a click, this swallows a press at the same place within the double-click time, with its
// release.
class OpeningClickGuard : public QObject {
    Q_OBJECT
public:
    // Starts watching the mouse: before the first click that may open a page.
    static void watch();
    // Called as a page shows: arms the guard when the click being released opened it.
    static void pageOpened();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    OpeningClickGuard();
    static OpeningClickGuard &instance();

    bool m_releasing = false;
    QPointF m_releasedAt;
    quint64 m_releaseTime = 0;
    QElapsedTimer m_armed;
    bool m_swallowing = false;
};
