/*
 * Draws lessons as a timetable workbook, with a title row and then one block for each week: a date
 * band, a weekday header and a row for each start time. The row writers take the row to start at
 * and give back the next one, which is how blocks are stacked. weekBook and monthBook build the
 * workbook; it is then either taken as bytes or built through a callback given to
 * WorkbookExport::save. Sharing runs the export first and continues only with the path it gives.
 */
#include "core/util/schedule_excel_export.h"

#include "core/l10n/app_localizations.h"
#include "core/util/icu_date_format.h"
#include "core/util/workbook_export.h"
#include "core/util/xlsx_workbook.h"

#include <QHash>
#include <QLocale>
#include <algorithm>

namespace {
const QString scheduleExcelBorder = QStringLiteral("#E5E8EC");
// Column 0 holds the clock and columns 1 to 7 hold Monday to Sunday, so QDate's dayOfWeek doubles
// as the column number.
constexpr lxw_col_t scheduleExcelLastColumn = 7;

// The lxw formats belong to the workbook that made them. Make one set for each book, use it only
// on that book's sheets and do not free the pointers.
struct ScheduleExcelFormats {
    explicit ScheduleExcelFormats(XlsxWorkbook &book)
        : title(book.addFormat({.bold = true, .size = 15, .fontColor = QStringLiteral("#FFFFFF"),
              .fill = QStringLiteral("#2563EB"), .centre = true, .middle = true}))
        , week(book.addFormat({.bold = true, .size = 11, .fontColor = QStringLiteral("#2563EB"),
              .fill = QStringLiteral("#EFF4FF"), .centre = true, .middle = true}))
        , header(book.addFormat({.bold = true, .size = 11, .fontColor = QStringLiteral("#0F172A"),
              .fill = QStringLiteral("#E5EFFE"), .wrap = true, .centre = true, .middle = true,
              .border = scheduleExcelBorder}))
        , time(book.addFormat({.bold = true, .size = 11, .fontColor = QStringLiteral("#475569"),
              .fill = QStringLiteral("#F1F5F9"), .centre = true, .middle = true,
              .border = scheduleExcelBorder}))
        , lesson(book.addFormat(
              {.size = 10, .wrap = true, .centre = true, .middle = true, .border = scheduleExcelBorder}))
        , emptyDay(book.addFormat({.border = scheduleExcelBorder}))
        , emptyWeek(book.addFormat(
              {.fontColor = QStringLiteral("#94A3B8"), .centre = true, .border = scheduleExcelBorder}))
    {
    }

