#pragma once

#include "test_service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cmath>
#include <initializer_list>
#include <optional>

// The kinds of value a write's body may give a field, as the app sends it. A handler that reads a
// field through a conversion (toString, toInteger, toDouble...) checks the body first: a value of
// another kind would be stored converted (a number read as text is ""), erasing what was there
// while the answer says it was saved. A null, or a field left out, stands for none, unless the
// field is notNull: a handler would store a made-up value for it (a time of 0). A whole number
// with a fraction reads as none too (toInteger, toInt), so it is refused like another kind; a
// needed field left out is refused on its own, since nothing stands in for it.
namespace BodyKinds {
enum Kind : unsigned {
    text = 1,
    number = 2,
    flag = 4,
    list = 8,
    object = 16,
    notNull = 32,
    whole = 64,
    needed = 128,
    integer = number | whole,
};

struct Field {
    const char16_t *key;
    unsigned kinds;
    // Of a list's entries; 0: any.
    unsigned entries = 0;
};

inline unsigned kindOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return text;
    case QJsonValue::Double:
        return number;
    case QJsonValue::Bool:
        return flag;
    case QJsonValue::Array:
        return list;
    case QJsonValue::Object:
        return object;
    default:
        return 0;
    }
}

// Whole, and in the range toInteger reads.
inline bool isWhole(const QJsonValue &value)
{
    const double number = value.toDouble();
    return std::isfinite(number) && std::trunc(number) == number && std::abs(number) < 0x1p63;
}

// The first field the object gives a value of another kind: empty when none.
inline QString wrongField(const QJsonObject &body, std::initializer_list<Field> fields)
{
    for (const Field &field : fields) {
        const QJsonValue value = body.value(QStringView(field.key));
        const unsigned kind = kindOf(value);
        if (kind == 0 && value.isNull() && (field.kinds & notNull))
            return QString::fromUtf16(field.key);
        if (kind == 0)
            continue;
        if (!(kind & field.kinds))
            return QString::fromUtf16(field.key);
        if (kind == number && (field.kinds & whole) && !isWhole(value))
            return QString::fromUtf16(field.key);
        if (kind == list && field.entries)
            for (const QJsonValue &entry : value.toArray())
                if (const unsigned entryKind = kindOf(entry); entryKind && !(entryKind & field.entries))
                    return QString::fromUtf16(field.key);
    }
    return {};
}

// The same over every entry of the body's list at key (each an object).
inline QString wrongFieldInEntries(const QJsonObject &body, QStringView key, std::initializer_list<Field> fields)
{
    for (const QJsonValue &entry : body.value(key).toArray())
        if (QString field = wrongField(entry.toObject(), fields); !field.isEmpty())
            return field;
    return {};
}

// The first needed field the object leaves out: empty when none.
inline QString missingField(const QJsonObject &body, std::initializer_list<Field> fields)
{
    for (const Field &field : fields)
        if ((field.kinds & needed) && !body.contains(QStringView(field.key)))
            return QString::fromUtf16(field.key);
    return {};
}

// The service's refusal of a body naming the field of another kind; nothing when none is.
inline std::optional<TestService::Reply> refused(const QString &field)
{
    if (field.isEmpty())
        return std::nullopt;
    return TestService::failure(400, QStringLiteral("参数类型错误：%1").arg(field));
}

// The same for a needed field left out, then for a field of another kind.
inline std::optional<TestService::Reply> refused(const QJsonObject &body, std::initializer_list<Field> fields)
{
    if (const QString missing = missingField(body, fields); !missing.isEmpty())
        return TestService::failure(400, QStringLiteral("参数错误：%1").arg(missing));
    return refused(wrongField(body, fields));
}
} // namespace BodyKinds
