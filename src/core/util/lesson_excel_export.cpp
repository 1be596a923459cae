/*
 * Lays a student's lesson records out on one worksheet and returns the workbook as bytes, or
 * passes it to WorkbookExport to be saved and shared. Both ways go through lessonExcelBook, so the
 * bytes and the saved file have the same layout. From the top that is four merged heading rows, a
 * gap, the column headers, a row per record, a gap and a merged summary. The file name is made
 * separately from the cleaned student name and the range's days.
 */
#include "core/util/lesson_excel_export.h"

#include "core/l10n/app_localizations.h"
#include "core/util/console.h"
#include "core/util/file_name_cleaner.h"
#include "core/util/workbook_export.h"
#include "core/util/xlsx_workbook.h"

#include <QLocale>
#include <functional>
#include <memory>

namespace {
// Counted from zero, so the sheet has six columns; the width list, the header list and the cells
// written per record have to agree with it.
constexpr lxw_col_t lessonExcelLastColumn = 5;

// A record without a state counts as 0 and, like an unknown number, reads as unsigned.
QString lessonExcelState(const std::optional<int> &state)
{
    const auto l = L();
    switch (state.value_or(0)) {
    case 1:
        return l->excelStateSigned();
    case 2:
        return l->lessonStateCanceled();
    case 3:
        return l->excelStateLeave();
    default:
        return l->excelStateUnsigned();
    }
}

// Local time with the day written once, as in "03-31 09:00 - 10:30"; if either end is missing the
// cell stays empty.
QString lessonExcelTime(const LessonRecordEntity &record)
{
    if (!record.startTime || !record.endTime)
        return {};
    return record.startTime->toLocalTime().toString(QStringLiteral("MM-dd HH:mm")) + QStringLiteral(" - ")
        + record.endTime->toLocalTime().toString(QStringLiteral("HH:mm"));
}

QString lessonExcelTitle(const LessonRecordEntity &record)
{
    // Only an absent title gets the placeholder; a title that is present but empty is written as
    // it is.
    return record.title ? *record.title : L()->excelNoTitle();
}

// Characters that no common file system takes in a name.
bool lessonExcelUnsafe(QChar c)
{
    // "/" is not listed because FileNameCleaner::clean has already taken it out before this test
    // runs.
    return QStringLiteral("\\:*?\"<>|").contains(c);
}

std::shared_ptr<XlsxWorkbook> lessonExcelBook(const LessonExportData &data)
{
    const auto l = L();
    auto book = std::make_shared<XlsxWorkbook>();
    lxw_format *title = book->addFormat({.bold = true, .size = 16, .fill = QStringLiteral("#E3F2FD"), .centre = true});
    lxw_format *range = book->addFormat({.size = 12, .centre = true});
    lxw_format *hours = book->addFormat({.bold = true, .size = 12, .centre = true});
    lxw_format *time = book->addFormat({.size = 10, .fontColor = QStringLiteral("#666666"), .centre = true});
    lxw_format *header = book->addFormat({.bold = true, .fill = QStringLiteral("#F5F5F5"), .centre = true});
    lxw_format *signedState = book->addFormat({.fontColor = QStringLiteral("#4CAF50")});
    lxw_format *otherState = book->addFormat({.fontColor = QStringLiteral("#FF9800")});
    lxw_format *summary = book->addFormat({.bold = true, .fill = QStringLiteral("#E8F5E8"), .centre = true});

    lxw_worksheet *sheet = book->addSheet(l->excelSheetName());
    XlsxWorkbook::setWidths(sheet, {15, 25, 20, 15, 15, 30});

    // Used in the third heading row and again in the summary, so the two totals cannot differ.
    const QString hoursText = data.getTotalLessonHoursString();
    XlsxWorkbook::mergeRow(sheet, 0, lessonExcelLastColumn, l->excelTitle(data.memberName), title);
    XlsxWorkbook::mergeRow(sheet, 1, lessonExcelLastColumn, l->excelTimeRangeLabel(data.getTimeRangeString()), range);
    XlsxWorkbook::mergeRow(sheet, 2, lessonExcelLastColumn, hoursText, hours);
    XlsxWorkbook::mergeRow(sheet, 3, lessonExcelLastColumn, l->excelExportTimeLabel(data.getExportTimeString()), time);

    const QStringList headers{l->excelHeaderIndex(), l->excelHeaderTitle(), l->excelHeaderTime(),
        l->excelHeaderState(), l->excelHeaderHours(), l->excelHeaderNote()};
    // Row index 5 leaves index 4 empty between the merged headings (0 to 3) and the table.
    for (int column = 0; column < headers.size(); ++column)
        XlsxWorkbook::write(sheet, 5, lxw_col_t(column), headers[column], header);

    const qsizetype n = data.records.size();
    Console::line(QStringLiteral("导出Excel - 课程总数: ") + QString::number(n));
    if (n > 0)
        Console::line(QStringLiteral("导出Excel - 第一条课程: ") + data.records.first().title.value_or(QStringLiteral("null")));
    Console::line(QStringLiteral("开始添加数据行，起始行号: 7"));
    for (qsizetype i = 0; i < n; ++i) {
        const LessonRecordEntity &record = data.records[i];
        // The row as a spreadsheet shows it, counted from one, for the log; r below is the same
        // row counted from zero for the writer. The first record is row 7, index 6, right under
        // the headers.
        const int row = int(i) + 7;
        Console::line(QStringLiteral("添加第") + QString::number(i + 1) + QStringLiteral("条数据到行号: ")
            + QString::number(row) + QStringLiteral(", 课程: ") + record.title.value_or(QStringLiteral("null")));
        // Comparing the optional itself makes a record without a state unsigned, in line with
        // lessonExcelState.
        const bool isSigned = record.state == 1;
        const int r = row - 1;
        XlsxWorkbook::write(sheet, r, 0, QString::number(i + 1), nullptr);
        XlsxWorkbook::write(sheet, r, 1, lessonExcelTitle(record), nullptr);
        XlsxWorkbook::write(sheet, r, 2, lessonExcelTime(record), nullptr);
        XlsxWorkbook::write(sheet, r, 3, lessonExcelState(record.state), isSigned ? signedState : otherState);
        // A lesson that is not signed shows zero hours whatever the record holds. A signed one
        // under a subscription shows the period text in place of a figure.
        const QString hours = !isSigned                 ? l->excelHoursZero()
                              : record.isSubscription() ? l->subPeriodDefault()
                                                        : l->excelHoursValue(record.reduceHourText());
        XlsxWorkbook::write(sheet, r, 4, hours, nullptr);
        // The reason is written only for lessons that are not signed; a signed one keeps an empty
        // note even if a reason is stored.
        XlsxWorkbook::write(sheet, r, 5,
            !isSigned && record.reason ? l->recReasonPrefix(*record.reason) : QString(), nullptr);
    }
    Console::line(QStringLiteral("数据行添加完成，下一行号: ") + QString::number(n + 7));
    // Counted from zero, n + 7 leaves one empty row under the table: with 3 records the last is at
    // index 8 and the summary at index 10.
    XlsxWorkbook::mergeRow(sheet, int(n) + 7, lessonExcelLastColumn,
        l->excelSummary(int(n), data.getCompletedLessonsCount(), data.getIncompleteLessonsCount(), hoursText),
        summary);
    return book;
}
} // namespace

