// The consumed-income and payment-record workbooks read back through openpyxl, their shared
// number texts, the attendance title block, and the export steps with their messages.
#include "test_registry.h"
#include "core/app/flavor.h"
#include "core/util/consume_income_excel_export.h"
#include "core/util/payment_record_excel_export.h"
#include "core/util/student_sign_excel_export.h"
#include "core/util/xlsx_workbook.h"
#include "export_recorders.h"
#include "test_env.h"
#include "xlsx_reader.h"

#include <QFileInfo>
#include <QTest>

using TestEnv::await;

namespace {
// Takes optionals so that a row can tell an unset field from an empty text or a zero, which the
// sheet has to handle separately.
ConsumeIncomeDetailEntity incomeRecord(std::optional<QString> title, std::optional<QString> member,
    std::optional<qint64> start, std::optional<double> hours, std::optional<double> amount, std::optional<double> unit)
{
    ConsumeIncomeDetailEntity record;
    record.title = title;
    record.memberName = member;
    record.startTime = start;
    record.reduceHour = hours;
    record.amount = amount;
    record.unitPrice = unit;
    return record;
}

// An empty name leaves the field unset instead of storing an empty text. The fields not taken here
// stay at their defaults until a test sets them.
PaymentRecordEntity paymentRecord(std::optional<double> hours, std::optional<double> price, const QString &name)
{
    PaymentRecordEntity record;
    record.lessonHour = hours;
    record.price = price;
    if (!name.isEmpty())
        record.name = name;
    return record;
}

// One whole month, shared by the income sheets and the attendance title, whose period lines print
// it as 2024/3/1 to 2024/3/31.
const QDate incomeMarchStart(2024, 3, 1);
const QDate incomeMarchEnd(2024, 3, 31);
} // namespace

