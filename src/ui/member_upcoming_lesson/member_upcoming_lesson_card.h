#pragma once

#include "core/bean/lesson/member_upcoming_lesson_entity.h"
#include "ui/widgets/tap_area.h"

#include <QColor>

// One coming occurrence as a card that opens the lesson: a stripe in its colour, the title and
// its state, the times, and its schedule with the repeat marker of a series.
class MemberUpcomingLessonCard : public TapArea {
    Q_OBJECT
public:
    explicit MemberUpcomingLessonCard(const MemberUpcomingLessonEntity &lesson, QWidget *parent = nullptr);

    QColor stripeColor() const { return m_stripe; }

    static QString titleText(const MemberUpcomingLessonEntity &lesson);
    static QString stateText(int states);
    static QString timeText(const MemberUpcomingLessonEntity &lesson);
    static QString scheduleText(const MemberUpcomingLessonEntity &lesson);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_stripe;
};
