#pragma once

#include "core/bean/lesson/lesson_export_data.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

// One student's lesson records as a one-sheet workbook, saved in the application-data folder and
// handed to the share layer.
class LessonExcelExport {
public:
    // The saved file's path; nothing after a failure, which has been shown.
    static QCoro::Task<std::optional<QString>> exportToExcel(LessonExportData data);
    static QCoro::Task<void> shareExcelFile(QString path, QString text);

    // Throws std::runtime_error when the workbook cannot be written.
    static QByteArray workbook(const LessonExportData &data);
    // "<student>_<first day>[_<last day>]_<what>": the workbook's name without ".xlsx", which
    // the record picture takes too.
    static QString fileBaseName(const LessonExportData &data);
    static QString fileName(const LessonExportData &data);
};
