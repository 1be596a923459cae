// Opens an activity's promoters, or the teacher page, over an in-process test service with the
// demo data, for looking at them by hand; "shot=FILE" saves the window after two seconds and quits:
//   tests_ui recruit_promoter_demo [dark] [profile] [editor] [size=WxH] [shot=FILE]
#include "test_registry.h"
#include "core/service/recruit_api_service.h"
#include "fake_device_api.h"
#include "fake_recruit_api.h"
#include "recruit_demo_window.h"
#include "test_env.h"
#include "test_service.h"
#include "ui/recruit/recruit_promoter_editor.h"
#include "ui/recruit/recruit_promoter_page.h"
#include "ui/recruit/recruit_teacher_profile_page.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_typography.h"

#include <QApplication>
#include <QTimer>

// Seeds a local service with demo activities and three media items, signs in and shows either the
// teacher page or the promoters of one activity. The activity is loaded through the app's own
// service, so that happens only after the sign-in. "editor" counts only without "profile", as it
// belongs to the promoter page. The timers use the window as their context and start to fire once
// exec() runs.
int recruitPromoterDemo(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    AppTypography::install(app, QStringLiteral("zh"));
    AppTheme::apply(app, args.contains(QStringLiteral("dark")));
    QSize size(1280, 800);
    QString shot;
    for (const QString &arg : args) {
        // For "size=900x600" the width is what stands before the "x" in "900x600". The height may
        // split the whole argument, because "size=" has no "x" of its own.
        if (arg.startsWith(QLatin1String("size=")))
            size = QSize(arg.mid(5).section(QLatin1Char('x'), 0, 0).toInt(), arg.section(QLatin1Char('x'), 1).toInt());
        if (arg.startsWith(QLatin1String("shot=")))
            shot = arg.mid(5);
    }

    TestService service;
    service.start();
    FakeDeviceApi devices(service);
    FakeRecruitApi recruit(service, devices);
    recruit.addDemo();
    recruit.profile().insert(u"mediaConsent", 1);
    recruit.addMedia({{QStringLiteral("mediaType"), 0}, {QStringLiteral("mediaUrl"), recruit.fileUrl(QStringLiteral("m1"))},
                      {QStringLiteral("auditStatus"), 1}});
    // The three items have audit status 1, 0 and 2 in turn, and this one has no address.
    recruit.addMedia({{QStringLiteral("mediaType"), 1}, {QStringLiteral("durationSeconds"), 45},
                      {QStringLiteral("auditStatus"), 0}});
    recruit.addMedia({{QStringLiteral("mediaType"), 0}, {QStringLiteral("mediaUrl"), QString(service.baseUrl() + QStringLiteral("missing"))},
                      {QStringLiteral("auditStatus"), 2}});
    auto storage = recruitDemoSignIn(service, devices);

    QWidget window;
    window.resize(size);
    Navigator *navigator = recruitDemoNavigator(window);
    if (args.contains(QStringLiteral("profile"))) {
        navigator->pushPage(new RecruitTeacherProfilePage);
    } else {
        // The page takes a loaded activity, so the list is awaited here. last() needs a list that
        // is not empty, which the demo data provides.
        const QList<RecruitActivitySummary> all = TestEnv::await(RecruitApiService::instance().loadActivities());
        navigator->pushPage(new RecruitPromoterPage(all.last().activity));
        if (args.contains(QStringLiteral("editor")))
            QTimer::singleShot(500, &window, [navigator] {
                RecruitPromoterEditor::show(navigator->currentPage(), std::nullopt, std::nullopt);
            });
    }
    // The editor opens after 500 ms, so at two seconds it can be in the picture.
    if (!shot.isEmpty())
        QTimer::singleShot(2000, &window, [&window, shot] {
            window.grab().save(shot);
            QApplication::quit();
        });
    return app.exec();
}

KESTROVA_TEST_CUSTOM_MAIN(recruitPromoterDemo)
