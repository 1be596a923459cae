/*
 * Checks which appointments a calendar source shows for a range of days, and what dropping a
 * dragged appointment does to its records. The tests run on a fake source filled through its
 * records list. A drop is judged three ways: by the appointment that apply returns, by the named
 * changes the source logged, and by the records left afterwards. All dates lie in May 2024, with
 * the weekly series starting on Wednesday the 1st, so its dates include the 8th, 15th and 22nd.
 */
#include "test_registry.h"
#include "core/calendar/appointment_drop.h"
#include "fake_calendar_source.h"

#include <QTest>

namespace {
QDateTime calendarDataSourceAt(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2024, 5, day), QTime(hour, minute));
}

// The payload holds more than one key so that the drop test can tell whether a moved occurrence
// still carries all of it.
Appointment weeklySeries()
{
    Appointment series = FakeCalendarSource::lesson(QStringLiteral("s"), calendarDataSourceAt(1, 10), 60);
    series.recurrenceRule = QStringLiteral("FREQ=WEEKLY");
    series.payload = QVariantMap{{QStringLiteral("tags"), QStringLiteral("数学:#2563EB")},
                                 {QStringLiteral("scheduleId"), 7}};
    return series;
}

// Joins id and start so that one comparison checks content and order together. A changed
// occurrence with an empty id reads as "@15 16:00".
QStringList calendarDataSourceDescribe(const QList<Appointment> &appointments)
{
    QStringList out;
    for (const Appointment &a : appointments)
        out << a.id + QLatin1Char('@') + a.start.toString(QStringLiteral("dd HH:mm"));
    return out;
}
} // namespace

