// One student's lesson-record workbook, read back through openpyxl, its file name, and its
// export and share steps with their messages.
#include "test_registry.h"
#include "core/app/app_paths.h"
#include "core/util/lesson_excel_export.h"
#include "export_recorders.h"
#include "workbook_cell_checks.h"
#include "test_env.h"
#include "xlsx_reader.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

using TestEnv::await;

namespace {
// Lesson records built in memory go through LessonExcelExport, and the workbook that comes back is
// opened with XlsxReader and compared cell by cell, down to colours and widths. Two builders fix
// the dates, so the expected texts are constants; a test varies just the fields it is about. The
// export and share tests run the asynchronous steps with await and then look at what the recording
// overlay and share service noted. Those recorders have to be installed before a test looks them
// up, which init does, and cleanup empties the service locator again.
LessonRecordEntity lessonBookRecord(std::optional<int> state, std::optional<QString> title = QStringLiteral("钢琴"),
    std::optional<double> hours = std::nullopt, std::optional<QString> reason = std::nullopt)
{
    LessonRecordEntity record;
    record.title = std::move(title);
    // An unset state is passed through as it is; the workbook shows it as 未签到, the same as 0 or 5.
    record.state = state;
    record.reduceHour = hours;
    record.reason = std::move(reason);
    // Both times fall on one day, which gives the time column its text "01-05 09:30 - 10:45".
    record.startTime = QDateTime(QDate(2024, 1, 5), QTime(9, 30));
    record.endTime = QDateTime(QDate(2024, 1, 5), QTime(10, 45));
    return record;
}

// The total is an argument of its own and is not summed from the records, so a test can make the
// two differ and see which one the workbook prints.
LessonExportData lessonBookData(QList<LessonRecordEntity> records, double total = 0,
    const QString &name = QStringLiteral("S1"), QDate end = QDate(2024, 1, 5))
{
    // With the default end date the range ends at 08:00, earlier than its 15:20 start. The range
    // row and the file name show dates alone, so the times do not matter there. The export time of
    // 4 February 14:30 is what row 4 prints.
    return LessonExportData(QDateTime(QDate(2024, 1, 5), QTime(15, 20)), QDateTime(end, QTime(8, 0)), name,
        std::move(records), total, QDateTime(QDate(2024, 2, 4), QTime(14, 30)), ExportTypeEnum::COUNT, 10);
}
} // namespace