// The sheet tests build workbooks in memory and read their cells back; the export tests run the
// whole path through saving and sharing, and look at what the two recorders noted.
class TestIncomeWorkbooks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        const ExportRecorders recorders = ExportRecorders::install();
        // The recorders are shared with the service locator, so what an export reports to the
        // locator's services can be read through these members after the local `recorders` is
        // gone.
        m_overlay = recorders.overlay;
        m_share = recorders.shares;
    }

    void cleanup() { ServiceLocator::instance().clear(); }

    // Amounts and hours drop the decimals when whole; money always shows two. Rounding goes by the
    // written decimal value: 1.005 is stored slightly below itself, so rounding the stored number
    // would give 1.00 instead of the expected 1.01.
    void numberTexts()
    {
        if (Flavor::isGlobal())
            QSKIP("the texts checked are the simplified-Chinese ones");
        QCOMPARE(ConsumeIncomeExcelExport::formatAmount(std::nullopt), QStringLiteral("0"));
        QCOMPARE(ConsumeIncomeExcelExport::formatAmount(30), QStringLiteral("30"));
        QCOMPARE(ConsumeIncomeExcelExport::formatAmount(30.5), QStringLiteral("30.50"));
        QCOMPARE(ConsumeIncomeExcelExport::formatAmount(0.333), QStringLiteral("0.33"));
        QCOMPARE(ConsumeIncomeExcelExport::formatAmount(-2.5), QStringLiteral("-2.50"));
        // Halves away from zero, and sums of tenths still read whole.
        QCOMPARE(ConsumeIncomeExcelExport::formatAmount(1.005), QStringLiteral("1.01"));
        QCOMPARE(ConsumeIncomeExcelExport::formatAmount(0.1 + 0.2 + 0.7), QStringLiteral("1"));
        // Hours have one decimal at most, so 1.25 becomes 1.3 where an amount would read 1.25.
        QCOMPARE(ConsumeIncomeExcelExport::formatHour(std::nullopt), QStringLiteral("0"));
        QCOMPARE(ConsumeIncomeExcelExport::formatHour(1), QStringLiteral("1"));
        QCOMPARE(ConsumeIncomeExcelExport::formatHour(1.25), QStringLiteral("1.3"));
        QCOMPARE(ConsumeIncomeExcelExport::formatHour(0.75), QStringLiteral("0.8"));
        // Money adds the currency sign and groups thousands, and zero keeps its decimals.
        QCOMPARE(ConsumeIncomeExcelExport::formatMoney(1234.5), QStringLiteral("¥1,234.50"));
        QCOMPARE(ConsumeIncomeExcelExport::formatMoney(0), QStringLiteral("¥0.00"));
        QCOMPARE(ConsumeIncomeExcelExport::formatMoney(0.125), QStringLiteral("¥0.13"));
        // An unset time and a zero both count as no time, so the start of 1970 is never printed.
        QCOMPARE(ConsumeIncomeExcelExport::formatStartTime(std::nullopt), QStringLiteral("-"));
        QCOMPARE(ConsumeIncomeExcelExport::formatStartTime(0), QStringLiteral("-"));
        // The moment is built in local time and printed in local time, so the text is the same in
        // every time zone. Month and day are not padded, while 09:05 in the sheet test shows that
        // the hour is.
        QCOMPARE(ConsumeIncomeExcelExport::formatStartTime(
                     QDateTime(QDate(2024, 3, 5), QTime(14, 30)).toMSecsSinceEpoch()),
            QStringLiteral("2024/3/5 14:30"));
    }

    void consumedIncomeSheet()
    {
        if (Flavor::isGlobal())
            QSKIP("the texts checked are the simplified-Chinese ones");
        const qint64 start = QDateTime(QDate(2024, 3, 5), QTime(9, 5)).toMSecsSinceEpoch();
        // The first record is complete. The second has an empty title and shows the student's name
        // as its course. The third has neither title nor student and gets the two default texts,
        // and its zero start prints as "-".
        const QList<ConsumeIncomeDetailEntity> records{
            incomeRecord(QStringLiteral("钢琴"), QStringLiteral("小明"), start, 1, 100, 100),
            incomeRecord(QStringLiteral(""), QStringLiteral("小红"), std::nullopt, 1.5, std::nullopt, 30.5),
            incomeRecord(std::nullopt, std::nullopt, 0, std::nullopt, 50.5, std::nullopt),
        };
        // The totals are printed as passed in, not added up from the rows: the hours below sum to
        // 2.5 and the amounts to 150.50, while the heading shows 4.5 and 150.00. Just the record
        // count, 3, comes from the list.
        const XlsxReader book(ConsumeIncomeExcelExport::workbook(records, incomeMarchStart, incomeMarchEnd, 150, 4.5));
        QCOMPARE(book.sheetCount(), 1);
        QCOMPARE(book.sheetName(), QStringLiteral("耗课收入"));
        QCOMPARE(book.merged(),
            (QStringList{QStringLiteral("A1:G1"), QStringLiteral("A2:G2"), QStringLiteral("A3:G3")}));
        QCOMPARE(book.text(QStringLiteral("A1")), QStringLiteral("耗课收入明细"));
        QCOMPARE(book.text(QStringLiteral("A2")), QStringLiteral("统计时间：2024/3/1 至 2024/3/31"));
        QCOMPARE(book.text(QStringLiteral("A3")), QStringLiteral("耗课金额 ¥150.00｜耗课课时 4.5｜记录数 3"));
        // Row 4 stays blank between the title block and the headers in row 5, so the data starts
        // in row 6.
        QCOMPARE(book.text(QStringLiteral("A4")), QString());
        const QStringList headers{QStringLiteral("序号"), QStringLiteral("课程名称"), QStringLiteral("学员"),
            QStringLiteral("上课时间"), QStringLiteral("耗课课时"), QStringLiteral("折算单价"), QStringLiteral("耗课金额")};
        // A missing amount is not worked out from the other fields: 1.5 hours at 30.50 still show
        // an amount of 0. The numbers are compared as the texts the reader returns.
        const QStringList rows[] = {
            {QStringLiteral("1"), QStringLiteral("钢琴"), QStringLiteral("小明"), QStringLiteral("2024/3/5 09:05"),
                QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("100")},
            {QStringLiteral("2"), QStringLiteral("小红"), QStringLiteral("小红"), QStringLiteral("-"),
                QStringLiteral("1.5"), QStringLiteral("30.50"), QStringLiteral("0")},
            {QStringLiteral("3"), QStringLiteral("课程"), QStringLiteral("未知学员"), QStringLiteral("-"),
                QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("50.50")},
        };
        const QString columns = QStringLiteral("ABCDEFG");
        for (int column = 0; column < 7; ++column) {
            const QString letter = columns.mid(column, 1);
            QCOMPARE(book.text(letter + u'5'), headers[column]);
            const QJsonObject header = book.cell(letter + u'5');
            QVERIFY(header.value(QLatin1String("bold")).toBool());
            QCOMPARE(header.value(QLatin1String("fill")).toString(), QStringLiteral("#F5F5F5"));
            QCOMPARE(header.value(QLatin1String("horizontal")).toString(), QStringLiteral("center"));
            // The first record is in row 6, hence the offset; `rows` is indexed by record first
            // and column second.
            for (int row = 0; row < 3; ++row)
                QCOMPARE(book.text(letter + QString::number(6 + row)), rows[row][column]);
            const double widths[] = {8, 24, 18, 18, 14, 14, 14};
            // A workbook stores a column's width with the cell padding added, so 8 is read back as
            // about 8.71. The tolerance takes up the rounding of the stored fraction.
            QVERIFY2(qAbs(book.width(letter) - widths[column] - 0.71) < 0.05, qPrintable(letter));
        }
        const QJsonObject title = book.cell(QStringLiteral("A1"));
        QVERIFY(title.value(QLatin1String("bold")).toBool());
        QCOMPARE(title.value(QLatin1String("size")).toDouble(), 16.0);
        QCOMPARE(title.value(QLatin1String("fill")).toString(), QStringLiteral("#FFF1D6"));
        QCOMPARE(book.cell(QStringLiteral("A2")).value(QLatin1String("horizontal")).toString(), QStringLiteral("center"));
        QCOMPARE(book.cell(QStringLiteral("A3")).value(QLatin1String("font")).toString(), QStringLiteral("#92400E"));
        // A data cell is checked as well, so a header format that ran on into the rows would be
        // noticed.
        QVERIFY(!book.cell(QStringLiteral("B6")).value(QLatin1String("bold")).toBool());
    }

    // Ten records from row 6 on end in row 6 + 10 - 1 = 15. The empty cell in row 16 shows that no
    // total line follows, and the numbering goes on correctly into two digits.
    void tenRecordsFillRowsSixToFifteen()
    {
        QList<ConsumeIncomeDetailEntity> records(10, incomeRecord(QStringLiteral("课"), QStringLiteral("甲"), 1, 1, 1, 1));
        const XlsxReader book(ConsumeIncomeExcelExport::workbook(records, incomeMarchStart, incomeMarchEnd, 10, 10));
        QCOMPARE(book.text(QStringLiteral("A6")), QStringLiteral("1"));
        QCOMPARE(book.text(QStringLiteral("A15")), QStringLiteral("10"));
        QCOMPARE(book.text(QStringLiteral("A16")), QString());
    }

    void consumedIncomeExportSavesAndShares()
    {
        const auto overlay = m_overlay;
        const auto share = m_share;
        // With no records the export stops at a toast: the event list is compared whole, so a
        // loading message would fail the test too.
        await(ConsumeIncomeExcelExport::exportAndShare(
            {}, QDate(2024, 3, 31).startOfDay(), QDate(2024, 3, 1).startOfDay(), 0, 0));
        QCOMPARE(overlay->events, QStringList{QStringLiteral("toast:当前时间段没有耗课收入可导出")});
        QVERIFY(share->calls.isEmpty());

        overlay->events.clear();
        // Makes the recorded share layer fail with this text, which the export has to put behind
        // its own prefix in the error below.
        share->failure = QStringLiteral("无法分享");
        // The later day is passed first, yet the file name runs from the earlier to the later. The
        // time of day, up to the last millisecond of the 31st, does not move the date in the name.
        await(ConsumeIncomeExcelExport::exportAndShare({incomeRecord(QStringLiteral("课"), std::nullopt, 1, 1, 1, 1)},
            QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59, 999)), QDate(2024, 3, 1).startOfDay(), 1, 1));
        QCOMPARE(share->calls.size(), 1);
        QCOMPARE(share->calls[0].text, QStringLiteral("耗课收入_20240301_20240331.xlsx"));
        // `value(0)` gives an empty path when no file was shared, so the checks below fail in the
        // ordinary way instead of reading past the list's end.
        const QString path = share->calls[0].files.value(0);
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("耗课收入_20240301_20240331.xlsx"));
        // A failing share is an export failure, and the saved file stays.
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(overlay->events.first(), QStringLiteral("loading:正在生成Excel文件..."));
        QCOMPARE(overlay->errors(), QStringList{QStringLiteral("导出失败: 无法分享")});
        // Reading the file back proves that a complete workbook was left behind, not just a file
        // of that name.
        QCOMPARE(XlsxReader(path).text(QStringLiteral("B6")), QStringLiteral("课"));
    }

    void paymentSheet()
    {
        if (Flavor::isGlobal())
            QSKIP("the texts checked are the simplified-Chinese ones");
        // The type column follows the sign of the hours: 10 is a renewal, -2.5 and 0 are refunds,
        // and unset hours leave the type blank. This record also fills the date, number and remark
        // columns, which stay empty in the others.
        PaymentRecordEntity renewal = paymentRecord(10, 2000, QStringLiteral("小明"));
        renewal.id = QStringLiteral("P-1");
        renewal.createDate = QStringLiteral("2025-05-02 10:00:00");
        renewal.remark = QStringLiteral("春季");
        const QList<PaymentRecordEntity> records{renewal, paymentRecord(-2.5, 300, QStringLiteral("小红")),
            paymentRecord(std::nullopt, std::nullopt, QString()), paymentRecord(0, 0.5, QStringLiteral("小刚"))};
        const QString title = QStringLiteral("续费记录");
        // The subtitle is empty, so the second row is made from the two dates.
        const XlsxReader book(PaymentRecordExcelExport::workbook(
            records, title, QString(), QDate(2025, 5, 1), QDate(2025, 5, 31)));
        QCOMPARE(book.sheetName(), title);
        QCOMPARE(book.merged(),
            (QStringList{QStringLiteral("A1:H1"), QStringLiteral("A2:H2"), QStringLiteral("A3:H3")}));
        QCOMPARE(book.text(QStringLiteral("A1")), QStringLiteral("续费记录明细"));
        QCOMPARE(book.text(QStringLiteral("A2")), QStringLiteral("导出时间段: 2025/5/1 至 2025/5/31"));
        // Every price counts towards the total amount; hours keep their signs.
        QCOMPARE(book.text(QStringLiteral("A3")), QStringLiteral("记录数 4｜合计金额 ¥2,300.50｜合计课时 7.50"));
        QCOMPARE(book.cell(QStringLiteral("A1")).value(QLatin1String("fill")).toString(), QStringLiteral("#E3F2FD"));
        QCOMPARE(book.cell(QStringLiteral("A3")).value(QLatin1String("font")).toString(), QStringLiteral("#475569"));
        const QString columns = QStringLiteral("ABCDEFGH");
        // The first entry is the header line, so entry 0 is compared with sheet row 5 and the
        // records with rows 6 to 9. In the heading above them, 2000 + 300 + 0.5 = 2300.50, with
        // the refund's price added and not subtracted, and 10 - 2.5 + 0 = 7.50 hours.
        const QStringList expected[] = {
            {QStringLiteral("序号"), QStringLiteral("类型"), QStringLiteral("学员"), QStringLiteral("课时"),
                QStringLiteral("金额"), QStringLiteral("上课时间"), QStringLiteral("编号"), QStringLiteral("备注")},
            {QStringLiteral("1"), QStringLiteral("续费"), QStringLiteral("小明"), QStringLiteral("10"),
                QStringLiteral("2000"), QStringLiteral("2025-05-02 10:00:00"), QStringLiteral("P-1"), QStringLiteral("春季")},
            {QStringLiteral("2"), QStringLiteral("退费"), QStringLiteral("小红"), QStringLiteral("-2.50"),
                QStringLiteral("300"), QString(), QString(), QString()},
            {QStringLiteral("3"), QString(), QString(), QStringLiteral("0"), QStringLiteral("0"), QString(), QString(), QString()},
            {QStringLiteral("4"), QStringLiteral("退费"), QStringLiteral("小刚"), QStringLiteral("0"),
                QStringLiteral("0.50"), QString(), QString(), QString()},
        };
        const double widths[] = {8, 14, 18, 14, 14, 20, 20, 30};
        for (int column = 0; column < 8; ++column) {
            const QString letter = columns.mid(column, 1);
            for (int row = 0; row < 5; ++row)
                QCOMPARE(book.text(letter + QString::number(5 + row)), expected[row][column]);
            QVERIFY(book.cell(letter + u'5').value(QLatin1String("bold")).toBool());
            QVERIFY2(qAbs(book.width(letter) - widths[column] - 0.71) < 0.05, qPrintable(letter));
        }
        QCOMPARE(PaymentRecordExcelExport::fileName(title, QDate(2025, 5, 1), QDate(2025, 5, 31)),
            QStringLiteral("续费记录_20250501_20250531.xlsx"));
    }

    // One title feeds three places with different rules: the sheet name, the file name and the
    // title row, which takes the text unchanged and adds a suffix.
    void paymentNames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("titleRow");
        const QString forty = QString(40, u'课');
        // Excel allows 31 characters in a sheet name, so only that form is cut; the file name
        // keeps all 40.
        QTest::newRow("long") << forty << QString(31, u'课') << forty << forty + QStringLiteral("明细");
        // Quotes, angle brackets and the bar are allowed in a sheet name but are dropped from the
        // file name.
        QTest::newRow("file characters") << QStringLiteral("a\"b<c>d|e") << QStringLiteral("a\"b<c>d|e")
                                         << QStringLiteral("abcde") << QStringLiteral("a\"b<c>d|e明细");
        // The sheet name loses the brackets and the apostrophes at both ends, which the file name
        // keeps. Colon, asterisk, question mark and both slashes go from both.
        QTest::newRow("sheet characters") << QStringLiteral("'[a]:b*c?d/e\\f'") << QStringLiteral("abcdef")
                                          << QStringLiteral("'[a]bcdef'") << QStringLiteral("'[a]:b*c?d/e\\f'明细");
        // Sheet and file fall back to a default name, since neither can be empty, but the title
        // row shows just its suffix.
        QTest::newRow("empty") << QString() << QStringLiteral("收入明细") << QStringLiteral("收入明细")
                               << QStringLiteral("明细");
    }

    void paymentNames()
    {
        QFETCH(QString, title);
        QFETCH(QString, sheet);
        QFETCH(QString, file);
        QFETCH(QString, titleRow);
        QCOMPARE(PaymentRecordExcelExport::safeSheetName(title), sheet);
        QCOMPARE(PaymentRecordExcelExport::safeFileName(title), file);
        // The subtitle of two spaces is used as it is, in place of the dates, so the second row
        // ends in three spaces: one from the label and two from the subtitle.
        const XlsxReader book(PaymentRecordExcelExport::workbook(
            {paymentRecord(1, 1, QString())}, title, QStringLiteral("  "), QDate(2025, 5, 1), QDate(2025, 5, 31)));
        QCOMPARE(book.sheetName(), sheet);
        QCOMPARE(book.text(QStringLiteral("A1")), titleRow);
        // A subtitle of spaces is not empty.
        QCOMPARE(book.text(QStringLiteral("A2")), QStringLiteral("导出时间段:   "));
    }

    void paymentExport()
    {
        const auto overlay = m_overlay;
        const auto share = m_share;
        await(PaymentRecordExcelExport::exportAndShare({}, QString(), QString(), QDate(2025, 5, 1), QDate(2025, 5, 31)));
        QCOMPARE(overlay->events, QStringList{QStringLiteral("toast:当前时间段没有记录可导出")});
        // Emptied so that the checks below see only the events of the second export.
        overlay->events.clear();
        await(PaymentRecordExcelExport::exportAndShare({paymentRecord(1, 1, QString())}, QStringLiteral("续费记录"),
            QString(), QDate(2025, 5, 1), QDate(2025, 5, 31)));
        QCOMPARE(share->calls.size(), 1);
        QCOMPARE(QFileInfo(share->calls[0].files.value(0)).fileName(), QStringLiteral("续费记录_20250501_20250531.xlsx"));
        QVERIFY(overlay->errors().isEmpty());
        // Counted rather than searched for, so a loading message shown twice would fail.
        QCOMPARE(overlay->events.count(QStringLiteral("loading:正在生成Excel文件...")), 1);
    }

    void attendanceTitleBlock()
    {
        auto item = [](qint64 state, qint64 billing, std::optional<double> hours) {
            MemberSignItemEntity entity;
            entity.state = state;
            entity.billingType = billing;
            entity.reduceHour = hours;
            return entity;
        };
        // Only state 1 counts as attended, so states 0 and 2 make the two absences. The record
        // with billing type 1 is counted as a subscription and its 2 hours are left out: 1.5 + 0 +
        // 0.25 = 1.75, printed as 1.8.
        const QList<MemberSignItemEntity> items{item(1, 0, 1.5), item(0, 1, 2), item(1, 0, std::nullopt), item(2, 0, 0.25)};
        for (const QString &subTitle : {QString(), QStringLiteral("钢琴班")}) {
            XlsxWorkbook workbook;
            lxw_worksheet *sheet = workbook.addSheet(QStringLiteral("s"));
            // The result is 5 with and without a subtitle, because the subtitle joins the period
            // line and does not take a row of its own. The empty title makes the first row use its
            // default text.
            QCOMPARE(StudentSignExcelExport::writeTitle(
                         workbook, sheet, items, QString(), subTitle, incomeMarchStart, incomeMarchEnd),
                5);
            // The bytes are taken after the title is written, since they are the finished workbook
            // that the reader opens.
            const XlsxReader book(workbook.takeBytes());
            QCOMPARE(book.merged(),
                (QStringList{QStringLiteral("A1:H1"), QStringLiteral("A2:H2"), QStringLiteral("A3:H3")}));
            QCOMPARE(book.text(QStringLiteral("A1")), QStringLiteral("学员课消明细"));
            QCOMPARE(book.text(QStringLiteral("A2")), subTitle.isEmpty()
                    ? QStringLiteral("统计时间：2024/3/1 至 2024/3/31")
                    : QStringLiteral("统计时间：2024/3/1 至 2024/3/31 | 钢琴班"));
            QCOMPARE(book.text(QStringLiteral("A3")), QStringLiteral("记录数 4｜已出勤 2｜未出勤 2｜课时扣减 1.8｜订阅计费 1"));
            QCOMPARE(book.cell(QStringLiteral("A1")).value(QLatin1String("fill")).toString(), QStringLiteral("#E8F0FE"));
            QCOMPARE(book.cell(QStringLiteral("A3")).value(QLatin1String("font")).toString(), QStringLiteral("#005DA7"));
        }
    }

private:
    // Replaced by `init` before each test, so no events or calls carry over from one test to the
    // next.
    std::shared_ptr<RecordingOverlay> m_overlay;
    std::shared_ptr<RecordingShareService> m_share;
};

KESTROVA_TEST_MAIN(TestIncomeWorkbooks)
#include "tst_income_workbooks.moc"
