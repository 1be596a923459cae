#include "ui/routers/route_table.h"

#include "ui/routers/page.h"

void RouteTable::add(const QString &name, Factory factory)
{
    m_factories.insert(name, std::move(factory));
}

Page *RouteTable::create(const QString &name, const QVariantMap &args) const
{
    auto it = m_factories.constFind(name);
    if (it == m_factories.constEnd())
        it = m_factories.constFind(m_fallback);
    return it == m_factories.constEnd() ? nullptr : (*it)(args);
}
