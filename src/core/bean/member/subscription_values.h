#pragma once

#include <QDate>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

// The lenient readers of the subscription replies. None of them fails on a value it cannot
// use (it gives nothing), except a date given as milliseconds beyond the range of dates.
namespace SubscriptionValues {
// An integer; another number cut toward zero; integer text ("3.9" gives nothing).
std::optional<qint64> toInt(const QJsonValue &value);
// A number, or number text.
std::optional<double> toDouble(const QJsonValue &value);
// "yyyy-MM-dd": text cut to 10 characters (shorter text kept), milliseconds as a local date,
// anything else its text form. Raises JsonConvertError for milliseconds beyond any date.
std::optional<QString> dateString(const QJsonValue &value);
// The day of a date text of at least 10 characters; nothing for anything else.
std::optional<QDate> parseDay(const std::optional<QString> &text);
// A value that must be text or absent; raises JsonConvertError otherwise.
std::optional<QString> textOrAbsent(const QJsonObject &json, QStringView key);
} // namespace SubscriptionValues
