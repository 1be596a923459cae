#pragma once

#include <QColor>
#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <optional>

// The lenient readers for reply values: numbers as text, flags as "1"/"0", times as
// milliseconds or ISO-8601 text. Each gives nothing for null or a value it cannot read
// and never prints; JsonConvert decides what a failure means.
namespace JsonRead {
// Whether a JSON number holds an integer (19-digit ids stay exact).
bool isInteger(const QJsonValue &value);
// The value as text, the way replies are compared and parsed: 12, 12.5, true, the text itself.
QString textForm(const QJsonValue &value);
// What a log line may say about a value it could not use: its JSON type and length, never
// its text (a refused value may be a session token).
QString describe(const QJsonValue &value);

// Integer text as is; otherwise a real number cut toward zero ("12.9" -> 12, -3.5 -> -3).
std::optional<qint64> toInt(const QJsonValue &value);
// A finite number, or its text; NaN and infinities ("NaN", "inf") give nothing.
std::optional<double> toDouble(const QJsonValue &value);
// Only a JSON true; "true", 1 and anything else are false.
bool isTrue(const QJsonValue &value);
// A reply's success flag, the one reading of it for every call: true, "true", 1 and "1" are
// yes; anything else, null and a missing value included, is no.
bool isSuccess(const QJsonValue &value);
// "1" and 1 -> true, "0" and 0 -> false, otherwise whether the text form is "true".
std::optional<bool> toBool(const QJsonValue &value);
std::optional<QString> toText(const QJsonValue &value);
// Milliseconds since the epoch (number or text) or ISO-8601 text, in local time.
// A time outside the writable range (below) gives nothing.
std::optional<QDateTime> toDateTime(const QJsonValue &value);
// Whether a time can be written as ISO-8601 text and read back: a valid time whose local
// year is 1 to 9999. Reading and writing both keep to it.
bool isWritableDateTime(const QDateTime &value);
// An ARGB value in its low 32 bits: decimal or "0x" text, or a JSON integer.
std::optional<QColor> toColor(const QJsonValue &value);

// While one lives, a time in milliseconds read again on its thread is a copy of its first
// reading: a reply repeats the same times many times over, and a local-time conversion costs
// more than the rest of a lesson. Nested ones share the outermost; each outermost starts empty.
class RepeatedTimes {
public:
    RepeatedTimes();
    ~RepeatedTimes();
    RepeatedTimes(const RepeatedTimes &) = delete;
    RepeatedTimes &operator=(const RepeatedTimes &) = delete;
};
} // namespace JsonRead
