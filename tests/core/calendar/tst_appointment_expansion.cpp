/*
 * Checks how recurring lessons and time regions are laid out over a visible span. Records built
 * from short texts go through AppointmentExpansion::expand, regions through TimeRegions::expand,
 * and the results are turned back into strings, so that one list comparison covers content, times
 * and order. The cases cover the edges of the window, excluded and moved occurrences, lessons
 * running past midnight and a rule that cannot be read. The tests share no state and can run in
 * any order.
 */
#include "test_registry.h"
#include "core/calendar/appointment_expansion.h"
#include "core/calendar/time_region.h"

#include <QTest>

namespace {
// Reads the text as local time. Text that does not fit the pattern gives an invalid date-time
// without any error, so literals must keep the exact form.
QDateTime appointmentExpansionAt(const QString &text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Without a rule the record is a single lesson. The payload repeats the id so that a test can see
// whether an occurrence still carries its series' data.
Appointment record(const QString &id, const QString &start, const QString &end,
                   const QString &rule = {})
{
    Appointment appointment;
    appointment.id = id;
    appointment.start = appointmentExpansionAt(start);
    appointment.end = appointmentExpansionAt(end);
    appointment.recurrenceRule = rule;
    appointment.payload = id;
    return appointment;
}

// A star marks an occurrence made from a series, which sets it apart from a record that was stored
// with the same time.
QStringList appointmentExpansionDescribe(const QList<Appointment> &appointments)
{
    QStringList out;
    for (const Appointment &a : appointments)
        out << a.id + QLatin1Char('@') + a.start.toString(QStringLiteral("MM-dd HH:mm"))
                   + (a.isOccurrence ? QStringLiteral("*") : QString());
    return out;
}
} // namespace

class TestAppointmentExpansion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void expandsSeriesInTheWindowOnly()
    {
        // Week of Monday 13 May 2024.
        const QDateTime from = appointmentExpansionAt(QStringLiteral("2024-05-13 00:00"));
        // The window includes its start and excludes its end. The record ending exactly at its
        // start and the one beginning exactly at its end are therefore both left out.
        const QDateTime to = appointmentExpansionAt(QStringLiteral("2024-05-20 00:00"));

        // The series began six weeks earlier; in this week the rule gives the 13th, 15th and 17th.
        Appointment weekly = record(QStringLiteral("s"), QStringLiteral("2024-04-01 10:00"),
                                    QStringLiteral("2024-04-01 11:00"),
                                    QStringLiteral("FREQ=WEEKLY;BYDAY=MO,WE,FR"));
        // An exception names the start of the occurrence to leave out, time included.
        weekly.exceptionDates = {appointmentExpansionAt(QStringLiteral("2024-05-15 10:00"))};
        Appointment moved = record(QStringLiteral("m"), QStringLiteral("2024-05-15 16:00"),
                                   QStringLiteral("2024-05-15 17:00"));
        // A moved occurrence is a record of its own, linked to its series by recurrenceId; the
        // exception above keeps the original from showing beside it.
        moved.recurrenceId = QStringLiteral("s");

        const QList<Appointment> records{
            weekly,
            moved,
            record(QStringLiteral("single"), QStringLiteral("2024-05-14 09:00"),
                   QStringLiteral("2024-05-14 10:00")),
            record(QStringLiteral("before"), QStringLiteral("2024-05-12 09:00"),
                   QStringLiteral("2024-05-12 10:00")),
            record(QStringLiteral("ends at start"), QStringLiteral("2024-05-12 23:00"),
                   QStringLiteral("2024-05-13 00:00")),
            record(QStringLiteral("after"), QStringLiteral("2024-05-20 00:00"),
                   QStringLiteral("2024-05-20 01:00")),
        };
        const QList<Appointment> shown = AppointmentExpansion::expand(records, from, to);
        // The result is ordered by start, not by input: the moved lesson is second in the records
        // but third here.
        QCOMPARE(appointmentExpansionDescribe(shown), (QStringList{QStringLiteral("s@05-13 10:00*"),
                                               QStringLiteral("single@05-14 09:00"),
                                               QStringLiteral("m@05-15 16:00"),
                                               QStringLiteral("s@05-17 10:00*")}));
        // Occurrences keep the series' fields so the timetable can find its lesson.
        QCOMPARE(shown[0].payload, QVariant(QStringLiteral("s")));
        QCOMPARE(shown[0].end, appointmentExpansionAt(QStringLiteral("2024-05-13 11:00")));
        QVERIFY(shown[0].belongsToSeries());
        // The moved lesson has no star and no rule, yet it belongs to the series through its
        // recurrenceId.
        QVERIFY(shown[2].belongsToSeries());
        QVERIFY(!shown[1].belongsToSeries());
    }

