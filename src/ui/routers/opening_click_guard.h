#pragma once

#include <QObject>
#include <QPointF>

// A click that opens a page is often the first of a double click; the second lands on the new
// page (or on the scrim beside a side panel) and acts there. After a page opens right on a
// click, this swallows the next press, with its release, when it is that click's second by the
// window system's times and places, however long the page took to open.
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
    // The last press: its window-system time and place.
    quint64 m_pressTime = 0;
    QPointF m_pressedAt;
    // Armed: the press of the click that opened a page, until the next press.
    bool m_armed = false;
    quint64 m_openingPressTime = 0;
    QPointF m_openingPressAt;
    bool m_swallowing = false;
};
