// Shows the lesson detail over the home window with an in-process test service, then one of
// the editing screens, for looking at them by hand and taking screenshots:
//   lesson_edit_demo detail|picker|manager|editor|edit|edit-series|edit-all [dark] [narrow]
#include "core/app/clock.h"
#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/http/request_client.h"
#include "core/service/new_lesson_date_source.h"
#include "core/service/storage_service.h"
#include "core/service/user_state_service.h"
#include "core/util/lesson_tag_utils.h"
#include "fake_account_api.h"
#include "fake_device_api.h"
#include "fake_lesson_api.h"
#include "fake_practice_api.h"
#include "test_env.h"
#include "test_service.h"
#include "ui/app/app_startup.h"
#include "ui/app/main_window.h"
#include "ui/dialog/lesson_tag_editor.h"
#include "ui/dialog/lesson_tag_manager.h"
#include "ui/home/home_page.h"
#include "ui/lesson/lesson_detail/lesson_detail_logic.h"
#include "ui/lesson/update_lesson/update_lesson_logic.h"
#include "ui/routers/app_routes.h"
#include "ui/routers/navigator.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/toast_overlay.h"

#include <QApplication>
#include <QTimer>

namespace {
// A weekly rule on the day's weekday.
QString weekdayRule(const QDate &day)
{
    static const char *codes[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};
    return QStringLiteral("FREQ=WEEKLY;INTERVAL=1;BYDAY=") + QLatin1String(codes[day.dayOfWeek() - 1]);
}
} // namespace


int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString which = args.value(1, QStringLiteral("detail"));
    AppStartup::prepareLook(app);
    AppTheme::apply(app, args.contains(QStringLiteral("dark")));

    TestService service;
    if (!service.start())
        return 1;
    FakeDeviceApi devices(service);
    FakeAccountApi account(service, devices);
    FakePracticeApi practice(service, devices);
    practice.data() = FakePracticeApi::demo();
    FakeLessonApi timetable(service, devices);
    const QDate today = QDate::currentDate();
    const QDateTime first(today.addDays(-14), QTime(18, 0));
    QJsonObject series = FakeLessonApi::series(first, 60, weekdayRule(today), QStringLiteral("英语口语"));
    series.insert(QStringLiteral("tags"), QStringLiteral("安:#2563EB:#FFFFFF:,:#EA580C:#FFFFFF:fire"));
    const QString seriesId = timetable.addLesson(timetable.defaultScheduleId(), series);
    timetable.addMemberState(seriesId, FakeLessonApi::memberState(QStringLiteral("5"), QStringLiteral("Emily Zhao"), 0xFF8B1FA9));
    QJsonObject single = FakeLessonApi::single(QDateTime(today, QTime(9, 0)), 50, QStringLiteral("王小明 钢琴"));
    const QString singleId = timetable.addLesson(timetable.defaultScheduleId(), single);
    RequestClient::instance().setBaseAddressForTesting(service.baseUrl());

    auto storage = TestEnv::putFreshStorage();
    const QString token = devices.addSession(QStringLiteral("本机"), QStringLiteral("linux"), 0);
    TestEnv::await(storage->setString(FramePrefs::userToken, token));
    auto &locator = ServiceLocator::instance();
    locator.put(std::make_shared<NewLessonDateSource>());
    locator.put(std::make_shared<UserStateService>(*storage, Clock::system()));

    MainWindow window;
    auto *navigator = new Navigator(RouteGet::getPages(), window.pageStack(), &window);
    locator.put<RouteNavigator>(std::shared_ptr<RouteNavigator>(navigator, [](RouteNavigator *) {}));
    ToastOverlay::install(&window);
    navigator->replaceAllWith(new HomePage(Clock::system()));
    window.resize(args.contains(QStringLiteral("narrow")) ? QSize(960, 640) : QSize(1280, 800));
    window.show();

    const bool onSeries = which != QLatin1String("edit") && which != QLatin1String("detail-single");
    QVariantMap detailArgs{{QStringLiteral("lessonId"), onSeries ? seriesId : singleId}};
    if (onSeries)
        detailArgs.insert(QStringLiteral("selectedDateTime"), QDateTime(today, first.time()));
    QTimer::singleShot(800, &window, [navigator, detailArgs] {
        navigator->push(RouteGet::lessonDetailPage, detailArgs);
    });
    QTimer::singleShot(2000, &window, [which] {
        LessonDetailLogic *detail = locate<LessonDetailLogic>();
        if (!detail)
            return;
        if (which == QLatin1String("picker"))
            detail->showLessonTagPicker();
        else if (which == QLatin1String("manager"))
            LessonTagManager::open();
        else if (which == QLatin1String("editor"))
            LessonTagEditor::open(LessonTagUtils::defaultTags().value(2));
        else if (which.startsWith(QLatin1String("edit")))
            detail->modifyLessonBaseInfo();
    });
    if (which == QLatin1String("edit-all")) {
        QTimer::singleShot(3000, &window, [] {
            if (UpdateLessonLogic *edit = locate<UpdateLessonLogic>())
                edit->changeScope(Scope::series);
        });
    }
    const int code = app.exec();
    locator.clear();
    return code;
}