    void occurrenceBegunBeforeTheWindowIsShown()
    {
        // Each lesson lasts two and a half hours. The one begun on 9 May at 23:00 runs until 01:30
        // on the 10th and so reaches into the window; looking only at starts inside the window
        // would lose it.
        const QList<Appointment> records{record(QStringLiteral("night"),
                                                QStringLiteral("2024-05-01 23:00"),
                                                QStringLiteral("2024-05-02 01:30"),
                                                QStringLiteral("FREQ=DAILY"))};
        const QList<Appointment> shown = AppointmentExpansion::expand(
            records, appointmentExpansionAt(QStringLiteral("2024-05-10 00:00")), appointmentExpansionAt(QStringLiteral("2024-05-11 00:00")));
        QCOMPARE(appointmentExpansionDescribe(shown), (QStringList{QStringLiteral("night@05-09 23:00*"),
                                               QStringLiteral("night@05-10 23:00*")}));
    }

    void brokenRuleShowsNothing()
    {
        // The first start lies inside the window, so the empty result shows that a record with a
        // broken rule is not shown as a single lesson either.
        const QList<Appointment> records{record(QStringLiteral("x"), QStringLiteral("2024-05-01 10:00"),
                                                QStringLiteral("2024-05-01 11:00"),
                                                QStringLiteral("FREQ=;INTERVAL="))};
        QVERIFY(AppointmentExpansion::expand(records, appointmentExpansionAt(QStringLiteral("2024-05-01 00:00")),
                                             appointmentExpansionAt(QStringLiteral("2024-06-01 00:00")))
                    .isEmpty());
    }

    void weeklyRegionCoversEveryVisibleWednesday()
    {
        // A rest time on weekday 3, minutes 720-780, anchored on the week of 1 January 2024.
        TimeRegion rest;
        rest.start = appointmentExpansionAt(QStringLiteral("2024-01-03 12:00"));
        rest.end = appointmentExpansionAt(QStringLiteral("2024-01-03 13:00"));
        rest.recurrenceRule = QStringLiteral("FREQ=WEEKLY;BYDAY=WE");
        TimeRegion once;
        once.start = appointmentExpansionAt(QStringLiteral("2024-05-14 08:00"));
        once.end = appointmentExpansionAt(QStringLiteral("2024-05-14 09:00"));

        // The span runs from a Monday to a Sunday six weeks later and holds six Wednesdays, from 1
        // May to 5 June.
        const QList<PlacedTimeRegion> placed =
            TimeRegions::expand({rest, once}, QDate(2024, 4, 29), QDate(2024, 6, 9));
        QStringList shown;
        for (const PlacedTimeRegion &p : placed)
            shown << QString::number(p.region) + QLatin1Char('@')
                         + p.start.toString(QStringLiteral("MM-dd HH:mm-"))
                         + p.end.toString(QStringLiteral("HH:mm"));
        // The number is the region's place in the input list. Results are grouped by region, not
        // sorted by time across them: 14 May comes after 5 June.
        QCOMPARE(shown, (QStringList{QStringLiteral("0@05-01 12:00-13:00"),
                                     QStringLiteral("0@05-08 12:00-13:00"),
                                     QStringLiteral("0@05-15 12:00-13:00"),
                                     QStringLiteral("0@05-22 12:00-13:00"),
                                     QStringLiteral("0@05-29 12:00-13:00"),
                                     QStringLiteral("0@06-05 12:00-13:00"),
                                     QStringLiteral("1@05-14 08:00-09:00")}));
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestAppointmentExpansion)
#include "tst_appointment_expansion.moc"
