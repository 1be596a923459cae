/*
 * Builds a two-sheet workbook of a period's lessons and attendance and hands it over for saving
 * and sharing. exportAndShare() stops with a toast when there are no lessons; otherwise it wraps
 * workbook() in a closure that ConsumeIncomeExcelExport::saveAndShare() receives with the file
 * name. workbook() fills the lesson sheet and then the attendance sheet, sharing one set of
 * formats. Both sheets find students through membersForLesson(), so they agree on which records
 * belong to a lesson. A lesson without records keeps one row on the first sheet and has none on
 * the second.
 */
#include "core/util/statistics_lesson_excel_export.h"

#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"
#include "core/util/consume_income_excel_export.h"
#include "core/util/hour_number.h"
#include "core/util/xlsx_workbook.h"

#include <QLocale>

namespace {
// Zero-based index of the last column on each sheet, so 7 means eight columns. They set how far
// the title rows are merged and must change together with the headers and widths.
constexpr lxw_col_t statisticsLessonLessonLast = 7;
constexpr lxw_col_t statisticsLessonAttendanceLast = 8;

QString statisticsLessonTime(const QDateTime &time)
{
    // The C locale keeps the digits and layout the same whatever language the system uses.
    return QLocale::c().toString(time.toLocalTime(), QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString statisticsLessonTitle(const NewLessonEntity &lesson)
{
    return lesson.title && !lesson.title->isEmpty() ? *lesson.title : L()->statUnnamedCourse();
}

QString statisticsLessonReason(const StatisticsResponseV3LessonMemberData &record)
{
    // A reason that is absent or not a string reads as empty, so callers have only one such case
    // to handle.
    return record.reason && record.reason->isString() ? record.reason->toString().trimmed() : QString();
}

bool statisticsLessonSigned(const StatisticsResponseV3LessonMemberData &record)
{
    // A missing state counts as not signed in.
    return record.state.value_or(0) == 1;
}

bool statisticsLessonSubscription(const StatisticsResponseV3LessonMemberData &record)
{
    return record.billingType.value_or(0) == 1;
}

// The formats belong to the workbook that created them and must not be used after it is gone.
struct StatisticsLessonFormats {
    lxw_format *title;
    lxw_format *centred;
    lxw_format *summary;
    lxw_format *header;
    lxw_format *middle;
};

// Gathers the rows before writing anything, because the summary with the counts stands above the
// table.
void statisticsLessonWriteAttendanceSheet(XlsxWorkbook &book, const StatisticsLessonFormats &formats,
                                          const QList<NewLessonEntity> &lessons,
                                          const StatisticsLessonExcelExport::Records &records, const QString &period)
{
    const auto l = L();
    lxw_worksheet *sheet = book.addSheet(l->excelAttendanceSheet());
    XlsxWorkbook::setWidths(sheet, {8, 18, 14, 16, 24, 18, 18, 14, 12});
    // Each row points into the caller's lesson list, which must stay unchanged while the rows are
    // used; the record is a copy, since membersForLesson() returns by value.
    QList<std::pair<const NewLessonEntity *, StatisticsResponseV3LessonMemberData>> rows;
    for (const NewLessonEntity &lesson : lessons)
        for (const StatisticsResponseV3LessonMemberData &record :
             StatisticsLessonExcelExport::membersForLesson(lesson, records))
            rows.append({&lesson, record});
    int signedIn = 0, leave = 0, absent = 0;
    for (const auto &[lesson, record] : rows) {
        // Signing in takes precedence over a leftover reason, so each row is counted once at most.
        // Rows matching no branch form the remainder passed last to the summary: 10 rows with 6
        // signed in, 2 on leave and 1 absent leave 1.
        if (statisticsLessonSigned(record))
            ++signedIn;
        else if (statisticsLessonReason(record) == QStringLiteral("请假"))
            ++leave;
        else if (statisticsLessonReason(record) == QStringLiteral("旷课"))
            ++absent;
    }
    const int total = int(rows.size());
    XlsxWorkbook::mergeRow(sheet, 0, statisticsLessonAttendanceLast, l->excelAttendanceDetail(), formats.title);
    XlsxWorkbook::mergeRow(sheet, 1, statisticsLessonAttendanceLast, period, formats.centred);
    XlsxWorkbook::mergeRow(sheet, 2, statisticsLessonAttendanceLast,
                           l->excelAttendanceSummary(total, signedIn, leave, absent, total - signedIn - leave - absent),
                           formats.summary);
    const QStringList headers{l->excelHeaderIndex(), l->roleStudent(), l->excelHeaderAttendance(),
                              l->excelHeaderAbsenceReason(), l->excelHeaderCourse(), l->addLessonStartTime(),
                              l->tableSettingEndTime(), l->memberBillingMethod(), l->commonLessonHour()};
    // Rows count from zero; row 3 stays blank between the summary and the headers.
    for (int column = 0; column < headers.size(); ++column)
        XlsxWorkbook::write(sheet, 4, lxw_col_t(column), headers[column], formats.header);
    // Data starts right below the headers, and the index column is row - 4, so the first row is
    // numbered 1. Moving the table means changing both numbers.
    int row = 5;
    for (const auto &[lesson, record] : rows) {
        const bool signedIn = statisticsLessonSigned(record);
        const bool subscription = statisticsLessonSubscription(record);
        XlsxWorkbook::write(sheet, row, 0, QString::number(row - 4));
        XlsxWorkbook::write(sheet, row, 1, record.memberName.value_or(l->statUnknownMember()));
        XlsxWorkbook::write(sheet, row, 2, signedIn ? l->statAttendedStatus() : l->statUnattended());
        XlsxWorkbook::write(sheet, row, 3,
                            signedIn ? QStringLiteral("-")
                                     : StatisticsLessonExcelExport::reasonLabel(statisticsLessonReason(record)));
        XlsxWorkbook::write(sheet, row, 4, statisticsLessonTitle(*lesson));
        XlsxWorkbook::write(sheet, row, 5, statisticsLessonTime(lesson->startTime));
        XlsxWorkbook::write(sheet, row, 6, statisticsLessonTime(lesson->endTime));
        XlsxWorkbook::write(sheet, row, 7, subscription ? l->excelSubscriptionBilling() : l->commonLessonHour());
        XlsxWorkbook::write(sheet, row, 8,
                            subscription ? QStringLiteral("-") : StatisticsLessonExcelExport::hourText(record.reduceHour));
        ++row;
    }
    // Without data, row - 1 would be the header row itself. With three records row ends at 8, and
    // the filter spans rows 4 to 7.
    if (!rows.isEmpty())
        XlsxWorkbook::autofilter(sheet, 4, 0, row - 1, statisticsLessonAttendanceLast);
}
} // namespace

QList<StatisticsResponseV3LessonMemberData> StatisticsLessonExcelExport::membersForLesson(const NewLessonEntity &lesson,
                                                                                         const Records &records)
{
    if (lesson.id) {
        const auto found = records.constFind(*lesson.id);
        // An empty list under the lesson's own id is treated like a missing one, so the series'
        // records are still tried.
        if (found != records.constEnd() && !found->isEmpty())
            return *found;
    }
    if (lesson.recurrenceId) {
        const auto found = records.constFind(*lesson.recurrenceId);
        if (found != records.constEnd() && !found->isEmpty())
            return *found;
    }
    return {};
}

QString StatisticsLessonExcelExport::reasonLabel(const QString &reason)
{
    const auto l = L();
    // The comparison uses the Chinese words as they stand in the records, not the translated
    // labels, so it works in any display language. An unknown reason is returned unchanged.
    if (reason == QStringLiteral("请假"))
        return l->unsignReasonLeave();
    if (reason == QStringLiteral("旷课"))
        return l->unsignReasonAbsent();
    if (reason.isEmpty() || reason == QStringLiteral("其他"))
        return l->unsignReasonOther();
    return reason;
}

// Differs from reasonLabel() for an empty reason: this gives the plain unattended text, while
// reasonLabel() gives the label for other reasons. The lesson sheet has no reason column, so this
// one cell carries both status and reason.
QString StatisticsLessonExcelExport::attendanceText(const StatisticsResponseV3LessonMemberData &record)
{
    if (statisticsLessonSigned(record))
        return L()->statAttendedStatus();
    const QString reason = statisticsLessonReason(record);
    return reason.isEmpty() ? L()->statUnattended() : reasonLabel(reason);
}

QString StatisticsLessonExcelExport::hourText(std::optional<double> hours)
{
    return HourNumber::wholeOrShortest(hours.value_or(0));
}

QString StatisticsLessonExcelExport::fileName(QDate start, QDate end)
{
    // The dates are written as digits only, so 1 to 31 March 2024 ends the name with
    // _20240301_20240331.xlsx.
    const QLocale c = QLocale::c();
    return L()->excelAllLessonsSheet() + u'_' + c.toString(start, QStringLiteral("yyyyMMdd")) + u'_'
        + c.toString(end, QStringLiteral("yyyyMMdd")) + QStringLiteral(".xlsx");
}

QByteArray StatisticsLessonExcelExport::workbook(const QList<NewLessonEntity> &lessons, const Records &records,
                                                 QDate start, QDate end)
{
    const auto l = L();
    XlsxWorkbook book;
    // The values fill the struct by position: title, centred, summary, header, middle. Reordering
    // the fields without reordering these calls would swap the styles with no compile error.
    const StatisticsLessonFormats formats{
        book.addFormat({.bold = true, .size = 16, .fill = QStringLiteral("#E3F2FD"), .centre = true}),
        book.addFormat({.centre = true}),
        book.addFormat({.fontColor = QStringLiteral("#475569"), .centre = true}),
        book.addFormat({.bold = true, .fill = QStringLiteral("#F5F5F5"), .centre = true}),
        book.addFormat({.middle = true})};
    const QString period = l->excelStatisticsPeriod(ConsumeIncomeExcelExport::formatDate(start),
                                                    ConsumeIncomeExcelExport::formatDate(end));
    lxw_worksheet *sheet = book.addSheet(l->excelAllLessonsSheet());
    XlsxWorkbook::setWidths(sheet, {8, 24, 18, 18, 18, 16, 16, 12});
    XlsxWorkbook::mergeRow(sheet, 0, statisticsLessonLessonLast, l->excelAllLessonsDetail(), formats.title);
    XlsxWorkbook::mergeRow(sheet, 1, statisticsLessonLessonLast, period, formats.centred);
    const QStringList headers{l->excelHeaderIndex(), l->excelHeaderCourse(), l->addLessonStartTime(),
                              l->tableSettingEndTime(), l->roleStudent(), l->excelHeaderAttendance(),
                              l->memberBillingMethod(), l->commonLessonHour()};
    // The headers are in row 3, one higher than on the attendance sheet, because this sheet has no
    // summary line; row 2 stays blank.
    for (int column = 0; column < headers.size(); ++column)
        XlsxWorkbook::write(sheet, 3, lxw_col_t(column), headers[column], formats.header);

    int row = 4;
    int number = 1;
    for (const NewLessonEntity &lesson : lessons) {
        const QList<StatisticsResponseV3LessonMemberData> members = membersForLesson(lesson, records);
        const QStringList lessonCells{QString::number(number), statisticsLessonTitle(lesson),
                                      statisticsLessonTime(lesson.startTime), statisticsLessonTime(lesson.endTime)};
        const int first = row;
        // A lesson without students still takes one row, so it does not vanish from the sheet.
        const qsizetype count = std::max<qsizetype>(members.size(), 1);
        // Both counters advance in the loop header, so the continue below still moves on to the
        // next row.
        for (qsizetype index = 0; index < count; ++index, ++row) {
            for (int column = 0; column < lessonCells.size(); ++column)
                XlsxWorkbook::write(sheet, row, lxw_col_t(column), lessonCells[column]);
            // This check must come before members.at(index), which has no element to return for an
            // empty list.
            if (members.isEmpty()) {
                XlsxWorkbook::write(sheet, row, 4, l->excelNoStudent());
                XlsxWorkbook::write(sheet, row, 5, l->statUnattended());
                XlsxWorkbook::write(sheet, row, 6, QStringLiteral("-"));
                XlsxWorkbook::write(sheet, row, 7, QStringLiteral("-"));
                continue;
            }
            const StatisticsResponseV3LessonMemberData &record = members.at(index);
            const bool subscription = statisticsLessonSubscription(record);
            XlsxWorkbook::write(sheet, row, 4, record.memberName.value_or(l->excelNoStudent()));
            XlsxWorkbook::write(sheet, row, 5, attendanceText(record));
            XlsxWorkbook::write(sheet, row, 6, subscription ? l->excelSubscriptionBilling() : l->commonLessonHour());
            XlsxWorkbook::write(sheet, row, 7, subscription ? QStringLiteral("-") : hourText(record.reduceHour));
        }
        // A merge needs more than one cell, so a single student's row is left as written. With
        // three students starting at row 4, row has reached 7 and each of the four lesson columns
        // is merged over rows 4 to 6.
        if (members.size() > 1)
            for (int column = 0; column < lessonCells.size(); ++column)
                XlsxWorkbook::merge(sheet, first, lxw_col_t(column), row - 1, lxw_col_t(column),
                                    lessonCells[column], formats.middle);
        // Counts lessons, not rows: all students of one lesson share its number, unlike on the
        // attendance sheet.
        ++number;
    }
    // Added second, so it follows the lesson sheet; the bytes are taken only once both sheets are
    // filled.
    statisticsLessonWriteAttendanceSheet(book, formats, lessons, records, period);
    return book.takeBytes();
}

QCoro::Task<void> StatisticsLessonExcelExport::exportAndShare(QList<NewLessonEntity> lessons, Records records,
                                                              QDateTime start, QDateTime end)
{
    if (lessons.isEmpty()) {
        if (LoadingOverlay *overlay = LoadingOverlay::find())
            overlay->showToast(L()->excelNoStatisticsLessons());
        co_return;
    }
    const QDate from = start.date();
    const QDate to = end.date();
    // The closure holds its own copies of the lessons and records, so building the workbook does
    // not depend on this coroutine's variables.
    std::function<QByteArray()> build = [lessons, records, from, to] { return workbook(lessons, records, from, to); };
    auto task = ConsumeIncomeExcelExport::saveAndShare(std::move(build), fileName(from, to));
    co_await std::move(task);
}
