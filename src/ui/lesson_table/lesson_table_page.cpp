/*
 * Builds the timetable screen and keeps it in step with its controller: app bar, booking banner,
 * calendar, month handle and a floating add button. The state lives in the LessonTableLogic that
 * acquireLogic() finds or creates. Taps, slides and drags go to it as signals, and its
 * refreshRequested ids come back to choose between configureCalendar() and updateAddButton().
 * showLoadState() decides whether the calendar, the sign-in prompt, a spinner or an error is seen,
 * and the week navigation and the add button follow from that choice.
 */
#include "ui/lesson_table/lesson_table_page.h"

#include "core/app/service_locator.h"
#include "core/calendar/calendar_controller.h"
#include "core/service/new_lesson_date_source.h"
#include "core/util/date_time_util.h"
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
#include "core/l10n/app_localizations.h"
#include "ui/lesson_table/timetable_glyph.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/theme/theme_change.h"
#include "ui/widgets/glyph_view.h"
#include "ui/widgets/load_state_layout.h"

#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {
constexpr int viewHeaderHeight = 56;
constexpr int agendaPlaceholderSize = 20;
constexpr int addButtonMargin = 12;
constexpr int lessonTableSignInGlyph = 56;
constexpr int lessonTableSignInButtonWidth = 200;
constexpr int lessonTableSignInButtonHeight = 48;
} // namespace

// The app bar takes m_logic and the load layout takes m_calendar, so the class has to go on
// declaring those two first: members are initialised in declaration order, whatever the order of
// this list.
LessonTablePage::LessonTablePage(const Clock &clock, QWidget *parent)
    : QWidget(parent)
    , m_logic(acquireLogic(clock))
    , m_appBar(new LessonTableAppBar(m_logic, this))
    , m_banner(new PendingBookingBanner(this))
    , m_calendar(new CalendarView(this))
    , m_calendarBody(new LoadStateLayout(m_calendar, buildSignInPrompt(), this))
    , m_monthHandle(new MonthHandle(this))
    , m_addButton(new AddLessonButton(this))
{
    setObjectName(QStringLiteral("lessonTablePage"));
    // Holds the focus for the shortcuts when nothing inside has it, but is no Tab stop: it
    // could show no ring.
    setFocusPolicy(Qt::ClickFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_appBar);
    layout->addWidget(m_banner);
    // The only row with a stretch, so the calendar takes the spare height. The add button is in no
    // row; placeAddButton() floats it over this one.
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
    // The same rounding onDragEnd() applies to the drop, so the time shown while dragging agrees
    // with the one sent. 10:07 gives 10:05, 10:08 gives 10:10 and 10:58 gives 11:00.
    m_calendar->setDragTimeRounding(&LessonTableLogic::roundToFiveMinutes);
    LessonTableLogic *logic = m_logic;
    connect(m_calendar, &CalendarView::tapped, logic, &LessonTableLogic::onClickCalendarView);
    connect(m_calendar, &CalendarView::viewChanged, logic, &LessonTableLogic::onSlideCalendarView);
    connect(m_calendar, &CalendarView::dragStarted, logic, &LessonTableLogic::onDragStart);
    // With the logic as context object the connection ends when it does, so the captured pointer
    // is not used after that. The drag's task is started and not awaited.
    connect(m_calendar, &CalendarView::dragEnded, logic,
            [logic](const Appointment &record, const QDateTime &dropTime) { logic->onDragEnd(record, dropTime); });
    connect(logic, &LessonTableLogic::monthDayListRequested, this,
            [this](const QList<Appointment> &lessons, const QDate &date) {
                MonthFullScreenListWidget::show(this, lessons, QDateTime(date, QTime(0, 0)));
            });
    connect(logic, &LessonTableLogic::refreshRequested, this, &LessonTablePage::onRefreshRequested);
    // A failed load is never shown as a free week.
    m_calendarBody->setRetryable(true);
    connect(m_calendarBody, &LoadStateLayout::retryRequested, this, &LessonTablePage::retryLoad);
    if (NewLessonDateSource *cache = NewLessonDateSource::to())
        connect(cache, &NewLessonDateSource::loadErrorChanged, this, &LessonTablePage::showLoadState);
    // The logic and the cache may be older than this page, so an error that came before the
    // connection has to be read once here.
    showLoadState();

    // Read once for the same reason: the signal below brings only later counts.
    m_banner->setCount(logic->pendingBookingCount());
    connect(logic, &LessonTableLogic::pendingBookingCountChanged, m_banner, &PendingBookingBanner::setCount);
    connect(m_banner, &PendingBookingBanner::clicked, logic, [logic] { logic->openBookingList(); });
    connect(m_addButton, &AddLessonButton::clicked, this, &LessonTablePage::addLesson);
    connect(m_appBar, &LessonTableAppBar::menuRequested, this, &LessonTablePage::openDrawer);
    // The handle's toggle asks the logic for the present state and sends the opposite, while
    // collapseRequested passes on the value it carries.
    connect(m_monthHandle, &MonthHandle::toggled, logic,
            [logic] { logic->toggleMonthCalendarCollapse(!logic->isMonthCalendarCollapsed()); });
    connect(m_monthHandle, &MonthHandle::collapseRequested, logic, &LessonTableLogic::toggleMonthCalendarCollapse);

    addShortcut(Qt::Key_T, &LessonTablePage::backToday);
    addShortcut(Qt::Key_Left, &LessonTablePage::backward);
    addShortcut(Qt::Key_Right, &LessonTablePage::forward);
    addShortcut(Qt::Key_N, &LessonTablePage::addLesson);

    configureCalendar();
    updateAddButton();
    // The colours are handed to the calendar as plain values, so a theme change has to push them
    // again.
    ThemeChange::follow(this, [this] { configureCalendar(); });
}

