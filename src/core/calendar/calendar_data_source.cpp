/*
 * Supplies the default behaviour of a source that has all its records at hand: nothing is left to
 * load, the edits do nothing and no record has a key. visibleAppointments turns days into a time
 * window, gathers candidates through appointmentsAround and expands them, while holds matches
 * records through recordKey, so a subclass can change either result by overriding the hook beneath
 * it.
 */
#include "core/calendar/calendar_data_source.h"

#include "core/calendar/appointment_expansion.h"

#include <algorithm>

void CalendarDataSource::handleLoadMore(const QDate &, const QDate &)
{
    // Everything is already here; answer at once so the spinner goes away.
    notify(Change::Reset, {});
}

QList<Appointment> CalendarDataSource::visibleAppointments(const QDate &firstDay,
                                                           const QDate &lastDay) const
{
    if (!firstDay.isValid() || !lastDay.isValid() || lastDay < firstDay)
        return {};
    const QDateTime from = firstDay.startOfDay();
    // The window ends where the day after lastDay begins, so lastDay is covered whole even when a
    // clock change makes it longer or shorter than 24 hours.
    const QDateTime to = lastDay.addDays(1).startOfDay();
    return AppointmentExpansion::expand(appointmentsAround(from, to), from, to);
}

QList<Appointment> CalendarDataSource::appointmentsAround(const QDateTime &, const QDateTime &) const
{
    return appointments();
}

void CalendarDataSource::removeRecord(const Appointment &) {}

void CalendarDataSource::addRecord(const Appointment &) {}

void CalendarDataSource::excludeOccurrence(const Appointment &, const QDateTime &) {}

QVariant CalendarDataSource::clonePayload(const Appointment &original, const Appointment &) const
{
    return original.payload;
}

void CalendarDataSource::notify(Change change, const QList<Appointment> &records)
{
    Q_EMIT changed(change, records);
}

quintptr CalendarDataSource::recordKey(const Appointment &) const
{
    return 0;
}

QList<bool> CalendarDataSource::holds(const QList<Appointment> &records) const
{
    // Read once for the whole batch; the answers line up with records by position.
    const QList<Appointment> held = appointments();
    QList<bool> found;
    found.reserve(records.size());
    for (const Appointment &record : records) {
        const quintptr key = recordKey(record);
        found.append(std::any_of(held.cbegin(), held.cend(), [&](const Appointment &candidate) {
            // A nonzero key decides alone, so a record whose times differ still matches. With 0, a
            // changed id, start or end makes it count as no longer held.
            if (key != 0)
                return recordKey(candidate) == key;
            return candidate.id == record.id && candidate.start == record.start
                   && candidate.end == record.end;
        }));
    }
    return found;
}
#include "moc_calendar_data_source.cpp"
