#include "core/calendar/calendar_data_source.h"

void CalendarDataSource::handleLoadMore(const QDate &, const QDate &)
{
    // Everything is already here; answer at once so the spinner goes away.
    notify(Change::Reset, {});
}

void CalendarDataSource::notify(Change change, const QList<Appointment> &records)
{
    Q_EMIT changed(change, records);
}
