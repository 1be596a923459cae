#include "ui/lesson_table/lesson_table_page.h"

#include "core/app/service_locator.h"
#include "core/calendar/calendar_controller.h"
#include "core/service/new_lesson_date_source.h"
#include "ui/calendar/calendar_view.h"
#include "ui/calendar/schedule_month_header.h"
#include "ui/lesson_table/add_lesson_button.h"
#include "ui/lesson_table/lesson_cell_painter.h"
#include "ui/lesson_table/lesson_table_app_bar.h"
#include "ui/lesson_table/lesson_table_logic.h"
#include "ui/lesson_table/month_full_screen_list_widget.h"
#include "ui/lesson_table/month_handle.h"
#include "ui/lesson_table/pending_booking_banner.h"
#include "ui/lesson_table/rest_time_band_painter.h"
#include "ui/lesson_table/schedule_drawer.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/widgets/load_state_layout.h"

#include <QShortcut>
#include <QVBoxLayout>

namespace {
constexpr int viewHeaderHeight = 56;
constexpr int agendaPlaceholderSize = 20;
constexpr int addButtonMargin = 12;
} // namespace

LessonTablePage::LessonTablePage(const Clock &clock, QWidget *parent)
    : QWidget(parent)
    , m_logic(acquireLogic(clock))
    , m_appBar(new LessonTableAppBar(m_logic, this))
    , m_banner(new PendingBookingBanner(this))
    , m_calendar(new CalendarView(this))
    , m_calendarBody(new LoadStateLayout(m_calendar, nullptr, this))
    , m_monthHandle(new MonthHandle(this))
    , m_addButton(new AddLessonButton(this))
{
    setObjectName(QStringLiteral("lessonTablePage"));
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_appBar);
    layout->addWidget(m_banner);
    layout->addWidget(m_calendarBody, 1);
    layout->addWidget(m_monthHandle);

    m_calendar->setObjectName(QStringLiteral("lessonTableCalendar"));
    m_calendar->setClock(clock);
    m_calendar->setController(m_logic->calendarController());
    m_calendar->setDataSource(NewLessonDateSource::to());
    m_calendar->setAppointmentPainter(&LessonCellPainter::paint);
    m_calendar->setTimeRegionPainter(&RestTimeBandPainter::paint);
    m_calendar->setTimeRegionLabel(&RestTimeBandPainter::labelText);
    m_calendar->setMonthHeaderPainter(&ScheduleMonthHeader::paint);
    m_calendar->setViewHeaderHeight(viewHeaderHeight);
    m_calendar->setDragTimeRounding(&LessonTableLogic::roundToFiveMinutes);
    LessonTableLogic *logic = m_logic;
    connect(m_calendar, &CalendarView::tapped, logic, &LessonTableLogic::onClickCalendarView);
    connect(m_calendar, &CalendarView::viewChanged, logic, &LessonTableLogic::onSlideCalendarView);
    connect(m_calendar, &CalendarView::dragStarted, logic, &LessonTableLogic::onDragStart);
    connect(m_calendar, &CalendarView::dragEnded, logic,
            [logic](const Appointment &record, const QDateTime &dropTime) { logic->onDragEnd(record, dropTime); });
    connect(logic, &LessonTableLogic::monthDayListRequested, this,
            [this](const QList<Appointment> &lessons, const QDate &date) {
                MonthFullScreenListWidget::show(this, lessons, QDateTime(date, QTime(0, 0)));
            });
    connect(logic, &LessonTableLogic::refreshRequested, this, &LessonTablePage::onRefreshRequested);
    // A failed load is never shown as a free week.
    m_calendarBody->setRetryable(true);
    connect(m_calendarBody, &LoadStateLayout::retryRequested, logic, &LessonTableLogic::refresh);
    if (NewLessonDateSource *cache = NewLessonDateSource::to())
        connect(cache, &NewLessonDateSource::loadErrorChanged, this, &LessonTablePage::showLoadState);
    showLoadState();

    m_banner->setCount(logic->pendingBookingCount());
    connect(logic, &LessonTableLogic::pendingBookingCountChanged, m_banner, &PendingBookingBanner::setCount);
    connect(m_banner, &PendingBookingBanner::clicked, logic, [logic] { logic->openBookingList(); });
    connect(m_addButton, &AddLessonButton::clicked, this, &LessonTablePage::addLesson);
    connect(m_appBar, &LessonTableAppBar::menuRequested, this, &LessonTablePage::openDrawer);
    connect(m_monthHandle, &MonthHandle::toggled, logic,
            [logic] { logic->toggleMonthCalendarCollapse(!logic->isMonthCalendarCollapsed()); });
    connect(m_monthHandle, &MonthHandle::collapseRequested, logic, &LessonTableLogic::toggleMonthCalendarCollapse);

    addShortcut(Qt::Key_T, &LessonTablePage::backToday);
    addShortcut(Qt::Key_Left, &LessonTablePage::backward);
    addShortcut(Qt::Key_Right, &LessonTablePage::forward);
    addShortcut(Qt::Key_N, &LessonTablePage::addLesson);

    configureCalendar();
    updateAddButton();
}

