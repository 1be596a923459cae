#pragma once

#include "ui/routers/page.h"

#include <QVariant>

// Stands in for a screen that is not part of the application yet: its title in the bar and
// a sentence saying so. The arguments it was opened with are kept for whoever reads them, never shown.
class PlaceholderPage : public Page {
    Q_OBJECT
public:
    explicit PlaceholderPage(const QString &title, const QVariant &arguments = {},
                             QWidget *parent = nullptr);

    const QVariant &arguments() const { return m_arguments; }

    // The title a screen still to come shows: the one its opener passed as "title", else its
    // own from the texts; never the route.
    static QString titleForRoute(const QString &route, const QVariant &arguments);

private:
    QVariant m_arguments;
};
