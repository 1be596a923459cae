// The timetable's week and month workbooks, read back through openpyxl, and their export and
// share steps with their messages.
#include "test_registry.h"
#include "core/app/app_paths.h"
#include "core/util/schedule_excel_export.h"
#include "export_recorders.h"
#include "workbook_cell_checks.h"
#include "test_env.h"
#include "xlsx_reader.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QStandardPaths>
#include <QTest>

using TestEnv::await;

namespace {
// Lessons are laid out by ScheduleExcelExport as a week grid or as a month of stacked week blocks,
// and the result is read back and compared by cell, merge, style and size. In a block the first
// row names the dates, the second the weekdays, and then comes a row for each start time or a
// single notice when the week is empty. The later tests run the export and share steps and check
// the saved path, the messages and what reached the share service. They depend on init having
// installed the recorders before the overlay and share service are looked up.
NewLessonEntity scheduleLesson(const QString &title, QDate day, QTime start, int minutes = 60)
{
    NewLessonEntity lesson;
    // A null title leaves the field unset, while an empty one is stored as an empty text. The
    // tests use both, and the workbook must show 无标题 for either.
    if (!title.isNull())
        lesson.title = title;
    lesson.startTime = QDateTime(day, start);
    // The end is counted from the start and may pass midnight: 23:30 plus 60 minutes ends at 00:30
    // the next day.
    lesson.endTime = lesson.startTime.addSecs(minutes * 60);
    return lesson;
}

// A real Monday, so addDays(n) falls in the nth column after B: 2 gives Wednesday in D, 6 gives
// Sunday in H.
const QDate scheduleMonday(2026, 12, 7);

// The first cells of the week header rows (merged A:H ranges but the title's).
QStringList scheduleWeekRows(const XlsxReader &book)
{
    QStringList rows;
    // A merged range keeps its text in its first cell, so "A6:H6" is read at A6. The 至 between two
    // dates tells a week's range row from the merged notice of an empty week; the title row is
    // left out by its position, whatever its text.
    for (const QString &range : book.merged())
        if (range != QLatin1String("A1:H1") && book.text(range.section(u':', 0, 0)).contains(u'至'))
            rows << range;
    return rows;
}
} // namespace

