/*
 * Clamps stored display choices into a usable state at construction, then turns each edit into a
 * member update, a preference write when storage exists, and a changed() signal. Two server-held
 * pieces, rest times and booking rules, each follow a loading, loaded or failed state with an
 * AsyncEvent that lets other coroutines wait for the running load. Day hours belong to both sides:
 * they are applied locally first and travel to the server inside the booking rules, so those rules
 * must be known before setDayTime() saves. Once an edit has called markChanged(), result() hands
 * back the settings map instead of an empty value.
 */
#include "ui/lesson_table/lesson_table_setting_logic.h"

#include "core/app/service_locator.h"
#include "core/app/timetable_prefs.h"
#include "core/http/api_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"
#include "core/service/storage_service.h"
#include "core/util/async_event.h"
#include "core/util/icu_date_format.h"
#include "ui/lesson_table/lesson_table_logging.h"

#include <QPointer>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {
// An arbitrary fixed day: start and end are both counted from it, so they can be compared and
// formatted without depending on today's date.
const QDate tableSettingDay(2010, 1, 1);

QDateTime tableSettingHourOfDay(int hour)
{
    // Counted in seconds from midnight because QTime cannot hold hour 24. Hour 22 gives 22:00 on
    // the same day, while 24 adds 86400 seconds and lands on midnight of the next.
    return QDateTime(tableSettingDay, QTime(0, 0)).addSecs(qint64(hour) * 3600);
}

} // namespace

const QList<int> &LessonTableSettingLogic::bookingNotices()
{
    // Static, so the reference handed out stays valid after the call. The last choice, 1440, is 24
    // hours.
    static const QList<int> notices{0, 15, 30, 60, 120, 1440};
    return notices;
}

LessonTableSettingLogic::LessonTableSettingLogic(QObject *parent)
    : QObject(parent)
    , m_storage(locate<StorageService>())
    , m_noWorkingDays{6, 7}
{
    namespace Prefs = TimetablePrefs;
    // Without storage the defaults from the header and the 6, 7 rest days stay in force. The
    // setters test the pointer too, so edits still work but last only as long as this object.
    if (!m_storage)
        return;
    const StorageService &storage = *m_storage;
    // A stored day the timetable could not lay out is shown as the nearest one it can.
    m_startHour = int(qBound(qint64(0), storage.getInt(Prefs::startHour, 6), qint64(23)));
    // The start has to be clamped first, because it sets the lower bound here. A stored 23 and 5
    // become 23 and 24, so the day is at least one hour long.
    m_endHour = int(qBound(qint64(m_startHour + 1), storage.getInt(Prefs::endHour, 22), qint64(24)));
    m_cellHeight = storage.getDouble(Prefs::timeIntervalHeight, 40);
    m_autoFillScreen = storage.getBool(Prefs::autoFillScreen, true);
    m_timeIntervalMinute = int(storage.getInt(Prefs::timeInterval, 60));
    m_hourStyle = int(storage.getInt(Prefs::hourStyle, 1));
    m_monthViewStyle = int(storage.getInt(Prefs::monthViewStyle, 0));
    // The timetable's own default, so the switch shows what the timetable shows.
    m_showAddButton = storage.getBool(Prefs::showAddButton, false);
    m_dividerOpacity = qBound(0.0, storage.getDouble(Prefs::dividerOpacity, 1.0), 1.0);
    // Pieces that are not numbers make the timetable start again from Saturday and Sunday.
    m_noWorkingDays = Prefs::readNonWorkingDays(storage).value_or(QList<int>{6, 7});
}

LessonTableSettingLogic::~LessonTableSettingLogic() = default;

void LessonTableSettingLogic::start()
{
    // Neither load is awaited: both run side by side, and each reports through its own state and
    // changed(). One can fail while the other succeeds.
    loadRestTimes();
    loadBookingSetting();
}

QDateTime LessonTableSettingLogic::startHour() const
{
    return tableSettingHourOfDay(m_startHour);
}

QDateTime LessonTableSettingLogic::endHour() const
{
    return tableSettingHourOfDay(m_endHour);
}

QString LessonTableSettingLogic::dayTimeSummary() const
{
    const QString locale = L()->localeName();
    // The skeleton "j" lets the locale choose between 12-hour and 24-hour text, so this row does
    // not follow m_hourStyle.
    return L()->tableSettingDayTimeValue(IcuDateFormat::formatSkeleton(startHour(), QStringLiteral("j"), locale),
                                         IcuDateFormat::formatSkeleton(endHour(), QStringLiteral("j"), locale));
}

