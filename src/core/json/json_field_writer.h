#pragma once

#include "core/json/json_read.h"
#include "core/json/json_record.h"

#include <QColor>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringView>

// What a record's toJson uses: one add() per field, absent values written as null,
// date-times as ISO-8601 text (null outside the range the readers accept), colours as their
// 32-bit ARGB integer.
class JsonFieldWriter {
public:
    template <class T>
    JsonFieldWriter &add(QStringView key, const T &value)
    {
        m_json.insert(key, toJsonValue(value));
        return *this;
    }

    QJsonObject object() const { return m_json; }

    template <class T>
    static QJsonValue toJsonValue(const T &value)
    {
        if constexpr (IsOptional<T>::value) {
            return value ? toJsonValue(*value) : QJsonValue(QJsonValue::Null);
        } else if constexpr (IsQList<T>::value) {
            QJsonArray array;
            for (const auto &element : value)
                array.append(toJsonValue(element));
            return array;
        } else if constexpr (std::is_same_v<T, QDateTime>) {
            return JsonRead::isWritableDateTime(value) ? QJsonValue(value.toString(Qt::ISODateWithMs))
                                                       : QJsonValue(QJsonValue::Null);
        } else if constexpr (std::is_same_v<T, QColor>) {
            return qint64(value.rgba());
        } else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, qint64>) {
            return qint64(value);
        } else if constexpr (JsonRecord<T>) {
            return value.toJson();
        } else {
            return QJsonValue(value);
        }
    }

private:
    QJsonObject m_json;
};
