#pragma once

#include "core/json/json_convert.h"

#include <QJsonObject>
#include <QStringView>
#include <optional>
#include <type_traits>

// What a record's fromJson uses to take its fields from a reply map, one line per field:
//   JsonFieldReader in(json);
//   in.field(u"title", record.title);        // keeps the default when nothing converts
//   in.field(u"remark", record.remark);      // std::optional: stays absent
//   in.required(u"startTime", record.start); // std::optional: raises when nothing converts
// Lists must be arrays (or missing/null) and fail whole on one unreadable element (one that
// raises JsonElementLeftOut is left out instead); a colour that is present but unreadable
// fails the record.
class JsonFieldReader {
public:
    // Maps up to this size are read in one pass; larger ones are looked up key by key.
    static constexpr qsizetype kIndexedKeys = 48;

    // Readers live on the stack: each knows the keys of its map through the readers
    // nested in it, so they must end in the reverse order of their making.
    explicit JsonFieldReader(const QJsonObject &json);
    ~JsonFieldReader();
    JsonFieldReader(const JsonFieldReader &) = delete;
    JsonFieldReader &operator=(const JsonFieldReader &) = delete;

    const QJsonObject &json() const { return m_json; }

    template <class T>
    void field(QStringView key, T &target)
    {
        if (auto value = read<T>(key))
            target = std::move(*value);
    }

    template <class T>
    void field(QStringView key, std::optional<T> &target)
    {
        if (auto value = read<T>(key))
            target = std::move(*value);
    }

    template <class T>
    void required(QStringView key, std::optional<T> &target)
    {
        field(key, target);
        if (!target)
            throw JsonConvertError(QStringLiteral("required field missing or unreadable: ")
                                   + key.toString());
    }

    // A list read entry by entry: an entry that cannot be read is left out with a console line
    // and the rest kept; a value that is no list leaves the target as it was, also logged.
    template <class E>
    void entries(QStringView key, std::optional<QList<E>> &target)
    {
        const qsizetype at = indexOf(key);
        if (at < 0)
            return;
        const QJsonValue value(m_json.constBegin()[at]);
        if (value.isNull())
            return;
        if (!value.isArray()) {
            JsonConvert::printLeftOut(jsonTypeName<QList<E>>(), key.toString() + QStringLiteral(": not a list: ")
                                                                    + JsonRead::describe(value));
            return;
        }
        QList<E> result;
        for (const QJsonValue &element : value.toArray()) {
            std::optional<E> converted;
            try {
                converted = JsonConvert::convertElement<E>(element);
            } catch (const JsonConvertError &error) {
                JsonConvert::printLeftOut(jsonTypeName<E>(), error.message());
                continue;
            }
            if (converted)
                result.append(std::move(*converted));
            else
                JsonConvert::printLeftOut(jsonTypeName<E>(), QStringLiteral("unreadable: ") + JsonRead::describe(element));
        }
        target = std::move(result);
    }

    template <class T>
    std::optional<T> read(QStringView key) const
    {
        const qsizetype at = indexOf(key);
        if constexpr (std::is_same_v<T, QString>) {
            // Text is taken straight out of the map: no value is made of it first.
            if (at >= 0) {
                const QJsonValueConstRef ref = m_json.constBegin()[at];
                if (ref.type() == QJsonValue::String)
                    return ref.toString();
            }
        }
        const QJsonValue value = at >= 0 ? QJsonValue(m_json.constBegin()[at])
                                         : QJsonValue(QJsonValue::Undefined);
        if constexpr (IsQList<T>::value) {
            return readList<typename IsQList<T>::Element>(key, value);
        } else if constexpr (std::is_same_v<T, QColor>) {
            if (value.isNull() || value.isUndefined())
                return std::nullopt;
            if (auto colour = JsonRead::toColor(value))
                return colour;
            throw JsonConvertError(key.toString() + QStringLiteral(": not a colour value: ")
                                   + JsonRead::describe(value));
        } else {
            return JsonConvert::convert<T>(value);
        }
    }

    // What readers at one depth of nesting keep between maps (defined in the source).
    struct Level;

private:
    template <class E>
    static std::optional<QList<E>> readList(QStringView key, const QJsonValue &value)
    {
        if (value.isNull() || value.isUndefined())
            return std::nullopt;
        if (!value.isArray())
            throw JsonConvertError(key.toString() + QStringLiteral(": not a list: ")
                                   + JsonRead::describe(value));
        QList<E> result;
        const QJsonArray array = value.toArray();
        result.reserve(array.size());
        for (const QJsonValue &element : array) {
            std::optional<E> converted;
            try {
                converted = JsonConvert::convertElement<E>(element);
            } catch (const JsonElementLeftOut &error) {
                JsonConvert::printLeftOut(jsonTypeName<E>(), error.message());
                continue;
            }
            if (!converted)
                throw JsonConvertError(key.toString() + QStringLiteral(": unreadable element: ")
                                       + JsonRead::describe(element));
            result.append(std::move(*converted));
        }
        return result;
    }

    // The place of a key in the map, or -1.
    qsizetype indexOf(QStringView key) const;

    QJsonObject m_json;
    qsizetype m_size = 0;
    // The keys of a small map by place; null for a large one, which is looked up instead.
    Level *m_level = nullptr;
    int *m_depth = nullptr;
    mutable qsizetype m_questions = 0;
};
