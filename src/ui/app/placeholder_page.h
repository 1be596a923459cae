#pragma once

#include "ui/routers/page.h"

// Stands in for a screen that is not part of the application yet: its name and arguments.
class PlaceholderPage : public Page {
    Q_OBJECT
public:
    explicit PlaceholderPage(const QString &title, const QVariant &arguments = {},
                             QWidget *parent = nullptr);
};
