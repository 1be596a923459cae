#include "test_registry.h"
#include "core/calendar/appointment_expansion.h"
#include "core/calendar/appointment_index.h"
#include "fake_calendar_source.h"

#include <QTest>
#include <ctime>
#include <optional>

namespace {
QDateTime appointmentIndexAt(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2024, 5, day), QTime(hour, minute));
}

QStringList appointmentIndexDescribe(const QList<Appointment> &appointments)
{
    QStringList out;
    for (const Appointment &a : appointments)
        out << a.id + QLatin1Char('@') + a.start.toString(QStringLiteral("dd HH:mm"));
    return out;
}

// Lessons around the week of 13-19 May: long ones begun days before, instants on the window's
// edges, a series, lessons far away.
QList<Appointment> appointmentIndexRecords()
{
    QList<Appointment> records{
        FakeCalendarSource::lesson(QStringLiteral("before"), appointmentIndexAt(12, 22), 60),
        FakeCalendarSource::lesson(QStringLiteral("across"), appointmentIndexAt(10, 9), 4 * 24 * 60),
        FakeCalendarSource::lesson(QStringLiteral("endsAtStart"), appointmentIndexAt(12, 23), 60),
        FakeCalendarSource::lesson(QStringLiteral("instantAtStart"), appointmentIndexAt(13, 0), 0),
        FakeCalendarSource::lesson(QStringLiteral("instantAtEnd"), appointmentIndexAt(20, 0), 0),
        FakeCalendarSource::lesson(QStringLiteral("wed"), appointmentIndexAt(15, 10), 60),
        FakeCalendarSource::lesson(QStringLiteral("wedToo"), appointmentIndexAt(15, 10), 60),
        FakeCalendarSource::lesson(QStringLiteral("sunLate"), appointmentIndexAt(19, 23), 120),
        FakeCalendarSource::lesson(QStringLiteral("later"), appointmentIndexAt(28, 10), 60),
    };
    Appointment series = FakeCalendarSource::lesson(QStringLiteral("s"), appointmentIndexAt(1, 16), 60);
    series.recurrenceRule = QStringLiteral("FREQ=WEEKLY");
    series.exceptionDates = {appointmentIndexAt(15, 16)};
    records.insert(3, series);
    return records;
}
} // namespace

class TestAppointmentIndex : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void windowShowsWhatExpandingEverythingShows()
    {
        const QList<Appointment> records = appointmentIndexRecords();
        AppointmentIndex index;
        // Added in two parts, out of order, as loads arrive.
        index.add(records.mid(5));
        index.add(records.mid(0, 5));
        for (int week = 0; week < 3; ++week) {
            const QDateTime from = appointmentIndexAt(6 + 7 * week, 0);
            const QDateTime to = from.addDays(7);
            QCOMPARE(appointmentIndexDescribe(index.expand(from, to)),
                     appointmentIndexDescribe(AppointmentExpansion::expand(records, from, to)));
        }
        // The week of the 13th meets each edge: begun days before, instants, an excluded start.
        QCOMPARE(appointmentIndexDescribe(index.expand(appointmentIndexAt(13, 0), appointmentIndexAt(20, 0))),
                 (QStringList{QStringLiteral("across@10 09:00"), QStringLiteral("instantAtStart@13 00:00"),
                              QStringLiteral("wed@15 10:00"), QStringLiteral("wedToo@15 10:00"),
                              QStringLiteral("sunLate@19 23:00")}));
    }

    // The index keeps the local clock's readings, which a change of offset puts out of the
    // instants' order: the hour of 02:00 comes twice on the night summer time ends. What a
    // window shows is still what expanding everything shows.
    void windowsAcrossAChangeOfOffset()
    {
        struct Zone {
            const std::optional<QByteArray> before =
                qEnvironmentVariableIsSet("TZ") ? std::optional(qgetenv("TZ")) : std::nullopt;
            Zone() { set("Europe/Berlin"); }
            ~Zone() { set(before); }
            static void set(const std::optional<QByteArray> &zone)
            {
                if (zone)
                    qputenv("TZ", *zone);
                else
                    qunsetenv("TZ");
                tzset();
            }
        } berlin;
        // 01:00 UTC on 27 October 2024: 03:00 summer time becomes 02:00 standard time.
        const qint64 change = QDateTime(QDate(2024, 10, 27), QTime(1, 0), Qt::UTC).toMSecsSinceEpoch();
        auto at = [change](int minutesFromChange) {
            return QDateTime::fromMSecsSinceEpoch(change + qint64(minutesFromChange) * 60000);
        };
        const QList<Appointment> records{
            // 02:50 summer time, running into the second 02:00.
            FakeCalendarSource::lesson(QStringLiteral("first0250"), at(-10), 60),
            // 02:05 standard time, begun after the one above.
            FakeCalendarSource::lesson(QStringLiteral("second0205"), at(65), 20),
            // Four hours by the instants, three and a half by the clock.
            FakeCalendarSource::lesson(QStringLiteral("night"), at(-150), 270),
            FakeCalendarSource::lesson(QStringLiteral("instant"), at(30), 0),
        };
        AppointmentIndex index;
        index.add(records);
        for (int minute = -240; minute <= 240; minute += 5) {
            const QDateTime from = at(minute);
            const QDateTime to = at(minute + 20);
            QCOMPARE(appointmentIndexDescribe(index.expand(from, to)),
                     appointmentIndexDescribe(AppointmentExpansion::expand(records, from, to)));
        }
    }

    void removeAndReplaceFindTheirRecords()
    {
        FakeCalendarSource source;
        source.records = appointmentIndexRecords();
        AppointmentIndex index(&source);
        index.reset(source.records);
        const QDateTime from = appointmentIndexAt(13, 0);
        const QDateTime to = from.addDays(7);

        // Equal times, another id: only the one named goes.
        index.remove({FakeCalendarSource::lesson(QStringLiteral("wed"), appointmentIndexAt(15, 10), 60)});
        // A reset names a changed series (taken back as it is now) and a lesson the source no
        // longer holds (gone).
        Appointment series = source.records.at(3);
        series.exceptionDates.clear();
        source.records[3] = series;
        const Appointment sunLate = source.records.takeAt(8);
        index.replace({series, sunLate});
        QCOMPARE(index.size(), 8);
        QCOMPARE(appointmentIndexDescribe(index.expand(from, to)),
                 (QStringList{QStringLiteral("across@10 09:00"), QStringLiteral("instantAtStart@13 00:00"),
                              QStringLiteral("wedToo@15 10:00"), QStringLiteral("s@15 16:00")}));
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestAppointmentIndex)
#include "tst_appointment_index.moc"
