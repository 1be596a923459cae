/*
 * Derives a type's display name at compile time: built-in and Qt types have fixed names, lists
 * build theirs from their element, and the remaining types must supply a static typeName.
 */
#pragma once

#include "core/json/json_record.h"

#include <QColor>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// The name a requested type goes by in the registry and in console lines.
template <class T>
QString jsonTypeName()
{
    // The list branch calls the function again for the element, so QList<QList<int>> gives
    // "List<List<int>>". int and qint64 share the name "int", so the name alone cannot tell them
    // apart. A type outside these branches that has no typeName fails to compile.
    if constexpr (std::is_same_v<T, QString>)
        return QStringLiteral("String");
    else if constexpr (std::is_same_v<T, qint64> || std::is_same_v<T, int>)
        return QStringLiteral("int");
    else if constexpr (std::is_same_v<T, double>)
        return QStringLiteral("double");
    else if constexpr (std::is_same_v<T, bool>)
        return QStringLiteral("bool");
    else if constexpr (std::is_same_v<T, QDateTime>)
        return QStringLiteral("DateTime");
    else if constexpr (std::is_same_v<T, QColor>)
        return QStringLiteral("Color");
    else if constexpr (std::is_same_v<T, QJsonObject>)
        return QStringLiteral("Map<String, dynamic>");
    else if constexpr (std::is_same_v<T, QJsonArray>)
        return QStringLiteral("List<dynamic>");
    else if constexpr (std::is_same_v<T, QJsonValue>)
        return QStringLiteral("dynamic");
    else if constexpr (IsQList<T>::value)
        return QStringLiteral("List<") + jsonTypeName<typename IsQList<T>::Element>()
               + QStringLiteral(">");
    else
        return QString::fromLatin1(T::typeName);
}
