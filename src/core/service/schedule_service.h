#pragma once

#include "core/bean/schedule/schedule_entity.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <optional>

// The tutor's named schedules on the server. Listing, renaming and deleting never raise: a
// failure is printed and answers an empty list or false. Creating passes its ApiException on
// (code 4102: the limit of schedules is reached).
class ScheduleService {
public:
    static inline const QString listPath = QStringLiteral("schedule/list");
    static inline const QString createPath = QStringLiteral("schedule/create");
    static inline const QString updatePath = QStringLiteral("schedule/update");
    static inline const QString deletePath = QStringLiteral("schedule/delete");

    QCoro::Task<QList<ScheduleEntity>> getScheduleList();
    // Nothing when the server answers without the schedule.
    QCoro::Task<std::optional<ScheduleEntity>> createSchedule(QString name, qint64 color);
    QCoro::Task<bool> updateSchedule(QString id, QString name);
    QCoro::Task<bool> deleteSchedule(QString id);
};
