/*
 * Hosts one calendar pane at a time and keeps the context it is built with in step with the
 * controller, the settings and the data source. A change in the controller may swap the pane, then
 * works out the visible days, expands the records that fall on them, slides if it is a page turn
 * and asks the source to load. The source answers through its change signal, which updates the
 * record index, ends the loading and refreshes the pane. Until the first show, measurement or
 * rendering calls start(), no days are worked out and nothing is requested from the source.
 */
#include "ui/calendar/calendar_view.h"

#include "core/calendar/appointment_drop.h"
#include "core/calendar/calendar_controller.h"
#include "core/calendar/calendar_data_source.h"
#include "core/calendar/calendar_dates.h"
#include "core/calendar/calendar_texts.h"
#include "ui/calendar/calendar_slide.h"
#include "ui/calendar/load_more_spinner.h"
#include "ui/calendar/month_view.h"
#include "ui/calendar/schedule_view.h"
#include "ui/calendar/time_slot_view.h"
#include "ui/calendar/timeline_view.h"
#include "ui/theme/app_theme_colors.h"

#include <QPainter>

namespace {
CalendarPane *makePane(CalendarViewType view, const CalendarContext &context, QWidget *parent)
{
    switch (view) {
    case CalendarViewType::Day:
    case CalendarViewType::Week:
    case CalendarViewType::WorkWeek:
        return new TimeSlotView(context, parent);
    case CalendarViewType::Month:
        return new MonthView(context, parent);
    case CalendarViewType::TimelineDay:
    case CalendarViewType::TimelineWeek:
    case CalendarViewType::TimelineWorkWeek:
    case CalendarViewType::TimelineMonth:
        return new TimelineView(context, parent);
    case CalendarViewType::Schedule:
        return new ScheduleView(context, parent);
    }
    return nullptr;
}

// Views drawn by the same pane switch without a new one.
int paneFamily(CalendarViewType view)
{
    // Must agree with makePane: if two views with different panes shared a number, syncPane would
    // keep the wrong pane.
    switch (view) {
    case CalendarViewType::Day:
    case CalendarViewType::Week:
    case CalendarViewType::WorkWeek:
        return 0;
    case CalendarViewType::TimelineDay:
    case CalendarViewType::TimelineWeek:
    case CalendarViewType::TimelineWorkWeek:
    case CalendarViewType::TimelineMonth:
        return 1;
    default:
        // Adding 2 keeps the remaining views clear of 0 and 1 and apart from one another, so going
        // to or from them always builds a pane.
        return 2 + int(view);
    }
}
} // namespace

