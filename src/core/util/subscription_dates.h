#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

// Dates and figures of a student's subscription as its card and sheets show them.
namespace SubscriptionDates {
// The last day of a plan starting at start: periods 1, 2, 3, 4 run 1, 3, 6, 12 calendar
// months (a shorter target month keeps its last day) and end the day before; any other
// period runs 30 days.
QDateTime periodEnd(qint64 periodType, const QDateTime &start);
// "yyyy-MM-dd", the year padded to four digits.
QString ymd(const QDate &day);
// "03/05" of "2024-03-05"; text shorter than a date unchanged, none empty.
QString shortDate(const std::optional<QString> &text);
// Whole days from today to the date (negative once past); none for text that is no date.
std::optional<qint64> daysUntil(const std::optional<QString> &text, const QDate &today);
// The share of the span between the two days' midnights that has passed, in [0, 1]; 0 when a
// day is missing or the span is empty.
double timeProgress(const std::optional<QString> &start, const std::optional<QString> &end,
                    const QDateTime &now);
// A price with one decimal: 199 gives "199.0", 12.5 "12.5".
QString priceText(double price);
} // namespace SubscriptionDates