    lxw_format *title;
    lxw_format *week;
    lxw_format *header;
    lxw_format *time;
    lxw_format *lesson;
    lxw_format *emptyDay;
    lxw_format *emptyWeek;
};

// The skeleton only names the wanted fields, such as "yMMMd"; their order and punctuation come
// from the locale.
QString scheduleExcelSkeleton(QDate date, const char *skeleton)
{
    return IcuDateFormat::formatSkeleton(date.startOfDay(), QLatin1String(skeleton), L()->localeName());
}

// The two-digit, 24-hour local form is more than display text: it is also part of the cell key and
// is read back by position in scheduleExcelMinutes.
QString scheduleExcelClock(const QDateTime &time)
{
    return time.toLocalTime().toString(QStringLiteral("HH:mm"));
}

int scheduleExcelMinutes(const QString &clock)
{
    // Relies on the fixed "HH:mm" layout: "09:30" gives 9 * 60 + 30 = 570.
    return clock.left(2).toInt() * 60 + clock.mid(3, 2).toInt();
}

QString scheduleExcelCellText(const NewLessonEntity &lesson)
{
    // An absent title and an empty one get the same placeholder. The optional is dereferenced only
    // after value_or has given a non-empty text, so it holds a value there.
    const QString title = lesson.title.value_or(QString()).isEmpty() ? L()->excelNoTitle() : *lesson.title;
    return title + u'\n' + scheduleExcelClock(lesson.startTime) + u'-' + scheduleExcelClock(lesson.endTime);
}

QString scheduleExcelTitleOr(const QString &title)
{
    return title.isEmpty() ? L()->shareMyScheduleTitle() : title;
}

lxw_worksheet *scheduleExcelSheet(XlsxWorkbook &book)
{
    lxw_worksheet *sheet = book.addSheet(L()->scheduleExcelSheet());
    XlsxWorkbook::setColumnWidth(sheet, 0, 0, 12);
    XlsxWorkbook::setColumnWidth(sheet, 1, scheduleExcelLastColumn, 18);
    return sheet;
}

// Gives the next row, 2.
int scheduleExcelWriteTitle(lxw_worksheet *sheet, const ScheduleExcelFormats &formats, const QString &text)
{
    XlsxWorkbook::mergeRow(sheet, 0, scheduleExcelLastColumn, text, formats.title);
    XlsxWorkbook::setRowHeight(sheet, 0, 28);
    // Rows count from 0: the title fills row 0, and the first block starts at index 1, the sheet's
    // second row.
    return 1;
}

// One week block from row `first` (0-based); gives the row after it.
int scheduleExcelWriteWeekGrid(lxw_worksheet *sheet, const ScheduleExcelFormats &formats, int first,
    const QList<NewLessonEntity> &lessons, QDate weekStart)
{
    // Takes the lessons as given, without checking that they fall in the week at weekStart:
    // columns come from the weekday alone, so the caller must pass only that week's lessons.
    const auto l = L();
    XlsxWorkbook::mergeRow(sheet, first, scheduleExcelLastColumn,
        scheduleExcelSkeleton(weekStart, "yMMMd") + l->commonDateRangeTo()
            + scheduleExcelSkeleton(weekStart.addDays(6), "yMMMd"),
        formats.week);
    // Names start at Monday while the dates below count from weekStart, so the two agree only when
    // weekStart is a Monday.
    const QStringList weekdays{l->weekdayMon(), l->weekdayTue(), l->weekdayWed(), l->weekdayThu(),
        l->weekdayFri(), l->weekdaySat(), l->weekdaySun()};
    XlsxWorkbook::write(sheet, first + 1, 0, l->excelHeaderTime(), formats.header);
    for (int day = 0; day < 7; ++day)
        XlsxWorkbook::write(sheet, first + 1, lxw_col_t(day + 1),
            weekdays[day] + u'\n' + scheduleExcelSkeleton(weekStart.addDays(day), "Md"), formats.header);
    XlsxWorkbook::setRowHeight(sheet, first + 1, 30);

    // First pass: collect the distinct start times and group the cell texts under clock and
    // weekday. A lesson on Wednesday at 09:00 goes under "09:00#3", and lessons sharing a key keep
    // their order in the list.
    QStringList clocks;
    QHash<QString, QStringList> cells;
    for (const NewLessonEntity &lesson : lessons) {
        const QString clock = scheduleExcelClock(lesson.startTime);
        if (!clocks.contains(clock))
            clocks << clock;
        // Local time here as in the clock; otherwise a lesson near midnight could pair one day's
        // column with another day's hour.
        const int weekday = lesson.startTime.toLocalTime().date().dayOfWeek();
        cells[clock + u'#' + QString::number(weekday)] << scheduleExcelCellText(lesson);
    }
    // Without lessons the block is three rows: date band, header and one merged notice.
    if (clocks.isEmpty()) {
        XlsxWorkbook::mergeRow(
            sheet, first + 2, scheduleExcelLastColumn, l->scheduleExcelEmptyWeek(), formats.emptyWeek);
        return first + 3;
    }
    // The clocks were gathered in lesson order, which need not be the order of the day.
    std::stable_sort(clocks.begin(), clocks.end(),
        [](const QString &a, const QString &b) { return scheduleExcelMinutes(a) < scheduleExcelMinutes(b); });
    int row = first + 2;
    for (const QString &clock : std::as_const(clocks)) {
        XlsxWorkbook::write(sheet, row, 0, clock, formats.time);
        for (int weekday = 1; weekday <= 7; ++weekday) {
            // value gives an empty list for a missing key and, unlike operator[], does not add the
            // key.
            const QStringList texts = cells.value(clock + u'#' + QString::number(weekday));
            if (texts.isEmpty())
                XlsxWorkbook::writeBlank(sheet, row, lxw_col_t(weekday), formats.emptyDay);
            else
                XlsxWorkbook::write(
                    sheet, row, lxw_col_t(weekday), texts.join(QStringLiteral("\n──\n")), formats.lesson);
        }
        XlsxWorkbook::setRowHeight(sheet, row, 38);
        ++row;
    }
    return row;
}

QString scheduleExcelPrefix()
{
    return L()->scheduleExcelFileName() + u'_';
}
} // namespace

QString ScheduleExcelExport::weekName(QDate weekStart)
{
    // The C locale keeps plain digits in the name whatever the app's language. A week starting on
    // 4 March 2024 ends the name with "20240304-20240310".
    const QLocale c = QLocale::c();
    return scheduleExcelPrefix() + c.toString(weekStart, QStringLiteral("yyyyMMdd")) + u'-'
        + c.toString(weekStart.addDays(6), QStringLiteral("yyyyMMdd"));
}

QString ScheduleExcelExport::weekFileName(QDate weekStart)
{
    return weekName(weekStart) + QStringLiteral(".xlsx");
}

QString ScheduleExcelExport::monthFileName(QDate monthStart)
{
    return scheduleExcelPrefix() + QLocale::c().toString(monthStart, QStringLiteral("yyyyMM"))
        + QStringLiteral(".xlsx");
}

// The same book that exportWeekGrid saves, given as bytes instead of through WorkbookExport.
QByteArray ScheduleExcelExport::weekWorkbook(const QList<NewLessonEntity> &lessons, const QString &title, QDate weekStart)
{
    return weekBook(lessons, title, weekStart)->takeBytes();
}

QByteArray ScheduleExcelExport::monthWorkbook(const QList<NewLessonEntity> &lessons, QDate monthStart, const QString &title)
{
    return monthBook(lessons, monthStart, title)->takeBytes();
}

