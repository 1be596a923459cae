#include "core/json/json_field_reader.h"

#include <QCborMap>
#include <QCborValue>

namespace {
// A list holds many maps with the same keys. The keys of the map read last are kept, and a
// key equal to the one at its place then is taken as it is: comparing costs less than
// decoding a new text for every key of every element.
struct LastKeys {
    QCborValue keys[JsonFieldReader::kIndexedKeys];
    QString names[JsonFieldReader::kIndexedKeys];
};
thread_local LastKeys lastKeys;

// Records ask for their fields in the same order every time: where the n-th question found
// its key last time is tried first.
thread_local qsizetype lastFound[JsonFieldReader::kIndexedKeys];
} // namespace

JsonFieldReader::JsonFieldReader(const QJsonObject &json) : m_json(json)
{
    if (json.size() > kIndexedKeys)
        return;
    m_indexed = true;
    m_entries.reserve(json.size());
    // The same map seen as CBOR, whose keys compare without being decoded.
    const QCborMap map = QCborMap::fromJsonObject(json);
    LastKeys &last = lastKeys;
    qsizetype i = 0;
    auto value = json.constBegin();
    for (auto it = map.constBegin(), end = map.constEnd(); it != end; ++it, ++value, ++i) {
        if (!(it.key() == last.keys[i])) {
            last.names[i] = value.key();
            last.keys[i] = QCborValue(last.names[i]);
        }
        m_entries.emplace_back(last.names[i], value.value());
    }
}

const QJsonValue &JsonFieldReader::valueOf(QStringView key) const
{
    static const QJsonValue missing(QJsonValue::Undefined);
    if (!m_indexed) {
        // Large maps: the lookup is cheaper than reading every key.
        m_lookedUp = m_json.value(key);
        return m_lookedUp;
    }
    const auto matches = [&](const Entry &entry) {
        return entry.key.size() == key.size() && QStringView(entry.key) == key;
    };
    qsizetype &guess = lastFound[m_questions++ % kIndexedKeys];
    if (guess < m_entries.size() && matches(m_entries[guess]))
        return m_entries[guess].value;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (matches(m_entries[i])) {
            guess = i;
            return m_entries[i].value;
        }
    }
    return missing;
}
