#pragma once

#include "core/app/clock.h"
#include "core/bean/lesson/new_lesson_entity.h"
#include "core/calendar/calendar_view_type.h"
#include "core/calendar/time_region.h"
#include "core/calendar/time_slot_view_settings.h"
#include "ui/lesson_table/share_sheets.h"
#include "ui/routers/page.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <functional>
#include <optional>

class AppBar;
class CalendarController;
class CalendarView;
class QMenu;
class QPropertyAnimation;
class ShareBarButton;
class ShareExportButton;
class StorageService;
struct CalendarTapDetails;
namespace SharePreview {
class CacheView;
}

// Sharing the timetable: a preview of the cached lessons (day, week or work week) where taps
// mark free hours, titles can be blurred, and a draggable button offers the poster (shared,
// saved or printed) and the week's or month's workbook. Nothing chosen here is stored.
class ShareLessonTablePage : public Page {
    Q_OBJECT
public:
    static inline const QString guideShownKey = QStringLiteral("shareLessonTableGuideShown");
    static constexpr int actionPauseMs = 250;
    static constexpr int guideDelayMs = 300;
    static constexpr int buttonMoveMs = 160;

    explicit ShareLessonTablePage(CalendarViewType initialView, const Clock &clock = Clock::system(),
                                  QWidget *parent = nullptr);
    ~ShareLessonTablePage() override;

    // Pushes the page over the window's pages, with the timetable's clock when it has one.
    static void open(CalendarViewType initialView);

    // The views the menu offers, in its order; any other starts on the week.
    static const QList<CalendarViewType> &views();
    // The time slots of the preview from the stored timetable settings, in the preview's
    // own formats.
    static TimeSlotViewSettings readTimeSlots(const StorageService *storage);

    CalendarViewType currentView() const { return m_currentView; }
    void setCurrentView(CalendarViewType view);
    bool hidesTitles() const { return m_hideTitles; }
    void setHideTitles(bool hide);
    const QList<TimeRegion> &availableRegions() const { return m_availableRegions; }
    CalendarView *calendar() const { return m_calendar; }
    CalendarController *calendarController() const { return m_controller; }
    ShareExportButton *shareButton() const { return m_shareButton; }
    QWidget *body() const { return m_body; }
    QMenu *viewMenu() const { return m_viewMenu; }
    bool isComposing() const { return m_composing; }
    bool isCapturing() const { return m_capturing; }

    // The poster as PNG; nothing (and the failure shown) when it could not be made, or while
    // another one is being made.
    QCoro::Task<std::optional<QByteArray>> composePoster();
    // The lessons the cache holds from start to end, occurrences included, as records.
    QList<NewLessonEntity> lessonsIn(const QDateTime &start, const QDateTime &end) const;

    // Runs before the poster is captured; a throw stands for a failed composition.
    static void setPosterStepForTesting(std::function<void()> step);

Q_SIGNALS:
    // An output chosen from the sheet has ended (or did not run).
    void outputFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildAppBar();
    void updateBarButtons();
    void showViewMenu();
    void onCalendarTapped(const CalendarTapDetails &details);
    void applyLook();
    void layoutBody();
    void placeShareButton(bool animated);
    QPoint shownButtonPosition() const;
    QCoro::Task<void> showShareActions();
    QCoro::Task<void> runOutput(ShareSheets::Output output);
    QCoro::Task<void> shareImageSystem();
    QCoro::Task<void> saveImage();
    // The week the preview shows, which names the saved and shared pictures.
    QDateTime shownWeek() const;
    QCoro::Task<void> printImage();
    QCoro::Task<void> exportExcel();
    QCoro::Task<void> scheduleGuide();

    const Clock &m_clock;
    StorageService *m_storage;
    AppBar *m_appBar = nullptr;
    ShareBarButton *m_viewButton = nullptr;
    ShareBarButton *m_titleButton = nullptr;
    QMenu *m_viewMenu = nullptr;
    QWidget *m_body;
    CalendarController *m_controller;
    SharePreview::CacheView *m_source;
    CalendarView *m_calendar;
    QWidget *m_guideTarget;
    ShareExportButton *m_shareButton;
    QPropertyAnimation *m_buttonAnimation;
    CalendarViewType m_currentView = CalendarViewType::Week;
    QList<TimeRegion> m_availableRegions;
    bool m_hideTitles = false;
    bool m_capturing = false;
    bool m_composing = false;
    bool m_guideScheduled = false;
    std::optional<QPoint> m_shareButtonOffset;
};
