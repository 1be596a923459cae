#pragma once

#include "core/bean/lesson/new_lesson_entity.h"
#include "core/bean/payment/statistics_response_v3_lesson_member_data.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

// The lessons of a statistics period with every student's attendance: a sheet of lessons (one
// row per student, the lesson's cells merged) and a sheet of attendance rows with counts.
class StatisticsLessonExcelExport {
public:
    using Records = QHash<QString, QList<StatisticsResponseV3LessonMemberData>>;

    // Never throws: nothing to export and failures are shown as toasts.
    static QCoro::Task<void> exportAndShare(QList<NewLessonEntity> lessons, Records records, QDateTime start,
                                            QDateTime end);
    // Throws std::runtime_error when the workbook cannot be written.
    static QByteArray workbook(const QList<NewLessonEntity> &lessons, const Records &records, QDate start, QDate end);
    static QString fileName(QDate start, QDate end);

    // A lesson's records: under its id, else under its series' id.
    static QList<StatisticsResponseV3LessonMemberData> membersForLesson(const NewLessonEntity &lesson,
                                                                        const Records &records);
    static QString reasonLabel(const QString &reason);
    static QString attendanceText(const StatisticsResponseV3LessonMemberData &record);
    // Absent counts as 0; whole without decimals, else the shortest form.
    static QString hourText(std::optional<double> hours);
};
