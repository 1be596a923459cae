#include "core/json/json_field_reader.h"

#include <QCborMap>
#include <QCborValue>
#include <algorithm>

// A list holds many maps with the same keys. The keys of the map read last at the same depth
// are kept, and a key equal to the one at its place then is taken as it is: comparing costs
// less than decoding a new text for every key of every element. Readers nested in a map are
// one level deeper, so the texts a reader points to stay as they are while it lives.
struct JsonFieldReader::Level {
    QCborValue keys[kIndexedKeys];
    QString names[kIndexedKeys];
    // Records ask for their fields in the same order every time: where the n-th question
    // found its key last time is tried first.
    qsizetype found[kIndexedKeys] = {};
};

namespace {
constexpr int kLevels = 8;

struct Levels {
    JsonFieldReader::Level level[kLevels];
    int depth = 0;
};
thread_local Levels levels;
} // namespace

JsonFieldReader::JsonFieldReader(const QJsonObject &json) : m_json(json), m_size(json.size())
{
    Levels &all = levels;
    m_depth = &all.depth;
    const int depth = all.depth++;
    if (m_size > kIndexedKeys || depth >= kLevels)
        return;
    Level &level = all.level[depth];
    // The same map seen as CBOR, whose keys compare without being decoded.
    const QCborMap map = QCborMap::fromJsonObject(json);
    qsizetype i = 0;
    auto value = json.constBegin();
    for (auto it = map.constBegin(), end = map.constEnd(); it != end; ++it, ++value, ++i) {
        if (!(it.key() == level.keys[i])) {
            level.names[i] = value.key();
            level.keys[i] = QCborValue(level.names[i]);
        }
    }
    m_level = &level;
}

JsonFieldReader::~JsonFieldReader()
{
    --*m_depth;
}

qsizetype JsonFieldReader::indexOf(QStringView key) const
{
    if (!m_level) {
        // Large maps: the lookup is cheaper than reading every key.
        const auto it = m_json.constFind(key);
        return it == m_json.constEnd() ? -1 : it - m_json.constBegin();
    }
    const QString *names = m_level->names;
    const auto matches = [&](qsizetype i) {
        return names[i].size() == key.size()
            && std::equal(key.begin(), key.end(), names[i].utf16());
    };
    qsizetype &guess = m_level->found[m_questions];
    m_questions = m_questions + 1 == kIndexedKeys ? 0 : m_questions + 1;
    if (guess < m_size && matches(guess))
        return guess;
    for (qsizetype i = 0; i < m_size; ++i) {
        if (matches(i)) {
            guess = i;
            return i;
        }
    }
    return -1;
}
