// Opens the recruiting home over an in-process test service with the demo activities and
// leads, for looking at it by hand and taking screenshots:
//   tests_ui recruit_home_demo [dark] [prompt|tutorial|error|sheet]
#include "test_registry.h"
#include "core/app/recruit_prefs.h"
#include "core/service/recruit_api_service.h"
#include "fake_device_api.h"
#include "fake_recruit_api.h"
#include "recruit_demo_window.h"
#include "test_env.h"
#include "test_service.h"
#include "ui/recruit/recruit_activity_cover.h"
#include "ui/recruit/recruit_home_page.h"
#include "ui/recruit/recruit_tutorial_page.h"
#include "ui/recruit/recruit_ui.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_typography.h"

#include <QApplication>
#include <QScreen>
#include <QVBoxLayout>

// Builds the app's fonts and theme, a local service with fake data, a signed-in storage and a
// window whose navigator holds the recruiting home page, then runs the event loop. The sign-in
// comes before the first page is pushed, since it sets the address and the token. Words on the
// command line change the stored state, script a failure or put something more on top of the home
// page. The service, the fakes and the window are locals, so they last until exec() returns.
int recruitHomeDemo(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    AppTypography::install(app, QStringLiteral("zh"));
    AppTheme::apply(app, args.contains(QStringLiteral("dark")));

    TestService service;
    service.start();
    FakeDeviceApi devices(service);
    FakeRecruitApi recruit(service, devices);
    recruit.addDemo();
    auto storage = recruitDemoSignIn(service, devices);
    // Stored inverted: "prompt" writes false, as if the tutorial prompt had not been shown yet,
    // and without it the flag is true. It is written before the home page is created.
    TestEnv::await(storage->setBool(RecruitPrefs::tutorialPromptShown, !args.contains(QStringLiteral("prompt"))));
    if (args.contains(QStringLiteral("error")))
        service.script(RecruitApiService::leadListPath, TestService::failure(500, QStringLiteral("线索服务维护中，请稍后再试")));

    QWidget window;
    window.setGeometry(app.primaryScreen()->geometry());
    Navigator *navigator = recruitDemoNavigator(window);
    navigator->pushPage(new RecruitHomePage);
    if (args.contains(QStringLiteral("tutorial")))
        navigator->pushPage(new RecruitTutorialPage);
    if (args.contains(QStringLiteral("sheet"))) {
        // The lead editor's sheet, holding the covers of the eight templates.
        showRecruitAdaptiveModal(
            navigator->currentPage(),
            [](ModalSheet *) {
                auto *content = new QWidget;
                auto *grid = new QVBoxLayout(content);
                grid->setContentsMargins(16, 16, 16, 16);
                for (const RecruitCoverTemplate &look : RecruitUi::coverTemplates()) {
                    RecruitActivity activity;
                    activity.coverTemplate = look.id;
                    activity.title = look.label + QStringLiteral("体验课：一个足够长的名字用来检查两行和省略号的效果");
                    // The last argument is false for "music" alone, so that both settings can be
                    // compared in one sheet.
                    grid->addWidget(new RecruitActivityCover(activity, 64, 12, look.id != QLatin1String("music")));
                }
                return content;
            },
            RecruitModalOptions{760, 640, Qt::white, 16.0, true});
    }
    return app.exec();
}

KESTROVA_TEST_CUSTOM_MAIN(recruitHomeDemo)
