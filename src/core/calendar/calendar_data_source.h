#pragma once

#include "core/calendar/appointment.h"

#include <QDate>
#include <QObject>

// What the calendar shows: the lesson cache implements it. Every change of the records is
// announced through changed(); the calendar then reads appointments() again.
class CalendarDataSource : public QObject {
    Q_OBJECT
public:
    enum class Change { Add, Remove, Reset };
    Q_ENUM(Change)

    using QObject::QObject;

    // Single lessons, series and changed occurrences; series are expanded by the calendar.
    virtual QList<Appointment> appointments() const = 0;

    // Called whenever the visible days change. A source that loads lazily fetches them and
    // then notifies; the calendar shows its spinner until the next notification arrives.
    virtual void handleLoadMore(const QDate &firstVisibleDay, const QDate &lastVisibleDay);

    void notify(Change change, const QList<Appointment> &records);

Q_SIGNALS:
    void changed(CalendarDataSource::Change change, const QList<Appointment> &records);
};
