/*
 * Holds the state behind the timetable: the calendar view, its time-slot settings, the schedules
 * and the counts shown beside it. Preferences are first gathered in a TableSetting and then
 * applied together, or replaced by defaults when one of them cannot be read. View changes go
 * through setView, which keeps the calendar controller on the same view. The student count arrives
 * by signal from the shared FigureReads, while the booking count is requested here. Widgets learn
 * of changes through signals, mostly refreshRequested with the id of the part to redraw.
 */
#include "ui/lesson_table/lesson_table_logic.h"

#include "core/app/clock.h"
#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/app/timetable_prefs.h"
#include "core/calendar/calendar_controller.h"
#include "core/http/request_client.h"
#include "core/json/json_read.h"
#include "core/l10n/app_localizations.h"
#include "core/service/figure_reads.h"
#include "core/service/loading_overlay.h"
#include "core/service/storage_service.h"
#include "core/service/user_state_service.h"
#include "core/util/icu_date_format.h"
#include "ui/lesson_table/lesson_table_logging.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"

#include <QJsonArray>
#include <QPointer>

namespace {
constexpr int defaultViewNumber = int(CalendarViewType::Week);
constexpr double defaultStartHour = 6;
constexpr double defaultEndHour = 22;
constexpr int defaultInterval = 60;
constexpr double defaultIntervalHeight = 40;
const QList<int> defaultNonWorkingDays{6, 7};

// Style 0 puts the day period before a twelve-hour time, so 15:05 reads PM3:05 in English; any
// other number gives 15:05.
QString timeFormatFor(qint64 hourStyle)
{
    return hourStyle == 0 ? QStringLiteral("ah:mm") : QStringLiteral("HH:mm");
}
} // namespace

// What the preferences say, applied only once all of it was read.
struct LessonTableLogic::TableSetting {
    // Empty when no view was ever stored, in which case the current view is kept.
    std::optional<CalendarViewType> view;
    // A member called slots compiles only with Qt's keyword macros turned off, as the word is
    // otherwise defined away.
    TimeSlotViewSettings slots;
    bool showAddButton = false;
    double dividerOpacity = 1.0;
    bool monthShowsAgenda = true;
};

