/*
 * Keeps routes in a hash by exact name, and a lookup that misses falls back to one configured
 * route.
 */
#include "ui/routers/route_table.h"

void RouteTable::add(const QString &name, Factory factory, bool sidePanel,
                     QList<std::shared_ptr<const RouteMiddleware>> middlewares)
{
    m_entries.insert(name, Entry{std::move(factory), sidePanel, std::move(middlewares)});
}

const RouteTable::Entry *RouteTable::find(const QString &name) const
{
    auto it = m_entries.constFind(name);
    if (it == m_entries.constEnd())
        it = m_entries.constFind(m_fallback);
    // Null only when the fallback is missing too.
    return it == m_entries.constEnd() ? nullptr : &*it;
}
