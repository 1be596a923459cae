// Shows a lesson's detail with one student's sheet open, over the loopback service, for
// looking at it by hand:
//   tests_ui lesson_student_sheet_demo plan|hours|absent|signed|pick [dark] [keys]
// ("pick" opens the student picker over the detail instead, one student ticked and locked;
// "keys" then moves through it from the keyboard.)
#include "test_registry.h"
#include "fake_practice_api.h"
#include "lesson_detail_fixture.h"
#include "ui/lesson/add_lesson/student_picker.h"
#include "ui/lesson/lesson_detail/lesson_detail_logic.h"
#include "ui/lesson/lesson_detail/lesson_detail_page.h"
#include "ui/routers/desktop_side_panel.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/toast_overlay.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>

// Prepares one lesson with two students, then takes one of two ways: "pick" opens the picker and
// runs its own event loop, while the other cases open the first student's sheet from a timer.
int lessonStudentSheetDemo(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString which = args.value(1, QStringLiteral("plan"));
    AppTypography::install(app, QStringLiteral("zh"));
    AppTheme::apply(app, args.contains(QStringLiteral("dark")));

    LessonService demo;
    const QDate today = QDate::currentDate();
    demo.members->addStudent({QStringLiteral("m1"), QStringLiteral("王小明"), 0xFF4CAF50, 20, 6});
    FakeMemberApi::Subscription weekly;
    weekly.memberId = QStringLiteral("m1");
    weekly.startDate = today.addDays(-20);
    weekly.endDate = today.addDays(12);
    weekly.limitType = 2;
    weekly.limitCount = 5;
    // Four uses dated today against a limitCount of 5 leave the plan one use short of its limit.
    // Only the "plan" case adds it.
    weekly.uses = {today, today, today, today};
    if (which == QLatin1String("plan"))
        demo.members->addSubscription(weekly);
    // Both cases need a finished lesson; they differ in the signed flag and in the reason set
    // below. "hours" gets an unfinished lesson and no plan.
    const bool finished = which == QLatin1String("absent") || which == QLatin1String("signed");
    QJsonObject lesson = FakeLessonApi::single(QDateTime(today, QTime(15, 0)), 90, QStringLiteral("钢琴小组课"));
    lesson.insert(QStringLiteral("states"), finished ? 1 : 0);
    const QString id = demo.add(lesson);
    QJsonObject state = FakeLessonApi::memberState(QStringLiteral("m1"), QStringLiteral("王小明"), 0xFF4CAF50,
                                                   which == QLatin1String("signed"), 1.5);
    if (which == QLatin1String("absent"))
        state.insert(QStringLiteral("reason"), QStringLiteral("旷课"));
    demo.lessons->addMemberState(id, state);
    // Added after m1, which is the student meant by index 0 when the sheet is opened.
    demo.lessons->addMemberState(id, FakeLessonApi::memberState(QStringLiteral("m2"), QStringLiteral("李思琪"), 0xFFE47C73));

    QWidget window;
    // Sized before navigatorIn(), which gives the page stack the window's size of that moment.
    window.setGeometry(app.primaryScreen()->geometry());
    Navigator *navigator = LessonService::navigatorIn(window);
    new ToastOverlay(&window);
    window.show();
    // Set up before the detail is pushed, so that its data is there when the pages ask for it.
    FakePracticeApi practice(*demo.service, *demo.devices);
    practice.data() = FakePracticeApi::demo();
    auto detail = navigator->push(RouteGet::lessonDetailPage, {{QStringLiteral("lessonId"), id}});
    if (which == QLatin1String("pick")) {
        Member ticked(QStringLiteral("locked"));
        // Takes the id of the first demo student, so that the ticked entry stands for someone in
        // the practice's list.
        ticked.id = practice.data().students.at(0).toObject().value(u"id").toString();
        auto picked = StudentPicker::pick(&window, StudentPicker::Mode::several, {ticked});
        if (args.contains(QStringLiteral("keys"))) {
            // Leaves the picker a second to open, as the list is looked up by name and must exist
            // by then.
            QTimer::singleShot(1000, &window, [&window] {
                window.activateWindow();
                window.findChild<QWidget *>(QStringLiteral("memberList"))->setFocus(Qt::TabFocusReason);
            });
            // After the window took the focus, which would hide the ring again.
            QTimer::singleShot(1500, &window, [&window] {
                auto *list = window.findChild<QWidget *>(QStringLiteral("memberList"));
                list->setFocus(Qt::TabFocusReason);
                for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Space, Qt::Key_Down}) {
                    // Can live on the stack because sendEvent() delivers it before returning. The
                    // keys go straight to the list, in order: down, space, down.
                    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
                    QApplication::sendEvent(list, &press);
                }
            });
        }
        return app.exec();
    }
    // Gives the detail time to open and load its students. Without a panel showing the detail
    // page, nothing is opened.
    QTimer::singleShot(600, &window, [&window] {
        if (auto *panel = window.findChild<DesktopSidePanel *>())
            if (auto *page = qobject_cast<LessonDetailPage *>(panel->page()))
                page->showLessonStudentDetail(0);
    });
    return app.exec();
}

KESTROVA_TEST_CUSTOM_MAIN(lessonStudentSheetDemo)
