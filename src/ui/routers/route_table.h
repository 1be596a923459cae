#pragma once

#include "ui/routers/route_middleware.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class Page;

// Route names to page factories; names match exactly, letter case included.
class RouteTable {
public:
    // Arguments are a map for most routes; two routes take a record itself.
    using Factory = std::function<Page *(const QVariant &args)>;

    struct Entry {
        Factory factory;
        // Shown as a panel at the right over the current screen on wide windows.
        bool sidePanel = false;
        // Passed in order when the route opens.
        QList<std::shared_ptr<const RouteMiddleware>> middlewares;
    };

    void add(const QString &name, Factory factory, bool sidePanel = false,
             QList<std::shared_ptr<const RouteMiddleware>> middlewares = {});
    bool contains(const QString &name) const { return m_entries.contains(name); }
    // The entry for a name; unknown names get the fallback route's entry.
    const Entry *find(const QString &name) const;
    void setFallback(const QString &name) { m_fallback = name; }
    QStringList names() const { return m_entries.keys(); }

private:
    QHash<QString, Entry> m_entries;
    QString m_fallback;
};