std::shared_ptr<XlsxWorkbook> ScheduleExcelExport::weekBook(
    const QList<NewLessonEntity> &lessons, const QString &title, QDate weekStart)
{
    auto book = std::make_shared<XlsxWorkbook>();
    const ScheduleExcelFormats formats(*book);
    lxw_worksheet *sheet = scheduleExcelSheet(*book);
    const int row = scheduleExcelWriteTitle(sheet, formats, scheduleExcelTitleOr(title));
    scheduleExcelWriteWeekGrid(sheet, formats, row, lessons, weekStart);
    return book;
}

std::shared_ptr<XlsxWorkbook> ScheduleExcelExport::monthBook(
    const QList<NewLessonEntity> &lessons, QDate monthStart, const QString &title)
{
    // Whatever day of the month comes in, the work starts from its first day.
    const QDate first(monthStart.year(), monthStart.month(), 1);
    const QDate last = first.addDays(first.daysInMonth() - 1);
    auto book = std::make_shared<XlsxWorkbook>();
    const ScheduleExcelFormats formats(*book);
    lxw_worksheet *sheet = scheduleExcelSheet(*book);
    int row = scheduleExcelWriteTitle(sheet, formats,
        scheduleExcelTitleOr(title) + QStringLiteral(" (") + scheduleExcelSkeleton(first, "yMMMM") + u')');
    // Starts at the Monday on or before the 1st, so the outer blocks may show days of the
    // neighbouring months. For March 2024 the 1st is a Friday, 1 - 5 = -4 days, so the blocks run
    // from 26 February to the one starting on 25 March.
    for (QDate monday = first.addDays(1 - first.dayOfWeek()); monday <= last; monday = monday.addDays(7)) {
        // Both limits are local midnights worked out from dates, so a week with a clock change
        // keeps its true length. The end is excluded: a lesson at Monday 00:00 belongs to the new
        // week only, and one that runs past Sunday midnight stays where it starts.
        const QDateTime from = monday.startOfDay();
        const QDateTime to = monday.addDays(7).startOfDay();
        QList<NewLessonEntity> week;
        for (const NewLessonEntity &lesson : lessons)
            if (lesson.startTime >= from && lesson.startTime < to)
                week << lesson;
        // The extra 1 leaves an empty row between blocks. A block at row 1 with three start times
        // fills rows 1 to 5 and gives back 6, so the next one starts at row 7.
        row = scheduleExcelWriteWeekGrid(sheet, formats, row, week, monday) + 1;
    }
    return book;
}

QCoro::Task<std::optional<QString>> ScheduleExcelExport::exportWeekGrid(
    QList<NewLessonEntity> lessons, QString title, QDateTime weekStart)
{
    // The date is read as weekStart carries it, without a change to local time, while lessons are
    // placed by local time; the two match when weekStart is local.
    const QDate start = weekStart.date();
    // The callback captures copies, so it does not depend on this coroutine's parameters when it
    // is called.
    std::function<std::shared_ptr<XlsxWorkbook>()> fill = [lessons, title, start] {
        return weekBook(lessons, title, start);
    };
    const QString fileName = weekFileName(start);
    const std::optional<QString> path = co_await WorkbookExport::save(fill, fileName, L()->scheduleExcelGenerating());
    co_return path;
}

QCoro::Task<std::optional<QString>> ScheduleExcelExport::exportMonthGrid(
    QList<NewLessonEntity> lessons, QDateTime monthStart, QString title)
{
    // Reduced to the first of the month, so the file name and the book are made from the same
    // date.
    const QDate month(monthStart.date().year(), monthStart.date().month(), 1);
    std::function<std::shared_ptr<XlsxWorkbook>()> fill = [lessons, title, month] {
        return monthBook(lessons, month, title);
    };
    const QString fileName = monthFileName(month);
    const std::optional<QString> path = co_await WorkbookExport::save(fill, fileName, L()->scheduleExcelGenerating());
    co_return path;
}

QCoro::Task<void> ScheduleExcelExport::shareWeekGrid(QList<NewLessonEntity> lessons, QString title, QDateTime weekStart)
{
    // The title goes on unchanged, even when empty: weekBook and share each put in the default for
    // themselves.
    const std::optional<QString> path = co_await exportWeekGrid(lessons, title, weekStart);
    co_await share(path, title);
}

QCoro::Task<void> ScheduleExcelExport::shareMonthGrid(QList<NewLessonEntity> lessons, QDateTime monthStart, QString title)
{
    const std::optional<QString> path = co_await exportMonthGrid(lessons, monthStart, title);
    co_await share(path, title);
}

QCoro::Task<void> ScheduleExcelExport::share(std::optional<QString> path, QString text)
{
    // No path means there is no file to share, so the coroutine ends quietly here.
    if (!path)
        co_return;
    co_await WorkbookExport::share(
        *path, scheduleExcelTitleOr(text), [](const QString &failure) { return L()->commonShareFailed(failure); });
}
