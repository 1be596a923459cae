/*
 * Converts lesson tags from and to JSON and works out their colours and leading character. Reading
 * starts from a tag with its defaults and overwrites it key by key through one helper, which
 * checks the JSON type before it assigns; a single bad value throws, so no half-read tag is
 * returned. Colours stay texts and are parsed only when asked for, so a bad colour text does not
 * fail the reading.
 */
#include "core/bean/note/lesson_tag.h"

#include "core/json/json_convert_error.h"
#include "core/json/json_read.h"

#include <QTextBoundaryFinder>
#include <functional>

namespace {
// The value when present; missing and null leave the target alone.
template <class Accept, class Take>
void take(const QJsonObject &json, QStringView key, Accept accepts, Take assign)
{
    const QJsonValue value = json.value(key);
    if (value.isNull() || value.isUndefined())
        return;
    // std::invoke lets the same template take a plain function such as isText and a member
    // function pointer such as &QJsonValue::isBool.
    if (!std::invoke(accepts, value))
        throw JsonConvertError(
            key.toString() + QStringLiteral(": unexpected value, ") + JsonRead::describe(value));
    assign(value);
}

bool isText(const QJsonValue &value)
{
    return value.isString();
}
} // namespace

LessonTag LessonTag::fromJson(const QJsonObject &json)
{
    LessonTag tag;
    take(json, u"id", isText, [&](const QJsonValue &v) { tag.id = v.toString(); });
    take(json, u"label", isText, [&](const QJsonValue &v) { tag.label = v.toString(); });
    take(json, u"icon", isText, [&](const QJsonValue &v) { tag.icon = v.toString(); });
    take(json, u"color", isText, [&](const QJsonValue &v) { tag.color = v.toString(); });
    take(json, u"textColor", isText, [&](const QJsonValue &v) { tag.textColor = v.toString(); });
    take(json, u"isDefault", &QJsonValue::isBool,
        [&](const QJsonValue &v) { tag.isDefault = v.toBool(); });
    // toInteger quietly gives 0 for a number with a fraction, so the integer check has to come
    // first to make such a value an error.
    take(json, u"order", &JsonRead::isInteger,
        [&](const QJsonValue &v) { tag.order = v.toInteger(); });
    return tag;
}

QJsonObject LessonTag::toJson() const
{
    // An absent label or icon is written as null and not left out; fromJson takes null as absent,
    // so a round trip keeps it.
    const auto orNull = [](const std::optional<QString> &text) {
        return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
    };
    return { { QStringLiteral("id"), id }, { QStringLiteral("label"), orNull(label) },
        { QStringLiteral("icon"), orNull(icon) }, { QStringLiteral("color"), color },
        { QStringLiteral("textColor"), textColor }, { QStringLiteral("isDefault"), isDefault },
        { QStringLiteral("order"), order } };
}

std::optional<QColor> LessonTag::hexToColor(const QString &text)
{
    QString digits = text;
    if (const qsizetype hash = digits.indexOf(u'#'); hash >= 0)
        digits.remove(hash, 1);
    // "#2563EB" has become "2563EB" and now becomes "FF2563EB"; without the prefix the alpha would
    // be 0 and the colour invisible.
    if (digits.size() == 6)
        digits.prepend(QStringLiteral("FF"));
    bool ok = false;
    const quint64 argb = digits.toULongLong(&ok, 16);
    if (!ok)
        return std::nullopt;
    // The mask keeps the lowest eight hexadecimal digits, so "1FF2563EB" gives the same colour as
    // "FF2563EB".
    return QColor::fromRgba(QRgb(argb & 0xFFFFFFFFu));
}

std::optional<QString> LessonTag::displayChar() const
{
    if (!label || label->isEmpty())
        return std::nullopt;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, *label);
    const qsizetype end = finder.toNextBoundary();
    // The finder gives -1 when it has no further boundary; the whole label is returned then.
    return label->left(end > 0 ? end : label->size());
}
