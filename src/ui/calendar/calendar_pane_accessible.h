#pragma once

#include <QAccessibleWidget>
#include <QList>

class CalendarPane;

// A calendar pane as a screen reader sees it: its child widgets, then the bands and lessons
// it paints, each a child of its own with a name and a place.
class CalendarPaneAccessible : public QAccessibleWidget {
public:
    explicit CalendarPaneAccessible(CalendarPane *pane);
    ~CalendarPaneAccessible() override;

    // Registers the factory once per process.
    static void install();

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

private:
    CalendarPane *pane() const;
    int widgetChildCount() const;

    // Painted items are addressed by position; their interfaces live as long as this one.
    mutable QList<QAccessible::Id> m_itemIds;
};