QString LessonTableSettingLogic::intervalSummary() const
{
    return L()->tableSettingIntervalValue(m_timeIntervalMinute);
}

QString LessonTableSettingLogic::hourFormatSummary() const
{
    return m_hourStyle != 0 ? L()->tableSetting24Hour() : L()->tableSetting12Hour();
}

QString LessonTableSettingLogic::restTimeSummary() const
{
    const auto t = L();
    if (m_restLoad == Load::loading)
        return t->commonLoading();
    // A list that never arrived is not an empty one.
    if (m_restLoad == Load::failed)
        return t->commonLoadFailed();
    // Tested before first() is called below, which needs a non-empty list.
    if (m_restTimeRules.isEmpty())
        return t->commonNotSet();
    // Sorts a copy, so the row shows the earliest rule of the week while m_restTimeRules keeps the
    // order it was loaded or saved in.
    QList<TeacherRestTimeEntity> sorted = m_restTimeRules;
    sortRestTimes(sorted);
    QString text = sorted.first().weekdayLabel() + QLatin1Char(' ') + sorted.first().timeLabel();
    // The suffix carries the total, including the rule already written out: three rules give the
    // first one's text and a suffix built from 3.
    if (sorted.size() >= 2)
        text += t->tableSettingRestCountSuffix(int(sorted.size()));
    return text;
}

QString LessonTableSettingLogic::cellHeightSummary() const
{
    // The height is cut to a whole number for display only: 47.8 is shown as 47, and the member
    // keeps its fraction.
    return m_autoFillScreen ? L()->tableSettingAutoFill() : L()->tableSettingCustomHeight(int(m_cellHeight));
}

QString LessonTableSettingLogic::monthViewSummary() const
{
    return m_monthViewStyle != 0 ? L()->tableSettingFullScreen() : L()->tableSettingHalfScreen();
}

QString LessonTableSettingLogic::noWorkingDaysSummary()
{
    if (m_noWorkingDays.isEmpty())
        return L()->commonNone();
    // This is why the method is not const: {7, 6} becomes {6, 7} in the member itself. Nothing is
    // written to the preferences and no signal is sent.
    std::sort(m_noWorkingDays.begin(), m_noWorkingDays.end());
    QStringList names;
    // as_const keeps the loop from detaching a list that shares its data with another copy. The
    // temporary entity carries just the weekday, so the names match those of the rest-time rows.
    for (int day : std::as_const(m_noWorkingDays))
        names << TeacherRestTimeEntity{.weekday = day}.weekdayLabel();
    return names.join(QStringLiteral(", "));
}

QString LessonTableSettingLogic::opacityText(double opacity)
{
    // Rounded rather than cut, because a product such as 0.29 * 100 can fall just below the whole
    // number and would otherwise lose a percent.
    return QString::number(qRound(opacity * 100)) + QLatin1Char('%');
}

QString LessonTableSettingLogic::dividerOpacitySummary() const
{
    return opacityText(m_dividerOpacity);
}

QString LessonTableSettingLogic::bookingSettingSummary() const
{
    const auto t = L();
    // The load state is tested before any field is read, since until a load or save succeeds
    // m_bookingSetting holds only default values.
    if (m_bookingLoad == Load::loading)
        return t->commonLoading();
    if (m_bookingLoad == Load::failed)
        return t->commonLoadFailed();
    if (m_bookingSetting.bookingEnabled == 0)
        return t->tableSettingBookingClosed();
    if (m_bookingSetting.bookingMinAdvanceMinutes > 0)
        return t->tableSettingBookingAdvance(m_bookingSetting.minAdvanceLabel());
    return t->tableSettingBookingNoAdvance();
}

void LessonTableSettingLogic::markChanged()
{
    // Set before the signal, so a slot that asks for settingsChanged() or result() already sees
    // the edit. Nothing here clears it again: going back to the earlier value still counts as a
    // change.
    m_settingsChanged = true;
    Q_EMIT changed();
}

void LessonTableSettingLogic::setShowAddButton(bool show)
{
    // Unlike the interval, hour style and month view setters, this one does not compare first, so
    // passing the current value still counts as a change.
    m_showAddButton = show;
    if (m_storage)
        m_storage->setBool(TimetablePrefs::showAddButton, show);
    markChanged();
}

