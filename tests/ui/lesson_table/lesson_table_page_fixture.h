#pragma once

// The home window with the timetable tab over the loopback service: a real navigator whose
// detail and booking routes record what they were given.
#include "fake_account_api.h"
#include "fake_config_api.h"
#include "lesson_table_fixture.h"
#include "ui/app/main_window.h"
#include "ui/app/placeholder_page.h"
#include "ui/calendar/calendar_view.h"
#include "ui/calendar/month_view.h"
#include "ui/calendar/time_slot_view.h"
#include "ui/home/home_page.h"
#include "ui/lesson/add_lesson/add_lesson_logic.h"
#include "ui/lesson/add_lesson/add_lesson_page.h"
#include "ui/lesson_table/lesson_table_page.h"
#include "ui/routers/navigator.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTest>

struct PageFixture : LessonTableFixture {
    // The other tabs' calls, so that no error toast but the timetable's own is shown.
    FakeAccountApi account{*service, *devices};
    FakeConfigApi config{*service};
    MainWindow window;
    Navigator *routes = nullptr;
    HomePage *home = nullptr;
    LessonTablePage *page = nullptr;
    QList<QPair<QString, QVariantMap>> opened;

    explicit PageFixture(bool signedIn = true) : LessonTableFixture(signedIn)
    {
        AppTheme::apply(*qApp, false);
        RouteTable table;
        for (const QString &route : {LessonTableLogic::lessonDetailRoute, LessonTableLogic::bookingListRoute,
                                     QStringLiteral("/NewLoginPage")}) {
            table.add(route, [this, route](const QVariant &args) {
                opened.append({route, args.toMap()});
                return new PlaceholderPage(route, args);
            });
        }
        routes = new Navigator(table, window.pageStack(), &window);
        auto &locator = ServiceLocator::instance();
        locator.put<RouteNavigator>(std::shared_ptr<RouteNavigator>(routes, [](RouteNavigator *) {}));
        locator.put(std::shared_ptr<LessonTableLogic>(logic.get(), [](LessonTableLogic *) {}));
    }
    ~PageFixture()
    {
        ServiceLocator::instance().remove<LessonTableLogic>();
        ServiceLocator::instance().remove<RouteNavigator>();
    }

    // Starts the controller, shows the home window and waits for the first load.
    void show(QSize size = QSize(1280, 800))
    {
        logic->onInit();
        home = new HomePage(clock);
        routes->replaceAllWith(home);
        page = qobject_cast<LessonTablePage *>(home->tabPage(0));
        window.resize(size);
        window.show();
        QApplication::setActiveWindow(&window);
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("the window is not shown");
        waitForLessons();
    }
    void waitForLessons()
    {
        QTRY_VERIFY(!calendar()->isLoading());
    }

    CalendarView *calendar() const { return page->calendar(); }
    TimeSlotView *slots() const { return calendar()->findChild<TimeSlotView *>(); }
    MonthView *month() const { return calendar()->findChild<MonthView *>(); }

    // A point inside the slot at hour:minute on date.
    QPoint slotPoint(const QDate &date, int hour, int minute) const
    {
        const TimeSlotFrame frame = slots()->frame();
        const int day = int(calendar()->visibleDates().indexOf(date));
        return QPointF(frame.dayLeft(day) + frame.dayWidth(day) / 4, frame.yForMinute(hour * 60 + minute) + 1)
            .toPoint();
    }

    // The arguments of the page on top when it is one of our stand-ins.
    QVariantMap topArguments() const
    {
        auto *top = qobject_cast<PlaceholderPage *>(routes->currentPage());
        return top ? top->arguments().toMap() : QVariantMap();
    }
    // The new-lesson page on top: where it starts and in which schedule.
    std::optional<QPair<QDateTime, std::optional<QString>>> addPage() const
    {
        auto *page = qobject_cast<AddLessonPage *>(routes->currentPage());
        if (!page)
            return std::nullopt;
        return qMakePair(page->logic()->startDateTime(), page->logic()->scheduleId());
    }
    QString topName() const { return routes->currentPage() ? routes->currentPage()->objectName() : QString(); }
};

inline const QDate wednesday(2024, 5, 15);

inline QDateTime at(const QDate &date, int hour, int minute = 0)
{
    return QDateTime(date, QTime(hour, minute));
}

// A single lesson on Wednesday at 10:00 and a weekly series from the week before at 16:00.
struct Timetable {
    QString single;
    QString series;
    explicit Timetable(PageFixture &f, int seriesMinutes = 60)
    {
        const QString schedule = f.lessons->defaultScheduleId();
        single = f.lessons->addLesson(schedule, FakeLessonApi::single(at(wednesday, 10), 60, QStringLiteral("钢琴")));
        QJsonObject weekly = FakeLessonApi::series(at(wednesday.addDays(-7), 16), seriesMinutes,
                                                   QStringLiteral("FREQ=WEEKLY"), QStringLiteral("数学"));
        weekly.insert(QStringLiteral("tags"), QStringLiteral("作业:#2563EB:#FFFFFF:book"));
        weekly.insert(QStringLiteral("memberIds"), QStringLiteral("m1,m2"));
        series = f.lessons->addLesson(schedule, weekly);
    }
};
