#pragma once

#include "ui/routers/page.h"

// Stands in for a screen that is not part of the application yet.
class PlaceholderPage : public Page {
    Q_OBJECT
public:
    explicit PlaceholderPage(const QString &title, QWidget *parent = nullptr);
};