QByteArray LessonExcelExport::workbook(const LessonExportData &data)
{
    return lessonExcelBook(data)->takeBytes();
}

QString LessonExcelExport::fileBaseName(const LessonExportData &data)
{
    // Letters of any script stay, so two students' workbooks of the same days keep apart.
    QString name;
    // The cleaner works on the whole trimmed name first; this loop then drops the further
    // characters that lessonExcelUnsafe lists.
    for (const QChar c : FileNameCleaner::clean(data.memberName.trimmed()))
        if (!lessonExcelUnsafe(c))
            name.append(c);
    // The C locale keeps the dates in plain ASCII digits whatever language the app runs in.
    const QLocale c = QLocale::c();
    const QString start = c.toString(data.startDate.date(), QStringLiteral("yyyyMMdd"));
    const QString end = c.toString(data.endDate.date(), QStringLiteral("yyyyMMdd"));
    QString fileName = name + u'_' + start;
    // A range within one day names it once: "Ann_20250301_..." against "Ann_20250301_20250307_..."
    // for a week.
    if (end != start)
        fileName += u'_' + end;
    return fileName + u'_' + L()->exportFileNameSuffix();
}

QString LessonExcelExport::fileName(const LessonExportData &data)
{
    return fileBaseName(data) + QStringLiteral(".xlsx");
}

QCoro::Task<std::optional<QString>> LessonExcelExport::exportToExcel(LessonExportData data)
{
    // The closure carries its own copy of the records, so building the book does not depend on
    // this coroutine's parameter.
    std::function<std::shared_ptr<XlsxWorkbook>()> fill = [data] { return lessonExcelBook(data); };
    const std::optional<QString> path
        = co_await WorkbookExport::save(std::move(fill), fileName(data), L()->excelGenerating());
    co_return path;
}

QCoro::Task<void> LessonExcelExport::shareExcelFile(QString path, QString text)
{
    co_await WorkbookExport::share(path, text, [](const QString &failure) { return L()->memberShareFailed(failure); });
}
