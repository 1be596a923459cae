/*
 * Compares LocalZone with Qt's own local time conversion, using instants on days around
 * daylight-saving changes and in two far years. One test runs LocalZone::Offsets against QDateTime
 * in several zones; the other two run pinProcessZone with TZ unset and with TZ set. TZ belongs to
 * the whole process, so each test either holds a TimeZoneGuard or puts the variable back itself.
 */
#include "test_registry.h"
#include "core/util/local_zone.h"
#include "time_zone_guard.h"

#include <QDateTime>
#include <QTest>

namespace {
QStringList localTexts(const QList<qint64> &instants)
{
    QStringList texts;
    for (qint64 ms : instants)
        texts << QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime)
                     .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss t"));
    return texts;
}

// Every quarter hour over days with a daylight-saving change, and a few far ones.
QList<qint64> sampleInstants()
{
    QList<qint64> instants;
    for (const QDate &day : { QDate(2024, 3, 9), QDate(2024, 11, 2), QDate(2024, 6, 1) }) {
        const qint64 first = QDateTime(day, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
        // Three UTC days in steps of 15 minutes give 288 instants for each date. Starting on 9
        // March takes in New York's change at 07:00 UTC on 10 March.
        for (qint64 ms = first; ms < first + 3 * 24 * 3600 * 1000LL; ms += 15 * 60 * 1000)
            instants << ms;
    }
    // One millisecond before noon in 1965 is a negative value and not a whole second, so rounding
    // toward zero would show up as a wrong second.
    instants << QDateTime(QDate(1965, 7, 1), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch() - 1
             << QDateTime(QDate(2090, 1, 1), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();
    return instants;
}
} // namespace

class TestLocalZone : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void offsetsMatchLocalConversions_data();
    void offsetsMatchLocalConversions();
    void pinningKeepsEveryLocalTime();
    void pinningKeepsAZoneAlreadySet();
};

void TestLocalZone::offsetsMatchLocalConversions_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::newRow("New York") << QByteArray("America/New_York");
    QTest::newRow("Shanghai") << QByteArray("Asia/Shanghai");
    QTest::newRow("Lord Howe, half-hour change") << QByteArray("Australia/Lord_Howe");
}

void TestLocalZone::offsetsMatchLocalConversions()
{
    QFETCH(QByteArray, zone);
    TimeZoneGuard guard(zone.constData());
    // Each zone in turn within one process: the cache follows TZ.
    LocalZone::Offsets &offsets = LocalZone::Offsets::current();
    for (qint64 ms : sampleInstants()) {
        const int expected = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).offsetFromUtc();
        if (offsets.at(ms) != expected)
            QFAIL(qPrintable(QStringLiteral("%1 at %2: %3, not %4")
                                 .arg(QString::fromLatin1(zone))
                                 .arg(ms)
                                 .arg(offsets.at(ms))
                                 .arg(expected)));
    }
}

void TestLocalZone::pinningKeepsEveryLocalTime()
{
    const bool had = qEnvironmentVariableIsSet("TZ");
    const QByteArray previous = qgetenv("TZ");
    qunsetenv("TZ");
    const QStringList before = localTexts(sampleInstants());
    LocalZone::pinProcessZone();
    const QByteArray pinned = qgetenv("TZ");
    const QStringList after = localTexts(sampleInstants());
    // TZ goes back before the checks, since a failed QVERIFY or QCOMPARE returns at once. The flag
    // keeps an unset TZ apart from an empty one.
    if (had)
        qputenv("TZ", previous);
    else
        qunsetenv("TZ");
    // Without this check a pin that did nothing would pass, as both lists would be equal.
    QVERIFY(!pinned.isEmpty());
    QCOMPARE(after, before);
}

void TestLocalZone::pinningKeepsAZoneAlreadySet()
{
    TimeZoneGuard guard("Europe/Berlin");
    LocalZone::pinProcessZone();
    QCOMPARE(qgetenv("TZ"), QByteArray("Europe/Berlin"));
}

KESTROVA_TEST_GUILESS_MAIN(TestLocalZone)
#include "tst_local_zone.moc"
