// The shared date formats in both flavours.
#include "test_registry.h"
#include "core/l10n/app_localizations.h"
#include "core/util/date_time_util.h"
#include "core/util/icu_date_format.h"

#include <QTest>
#include <ctime>
#include <functional>

namespace {
using Formatter = std::function<QString(const QDateTime &, AppFlavor)>;

// Turns a format factory into the Formatter shape that the data rows share. The factory runs
// inside the lambda, at the moment a row is formatted, so it sees the texts that formats() has
// just installed and not those present while the table is built. The function pointer is captured
// by value, so the result outlives this call.
Formatter getter(DateTimeUtil::Format (*make)(AppFlavor))
{
    return [make](const QDateTime &dateTime, AppFlavor flavor) {
        return make(flavor).format(dateTime);
    };
}

// 14:05 on Wednesday 1 May 2024, local time.
QDateTime sample()
{
    // The seconds are left at zero, which is why the SS_SIMPLE row ends in ":00".
    return QDateTime(QDate(2024, 5, 1), QTime(14, 5));
}
} // namespace

// Lets formats_data() declare a column of this type and formats() fetch it. The macro has to stand
// at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(Formatter)

class TestDateTimeUtil : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Set before a test builds a local time. Shanghai is UTC+8 without daylight saving in
        // 2024, so 06:05 UTC becomes 14:05 in writesTheFieldsADateTimeCarries(). tzset() makes the
        // C library read the changed variable.
        qputenv("TZ", "Asia/Shanghai");
        tzset();
    }

    // QTest runs this after each test function and after each data row, so the texts one row
    // installs cannot reach the next.
    void cleanup() { updateGlobalL(nullptr); }

    // Patterns are kept per locale and skeleton: a later call in another locale gets its own.
    void skeletonsFollowTheLocaleOfEachCall()
    {
        const QDateTime may(QDate(2024, 5, 1), QTime(14, 5));
        // Within a round the same skeleton is asked in zh and then in en; the second round asks zh
        // again after en. A pattern stored under the skeleton alone would give the wrong language
        // in one of these calls.
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(IcuDateFormat::formatSkeleton(may, QStringLiteral("yMMM"), QStringLiteral("zh")),
                     QStringLiteral("2024年5月"));
            QCOMPARE(IcuDateFormat::formatSkeleton(may, QStringLiteral("yMMM"), QStringLiteral("en")),
                     QStringLiteral("May 2024"));
            // Same locale, another skeleton: the key needs both parts, or this would read "May
            // 2024".
            QCOMPARE(IcuDateFormat::formatSkeleton(may, QStringLiteral("MMMd"), QStringLiteral("en")),
                     QStringLiteral("May 1"));
        }
    }

    // The month title is formatted without ICU on the first screen; in every text language and
    // month, at both ends of a day, it must read exactly as ICU's best pattern gives it. Dates
    // ICU reads otherwise are left to ICU: years before its Julian cutover, and years of fewer
    // than four digits, which it does not pad.
    void monthTitleReadsAsIcuGivesIt()
    {
        const QString skeleton = QStringLiteral("yMMM");
        for (const QString &localeName : {QStringLiteral("zh"), QStringLiteral("zh_Hant"),
                                         QStringLiteral("ja"), QStringLiteral("ko"),
                                         QStringLiteral("en")}) {
            // The reference side: ICU's best pattern applied through formatPattern(), against
            // which formatSkeleton() is compared.
            const QString icuPattern = IcuDateFormat::bestPattern(skeleton, localeName);
            // Without a pattern the comparisons below would prove nothing, so the test stops here
            // and names the locale.
            QVERIFY2(!icuPattern.isEmpty(), qPrintable(localeName));
            for (int month = 1; month <= 12; ++month) {
                for (const QTime time : {QTime(0, 0), QTime(23, 59)}) {
                    // The day is twice the month, from 2 January to 24 December, so it exists in
                    // every month and differs from the month number. A mix-up of the two fields
                    // would show.
                    const QDateTime at(QDate(2026, month, month * 2), time);
                    QCOMPARE(IcuDateFormat::formatSkeleton(at, skeleton, localeName),
                             IcuDateFormat::formatPattern(at, icuPattern, localeName));
                }
            }
            // QDate counts in the Gregorian calendar even before 1582, where ICU counts in the
            // Julian one. 1 March 1500 is 20 February there, so a title built from QDate's own
            // month would name March where ICU names February. The year 987 covers the three-digit
            // case.
            for (const QDate early : {QDate(1500, 3, 1), QDate(987, 6, 1)}) {
                const QDateTime at(early, QTime(12, 0));
                QCOMPARE(IcuDateFormat::formatSkeleton(at, skeleton, localeName),
                         IcuDateFormat::formatPattern(at, icuPattern, localeName));
            }
        }
    }

    void formats_data()
    {
        // Each row gives a formatter, the locale of the installed texts, and the text expected in
        // the china and in the global flavour.
        QTest::addColumn<Formatter>("formatter");
        QTest::addColumn<QString>("textLocale");
        QTest::addColumn<QString>("china");
        QTest::addColumn<QString>("global");
        const QString zh = QStringLiteral("zh");
        const QString en = QStringLiteral("en");
        using D = DateTimeUtil;
        // The day period is separated by a narrow no-break space in English.
        const QString pm = QStringLiteral("\u202FPM");

        QTest::newRow("HH_MM") << getter(&D::DATEFORMAT_HH_MM_CN) << en << QStringLiteral("14:05")
                               << QStringLiteral("14:05");
        // With English texts the china pattern puts the day period first and pads the hour to
        // "02"; the global form has it last and the hour unpadded.
        QTest::newRow("A_HH_MM") << getter(&D::DATEFORMAT_A_HH_MM_CN) << en
                                 << QStringLiteral("PM 02:05") << (QStringLiteral("2:05") + pm);
        QTest::newRow("YYYY_MM_DD_EEE")
            << getter(&D::DATEFORMAT_YYYY_MM_DD_EEE_CN) << en
            << QStringLiteral("2024年05月01日 周三") << QStringLiteral("Wed, May 1, 2024");
        QTest::newRow("SIMPLE is 24-hour")
            << getter(&D::DATEFORMAT_YYYY_MM_DD_SIMPLE_CN) << en
            << QStringLiteral("2024-05-01 14:05") << QStringLiteral("5/1/2024 14:05");
        QTest::newRow("YYYY_MM") << getter(&D::DATEFORMAT_YYYY_MM_CN) << en
                                 << QStringLiteral("2024年05月") << QStringLiteral("May 2024");
        QTest::newRow("YYYY_MM_DD")
            << getter(&D::DATEFORMAT_YYYY_MM_DD_CN) << en << QStringLiteral("2024年05月01日")
            << QStringLiteral("May 1, 2024");
        // This format and SS_SIMPLE read the same in both flavours, with no locale order applied.
        QTest::newRow("YYYY_MM_DD_")
            << getter(&D::DATEFORMAT_YYYY_MM_DD_CN_) << en << QStringLiteral("2024-05-01")
            << QStringLiteral("2024-05-01");
        QTest::newRow("YYYY_MM_DD_A_HH_MM")
            << getter(&D::DATEFORMAT_YYYY_MM_DD_A_HH_MM_CN) << en
            << QStringLiteral("2024-05-01 PM 02:05") << (QStringLiteral("5/1/2024 2:05") + pm);
        QTest::newRow("SS_SIMPLE")
            << getter(&D::DATEFORMAT_YYYY_MM_DD_SS_SIMPLE_CN) << en
            << QStringLiteral("2024-05-01 14:05:00") << QStringLiteral("2024-05-01 14:05:00");
        // formatLessonTime already takes a date-time and a flavour, so it needs no getter(). Its
        // china hour is unpadded, "2:05", where formatLessonTime2 in the next row gives "02:05".
        QTest::newRow("lesson time")
            << Formatter(&D::formatLessonTime) << en << QStringLiteral("PM 2:05")
            << (QStringLiteral("2:05") + pm);
        QTest::newRow("lesson time 2")
            << Formatter(&D::formatLessonTime2) << en << QStringLiteral("PM 02:05")
            << (QStringLiteral("2:05") + pm);
        // The texts decide the day period, 下午 here instead of PM, and in Chinese the global
        // flavour changes to the 24-hour clock.
        QTest::newRow("lesson time in Chinese texts")
            << Formatter(&D::formatLessonTime) << zh << QStringLiteral("下午 2:05")
            << QStringLiteral("14:05");
        // The china date stays Chinese even with English texts installed. Here month and day are
        // unpadded; the comma form in the next row pads them.
        QTest::newRow("lesson date")
            << Formatter(&D::formatLessonDate) << en << QStringLiteral("2024年5月1日 · 周三")
            << QStringLiteral("Wed, May 1, 2024");
        QTest::newRow("lesson date comma")
            << Formatter(&D::formatLessonDateComma) << en << QStringLiteral("2024年05月01日, 周三")
            << QStringLiteral("Wed, May 1, 2024");
        QTest::newRow("lesson month day") << Formatter(&D::formatLessonMonthDay) << en
                                          << QStringLiteral("5月1日") << QStringLiteral("May 1");
        // In Chinese the global skeleton gives neither padding nor a space before the weekday,
        // unlike the fixed china pattern beside it.
        QTest::newRow("global skeletons in Chinese texts")
            << getter(&D::DATEFORMAT_YYYY_MM_DD_EEE_CN) << zh
            << QStringLiteral("2024年05月01日 周三") << QStringLiteral("2024年5月1日周三");
        // The locale formats follow the texts in the china flavour too.
        const auto localeOnly = [](QString (*format)(const QDateTime &)) {
            // Drops the flavour argument, so both expected columns of these rows must hold the
            // same text.
            return Formatter(
                [format](const QDateTime &dateTime, AppFlavor) { return format(dateTime); });
        };
        QTest::newRow("locale date")
            << localeOnly(&D::formatLocaleDate) << en << QStringLiteral("May 1, 2024")
            << QStringLiteral("May 1, 2024");
        QTest::newRow("locale month day") << localeOnly(&D::formatLocaleMonthDay) << zh
                                          << QStringLiteral("5月1日") << QStringLiteral("5月1日");
        QTest::newRow("locale date with weekday")
            << localeOnly(&D::formatLocaleDateWithWeekday) << en
            << QStringLiteral("Wed, May 1, 2024") << QStringLiteral("Wed, May 1, 2024");
    }
    void formats()
    {
        QFETCH(Formatter, formatter);
        QFETCH(QString, textLocale);
        QFETCH(QString, china);
        QFETCH(QString, global);
        // The texts must be installed before the formatter is called, since the locale is looked
        // up during the call.
        updateGlobalL(lookupAppLocalizations(QLocale(textLocale)));
        QCOMPARE(formatter(sample(), AppFlavor::china), china);
        QCOMPARE(formatter(sample(), AppFlavor::global), global);
    }

    void writesTheFieldsADateTimeCarries()
    {
        // The fields are written as the value holds them, with no conversion to local time: a UTC
        // value prints 06:05, and only the explicit toLocalTime() makes it 14:05.
        const QDateTime utc(QDate(2024, 5, 1), QTime(6, 5), Qt::UTC);
        QCOMPARE(DateTimeUtil::DATEFORMAT_YYYY_MM_DD_SIMPLE_CN(AppFlavor::china).format(utc),
            QStringLiteral("2024-05-01 06:05"));
        QCOMPARE(DateTimeUtil::DATEFORMAT_YYYY_MM_DD_SIMPLE_CN(AppFlavor::china)
                     .format(utc.toLocalTime()),
            QStringLiteral("2024-05-01 14:05"));
    }

    void endOfDay()
    {
        const QDateTime end = DateTimeUtil::getEndOfDay(QDateTime(QDate(2024, 5, 1), QTime(8, 30)));
        QCOMPARE(end, QDateTime(QDate(2024, 5, 1), QTime(23, 59, 59, 999)));
        // QDateTime's equality compares instants, so the comparison above would also accept the
        // same moment in UTC. The time spec needs its own check.
        QCOMPARE(end.timeSpec(), Qt::LocalTime);
    }
};

// The moc output is included after the class because a Q_OBJECT class defined in a source file
// needs it there.
KESTROVA_TEST_GUILESS_MAIN(TestDateTimeUtil)
#include "tst_date_time_util.moc"