void LessonTableSettingLogic::setTableInterval(int minutes)
{
    if (minutes == m_timeIntervalMinute)
        return;
    m_timeIntervalMinute = minutes;
    if (m_storage)
        m_storage->setInt(TimetablePrefs::timeInterval, minutes);
    markChanged();
}

void LessonTableSettingLogic::setTableHour(int hourStyle)
{
    if (hourStyle == m_hourStyle)
        return;
    m_hourStyle = hourStyle;
    if (m_storage)
        m_storage->setInt(TimetablePrefs::hourStyle, hourStyle);
    markChanged();
}

void LessonTableSettingLogic::setMonthViewMode(int style)
{
    if (style == m_monthViewStyle)
        return;
    m_monthViewStyle = style;
    if (m_storage)
        m_storage->setInt(TimetablePrefs::monthViewStyle, style);
    markChanged();
}

void LessonTableSettingLogic::applyCellHeight(bool autoFill, double height)
{
    m_autoFillScreen = autoFill;
    // The height is kept and stored even when autoFill is on, so the custom value is still there
    // when it is turned off.
    m_cellHeight = height;
    if (m_storage) {
        m_storage->setBool(TimetablePrefs::autoFillScreen, autoFill);
        m_storage->setDouble(TimetablePrefs::timeIntervalHeight, height);
    }
    markChanged();
}

void LessonTableSettingLogic::applyRestDays(const QList<int> &days)
{
    m_noWorkingDays = days;
    if (m_storage)
        m_storage->setString(TimetablePrefs::noWorkingDays, TimetablePrefs::formatNonWorkingDays(days));
    // An empty list is a valid choice, and noWorkingDaysSummary() then shows the text for none.
    markChanged();
}

void LessonTableSettingLogic::applyDividerOpacity(double opacity)
{
    // The clamped value is also the one stored, so memory and preferences agree: 1.2 is kept as
    // 1.0 in both.
    m_dividerOpacity = qBound(0.0, opacity, 1.0);
    if (m_storage)
        m_storage->setDouble(TimetablePrefs::dividerOpacity, m_dividerOpacity);
    markChanged();
}

// Stores the hours as given, with no range check and no signal; applyDayHours() clamps before the
// call and reports after it.
void LessonTableSettingLogic::setDayHours(int startHour, int endHour)
{
    m_startHour = startHour;
    m_endHour = endHour;
    if (m_storage) {
        m_storage->setInt(TimetablePrefs::startHour, startHour);
        m_storage->setInt(TimetablePrefs::endHour, endHour);
    }
}

void LessonTableSettingLogic::applyDayHours(int startHour, int endHour)
{
    // The slider keeps an hour between its thumbs; anything else would blank the timetable.
    startHour = qBound(0, startHour, 23);
    // Uses the start already clamped above: 23 and 23 become 23 and 24, and 30 and 5 also become
    // 23 and 24.
    endHour = qBound(startHour + 1, endHour, 24);
    setDayHours(startHour, endHour);
    markChanged();
}

QCoro::Task<bool> LessonTableSettingLogic::setDayTime(int startHour, int endHour)
{
    // The object can be destroyed while a co_await is suspended, so self is tested after each wait
    // before any member is touched.
    QPointer<LessonTableSettingLogic> self(this);
    // Done before the first wait, so the hours reach the timetable and the preferences whatever
    // the server answers. The failure paths below do not roll them back.
    applyDayHours(startHour, endHour);
    const bool known = co_await ensureBookingSetting();
    if (!self)
        co_return false;
    // Saving sends the id, the enabled flag and the advance time along with the hours. With rules
    // that never loaded, defaults would overwrite what the server holds.
    if (!known) {
        LoadingOverlay::notify(L()->tableSettingTimeServerSaveFailed());
        co_return false;
    }
    TeacherBookingSettingEntity setting;
    setting.id = m_bookingSetting.id;
    setting.bookingEnabled = m_bookingSetting.bookingEnabled;
    setting.bookingMinAdvanceMinutes = m_bookingSetting.bookingMinAdvanceMinutes;
    std::optional<TeacherBookingSettingEntity> stored;
    try {
        stored = co_await saveWithSchedule(std::move(setting));
    } catch (const ApiException &failure) {
        qCWarning(lcTimetable).noquote() << "[LessonTableSettingLogic] day hours not saved:" << failure.what();
    }
    // Checked before self, as the notice needs no member: a failed save is reported even when this
    // object is already gone.
    if (!stored) {
        LoadingOverlay::notify(L()->tableSettingTimeServerSaveFailed());
        co_return false;
    }
    // Still true, because the result tells whether the server has the hours, not whether this
    // object lived to see it.
    if (!self)
        co_return true;
    m_bookingSetting = *stored;
    // A plain changed() is enough here, as applyDayHours() has already marked the edit.
    Q_EMIT changed();
    co_return true;
}

