// Hours and amounts as the student and payment screens write them: exact halves away from zero,
// binary noise never shown, and which typed amounts pass.
#include "test_registry.h"
#include "core/util/hour_number.h"
#include "core/util/payment_record_amount.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Feeds fixed doubles and typed texts to HourNumber and PaymentRecordAmount and compares the exact
// text, number or verdict that comes back. Qt Test runs each private slot by itself, and one with
// a _data twin runs once per row of the table the twin fills. The QFETCH names and types therefore
// have to match the columns. No state is shared, so the order of the tests does not matter.
class TestHourNumber : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void formatNumber_data()
    {
        QTest::addColumn<double>("value");
        // Plain literals can fill this column because Qt Test turns a const char * into a QString.
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 10.0 << "10";
        QTest::newRow("zeros of the integer part stay") << 100.0 << "100";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("one decimal") << 10.5 << "10.5";
        QTest::newRow("two decimals") << 10.25 << "10.25";
        QTest::newRow("small") << 0.05 << "0.05";
        QTest::newRow("cut") << 3.14159 << "3.14";
        QTest::newRow("rounds up to whole") << 2.999 << "3";
        // 0.125 has an exact binary form, so this is a true tie. Rounding half to even would give
        // 0.12.
        QTest::newRow("exact half away from zero") << 0.125 << "0.13";
        // Half to even gives 0.38 here as well, so only the 0.125 rows tell the two rules apart.
        QTest::newRow("exact half 0.375") << 0.375 << "0.38";
        QTest::newRow("negative exact half") << -0.125 << "-0.13";
        // The double nearest to 1.005 lies slightly below it, so it rounds to 1.00 and the zeros
        // are cut.
        QTest::newRow("stored below the half") << 1.005 << "1";
        QTest::newRow("a third") << 2000.0 / 3 << "666.67";
        QTest::newRow("negative") << -2.5 << "-2.5";
        // The sign survives rounding here, while plainReal drops it for the same value.
        QTest::newRow("negative rounding to zero") << -0.001 << "-0";
        QTest::newRow("noise of a sum") << 0.1 + 0.2 << "0.3";
    }
    void formatNumber()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(HourNumber::formatNumber(value), text);
    }

    void plainRealKeepsOneDecimalAndNoNoise_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 5.0 << "5.0";
        QTest::newRow("half") << 7.5 << "7.5";
        QTest::newRow("negative whole") << -2.0 << "-2.0";
        QTest::newRow("difference with noise") << 20.1 - 10.2 << "9.9";
        QTest::newRow("two decimals") << 2.25 << "2.25";
        QTest::newRow("tiny negative is zero") << -0.001 << "0.0";
        QTest::newRow("zero") << 0.0 << "0.0";
    }
    void plainRealKeepsOneDecimalAndNoNoise()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(HourNumber::plainReal(value), text);
    }

    void remainingHoursAreRoundedToHundredths()
    {
        QCOMPARE(HourNumber::remaining(1.4, 0.4), 1.0);
        // QCOMPARE on doubles is tolerant, so this line checks the real limit: 1.4 - 0.4 is
        // 0.9999999999999999 in binary and would fail without the rounding.
        QVERIFY(HourNumber::remaining(1.4, 0.4) >= 1);
        QCOMPARE(HourNumber::remaining(20.1, 10.2), 9.9);
        // More used than bought stays negative and is not cut off at zero.
        QCOMPARE(HourNumber::remaining(10, 12), -2.0);
        QCOMPARE(HourNumber::roundHundredths(20.1 - 10.2), 9.9);
        QCOMPARE(HourNumber::roundHundredths(-0.125), -0.13);
    }

    void wholeOrShortest()
    {
        QCOMPARE(HourNumber::wholeOrShortest(5), u"5"_s);
        QCOMPARE(HourNumber::wholeOrShortest(2.5), u"2.5"_s);
        QCOMPARE(HourNumber::wholeOrShortest(0.1 * 3), u"0.3"_s);
        double sum = 0;
        for (int i = 0; i < 30; ++i)
            sum += 0.1;
        // Thirty additions pile up rounding error, which must not push the sum out of the
        // whole-number form.
        QCOMPARE(HourNumber::wholeOrShortest(sum), u"3"_s);
    }

    void amountFormat()
    {
        QCOMPARE(PaymentRecordAmount::format(2000), u"2000"_s);
        QCOMPARE(PaymentRecordAmount::format(1999.5), u"1999.5"_s);
        QCOMPARE(PaymentRecordAmount::format(100), u"100"_s);
        QCOMPARE(PaymentRecordAmount::format(0.5), u"0.5"_s);
        QCOMPARE(PaymentRecordAmount::format(99999.99), u"99999.99"_s);
        QCOMPARE(PaymentRecordAmount::format(std::nullopt), u"0"_s);
    }

    void amountInput_data()
    {
        QTest::addColumn<QString>("text");
        // Two verdicts for each text: whether it may stand in the field while typing, and whether
        // it counts as a finished amount.
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("valid");
        QTest::newRow("five digits, one decimal") << "12345.6" << true << true;
        QTest::newRow("largest") << "99999.99" << true << true;
        QTest::newRow("zero") << "0" << true << true;
        // The one row that is valid but not allowed while editing: surrounding spaces pass only
        // the final check.
        QTest::newRow("padded") << " 20 " << false << true;
        // This row and the next three are steps on the way to an amount, so typing goes on but the
        // amount is not accepted yet.
        QTest::newRow("empty") << "" << true << false;
        QTest::newRow("lone point") << "." << true << false;
        QTest::newRow("trailing point") << "5." << true << false;
        QTest::newRow("leading point") << ".5" << true << false;
        QTest::newRow("six digits") << "123456" << false << false;
        QTest::newRow("three decimals") << "1.234" << false << false;
        QTest::newRow("letters") << "12a" << false << false;
        QTest::newRow("negative") << "-5" << false << false;
        // These are Arabic-Indic digits, which a Unicode-aware digit test would let through.
        QTest::newRow("other script digits") << QString::fromUtf8("\u0661\u0662") << false << false;
    }
    void amountInput()
    {
        QFETCH(QString, text);
        QFETCH(bool, editing);
        QFETCH(bool, valid);
        QCOMPARE(PaymentRecordAmount::isEditingInput(text), editing);
        QCOMPARE(PaymentRecordAmount::isValidInput(text), valid);
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestHourNumber)
#include "tst_hour_number.moc"
