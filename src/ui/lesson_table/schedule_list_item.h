#pragma once

#include "core/bean/schedule/schedule_entity.h"

#include <QTimer>
#include <QWidget>

class QToolButton;

// One schedule in the drawer: its colour dot, display name and default chip; the current
// one is marked and checked, the others offer their options behind three dots. A long press
// (or a right click) opens the options of any of them.
class ScheduleListItem : public QWidget {
    Q_OBJECT
public:
    static constexpr int longPressMs = 500;

    ScheduleListItem(const ScheduleEntity &schedule, const QString &displayName, bool current,
                     QWidget *parent = nullptr);

    const ScheduleEntity &schedule() const { return m_schedule; }
    bool isCurrent() const { return m_current; }

Q_SIGNALS:
    void tapped();
    void optionsRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    ScheduleEntity m_schedule;
    bool m_current;
    bool m_hovered = false;
    bool m_pressed = false;
    QTimer m_longPress;
};
