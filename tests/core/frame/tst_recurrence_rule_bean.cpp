/*
 * Checks how a preset number and a start time become a display text and recurrence properties. The
 * number picks the kind of repetition, and the start time supplies the weekday, the day of the
 * month or the month. The texts come from the global localizations, which one test switches to
 * English and cleanup() resets. Properties are either made from nothing or laid over given ones.
 */
#include "test_registry.h"
#include "core/bean/recurrence_rule_bean.h"
#include "core/l10n/app_localizations.h"

#include <QTest>

class TestRecurrenceRuleBean : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // texts() leaves English in place. Without this reset the next data row would fail its Chinese
    // comparison, which comes first.
    void cleanup() { updateGlobalL(nullptr); }

    void texts_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("zh");
        QTest::addColumn<QString>("en");
        // 2026-12-16 is a Wednesday.
        QTest::newRow("daily") << 1 << QStringLiteral("每天") << QStringLiteral("Every day");
        QTest::newRow("weekly") << 2 << QStringLiteral("每周三") << QStringLiteral("Every Wed");
        QTest::newRow("monthly") << 3 << QStringLiteral("每月16日") << QStringLiteral("Monthly on day 16");
        QTest::newRow("yearly") << 4 << QStringLiteral("每年12月16日") << QStringLiteral("Yearly on Dec 16");
        // 0 and 5 lie on either side of the presets 1 to 4, and both read as custom.
        QTest::newRow("custom 0") << 0 << QStringLiteral("自定义") << QStringLiteral("Custom");
        QTest::newRow("custom 5") << 5 << QStringLiteral("自定义") << QStringLiteral("Custom");
    }
    void texts()
    {
        QFETCH(int, value);
        QFETCH(QString, zh);
        QFETCH(QString, en);
        const RecurrenceRuleBean bean(value, QDateTime(QDate(2026, 12, 16), QTime(9, 0)));
        QCOMPARE(bean.getValueStr(), zh);
        updateGlobalL(lookupAppLocalizations(QLocale(QLocale::English)));
        // The same bean now answers in English, so the text is looked up on each call and not
        // fixed at construction.
        QCOMPARE(bean.getValueStr(), en);
    }

    void monthlyOnTheThirtyFirst()
    {
        const RecurrenceRuleBean bean(3, QDateTime(QDate(2026, 1, 31), QTime(9, 0)));
        QCOMPARE(bean.getValueStr(), QStringLiteral("每月31日"));
        const RecurrenceProperties properties = bean.createDefaultRecurrenceProperties();
        QVERIFY(properties.recurrenceType == RecurrenceType::monthly);
        // The start day is kept as it is, even though some months have no day 31.
        QCOMPARE(properties.dayOfMonth, 31);
        QCOMPARE(properties.interval, 1);
        QVERIFY(properties.recurrenceRange == RecurrenceRange::noEndDate);
    }

    void customAndSundayPresetsRepeatWeeklyOnTheStartDay()
    {
        // 2026-12-20 is a Sunday.
        const QDateTime sunday(QDate(2026, 12, 20), QTime(9, 0));
        // 2 is the weekly preset, while 0 and 5 are custom and start from the same weekly rule.
        // QDate::dayOfWeek() numbers Sunday 7, the end of its range, where a mapping to
        // CalendarWeekDay is easiest to get wrong.
        for (int value : {0, 2, 5}) {
            const RecurrenceProperties properties = RecurrenceRuleBean(value, sunday).createDefaultRecurrenceProperties();
            QVERIFY(properties.recurrenceType == RecurrenceType::weekly);
            QVERIFY(properties.weekDays == QList<CalendarWeekDay>{CalendarWeekDay::sunday});
        }
    }

    // The preset sets the type, month and day and puts the interval back from 3 to 1. The Monday,
    // the count of 8 and the range stay as given, even though a yearly rule on a date has no need
    // of a weekday.
    void yearlyPresetKeepsTheRestOfGivenProperties()
    {
        RecurrenceProperties given;
        given.recurrenceType = RecurrenceType::weekly;
        given.interval = 3;
        given.weekDays = {CalendarWeekDay::monday};
        given.recurrenceRange = RecurrenceRange::count;
        given.recurrenceCount = 8;
        const RecurrenceProperties yearly = RecurrenceRuleBean(4, QDateTime(QDate(2026, 2, 28), QTime(8, 0))).createRecurrenceProperties(given);
        QVERIFY(yearly.recurrenceType == RecurrenceType::yearly);
        QCOMPARE(yearly.interval, 1);
        QCOMPARE(yearly.month, 2);
        QCOMPARE(yearly.dayOfMonth, 28);
        QVERIFY(yearly.weekDays == given.weekDays);
        QCOMPARE(yearly.recurrenceCount, 8);
        QVERIFY(yearly.recurrenceRange == RecurrenceRange::count);
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestRecurrenceRuleBean)
#include "tst_recurrence_rule_bean.moc"
