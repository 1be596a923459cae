/*
 * Turns loosely typed JSON values into texts, integers, times and lists, and writes times in two
 * text forms. The readers build on each other: dateTimeValue tries intValue first and then
 * nullableText, and intValue passes whatever is not a JSON number to strictIntText.
 */
#include "core/bean/ai/ai_json.h"

#include "core/json/json_read.h"

#include <cmath>

QString AiJson::text(const QJsonValue &value, const QString &fallback)
{
    if (value.isNull() || value.isUndefined())
        return fallback;
    return JsonRead::textForm(value);
}

std::optional<QString> AiJson::nullableText(const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    const QString trimmed = JsonRead::textForm(value).trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

std::optional<qint64> AiJson::intValue(const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    if (value.isDouble()) {
        // Whole numbers leave before the double path, which would lose digits above 2^53.
        if (JsonRead::isInteger(value))
            return value.toInteger();
        const double number = value.toDouble();
        // A cut of anything beyond ±2^63 has no integer to land on.
        if (!std::isfinite(number) || std::fabs(number) >= 9.2233720368547758e18)
            return std::nullopt;
        // 2.9 becomes 2 and -2.9 becomes -2.
        return static_cast<qint64>(std::trunc(number));
    }
    return strictIntText(value);
}

std::optional<qint64> AiJson::strictIntText(const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    bool ok = false;
    // Empty text and numbers beyond 64 bits clear ok just as letters do.
    const qint64 parsed = JsonRead::textForm(value).trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(parsed) : std::nullopt;
}

std::optional<QDateTime> AiJson::dateTimeValue(const QJsonValue &value)
{
    // Integers win over dates, also as text: "2024" means 2024 milliseconds after the epoch, not a
    // year. Only what intValue cannot read goes on to the date text.
    if (const auto ms = intValue(value))
        return JsonRead::toDateTime(QJsonValue(*ms));
    const auto text = nullableText(value);
    if (!text)
        return std::nullopt;
    return JsonRead::toDateTime(QJsonValue(*text));
}

QStringList AiJson::stringList(const QJsonValue &value)
{
    QStringList result;
    if (!value.isArray())
        return result;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &element : array)
        result.append(JsonRead::textForm(element));
    return result;
}

QString AiJson::msText(const QDateTime &time)
{
    return QString::number(time.toMSecsSinceEpoch());
}

QString AiJson::isoUtc(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}
