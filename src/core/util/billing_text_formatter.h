#pragma once

#include "core/bean/payment/statistics_response_v3_lesson_member_data.h"

#include <QList>
#include <QString>

// The attendance line of a lesson card in the statistics lesson list (fixed Chinese texts).
namespace BillingTextFormatter {
// Not done: the planned hours; done: the signed students, or why there are none to count.
QString formatLessonAttendanceText(bool hasStudents, bool isDone,
                                   const QList<StatisticsResponseV3LessonMemberData> &records, double lessonHour);
// A whole number without decimals (2), any other in its shortest form (1.5).
QString formatLessonHour(double hours);
} // namespace BillingTextFormatter
