/*
 * Lays out consumed-income records as a one-sheet workbook and passes it on to be saved and
 * shared. An export with no records ends early; otherwise the period's bounds become local dates
 * and the building of the workbook is wrapped in a callable, which is saved first and shared only
 * once a path has come back. The formatting helpers supply the texts of cells, title rows and file
 * name, and the locale-dependent ones ask for the current texts at each call.
 */
#include "core/util/consume_income_excel_export.h"

#include "core/app/flavor.h"
#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"
#include "core/util/decimal_round.h"
#include "core/util/icu_date_format.h"
#include "core/util/statistics_number_text.h"
#include "core/util/workbook_export.h"
#include "core/util/xlsx_workbook.h"

#include <QLocale>
#include <exception>

namespace {
// Zero-based: the title rows span seven columns, matching the seven widths and headers in
// workbook().
constexpr lxw_col_t consumeIncomeLastColumn = 6;
} // namespace

QString ConsumeIncomeExcelExport::formatAmount(std::optional<double> value)
{
    return value ? StatisticsNumberText::wholeOrFixed(*value, 2) : QStringLiteral("0");
}

QString ConsumeIncomeExcelExport::formatHour(std::optional<double> value)
{
    return value ? StatisticsNumberText::hours(*value) : QStringLiteral("0");
}

QString ConsumeIncomeExcelExport::formatMoney(double value)
{
    const QString localeName = L()->localeName();
    const QLocale locale(localeName);
    const bool chinese = localeName.startsWith(QLatin1String("zh"));
    QString symbol;
    // The global flavour gives "$" in English and "US$" elsewhere; otherwise Chinese and Japanese
    // get "¥" and other languages "CN¥".
    if (Flavor::isGlobal())
        symbol = localeName.startsWith(QLatin1String("en")) ? QStringLiteral("$") : QStringLiteral("US$");
    else
        symbol = chinese || localeName.startsWith(QLatin1String("ja")) ? QStringLiteral("¥") : QStringLiteral("CN¥");
    // Rounded before the locale formats it, so that halves go away from zero: 1.005 becomes 1.01.
    return locale.toCurrencyString(DecimalRound::halfAwayFromZero(value, 2), symbol, 2);
}

QString ConsumeIncomeExcelExport::formatDate(QDate date)
{
    return IcuDateFormat::formatSkeleton(date.startOfDay(), QStringLiteral("yMd"), L()->localeName());
}

QString ConsumeIncomeExcelExport::formatStartTime(std::optional<qint64> milliseconds)
{
    if (!milliseconds || *milliseconds <= 0)
        return QStringLiteral("-");
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(*milliseconds).toLocalTime();
    const QString localeName = L()->localeName();
    // Date and time are formatted separately and joined by a space, so the date comes first in
    // every locale.
    return IcuDateFormat::formatSkeleton(time, QStringLiteral("yMd"), localeName) + u' '
        + IcuDateFormat::formatSkeleton(time, QStringLiteral("Hm"), localeName);
}

QString ConsumeIncomeExcelExport::fileName(QDate start, QDate end)
{
    // The C locale keeps the digits plain in every language, so a period from 1 to 31 May 2024
    // ends in "_20240501_20240531.xlsx".
    const QLocale c = QLocale::c();
    return L()->statConsumedIncome() + u'_' + c.toString(start, QStringLiteral("yyyyMMdd")) + u'_'
        + c.toString(end, QStringLiteral("yyyyMMdd")) + QStringLiteral(".xlsx");
}

