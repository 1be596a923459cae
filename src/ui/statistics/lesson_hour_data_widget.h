#pragma once

#include "core/bean/payment/statistics_response_v3_member_statistics.h"
#include "ui/statistics/statistics_card.h"

#include <QList>

// The student hours card: up to ten students with their hours of the period, each with a bar
// scaled by the largest value of all rows. Taps report the row (0 to 9), or 10 for the link
// to every student.
class LessonHourDataWidget : public StatisticsCard {
    Q_OBJECT
public:
    static constexpr int shownRows = 10;
    static constexpr int allStudentsIndex = 10;

    explicit LessonHourDataWidget(const QList<StatisticsResponseV3MemberStatistics> &memberStatistics,
                                  QWidget *parent = nullptr);

    // The largest "num" of all rows, or 1 when none is above 0.
    static double scaleOf(const QList<StatisticsResponseV3MemberStatistics> &rows);

Q_SIGNALS:
    void itemClicked(int index);
};
