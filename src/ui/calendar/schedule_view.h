#pragma once

#include "core/calendar/schedule_rows.h"
#include "ui/calendar/calendar_pane.h"
#include "ui/calendar/schedule_frame.h"

#include <QDate>

class LoadMoreSpinner;
class QScrollBar;

// The schedule view: the lessons of the loaded months as a list of days under pictured month
// headers. Scrolling to its end asks for the next month, shown loading in a strip at the end.
class ScheduleView : public CalendarPane {
    Q_OBJECT
public:
    ScheduleView(const CalendarContext &context, QWidget *parent);

    void contextChanged() override;
    void paintOffscreen(QPainter &painter, const QSize &size) const override;
    int fullHeight(int width) const override;

    bool showsOwnLoading() const override { return true; }
    void setLoading(bool loading) override;
    bool isLoading() const override;

    ScheduleFrame frame() const;
    const QList<ScheduleRow> &rows() const { return m_rows; }
    QScrollBar *scrollBar() const { return m_scrollBar; }
    QList<KeyStop> keyStops() const override;

protected:
    void tapAt(const QPoint &position) override;
    void paintPane(QPainter &painter) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    QScrollBar *keyStopScrollBar() const override { return m_scrollBar; }

private:
    void relayout();
    void scrollToDisplayDate();
    void onScrolled();
    void checkEnd();

    QScrollBar *m_scrollBar;
    LoadMoreSpinner *m_spinner;
    QList<ScheduleRow> m_rows;
    // Until the tutor scrolls, the list keeps the display date at its top as lessons arrive.
    QDate m_anchoredDate;
    bool m_userScrolled = false;
    bool m_scrollingByCode = false;
    bool m_endCheckQueued = false;
    QList<QDate> m_reportedDates;
};
