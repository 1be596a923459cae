#include "core/util/student_sign_excel_export.h"

#include "core/l10n/app_localizations.h"
#include "core/util/consume_income_excel_export.h"
#include "core/util/xlsx_workbook.h"

namespace {
void studentSignMerge(lxw_worksheet *sheet, int row, const QString &text, lxw_format *format)
{
    XlsxWorkbook::check(worksheet_merge_range(sheet, lxw_row_t(row), 0, lxw_row_t(row), 7, text.toUtf8().constData(), format));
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
    studentSignMerge(sheet, 0, l->excelStudentUsageDetail(title.isEmpty() ? l->statStudentConsumption() : title),
        book.addFormat({.bold = true, .size = 16, .fill = QStringLiteral("#E8F0FE"), .centre = true}));
    studentSignMerge(sheet, 1, period, book.addFormat({.centre = true}));
    studentSignMerge(sheet, 2,
        l->excelStudentUsageSummary(
            count, attended, count - attended, ConsumeIncomeExcelExport::formatHour(hours), subscription),
        book.addFormat({.fontColor = QStringLiteral("#005DA7"), .centre = true}));
    return 5;
}
