#pragma once

#include "core/bean/lesson/export_type_enum.h"
#include "core/bean/lesson/lesson_record_entity.h"

#include <QDateTime>
#include <QList>
#include <QString>

// What the export page hands to its image and spreadsheet writers, with the texts they print.
class LessonExportData {
public:
    LessonExportData(QDateTime startDate, QDateTime endDate, QString memberName,
        QList<LessonRecordEntity> records, double totalLessonHours, QDateTime exportTime,
        ExportTypeEnum exportType, int count);

    QDateTime startDate;
    QDateTime endDate;
    QString memberName;
    QList<LessonRecordEntity> records;
    // The hours of the signed-in records.
    double totalLessonHours;
    QDateTime exportTime;
    ExportTypeEnum exportType;
    // How many recent lessons were asked for.
    int count;

    QString getExportTimeString() const;
    // The hours with one decimal, halves away from zero.
    QString getTotalLessonHoursString() const;
    int getCompletedLessonsCount() const;
    int getIncompleteLessonsCount() const;
    QString getCountString() const;
    QString getTimeRangeString() const;
};
