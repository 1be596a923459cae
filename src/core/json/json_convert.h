#pragma once

#include "core/json/json_convert_class_collection.h"
#include "core/json/json_convert_error.h"
#include "core/json/json_read.h"
#include "core/json/json_type_name.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QLoggingCategory>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcJson)

class JsonConvert;

// The converter every conversion goes through. It is a MyJsonConvert from its first read, so
// code that runs before start-up (tests, tools) reads replies as the app does; start-up
// installs a fresh one over a new registry before anything else runs.
JsonConvert &jsonConvert();
void setJsonConvert(std::unique_ptr<JsonConvert> converter);

// Turns decoded reply values into typed values and registered records, by the rules of the
// converter in use (jsonConvert()); a plain JsonConvert reads date-times only as ISO-8601 text
// and no colours, which MyJsonConvert adds.
//
// convert<T> never raises: a value it cannot convert gives nothing and prints
// "asT<name> reason". fromJsonAsT<T> also builds lists of registered records, and there an
// unreadable element raises JsonConvertError so that the whole list fails, except one that
// raises JsonElementLeftOut: that one is left out with a console line.
class JsonConvert {
public:
    explicit JsonConvert(std::unique_ptr<JsonConvertClassCollection> collection);
    virtual ~JsonConvert();
    JsonConvert(const JsonConvert &) = delete;
    JsonConvert &operator=(const JsonConvert &) = delete;

    // The registry of the converter in use.
    static JsonConvertClassCollection &collection();

    template <class T>
    static std::optional<T> convert(const QJsonValue &value)
    {
        try {
            return convertElement<T>(value);
        } catch (const JsonElementLeftOut &error) {
            printAsTFailure(jsonTypeName<T>(), error.message());
        }
        return std::nullopt;
    }

    // As convert, but a JsonElementLeftOut passes to the list that reads the element.
    template <class T>
    static std::optional<T> convertElement(const QJsonValue &value)
    {
        if (value.isNull() || value.isUndefined())
            return std::nullopt;
        if (auto same = already<T>(value))
            return same;
        try {
            return asT<T>(value);
        } catch (const JsonElementLeftOut &) {
            throw;
        } catch (const JsonConvertError &error) {
            printAsTFailure(jsonTypeName<T>(), error.message());
        } catch (const std::exception &error) {
            printAsTFailure(jsonTypeName<T>(), QString::fromStdString(error.what()));
        }
        return std::nullopt;
    }

    template <class T>
    static std::optional<T> fromJsonAsT(const QJsonValue &value)
    {
        if (auto same = already<T>(value))
            return same;
        if (!value.isArray())
            return convert<T>(value);
        const QJsonArray array = value.toArray();
        QList<QJsonObject> objects;
        objects.reserve(array.size());
        for (const QJsonValue &element : array) {
            if (!element.isObject())
                throw JsonConvertError(QStringLiteral("list element is not a map: ")
                                       + JsonRead::describe(element));
            objects.append(element.toObject());
        }
        return listChildType<T>(objects);
    }

    // The one console line of an element left out of its list.
    static void printLeftOut(const QString &typeName, const QString &reason);

protected:
    // Raise JsonConvertError for a value they cannot read.
    virtual std::optional<QDateTime> asDateTime(const QJsonValue &value) const;
    virtual std::optional<QColor> asColor(const QJsonValue &value) const;

    static void printAsTFailure(const QString &typeName, const QString &reason);
    static void printNotFound(const QString &typeName);
    static QString unimplemented(const QString &typeName);
    static QString notAMap(const QJsonValue &value, const QString &typeName);

private:
    std::unique_ptr<JsonConvertClassCollection> m_collection;

    // A value that already has the requested kind passes unchanged.
    template <class T>
    static std::optional<T> already(const QJsonValue &value)
    {
        if constexpr (std::is_same_v<T, QJsonValue>)
            return value;
        else if constexpr (std::is_same_v<T, QString>)
            return value.isString() ? std::optional<T>(value.toString()) : std::nullopt;
        else if constexpr (std::is_same_v<T, bool>)
            return value.isBool() ? std::optional<T>(value.toBool()) : std::nullopt;
        else if constexpr (std::is_same_v<T, qint64>)
            return JsonRead::isInteger(value) ? std::optional<T>(value.toInteger()) : std::nullopt;
        else if constexpr (std::is_same_v<T, double>)
            return value.isDouble() && std::isfinite(value.toDouble())
                       ? std::optional<T>(value.toDouble())
                       : std::nullopt;
        else if constexpr (std::is_same_v<T, QJsonObject>)
            return value.isObject() ? std::optional<T>(value.toObject()) : std::nullopt;
        else if constexpr (std::is_same_v<T, QJsonArray>)
            return value.isArray() ? std::optional<T>(value.toArray()) : std::nullopt;
        else
            return std::nullopt;
    }

    // Records are only ever added to the registry, so one found stays found.
    template <class T>
    static bool registered()
    {
        static std::atomic_bool found = false;
        if (!found.load(std::memory_order_relaxed) && collection().contains(jsonTypeName<T>()))
            found.store(true, std::memory_order_relaxed);
        return found.load(std::memory_order_relaxed);
    }

    template <class T>
    static std::optional<T> asT(const QJsonValue &value)
    {
        if constexpr (std::is_same_v<T, QString>) {
            return JsonRead::textForm(value);
        } else if constexpr (std::is_same_v<T, qint64>) {
            return JsonRead::toInt(value);
        } else if constexpr (std::is_same_v<T, int>) {
            const auto result = JsonRead::toInt(value);
            if (!result || *result < std::numeric_limits<int>::min()
                || *result > std::numeric_limits<int>::max())
                return std::nullopt;
            return int(*result);
        } else if constexpr (std::is_same_v<T, double>) {
            if (const auto result = JsonRead::toDouble(value))
                return result;
            throw JsonConvertError(QStringLiteral("FormatException: Invalid double ")
                                   + JsonRead::describe(value));
        } else if constexpr (std::is_same_v<T, bool>) {
            return JsonRead::toBool(value);
        } else if constexpr (std::is_same_v<T, QDateTime>) {
            return jsonConvert().asDateTime(value);
        } else if constexpr (std::is_same_v<T, QColor>) {
            return jsonConvert().asColor(value);
        } else if constexpr (std::is_same_v<T, QJsonObject>) {
            throw JsonConvertError(notAMap(value, jsonTypeName<T>()));
        } else if constexpr (JsonRecord<T>) {
            if (!registered<T>())
                throw JsonConvertError(unimplemented(jsonTypeName<T>()));
            if (!value.isObject())
                throw JsonConvertError(notAMap(value, jsonTypeName<T>()));
            return T::fromJson(value.toObject());
        } else {
            throw JsonConvertError(unimplemented(jsonTypeName<T>()));
        }
    }

    template <class T>
    static std::optional<T> listChildType(const QList<QJsonObject> &objects)
    {
        if constexpr (IsQList<T>::value) {
            using Element = typename IsQList<T>::Element;
            if constexpr (JsonRecord<Element>) {
                if (registered<Element>()) {
                    T result;
                    result.reserve(objects.size());
                    for (const QJsonObject &object : objects) {
                        try {
                            result.append(Element::fromJson(object));
                        } catch (const JsonElementLeftOut &error) {
                            printLeftOut(jsonTypeName<Element>(), error.message());
                        }
                    }
                    return result;
                }
            }
        }
        printNotFound(jsonTypeName<T>());
        return std::nullopt;
    }
};
