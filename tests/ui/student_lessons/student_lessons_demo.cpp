// Shows a student's lesson records, coming lessons or the pending bookings over the loopback
// service, for looking at them by hand:
//   tests_ui student_lessons_demo records|period|upcoming|bookings|schedules|reject|empty [dark] [WIDTHxHEIGHT] [out.png]
// With a file name it saves a picture of the window a moment after it opened, and quits.
#include "test_registry.h"
#include "../lesson_detail/lesson_demo.h"
#include "../lesson_detail/lesson_detail_fixture.h"
#include "fake_student_lesson_api.h"
#include "ui/widgets/toast_overlay.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

// Seeds a loopback service with lessons dated relative to today, picks a route and its arguments
// from the first command-line word, and pushes that page into a plain window. The data goes in
// before the push, so the page's first load finds it. Locals are destroyed in reverse order: the
// window goes before the fake services behind its pages, and the application goes last.
int studentLessonsDemo(int argc, char **argv)
{
    QApplication app(argc, argv);
    const LessonDemoArgs demoArgs = lessonDemoStart(app, QStringLiteral("records"));
    const QString which = demoArgs.which;

    LessonService demo;
    FakeStudentLessonApi studentLessons(*demo.service, *demo.devices, *demo.lessons);
    const QDate today = QDate::currentDate();
    // "empty" matches none of the route choices below either, so it shows the record page of a
    // student without lessons.
    if (which != QLatin1String("empty")) {
        const char *titles[] = {"钢琴基础", "乐理与视唱练耳进阶课程（第二阶段）", "钢琴基础", "", "四手联弹"};
        for (int i = 0; i < 14; ++i) {
            // Past lessons lie 2, 5, 8 ... 41 days back; the 4th, 9th and 14th get the empty
            // title.
            const QString id = demo.add(FakeLessonApi::single(QDateTime(today.addDays(-2 - 3 * i), QTime(16, 0)), 60,
                                                              QString::fromUtf8(titles[i % 5])));
            QJsonObject state = FakeLessonApi::memberState(QStringLiteral("m1"), QStringLiteral("王小明"), 0xFF4CAF50,
                                                           i % 4 != 1, i % 3 == 0 ? 1.5 : 2);
            if (i % 4 == 1)
                state.insert(QStringLiteral("reason"), i % 8 == 1 ? QStringLiteral("请假") : QStringLiteral("旷课"));
            // Hits i = 2, 7 and 12, none of which is unsigned (1, 5, 9, 13), so the two special
            // cases stay on separate rows.
            if (i % 5 == 2)
                state.insert(QStringLiteral("billingType"), 1);
            demo.lessons->addMemberState(id, state);
        }
        for (int i = 0; i < 6; ++i) {
            QJsonObject lesson = FakeLessonApi::single(QDateTime(today.addDays(i / 2), QTime(i % 2 ? 19 : 9, 30)), 90,
                                                       QString::fromUtf8(titles[(i + 1) % 5]));
            if (i == 3)
                lesson.insert(QStringLiteral("type"), 2);
            const QString id = demo.add(lesson);
            QJsonObject state = FakeLessonApi::memberState(QStringLiteral("m1"), QStringLiteral("王小明"), 0xFF4CAF50);
            if (i == 2)
                state.insert(QStringLiteral("reason"), QStringLiteral("请假"));
            demo.lessons->addMemberState(id, state);
        }
        studentLessons.addDemo();
        // Confirming asks for a schedule when there are two, so this second one makes the click
        // below open the sheet.
        if (which == QLatin1String("schedules"))
            demo.lessons->addSchedule(QStringLiteral("周末班"), 0xFF10B981);
    }

    QWidget window;
    window.resize(demoArgs.size);
    Navigator *navigator = LessonService::navigatorIn(window);
    new ToastOverlay(&window);
    window.show();
    const QVariantMap student{{QStringLiteral("memberId"), QStringLiteral("m1")},
                              {QStringLiteral("memberName"), QStringLiteral("王小明")}};
    QString route = QStringLiteral("/MemberLessonRecordPage");
    QVariantMap arguments = student;
    if (which == QLatin1String("period")) {
        // Thirty days cover the past lessons up to 29 days back and leave out those 32, 35, 38 and
        // 41 days back.
        arguments.insert(QStringLiteral("startDatetime"), QDateTime(today.addDays(-30), QTime(0, 0)));
        arguments.insert(QStringLiteral("endDatetime"), QDateTime(today, QTime(23, 59, 59)));
    } else if (which == QLatin1String("upcoming")) {
        route = QStringLiteral("/MemberUpcomingLessonPage");
    } else if (which == QLatin1String("bookings") || which == QLatin1String("schedules")
               || which == QLatin1String("reject")) {
        route = QStringLiteral("/BookingListPage");
        arguments.clear();
    }
    auto opened = navigator->push(std::move(route), arguments);
    // Waits for the page to load before clicking. The window is the timer's context, so the
    // callback is dropped if the window goes first, and a button that isn't found is skipped.
    QTimer::singleShot(700, &window, [&window, which] {
        auto press = [&window](const char *name) {
            if (auto *button = window.findChild<QPushButton *>(QString::fromLatin1(name)))
                button->click();
        };
        if (which == QLatin1String("schedules"))
            press("bookingConfirm");
        if (which == QLatin1String("reject"))
            press("bookingReject");
    });
    // 1800 is later than the click at 700, so a sheet or dialog it opened is in the picture.
    lessonDemoShot(window, demoArgs.out, 1800);
    return app.exec();
}

KESTROVA_TEST_CUSTOM_MAIN(studentLessonsDemo)
