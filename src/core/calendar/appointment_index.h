#pragma once

#include "core/calendar/appointment.h"

#include <QDateTime>
#include <QList>

class CalendarDataSource;

// The records of a data source as the calendar keeps them: single lessons ordered by start and
// series apart, so that what a window shows costs what meets the window, not what is held.
class AppointmentIndex {
public:
    // source tells records apart (CalendarDataSource::recordKey); null compares id and times.
    explicit AppointmentIndex(const CalendarDataSource *source = nullptr) : m_source(source) {}

    void setSource(const CalendarDataSource *source) { m_source = source; }
    void clear();
    // Replaces everything held.
    void reset(const QList<Appointment> &records);
    void add(const QList<Appointment> &records);
    // Takes out what stands for the same records.
    void remove(const QList<Appointment> &records);
    // Records of a reset: each is taken out, and the ones the source still holds come back as
    // they are now.
    void replace(const QList<Appointment> &records);
    qsizetype size() const { return m_singles.size() + m_series.size(); }

    // As AppointmentExpansion::expand over everything held, for [windowStart, windowEnd).
    QList<Appointment> expand(const QDateTime &windowStart, const QDateTime &windowEnd) const;

private:
    struct Entry {
        qint64 startMs = 0; // the local clock's reading (LocalZone::wallClockMs)
        quintptr key = 0;
        Appointment record;
    };
    Entry entryOf(const Appointment &record) const;
    bool matches(const Entry &entry, const Entry &wanted) const;

    const CalendarDataSource *m_source;
    QList<Entry> m_singles;
    QList<Entry> m_series;
    // The longest single lesson held: one begun that long before a window may still meet it.
    qint64 m_longestMs = 0;
};
