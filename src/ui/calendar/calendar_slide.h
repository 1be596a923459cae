#pragma once

#include <QPixmap>
#include <QWidget>

class QVariantAnimation;

// A short sideways slide from the page that was shown to the new one, drawn over the
// calendar from two pictures. The calendar underneath already shows the new page and
// takes every click and key: the slide only covers it for a moment.
class CalendarSlide : public QWidget {
    Q_OBJECT
public:
    static constexpr int durationMs = 200;

    explicit CalendarSlide(QWidget *parent);

    // direction 1 moves to a later page (the new one enters from the right), -1 to an
    // earlier one. Columns left of fixedLeft (the time ruler) stay in place.
    void start(const QPixmap &outgoing, const QPixmap &incoming, int direction, int fixedLeft);
    // The new page changed while sliding (its lessons arrived).
    void setIncoming(const QPixmap &incoming);
    bool isRunning() const;
    void stop();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVariantAnimation *m_animation;
    QPixmap m_outgoing;
    QPixmap m_incoming;
    int m_direction = 1;
    int m_fixedLeft = 0;
};
