#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class CalendarPane;
class QTimer;
class QVariantAnimation;

// A short sideways slide from the page that was shown to the new one, drawn over the
// calendar from two pictures. The calendar underneath already shows the new page and
// takes every click and key: the slide only covers it for a moment.
class CalendarSlide : public QWidget {
    Q_OBJECT
public:
    static constexpr int durationMs = 200;

    explicit CalendarSlide(QWidget *parent);

    // The picture of the page left is a copy of what the pane shows.
    void captureOutgoing(CalendarPane *pane);
    // direction 1 moves to a later page (the new one enters from the right), -1 to an
    // earlier one. Columns left of fixedLeft (the time ruler) stay in place.
    void start(int direction, int fixedLeft);
    // The new page, which the pane shows once the slide is over, is painted into the pane's
    // own frame a strip at a time in the turns of the event loop, in the order the slide shows
    // them: a page of hundreds of lessons would hold a frame otherwise. A strip the slide
    // reaches first is painted when it is drawn. Call after start().
    void captureIncoming(CalendarPane *pane);
    bool isRunning() const;
    void stop();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Strips of the new page, in pane coordinates, in the order the slide shows them.
    QList<QRect> incomingStrips() const;
    // What of the new page the slide shows now.
    QRect incomingShown() const;
    void paintIncoming(const QRect &needed);
    void paintNextStrip();
    void paintStrip(const QRect &strip);

    QVariantAnimation *m_animation;
    QTimer *m_nextStrip;
    QPointer<CalendarPane> m_pane;
    // The two pictures are drawn into the same memory slide after slide: a fresh window-sized
    // buffer costs its page faults.
    QPixmap m_outgoing;
    QPixmap m_incoming;
    QList<QRect> m_pending;
    int m_direction = 1;
    int m_fixedLeft = 0;
};
