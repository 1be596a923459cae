#pragma once

#include "ui/statistics/statistics_card.h"

// The lesson progress card: how the period's lessons stand. Taps report the lesson type:
// 3 all, 0 done, 1 upcoming, 4 overdue, 2 leave.
class LessonProcessDataWidget : public StatisticsCard {
    Q_OBJECT
public:
    LessonProcessDataWidget(int doneCount, int upcomingCount, int overdueCount, double actualLessonHour,
                            int leaveCount, int allCount, QWidget *parent = nullptr);

    // The share of done lessons, 0 without lessons.
    double doneRate() const;

Q_SIGNALS:
    void itemClicked(int lessonType);

private:
    QWidget *overview(double actualLessonHour);
    QWidget *stateTile(const QString &name, StatisticsColors::LessonTile tile, const QString &title, int count,
                       int lessonType);

    int m_doneCount;
    int m_allCount;
};
