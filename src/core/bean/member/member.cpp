/*
 * Reads a student strictly from a reply and writes the body of a request. Small helpers each
 * settle one rule, whether a key may be absent and which JSON type it must have, and raise
 * JsonConvertError with the key's name on a breach, so fromMap gives a whole student or none. The
 * two maps differ in shape: the reply has "user_id" and a color as decimal text, the request has
 * "userId" and a color as a number.
 */
#include "core/bean/member/member.h"

#include "core/json/json_convert_error.h"
#include "core/json/json_read.h"

#include <QJsonArray>

namespace {
QString memberDescribe(QStringView key, const QJsonValue &value)
{
    return key.toString() + QStringLiteral(": unexpected value, ") + JsonRead::describe(value);
}

bool isAbsent(const QJsonValue &value)
{
    return value.isNull() || value.isUndefined();
}

// An absent or null key fails here as well, because neither is a string.
QString requiredText(const QJsonObject &json, QStringView key)
{
    const QJsonValue value = json.value(key);
    if (!value.isString())
        throw JsonConvertError(memberDescribe(key, value));
    return value.toString();
}

std::optional<QString> optionalText(const QJsonObject &json, QStringView key)
{
    const QJsonValue value = json.value(key);
    if (isAbsent(value))
        return std::nullopt;
    if (!value.isString())
        throw JsonConvertError(memberDescribe(key, value));
    return value.toString();
}

std::optional<qint64> optionalInteger(const QJsonObject &json, QStringView key)
{
    const QJsonValue value = json.value(key);
    if (isAbsent(value))
        return std::nullopt;
    // The test comes before toInteger, which would turn a fraction such as 2.5 into its default of
    // 0 without a sign of trouble.
    if (!JsonRead::isInteger(value))
        throw JsonConvertError(memberDescribe(key, value));
    return value.toInteger();
}

// Hours that happen to be whole arrive as 10 as well as 10.0; both are hours.
double hours(const QJsonObject &json, QStringView key)
{
    const QJsonValue value = json.value(key);
    if (isAbsent(value))
        return 0;
    // JSON numbers are all of type Double to Qt, whole ones included. The text "10" is refused,
    // while an absent figure has already been taken as 0.
    if (!value.isDouble())
        throw JsonConvertError(memberDescribe(key, value));
    return value.toDouble();
}

QColor colorFromDecimalText(const QString &text)
{
    bool ok = false;
    // Read as 64 bits because an opaque color exceeds a signed 32-bit number: 0xFF01A1EF is
    // 4278297071.
    const qint64 argb = text.toLongLong(&ok, 10);
    if (!ok)
        throw JsonConvertError(QStringLiteral("color: not an integer: ") + text);
    // Keeping the low 32 bits lets the signed form of a color work too: -16670225 and 4278297071
    // both give 0xFF01A1EF.
    return QColor::fromRgba(QRgb(quint64(argb) & 0xFFFFFFFFu));
}
} // namespace

Member Member::fromMap(const QJsonObject &json)
{
    Member member(requiredText(json, u"name"));
    member.id = optionalText(json, u"id");
    member.color = colorFromDecimalText(requiredText(json, u"color"));
    member.userId = optionalInteger(json, u"user_id");
    member.addTime = optionalInteger(json, u"addTime");
    member.status = optionalInteger(json, u"status");
    member.mobile = optionalText(json, u"mobile");
    member.total = hours(json, u"total");
    member.process = hours(json, u"process");
    member.address = optionalText(json, u"address");
    member.tagIndex = requiredText(json, u"tagIndex");
    member.state = optionalInteger(json, u"state");
    const QJsonValue tags = json.value(u"tags");
    // Absent tags leave the list empty, but a value that is present and not a list fails the whole
    // student.
    if (!isAbsent(tags)) {
        if (!tags.isArray())
            throw JsonConvertError(memberDescribe(u"tags", tags));
        const QJsonArray array = tags.toArray();
        for (const QJsonValue &tag : array)
            member.tagIds.append(JsonRead::textForm(tag));
    }
    return member;
}

QJsonObject Member::toMap() const
{
    // Keeps the key in the map with an explicit null rather than dropping it.
    const auto orNull = [](const auto &value) {
        return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
    };
    // The color is widened to 64 bits so that it is written as a positive number. The amount is
    // sent although fromMap never reads it, so it is 0 unless other code has set it.
    return {
        { QStringLiteral("id"), orNull(id) },
        { QStringLiteral("name"), name },
        { QStringLiteral("userId"), orNull(userId) },
        { QStringLiteral("color"), qint64(color.rgba()) },
        { QStringLiteral("addTime"), orNull(addTime) },
        { QStringLiteral("address"), orNull(address) },
        { QStringLiteral("mobile"), orNull(mobile) },
        { QStringLiteral("total"), total },
        { QStringLiteral("process"), process },
        { QStringLiteral("status"), orNull(status) },
        { QStringLiteral("tagIndex"), tagIndex },
        { QStringLiteral("state"), orNull(state) },
        { QStringLiteral("amount"), amount },
        { QStringLiteral("tags"), QJsonArray::fromStringList(tagIds) },
    };
}