QCoro::Task<TeacherBookingSettingEntity> LessonTableSettingLogic::saveWithSchedule(
    TeacherBookingSettingEntity setting)
{
    // Hours become minutes of the day: 6 and 22 are sent as 360 and 1320, and an end of 24 as
    // 1440. They are read when the save starts, so setDayTime() sends the hours current after its
    // wait.
    setting.scheduleStartMinute = m_startHour * 60;
    setting.scheduleEndMinute = m_endHour * 60;
    co_return co_await m_bookingService.saveSetting(std::move(setting));
}

QCoro::Task<void> LessonTableSettingLogic::loadRestTimes()
{
    QPointer<LessonTableSettingLogic> self(this);
    // Shared between this coroutine and those waiting in ensureRestTimes(), so the event outlives
    // the object if that is destroyed during the request.
    auto done = std::make_shared<AsyncEvent>();
    m_restLoadDone = done;
    m_restLoad = Load::loading;
    Q_EMIT changed();
    std::optional<QList<TeacherRestTimeEntity>> loaded;
    try {
        loaded = co_await m_restService.getRestTimes();
    } catch (const ApiException &failure) {
        qCWarning(lcTimetable).noquote() << "[LessonTableSettingLogic] rest times not loaded:" << failure.what();
    }
    if (self) {
        if (loaded)
            m_restTimeRules = *loaded;
        // A failed load changes only the state: rules from an earlier success stay in
        // m_restTimeRules, though the summary shows the failure.
        m_restLoad = loaded ? Load::loaded : Load::failed;
        Q_EMIT changed();
    }
    // Set last, so a woken waiter reads the final state, and set outside the self test, so waiters
    // are released even when the object is gone.
    done->set();
}

QCoro::Task<void> LessonTableSettingLogic::loadBookingSetting()
{
    QPointer<LessonTableSettingLogic> self(this);
    auto done = std::make_shared<AsyncEvent>();
    m_bookingLoadDone = done;
    m_bookingLoad = Load::loading;
    Q_EMIT changed();
    std::optional<TeacherBookingSettingEntity> loaded;
    try {
        loaded = co_await m_bookingService.getSetting();
    } catch (const ApiException &failure) {
        qCWarning(lcTimetable).noquote() << "[LessonTableSettingLogic] booking rules not loaded:" << failure.what();
    }
    if (self) {
        // The server's day range is not taken over: opening the page shows and keeps the hours
        // the timetable runs with; the next save carries them to the server.
        if (loaded)
            m_bookingSetting = *loaded;
        m_bookingLoad = loaded ? Load::loaded : Load::failed;
        Q_EMIT changed();
    }
    done->set();
}

QCoro::Task<bool> LessonTableSettingLogic::ensureRestTimes()
{
    QPointer<LessonTableSettingLogic> self(this);
    if (m_restLoad == Load::loaded)
        co_return true;
    // A failed load is started again, while one in progress is joined instead of sending a second
    // request. QCoro tasks start running at once, so the new m_restLoadDone is in place before it
    // is read below.
    if (m_restLoad == Load::failed || !m_restLoadDone)
        loadRestTimes();
    const std::shared_ptr<AsyncEvent> done = m_restLoadDone;
    co_await done->wait();
    // self is tested first, as the wait may have outlived the object. False means that this
    // attempt failed too or that nobody is left to use the answer.
    co_return self && m_restLoad == Load::loaded;
}

QCoro::Task<bool> LessonTableSettingLogic::ensureBookingSetting()
{
    QPointer<LessonTableSettingLogic> self(this);
    if (m_bookingLoad == Load::loaded)
        co_return true;
    // Same scheme as for the rest times: retry after a failure, otherwise join the running load.
    // setDayTime() relies on this to hold its save back until the rules are known.
    if (m_bookingLoad == Load::failed || !m_bookingLoadDone)
        loadBookingSetting();
    const std::shared_ptr<AsyncEvent> done = m_bookingLoadDone;
    co_await done->wait();
    co_return self && m_bookingLoad == Load::loaded;
}

