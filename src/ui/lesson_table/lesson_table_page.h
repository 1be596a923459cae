#pragma once

#include "ui/lesson_table/lesson_table_logic.h"

#include <QPointer>
#include <QWidget>

class AddLessonButton;
class CalendarView;
class Clock;
class LessonTableAppBar;
class LoadStateLayout;
class MonthHandle;
class PendingBookingBanner;

// The home shell's first tab: the current schedule's lessons on the calendar, under the
// timetable's bar and the pending-booking banner, with the add button and the drawer. It
// holds no data: the controller and the lesson cache own everything it shows.
class LessonTablePage : public QWidget {
    Q_OBJECT
public:
    // Uses the registered controller, or creates, registers and starts one that outlives
    // the page.
    explicit LessonTablePage(const Clock &clock, QWidget *parent = nullptr);

    LessonTableLogic *logic() const { return m_logic; }
    CalendarView *calendar() const { return m_calendar; }
    LessonTableAppBar *appBar() const { return m_appBar; }
    PendingBookingBanner *banner() const { return m_banner; }
    AddLessonButton *addButton() const { return m_addButton; }
    MonthHandle *monthHandle() const { return m_monthHandle; }
    // The calendar; the load error with its retry while the lessons could not load, a
    // spinner while a retry runs, and the sign-in prompt (its empty view) while signed out.
    LoadStateLayout *calendarBody() const { return m_calendarBody; }

    void openDrawer();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    static LessonTableLogic *acquireLogic(const Clock &clock);
    void onRefreshRequested(const QString &id);
    void configureCalendar();
    void updateAddButton();
    void placeAddButton();
    void showLoadState();
    QWidget *buildSignInPrompt();
    QCoro::Task<void> retryLoad();
    void addShortcut(int key, void (LessonTablePage::*action)());
    // Not behind the error or a retry's spinner: the week stays the one that failed, so 重试
    // brings back what was shown.
    bool canMoveWeek() const;
    // The days the calendar shows, as a range of dates: what a failed load failed to show.
    QString shownDays() const;
    void backToday();
    void backward();
    void forward();
    void addLesson();

    QPointer<LessonTableLogic> m_logic;
    LessonTableAppBar *m_appBar;
    PendingBookingBanner *m_banner;
    CalendarView *m_calendar;
    LoadStateLayout *m_calendarBody;
    MonthHandle *m_monthHandle;
    AddLessonButton *m_addButton;
    bool m_retrying = false;
};