QByteArray ConsumeIncomeExcelExport::workbook(const QList<ConsumeIncomeDetailEntity> &records, QDate start,
    QDate end, double totalAmount, double totalHour)
{
    const auto l = L();
    XlsxWorkbook book;
    lxw_format *title = book.addFormat({.bold = true, .size = 16, .fill = QStringLiteral("#FFF1D6"), .centre = true});
    lxw_format *centred = book.addFormat({.centre = true});
    lxw_format *summary = book.addFormat({.fontColor = QStringLiteral("#92400E"), .centre = true});
    lxw_format *header = book.addFormat({.bold = true, .fill = QStringLiteral("#F5F5F5"), .centre = true});
    lxw_worksheet *sheet = book.addSheet(l->statConsumedIncome());
    XlsxWorkbook::setWidths(sheet, {8, 24, 18, 18, 14, 14, 14});

    // Rows 0 to 2 hold the title, the period and the summary, row 3 stays empty, row 4 holds the
    // headers and the records start at row 5.
    XlsxWorkbook::mergeRow(sheet, 0, consumeIncomeLastColumn, l->excelConsumedIncomeDetail(), title);
    XlsxWorkbook::mergeRow(
        sheet, 1, consumeIncomeLastColumn, l->excelStatisticsPeriod(formatDate(start), formatDate(end)), centred);
    XlsxWorkbook::mergeRow(sheet, 2, consumeIncomeLastColumn,
        l->excelConsumedIncomeSummary(formatMoney(totalAmount), formatHour(totalHour), int(records.size())), summary);

    // Headers, widths and record cells are tied together only by position, so a column added or
    // moved here must change in all three places, and in the last-column constant when their
    // number changes.
    const QStringList headers{l->excelHeaderIndex(), l->excelHeaderCourse(), l->roleStudent(), l->excelHeaderTime(),
        l->excelHeaderConsumedHours(), l->excelHeaderConvertedPrice(), l->statConsumeAmount()};
    for (int column = 0; column < headers.size(); ++column)
        XlsxWorkbook::write(sheet, 4, lxw_col_t(column), headers[column], header);

    int row = 5;
    for (const ConsumeIncomeDetailEntity &record : records) {
        QString course = record.title.value_or(QString());
        // An empty title counts as missing. The member's name then stands in for it, and the
        // general course text is used only when there is no name either.
        if (course.isEmpty())
            course = record.memberName ? *record.memberName : l->aiFieldCourse();
        // The first record is in row 5, so row - 4 numbers the records from 1.
        XlsxWorkbook::write(sheet, row, 0, QString::number(row - 4));
        XlsxWorkbook::write(sheet, row, 1, course);
        XlsxWorkbook::write(sheet, row, 2, record.memberName.value_or(l->statUnknownMember()));
        XlsxWorkbook::write(sheet, row, 3, formatStartTime(record.startTime));
        XlsxWorkbook::write(sheet, row, 4, formatHour(record.reduceHour));
        XlsxWorkbook::write(sheet, row, 5, formatAmount(record.unitPrice));
        XlsxWorkbook::write(sheet, row, 6, formatAmount(record.amount));
        ++row;
    }
    return book.takeBytes();
}

// Callers pass the end before the start, the reverse of workbook() and fileName(); both are
// QDateTime, so the compiler does not notice a swap.
QCoro::Task<void> ConsumeIncomeExcelExport::exportAndShare(QList<ConsumeIncomeDetailEntity> records, QDateTime end,
    QDateTime start, double totalAmount, double totalHour)
{
    if (records.isEmpty()) {
        if (LoadingOverlay *overlay = LoadingOverlay::find())
            overlay->showToast(L()->excelNoConsumedIncome());
        co_return;
    }
    // The calendar day depends on the zone: 20:00 UTC on the 1st is already the 2nd in UTC+8.
    // Sheet and file name use the same two dates.
    const QDate from = start.toLocalTime().date();
    const QDate to = end.toLocalTime().date();
    // Captured by value, so the callable keeps its own records and totals until it is run.
    std::function<QByteArray()> build = [records, from, to, totalAmount, totalHour] {
        return workbook(records, from, to, totalAmount, totalHour);
    };
    co_await saveAndShare(std::move(build), fileName(from, to));
}

QCoro::Task<void> ConsumeIncomeExcelExport::saveAndShare(std::function<QByteArray()> build, QString fileName)
{
    const QString loadingText = L()->excelGenerating();
    const std::optional<QString> path = co_await WorkbookExport::saveBytes(std::move(build), fileName, loadingText);
    // Without a path there is no file to share.
    if (!path)
        co_return;
    // The texts are asked for inside the callback, so the message uses the language current when
    // the failure is reported.
    co_await WorkbookExport::share(*path, fileName, [](const QString &failure) { return L()->excelExportFailed(failure); });
}
