#pragma once

#include "core/calendar/calendar_view_type.h"

#include <QList>
#include <QWidget>

class QAbstractButton;

// The drawer's choice of calendar view: three rows of two tiles; the current view's tile is
// filled, and a view the grid does not offer marks the week tile.
class DrawerViewGrid : public QWidget {
    Q_OBJECT
public:
    explicit DrawerViewGrid(QWidget *parent = nullptr);

    void setCurrentView(CalendarViewType view);
    int selectedPosition() const { return m_selected; }
    QAbstractButton *tile(int position) const { return m_tiles.value(position); }

Q_SIGNALS:
    void viewChosen(CalendarViewType view);

private:
    QList<QAbstractButton *> m_tiles;
    int m_selected = 1;
};
