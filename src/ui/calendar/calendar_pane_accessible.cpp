/*
 * Presents what a calendar pane paints to assistive technology, as children of the pane's own
 * accessible interface. A factory hands Qt that interface for a CalendarPane; its children are the
 * real child widgets first, then the painted items, numbered after them. An item's interface holds
 * only the pane and an index and looks its data up again on each query, so one created earlier
 * keeps serving after the pane's content changes. The pane's interface creates them on demand,
 * keeps their ids and deletes them with itself.
 */
#include "ui/calendar/calendar_pane_accessible.h"

#include "ui/calendar/calendar_pane.h"

#include <QPointer>
#include <optional>
#include <QWindow>

namespace {
// One painted item, read from the pane each time so it follows the paint.
class PaintedItemAccessible : public QAccessibleInterface {
public:
    PaintedItemAccessible(CalendarPane *pane, int index) : m_pane(pane), m_index(index) {}

    // An item turns invalid when the pane's list shrinks below its index, and valid again once the
    // list is long enough.
    bool isValid() const override { return item().has_value(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_pane ? m_pane->window()->windowHandle() : nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override
    {
        return m_pane ? QAccessible::queryAccessibleInterface(m_pane.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text kind) const override
    {
        const auto current = item();
        return current && kind == QAccessible::Name ? current->name : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        const auto current = item();
        if (!current)
            return {};
        // Items are in pane coordinates, while accessibility rectangles are in screen coordinates;
        // only the corner needs mapping, the size stays.
        return QRect(m_pane->mapToGlobal(current->rect.topLeft()), current->rect.size());
    }
    QAccessible::Role role() const override
    {
        const auto current = item();
        return current ? current->role : QAccessible::NoRole;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        state.invisible = !item().has_value();
        return state;
    }

private:
    std::optional<CalendarPane::AccessibleItem> item() const
    {
        if (!m_pane)
            return std::nullopt;
        const QList<CalendarPane::AccessibleItem> items = m_pane->accessibleItems();
        if (m_index >= items.size())
            return std::nullopt;
        return items.at(m_index);
    }

    // Turns null when the pane is destroyed, so an interface still held by a client answers as
    // invalid.
    QPointer<CalendarPane> m_pane;
    int m_index;
};

QAccessibleInterface *paneFactory(const QString &, QObject *object)
{
    // Null for any other class leaves the object to Qt's other factories.
    auto *pane = qobject_cast<CalendarPane *>(object);
    return pane ? new CalendarPaneAccessible(pane) : nullptr;
}
} // namespace

CalendarPaneAccessible::CalendarPaneAccessible(CalendarPane *pane)
    : QAccessibleWidget(pane, QAccessible::Pane)
{
}

CalendarPaneAccessible::~CalendarPaneAccessible()
{
    // Registered interfaces stay in Qt's cache until deleted by id.
    for (const QAccessible::Id id : std::as_const(m_itemIds))
        QAccessible::deleteAccessibleInterface(id);
}

void CalendarPaneAccessible::install()
{
    // Each pane's constructor calls this; the static's initializer runs only the first time.
    static const bool installed = [] {
        QAccessible::installFactory(&paneFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

CalendarPane *CalendarPaneAccessible::pane() const
{
    return static_cast<CalendarPane *>(widget());
}

int CalendarPaneAccessible::widgetChildCount() const
{
    return QAccessibleWidget::childCount();
}

int CalendarPaneAccessible::childCount() const
{
    return widgetChildCount() + int(pane()->accessibleItems().size());
}

QAccessibleInterface *CalendarPaneAccessible::child(int index) const
{
    const int widgets = widgetChildCount();
    if (index < widgets)
        return QAccessibleWidget::child(index);
    const int item = index - widgets;
    if (item >= pane()->accessibleItems().size())
        return nullptr;
    // Fills up to the requested item, so that a position in m_itemIds is always the item's index.
    // With 2 child widgets, index 5 is item 3; if one id exists, items 1 to 3 are created.
    while (m_itemIds.size() <= item) {
        auto *itemInterface = new PaintedItemAccessible(pane(), int(m_itemIds.size()));
        m_itemIds.append(QAccessible::registerAccessibleInterface(itemInterface));
    }
    return QAccessible::accessibleInterface(m_itemIds.at(item));
}

int CalendarPaneAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const int item = int(m_itemIds.indexOf(QAccessible::uniqueId(const_cast<QAccessibleInterface *>(child))));
    if (item >= 0)
        return widgetChildCount() + item;
    return QAccessibleWidget::indexOfChild(child);
}

QAccessibleInterface *CalendarPaneAccessible::childAt(int x, int y) const
{
    // Child widgets cover the pane's own painting, so they are tried first.
    for (int i = 0; i < widgetChildCount(); ++i) {
        QAccessibleInterface *widgetChild = QAccessibleWidget::child(i);
        if (widgetChild && !widgetChild->state().invisible && widgetChild->rect().contains(x, y))
            return widgetChild;
    }
    const QPoint local = pane()->mapFromGlobal(QPoint(x, y));
    const QList<CalendarPane::AccessibleItem> items = pane()->accessibleItems();
    // Lessons lie over bands: the last item drawn wins.
    for (int i = int(items.size()) - 1; i >= 0; --i) {
        if (items.at(i).rect.contains(local))
            return child(widgetChildCount() + i);
    }
    return nullptr;
}