class TestCalendarDataSource : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void visibleAppointmentsCoverWholeCalendarDays()
    {
        FakeCalendarSource source;
        Appointment series = weeklySeries();
        // The exception takes the series' own 10:00 occurrence off the 15th. The changed record,
        // tied to the series by recurrenceId, appears there at 16:00 instead.
        series.exceptionDates = {calendarDataSourceAt(15, 10)};
        Appointment changed = FakeCalendarSource::lesson(QString(), calendarDataSourceAt(15, 16), 60);
        changed.recurrenceId = QStringLiteral("s");
        source.records = {series, changed,
                          FakeCalendarSource::lesson(QStringLiteral("late"), calendarDataSourceAt(21, 23, 59), 1),
                          FakeCalendarSource::lesson(QStringLiteral("next"), calendarDataSourceAt(23, 0), 60),
                          FakeCalendarSource::lesson(QStringLiteral("before"), calendarDataSourceAt(7, 9), 60)};

        // Both end dates are included in full: the 22nd still shows its 10:00 occurrence, while
        // midnight on the 23rd is already outside. The expected order is by start, with
        // occurrences and stored records mixed.
        QCOMPARE(calendarDataSourceDescribe(source.visibleAppointments(QDate(2024, 5, 8), QDate(2024, 5, 22))),
                 (QStringList{QStringLiteral("s@08 10:00"), QStringLiteral("@15 16:00"),
                              QStringLiteral("late@21 23:59"), QStringLiteral("s@22 10:00")}));
        // A range whose last day comes before its first gives an empty list.
        QVERIFY(source.visibleAppointments(QDate(2024, 5, 22), QDate(2024, 5, 8)).isEmpty());
    }

    void dropAppliesTheMove_data()
    {
        QTest::addColumn<bool>("occurrence");
        QTest::addColumn<QDateTime>("newStart");
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QString>("reportedId");
        QTest::addColumn<QString>("reportedSeries");
        QTest::addColumn<QDateTime>("reportedStart");

        // 14:07 is deliberately not a round time: the drop must store the start it is given,
        // without snapping it.
        QTest::newRow("single lesson replaced at the new times")
            << false << calendarDataSourceAt(16, 14, 7) << QStringList{QStringLiteral("remove"), QStringLiteral("add")}
            << QStringLiteral("one") << QString() << calendarDataSourceAt(16, 14, 7);
        QTest::newRow("single lesson dropped where it was")
            << false << calendarDataSourceAt(15, 9) << QStringList{} << QStringLiteral("one") << QString() << calendarDataSourceAt(15, 9);
        // A moved occurrence is reported with an empty id and the series' id in recurrenceId,
        // which marks it as a record of its own that belongs to "s".
        QTest::newRow("occurrence becomes a changed occurrence")
            << true << calendarDataSourceAt(16, 14) << QStringList{QStringLiteral("reset"), QStringLiteral("add")}
            << QString() << QStringLiteral("s") << calendarDataSourceAt(16, 14);
        QTest::newRow("occurrence not moved keeps the series' own id")
            << true << calendarDataSourceAt(15, 10) << QStringList{} << QStringLiteral("s") << QString() << calendarDataSourceAt(15, 10);
    }

    void dropAppliesTheMove()
    {
        QFETCH(bool, occurrence);
        QFETCH(QDateTime, newStart);
        QFETCH(QStringList, changes);
        QFETCH(QString, reportedId);
        QFETCH(QString, reportedSeries);
        QFETCH(QDateTime, reportedStart);

        FakeCalendarSource source;
        Appointment single = FakeCalendarSource::lesson(QStringLiteral("one"), calendarDataSourceAt(15, 9), 90);
        single.payload = QVariantMap{{QStringLiteral("note"), QStringLiteral("带练习册")},
                                     {QStringLiteral("scheduleId"), 7}};
        // The order matters further down: the series is read back as records[1] after an
        // occurrence was moved.
        source.records = {single, weeklySeries()};
        // The 15th shows "one" at 09:00 and the series at 10:00, so last() picks the occurrence of
        // the series.
        const Appointment dragged = occurrence
                                        ? source.visibleAppointments(QDate(2024, 5, 15),
                                                                     QDate(2024, 5, 15))
                                              .last()
                                        : single;
        QCOMPARE(dragged.isOccurrence, occurrence);

        const Appointment reported = AppointmentDrop::apply(source, dragged, newStart);
        QStringList seen;
        for (const auto &change : source.changes)
            seen << change.first;
        QCOMPARE(seen, changes);
        QCOMPARE(reported.id, reportedId);
        QCOMPARE(reported.recurrenceId, reportedSeries);
        QCOMPARE(reported.start, reportedStart);
        // Only the start is passed to the drop, so the end has to move along: 90 minutes stay 90
        // for the single lesson, 60 stay 60 for the occurrence.
        QCOMPARE(reported.start.secsTo(reported.end), dragged.start.secsTo(dragged.end));
        // The copy carries what the record held, not only what was drawn.
        QCOMPARE(reported.payload, dragged.payload);
        // A drop on the old start logs nothing, and the checks below call first() and last() on
        // the change list, which must not be empty.
        if (changes.isEmpty())
            return;
        QCOMPARE(source.changes.last().second.first().start, newStart);
        QCOMPARE(source.records.last().payload, dragged.payload);
        if (occurrence) {
            QVERIFY(!reported.isOccurrence);
            QVERIFY(reported.recurrenceRule.isEmpty());
            const Appointment &series = source.records[1];
            // The exception is the occurrence's old start, not the new one, since that is the date
            // the rule would otherwise still produce.
            QCOMPARE(series.exceptionDates, QList<QDateTime>{calendarDataSourceAt(15, 10)});
            QCOMPARE(source.changes.first().second.first().id, QStringLiteral("s"));
            // The series still runs on the other weeks and the moved one shows at its new time.
            QCOMPARE(calendarDataSourceDescribe(source.visibleAppointments(QDate(2024, 5, 15), QDate(2024, 5, 22))),
                     (QStringList{QStringLiteral("one@15 09:00"), QStringLiteral("@16 14:00"),
                                  QStringLiteral("s@22 10:00")}));
        } else {
            // Remove followed by add puts the moved lesson behind the series, although it was
            // first before the drop.
            QCOMPARE(calendarDataSourceDescribe(source.records),
                     (QStringList{QStringLiteral("s@01 10:00"), QStringLiteral("one@16 14:07")}));
        }
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestCalendarDataSource)
#include "tst_calendar_data_source.moc"
