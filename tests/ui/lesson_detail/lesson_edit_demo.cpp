// Shows the lesson detail over the home window with an in-process test service, then one of
// the editing screens, for looking at them by hand and taking screenshots:
//   tests_ui lesson_edit_demo detail|picker|manager|editor|edit|edit-series|edit-all [dark] [narrow]
#include "test_registry.h"
#include "core/util/lesson_tag_utils.h"
#include "lesson_demo_home.h"
#include "ui/app/app_startup.h"
#include "ui/dialog/lesson_tag_editor.h"
#include "ui/dialog/lesson_tag_manager.h"
#include "ui/lesson/lesson_detail/lesson_detail_logic.h"
#include "ui/lesson/update_lesson/update_lesson_logic.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QTimer>

namespace {
// A weekly rule on the day's weekday.
QString weekdayRule(const QDate &day)
{
    // Monday comes first because QDate::dayOfWeek() runs from 1 for Monday to 7 for Sunday: a
    // Wednesday gives 3, index 2, "WE". The day must be valid, as an invalid one gives 0.
    static const char *codes[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};
    return QStringLiteral("FREQ=WEEKLY;INTERVAL=1;BYDAY=") + QLatin1String(codes[day.dayOfWeek() - 1]);
}
} // namespace

// Sets up the data, then lets timers play the user's steps once the event loop runs: the detail at
// 800 ms, the asked screen at 2000 ms, the wider scope at 3000 ms. Each step needs the page opened
// by the one before, so the delays must keep this order.
int lessonEditDemo(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString which = args.value(1, QStringLiteral("detail"));
    AppStartup::prepareLook(app);
    AppTheme::apply(app, args.contains(QStringLiteral("dark")));

    LessonDemoHome demo;
    const QDate today = QDate::currentDate();
    // Two whole weeks back falls on today's weekday, so the weekly rule gives occurrences 14 and 7
    // days ago and today.
    const QDateTime first(today.addDays(-14), QTime(18, 0));
    QJsonObject series = FakeLessonApi::series(first, 60, weekdayRule(today), QStringLiteral("英语口语"));
    series.insert(QStringLiteral("tags"), QStringLiteral("安:#2563EB:#FFFFFF:,:#EA580C:#FFFFFF:fire"));
    const QString seriesId = demo.add(series);
    demo.lessons->addMemberState(seriesId, FakeLessonApi::memberState(QStringLiteral("5"), QStringLiteral("Emily Zhao"), 0xFF8B1FA9));
    const QString singleId = demo.add(FakeLessonApi::single(QDateTime(today, QTime(9, 0)), 50, QStringLiteral("王小明 钢琴")));
    demo.show(args);
    MainWindow &window = demo.window;
    Navigator *navigator = demo.navigator;

    // Besides the cases in the usage line, "detail-single" shows the single lesson without opening
    // an editor.
    const bool onSeries = which != QLatin1String("edit") && which != QLatin1String("detail-single");
    QVariantMap detailArgs{{QStringLiteral("lessonId"), onSeries ? seriesId : singleId}};
    // The id names the whole series; the start time picks today's occurrence at 18:00.
    if (onSeries)
        detailArgs.insert(QStringLiteral("selectedDateTime"), QDateTime(today, first.time()));
    QTimer::singleShot(800, &window, [navigator, detailArgs] {
        navigator->push(RouteGet::lessonDetailPage, detailArgs);
    });
    QTimer::singleShot(2000, &window, [which] {
        LessonDetailLogic *detail = locate<LessonDetailLogic>();
        if (!detail)
            return;
        // "editor" must be tested before the "edit" prefix, which it also matches. "detail"
        // matches no branch and leaves the detail as it is.
        if (which == QLatin1String("picker"))
            detail->showLessonTagPicker();
        else if (which == QLatin1String("manager"))
            LessonTagManager::open();
        else if (which == QLatin1String("editor"))
            LessonTagEditor::open(LessonTagUtils::defaultTags().value(2));
        else if (which.startsWith(QLatin1String("edit")))
            detail->modifyLessonBaseInfo();
    });
    // The edit logic can be located only after the form was opened by the timer above.
    if (which == QLatin1String("edit-all")) {
        QTimer::singleShot(3000, &window, [] {
            if (UpdateLessonLogic *edit = locate<UpdateLessonLogic>())
                edit->changeScope(Scope::series);
        });
    }
    return app.exec();
}

KESTROVA_TEST_CUSTOM_MAIN(lessonEditDemo)
