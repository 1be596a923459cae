/*
 * Loads a student's lesson records for a chosen selection and hands them to the image or Excel
 * export. Changing the type, the count or the unsigned option announces the change and starts a
 * load; its result replaces the records and the hour total together. Both exports work on the
 * snapshot that exportData() builds from the current state, and refuse when there are no records.
 * Signals carry results and notices to the page.
 */
#include "ui/export/export_lesson_logic.h"

#include "core/http/api_exception.h"
#include "core/http/page_request.h"
#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"
#include "core/service/member_lesson_service.h"
#include "core/util/console.h"
#include "core/util/date_time_util.h"
#include "core/util/lesson_excel_export.h"
#include "ui/export/lesson_image_export.h"

#include <QPointer>
#include <algorithm>
#include <memory>
#include <exception>

ExportLessonLogic::ExportLessonLogic(QObject *parent)
    : QObject(parent)
    , m_start(QDateTime::currentDateTime().addSecs(-2592000))
    , m_end(QDateTime::currentDateTime())
{
}

void ExportLessonLogic::onInit(const QVariantMap &arguments)
{
    m_memberId = arguments.value(QStringLiteral("memberId")).toString();
    m_memberName = arguments.value(QStringLiteral("memberName")).toString();
    const QDateTime start = arguments.value(QStringLiteral("startDateTime")).toDateTime();
    const QDateTime end = arguments.value(QStringLiteral("endDateTime")).toDateTime();
    // A missing or unreadable date is not valid and leaves the default in place.
    if (start.isValid())
        m_start = start;
    if (end.isValid())
        m_end = end;
    loadLessonData();
}

QJsonObject ExportLessonLogic::requestBody() const
{
    QJsonObject body{{QStringLiteral("memberId"), m_memberId}};
    if (m_type == ExportTypeEnum::TIME_RANGE) {
        // The range is widened to whole days: from 3 May 15:00 to 5 May 09:00 is sent as the start
        // of 3 May to the end of 5 May.
        body.insert(QStringLiteral("startDateTime"), m_start.date().startOfDay().toMSecsSinceEpoch());
        body.insert(QStringLiteral("endDateTime"), DateTimeUtil::getEndOfDay(m_end).toMSecsSinceEpoch());
    } else {
        body.insert(QStringLiteral("count"), m_count);
    }
    // The key is left out when unsigned lessons are wanted too.
    if (!m_includeUnSigned)
        body.insert(QStringLiteral("signStates"), 1);
    return body;
}

QCoro::Task<void> ExportLessonLogic::loadLessonData()
{
    if (m_memberId.isEmpty())
        co_return;
    QPointer<ExportLessonLogic> self(this);
    // Each load takes the next number. If load 2 starts while load 1 is waiting, the answer to 1
    // finds a different number below and is dropped, so a slow old answer cannot replace a newer
    // one.
    const int generation = ++m_generation;
    m_loading = true;
    Q_EMIT changed();
    QList<LessonRecordEntity> records;
    std::shared_ptr<ApiException> apiFailure;
    QString failure;
    bool failed = false;
    try {
        records = co_await MemberLessonService::recordsForExport(requestBody());
    } catch (const ApiException &error) {
        // The caught object ends with the handler, so a copy is kept until it is known that this
        // load still counts.
        apiFailure = error.clone();
        failure = error.msg().value_or(QString());
        failed = true;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
        failed = true;
    }
    if (!self || generation != m_generation)
        co_return;
    m_loading = false;
    if (failed) {
        Console::line(QStringLiteral("加载课程数据失败: ") + failure);
        // Records of an earlier selection would be exported under this one's heading.
        m_records.clear();
        m_totalHours = 0;
        if (apiFailure)
            PageRequest::handleException(*apiFailure);
        else if (LoadingOverlay *overlay = LoadingOverlay::find())
            overlay->showError(failure.isEmpty() ? L()->errorUnknown() : failure);
    } else {
        m_records = records;
        m_totalHours = 0;
        // A lesson billed by a plan deducts no hours, as the student's records show it.
        for (const LessonRecordEntity &record : std::as_const(m_records))
            if (record.deductsHours())
                m_totalHours += record.reduceHour.value_or(0);
    }
    Q_EMIT changed();
}

