/*
 * Converts a schedule between its JSON form and the record. The fields differ in strictness: an
 * unreadable colour stays absent, an unrecognised isDefault is false, but a bad sortOrder throws
 * and so fails the whole record. Writing puts out all six keys, with null for an absent id, userId
 * or colour.
 */
#include "core/bean/schedule/schedule_entity.h"

#include "core/bean/schedule/lenient_int.h"
#include "core/json/json_convert_error.h"
#include "core/json/json_read.h"

namespace {
std::optional<QString> scheduleEntityText(const QJsonValue &value)
{
    return JsonRead::toText(value);
}

// Takes true, the number 1 and exactly the text "1". Text is not trimmed here, so " 1" is false,
// as is a missing key.
bool isDefaultValue(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isString())
        return value.toString() == QLatin1String("1");
    return JsonRead::isInteger(value) && value.toInteger() == 1;
}

// A missing value sorts as 0 and " 7 " as 7; text such as "x", or a bool, has no order to fall
// back on and throws.
int sortOrderOf(const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined())
        return 0;
    if (JsonRead::isInteger(value))
        return int(value.toInteger());
    if (value.isString()) {
        bool ok = false;
        const int parsed = value.toString().trimmed().toInt(&ok);
        if (ok)
            return parsed;
    }
    throw JsonConvertError(
        QStringLiteral("sortOrder is not an integer: ") + JsonRead::describe(value));
}
} // namespace

ScheduleEntity ScheduleEntity::fromJson(const QJsonObject &json)
{
    ScheduleEntity schedule;
    schedule.id = scheduleEntityText(json.value(u"id"));
    schedule.userId = scheduleEntityText(json.value(u"userId"));
    schedule.name = scheduleEntityText(json.value(u"name")).value_or(QString());
    // The low 32 bits hold alpha, red, green and blue, so a colour stored as a signed number works
    // too: -1 becomes 0xFFFFFFFF, opaque white.
    if (const auto argb = LenientInt::parse(json.value(u"color")))
        schedule.color = QColor::fromRgba(QRgb(quint64(*argb) & 0xFFFFFFFFu));
    schedule.isDefault = isDefaultValue(json.value(u"isDefault"));
    schedule.sortOrder = sortOrderOf(json.value(u"sortOrder"));
    return schedule;
}

QJsonObject ScheduleEntity::toJson() const
{
    // The colour leaves as an unsigned number, so one read as -1 is written as 4294967295. The
    // default flag leaves as 1 or 0, whichever form it came in.
    return {
        { QStringLiteral("id"), id ? QJsonValue(*id) : QJsonValue() },
        { QStringLiteral("userId"), userId ? QJsonValue(*userId) : QJsonValue() },
        { QStringLiteral("name"), name },
        { QStringLiteral("color"), color ? QJsonValue(qint64(color->rgba())) : QJsonValue() },
        { QStringLiteral("isDefault"), isDefault ? 1 : 0 },
        { QStringLiteral("sortOrder"), sortOrder },
    };
}
