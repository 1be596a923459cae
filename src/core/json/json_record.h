#pragma once

#include <QJsonObject>
#include <QList>
#include <concepts>
#include <optional>
#include <type_traits>

// A record that converts itself: a type name for the registry and console lines,
// a reader that may raise JsonConvertError, and a writer.
template <class T>
concept JsonRecord = requires(const QJsonObject &json, const T &record) {
    { T::typeName } -> std::convertible_to<const char *>;
    { T::fromJson(json) } -> std::same_as<T>;
    { record.toJson() } -> std::same_as<QJsonObject>;
};

template <class T>
struct IsQList : std::false_type {};
template <class E>
struct IsQList<QList<E>> : std::true_type {
    using Element = E;
};

template <class T>
struct IsOptional : std::false_type {};
template <class E>
struct IsOptional<std::optional<E>> : std::true_type {
    using Value = E;
};
