// Opens the lead list over an in-process test service with the demo leads, for looking at it by
// hand and taking screenshots:
//   tests_ui recruit_leads_demo [dark] [editor|new|follow|error]
#include "test_registry.h"
#include "core/service/recruit_api_service.h"
#include "fake_device_api.h"
#include "fake_member_api.h"
#include "fake_recruit_api.h"
#include "recruit_demo_window.h"
#include "test_env.h"
#include "test_service.h"
#include "ui/recruit/recruit_lead_list_logic.h"
#include "ui/recruit/recruit_lead_list_page.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_typography.h"

#include <QApplication>
#include <QDateTime>
#include <QScreen>
#include <QTimer>

// Seeds a local service with the demo leads and one crowded lead, signs in and shows the lead list
// until the window is closed. The crowded lead is put straight into the fake, but its follow
// records go through the app's own RecruitApiService, so they have to wait until the sign-in has
// set the address and the token. A list failure is scripted before the page exists. A timer then
// opens the sheet named on the command line, if one is.
int recruitLeadsDemo(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    AppTypography::install(app, QStringLiteral("zh"));
    AppTheme::apply(app, args.contains(QStringLiteral("dark")));

    TestService service;
    service.start();
    FakeDeviceApi devices(service);
    FakeMemberApi members(service, devices);
    FakeRecruitApi recruit(service, devices);
    // The fake gets a plain pointer. Locals are destroyed in reverse order, so the store, declared
    // earlier, outlives the fake that points to it.
    recruit.setMembers(&members);
    recruit.addDemo();
    const QString busy = recruit.addLead({{QStringLiteral("name"), QStringLiteral("欧阳明轩的妈妈（想了解周末小班和暑期集训的安排）")},
                     {QStringLiteral("phone"), QStringLiteral("13912345678")},
                     {QStringLiteral("grade"), QStringLiteral("三年级")},
                     {QStringLiteral("subject"), QStringLiteral("钢琴")},
                     {QStringLiteral("intendedTime"), QStringLiteral("周六上午或周日下午")},
                     {QStringLiteral("remark"), QStringLiteral("孩子学过一年电子琴，家长希望先试听再决定；对价格比较敏感，需要介绍优惠活动和课时包的区别。")},
                     {QStringLiteral("nextFollowDate"), QDateTime::currentDateTime().addDays(2).toMSecsSinceEpoch()},
                     {QStringLiteral("referrerName"), QStringLiteral("推广员小周")},
                     {QStringLiteral("source"), 1},
                     {QStringLiteral("status"), 5}});
    auto storage = recruitDemoSignIn(service, devices);
    RecruitApiService &api = RecruitApiService::instance();
    TestEnv::await(api.addLeadFollowRecord(busy, QStringLiteral("已电话沟通，家长计划周末带孩子试听"), 4,
                                           QDateTime::currentDateTime().addDays(2)));
    TestEnv::await(api.addLeadFollowRecord(busy, QStringLiteral("状态更新为：已预约试听"), 5, std::nullopt));
    if (args.contains(QStringLiteral("error")))
        service.script(RecruitApiService::leadListPath, TestService::failure(500, QStringLiteral("线索服务维护中，请稍后再试")));

    QWidget window;
    window.setGeometry(app.primaryScreen()->geometry());
    Navigator *navigator = recruitDemoNavigator(window);
    auto *page = new RecruitLeadListPage;
    navigator->pushPage(page);
    // The page is the timer's context, so the callback is dropped if the page is destroyed first.
    // The delay gives the first load time to finish.
    QTimer::singleShot(600, page, [page, args] {
        const QList<RecruitLead> leads = page->logic()->leads();
        if (leads.isEmpty())
            return;
        // One sheet at most: "editor" comes before "new", and "new" before "follow". With an empty
        // list none of them opens, not even the blank editor.
        if (args.contains(QStringLiteral("editor")))
            page->showLeadEditor(leads.first());
        else if (args.contains(QStringLiteral("new")))
            page->showLeadEditor();
        else if (args.contains(QStringLiteral("follow")))
            page->showFollowHistory(leads.first());
    });
    return app.exec();
}

KESTROVA_TEST_CUSTOM_MAIN(recruitLeadsDemo)
