#pragma once

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

// One entry of the calendar as the data source hands it over: a single lesson, a series
// (non-empty rule), or a changed occurrence of a series (non-empty series id). Occurrences
// expanded from a series for display are copies of the series with their own times.
struct Appointment {
    QString id;
    QDateTime start;
    QDateTime end;
    QString subject;
    QColor color;
    QString recurrenceRule;
    QString recurrenceId;
    QList<QDateTime> exceptionDates;
    // What the lesson screens draw and a record rebuilt from the appointment keeps, copied
    // along with the appointment; the calendar never reads them.
    int states = 0; // 1: done
    double lessonHour = 1.0;
    QString tags;
    std::optional<QString> memberIds;
    // Lets the data source find its own record again; the calendar never looks inside.
    QVariant payload;
    bool isOccurrence = false;

    bool isChangedOccurrence() const { return !recurrenceId.isEmpty(); }
    bool isPattern() const
    {
        return !isOccurrence && !isChangedOccurrence() && !recurrenceRule.isEmpty();
    }
    bool belongsToSeries() const
    {
        return isOccurrence || isChangedOccurrence() || !recurrenceRule.isEmpty();
    }
    // True when [start, end) meets [from, to); an instant counts when it lies inside.
    bool overlaps(const QDateTime &from, const QDateTime &to) const;
};
