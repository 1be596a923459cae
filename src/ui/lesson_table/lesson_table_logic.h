#pragma once

#include "core/bean/lesson/new_lesson_entity.h"
#include "core/bean/schedule/schedule_entity.h"
#include "core/bean/schedule/teacher_rest_time_entity.h"
#include "core/calendar/appointment.h"
#include "core/calendar/calendar_tap_details.h"
#include "core/calendar/calendar_view_type.h"
#include "core/calendar/time_region.h"
#include "core/calendar/time_slot_view_settings.h"
#include "core/eventbus/event_subscriptions.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <optional>

class AddLessonPage;
class CalendarController;
class Clock;
class NewLessonDateSource;
class StorageService;

// The timetable's controller: the calendar view and its time-slot settings, the schedules,
// the rest-time bands and the counts the timetable and its drawer show. It lives as long as
// the home shell and asks its screen to redraw parts by the ids below.
class LessonTableLogic : public QObject {
    Q_OBJECT
public:
    static inline const QString scheduleListId = QStringLiteral("scheduleListId");
    static inline const QString sfCalendarId = QStringLiteral("sfCalendarId");
    static inline const QString floatingActionButtonId = QStringLiteral("floatingActionButtonId");
    static inline const QString aiScheduleEntryId = QStringLiteral("aiScheduleEntryId");
    static inline const QString titleDateTimeTextId = QStringLiteral("titleDateTimeTextId");
    // Only whether the student count is being read again.
    static inline const QString studentCountUpdatingId = QStringLiteral("studentCountUpdatingId");

    static inline const QString studentCountPath = QStringLiteral("member/getMembersV2");
    static inline const QString bookingCountPath = QStringLiteral("lesson/booking/count");
    static inline const QString lessonDetailRoute = QStringLiteral("/lessonDetailPage");
    static inline const QString bookingListRoute = QStringLiteral("/BookingListPage");
    static inline const QString aiScheduleExperiment = QStringLiteral("ai_schedule_entry");
    static constexpr int scheduleLimit = 20;
    static constexpr int scheduleLimitCode = 4102;
    // The settings page's result is applied after its rest bands and this pause.
    static constexpr int settingsRedrawDelayMs = 300;

    explicit LessonTableLogic(const Clock &clock, QObject *parent = nullptr);
    ~LessonTableLogic() override;

    // The registered controller, or nullptr.
    static LessonTableLogic *to();

    // The position of a view in the drawer's view menu; nothing for a view it does not offer.
    static std::optional<int> viewMenuIndex(CalendarViewType view);
    // The views of the old view preference, by their stored names.
    static std::optional<CalendarViewType> drawerItemView(const QString &name);
    // The schedule shown while no list from the server is at hand.
    static ScheduleEntity localDefaultSchedule();
    // A weekly band for a rest time, in the week of Monday 1 January 2024.
    static TimeRegion restTimeRegion(const TeacherRestTimeEntity &restTime);

    // --- state ---
    // The time the timetable decides by; screens opened from it use the same.
    const Clock &clock() const { return m_clock; }
    CalendarController *calendarController() const { return m_calendarController; }
    QDateTime currentDate() const { return m_currentDate; }
    QString headerDateText() const { return m_headerDateText; }
    CalendarViewType currentView() const { return m_currentView; }
    // The selected position of the view menu.
    int viewMenuPosition() const { return m_viewMenuPosition; }
    const TimeSlotViewSettings &timeSlotViewSettings() const { return m_timeSlotViewSettings; }
    double dividerOpacity() const { return m_dividerOpacity; }
    bool monthShowsAgenda() const { return m_monthShowsAgenda; }
    bool isMonthCalendarCollapsed() const { return m_isMonthCalendarCollapsed; }
    bool showAddButton() const { return m_showAddButton; }
    const QList<ScheduleEntity> &scheduleList() const { return m_scheduleList; }
    const std::optional<ScheduleEntity> &currentSchedule() const { return m_currentSchedule; }
    // The tutor's list could not be loaded: what scheduleList holds is only the local default.
    bool scheduleListFailed() const { return m_scheduleListFailed; }
    const QList<TimeRegion> &restTimeRegions() const { return m_restTimeRegions; }
    // Nothing while unknown (not loaded, or the last read failed); read again after every
    // change that may move it, by the read 我的 shares (FigureReads), shown until the new answer.
    std::optional<int> studentCount() const { return m_studentCount; }
    // The count shown is being read again after a change that may move it.
    bool studentCountUpdating() const;
    int pendingBookingCount() const { return m_pendingBookingCount; }

    // The title: a date as year and abbreviated month in the language of the texts.
    static QString titleText(const QDateTime &date);

    // --- set-up ---
    // Reads the settings, loads what a signed-in tutor has and starts listening.
    void onInit();
    // Removes exactly the listeners onInit added.
    void onClose();
    // Whether the drawer, which shows the student count, is open on screen: the count is read
    // again only while it is, and once when it opens after changes.
    void setDrawerShown(bool shown);
    // Reads the view and time-slot preferences; a broken one resets them to the defaults.
    void initLessonTableSetting();
    void switchLessonTableView(CalendarViewType view);
    // Opens the timetable settings and applies what they changed.
    QCoro::Task<void> customLessonTableSetting();
    // Applies the settings page's result map.
    void applyLessonTableSetting(const QVariantMap &result);

