/*
 * Builds a single-sheet workbook of sign-in records under a title block and passes it on for
 * saving and sharing. exportAndShare() shows a toast and stops when there are no records;
 * otherwise it gives ConsumeIncomeExcelExport::saveAndShare() a closure over workbook() and a
 * cleaned file name. Inside workbook(), writeTitle() has to run first: it writes the totals and
 * returns the row where the data begins, from which the header row and the numbering follow.
 */
#include "core/util/student_sign_excel_export.h"

#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"
#include "core/util/consume_income_excel_export.h"
#include "core/util/file_name_cleaner.h"
#include "core/util/xlsx_workbook.h"

#include <QLocale>
#include <QRegularExpression>

namespace {
// Zero-based, so the title rows span eight columns, matching the headers and widths in workbook().
constexpr lxw_col_t studentSignLastColumn = 7;

// Treats an empty text like a missing one, so no cell is left blank for want of a value.
QString studentSignOr(const std::optional<QString> &text, const QString &fallback)
{
    return text && !text->isEmpty() ? *text : fallback;
}
} // namespace

int StudentSignExcelExport::writeTitle(XlsxWorkbook &book, lxw_worksheet *sheet,
    const QList<MemberSignItemEntity> &items, const QString &title, const QString &subTitle, QDate start, QDate end)
{
    const auto l = L();
    int attended = 0;
    int subscription = 0;
    double hours = 0;
    for (const MemberSignItemEntity &item : items) {
        if (item.state.value_or(0) == 1)
            ++attended;
        // Subscription records are counted but add no hours, in line with their rows, which show a
        // no-deduction text. A record without a billing type counts as billed by hours: two
        // records of 1.5 hours and one subscription give 3 hours and 1 subscription.
        if (item.billingType.value_or(0) == 1)
            ++subscription;
        else
            hours += item.reduceHour.value_or(0);
    }
    QString period = l->excelStatisticsPeriod(
        ConsumeIncomeExcelExport::formatDate(start), ConsumeIncomeExcelExport::formatDate(end));
    if (!subTitle.isEmpty())
        period += QStringLiteral(" | ") + subTitle;
    const int count = int(items.size());
    XlsxWorkbook::mergeRow(sheet, 0, studentSignLastColumn,
        l->excelStudentUsageDetail(title.isEmpty() ? l->statStudentConsumption() : title),
        book.addFormat({.bold = true, .size = 16, .fill = QStringLiteral("#E8F0FE"), .centre = true}));
    XlsxWorkbook::mergeRow(sheet, 1, studentSignLastColumn, period, book.addFormat({.centre = true}));
    XlsxWorkbook::mergeRow(sheet, 2, studentSignLastColumn,
        l->excelStudentUsageSummary(
            count, attended, count - attended, ConsumeIncomeExcelExport::formatHour(hours), subscription),
        book.addFormat({.fontColor = QStringLiteral("#005DA7"), .centre = true}));
    // The first data row. The title block fills rows 0 to 2, row 3 stays blank and the headers go
    // in row 4, which the caller gets by subtracting 1.
    return 5;
}

QString StudentSignExcelExport::safeFileName(const QString &title)
{
    static const QRegularExpression refused(QStringLiteral(R"([\\/:*?"<>|\s]+)"));
    QString name = title;
    // Whitespace goes as well as the characters that file systems refuse, so "A/B: May 1" becomes
    // "ABMay1".
    name.remove(refused);
    name = FileNameCleaner::clean(name);
    // Checked after cleaning, since a title made up only of removed characters ends up empty too.
    return name.isEmpty() ? L()->excelDetailFallback() : name;
}

QString StudentSignExcelExport::fileName(const QString &title, QDate start, QDate end)
{
    const QLocale c = QLocale::c();
    return L()->statStudentConsumption() + u'_' + safeFileName(title) + u'_'
        + c.toString(start, QStringLiteral("yyyyMMdd")) + u'_' + c.toString(end, QStringLiteral("yyyyMMdd"))
        + QStringLiteral(".xlsx");
}

