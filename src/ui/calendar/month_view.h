#pragma once

#include "ui/calendar/calendar_pane.h"
#include "ui/calendar/month_frame.h"

#include <QDate>
#include <QHash>

class QScrollBar;

// Six weeks (or one, collapsed) of day cells with lesson dots, and the selected day's
// lessons in an agenda below when it is switched on.
class MonthView : public CalendarPane {
    Q_OBJECT
public:
    MonthView(const CalendarContext &context, QWidget *parent);

    void contextChanged() override;
    void paintOffscreen(QPainter &painter, const QSize &size) const override;
    void selectionChanged() override;
    // The chosen day's lessons in its agenda.
    QList<KeyStop> keyStops() const override;

    MonthFrame frame() const;

protected:
    void tapAt(const QPoint &position) override;
    void paintPane(QPainter &painter) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    QRect keyStopArea() const override;
    QScrollBar *keyStopScrollBar() const override { return m_agendaScroll; }

private:
    QList<int> agendaRows() const;
    void relayout();

    QScrollBar *m_agendaScroll;
    QHash<QDate, QList<int>> m_byDay;
};
