#pragma once

#include <QPixmap>
#include <QWidget>

class CalendarPane;
class QVariantAnimation;

// A short sideways slide from the page that was shown to the new one, drawn over the
// calendar from two pictures. The calendar underneath already shows the new page and
// takes every click and key: the slide only covers it for a moment.
class CalendarSlide : public QWidget {
    Q_OBJECT
public:
    static constexpr int durationMs = 200;

    explicit CalendarSlide(QWidget *parent);

    // The picture of the page left is a copy of what the pane shows; that of the new one is
    // painted once, into the pane's own frame, which the pane then shows. The two pictures are
    // drawn into the same memory slide after slide: a fresh window-sized buffer costs its
    // page faults.
    void captureOutgoing(CalendarPane *pane);
    void captureIncoming(CalendarPane *pane);
    // direction 1 moves to a later page (the new one enters from the right), -1 to an
    // earlier one. Columns left of fixedLeft (the time ruler) stay in place.
    void start(int direction, int fixedLeft);
    bool isRunning() const;
    void stop();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static void capture(CalendarPane *pane, QPixmap &picture, bool fresh);

    QVariantAnimation *m_animation;
    QPixmap m_outgoing;
    QPixmap m_incoming;
    int m_direction = 1;
    int m_fixedLeft = 0;
};