// A later page gets the registered logic with its state and without a second onInit(), which would
// register the event handlers again; the clock given is then not used for it. A new logic is
// registered before onInit() so that LessonTableLogic::to() can already find it. The raw pointer
// returned relies on the locator keeping its share.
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
    // The key works only while the page or one of its children has the focus, which is why
    // showEvent() sees to it that something here does.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    shortcut->setAutoRepeat(true);
    connect(shortcut, &QShortcut::activated, this, action);
}

// The error text names the days that were on screen when it was built, so moving the week beneath
// it would leave it naming the wrong ones. The sign-in prompt does not block moving.
bool LessonTablePage::canMoveWeek() const
{
    const LoadState state = m_calendarBody->state();
    return m_logic && state != LoadState::State_Error && state != LoadState::State_Loading;
}

void LessonTablePage::backToday()
{
    if (canMoveWeek())
        m_logic->backToday();
}

void LessonTablePage::backward()
{
    if (canMoveWeek())
        m_logic->calendarController()->backward();
}

void LessonTablePage::forward()
{
    if (canMoveWeek())
        m_logic->calendarController()->forward();
}

// Unlike the arrow keys and T, this does not ask canMoveWeek(), so N also works while lessons are
// loading or have failed.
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

// The signal serves several listeners. Ids meant for others, such as titleDateTimeTextId, are
// passed over here.
void LessonTablePage::onRefreshRequested(const QString &id)
{
    if (id == LessonTableLogic::sfCalendarId)
        configureCalendar();
    else if (id == LessonTableLogic::floatingActionButtonId)
        updateAddButton();
}

// Hands the whole set of settings over again without tracking which of them changed. It ends in
// showLoadState() because signing in and out also arrive as sfCalendarId, and the prompt has to
// come or go with them.
void LessonTablePage::configureCalendar()
{
    if (!m_logic)
        return;
    const AppThemeColors &colors = AppThemeColors::of(this);
    m_calendar->setTimeSlotViewSettings(m_logic->timeSlotViewSettings());
    MonthViewSettings month;
    // A month can touch six weeks: 31 days beginning on the last day of a week fill 1 + 4 × 7 + 2.
    month.numberOfWeeksInView = m_logic->isMonthCalendarCollapsed() ? 1 : 6;
    month.showAgenda = m_logic->monthShowsAgenda();
    // "No date selected" is a hint, not an error: the muted text tone, no alarm colour.
    month.agendaPlaceholderColor = colors.textMute;
    month.agendaPlaceholderPixelSize = agendaPlaceholderSize;
    m_calendar->setMonthViewSettings(month);
    m_calendar->setCellBorderColor(m_logic->lessonTableDividerColor());
    m_calendar->setTodayHighlightColor(colors.primary);
    m_calendar->setTimeRegions(m_logic->restTimeRegions());
    showLoadState();
}

void LessonTablePage::updateAddButton()
{
    if (!m_logic)
        return;
    const CalendarViewType view = m_logic->currentView();
    const bool monthOrSchedule = view == CalendarViewType::Month || view == CalendarViewType::Schedule;
    // Only over the calendar itself, never over the sign-in prompt or an error.
    const bool calendarShown = m_calendarBody->state() == LoadState::State_Success;
    // The month and schedule views show the button whatever showAddButton() says; the other views
    // follow that setting.
    m_addButton->setVisible(calendarShown && (monthOrSchedule || m_logic->showAddButton()));
    m_monthHandle->setVisible(calendarShown && view == CalendarViewType::Month && m_logic->monthShowsAgenda());
    placeAddButton();
}