    // --- schedules ---
    QCoro::Task<void> loadScheduleList();
    // True once the schedule is shown; a failed load keeps the one shown before.
    QCoro::Task<bool> switchSchedule(ScheduleEntity schedule);
    QCoro::Task<bool> ensureLoginForCreateSchedule();
    // False, with the limit toast, once the list is full.
    bool guardCreateSchedule();
    QCoro::Task<bool> createSchedule(QString name, qint64 color);
    QCoro::Task<bool> renameSchedule(QString id, QString name);
    QCoro::Task<bool> deleteSchedule(QString id);

    // --- counts and bands ---
    QCoro::Task<void> loadStudentCount();
    QCoro::Task<void> loadPendingBookingCount();
    void decrementBookingCount();
    QCoro::Task<void> loadRestTimeRegions();

    // The grid lines' colour at the chosen opacity.
    QColor lessonTableDividerColor() const;
    void toggleMonthCalendarCollapse(bool collapsed);
    // Reloads the lessons, and the schedules and student count that did not load; ends when
    // the first load did.
    QCoro::Task<void> refresh();
    bool isSignedIn() const;
    // The sign-in flow; a success reaches the timetable through "onLogin".
    QCoro::Task<void> signIn();

    // --- taps, drags and navigation ---
    // Minutes to the nearest multiple of 5 (halves up), seconds dropped.
    static QDateTime roundToFiveMinutes(const QDateTime &time);
    // The title follows the middle visible day; currentDate stays.
    void onSlideCalendarView(const QList<QDate> &visibleDates);
    QCoro::Task<void> selectDateTime(QPointer<QWidget> context);
    void backToday();
    void onClickCalendarView(const CalendarTapDetails &details);
    // The new-lesson page for the date-time, else for currentDate, in the current schedule.
    AddLessonPage *openAddLessonPage(const std::optional<QDateTime> &selectedDateTime = std::nullopt);
    QCoro::Task<void> openAiSchedulePage();
    // Opens the booking list and reloads the pending count once it closes.
    QCoro::Task<void> openBookingList();
    void onDragStart(const Appointment &record);
    // The calendar already moved record to dropTime in the cache.
    QCoro::Task<void> onDragEnd(Appointment record, QDateTime dropTime);
    const std::optional<Appointment> &tappedLesson() const { return m_tappedLesson; }
    const std::optional<Appointment> &dragStartLesson() const { return m_dragStartLesson; }

Q_SIGNALS:
    // The screen rebuilds the part with this id.
    void refreshRequested(const QString &id);
    void pendingBookingCountChanged(int count);
    // The screen shows the lessons of a month-view day in a sheet.
    void monthDayListRequested(const QList<Appointment> &lessons, const QDate &date);

private:
    struct TableSetting;
    std::optional<TableSetting> readTableSetting(StorageService &storage);
    void resetTableSetting(StorageService &storage);
    void setView(CalendarViewType view);
    void setPendingBookingCount(int count);
    // The shared read's count, while signed in.
    void takeStudentCount();
    void showLocalDefaultSchedule();
    void rememberSchedule(const ScheduleEntity &schedule);
    void showSchedule(const ScheduleEntity &schedule);
    QString userToken() const;
    QCoro::Task<void> onLogin();
    void onLogout();
    void setHeaderDate(const QDateTime &date);
    QCoro::Task<bool> onDragNormalLesson(QString id, QDateTime start, QDateTime end, std::shared_ptr<bool> unconfirmed);
    QCoro::Task<std::optional<NewLessonEntity>> onDragRecurrenceLesson(Appointment started, QDateTime start,
                                                                       QDateTime end, std::shared_ptr<bool> unconfirmed);
    QCoro::Task<void> showDragAsTheServiceHolds();
    // A move not sent for an earlier unsettled change: the week as the service holds it.
    QCoro::Task<void> readDragAgain();

    const Clock &m_clock;
    CalendarController *m_calendarController;
    QDateTime m_currentDate;
    QString m_headerDateText;
    CalendarViewType m_currentView = CalendarViewType::Week;
    int m_viewMenuPosition = 1;
    TimeSlotViewSettings m_timeSlotViewSettings;
    double m_dividerOpacity = 1.0;
    bool m_monthShowsAgenda = false;
    bool m_isMonthCalendarCollapsed = false;
    bool m_showAddButton = false;
    QList<ScheduleEntity> m_scheduleList;
    std::optional<ScheduleEntity> m_currentSchedule;
    // The last list request failed: the next refresh asks again.
    bool m_scheduleListFailed = false;
    QList<TimeRegion> m_restTimeRegions;
    std::optional<int> m_studentCount;
    int m_pendingBookingCount = 0;
    EventSubscriptions m_events;
    std::optional<Appointment> m_tappedLesson;
    std::optional<Appointment> m_dragStartLesson;
};