// The clock is kept by reference, so it must outlive the controller.
LessonTableLogic::LessonTableLogic(const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_calendarController(new CalendarController(this))
    , m_currentDate(clock.now())
{
    m_calendarController->setView(m_currentView);
    m_calendarController->setDisplayDate(m_currentDate);
    connect(&FigureReads::instance(), &FigureReads::studentCountRead, this, &LessonTableLogic::takeStudentCount);
    connect(&FigureReads::instance(), &FigureReads::readingChanged, this, [this] {
        if (m_studentCount && isSignedIn())
            Q_EMIT refreshRequested(studentCountUpdatingId);
    });
}

// False during the first load, when there is no count yet that could be out of date.
bool LessonTableLogic::studentCountUpdating() const
{
    return m_studentCount && isSignedIn() && FigureReads::instance().reading(FigureReads::Figure::students);
}

LessonTableLogic::~LessonTableLogic()
{
    // While it is still whole: nothing the figures tell from here reaches it half destroyed.
    FigureReads::instance().unfollow(this);
}

LessonTableLogic *LessonTableLogic::to()
{
    return locate<LessonTableLogic>();
}

ScheduleEntity LessonTableLogic::localDefaultSchedule()
{
    ScheduleEntity schedule;
    schedule.name = L()->scheduleDefaultName();
    schedule.isDefault = true;
    schedule.sortOrder = 0;
    return schedule;
}

// The region's start has to fall on the day its weekly rule names, so both come from the same
// weekday. Weekday 3 with minutes 720 to 780 gives Wednesday 3 January 2024, 12:00 to 13:00, with
// BYDAY=WE.
TimeRegion LessonTableLogic::restTimeRegion(const TeacherRestTimeEntity &restTime)
{
    static const QStringList days{QStringLiteral("MO"), QStringLiteral("TU"), QStringLiteral("WE"),
                                  QStringLiteral("TH"), QStringLiteral("FR"), QStringLiteral("SA"),
                                  QStringLiteral("SU")};
    // Keeps days.at inside its seven entries: 0 becomes Monday and 9 becomes Sunday.
    const int weekday = qBound(1, restTime.weekday, 7);
    const QDateTime monday(QDate(2024, 1, 1), QTime(0, 0));
    const QDateTime day = monday.addDays(weekday - 1);
    TimeRegion region;
    region.start = day.addSecs(qint64(restTime.startMinute) * 60);
    region.end = day.addSecs(qint64(restTime.endMinute) * 60);
    region.recurrenceRule = QStringLiteral("FREQ=WEEKLY;BYDAY=") + days.at(weekday - 1);
    region.text = L()->tableSettingRestTime();
    // The first byte is the alpha, 0x17 of 0xFF or about 9 percent, so the band only tints the
    // grid.
    region.color = QColor::fromRgba(0x1764748B);
    region.enablePointerInteraction = false;
    return region;
}

// Callers that need a position fall back to 1, the place of Week. resetTableSetting dereferences
// the result for Week without a test, so that case must stay.
std::optional<int> LessonTableLogic::viewMenuIndex(CalendarViewType view)
{
    switch (view) {
    case CalendarViewType::Day: return 0;
    case CalendarViewType::Week: return 1;
    case CalendarViewType::WorkWeek: return 2;
    case CalendarViewType::Month: return 3;
    case CalendarViewType::Schedule: return 4;
    case CalendarViewType::TimelineMonth: return 5;
    default: return std::nullopt;
    }
}

// The match is exact and case-sensitive; readTableSetting treats an unknown name as a broken
// preference.
std::optional<CalendarViewType> LessonTableLogic::drawerItemView(const QString &name)
{
    static const QHash<QString, CalendarViewType> views{
        {QStringLiteral("day"), CalendarViewType::Day},
        {QStringLiteral("week"), CalendarViewType::Week},
        {QStringLiteral("workWeek"), CalendarViewType::WorkWeek},
        {QStringLiteral("month"), CalendarViewType::Month},
        {QStringLiteral("schedule"), CalendarViewType::Schedule}};
    const auto it = views.constFind(name);
    if (it == views.constEnd())
        return std::nullopt;
    return *it;
}

// A skeleton names only the fields wanted and leaves their order and separators to the language,
// as in Jan 2024 for English.
QString LessonTableLogic::titleText(const QDateTime &date)
{
    return IcuDateFormat::formatSkeleton(date, QStringLiteral("yMMM"), L()->localeName());
}

// Neither saves the view nor asks for a redraw; switchLessonTableView adds both for a choice made
// by the user.
void LessonTableLogic::setView(CalendarViewType view)
{
    m_currentView = view;
    m_calendarController->setView(view);
    // The month's list is of the chosen day: shown with none chosen it would say so under
    // today's highlight.
    if (view == CalendarViewType::Month && !m_calendarController->selectedDate().isValid())
        m_calendarController->setSelectedDate(m_clock.now());
}

// Returns nothing when the stored view or the non-working days cannot be read, which makes the
// caller reset. The numbered view key wins; the older named one is looked at only without it.
std::optional<LessonTableLogic::TableSetting> LessonTableLogic::readTableSetting(StorageService &storage)
{
    using namespace TimetablePrefs;
    TableSetting setting;
    if (storage.containsKey(curTableViewKey)) {
        bool ok = false;
        const int number = storage.getString(curTableViewKey).toInt(&ok);
        // Text that is not an integer and a number that matches no view both end up empty here and
        // fail the whole read.
        setting.view = ok ? calendarViewFromNumber(number) : std::nullopt;
        if (!setting.view)
            return std::nullopt;
    } else if (storage.containsKey(oldTableViewKey)) {
        setting.view = drawerItemView(storage.getString(oldTableViewKey, QStringLiteral("week")));
        if (!setting.view)
            return std::nullopt;
        // Moves the old name over to the numbered key, so this branch is not taken at the next
        // start.
        storage.setInt(curTableViewKey, int(*setting.view));
        storage.remove(oldTableViewKey);
    }

    const std::optional<QList<int>> nonWorkingDays = readNonWorkingDays(storage);
    if (!nonWorkingDays)
        return std::nullopt;

    TimeSlotViewSettings &slots = setting.slots;
    slots.startHour = double(storage.getInt(startHour, qint64(defaultStartHour)));
    slots.endHour = double(storage.getInt(endHour, qint64(defaultEndHour)));
    slots.nonWorkingDays = *nonWorkingDays;
    slots.timeIntervalMinutes = int(storage.getInt(timeInterval, defaultInterval));
    // With auto-fill on, the height is -1 and the stored height is not used, though it stays in
    // the preferences.
    slots.timeIntervalHeight = storage.getBool(autoFillScreen, true)
        ? -1
        : storage.getDouble(timeIntervalHeight, defaultIntervalHeight);
    slots.timeFormat = timeFormatFor(storage.getInt(hourStyle, 1));
    slots.dayFormat = QStringLiteral("EEE");
    // The prefix is needed here and for dividerOpacity: the class has methods of the same names,
    // which would be found before the keys brought in by the using directive.
    setting.showAddButton = storage.getBool(TimetablePrefs::showAddButton, false);
    setting.dividerOpacity = qBound(0.0, storage.getDouble(TimetablePrefs::dividerOpacity, 1.0), 1.0);
    setting.monthShowsAgenda = storage.getInt(monthViewStyle, 0) == 0;
    return setting;
}

// Puts the defaults into the running state and into storage, so that the next start reads values
// it can parse.
void LessonTableLogic::resetTableSetting(StorageService &storage)
{
    using namespace TimetablePrefs;
    setView(CalendarViewType::Week);
    m_viewMenuPosition = *viewMenuIndex(CalendarViewType::Week);
    TimeSlotViewSettings slots;
    slots.startHour = defaultStartHour;
    slots.endHour = defaultEndHour;
    slots.nonWorkingDays = defaultNonWorkingDays;
    slots.timeIntervalMinutes = defaultInterval;
    slots.timeIntervalHeight = -1;
    slots.timeFormat = timeFormatFor(0);
    slots.dayFormat = QStringLiteral("EEE");
    m_timeSlotViewSettings = slots;

    storage.setString(oldTableViewKey, QStringLiteral("week"));
    // Without this the broken view number would be read, and everything reset, at every start.
    storage.setInt(curTableViewKey, defaultViewNumber);
    // An unreadable list of days is one of the ways to get here, so it is overwritten too.
    storage.setString(noWorkingDays, formatNonWorkingDays(defaultNonWorkingDays));
    storage.setDouble(timeIntervalHeight, defaultIntervalHeight);
    storage.setBool(autoFillScreen, true);
    storage.setInt(startHour, qint64(defaultStartHour));
    storage.setInt(endHour, qint64(defaultEndHour));
}

void LessonTableLogic::initLessonTableSetting()
{
    StorageService *storage = locate<StorageService>();
    // Without storage this yields a filled default setting, not an empty optional. The else branch
    // below is therefore reached only with a storage to dereference.
    const std::optional<TableSetting> setting =
        storage ? readTableSetting(*storage) : std::optional<TableSetting>(TableSetting{});
    if (setting) {
        if (setting->view) {
            setView(*setting->view);
            m_viewMenuPosition = viewMenuIndex(*setting->view).value_or(1);
        }
        m_timeSlotViewSettings = setting->slots;
        m_showAddButton = setting->showAddButton;
        m_dividerOpacity = setting->dividerOpacity;
        m_monthShowsAgenda = setting->monthShowsAgenda;
    } else {
        resetTableSetting(*storage);
    }
    // setView picks today only when no day is selected; here today replaces a day already
    // selected.
    if (m_currentView == CalendarViewType::Month)
        m_calendarController->setSelectedDate(m_clock.now());
}

// The new view is in place and saved before the signal goes out, so a listener that reads
// currentView gets the new one.
void LessonTableLogic::switchLessonTableView(CalendarViewType view)
{
    setView(view);
    m_viewMenuPosition = viewMenuIndex(view).value_or(1);
    if (auto *storage = locate<StorageService>())
        storage->setInt(TimetablePrefs::curTableViewKey, int(view));
    Q_EMIT refreshRequested(floatingActionButtonId);
}

QColor LessonTableLogic::lessonTableDividerColor() const
{
    QColor color = AppTheme::isDark() ? AppThemeColors::dark().border : QColor::fromRgba(0xFFC7CFD9);
    // Replaces the alpha the base colour came with, so 0.5 is half transparent in both themes. The
    // opacity is already held between 0 and 1 where it is read or applied.
    color.setAlphaF(float(m_dividerOpacity));
    return color;
}

// Repeated reports of the same state stop here and do not redraw the calendar.
void LessonTableLogic::toggleMonthCalendarCollapse(bool collapsed)
{
    if (collapsed == m_isMonthCalendarCollapsed)
        return;
    m_isMonthCalendarCollapsed = collapsed;
    Q_EMIT refreshRequested(sfCalendarId);
}

// Without storage the token is empty, which isSignedIn takes as signed out.
QString LessonTableLogic::userToken() const
{
    auto *storage = locate<StorageService>();
    return storage ? storage->getString(FramePrefs::userToken) : QString();
}

bool LessonTableLogic::isSignedIn() const
{
    return !userToken().isEmpty();
}

void LessonTableLogic::showLocalDefaultSchedule()
{
    m_scheduleList = {localDefaultSchedule()};
    m_currentSchedule = m_scheduleList.first();
}

// A key missing from the map leaves its setting as it was. Nothing is saved or redrawn here, and
// an opacity of 1.4 is cut to 1.
void LessonTableLogic::applyLessonTableSetting(const QVariantMap &result)
{
    const QVariant slots = result.value(QStringLiteral("timeSlotViewSettings"));
    if (slots.canConvert<TimeSlotViewSettings>())
        m_timeSlotViewSettings = slots.value<TimeSlotViewSettings>();
    if (result.contains(QStringLiteral("lessonTableMonthViewStyle")))
        m_monthShowsAgenda = result.value(QStringLiteral("lessonTableMonthViewStyle")).toInt() == 0;
    if (result.contains(QStringLiteral("showAddButton")))
        m_showAddButton = result.value(QStringLiteral("showAddButton")).toBool();
    if (result.contains(QStringLiteral("lessonTableDividerOpacity")))
        m_dividerOpacity =
            qBound(0.0, result.value(QStringLiteral("lessonTableDividerOpacity")).toDouble(), 1.0);
}

QCoro::Task<bool> LessonTableLogic::ensureLoginForCreateSchedule()
{
    if (isSignedIn())
        co_return true;
    auto *users = locate<UserStateService>();
    if (!users)
        co_return false;
    // Nothing of the controller is used after this wait, so it may be destroyed while the login is
    // open.
    const bool signedIn = co_await users->login();
    co_return signedIn;
}

// With a limit of 20, a list of 19 passes and one of 20 is refused. The refusal holds even when
// there is no overlay to show the toast.
bool LessonTableLogic::guardCreateSchedule()
{
    if (m_scheduleList.size() < scheduleLimit)
        return true;
    if (LoadingOverlay *overlay = LoadingOverlay::find())
        overlay->showToast(L()->scheduleLimitToast(scheduleLimit));
    return false;
}

QCoro::Task<void> LessonTableLogic::loadStudentCount()
{
    // Its answer comes through takeStudentCount.
    co_await FigureReads::instance().read(this, FigureReads::Figure::students, m_clock);
}

void LessonTableLogic::takeStudentCount()
{
    // An answer that arrives after signing out is dropped, so it cannot bring a count back.
    if (!isSignedIn())
        return;
    // A count that could not be read again is not known any more.
    m_studentCount = FigureReads::instance().studentCount();
    Q_EMIT refreshRequested(floatingActionButtonId);
}

QCoro::Task<void> LessonTableLogic::loadPendingBookingCount()
{
    QPointer<LessonTableLogic> self(this);
    try {
        QString path = bookingCountPath;
        RequestClient::GetOptions options;
        const std::optional<QJsonValue> reply =
            co_await RequestClient::instance().get(std::move(path), std::move(options));
        // The controller may have been destroyed during the request, so its members must not be
        // touched before this test.
        if (!self)
            co_return;
        // No reply, a value that is not an integer and a negative number all count as 0. An
        // exception skips this and leaves the previous count standing.
        const qint64 count = reply ? JsonRead::toInt(*reply).value_or(0) : 0;
        setPendingBookingCount(int(qMax<qint64>(0, count)));
    } catch (const std::exception &error) {
        qCWarning(lcTimetable).noquote()
            << "[LessonTableLogic] loadPendingBookingCount error: " << error.what();
    }
}

// Signals only a real change, so loading the same count again stays silent.
void LessonTableLogic::setPendingBookingCount(int count)
{
    if (count == m_pendingBookingCount)
        return;
    m_pendingBookingCount = count;
    Q_EMIT pendingBookingCountChanged(count);
}

void LessonTableLogic::decrementBookingCount()
{
    // Stops at zero, so a booking handled before the count was loaded does not make it -1.
    if (m_pendingBookingCount > 0)
        setPendingBookingCount(m_pendingBookingCount - 1);
}
#include "moc_lesson_table_logic.cpp"
