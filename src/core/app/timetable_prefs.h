#pragma once

#include <QList>
#include <QString>
#include <optional>

class StorageService;

// Preference keys of the timetable and its settings.
namespace TimetablePrefs {
inline const QString curTableViewKey = QStringLiteral("curTableViewKey149");
// The view name stored by older versions; read once and replaced by curTableViewKey.
inline const QString oldTableViewKey = QStringLiteral("curTableViewKey120");
inline const QString noWorkingDays = QStringLiteral("noWorkingDays120");
inline const QString timeIntervalHeight = QStringLiteral("timeIntervalHeight120");
inline const QString autoFillScreen = QStringLiteral("autoFillScreen");
inline const QString startHour = QStringLiteral("startHour120");
inline const QString endHour = QStringLiteral("endHour120");
inline const QString timeInterval = QStringLiteral("timeInterval120");
inline const QString hourStyle = QStringLiteral("lessonTableHourStyle");
inline const QString showAddButton = QStringLiteral("lessonTableIsShowAddBtn");
inline const QString dividerOpacity = QStringLiteral("lessonTableDividerOpacity");
inline const QString monthViewStyle = QStringLiteral("lessonTableMonthViewStyle");
inline const QString currentScheduleId = QStringLiteral("current_schedule_id");

// The weekdays off (1 = Monday ... 7 = Sunday) as stored: "6,7". An empty text is a tutor
// who works every day; nothing when a piece is not a whole number.
std::optional<QList<int>> parseNonWorkingDays(const QString &stored);
QString formatNonWorkingDays(const QList<int> &days);
// The stored weekdays off; Saturday and Sunday while none were ever stored.
std::optional<QList<int>> readNonWorkingDays(const StorageService &storage);
} // namespace TimetablePrefs
