#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>
#include <type_traits>

// The readers and writers every assistant record shares. Reading never fails: a value of
// the wrong kind, or one beyond what a time or a 64-bit integer holds, reads as absent.
namespace AiJson {
// Any non-null value in its text form; null or missing gives the fallback.
QString text(const QJsonValue &value, const QString &fallback = {});
// The text form trimmed; absent when null, missing or blank.
std::optional<QString> nullableText(const QJsonValue &value);
// An integer as it is, another number cut toward zero, or a signed decimal integer text.
std::optional<qint64> intValue(const QJsonValue &value);
// Milliseconds since the epoch (as intValue reads them) or ISO 8601 text, in local time.
std::optional<QDateTime> dateTimeValue(const QJsonValue &value);
// An array's elements in their text form; anything else gives an empty list.
QStringList stringList(const QJsonValue &value);
// The value's text form parsed as a decimal integer, so 1.0 and "1.5" give nothing.
std::optional<qint64> strictIntText(const QJsonValue &value);

// A time as the decimal text of its milliseconds, the form the records write.
QString msText(const QDateTime &time);
// An expiry as ISO 8601 text in UTC.
QString isoUtc(const QDateTime &time);

// The object elements of an array read as T; other elements are skipped.
template <class T>
QList<T> objectList(const QJsonValue &value)
{
    QList<T> result;
    if (!value.isArray())
        return result;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &element : array)
        if (element.isObject())
            result.append(T::fromJson(element.toObject()));
    return result;
}

template <class T>
QJsonArray toJsonArray(const QList<T> &records)
{
    QJsonArray array;
    for (const T &record : records)
        array.append(record.toJson());
    return array;
}

// Writes the value under `key` only when there is one: a time as msText, a record through its
// toJson.
template <class T>
void insertIfSet(QJsonObject &json, QStringView key, const std::optional<T> &value)
{
    if (!value)
        return;
    if constexpr (std::is_same_v<T, QDateTime>)
        json.insert(key, msText(*value));
    else if constexpr (requires { value->toJson(); })
        json.insert(key, value->toJson());
    else
        json.insert(key, *value);
}

template <class T>
std::optional<T> objectOf(const QJsonValue &value)
{
    return value.isObject() ? std::optional<T>(T::fromJson(value.toObject())) : std::nullopt;
}
} // namespace AiJson
