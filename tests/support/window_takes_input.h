#pragma once

#include "ui/routers/desktop_side_panel.h"
#include "ui/routers/page.h"

#include <QWidget>

// Whether a click on the window's top page reaches it: no panel still sliding, the page shown and
// nothing over its middle. The caller adds its own spinner.
inline bool windowTakesInput(QWidget *window, Page *top)
{
    for (const DesktopSidePanel *panel : window->findChildren<DesktopSidePanel *>(Qt::FindDirectChildrenOnly)) {
        if (panel->progress() != 1.0)
            return false;
    }
    if (!top || !top->isVisible())
        return false;
    QWidget *under = window->childAt(top->mapTo(window, top->rect().center()));
    return under && (under == top || top->isAncestorOf(under));
}