CalendarView::CalendarView(QWidget *parent)
    : QWidget(parent), m_ownController(new CalendarController(this)),
      m_spinner(new LoadMoreSpinner(this)), m_slide(new CalendarSlide(this))
{
    setObjectName(QStringLiteral("calendarView"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Also builds the first pane, which is why the spinner and the slide have to exist by now.
    setController(m_ownController);
}

CalendarView::~CalendarView() = default;

void CalendarView::setController(CalendarController *controller)
{
    if (!controller)
        controller = m_ownController;
    // The old controller may live on, and its signals must no longer steer this calendar.
    for (const auto &connection : std::as_const(m_controllerConnections))
        disconnect(connection);
    m_controller = controller;
    m_controllerConnections = {
        connect(controller, &CalendarController::viewChanged, this, [this] {
            // The order matters: syncPane compares the context's view with the controller's to see
            // whether the pane still fits, and updateRange overwrites the context's view.
            syncPane();
            updateRange();
        }),
        connect(controller, &CalendarController::displayDateChanged, this, [this] { updateRange(); }),
        connect(controller, &CalendarController::monthWeeksChanged, this, [this] { updateRange(); }),
        connect(controller, &CalendarController::selectedDateChanged, this,
                [this](const QDateTime &date) {
                    m_context.selectedDate = date;
                    if (m_pane)
                        m_pane->selectionChanged();
                }),
    };
    controller->setMonthWeeks(m_context.month.numberOfWeeksInView);
    m_context.selectedDate = controller->selectedDate();
    syncPane();
    updateRange();
}

void CalendarView::setDataSource(CalendarDataSource *source)
{
    if (m_source == source)
        return;
    for (const auto &connection : std::as_const(m_sourceConnections))
        disconnect(connection);
    m_sourceConnections.clear();
    m_source = source;
    m_records.setSource(source);
    if (source) {
        m_sourceConnections = {
            connect(source, &CalendarDataSource::changed, this, &CalendarView::onSourceChanged),
            // A source gone mid-load will never answer.
            connect(source, &QObject::destroyed, this, &CalendarView::stopLoading),
        };
    }
    // Ends a load the previous source was asked for, since its answer can no longer arrive here.
    stopLoading();
    readSource();
    contentChanged();
    // Forced because the days may well be the same, yet the new source has not been asked for
    // them.
    updateRange(true);
}

void CalendarView::setTimeSlotViewSettings(const TimeSlotViewSettings &settings)
{
    if (m_context.timeSlot == settings)
        return;
    m_context.timeSlot = settings;
    // The pane is told first because most settings leave the days alone; updateRange then acts
    // only if the non-working days changed which dates are visible.
    contentChanged();
    updateRange();
}

void CalendarView::setMonthViewSettings(const MonthViewSettings &settings)
{
    if (m_context.month == settings)
        return;
    m_context.month = settings;
    contentChanged();
    // Paging a collapsed month moves by its one week.
    m_controller->setMonthWeeks(settings.numberOfWeeksInView);
}

void CalendarView::setViewHeaderHeight(int height)
{
    m_context.viewHeaderHeight = qMax(0, height);
    contentChanged();
}

void CalendarView::setCellBorderColor(const QColor &color)
{
    m_context.cellBorderColor = color;
    update();
    if (m_pane)
        m_pane->update();
}

void CalendarView::setTodayHighlightColor(const QColor &color)
{
    m_context.todayHighlightColor = color;
    if (m_pane)
        m_pane->update();
}

void CalendarView::setTimeRegions(const QList<TimeRegion> &regions)
{
    m_context.regions = regions;
    // The context holds regions already placed on the visible days, so a new list has to be placed
    // again before the pane hears of it.
    expand();
    contentChanged();
}

void CalendarView::setAppointmentPainter(AppointmentPainter painter)
{
    m_context.appointmentPainter = std::move(painter);
    if (m_pane)
        m_pane->update();
}

void CalendarView::setTimeRegionPainter(TimeRegionPainter painter)
{
    m_context.regionPainter = std::move(painter);
    if (m_pane)
        m_pane->update();
}

void CalendarView::setTimeRegionLabel(std::function<QString(const TimeRegion &)> label)
{
    m_context.regionLabel = std::move(label);
}

void CalendarView::setMonthHeaderPainter(MonthHeaderPainter painter)
{
    m_context.monthHeaderPainter = std::move(painter);
    if (m_pane)
        m_pane->update();
}

void CalendarView::setDragTimeRounding(std::function<QDateTime(const QDateTime &)> rounding)
{
    m_context.dragTimeRounding = std::move(rounding);
}

void CalendarView::setClock(const Clock &clock)
{
    m_context.clock = &clock;
    if (m_pane)
        m_pane->update();
}

bool CalendarView::isLoading() const
{
    return m_spinner->isSpinning() || (m_pane && m_pane->isLoading());
}

void CalendarView::startLoading()
{
    // A pane that shows loading itself gets the flag, and the spinner over the calendar stays off.
    // stopLoading clears both, so it need not know which one was used.
    if (m_pane && m_pane->showsOwnLoading())
        m_pane->setLoading(true);
    else
        m_spinner->start();
}

void CalendarView::stopLoading()
{
    m_spinner->stop();
    if (m_pane)
        m_pane->setLoading(false);
}

void CalendarView::syncPane()
{
    // Kept before the next line overwrites it, as it tells which kind of pane is in place.
    const CalendarViewType previous = m_context.view;
    m_context.view = m_controller->view();
    if (m_pane && paneFamily(previous) == paneFamily(m_context.view))
        return;
    // A load still running belongs to the pane going away.
    const bool loading = isLoading();
    m_spinner->stop();
    // Its pictures and unpainted strips belong to the pane deleted next.
    m_slide->stop();
    delete m_pane;
    m_pane = nullptr;
    m_pane = makePane(m_context.view, m_context, this);
    setFocusProxy(m_pane);
    m_pane->setObjectName(QStringLiteral("calendarPane"));
    connect(m_pane, &CalendarPane::tapped, this, &CalendarView::onPaneTapped);
    connect(m_pane, &CalendarPane::dragStarted, this, &CalendarView::dragStarted);
    connect(m_pane, &CalendarPane::dropped, this, &CalendarView::onPaneDropped);
    connect(m_pane, &CalendarPane::moreRequested, this, &CalendarView::loadNextMonth);
    connect(m_pane, &CalendarPane::visibleDatesChanged, this, &CalendarView::viewChanged);
    // The pane does not turn the page itself: the controller moves the date, and its signal brings
    // the new range back here.
    connect(m_pane, &CalendarPane::pageRequested, this, [this](int direction) {
        if (direction > 0)
            m_controller->forward();
        else
            m_controller->backward();
    });
    // resizeEvent fits the pane only on later changes of size, so a new one is fitted here.
    m_pane->setGeometry(rect());
    m_pane->contextChanged();
    m_pane->show();
    // The new pane is the youngest child and would otherwise cover the spinner.
    m_spinner->raise();
    if (loading)
        startLoading();
}

void CalendarView::updateRange(bool force)
{
    if (!m_started)
        return;
    m_context.view = m_controller->view();
    m_context.displayDate = m_controller->displayDate().date();
    const QList<QDate> dates = CalendarDates::visibleDates(
        m_context.view, m_context.displayDate, m_context.timeSlot.nonWorkingDays,
        m_controller->monthWeeks());
    // The schedule's list keeps the months it grew by while it starts at the same month.
    const bool same = m_context.view == CalendarViewType::Schedule
                          ? m_context.dates.mid(0, dates.size()) == dates
                          : m_context.dates == dates;
    // For the schedule only the beginning is compared: if the list holds June and July and the
    // range worked out is June, the first 30 of 61 days match and July stays. A forced update goes
    // on regardless and cuts the list back to June.
    if (same && !force)
        return;
    // Worked out while the context still holds the old days, because it compares the two lists.
    const int direction = slideDirection(dates);
    // The old page must be copied before the context changes and the pane turns to the new days.
    if (direction != 0)
        m_slide->captureOutgoing(m_pane);
    m_context.dates = dates;
    m_datesView = m_context.view;
    // Gives up a schedule month still on its way, so that its days are not added to the new list.
    m_loadingMonth.clear();
    expand();
    contentChanged();
    if (direction != 0) {
        // The fixed width is asked for after contentChanged, so it is that of the new page.
        // start() comes before the capture, which needs its direction.
        m_slide->start(direction, m_pane->fixedLeft());
        m_slide->captureIncoming(m_pane);
        // The slide has just raised itself above everything, the spinner included.
        m_spinner->raise();
    }
    Q_EMIT viewChanged(dates);
    if (m_source && !dates.isEmpty()) {
        // Started first: a source that answers at once stops it again within the call.
        startLoading();
        m_source->handleLoadMore(dates.first(), dates.last());
    }
}

int CalendarView::slideDirection(const QList<QDate> &dates) const
{
    const QList<QDate> &shown = m_context.dates;
    // Only a page turn within one view slides: the calendar must be on screen, the old days must
    // have been worked out for the same view, and both pages must have the same number of days.
    // Going from a week starting 3 June to one starting 10 June gives 1, and the way back gives
    // -1.
    if (!m_pane || !isVisible() || m_context.view == CalendarViewType::Schedule
        || m_datesView != m_context.view || shown.isEmpty() || shown.size() != dates.size()
        || shown.first() == dates.first())
        return 0;
    return dates.first() > shown.first() ? 1 : -1;
}

void CalendarView::loadNextMonth()
{
    // Requests made while a load is running are dropped, so reaching the end of the list
    // repeatedly cannot add a month twice.
    if (m_context.view != CalendarViewType::Schedule || m_context.dates.isEmpty() || isLoading())
        return;
    const QDate first = m_context.dates.last().addDays(1);
    // Runs to the end of the month that follows the list: after 30 June it covers 1 to 31 July.
    const QDate last(first.year(), first.month(), first.daysInMonth());
    m_loadingMonth.clear();
    for (QDate day = first; day <= last; day = day.addDays(1))
        m_loadingMonth.append(day);
    if (!m_source) {
        // With no source to wait for, an empty addition takes the usual path and appends the month
        // at once.
        onSourceChanged(CalendarDataSource::Change::Add, {});
        return;
    }
    // The list grows when the answer comes, so the spinner stays at its end meanwhile.
    startLoading();
    // The month is noted before this call, because the source may answer within it.
    m_source->handleLoadMore(first, last);
}

void CalendarView::readSource()
{
    if (m_source)
        m_records.reset(m_source->appointments());
    else
        m_records.clear();
    expand();
}

void CalendarView::expand()
{
    if (m_context.dates.isEmpty()) {
        m_context.appointments.clear();
        m_context.placedRegions.clear();
        return;
    }
    const QDate first = m_context.dates.first();
    const QDate last = m_context.dates.last();
    // The span ends at the start of the day after the last: for 1 to 7 June it runs up to 8 June,
    // so the 7th is covered whole.
    m_context.appointments = m_records.expand(first.startOfDay(), last.addDays(1).startOfDay());
    m_context.placedRegions = TimeRegions::expand(m_context.regions, first, last);
}

void CalendarView::contentChanged()
{
    // The language may have changed since the last range.
    m_context.locale = CalendarTexts::locale();
    if (m_pane)
        m_pane->contextChanged();
}

void CalendarView::onSourceChanged(CalendarDataSource::Change change,
                                   const QList<Appointment> &records)
{
    bool dirty = false;
    // Whatever the source reports counts as the answer to a pending month, even an empty list, so
    // a month without lessons still joins the schedule.
    if (!m_loadingMonth.isEmpty() && m_context.view == CalendarViewType::Schedule) {
        m_context.dates += m_loadingMonth;
        dirty = true;
    }
    m_loadingMonth.clear();
    // The schedule's days grew, or else only lessons changed.
    const bool daysGrew = dirty;
    // Only what changed is applied: a page of days already loaded costs nothing here.
    switch (change) {
    case CalendarDataSource::Change::Add:
        m_records.add(records);
        break;
    case CalendarDataSource::Change::Remove:
        m_records.remove(records);
        break;
    case CalendarDataSource::Change::Reset:
        // A reset without records means the source is to be read afresh; one that carries records
        // replaces the index with them.
        if (records.isEmpty() && m_source)
            m_records.reset(m_source->appointments());
        else
            m_records.replace(records);
        dirty = true;
        break;
    }
    dirty = dirty || !records.isEmpty();
    // Comes before the early return so that an empty answer also ends the loading.
    stopLoading();
    if (!dirty)
        return;
    expand();
    // Only lessons changed: the pane may paint again just those that look otherwise.
    if (!daysGrew && m_pane && m_context.locale == CalendarTexts::locale())
        m_pane->appointmentsChanged();
    else
        contentChanged();
    // The picture sliding in still shows the old lessons, so it is captured again.
    if (m_slide->isRunning())
        m_slide->captureIncoming(m_pane);
}

void CalendarView::onPaneTapped(const CalendarTapDetails &details)
{
    // The selection moves before the signal goes out, so a listener that asks the controller finds
    // the new date. Taps on other targets leave it alone.
    if (details.target == CalendarTapDetails::Target::CalendarCell)
        m_controller->setSelectedDate(details.date);
    Q_EMIT tapped(details);
}

void CalendarView::onPaneDropped(const Appointment &appointment, const QDateTime &newStart)
{
    const Appointment record = m_source ? AppointmentDrop::apply(*m_source, appointment, newStart)
                                        : appointment;
    Q_EMIT dragEnded(record, newStart);
}

void CalendarView::start()
{
    if (!m_started) {
        // Set first, because updateRange does nothing while the flag is false.
        m_started = true;
        updateRange(true);
    }
}

QSize CalendarView::fullSize(int width)
{
    // A calendar that was never shown has no days yet, and its height would be measured without
    // them.
    start();
    return QSize(width, m_pane ? m_pane->fullHeight(width) : height());
}

void CalendarView::renderView(QPainter *painter, const QSize &size)
{
    start();
    if (m_pane)
        m_pane->paintOffscreen(*painter, size);
    else
        painter->fillRect(QRect(QPoint(0, 0), size), AppThemeColors::of(this).surface);
}

QImage CalendarView::toImage(const QSize &size, double devicePixelRatio)
{
    QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    // Lets the painter work in the caller's units: a size of 400 by 300 at ratio 2 gives 800 by
    // 600 pixels, still drawn as 400 by 300. It has to be set before the painter opens.
    image.setDevicePixelRatio(devicePixelRatio);
    // A new QImage holds undefined pixels.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderView(&painter, size);
    return image;
}

void CalendarView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    start();
}

void CalendarView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_pane)
        m_pane->setGeometry(rect());
    // Pictures of the old size would slide out of place.
    m_slide->stop();
    if (m_spinner->isVisible())
        m_spinner->setGeometry(rect());
}

void CalendarView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The constructor promised Qt an opaque widget, so the whole area is filled here.
    painter.fillRect(rect(), AppThemeColors::of(this).surface);
}
#include "moc_calendar_view.cpp"
