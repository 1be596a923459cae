#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>
#include <stdexcept>

// The lenient readers of the recruiting replies. A missing key and null read alike; a value
// of the wrong type takes the field's default. Only a time too far from the epoch to be one
// fails, with RecruitReadError, and so fails the reply it came in.
namespace RecruitRead {
class RecruitReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The value's text form (12 for the number 12); the fallback when absent or empty.
QString text(const QJsonValue &value, const QString &fallback = {});
// A JSON integer, or text holding a base-10 integer; a JSON real (2.0 included) gives nothing.
std::optional<qint64> nullableInteger(const QJsonValue &value);
qint64 integer(const QJsonValue &value);
// Any JSON number, or text holding a decimal number.
std::optional<double> decimal(const QJsonValue &value);
// Milliseconds (an integer, or a real cut toward zero) or ISO 8601 text with a blank or "T"
// between date and time, in local time; a zone designator keeps its instant.
std::optional<QDateTime> date(const QJsonValue &value);
// Milliseconds as sent, or the milliseconds of a date text; 0 when absent or unreadable.
qint64 dateMilliseconds(const QJsonValue &value);

// A funnel count: a number's integer part, or text holding a base-10 integer; else 0.
qint64 statCount(const QJsonObject &stats, const QString &key);
// A funnel rate in percent: a number, or text holding a decimal number; else 0.
double statRate(const QJsonObject &stats, const QString &key);
// One decimal unless whole: 12.5, 12, 12.3 for 12.34.
QString rateText(double rate);

// How a date travels back: milliseconds, or null.
QJsonValue dateJson(const std::optional<QDateTime> &value);
} // namespace RecruitRead
