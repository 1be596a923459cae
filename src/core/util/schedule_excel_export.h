#pragma once

#include "core/bean/lesson/new_lesson_entity.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <memory>
#include <QString>
#include <optional>

class XlsxWorkbook;

// The timetable as week grids in a workbook: Monday to Sunday across, one row per start time
// down; one week, or every week that touches a month on one sheet. The workbook is saved in the
// application-data folder and handed to the share layer.
class ScheduleExcelExport {
public:
    static QCoro::Task<void> shareWeekGrid(QList<NewLessonEntity> lessons, QString title, QDateTime weekStart);
    static QCoro::Task<void> shareMonthGrid(QList<NewLessonEntity> lessons, QDateTime monthStart, QString title);
    // The saved file's path; nothing after a failure, which has been shown.
    static QCoro::Task<std::optional<QString>> exportWeekGrid(
        QList<NewLessonEntity> lessons, QString title, QDateTime weekStart);
    static QCoro::Task<std::optional<QString>> exportMonthGrid(
        QList<NewLessonEntity> lessons, QDateTime monthStart, QString title);

    // The week's name without an extension (the share page's picture takes it too).
    static QString weekName(QDate weekStart);
    static QString weekFileName(QDate weekStart);
    static QString monthFileName(QDate monthStart);
    // The workbooks' bytes; throw std::runtime_error when the workbook cannot be written.
    static QByteArray weekWorkbook(const QList<NewLessonEntity> &lessons, const QString &title, QDate weekStart);
    static QByteArray monthWorkbook(const QList<NewLessonEntity> &lessons, QDate monthStart, const QString &title);

private:
    static std::shared_ptr<XlsxWorkbook> weekBook(
        const QList<NewLessonEntity> &lessons, const QString &title, QDate weekStart);
    static std::shared_ptr<XlsxWorkbook> monthBook(
        const QList<NewLessonEntity> &lessons, QDate monthStart, const QString &title);
    static QCoro::Task<void> share(std::optional<QString> path, QString text);
};
