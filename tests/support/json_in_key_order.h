#pragma once

#include <QJsonObject>
#include <QList>
#include <algorithm>

// A JSON object of many entries from a hash. QJsonObject keeps its keys sorted and moves every
// later entry at each insert, so entries in a hash's order made its cost the square of their
// number (200,000 lessons' states: 13 s); in key order each goes in at the end.
template<typename Hash, typename Convert>
QJsonObject jsonObjectInKeyOrder(const Hash &hash, Convert convert)
{
    QList<typename Hash::const_iterator> entries;
    entries.reserve(hash.size());
    for (auto it = hash.cbegin(); it != hash.cend(); ++it)
        entries.append(it);
    std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.key() < b.key(); });
    QJsonObject object;
    for (const auto &entry : std::as_const(entries))
        object.insert(entry.key(), convert(entry.value()));
    return object;
}
