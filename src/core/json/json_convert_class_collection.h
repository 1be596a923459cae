#pragma once

#include "core/json/json_record.h"

#include <QString>
#include <QStringList>

// The records that replies can be converted to by type name, alone or as lists.
class JsonConvertClassCollection {
public:
    // Filled once with every registered record.
    JsonConvertClassCollection();

    bool contains(const QString &typeName) const { return m_names.contains(typeName); }
    QStringList names() const { return m_names; }

    template <JsonRecord T>
    void add()
    {
        const QString name = QString::fromLatin1(T::typeName);
        if (!m_names.contains(name))
            m_names.append(name);
    }

private:
    QStringList m_names;
};
