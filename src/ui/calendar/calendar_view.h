#pragma once

#include "core/calendar/appointment_index.h"
#include "core/calendar/calendar_controller.h"
#include "core/calendar/calendar_data_source.h"
#include "core/calendar/calendar_tap_details.h"
#include "ui/calendar/calendar_context.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

class CalendarPane;
class CalendarSlide;
class LoadMoreSpinner;

// The timetable's calendar: day, week, work-week and month views of the appointments of a
// data source, navigated through a CalendarController.
class CalendarView : public QWidget {
    Q_OBJECT
public:
    explicit CalendarView(QWidget *parent = nullptr);
    ~CalendarView() override;

    CalendarController *controller() const { return m_controller; }
    // Not owned. Until one is given the calendar uses a controller of its own.
    void setController(CalendarController *controller);
    // Not owned.
    void setDataSource(CalendarDataSource *source);

    const TimeSlotViewSettings &timeSlotViewSettings() const { return m_context.timeSlot; }
    void setTimeSlotViewSettings(const TimeSlotViewSettings &settings);
    const MonthViewSettings &monthViewSettings() const { return m_context.month; }
    void setMonthViewSettings(const MonthViewSettings &settings);
    void setViewHeaderHeight(int height);
    // Invalid colours take the theme's border and accent colours.
    void setCellBorderColor(const QColor &color);
    void setTodayHighlightColor(const QColor &color);
    void setTimeRegions(const QList<TimeRegion> &regions);
    // Empty functions restore the default painters.
    void setAppointmentPainter(AppointmentPainter painter);
    void setTimeRegionPainter(TimeRegionPainter painter);
    // The accessible name of a band; empty reads the region's text.
    void setTimeRegionLabel(std::function<QString(const TimeRegion &)> label);
    void setMonthHeaderPainter(MonthHeaderPainter painter);
    // The ghost, its time indicator and the drop follow rounding; empty keeps whole minutes.
    void setDragTimeRounding(std::function<QDateTime(const QDateTime &)> rounding);
    // Decides which day is today; must outlive the calendar.
    void setClock(const Clock &clock);

    QList<QDate> visibleDates() const { return m_context.dates; }
    // True from a change of the visible days until the data source next notifies.
    bool isLoading() const;

    // The size at width that shows the whole of the current view unscrolled: every hour of
    // the time slots, every loaded month of the schedule.
    QSize fullSize(int width);
    // Draws the current view at size, unscrolled and without the spinner, e.g. for sharing.
    void renderView(QPainter *painter, const QSize &size);
    QImage toImage(const QSize &size, double devicePixelRatio = 1.0);

Q_SIGNALS:
    void viewChanged(const QList<QDate> &visibleDates);
    void tapped(const CalendarTapDetails &details);
    // A lesson was picked up: as drawn, so an occurrence carries its series' id.
    void dragStarted(const Appointment &record);
    // The lesson was dropped and the data source already holds the move; record is the
    // moved copy (a changed occurrence without an id for a moved occurrence), or the lesson
    // as it was when it did not move.
    void dragEnded(const Appointment &record, const QDateTime &dropTime);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void start();
    void syncPane();
    void startLoading();
    void stopLoading();
    void loadNextMonth();
    void updateRange(bool force = false);
    // 1 or -1 when going from the shown dates to dates is a page sideways; 0 otherwise.
    int slideDirection(const QList<QDate> &dates) const;
    void expand();
    void readSource();
    void contentChanged();
    void onSourceChanged(CalendarDataSource::Change change, const QList<Appointment> &records);
    void onPaneTapped(const CalendarTapDetails &details);
    void onPaneDropped(const Appointment &appointment, const QDateTime &newStart);

    CalendarContext m_context;
    CalendarController *m_ownController;
    QPointer<CalendarController> m_controller;
    QPointer<CalendarDataSource> m_source;
    // Everything the source holds, kept up to date by its notifications.
    AppointmentIndex m_records;
    // The month the schedule view is loading; its days join the list when the source answers.
    QList<QDate> m_loadingMonth;
    CalendarPane *m_pane = nullptr;
    // The view the visible dates were worked out for: only paging within it slides.
    CalendarViewType m_datesView = CalendarViewType::Week;
    LoadMoreSpinner *m_spinner;
    CalendarSlide *m_slide;
    bool m_started = false;
    QList<QMetaObject::Connection> m_controllerConnections;
    QList<QMetaObject::Connection> m_sourceConnections;
};
