#pragma once

#include "core/calendar/appointment.h"
#include "core/calendar/appointment_expansion.h"
#include "core/util/worker_thread.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QObject>
#include <type_traits>

// What the calendar shows: the lesson cache implements it. Every change of the records is
// announced through changed() with the records it concerns: "add" brings new records,
// "remove" names records that left, "reset" names records that changed (and those of them the
// source no longer holds left); a reset naming none means anything may have changed, and the
// calendar reads appointments() again.
class CalendarDataSource : public QObject {
    Q_OBJECT
public:
    enum class Change { Add, Remove, Reset };
    Q_ENUM(Change)

    using QObject::QObject;

    // Single lessons, series and changed occurrences; series are expanded by the calendar.
    virtual QList<Appointment> appointments() const = 0;
    // Those of appointments() that may show between from and to: all of them, unless a source
    // can leave out cheaply what cannot (a single lesson on other days).
    virtual QList<Appointment> appointmentsAround(const QDateTime &from, const QDateTime &to) const;

    // Called whenever the visible days change. A source that loads lazily fetches them and
    // then notifies; the calendar shows its spinner until the next notification arrives.
    virtual void handleLoadMore(const QDate &firstVisibleDay, const QDate &lastVisibleDay);

    // Single lessons, changed occurrences and the occurrences of series that fall on the
    // calendar days firstDay ... lastDay, ordered by start.
    QList<Appointment> visibleAppointments(const QDate &firstDay, const QDate &lastDay) const;
    // The same handed to work, both on a thread of their own: the records are taken on the
    // caller's thread as they are now. A period of thousands of lessons expanded and read held
    // the window for a tenth of a second. The work touches no QObject and no shared record.
    template <typename Work>
    QCoro::Task<std::invoke_result_t<Work, QList<Appointment>>> withVisibleAppointments(QDate firstDay, QDate lastDay,
                                                                                          Work work) const
    {
        using Result = std::invoke_result_t<Work, QList<Appointment>>;
        QList<Appointment> records;
        QDateTime from;
        QDateTime to;
        if (firstDay.isValid() && lastDay.isValid() && firstDay <= lastDay) {
            from = firstDay.startOfDay();
            to = lastDay.addDays(1).startOfDay();
            records = appointmentsAround(from, to);
        }
        auto reading = WorkerThread::run([records = std::move(records), from, to, work = std::move(work)]() mutable -> Result {
            return work(from.isValid() ? AppointmentExpansion::expand(records, from, to) : QList<Appointment>{});
        });
        co_return co_await std::move(reading);
    }

    // The edits a drop makes. Each announces itself through changed(); a source whose records
    // cannot change keeps the defaults, which change nothing.
    virtual void removeRecord(const Appointment &record);
    virtual void addRecord(const Appointment &record);
    // Adds start to the exception dates of the series that occurrence belongs to.
    virtual void excludeOccurrence(const Appointment &occurrence, const QDateTime &start);
    // The payload of a new record copied from original's: everything original's record holds
    // (tags, note, schedule, ...) with the id, series id, rule and times of copy. The default
    // suits payloads that are values; a payload shared by reference must be copied here.
    virtual QVariant clonePayload(const Appointment &original, const Appointment &copy) const;

    // A value that stands for the source's record behind an appointment, the same for every
    // copy; 0 (the default) when records are told apart by id, start and end.
    virtual quintptr recordKey(const Appointment &record) const;
    // For each record, whether the source still holds it.
    virtual QList<bool> holds(const QList<Appointment> &records) const;

    void notify(Change change, const QList<Appointment> &records);

Q_SIGNALS:
    void changed(CalendarDataSource::Change change, const QList<Appointment> &records);
};