// Runs inside the constructor's initialiser list, before the members after the load layout are
// set, so it must not touch them. m_logic is read only when the button is clicked.
QWidget *LessonTablePage::buildSignInPrompt()
{
    auto *prompt = new QWidget(this);
    prompt->setObjectName(QStringLiteral("lessonTableSignIn"));
    auto *layout = new QVBoxLayout(prompt);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(0);
    layout->addStretch(1);
    const AppThemeColors &colors = AppThemeColors::of(this);
    auto *picture = new GlyphView(
        [](QPainter &painter, const QRectF &target, const QColor &ink) {
            TimetableGlyph::paint(painter, target, TimetableGlyph::Shape::today, ink, 1.5);
        },
        colors.textMute, lessonTableSignInGlyph, prompt);
    layout->addWidget(picture, 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    auto *hint = new QLabel(L()->timetableLoginHint(), prompt);
    hint->setObjectName(QStringLiteral("lessonTableSignInHint"));
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignHCenter);
    AppTypography::setRole(hint, TextRole::bodyLarge, TextTone::sub);
    // Full width, centred text: a wrapped label given only its own size hint breaks early.
    layout->addWidget(hint);
    layout->addSpacing(20);
    auto *button = new QPushButton(L()->memberLoginRegister(), prompt);
    button->setObjectName(QStringLiteral("lessonTableSignInButton"));
    AppTheme::setLook(button, Look::pillButton);
    AppTypography::setRole(button, TextRole::sheetTitle);
    button->setMinimumWidth(lessonTableSignInButtonWidth);
    button->setFixedHeight(lessonTableSignInButtonHeight);
    button->setCursor(Qt::PointingHandCursor);
    layout->addWidget(button, 0, Qt::AlignHCenter);
    // Matches the stretch at the top, which keeps the block centred vertically.
    layout->addStretch(1);
    connect(button, &QPushButton::clicked, this, [this] {
        if (m_logic)
            m_logic->signIn();
    });
    return prompt;
}

// m_retrying does two jobs: it turns away a second retry while one runs, and it makes
// showLoadState() prefer the spinner to the error the cache may still hold.
QCoro::Task<void> LessonTablePage::retryLoad()
{
    if (!m_logic || m_retrying)
        co_return;
    QPointer<LessonTablePage> self(this);
    // The spinner stands until the reload ends: a retry never flashes a free week.
    m_retrying = true;
    showLoadState();
    co_await m_logic->refresh();
    if (!self)
        co_return;
    // Cleared before the last showLoadState(), or the spinner would stay. That call then shows the
    // calendar, or the error again if the cache still has one.
    m_retrying = false;
    showLoadState();
}

// The first match wins: signed out, then retrying, then a load error, then the calendar. An error
// left in the cache therefore stays hidden behind the sign-in prompt. Only a retry gives the
// spinner here, not a first load.
void LessonTablePage::showLoadState()
{
    const NewLessonDateSource *cache = NewLessonDateSource::to();
    LoadState state = LoadState::State_Success;
    if (m_logic && !m_logic->isSignedIn())
        state = LoadState::State_Empty;
    else if (m_retrying)
        state = LoadState::State_Loading;
    else if (cache && cache->loadError())
        state = LoadState::State_Error;
    if (state == LoadState::State_Error) {
        // Which days failed (the grid and its day headers are gone), what failed, then why,
        // in the words the request gave.
        const QString failed = L()->commonLoadFailed();
        // Dereferenced without a check because the error state is chosen only when the cache
        // exists and has an error.
        const QString why = *cache->loadError();
        // An empty reason, or one that repeats the general text, is left out so the same words do
        // not stand twice. With days and a separate reason the text has three lines.
        QString text = why.isEmpty() || why == failed ? failed : failed + u'\n' + why;
        if (const QString days = shownDays(); !days.isEmpty())
            text = days + u'\n' + text;
        m_calendarBody->setErrorText(text);
    }
    // Set before the two calls below, since canMoveWeek() and updateAddButton() both read the
    // state back from m_calendarBody.
    m_calendarBody->setState(state);
    m_appBar->setDateNavigationEnabled(canMoveWeek());
    updateAddButton();
}

// Returns an empty string when the calendar reports no visible dates, and showLoadState() then
// leaves the days line out.
QString LessonTablePage::shownDays() const
{
    const QList<QDate> dates = m_calendar->visibleDates();
    if (dates.isEmpty())
        return {};
    const QDate first = dates.first();
    const QDate last = dates.last();
    const QString from = DateTimeUtil::formatLocaleDate(first.startOfDay());
    if (first == last)
        return from;
    // The end repeats the year only when it differs: 3 to 9 March ends in month and day, while 29
    // December to 4 January ends in a full date.
    const QString to = first.year() == last.year() ? DateTimeUtil::formatLocaleMonthDay(last.startOfDay())
                                                   : DateTimeUtil::formatLocaleDate(last.startOfDay());
    return from + L()->commonDateRangeTo() + to;
}

void LessonTablePage::placeAddButton()
{
    const QRect area = m_calendarBody->geometry();
    // QRect::right() and bottom() lie one pixel inside the edge, hence the + 1. For a body 400
    // wide at x = 0 and a button 56 wide, 399 - 56 - 12 + 1 = 332, so the button ends at 388 and
    // leaves the margin of 12.
    m_addButton->move(area.right() - m_addButton->width() - addButtonMargin + 1,
                      area.bottom() - m_addButton->height() - addButtonMargin + 1);
    // The button is a sibling of the calendar body, so it has to be raised to be drawn over it.
    m_addButton->raise();
}

// focusWidget() remembers the child last given the focus, so the page takes the focus itself only
// when there is none and otherwise leaves that child its place.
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
    // The button is outside the layout, so nothing else moves it when the page changes size.
    placeAddButton();
}
#include "moc_lesson_table_page.cpp"
