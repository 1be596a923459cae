// How the statistics cards write hours, amounts and shares.
#include "test_registry.h"
#include "core/util/statistics_number_text.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestStatisticsNumberText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wholeOrOneDecimal_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole") << 10.0 << u"10"_s;
        QTest::newRow("zero") << 0.0 << u"0"_s;
        QTest::newRow("half") << 7.5 << u"7.5"_s;
        // Whether a value is whole is decided before rounding: 7.96 is not, so it keeps its
        // decimal even though it rounds to 8.0.
        QTest::newRow("just under whole keeps a decimal") << 7.96 << u"8.0"_s;
        QTest::newRow("amount rounds to one decimal") << 12.96 << u"13.0"_s;
        QTest::newRow("quarter rounds up") << 2.25 << u"2.3"_s;
        // As a double 0.15 lies just below the half, so rounding its exact binary value would give
        // 0.1.
        QTest::newRow("binary half rounds up") << 0.15 << u"0.2"_s;
        double sum = 0;
        // 0.1 has no exact binary form, so the loop gathers rounding errors. The total must still
        // count as whole and read 3, not 3.0.
        for (int i = 0; i < 30; ++i)
            sum += 0.1;
        QTest::newRow("thirty tenths") << sum << u"3"_s;
        QTest::newRow("sum of amounts") << 1200 + 300.5 << u"1500.5"_s;
        // Halves round away from zero on both sides: 2.25 gives 2.3 and -2.25 gives -2.3.
        QTest::newRow("negative") << -2.25 << u"-2.3"_s;
    }
    void wholeOrOneDecimal()
    {
        QFETCH(double, value);
        QFETCH(QString, shown);
        QCOMPARE(StatisticsNumberText::hours(value), shown);
        QCOMPARE(StatisticsNumberText::amount(value), shown);
    }

    void percent_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no base") << qint64(0) << qint64(0) << u"0%"_s;
        // A total of zero or less gives 0% whatever the count, so there is no division by it.
        QTest::newRow("negative base") << qint64(3) << qint64(-1) << u"0%"_s;
        QTest::newRow("one of eight") << qint64(1) << qint64(8) << u"13%"_s;
        QTest::newRow("two of three") << qint64(2) << qint64(3) << u"67%"_s;
        QTest::newRow("two of six") << qint64(2) << qint64(6) << u"33%"_s;
        // 57 of 200 is exactly 28.5 percent, but 0.285 is inexact as a double; scaling the ratio
        // by 100 could land under the half and show 28%.
        QTest::newRow("exact half in binary") << qint64(57) << qint64(200) << u"29%"_s;
        QTest::newRow("another exact half") << qint64(29) << qint64(200) << u"15%"_s;
        QTest::newRow("all") << qint64(5) << qint64(5) << u"100%"_s;
    }
    void percent()
    {
        QFETCH(qint64, count);
        QFETCH(qint64, total);
        QFETCH(QString, shown);
        QCOMPARE(StatisticsNumberText::percentText(count, total), shown);
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestStatisticsNumberText)
#include "tst_statistics_number_text.moc"