class TestLessonWorkbook : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row; the static_casts in the
    // export tests rely on the recording types being in place.
    void init() { ExportRecorders::install(); }

    void cleanup() { ServiceLocator::instance().clear(); }

    void oneRecordLayout()
    {
        // The record takes 1.5 hours while the total is 1.26. Rows 3 and 9 must show 1.3, the
        // total rounded to one decimal, and the record row must show its own 1.5.
        const XlsxReader book(LessonExcelExport::workbook(
            lessonBookData({lessonBookRecord(1, QStringLiteral("钢琴"), 1.5)}, 1.26, QStringLiteral("张三"))));
        QCOMPARE(book.sheetCount(), 1);
        QCOMPARE(book.sheetName(), QStringLiteral("课程记录"));
        // The title, range, total and export time rows and the summary are merged across the six
        // columns. The summary sits at row 8 plus the record count: header in 6, one record in 7,
        // a blank row 8, then A9.
        QCOMPARE(book.merged(), (QStringList{QStringLiteral("A1:F1"), QStringLiteral("A2:F2"), QStringLiteral("A3:F3"),
                                    QStringLiteral("A4:F4"), QStringLiteral("A9:F9")}));
        QCOMPARE(book.text(QStringLiteral("A1")), QStringLiteral("张三的课程记录"));
        // Chosen by count, the row still names the range the screen held.
        QCOMPARE(book.text(QStringLiteral("A2")), QStringLiteral("导出时间段: 2024年1月5日 至 2024年1月5日"));
        QCOMPARE(book.text(QStringLiteral("A3")), QStringLiteral("共消耗了1.3课时"));
        QCOMPARE(book.text(QStringLiteral("A4")), QStringLiteral("导出时间: 2024年2月4日 14:30"));
        QCOMPARE(book.text(QStringLiteral("A5")), QString());
        const QStringList header{QStringLiteral("序号"), QStringLiteral("课程标题"), QStringLiteral("上课时间"),
            QStringLiteral("课程状态"), QStringLiteral("扣除课时"), QStringLiteral("备注")};
        const QStringList record{QStringLiteral("1"), QStringLiteral("钢琴"), QStringLiteral("01-05 09:30 - 10:45"),
            QStringLiteral("已签到"), QStringLiteral("-1.5课时"), QString()};
        const QString columns = QStringLiteral("ABCDEF");
        // One pass checks a column in three rows: header in 6, the record in 7 and the blank row 8
        // before the summary.
        for (int i = 0; i < 6; ++i) {
            const QString head = columns[i] + QStringLiteral("6");
            QCOMPARE(book.text(head), header[i]);
            // The cell name is given as the message, since the line number alone would not tell
            // which column failed.
            QVERIFY2(book.cell(head).value(QLatin1String("bold")).toBool(), qPrintable(head));
            QCOMPARE(book.cell(head).value(QLatin1String("fill")).toString(), QStringLiteral("#F5F5F5"));
            QCOMPARE(book.text(columns[i] + QStringLiteral("7")), record[i]);
            QCOMPARE(book.text(columns[i] + QStringLiteral("8")), QString());
        }
        QCOMPARE(book.text(QStringLiteral("A9")), QStringLiteral("汇总: 共1条记录，已签到1条，未签到0条，共消耗了1.3课时"));
        QCOMPARE(book.text(QStringLiteral("A10")), QString());

        // A null font leaves the colour unchecked, but a null fill is a demand: the cell must have
        // no fill.
        struct Expected {
            const char *cell;
            bool bold;
            double size;
            const char *font;
            const char *fill;
        };
        const Expected table[] = {
            {"A1", true, 16, nullptr, "#E3F2FD"},
            {"A2", false, 12, nullptr, nullptr},
            {"A3", true, 12, nullptr, nullptr},
            {"A4", false, 10, "#666666", nullptr},
            {"A9", true, 11, nullptr, "#E8F5E8"},
        };
        for (const Expected &expected : table) {
            verifyCentredCell(book, expected.cell, expected.bold, expected.size, expected.font, expected.fill);
            // A failed check inside the helper returns from the helper alone, so the test has to
            // ask and stop itself.
            if (QTest::currentTestFailed())
                return;
        }
        const double widths[] = {15, 25, 20, 15, 15, 30};
        // The width read back is about 0.71 above the one set: 15 comes back as 15.71, and
        // anything between 15.66 and 15.76 passes.
        for (int i = 0; i < 6; ++i)
            QVERIFY2(qAbs(book.width(columns[i]) - widths[i] - 0.71) < 0.05, qPrintable(columns.mid(i, 1)));
    }

    void stateHoursAndNoteColumns()
    {
        // This record lacks a title and an end time, but has hours and a reason while its state is
        // 0.
        LessonRecordEntity timeless = lessonBookRecord(0, std::nullopt, 2.0, QStringLiteral("生病"));
        timeless.endTime.reset();
        // The order counts: the record at index i lands in row i + 7, so the timeless one at index
        // 5 is row 12 and the last is row 13.
        const QList<LessonRecordEntity> records{
            lessonBookRecord(1, QStringLiteral("无时长"), std::nullopt, QStringLiteral("不写")),
            lessonBookRecord(2, QStringLiteral("取消"), 1.0, QStringLiteral("")),
            lessonBookRecord(3, QStringLiteral("请假课"), 1.0, QStringLiteral("出差")),
            lessonBookRecord(5),
            lessonBookRecord(std::nullopt),
            timeless,
            lessonBookRecord(1, QStringLiteral("整"), 1.0),
        };
        const XlsxReader book(LessonExcelExport::workbook(lessonBookData(records, 1.0)));
        struct Row {
            const char *state;
            const char *color;
            const char *hours;
            const char *note;
        };
        // Hours are deducted for state 1 alone, where a missing value still prints as "-0.0课时";
        // the other states print "0课时" even with hours set. The note works the other way round:
        // state 1 drops its reason, and the others show it behind a label. A reason that is set
        // but empty leaves the bare label, an unset one leaves the cell empty.
        const Row rows[] = {
            {"已签到", "#4CAF50", "-0.0课时", ""},
            {"已取消", "#FF9800", "0课时", "原因："},
            {"请假", "#FF9800", "0课时", "原因：出差"},
            {"未签到", "#FF9800", "0课时", ""},
            {"未签到", "#FF9800", "0课时", ""},
            {"未签到", "#FF9800", "0课时", "原因：生病"},
            {"已签到", "#4CAF50", "-1.0课时", ""},
        };
        for (int i = 0; i < 7; ++i) {
            const QString row = QString::number(i + 7);
            // The texts hold Chinese characters and need fromUtf8, while the colours are plain
            // ASCII.
            QCOMPARE(book.text(u'D' + row), QString::fromUtf8(rows[i].state));
            QCOMPARE(book.cell(u'D' + row).value(QLatin1String("font")).toString(), QLatin1String(rows[i].color));
            QCOMPARE(book.text(u'E' + row), QString::fromUtf8(rows[i].hours));
            QCOMPARE(book.text(u'F' + row), QString::fromUtf8(rows[i].note));
        }
        QCOMPARE(book.text(QStringLiteral("B12")), QStringLiteral("无标题"));
        // Without an end time the whole time cell stays empty, although the start is known.
        QCOMPARE(book.text(QStringLiteral("C12")), QString());
        QCOMPARE(book.text(QStringLiteral("A13")), QStringLiteral("7"));
        // Row 15 is 7 records plus 8. Two records have state 1; cancelled and leave lessons count
        // among the five 未签到.
        QCOMPARE(book.text(QStringLiteral("A15")), QStringLiteral("汇总: 共7条记录，已签到2条，未签到5条，共消耗了1.0课时"));
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QString>("fileName");
        // A range that starts and ends on the same day puts one date in the name; otherwise both
        // dates appear, start first.
        QTest::newRow("one day") << QStringLiteral("S1") << QDate(2024, 1, 5) << QStringLiteral("S1_20240105_课程记录.xlsx");
        QTest::newRow("range") << QStringLiteral("S1") << QDate(2024, 2, 4) << QStringLiteral("S1_20240105_20240204_课程记录.xlsx");
        QTest::newRow("chinese") << QStringLiteral("张三") << QDate(2024, 1, 5) << QStringLiteral("张三_20240105_课程记录.xlsx");
        // Blanks around the name are trimmed, the one inside stays.
        QTest::newRow("inner blank") << QStringLiteral(" Li Lei ") << QDate(2024, 1, 5) << QStringLiteral("Li Lei_20240105_课程记录.xlsx");
        QTest::newRow("unsafe") << QStringLiteral("a/b\\c:*?\"<>|d..e") << QDate(2024, 1, 5) << QStringLiteral("abcd.e_20240105_课程记录.xlsx");
    }

    void fileNames()
    {
        QFETCH(QString, name);
        QFETCH(QDate, end);
        QFETCH(QString, fileName);
        // The record list is empty here: the name is made from the student and the dates.
        QCOMPARE(LessonExcelExport::fileName(lessonBookData({}, 0, name, end)), fileName);
    }

    void exportSavesAndShares()
    {
        auto *overlay = static_cast<RecordingOverlay *>(LoadingOverlay::find());
        auto *shares = static_cast<RecordingShareService *>(locate<ShareService>());
        const std::optional<QString> path = await(LessonExcelExport::exportToExcel(lessonBookData({lessonBookRecord(1)})));
        const QString folder = AppPaths::exportDir();
        // An empty optional is unequal to any path, and QCOMPARE leaves the test on failure, so
        // the dereferences below are reached with a value.
        QCOMPARE(path, QDir(folder).filePath(QStringLiteral("S1_20240105_课程记录.xlsx")));
        // Where it went is said, with a way to the folder.
        QCOMPARE(overlay->events, (QStringList{QStringLiteral("loading:正在生成Excel文件..."), QStringLiteral("dismiss"),
                                               QStringLiteral("toast:已保存到：") + *path + QStringLiteral("|打开文件夹")}));
        // Opening the path from disk shows that the file really holds the record and was not
        // merely reported as saved.
        QCOMPARE(XlsxReader(*path).text(QStringLiteral("B7")), QStringLiteral("钢琴"));

        await(LessonExcelExport::shareExcelFile(*path, QStringLiteral("S1_课程记录_1700000000000.xlsx")));
        QCOMPARE(shares->calls.size(), 1);
        QCOMPARE(shares->calls[0].files, QStringList{*path});
        // The share text is the name passed in, which differs from the name of the file on disk.
        QCOMPARE(shares->calls[0].text, QStringLiteral("S1_课程记录_1700000000000.xlsx"));
        QCOMPARE(shares->calls[0].anchor, QRectF(199, 798, 2, 2));

        // From here on the recording service fails its shares with this reason.
        shares->failure = QStringLiteral("no target");
        await(LessonExcelExport::shareExcelFile(*path, QStringLiteral("x")));
        QCOMPARE(overlay->errors(), QStringList{QStringLiteral("分享失败: no target")});
    }

    void failedSaveIsShownAndGivesNothing()
    {
        auto *overlay = static_cast<RecordingOverlay *>(LoadingOverlay::find());
        QVERIFY(ExportRecorders::blockExportFolder());
        const std::optional<QString> path = await(LessonExcelExport::exportToExcel(lessonBookData({lessonBookRecord(1)})));
        QVERIFY(!path);
        // The size is checked first because the next lines index into the list. The order matters
        // too: the loading overlay is dismissed before the error shows.
        QCOMPARE(overlay->events.size(), 3);
        QCOMPARE(overlay->events[1], QStringLiteral("dismiss"));
        // Why, in the app's language.
        QCOMPARE(overlay->events[2], QStringLiteral("error:导出失败: 无法创建保存位置"));
        // QFile::remove succeeds on a file and not on a directory, so it also shows that a file
        // was standing in the folder's place. Taking it away lets later exports create the folder.
        QVERIFY(QFile::remove(AppPaths::exportDir()));
    }
};

KESTROVA_TEST_MAIN(TestLessonWorkbook)
#include "tst_lesson_workbook.moc"
