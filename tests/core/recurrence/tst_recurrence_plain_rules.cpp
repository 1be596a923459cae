/*
 * Runs RecurrenceExpander::occurrences over a large JSON fixture and compares each case with the
 * list stored there. The data function turns the cases into rows of strings, and the test converts
 * these to local times once its TimeZoneGuard is in place, then formats the results back for the
 * comparison.
 */
#include "test_registry.h"
#include "core/util/recurrence_expander.h"
#include "time_zone_guard.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// Daily, weekly and monthly rules of every plain shape, with starts up to ten years before
// the window, against python-dateutil (make_plain_rules_fixture.py).
class TestRecurrencePlainRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void matchesReference_data();
    void matchesReference();
};

namespace {
// A missing key or a value that is no array counts as an empty list, so a case may leave out its
// exclusions.
QStringList texts(const QJsonValue &list)
{
    QStringList result;
    for (const QJsonValue &value : list.toArray())
        result << value.toString();
    return result;
}

// Reads the text in the zone in force at the call, so it must not run before the guard is set.
QDateTime recurrencePlainRulesLocal(const QString &text)
{
    return QDateTime::fromString(text, Qt::ISODate);
}
} // namespace

void TestRecurrencePlainRules::matchesReference_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("windowStart");
    QTest::addColumn<QString>("windowEnd");
    QTest::addColumn<QStringList>("exclusions");
    QTest::addColumn<QStringList>("expected");

    QFile file(QStringLiteral(PLAIN_RULES_FIXTURE));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonArray cases = QJsonDocument::fromJson(file.readAll()).object().value(u"cases").toArray();
    // A fixture that is not valid JSON gives an empty array; this floor turns that, or a much
    // shortened file, into a failure.
    QVERIFY(cases.size() > 500);
    for (const QJsonValue &value : cases) {
        const QJsonObject c = value.toObject();
        QTest::addRow("%s from %s, %s", qPrintable(c.value(u"rule").toString()),
            qPrintable(c.value(u"start").toString()), qPrintable(c.value(u"windowStart").toString()))
            << c.value(u"rule").toString() << c.value(u"start").toString()
            << c.value(u"windowStart").toString() << c.value(u"windowEnd").toString()
            << texts(c.value(u"exclusions")) << texts(c.value(u"occurrences"));
    }
}

void TestRecurrencePlainRules::matchesReference()
{
    QFETCH(QString, rule);
    QFETCH(QString, start);
    QFETCH(QString, windowStart);
    QFETCH(QString, windowEnd);
    QFETCH(QStringList, exclusions);
    QFETCH(QStringList, expected);
    // One zone for all cases, without daylight saving in recent decades, so differences come from
    // the calendar rules.
    TimeZoneGuard guard("Asia/Shanghai");

    QList<QDateTime> excluded;
    for (const QString &text : exclusions)
        excluded << recurrencePlainRulesLocal(text);
    // Cut to the minute, the form in which the fixture's occurrences have to be written to match.
    QStringList actual;
    for (const QDateTime &time : RecurrenceExpander::occurrences(
             rule, recurrencePlainRulesLocal(start), recurrencePlainRulesLocal(windowStart), recurrencePlainRulesLocal(windowEnd), excluded))
        actual << time.toString(QStringLiteral("yyyy-MM-ddTHH:mm"));
    QCOMPARE(actual, expected);
}

KESTROVA_TEST_GUILESS_MAIN(TestRecurrencePlainRules)
#include "tst_recurrence_plain_rules.moc"