void ExportLessonLogic::changeExportType(ExportTypeEnum type)
{
    m_type = type;
    Q_EMIT changed();
    loadLessonData();
}

void ExportLessonLogic::changeExportCount(int count)
{
    m_count = count;
    Q_EMIT changed();
    loadLessonData();
}

void ExportLessonLogic::changeIncludeUnSigned(bool include)
{
    m_includeUnSigned = include;
    Q_EMIT changed();
    loadLessonData();
}

// Only stores the range and does not load; confirmPickedRange() adds the load.
void ExportLessonLogic::setTimeRange(const QDateTime &start, const QDateTime &end)
{
    m_start = start;
    m_end = end;
    Q_EMIT changed();
}

void ExportLessonLogic::confirmPickedRange()
{
    const std::optional<QDate> first = m_rangeController.rangeStart;
    if (!first)
        return;
    // With only one day picked, the range starts and ends on it.
    const QDate last = m_rangeController.rangeEnd.value_or(*first);
    setTimeRange(first->startOfDay(), last.startOfDay());
    loadLessonData();
}

int ExportLessonLogic::customCountOf(const QString &text)
{
    const QString trimmed = text.trimmed();
    // An empty text means 10. Text that is no number gives 0, which the clamp raises to 1; 250
    // comes down to 100.
    const int value = trimmed.isEmpty() ? 10 : trimmed.toInt();
    return std::clamp(value, 1, 100);
}

QString ExportLessonLogic::getTimeRangeString() const
{
    return exportData().getTimeRangeString();
}

int ExportLessonLogic::getCompletedLessonsCount() const
{
    return int(std::count_if(m_records.cbegin(), m_records.cend(),
        [](const LessonRecordEntity &record) { return record.state == 1; }));
}

LessonExportData ExportLessonLogic::exportData() const
{
    return LessonExportData(m_start, m_end, m_memberName, m_records, m_totalHours, QDateTime::currentDateTime(),
        m_type, m_count);
}

bool ExportLessonLogic::hasRecordsToExport()
{
    if (!m_records.isEmpty())
        return true;
    Q_EMIT noRecords(L()->commonNotice(), L()->exportNoLessons());
    return false;
}

QCoro::Task<void> ExportLessonLogic::exportToImage()
{
    if (!hasRecordsToExport())
        co_return;
    QPointer<ExportLessonLogic> self(this);
    const std::optional<QByteArray> png = co_await LessonImageExport::exportToImage(exportData());
    if (self && png)
        Q_EMIT shareOptionsRequested(*png);
}

QCoro::Task<void> ExportLessonLogic::exportToExcel()
{
    if (!hasRecordsToExport())
        co_return;
    // Copied before the wait, because no member is used after it; the export can finish even if
    // this object is gone.
    const QString name = m_memberName;
    const std::optional<QString> path = co_await LessonExcelExport::exportToExcel(exportData());
    if (!path)
        co_return;
    const QString text = name + u'_' + L()->exportFileNameSuffix() + u'_'
        + QString::number(QDateTime::currentMSecsSinceEpoch()) + QStringLiteral(".xlsx");
    co_await LessonExcelExport::shareExcelFile(*path, text);
}

void ExportLessonLogic::shareToWeChat()
{
    Q_EMIT shareOptionsCloseRequested();
    if (LoadingOverlay *overlay = LoadingOverlay::find())
        overlay->showToast(QStringLiteral("电脑版暂不支持微信分享，可保存图片后自行发送"));
}

// The image is taken by value, so it lives in the coroutine and does not depend on the caller
// during the wait.
QCoro::Task<void> ExportLessonLogic::saveImage(QByteArray png)
{
    Q_EMIT shareOptionsCloseRequested();
    QString name = LessonExcelExport::fileBaseName(exportData());
    co_await LessonImageExport::saveImageToGallery(std::move(png), std::move(name));
}
#include "moc_export_lesson_logic.cpp"
