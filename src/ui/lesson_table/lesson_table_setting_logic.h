#pragma once

#include "core/bean/schedule/teacher_booking_setting_entity.h"
#include "core/bean/schedule/teacher_rest_time_entity.h"
#include "core/calendar/time_slot_view_settings.h"
#include "core/service/booking_setting_service.h"
#include "core/service/rest_time_service.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QVariant>
#include <memory>
#include <optional>

class AsyncEvent;
class StorageService;

// The state of the timetable settings page: the display choices read from and written to the
// preferences at once, the rest times and booking rules kept on the server, and the settings
// the page hands back to the timetable when anything was confirmed.
class LessonTableSettingLogic : public QObject {
    Q_OBJECT
public:
    enum class Load { loading, loaded, failed };

    // The booking notices the sheet offers, in minutes.
    static const QList<int> &bookingNotices();

    // Reads the preferences; the server loads start with start().
    explicit LessonTableSettingLogic(QObject *parent = nullptr);
    ~LessonTableSettingLogic() override;

    void start();

    // The day as whole hours: start 0..23, end 1..24 (24 = midnight).
    int startHourValue() const { return m_startHour; }
    int endHourValue() const { return m_endHour; }
    // On 1 January 2010; an end of 24 is midnight of 2 January.
    QDateTime startHour() const;
    QDateTime endHour() const;
    double cellHeight() const { return m_cellHeight; }
    bool autoFillScreen() const { return m_autoFillScreen; }
    const QList<int> &noWorkingDays() const { return m_noWorkingDays; }
    int timeIntervalMinute() const { return m_timeIntervalMinute; }
    int hourStyle() const { return m_hourStyle; }
    int monthViewStyle() const { return m_monthViewStyle; }
    bool showAddButton() const { return m_showAddButton; }
    double dividerOpacity() const { return m_dividerOpacity; }
    bool settingsChanged() const { return m_settingsChanged; }

    const QList<TeacherRestTimeEntity> &restTimeRules() const { return m_restTimeRules; }
    Load restTimesLoad() const { return m_restLoad; }
    const TeacherBookingSettingEntity &bookingSetting() const { return m_bookingSetting; }
    Load bookingSettingLoad() const { return m_bookingLoad; }

    // Row summaries.
    QString dayTimeSummary() const;
    QString intervalSummary() const;
    QString hourFormatSummary() const;
    QString restTimeSummary() const;
    QString cellHeightSummary() const;
    QString monthViewSummary() const;
    // Sorts the rest days in place before writing them, so what the sheet edits next is the
    // order shown.
    QString noWorkingDaysSummary();
    QString dividerOpacitySummary() const;
    QString bookingSettingSummary() const;
    // "45%" for 0.45.
    static QString opacityText(double opacity);

    // Apply steps of the editors: each stores its value in the preferences at once and counts
    // as a change. The radio choices ignore the current value.
    void setShowAddButton(bool show);
    void setTableInterval(int minutes);
    void setTableHour(int hourStyle);
    void setMonthViewMode(int style);
    void applyCellHeight(bool autoFill, double height);
    void applyRestDays(const QList<int> &days);
    void applyDividerOpacity(double opacity);
    // The local half of applying the day hours.
    void applyDayHours(int startHour, int endHour);
    // Applies the day hours and saves them with the booking rules; true when the server has
    // them. Never saves rules it could not read: the hours then stay local only.
    QCoro::Task<bool> setDayTime(int startHour, int endHour);

    // Wait for a running load, or retry a failed one; true once the value is known.
    QCoro::Task<bool> ensureRestTimes();
    QCoro::Task<bool> ensureBookingSetting();
    // Replace every rest time on the server; true on success (a change for the timetable).
    QCoro::Task<bool> saveRestTimes(QList<TeacherRestTimeEntity> restTimes);
    QCoro::Task<bool> saveBookingSetting(bool enabled, int minAdvanceMinutes);

    // The four entries the timetable applies.
    QVariantMap settingsMap() const;
    TimeSlotViewSettings timeSlotViewSettings() const;
    // The map when anything was confirmed, else nothing.
    QVariant result() const;

    // By weekday, then start.
    static void sortRestTimes(QList<TeacherRestTimeEntity> &restTimes);

Q_SIGNALS:
    // Something shown changed.
    void changed();

private:
    QCoro::Task<void> loadRestTimes();
    QCoro::Task<void> loadBookingSetting();
    void setDayHours(int startHour, int endHour);
    void markChanged();
    // The setting with the page's day range, as the server stored it.
    QCoro::Task<TeacherBookingSettingEntity> saveWithSchedule(TeacherBookingSettingEntity setting);

    StorageService *m_storage;
    RestTimeService m_restService;
    BookingSettingService m_bookingService;

    int m_startHour = 6;
    int m_endHour = 22;
    double m_cellHeight = 40;
    bool m_autoFillScreen = true;
    QList<int> m_noWorkingDays;
    int m_timeIntervalMinute = 60;
    int m_hourStyle = 1;
    int m_monthViewStyle = 0;
    bool m_showAddButton = false;
    double m_dividerOpacity = 1.0;
    bool m_settingsChanged = false;

    QList<TeacherRestTimeEntity> m_restTimeRules;
    TeacherBookingSettingEntity m_bookingSetting;
    Load m_restLoad = Load::loading;
    Load m_bookingLoad = Load::loading;
    std::shared_ptr<AsyncEvent> m_restLoadDone;
    std::shared_ptr<AsyncEvent> m_bookingLoadDone;
};
