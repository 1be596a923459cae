// Shows a lesson's detail with one student's sheet open, over the loopback service, for
// looking at it by hand:
//   lesson_student_sheet_demo plan|hours|absent|signed [dark]
#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/http/request_client.h"
#include "core/service/new_lesson_date_source.h"
#include "core/service/storage_service.h"
#include "fake_device_api.h"
#include "fake_lesson_api.h"
#include "fake_member_api.h"
#include "test_env.h"
#include "test_service.h"
#include "ui/lesson/lesson_detail/lesson_detail_logic.h"
#include "ui/lesson/lesson_detail/lesson_detail_page.h"
#include "ui/routers/app_routes.h"
#include "ui/routers/desktop_side_panel.h"
#include "ui/routers/navigator.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/toast_overlay.h"

#include <QApplication>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString which = args.value(1, QStringLiteral("plan"));
    AppTypography::install(app, QStringLiteral("zh"));
    AppTheme::apply(app, args.contains(QStringLiteral("dark")));

    TestService service;
    if (!service.start())
        return 1;
    FakeDeviceApi devices(service);
    FakeLessonApi lessons(service, devices);
    FakeMemberApi members(service, devices);
    lessons.setMembers(&members);
    RequestClient::instance().setBaseAddressForTesting(service.baseUrl());
    auto storage = TestEnv::putFreshStorage();
    TestEnv::await(storage->setString(FramePrefs::userToken,
                                      devices.addSession(QStringLiteral("本机"), QStringLiteral("linux"), 0)));
    ServiceLocator::instance().put(std::make_shared<NewLessonDateSource>());

    const QDate today = QDate::currentDate();
    members.addStudent({QStringLiteral("m1"), QStringLiteral("王小明"), 0xFF4CAF50, 20, 6});
    FakeMemberApi::Subscription weekly;
    weekly.memberId = QStringLiteral("m1");
    weekly.startDate = today.addDays(-20);
    weekly.endDate = today.addDays(12);
    weekly.limitType = 2;
    weekly.limitCount = 5;
    weekly.uses = {today, today, today, today};
    if (which == QLatin1String("plan"))
        members.addSubscription(weekly);
    const bool finished = which == QLatin1String("absent") || which == QLatin1String("signed");
    QJsonObject lesson = FakeLessonApi::single(QDateTime(today, QTime(15, 0)), 90, QStringLiteral("钢琴小组课"));
    lesson.insert(QStringLiteral("states"), finished ? 1 : 0);
    const QString id = lessons.addLesson(lessons.defaultScheduleId(), lesson);
    QJsonObject state = FakeLessonApi::memberState(QStringLiteral("m1"), QStringLiteral("王小明"), 0xFF4CAF50,
                                                   which == QLatin1String("signed"), 1.5);
    if (which == QLatin1String("absent"))
        state.insert(QStringLiteral("reason"), QStringLiteral("旷课"));
    lessons.addMemberState(id, state);
    lessons.addMemberState(id, FakeLessonApi::memberState(QStringLiteral("m2"), QStringLiteral("李思琪"), 0xFFE47C73));

    QWidget window;
    auto *stack = new QStackedWidget(&window);
    auto *navigator = new Navigator(RouteGet::getPages(), stack, &window);
    ServiceLocator::instance().put<RouteNavigator>(std::shared_ptr<RouteNavigator>(navigator, [](RouteNavigator *) {}));
    new ToastOverlay(&window);
    window.setGeometry(app.primaryScreen()->geometry());
    stack->resize(window.size());
    window.show();
    auto detail = navigator->push(RouteGet::lessonDetailPage, {{QStringLiteral("lessonId"), id}});
    QTimer::singleShot(600, &window, [&window] {
        if (auto *panel = window.findChild<DesktopSidePanel *>())
            if (auto *page = qobject_cast<LessonDetailPage *>(panel->page()))
                page->showLessonStudentDetail(0);
    });
    return app.exec();
}
