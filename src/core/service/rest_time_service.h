#pragma once

#include "core/bean/schedule/teacher_rest_time_entity.h"

#include <QCoro/QCoroTask>
#include <QList>

// The tutor's weekly rest times. Failures reach the caller as ApiException.
class RestTimeService {
public:
    static inline const QString listPath = QStringLiteral("teacherRestTime/list");
    static inline const QString saveAllPath = QStringLiteral("teacherRestTime/saveAll");

    // Items of the reply that are not maps are left out.
    QCoro::Task<QList<TeacherRestTimeEntity>> getRestTimes();
    // Replaces all of the tutor's rest times with these; gives what the server kept.
    QCoro::Task<QList<TeacherRestTimeEntity>> saveRestTimes(QList<TeacherRestTimeEntity> restTimes);
};
