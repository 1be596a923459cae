// Shows the home window over an in-process test service with today's group lesson opened in
// the lesson detail and its finish page over it, for looking at it by hand and taking
// screenshots:
//   tests_ui finish_lesson_demo [dark] [narrow] [view] [absent] [reason] [hours]
// view: a finished lesson's settlement; absent: one student marked absent with a reason;
// reason, hours: the absence reason dialog or the hours dialog open over the page.
#include "test_registry.h"
#include "lesson_demo_home.h"
#include "ui/app/app_startup.h"
#include "ui/dialog/select_un_sign_reason_dialog.h"
#include "ui/lesson/finish_lesson/finish_lesson_logic.h"
#include "ui/lesson/finish_lesson/finish_lesson_page.h"
#include "ui/lesson/finish_lesson/hours_input_dialog.h"
#include "ui/lesson/lesson_detail/lesson_detail_logic.h"
#include "ui/lesson/lesson_detail/lesson_detail_page.h"
#include "ui/routers/desktop_side_panel.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

namespace {
QString addGroupLesson(LessonService &demo, bool finished)
{
    const QDate today = QDate::currentDate();
    FakeMemberApi::Subscription monthly;
    monthly.memberId = QStringLiteral("6");
    monthly.startDate = today.addDays(-10);
    monthly.endDate = today.addDays(20);
    monthly.limitType = 2;
    monthly.limitCount = 2;
    demo.members->addSubscription(monthly);
    QJsonObject lesson = FakeLessonApi::single(QDateTime(today, QTime(10, 30)), 60, QStringLiteral("钢琴小组课"));
    if (finished)
        lesson.insert(QStringLiteral("states"), 1);
    const QString id = demo.add(lesson);
    demo.enrol(id, {QStringLiteral("1"), QStringLiteral("王小明"), 0xFF4CAF50, 20, 6}, finished, 1.5);
    demo.enrol(id, {QStringLiteral("3"), QStringLiteral("张子涵"), 0xFF3D4FB5, 12, 9.5}, finished, 1.5);
    demo.enrol(id, {QStringLiteral("6"), QStringLiteral("刘浩然"), 0xFF009664, 10, 0}, finished, 1.5);
    return id;
}

template <class T>
T *panelPage(QWidget &window)
{
    const auto panels = window.findChildren<DesktopSidePanel *>();
    for (DesktopSidePanel *panel : panels)
        if (auto *page = qobject_cast<T *>(panel->page()))
            return page;
    return nullptr;
}
} // namespace

int finishLessonDemo(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    AppStartup::prepareLook(app);
    AppTheme::apply(app, args.contains(QStringLiteral("dark")));
    const bool view = args.contains(QStringLiteral("view"));

    LessonDemoHome demo;
    const QString lessonId = addGroupLesson(demo, view);
    demo.show(args);
    MainWindow &window = demo.window;
    Navigator *navigator = demo.navigator;

    // As a tap on the lesson and then on its finish button would.
    QTimer::singleShot(1200, &window, [navigator, lessonId] {
        navigator->push(RouteGet::lessonDetailPage, {{QStringLiteral("lessonId"), lessonId}});
    });
    QTimer::singleShot(2400, &window, [&window, navigator, view, lessonId, &args] {
        auto *detail = panelPage<LessonDetailPage>(window);
        if (!detail)
            return;
        if (view) {
            auto records = std::make_shared<QList<LessonMemberStateEntity>>(
                detail->logic()->memberStates().value_or(QList<LessonMemberStateEntity>()));
            navigator->push(RouteGet::finishLessonPage,
                            {{QStringLiteral("lessonId"), lessonId},
                             {QStringLiteral("lessonMemberStateEntities"), QVariant::fromValue(records)},
                             {QStringLiteral("isFinish"), true}});
        } else if (auto *finish = detail->findChild<QPushButton *>(QStringLiteral("lessonFinish"))) {
            finish->click();
        }
        QTimer::singleShot(800, &window, [&window, &args] {
            auto *page = panelPage<FinishLessonPage>(window);
            if (page && args.contains(QStringLiteral("reason")))
                SelectUnSignReasonDialog::show(page, QStringLiteral("其他"));
            if (page && args.contains(QStringLiteral("hours")))
                HoursInputDialog::show(page, QStringLiteral("1.25"));
        });
        if (args.contains(QStringLiteral("absent"))) {
            QTimer::singleShot(800, &window, [&window] {
                if (auto *page = panelPage<FinishLessonPage>(window)) {
                    page->logic()->onChangeItemValue(1, false);
                    page->logic()->setReason(1, QStringLiteral("旷课"));
                }
            });
        }
    });
    return app.exec();
}

KESTROVA_TEST_CUSTOM_MAIN(finishLessonDemo)
