#pragma once

#include <QHash>
#include <QString>
#include <QVariantMap>
#include <functional>

class Page;

// Route names to page factories; names match case-sensitively.
class RouteTable {
public:
    using Factory = std::function<Page *(const QVariantMap &args)>;

    void add(const QString &name, Factory factory);
    bool contains(const QString &name) const { return m_factories.contains(name); }
    // The page for a name; unknown names get the fallback route's page.
    Page *create(const QString &name, const QVariantMap &args) const;
    void setFallback(const QString &name) { m_fallback = name; }

private:
    QHash<QString, Factory> m_factories;
    QString m_fallback;
};
