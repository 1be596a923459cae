#pragma once

#include "core/bean/schedule/teacher_booking_setting_entity.h"

#include <QCoro/QCoroTask>

// The tutor's rules for bookings by students. Failures reach the caller as ApiException.
class BookingSettingService {
public:
    static inline const QString detailPath = QStringLiteral("teacherBookingSetting/detail");
    static inline const QString savePath = QStringLiteral("teacherBookingSetting/save");

    // Without a stored setting: bookings allowed, no notice, the whole day.
    QCoro::Task<TeacherBookingSettingEntity> getSetting();
    // What the server kept; the given setting when it answers without one.
    QCoro::Task<TeacherBookingSettingEntity> saveSetting(TeacherBookingSettingEntity setting);
};
