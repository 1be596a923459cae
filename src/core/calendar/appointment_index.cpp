#include "core/calendar/appointment_index.h"

#include "core/calendar/appointment_expansion.h"
#include "core/calendar/calendar_data_source.h"
#include "core/util/local_zone.h"

#include <QSet>

#include <algorithm>
#include <limits>

AppointmentIndex::Entry AppointmentIndex::entryOf(const Appointment &record) const
{
    return Entry{LocalZone::wallClockMs(record.start), m_source ? m_source->recordKey(record) : 0, record};
}

bool AppointmentIndex::matches(const Entry &entry, const Entry &wanted) const
{
    if (wanted.key != 0 || entry.key != 0)
        return entry.key == wanted.key;
    return entry.record.id == wanted.record.id && entry.record.start == wanted.record.start
           && entry.record.end == wanted.record.end;
}

void AppointmentIndex::clear()
{
    m_singles.clear();
    m_series.clear();
    m_longestMs = 0;
}

void AppointmentIndex::reset(const QList<Appointment> &records)
{
    clear();
    add(records);
}

void AppointmentIndex::add(const QList<Appointment> &records)
{
    if (records.isEmpty())
        return;
    const qsizetype oldSingles = m_singles.size();
    // Grown once to what a period's thousands need: grown as filled, its copies touched twice
    // the fresh memory, and the page faults cost the window more than the records themselves.
    if (const qsizetype needed = oldSingles + records.size(); m_singles.capacity() < needed)
        m_singles.reserve(std::max(needed, 2 * m_singles.capacity()));
    for (const Appointment &record : records) {
        Entry entry = entryOf(record);
        if (record.isPattern()) {
            m_series.append(std::move(entry));
            continue;
        }
        if (record.start.isValid() && record.end.isValid())
            m_longestMs = qMax(m_longestMs, LocalZone::wallClockMs(record.end) - entry.startMs);
        m_singles.append(std::move(entry));
    }
    // The new ones are sorted among themselves (a source may hand them sorted) and merged in:
    // equal starts keep their order.
    auto byStart = [](const Entry &a, const Entry &b) { return a.startMs < b.startMs; };
    if (!std::is_sorted(m_singles.begin() + oldSingles, m_singles.end(), byStart))
        std::stable_sort(m_singles.begin() + oldSingles, m_singles.end(), byStart);
    std::inplace_merge(m_singles.begin(), m_singles.begin() + oldSingles, m_singles.end(), byStart);
}

void AppointmentIndex::remove(const QList<Appointment> &records)
{
    if (records.isEmpty())
        return;
    QSet<quintptr> keys;
    QList<Entry> plain;
    for (const Appointment &record : records) {
        Entry wanted = entryOf(record);
        if (wanted.key != 0)
            keys.insert(wanted.key);
        else
            plain.append(std::move(wanted));
    }
    // One pass however many go; each wanted record takes out one entry.
    auto gone = [&](const Entry &entry) {
        if (entry.key != 0)
            return keys.remove(entry.key);
        for (qsizetype i = 0; i < plain.size(); ++i) {
            if (matches(entry, plain.at(i))) {
                plain.removeAt(i);
                return true;
            }
        }
        return false;
    };
    m_singles.removeIf(gone);
    m_series.removeIf(gone);
}

void AppointmentIndex::replace(const QList<Appointment> &records)
{
    if (records.isEmpty())
        return;
    remove(records);
    const QList<bool> held = m_source ? m_source->holds(records) : QList<bool>(records.size(), true);
    QList<Appointment> back;
    for (qsizetype i = 0; i < records.size(); ++i)
        if (held.value(i))
            back.append(records.at(i));
    add(back);
}

QList<Appointment> AppointmentIndex::expand(const QDateTime &windowStart,
                                            const QDateTime &windowEnd) const
{
    // Held by the local clock's readings, which a change of the zone's offset may put out of
    // the instants' order: the window is widened by the most such a change can shift, and the
    // expansion keeps what meets the window itself.
    const qint64 from = windowStart.isValid()
                            ? LocalZone::wallClockMs(windowStart) - m_longestMs - LocalZone::wallClockShiftMs
                            : std::numeric_limits<qint64>::min();
    const qint64 to = windowEnd.isValid() ? LocalZone::wallClockMs(windowEnd) + LocalZone::wallClockShiftMs
                                          : std::numeric_limits<qint64>::max();
    auto first = std::lower_bound(m_singles.cbegin(), m_singles.cend(), from,
                                  [](const Entry &entry, qint64 ms) { return entry.startMs < ms; });
    QList<Appointment> candidates;
    for (auto it = first; it != m_singles.cend() && it->startMs <= to; ++it)
        candidates.append(it->record);
    for (const Entry &series : m_series)
        candidates.append(series.record);
    return AppointmentExpansion::expand(candidates, windowStart, windowEnd);
}
