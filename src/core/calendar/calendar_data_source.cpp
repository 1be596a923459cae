#include "core/calendar/calendar_data_source.h"

#include "core/calendar/appointment_expansion.h"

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
    return AppointmentExpansion::expand(appointments(), firstDay.startOfDay(),
                                        lastDay.addDays(1).startOfDay());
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
#include "moc_calendar_data_source.cpp"
