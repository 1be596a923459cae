#pragma once

#include "core/calendar/calendar_data_source.h"

#include <QPair>

// A data source whose records a test sets directly; it records every range it is asked for
// and applies the edits of a drop to its records, announcing them as the lesson cache does.
class FakeCalendarSource : public CalendarDataSource {
    Q_OBJECT
public:
    QList<Appointment> records;
    QList<QPair<QDate, QDate>> loads;
    // Every announced change, in order: "add", "remove" or "reset", and the records.
    QList<QPair<QString, QList<Appointment>>> changes;
    bool answerAtOnce = true;
    // How often everything was read.
    mutable int reads = 0;

    FakeCalendarSource()
    {
        connect(this, &CalendarDataSource::changed, this,
                [this](Change change, const QList<Appointment> &list) {
                    static const char *const names[] = {"add", "remove", "reset"};
                    changes.append({QLatin1String(names[int(change)]), list});
                });
    }

    QList<Appointment> appointments() const override
    {
        ++reads;
        return records;
    }

    void handleLoadMore(const QDate &first, const QDate &last) override
    {
        loads.append({first, last});
        if (answerAtOnce)
            notify(Change::Reset, {});
    }

    void removeRecord(const Appointment &record) override
    {
        for (qsizetype i = 0; i < records.size(); ++i) {
            const Appointment &r = records[i];
            if (r.id == record.id && r.start == record.start && r.end == record.end) {
                records.removeAt(i);
                break;
            }
        }
        notify(Change::Remove, {record});
    }

    void addRecord(const Appointment &record) override
    {
        records.append(record);
        notify(Change::Add, {record});
    }

    void excludeOccurrence(const Appointment &occurrence, const QDateTime &start) override
    {
        for (Appointment &r : records) {
            if (r.id == occurrence.id && r.isPattern()) {
                r.exceptionDates.append(start);
                notify(Change::Reset, {r});
                return;
            }
        }
    }

    static Appointment lesson(const QString &id, const QDateTime &start, int minutes,
                              const QColor &color = QColor(0xFF2563EB))
    {
        Appointment appointment;
        appointment.id = id;
        appointment.subject = id;
        appointment.start = start;
        appointment.end = start.addSecs(minutes * 60);
        appointment.color = color;
        appointment.payload = id;
        return appointment;
    }
};
