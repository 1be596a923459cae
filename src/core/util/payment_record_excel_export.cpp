/*
 * Builds an Excel sheet from payment records and passes it on for saving and sharing.
 * exportAndShare() stops early on an empty list; otherwise it wraps workbook() in a closure and
 * hands that, with the file name, to ConsumeIncomeExcelExport. workbook() sums the records first,
 * because the totals stand above the table, then writes the rows in the order given. The title is
 * cleaned separately for the sheet name and the file name, as the two refuse different characters.
 */
#include "core/util/payment_record_excel_export.h"

#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"
#include "core/util/consume_income_excel_export.h"
#include "core/util/file_name_cleaner.h"
#include "core/util/xlsx_workbook.h"

#include <QLocale>
#include <QRegularExpression>

namespace {
// Zero-based, so the table has eight columns. The merged rows reach to this column; change it
// together with the widths, the headers and the cells of each row.
constexpr lxw_col_t paymentRecordLastColumn = 7;
} // namespace

QString PaymentRecordExcelExport::typeText(std::optional<double> lessonHour)
{
    // Unknown hours leave the type blank; zero takes the same label as a negative number.
    if (!lessonHour)
        return QString();
    return *lessonHour > 0 ? L()->statRenew() : L()->statRefund();
}

QString PaymentRecordExcelExport::safeSheetName(const QString &title)
{
    // The workbook format refuses these in sheet names, and a name that starts or ends with an
    // apostrophe; the title row keeps the title as given.
    static const QRegularExpression refused(QStringLiteral(R"([\[\]:*?/\\])"));
    QString name = title;
    name.remove(refused);
    // Leading apostrophes go before the cut to 31 characters, the longest sheet name Excel takes,
    // and trailing ones after it, because the cut can leave one at the end: if character 31 is an
    // apostrophe, the name ends up with 30 or fewer.
    while (name.startsWith(u'\''))
        name.remove(0, 1);
    name = name.left(31);
    while (name.endsWith(u'\''))
        name.chop(1);
    return name.isEmpty() ? L()->excelIncomeDetailFallback() : name;
}

QString PaymentRecordExcelExport::safeFileName(const QString &title)
{
    static const QRegularExpression refused(QStringLiteral(R"([\\/:*?"<>|])"));
    QString name = title.isEmpty() ? L()->excelIncomeDetailFallback() : title;
    name.remove(refused);
    return FileNameCleaner::clean(name);
}

QString PaymentRecordExcelExport::fileName(const QString &title, QDate start, QDate end)
{
    // The C locale keeps the digits Western whatever language the app runs in.
    const QLocale c = QLocale::c();
    return safeFileName(title) + u'_' + c.toString(start, QStringLiteral("yyyyMMdd")) + u'_'
        + c.toString(end, QStringLiteral("yyyyMMdd")) + QStringLiteral(".xlsx");
}

QByteArray PaymentRecordExcelExport::workbook(const QList<PaymentRecordEntity> &records, const QString &title,
    const QString &subTitle, QDate start, QDate end)
{
    const auto l = L();
    XlsxWorkbook book;
    lxw_format *titleFormat
        = book.addFormat({.bold = true, .size = 16, .fill = QStringLiteral("#E3F2FD"), .centre = true});
    lxw_format *centred = book.addFormat({.centre = true});
    lxw_format *summary = book.addFormat({.fontColor = QStringLiteral("#475569"), .centre = true});
    lxw_format *header = book.addFormat({.bold = true, .fill = QStringLiteral("#F5F5F5"), .centre = true});
    lxw_worksheet *sheet = book.addSheet(safeSheetName(title));
    XlsxWorkbook::setWidths(sheet, {8, 14, 18, 14, 14, 20, 20, 30});

    // The sums are signed and a missing value adds 0: records of 10 and -2 hours total 8.
    double amount = 0;
    double hours = 0;
    for (const PaymentRecordEntity &record : records) {
        amount += record.price.value_or(0);
        hours += record.lessonHour.value_or(0);
    }
    // A given subtitle replaces the date range in the sheet only; the file name still uses both
    // dates.
    const QString period = !subTitle.isEmpty() ? subTitle
                                               : ConsumeIncomeExcelExport::formatDate(start) + l->commonDateRangeTo()
            + ConsumeIncomeExcelExport::formatDate(end);
    XlsxWorkbook::mergeRow(sheet, 0, paymentRecordLastColumn, l->excelStudentUsageDetail(title), titleFormat);
    XlsxWorkbook::mergeRow(sheet, 1, paymentRecordLastColumn, l->excelTimeRangeLabel(period), centred);
    XlsxWorkbook::mergeRow(sheet, 2, paymentRecordLastColumn,
        l->excelRecordSummary(int(records.size()), ConsumeIncomeExcelExport::formatMoney(amount),
            ConsumeIncomeExcelExport::formatAmount(hours)),
        summary);

    // The order must match the column numbers written for each record below.
    const QStringList headers{l->excelHeaderIndex(), l->excelHeaderType(), l->roleStudent(), l->commonLessonHour(),
        l->excelHeaderAmount(), l->excelHeaderTime(), l->excelHeaderNumber(), l->excelHeaderNote()};
    for (int column = 0; column < headers.size(); ++column)
        XlsxWorkbook::write(sheet, 4, lxw_col_t(column), headers[column], header);

    // Rows count from 0: the merged lines fill 0 to 2, row 3 stays blank and the header is in row
    // 4.
    int row = 5;
    for (const PaymentRecordEntity &record : records) {
        // Numbers the records from 1: the first is in row 5, the third in row 7 and shows 3.
        XlsxWorkbook::write(sheet, row, 0, QString::number(row - 4));
        XlsxWorkbook::write(sheet, row, 1, typeText(record.lessonHour));
        XlsxWorkbook::write(sheet, row, 2, record.name.value_or(QString()));
        XlsxWorkbook::write(sheet, row, 3, ConsumeIncomeExcelExport::formatAmount(record.lessonHour));
        XlsxWorkbook::write(sheet, row, 4, ConsumeIncomeExcelExport::formatAmount(record.price));
        XlsxWorkbook::write(sheet, row, 5, record.createDate.value_or(QString()));
        XlsxWorkbook::write(sheet, row, 6, record.id.value_or(QString()));
        XlsxWorkbook::write(sheet, row, 7, record.remark.value_or(QString()));
        ++row;
    }
    return book.takeBytes();
}

QCoro::Task<void> PaymentRecordExcelExport::exportAndShare(
    QList<PaymentRecordEntity> records, QString title, QString subTitle, QDate start, QDate end)
{
    if (records.isEmpty()) {
        if (LoadingOverlay *overlay = LoadingOverlay::find())
            overlay->showToast(L()->excelNoNamedRecords(title));
        co_return;
    }
    // Captures copies, so the closure does not depend on this coroutine's parameters, and the
    // title is still there for the file name below.
    std::function<QByteArray()> build = [records, title, subTitle, start, end] {
        return workbook(records, title, subTitle, start, end);
    };
    co_await ConsumeIncomeExcelExport::saveAndShare(std::move(build), fileName(title, start, end));
}
