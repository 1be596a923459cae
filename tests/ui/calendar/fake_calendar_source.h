/*
 * Serves appointments from a plain list and answers a load request with a reset, unless a test
 * turns that off to keep the view loading and notify later itself.
 */
#pragma once

#include "core/calendar/calendar_data_source.h"

#include <QPair>

// A data source whose records a test sets directly; it records every range it is asked for.
class FakeCalendarSource : public CalendarDataSource {
    Q_OBJECT
public:
    // Assigning this list announces nothing; a load's answer or an explicit notify does.
    QList<Appointment> records;
    QList<QPair<QDate, QDate>> loads;
    bool answerAtOnce = true;

    QList<Appointment> appointments() const override { return records; }

    void handleLoadMore(const QDate &first, const QDate &last) override
    {
        loads.append({first, last});
        if (answerAtOnce)
            notify(Change::Reset, {});
    }

    // The id doubles as subject and payload, so each of them names the record.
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
