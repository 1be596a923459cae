#pragma once

#include <QList>
#include <QString>
#include <utility>

// The series a trend column belongs to, for the tap on it.
enum class IncomeTrendType { consume, subscription, sale };

// Month key ("yyyy-MM") to amount, in insertion order; setting a key it has keeps its place.
class IncomeTrendMap {
public:
    void set(const QString &key, double value)
    {
        for (auto &entry : m_entries)
            if (entry.first == key) {
                entry.second = value;
                return;
            }
        m_entries.append({key, value});
    }
    double value(const QString &key, double fallback = 0.0) const
    {
        for (const auto &entry : m_entries)
            if (entry.first == key)
                return entry.second;
        return fallback;
    }
    bool contains(const QString &key) const
    {
        for (const auto &entry : m_entries)
            if (entry.first == key)
                return true;
        return false;
    }
    QStringList keys() const
    {
        QStringList keys;
        for (const auto &entry : m_entries)
            keys << entry.first;
        return keys;
    }
    const QList<std::pair<QString, double>> &entries() const { return m_entries; }
    void clear() { m_entries.clear(); }

private:
    QList<std::pair<QString, double>> m_entries;
};
