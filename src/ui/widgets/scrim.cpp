/*
 * Marks overlays with a dynamic property and searches the window for visible marked widgets.
 * isCovered looks only at the window's direct children stacked after the overlay's own branch,
 * while anyOtherShown searches the whole tree whatever the order. Both compute the answer afresh
 * on each call, so no state needs resetting when an overlay hides or goes.
 */
#include "ui/widgets/scrim.h"

#include <QVariant>
#include <QWidget>

namespace {
constexpr char darkensKey[] = "darkensWindow";

bool darkens(const QWidget *widget)
{
    return widget->isVisible() && widget->property(darkensKey).toBool();
}

// The window's direct child that holds the widget; the window's children stack in list order.
const QWidget *windowLevel(const QWidget *widget)
{
    const QWidget *window = widget->window();
    while (widget->parentWidget() && widget->parentWidget() != window)
        widget = widget->parentWidget();
    return widget;
}
} // namespace

namespace Scrim {
void setDarkens(QWidget *overlay, bool value)
{
    overlay->setProperty(darkensKey, value);
}

bool isCovered(const QWidget *overlay)
{
    const QObjectList &siblings = overlay->window()->children();
    const qsizetype at = siblings.indexOf(const_cast<QWidget *>(windowLevel(overlay)));
    // An overlay that is itself the window is not among its own children, so nothing can cover it.
    if (at < 0)
        return false;
    for (qsizetype index = at + 1; index < siblings.size(); ++index) {
        const auto *sibling = qobject_cast<const QWidget *>(siblings.at(index));
        if (sibling && darkens(sibling))
            return true;
    }
    return false;
}

bool anyOtherShown(const QWidget *overlay)
{
    const auto widgets = overlay->window()->findChildren<QWidget *>();
    for (const QWidget *widget : widgets)
        if (widget != overlay && darkens(widget))
            return true;
    return false;
}
} // namespace Scrim
