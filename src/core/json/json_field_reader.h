#pragma once

#include "core/json/json_convert.h"

#include <QJsonObject>
#include <QStringView>
#include <QVarLengthArray>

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

    explicit JsonFieldReader(const QJsonObject &json);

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

    template <class T>
    std::optional<T> read(QStringView key) const
    {
        const QJsonValue &value = valueOf(key);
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

    // A lookup in a QJsonObject is a binary search comparing keys in two encodings, which
    // costs more than reading a whole record. Small maps are read once into this list instead.
    struct Entry {
        Entry() = default;
        Entry(QString k, QJsonValue v) : key(std::move(k)), value(std::move(v)) {}
        QString key;
        QJsonValue value;
    };

    const QJsonValue &valueOf(QStringView key) const;

    QJsonObject m_json;
    QVarLengthArray<Entry, 24> m_entries;
    bool m_indexed = false;
    mutable qsizetype m_questions = 0;
    mutable QJsonValue m_lookedUp;
};