QCoro::Task<bool> LessonTableSettingLogic::saveRestTimes(QList<TeacherRestTimeEntity> restTimes)
{
    QPointer<LessonTableSettingLogic> self(this);
    std::optional<QList<TeacherRestTimeEntity>> stored;
    try {
        stored = co_await m_restService.saveRestTimes(std::move(restTimes));
    } catch (const ApiException &failure) {
        qCWarning(lcTimetable).noquote() << "[LessonTableSettingLogic] rest times not saved:" << failure.what();
    }
    if (!stored) {
        LoadingOverlay::notify(L()->tableSettingRestSaveFailed());
        co_return false;
    }
    if (!self)
        co_return true;
    // Takes the server's list rather than the one sent, so anything the server filled in or
    // altered is what the page shows next.
    m_restTimeRules = *stored;
    // A successful save also settles an earlier failed load: the list is now known, and
    // ensureRestTimes() returns without another request.
    m_restLoad = Load::loaded;
    markChanged();
    LoadingOverlay::notify(L()->tableSettingRestSaved());
    co_return true;
}

QCoro::Task<bool> LessonTableSettingLogic::saveBookingSetting(bool enabled, int minAdvanceMinutes)
{
    QPointer<LessonTableSettingLogic> self(this);
    TeacherBookingSettingEntity setting;
    // The id comes from the setting held now, and saveWithSchedule() adds the day range, so the
    // hours on the page go to the server with every booking save.
    setting.id = m_bookingSetting.id;
    setting.bookingEnabled = enabled ? 1 : 0;
    setting.bookingMinAdvanceMinutes = minAdvanceMinutes;
    std::optional<TeacherBookingSettingEntity> stored;
    try {
        stored = co_await saveWithSchedule(std::move(setting));
    } catch (const ApiException &failure) {
        qCWarning(lcTimetable).noquote() << "[LessonTableSettingLogic] booking rules not saved:" << failure.what();
    }
    if (!stored) {
        LoadingOverlay::notify(L()->tableSettingBookingSaveFailed());
        co_return false;
    }
    if (!self)
        co_return true;
    m_bookingSetting = *stored;
    m_bookingLoad = Load::loaded;
    markChanged();
    LoadingOverlay::notify(L()->tableSettingBookingSaved());
    co_return true;
}

TimeSlotViewSettings LessonTableSettingLogic::timeSlotViewSettings() const
{
    TimeSlotViewSettings slots;
    slots.startHour = double(m_startHour);
    slots.endHour = double(m_endHour);
    slots.nonWorkingDays = m_noWorkingDays;
    slots.timeFormat = m_hourStyle != 0 ? QStringLiteral("HH:mm") : QStringLiteral("ah:mm");
    slots.timeIntervalMinutes = m_timeIntervalMinute;
    // Auto fill is passed on as -1 in place of a height; m_cellHeight itself is untouched. With
    // auto fill off, a height of 40 goes through as 40.
    slots.timeIntervalHeight = m_autoFillScreen ? -1 : m_cellHeight;
    slots.dateFormat = QStringLiteral("d");
    slots.dayFormat = QStringLiteral("EEE");
    return slots;
}

QVariantMap LessonTableSettingLogic::settingsMap() const
{
    return {{QStringLiteral("timeSlotViewSettings"), QVariant::fromValue(timeSlotViewSettings())},
            {QStringLiteral("lessonTableMonthViewStyle"), m_monthViewStyle},
            {QStringLiteral("showAddButton"), m_showAddButton},
            {QStringLiteral("lessonTableDividerOpacity"), m_dividerOpacity}};
}

QVariant LessonTableSettingLogic::result() const
{
    // An invalid QVariant tells the receiver that nothing was confirmed, which differs from a map
    // holding unchanged values.
    return m_settingsChanged ? QVariant(settingsMap()) : QVariant();
}

void LessonTableSettingLogic::sortRestTimes(QList<TeacherRestTimeEntity> &restTimes)
{
    std::stable_sort(restTimes.begin(), restTimes.end(),
                     [](const TeacherRestTimeEntity &a, const TeacherRestTimeEntity &b) {
                         // Pairs compare the weekday first and the start only on a tie: (1, 600)
                         // comes before (2, 480), and (2, 480) before (2, 540). The stable sort
                         // keeps rules with equal weekday and start in their existing order.
                         return std::pair(a.weekday, a.startMinute) < std::pair(b.weekday, b.startMinute);
                     });
}

#include "moc_lesson_table_setting_logic.cpp"
