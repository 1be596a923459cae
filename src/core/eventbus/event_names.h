#pragma once

#include <QString>

namespace Events {
inline const QString switchTab = QStringLiteral("switchTab");
inline const QString refreshHome = QStringLiteral("refresh_home");
inline const QString refreshStatistics = QStringLiteral("refresh_statistics");
inline const QString lessonMemberHoursUpdated = QStringLiteral("lesson_member_hours_updated");
inline const QString onLogin = QStringLiteral("onLogin");
inline const QString onLogout = QStringLiteral("onLogout");
inline const QString onCancel = QStringLiteral("onCancel");
inline const QString addStudent = QStringLiteral("addStudent");
inline const QString updateStudent = QStringLiteral("updateStudent");
inline const QString deleteStudent = QStringLiteral("deleteStudent");
inline const QString refreshMember = QStringLiteral("refreshMember");
inline const QString refreshBookingCount = QStringLiteral("refresh_booking_count");
inline const QString abtestUpdated = QStringLiteral("abtest_updated");
// The signed-in account's name or avatar was read or changed (`UserInfoStore::remember`).
inline const QString userInfoUpdated = QStringLiteral("userInfoUpdated");
// A write whose answer was lost is settled (UnsettledWrites): a QVariantMap of its path,
// records, outcome and the service's message.
inline const QString writeSettled = QStringLiteral("writeSettled");
// A write of unknown outcome to a service that does not honour keys: the screens showing what
// it changes read it again (the same payload, outcome left out).
inline const QString writeReadBack = QStringLiteral("writeReadBack");
} // namespace Events
