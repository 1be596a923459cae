#pragma once

#include "core/bean/schedule/schedule_entity.h"
#include "core/eventbus/event_subscriptions.h"
#include "ui/lesson_table/drawer_glyph.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class DrawerTutorCard;
class DrawerViewGrid;
class LessonTableLogic;
class QVBoxLayout;
class SideDrawer;

// The timetable's side drawer: the tutor's card, the calendar views, the schedules with
// their options and the creation of a new one, and the settings and reload rows. Everything
// it changes goes through the timetable's controller.
class ScheduleDrawer : public QWidget {
    Q_OBJECT
public:
    static constexpr int drawerWidth = 320;

    explicit ScheduleDrawer(LessonTableLogic *logic, QWidget *parent = nullptr);
    ~ScheduleDrawer() override;

    // Slides the drawer in over host.
    static SideDrawer *open(QWidget *host, LessonTableLogic *logic);

    // The schedule's name as the drawer shows it.
    static QString displayName(const ScheduleEntity &schedule);

Q_SIGNALS:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void onRefreshRequested(const QString &id);
    // Whether the drawer shows on screen now, told to the controller.
    void tellShown(bool shown);
    void rebuild();
    // The tutor's name and avatar as last read from the account.
    void showTutor();
    void rebuildScheduleList();
    // In place of the schedules while they could not be loaded: the error and its retry.
    QWidget *scheduleListError();
    QWidget *sectionHeading(const QString &text, QWidget *trailing = nullptr);
    QWidget *footerRow(const QString &name, DrawerGlyph::Shape glyph, const QString &text, bool chevron);

    static QCoro::Task<void> showOptions(QPointer<QWidget> context, QPointer<LessonTableLogic> logic,
                                         ScheduleEntity schedule);
    static QCoro::Task<void> createSchedule(QPointer<QWidget> context, QPointer<LessonTableLogic> logic);
    static QCoro::Task<bool> renameAndReport(QPointer<LessonTableLogic> logic, QString id, QString name);

    QPointer<LessonTableLogic> m_logic;
    DrawerTutorCard *m_card;
    EventSubscriptions m_events;
    DrawerViewGrid *m_viewGrid;
    QWidget *m_scheduleList;
    QVBoxLayout *m_scheduleLayout;
    // What the list shows, and which schedule is current: a refresh that changes neither keeps
    // the rows, so a press, hover or focus on one survives it.
    QList<ScheduleEntity> m_shownSchedules;
    std::optional<ScheduleEntity> m_shownCurrent;
    bool m_shownFailed = false;
    // Closing: it slides out and goes.
    bool m_closing = false;
};
