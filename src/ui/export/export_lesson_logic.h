#pragma once

#include "core/bean/lesson/export_type_enum.h"
#include "core/bean/lesson/lesson_export_data.h"
#include "core/bean/lesson/lesson_record_entity.h"
#include "ui/widgets/date_range_picker_controller.h"

#include <QCoro/QCoroTask>
#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QVariantMap>

// The controller of a student's record export: which records (a range of days or the latest
// N), whether unsigned ones count, the records and their hours, and the two exports.
class ExportLessonLogic : public QObject {
    Q_OBJECT
public:
    static inline const QList<int> countOptions{10, 20, 30};

    // The range is the last 30 days through now.
    explicit ExportLessonLogic(QObject *parent = nullptr);

    // {"memberId", "memberName", "startDateTime", "endDateTime"}, all optional; starts the first load.
    void onInit(const QVariantMap &arguments);
    // Only the latest load's reply is applied, so the records always match the selection.
    QCoro::Task<void> loadLessonData();
    void changeExportType(ExportTypeEnum type);
    void changeExportCount(int count);
    void changeIncludeUnSigned(bool include);
    void setTimeRange(const QDateTime &start, const QDateTime &end);
    // The range dialog was confirmed: its picked days become the range and load. No day keeps
    // the range; a first day alone is both ends.
    void confirmPickedRange();
    // The custom-count field's text: empty is 10, then kept within 1..100.
    static int customCountOf(const QString &text);

    QCoro::Task<void> exportToImage();
    QCoro::Task<void> exportToExcel();
    void shareToWeChat();
    QCoro::Task<void> saveImage(QByteArray png);

    QJsonObject requestBody() const;
    LessonExportData exportData() const;
    QString getTimeRangeString() const;
    bool isCustomCount() const { return !countOptions.contains(m_count); }
    int getCompletedLessonsCount() const;
    int getIncompleteLessonsCount() const { return int(m_records.size()) - getCompletedLessonsCount(); }

    const QString &memberId() const { return m_memberId; }
    const QString &memberName() const { return m_memberName; }
    const QDateTime &startDateTime() const { return m_start; }
    const QDateTime &endDateTime() const { return m_end; }
    ExportTypeEnum exportType() const { return m_type; }
    int count() const { return m_count; }
    bool includeUnSigned() const { return m_includeUnSigned; }
    const QList<LessonRecordEntity> &recordList() const { return m_records; }
    double totalHours() const { return m_totalHours; }
    bool isLoading() const { return m_loading; }
    DateRangePickerController &dateRangeController() { return m_rangeController; }

Q_SIGNALS:
    void changed();
    void rangePickerRequested();
    // An export was asked for with no records.
    void noRecords(const QString &title, const QString &message);
    void shareOptionsRequested(const QByteArray &png);
    void shareOptionsCloseRequested();

private:
    // False, with the notice raised, when there is nothing to export.
    bool hasRecordsToExport();

    QString m_memberId;
    QString m_memberName;
    QDateTime m_start;
    QDateTime m_end;
    ExportTypeEnum m_type = ExportTypeEnum::TIME_RANGE;
    int m_count = 10;
    bool m_includeUnSigned = true;
    QList<LessonRecordEntity> m_records;
    double m_totalHours = 0;
    bool m_loading = false;
    // Raised by each load; a reply of an earlier one is dropped.
    int m_generation = 0;
    DateRangePickerController m_rangeController;
};