// The start time arrives as text holding milliseconds since 1970; "1709280000000" reads 2024-03-01
// 08:00 where local time is UTC. Missing, non-numeric, zero and negative values all give a dash.
QString StudentSignExcelExport::formatStartTime(const std::optional<QString> &startTime)
{
    bool ok = false;
    const qint64 milliseconds = startTime.value_or(QString()).trimmed().toLongLong(&ok);
    if (!ok || milliseconds <= 0)
        return QStringLiteral("-");
    return QLocale::c().toString(QDateTime::fromMSecsSinceEpoch(milliseconds).toLocalTime(),
                                 QStringLiteral("yyyy-MM-dd HH:mm"));
}

QByteArray StudentSignExcelExport::workbook(const QList<MemberSignItemEntity> &records, const QString &title,
    const QString &subTitle, QDate start, QDate end)
{
    const auto l = L();
    XlsxWorkbook book;
    lxw_worksheet *sheet = book.addSheet(l->statStudentConsumption());
    XlsxWorkbook::setWidths(sheet, {8, 20, 28, 20, 14, 16, 14, 28});
    const int headerRow = writeTitle(book, sheet, records, title, subTitle, start, end) - 1;
    lxw_format *header = book.addFormat({.bold = true, .fill = QStringLiteral("#F5F5F5"), .centre = true});
    const QStringList headers{l->excelHeaderIndex(), l->roleStudent(), l->excelHeaderCourse(), l->excelHeaderTime(),
        l->excelHeaderAttendance(), l->memberBillingMethod(), l->excelHeaderHours(), l->excelHeaderNote()};
    for (int column = 0; column < headers.size(); ++column)
        XlsxWorkbook::write(sheet, headerRow, lxw_col_t(column), headers[column], header);
    int row = headerRow + 1;
    for (const MemberSignItemEntity &record : records) {
        const bool subscription = record.billingType.value_or(0) == 1;
        // Numbering follows from the header row, so the first record, in row 5, gets 5 - 4 = 1.
        XlsxWorkbook::write(sheet, row, 0, QString::number(row - headerRow));
        XlsxWorkbook::write(sheet, row, 1, studentSignOr(record.memberName, l->statUnknownMember()));
        XlsxWorkbook::write(sheet, row, 2, studentSignOr(record.title, l->excelUnknownLesson()));
        XlsxWorkbook::write(sheet, row, 3, formatStartTime(record.startTime));
        XlsxWorkbook::write(
            sheet, row, 4, record.state.value_or(0) == 1 ? l->statAttendedStatus() : l->statUnattended());
        XlsxWorkbook::write(sheet, row, 5, subscription ? l->excelSubscriptionBilling() : l->commonLessonHour());
        XlsxWorkbook::write(sheet, row, 6,
            subscription ? l->lessonBillingNoDeduction() : ConsumeIncomeExcelExport::formatHour(record.reduceHour));
        XlsxWorkbook::write(sheet, row, 7, studentSignOr(record.reason, QStringLiteral("-")));
        ++row;
    }
    return book.takeBytes();
}

QCoro::Task<void> StudentSignExcelExport::exportAndShare(QString title, QString subTitle, QDateTime start,
    QDateTime end, QList<MemberSignItemEntity> records)
{
    if (records.isEmpty()) {
        if (LoadingOverlay *overlay = LoadingOverlay::find())
            overlay->showToast(L()->excelNoStudentUsage());
        co_return;
    }
    const QDate from = start.date();
    const QDate to = end.date();
    // The closure owns copies of everything workbook() needs, so it does not rely on this
    // coroutine's variables.
    std::function<QByteArray()> build = [records, title, subTitle, from, to] {
        return workbook(records, title, subTitle, from, to);
    };
    auto task = ConsumeIncomeExcelExport::saveAndShare(std::move(build), fileName(title, from, to));
    co_await std::move(task);
}