class TestScheduleWorkbook : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and data row, so recorded events and shares
    // belong to one test.
    void init() { ExportRecorders::install(); }

    void cleanup() { ServiceLocator::instance().clear(); }

    void weekGridPlacesLessonsByWeekdayAndStart()
    {
        // The input is deliberately out of time order, with the 09:30 lessons last, so the rows
        // have to be sorted by the export.
        const QList<NewLessonEntity> lessons{
            scheduleLesson(QStringLiteral("钢琴"), scheduleMonday, QTime(10, 0)),
            scheduleLesson(QStringLiteral("小提琴"), scheduleMonday, QTime(10, 0), 45),
            scheduleLesson(QStringLiteral("声乐"), scheduleMonday.addDays(2), QTime(10, 0)),
            scheduleLesson(QStringLiteral("午后"), scheduleMonday.addDays(6), QTime(14, 0)),
            scheduleLesson(QString(), scheduleMonday, QTime(9, 30)),
            scheduleLesson(QStringLiteral(""), scheduleMonday.addDays(1), QTime(9, 30)),
        };
        // The null title makes the export fall back to 我的课程表.
        const XlsxReader book(ScheduleExcelExport::weekWorkbook(lessons, QString(), scheduleMonday));
        QCOMPARE(book.sheetCount(), 1);
        QCOMPARE(book.sheetName(), QStringLiteral("课程表"));
        // With lessons present, just the title and the date range are merged; the third merge
        // appears for an empty week.
        QCOMPARE(book.merged(), (QStringList{QStringLiteral("A1:H1"), QStringLiteral("A2:H2")}));
        QCOMPARE(book.text(QStringLiteral("A1")), QStringLiteral("我的课程表"));
        QCOMPARE(book.text(QStringLiteral("A2")), QStringLiteral("2026年12月7日 至 2026年12月13日"));
        QCOMPARE(book.text(QStringLiteral("A3")), QStringLiteral("上课时间"));
        // Weekday and date share one cell, split by a line break, and the date has no leading
        // zeros.
        QCOMPARE(book.text(QStringLiteral("B3")), QStringLiteral("周一\n12/7"));
        QCOMPARE(book.text(QStringLiteral("H3")), QStringLiteral("周日\n12/13"));
        // Rows by minutes of the day; one cell holds both Monday 10:00 lessons in input order.
        QCOMPARE(book.text(QStringLiteral("A4")), QStringLiteral("09:30"));
        QCOMPARE(book.text(QStringLiteral("A5")), QStringLiteral("10:00"));
        QCOMPARE(book.text(QStringLiteral("A6")), QStringLiteral("14:00"));
        // Six lessons have three different start times, so the rows end at 6.
        QCOMPARE(book.text(QStringLiteral("A7")), QString());
        QCOMPARE(book.text(QStringLiteral("B4")), QStringLiteral("无标题\n09:30-10:30"));
        QCOMPARE(book.text(QStringLiteral("C4")), QStringLiteral("无标题\n09:30-10:30"));
        // The start time alone picks the row: 60 and 45 minute lessons share a cell, separated by
        // a short rule.
        QCOMPARE(book.text(QStringLiteral("B5")), QStringLiteral("钢琴\n10:00-11:00\n──\n小提琴\n10:00-10:45"));
        QCOMPARE(book.text(QStringLiteral("D5")), QStringLiteral("声乐\n10:00-11:00"));
        QCOMPARE(book.text(QStringLiteral("H6")), QStringLiteral("午后\n14:00-15:00"));
        // Tuesday has a lesson at 09:30 but none at 10:00, so its cell in this row stays empty.
        QCOMPARE(book.text(QStringLiteral("C5")), QString());
    }

    void weekGridStyles()
    {
        const XlsxReader book(ScheduleExcelExport::weekWorkbook(
            {scheduleLesson(QStringLiteral("钢琴"), scheduleMonday, QTime(10, 0))}, QStringLiteral("三月"), scheduleMonday));
        QCOMPARE(book.text(QStringLiteral("A1")), QStringLiteral("三月"));
        // The bordered flag sets the title rows apart from the grid: an unbordered cell must have
        // null sides, a bordered one the thin grey line.
        struct Expected {
            const char *cell;
            bool bold;
            double size;
            const char *font;
            const char *fill;
            bool bordered;
        };
        // The cells stand for the kinds of cell in the grid: title, date range, corner, weekday
        // header, time and lesson. The lesson cell B4 has no fill, and its font colour is left
        // unchecked.
        const Expected table[] = {
            {"A1", true, 15, "#FFFFFF", "#2563EB", false},
            {"A2", true, 11, "#2563EB", "#EFF4FF", false},
            {"A3", true, 11, "#0F172A", "#E5EFFE", true},
            {"E3", true, 11, "#0F172A", "#E5EFFE", true},
            {"A4", true, 11, "#475569", "#F1F5F9", true},
            {"B4", false, 10, nullptr, nullptr, true},
        };
        for (const Expected &expected : table) {
            verifyCentredCell(book, expected.cell, expected.bold, expected.size, expected.font, expected.fill);
            // The helper's failed check returns from the helper alone; without this the loop would
            // go on with the next cell.
            if (QTest::currentTestFailed())
                return;
            const QJsonObject cell = book.cell(QLatin1String(expected.cell));
            const QByteArray where = expected.cell;
            QVERIFY2(cell.value(QLatin1String("vertical")).toString() == QLatin1String("center"), where);
            const QJsonArray border = cell.value(QLatin1String("border")).toArray();
            // The sides are checked one by one with the same rule, and the cell name is the
            // failure message.
            for (const QJsonValue &side : border)
                QVERIFY2(expected.bordered
                        ? side.toObject().value(QLatin1String("color")).toString() == QLatin1String("#E5E8EC")
                                && side.toObject().value(QLatin1String("style")).toString() == QLatin1String("thin")
                        : side.isNull(),
                    where);
        }
        // Header and lesson cells contain line breaks, which a spreadsheet shows as separate lines
        // only when wrapping is on.
        QVERIFY(book.cell(QStringLiteral("B3")).value(QLatin1String("wrap")).toBool());
        QVERIFY(book.cell(QStringLiteral("B4")).value(QLatin1String("wrap")).toBool());
        // An empty day cell of a time row has its border only.
        const QJsonObject empty = book.cell(QStringLiteral("C4"));
        QCOMPARE(empty.value(QLatin1String("border")).toArray().first().toObject().value(QLatin1String("color")).toString(),
            QStringLiteral("#E5E8EC"));
        QVERIFY(empty.value(QLatin1String("fill")).isNull());
        // Widths come back as written plus about 0.71.
        QVERIFY(qAbs(book.width(QStringLiteral("A")) - 12.71) < 0.05);
        // The first, middle and last day columns stand for the seven, which are written 18 wide.
        for (const char *column : {"B", "E", "H"})
            QVERIFY2(qAbs(book.width(QLatin1String(column)) - 18.71) < 0.05, column);
        // Row heights come back exactly as written, so unlike the widths they need no tolerance:
        // title 28, weekday header 30, time row 38.
        QCOMPARE(book.height(1), 28.0);
        QCOMPARE(book.height(3), 30.0);
        QCOMPARE(book.height(4), 38.0);
    }

    void emptyWeekSaysSo()
    {
        const XlsxReader book(ScheduleExcelExport::weekWorkbook({}, QString(), scheduleMonday));
        // The notice takes the place of the time rows: it sits in row 4, right under the weekday
        // header, merged over the eight columns.
        QCOMPARE(book.merged(), (QStringList{QStringLiteral("A1:H1"), QStringLiteral("A2:H2"), QStringLiteral("A4:H4")}));
        QCOMPARE(book.text(QStringLiteral("A4")), QStringLiteral("本周暂无课程"));
        const QJsonObject cell = book.cell(QStringLiteral("A4"));
        QCOMPARE(cell.value(QLatin1String("font")).toString(), QStringLiteral("#94A3B8"));
        QCOMPARE(cell.value(QLatin1String("horizontal")).toString(), QStringLiteral("center"));
        QCOMPARE(cell.value(QLatin1String("border")).toArray().first().toObject().value(QLatin1String("style")).toString(),
            QStringLiteral("thin"));
    }

    // With no lessons a block takes four rows: dates, weekdays, notice and a blank one. Block n
    // therefore starts at row 2 + 4(n - 1), that is 2, 6, 10 and so on, and the length of the list
    // is the number of weeks the month touches.
    void monthStacksEveryWeekTouchingIt_data()
    {
        // The date may be any day of the month; the March row passes the 15th and still expects
        // the week that holds the 1st.
        QTest::addColumn<QDate>("month");
        QTest::addColumn<QStringList>("weekRows");
        // Begins on a Monday, 28 days.
        QTest::newRow("February 2021") << QDate(2021, 2, 1)
                                       << QStringList{QStringLiteral("A2:H2"), QStringLiteral("A6:H6"),
                                              QStringLiteral("A10:H10"), QStringLiteral("A14:H14")};
        // 31 days from a Sunday.
        QTest::newRow("March 2026") << QDate(2026, 3, 15)
                                    << QStringList{QStringLiteral("A2:H2"), QStringLiteral("A6:H6"),
                                           QStringLiteral("A10:H10"), QStringLiteral("A14:H14"),
                                           QStringLiteral("A18:H18"), QStringLiteral("A22:H22")};
        // Its last day is a Monday, which still gets a block.
        QTest::newRow("August 2026") << QDate(2026, 8, 1)
                                     << QStringList{QStringLiteral("A2:H2"), QStringLiteral("A6:H6"),
                                            QStringLiteral("A10:H10"), QStringLiteral("A14:H14"),
                                            QStringLiteral("A18:H18"), QStringLiteral("A22:H22")};
    }

    void monthStacksEveryWeekTouchingIt()
    {
        QFETCH(QDate, month);
        QFETCH(QStringList, weekRows);
        // Passing no lessons keeps the blocks equally tall, which the expected row numbers depend
        // on.
        const XlsxReader book(ScheduleExcelExport::monthWorkbook({}, month, QString()));
        QCOMPARE(scheduleWeekRows(book), weekRows);
        // Row 5 is the blank row between the first two blocks.
        QCOMPARE(book.text(QStringLiteral("A5")), QString());
    }

    void monthBlocksTakeTheirOwnWeeksLessons()
    {
        // 1 December 2026 is a Tuesday in a week that begins in November. The Sunday lesson starts
        // in the last hour of the second week and ends in the third.
        const QList<NewLessonEntity> lessons{
            scheduleLesson(QStringLiteral("月初"), QDate(2026, 12, 1), QTime(8, 0)),
            scheduleLesson(QStringLiteral("第二周"), scheduleMonday, QTime(10, 0)),
            scheduleLesson(QStringLiteral("周日夜"), QDate(2026, 12, 13), QTime(23, 30)),
        };
        const XlsxReader book(ScheduleExcelExport::monthWorkbook(lessons, QDate(2026, 12, 20), QStringLiteral("我的课程表")));
        // A month workbook adds the year and month to the title it is given.
        QCOMPARE(book.text(QStringLiteral("A1")), QStringLiteral("我的课程表 (2026年12月)"));
        // Week of 30 November: one time row; the second block starts after one empty row.
        QCOMPARE(book.text(QStringLiteral("A2")), QStringLiteral("2026年11月30日 至 2026年12月6日"));
        QCOMPARE(book.text(QStringLiteral("C4")), QStringLiteral("月初\n08:00-09:00"));
        QCOMPARE(book.text(QStringLiteral("A5")), QString());
        // The second block has two time rows, so it fills 6 to 9; row 10 is blank and the third
        // block starts at 11.
        QCOMPARE(book.text(QStringLiteral("A6")), QStringLiteral("2026年12月7日 至 2026年12月13日"));
        QCOMPARE(book.text(QStringLiteral("A8")), QStringLiteral("10:00"));
        QCOMPARE(book.text(QStringLiteral("A9")), QStringLiteral("23:30"));
        // A lesson belongs to the day it starts on, so the one that runs past midnight stays under
        // Sunday.
        QCOMPARE(book.text(QStringLiteral("H9")), QStringLiteral("周日夜\n23:30-00:30"));
        QCOMPARE(book.text(QStringLiteral("A11")), QStringLiteral("2026年12月14日 至 2026年12月20日"));
        // The third week gets its notice, which shows that the late Sunday lesson was not counted
        // there as well.
        QCOMPARE(book.text(QStringLiteral("A13")), QStringLiteral("本周暂无课程"));
    }

    void exportSavesUnderTheWeekAndMonthNames()
    {
        auto *overlay = static_cast<RecordingOverlay *>(LoadingOverlay::find());
        const std::optional<QString> week = await(ScheduleExcelExport::exportWeekGrid({}, QString(), QDateTime(scheduleMonday, QTime(15, 0))));
        const QString folder = AppPaths::exportDir();
        // The week's file name holds its Monday and its Sunday, six days later.
        QCOMPARE(week, QDir(folder).filePath(QStringLiteral("课程表_20261207-20261213.xlsx")));
        // The list is compared whole, so the order is fixed: loading, dismissal, and then the
        // toast with the path and the folder action.
        QCOMPARE(overlay->events, (QStringList{QStringLiteral("loading:正在生成课程表..."), QStringLiteral("dismiss"),
                                               QStringLiteral("toast:已保存到：") + *week + QStringLiteral("|打开文件夹")}));
        QCOMPARE(XlsxReader(*week).text(QStringLiteral("A2")), QStringLiteral("2026年12月7日 至 2026年12月13日"));
        // The last day of the month still has to give the name 202612.
        const std::optional<QString> month = await(ScheduleExcelExport::exportMonthGrid({}, QDateTime(QDate(2026, 12, 31), QTime(9, 0)), QString()));
        QCOMPARE(month, QDir(folder).filePath(QStringLiteral("课程表_202612.xlsx")));
        QVERIFY(QFile::exists(*month));
    }

    void shareHandsTheSavedFileOn()
    {
        auto *shares = static_cast<RecordingShareService *>(locate<ShareService>());
        // QDateTime turns an invalid time into midnight when the date is valid, so this is the
        // start of that Monday.
        await(ScheduleExcelExport::shareWeekGrid({}, QString(), QDateTime(scheduleMonday, QTime())));
        await(ScheduleExcelExport::shareMonthGrid({}, QDateTime(scheduleMonday, QTime()), QStringLiteral("三月")));
        QCOMPARE(shares->calls.size(), 2);
        const QString folder = AppPaths::exportDir();
        // Sharing saves the workbook first, under the same name as a plain export, and hands that
        // path on.
        QCOMPARE(shares->calls[0].files, QStringList{QDir(folder).filePath(QStringLiteral("课程表_20261207-20261213.xlsx"))});
        // A null title shares under the default title.
        QCOMPARE(shares->calls[0].text, QStringLiteral("我的课程表"));
        QCOMPARE(shares->calls[0].anchor, QRectF(199, 798, 2, 2));
        // The month's share text is the bare title, without the year and month that the sheet's
        // own title carries.
        QCOMPARE(shares->calls[1].text, QStringLiteral("三月"));
    }

    void failuresAreShownAndStopTheShare()
    {
        auto *overlay = static_cast<RecordingOverlay *>(LoadingOverlay::find());
        auto *shares = static_cast<RecordingShareService *>(locate<ShareService>());
        // A failed share leaves the workbook saved.
        shares->failure = QStringLiteral("no target");
        await(ScheduleExcelExport::shareWeekGrid({}, QString(), QDateTime(scheduleMonday, QTime())));
        // The colon is the full-width one here, while a failed save uses the plain one; the
        // comparison is exact.
        QCOMPARE(overlay->errors(), QStringList{QStringLiteral("分享失败：no target")});
        const QString folder = AppPaths::exportDir();
        QVERIFY(QFile::exists(QDir(folder).filePath(QStringLiteral("课程表_20261207-20261213.xlsx"))));

        // A failed save: the overlay goes, the failure shows, nothing is shared.
        QVERIFY(ExportRecorders::blockExportFolder());
        // Both records are emptied so that the checks below see the month share alone.
        overlay->events.clear();
        shares->calls.clear();
        await(ScheduleExcelExport::shareMonthGrid({}, QDateTime(scheduleMonday, QTime()), QString()));
        QCOMPARE(overlay->events.size(), 3);
        QCOMPARE(overlay->events[1], QStringLiteral("dismiss"));
        // The reason after the prefix is left open, and the whole message is printed if the prefix
        // does not match.
        QVERIFY2(overlay->events[2].startsWith(QStringLiteral("error:导出失败: ")), qPrintable(overlay->events[2]));
        // The share service is still set to fail, but it must not even be called once saving has
        // failed.
        QVERIFY(shares->calls.isEmpty());
    }
};

KESTROVA_TEST_MAIN(TestScheduleWorkbook)
#include "tst_schedule_workbook.moc"