LessonTableLogic *LessonTablePage::acquireLogic(const Clock &clock)
{
    if (LessonTableLogic *registered = LessonTableLogic::to())
        return registered;
    auto logic = std::make_shared<LessonTableLogic>(clock);
    ServiceLocator::instance().put(logic);
    logic->onInit();
    return logic.get();
}

void LessonTablePage::addShortcut(int key, void (LessonTablePage::*action)())
{
    auto *shortcut = new QShortcut(QKeySequence(key), this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    shortcut->setAutoRepeat(true);
    connect(shortcut, &QShortcut::activated, this, action);
}

void LessonTablePage::backToday()
{
    if (m_logic)
        m_logic->backToday();
}

void LessonTablePage::backward()
{
    if (m_logic)
        m_logic->calendarController()->backward();
}

void LessonTablePage::forward()
{
    if (m_logic)
        m_logic->calendarController()->forward();
}

void LessonTablePage::addLesson()
{
    if (m_logic)
        m_logic->openAddLessonPage();
}

void LessonTablePage::openDrawer()
{
    if (m_logic)
        ScheduleDrawer::open(this, m_logic);
}

void LessonTablePage::onRefreshRequested(const QString &id)
{
    if (id == LessonTableLogic::sfCalendarId)
        configureCalendar();
    else if (id == LessonTableLogic::floatingActionButtonId)
        updateAddButton();
}

void LessonTablePage::configureCalendar()
{
    if (!m_logic)
        return;
    const AppThemeColors &colors = AppThemeColors::of(this);
    m_calendar->setTimeSlotViewSettings(m_logic->timeSlotViewSettings());
    MonthViewSettings month;
    month.numberOfWeeksInView = m_logic->isMonthCalendarCollapsed() ? 1 : 6;
    month.showAgenda = m_logic->monthShowsAgenda();
    // "No date selected" is a hint, not an error: the muted text tone, no alarm colour.
    month.agendaPlaceholderColor = colors.textMute;
    month.agendaPlaceholderPixelSize = agendaPlaceholderSize;
    m_calendar->setMonthViewSettings(month);
    m_calendar->setCellBorderColor(m_logic->lessonTableDividerColor());
    m_calendar->setTodayHighlightColor(colors.primary);
    m_calendar->setTimeRegions(m_logic->restTimeRegions());
    updateAddButton();
}

void LessonTablePage::updateAddButton()
{
    if (!m_logic)
        return;
    const CalendarViewType view = m_logic->currentView();
    const bool monthOrSchedule = view == CalendarViewType::Month || view == CalendarViewType::Schedule;
    m_addButton->setVisible(monthOrSchedule || m_logic->showAddButton());
    m_monthHandle->setVisible(view == CalendarViewType::Month && m_logic->monthShowsAgenda());
    placeAddButton();
}

void LessonTablePage::showLoadState()
{
    const NewLessonDateSource *cache = NewLessonDateSource::to();
    const bool failed = cache && cache->loadError();
    m_calendarBody->setState(failed ? LoadState::State_Error : LoadState::State_Success);
}

void LessonTablePage::placeAddButton()
{
    const QRect area = m_calendarBody->geometry();
    m_addButton->move(area.right() - m_addButton->width() - addButtonMargin + 1,
                      area.bottom() - m_addButton->height() - addButtonMargin + 1);
    m_addButton->raise();
}

void LessonTablePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The shortcuts answer while the timetable has focus.
    if (!focusWidget())
        setFocus(Qt::OtherFocusReason);
    placeAddButton();
}

void LessonTablePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeAddButton();
}
#include "moc_lesson_table_page.cpp"
