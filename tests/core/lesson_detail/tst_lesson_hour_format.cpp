// How hours are written on the finish page and how a typed figure is read.
#include "test_registry.h"
#include "core/util/lesson_hour_format.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestLessonHourFormat : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hours_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        // A whole result is written without a decimal, also when rounding makes it whole: 2.96
        // rounds to 3.0 and is shown as 3.
        QTest::newRow("whole") << 2.0 << u"2"_s;
        QTest::newRow("negative whole") << -1.0 << u"-1"_s;
        QTest::newRow("half") << 1.5 << u"1.5"_s;
        QTest::newRow("two decimals") << 2.34 << u"2.3"_s;
        // 1.25 is exact in binary, so this is a true half. It goes away from zero, to 1.3, where
        // rounding to even would give 1.2; -0.25 likewise gives -0.3.
        QTest::newRow("quarter") << 1.25 << u"1.3"_s;
        // The double for 0.15 lies slightly below it, so rounding the stored value would give 0.1.
        // The result has to follow the decimal figure and give 0.2.
        QTest::newRow("binary half") << 0.15 << u"0.2"_s;
        QTest::newRow("negative half") << -0.25 << u"-0.3"_s;
        QTest::newRow("rounds to whole") << 2.96 << u"3"_s;
        QTest::newRow("zero") << 0.0 << u"0"_s;
    }
    void hours()
    {
        QFETCH(double, value);
        QTEST(LessonHourFormat::hours(value), "shown");
    }

    void oneDecimal_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        // Unlike hours(), this form keeps the decimal of a whole value.
        QTest::newRow("whole") << 1.0 << u"1.0"_s;
        QTest::newRow("zero") << 0.0 << u"0.0"_s;
        QTest::newRow("half") << 1.5 << u"1.5"_s;
        QTest::newRow("two decimals") << 2.34 << u"2.3"_s;
        QTest::newRow("quarter up") << 1.25 << u"1.3"_s;
        QTest::newRow("binary half") << 0.15 << u"0.2"_s;
        QTest::newRow("negative half") << -0.25 << u"-0.3"_s;
        // Rounding -0.04 gives a negative zero, and its minus sign must not be shown.
        QTest::newRow("tiny negative") << -0.04 << u"0.0"_s;
    }
    void oneDecimal()
    {
        QFETCH(double, value);
        QTEST(LessonHourFormat::oneDecimal(value), "shown");
    }

    void exactKeepsEveryDecimal()
    {
        QCOMPARE(LessonHourFormat::exact(1.25), u"1.25"_s);
        // As a double this sum is 0.30000000000000004; the trailing noise goes, while the two
        // decimals of 1.25 stay.
        QCOMPARE(LessonHourFormat::exact(0.1 + 0.2), u"0.3"_s);
        QCOMPARE(LessonHourFormat::exact(3), u"3"_s);
    }

    void shortDate()
    {
        QCOMPARE(LessonHourFormat::shortDate(u"2025-03-31"_s), u"03/31"_s);
        // A date without two-digit month and day comes back unchanged, and a missing date gives an
        // empty text.
        QCOMPARE(LessonHourFormat::shortDate(u"2025-3-1"_s), u"2025-3-1"_s);
        QCOMPARE(LessonHourFormat::shortDate(std::nullopt), QString());
    }

    void input_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<double>("parsed"); // -1: not usable
        QTest::newRow("decimal") << u"1.5"_s << u"1.5"_s << 1.5;
        QTest::newRow("zero") << u"0"_s << u"0"_s << 0.0;
        // The filter keeps the usable start of the text: 2.5.1 ends at its second point and 3a at
        // the letter, while a3 and -1 fail on their first character and leave nothing.
        QTest::newRow("pasted twice pointed") << u"2.5.1"_s << u"2.5"_s << 2.5;
        QTest::newRow("letters after") << u"3a"_s << u"3"_s << 3.0;
        QTest::newRow("letter first") << u"a3"_s << QString() << -1.0;
        QTest::newRow("empty") << QString() << QString() << -1.0;
        // A lone point passes the filter and still does not parse, so filtered text is not always
        // a number.
        QTest::newRow("lone point") << u"."_s << u"."_s << -1.0;
        QTest::newRow("minus") << u"-1"_s << QString() << -1.0;
    }
    void input()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(double, parsed);
        QCOMPARE(LessonHourFormat::filterInput(typed), kept);
        // Parsing gets the filtered text, not the typed one. As the filter drops a leading minus,
        // -1 can mark "no value" without clashing with a real figure.
        QCOMPARE(LessonHourFormat::parse(kept).value_or(-1), parsed);
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestLessonHourFormat)
#include "tst_lesson_hour_format.moc"
