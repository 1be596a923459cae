/*
 * Builds the table that ties route names to the functions creating their pages. getPages() only
 * registers these factories; a factory runs later, when the navigator opens its route, and returns
 * a new page that the navigator places in its stack or in a side panel. The sidePanel flag asks
 * for the panel. Code that needs the navigator or a controller looks it up when it runs, so the
 * table can be built before the navigator that takes it over.
 */
#include "ui/routers/app_routes.h"

#include "core/ad/ad_manager.h"
#include "core/ad/ad_utils.h"
#include "core/app/service_locator.h"
#include "ui/agreement/agreement_page.h"
#include "core/app/clock.h"
#include "ui/app/placeholder_page.h"
#include "ui/booking/booking_list_page.h"
#include "ui/edit_lesson_hour/edit_lesson_hour_page.h"
#include "ui/export/export_lesson_page.h"
#include "ui/edit_note/edit_note_page.h"
#include "ui/lesson/finish_lesson/finish_lesson_page.h"
#include "ui/lesson/lesson_detail/lesson_detail_logic.h"
#include "ui/lesson/lesson_detail/lesson_detail_page.h"
#include "ui/lesson/lesson_note/lesson_note_page.h"
#include "ui/lesson/update_lesson/update_lesson_widget.h"
#include "ui/login/new_login_page.h"
#include "ui/member_lesson_record/member_lesson_record_page.h"
#include "ui/member_upcoming_lesson/member_upcoming_lesson_page.h"
#include "ui/mine/change_mobile_page.h"
#include "ui/mine/new_feedback_page.h"
#include "ui/mine/mine_logic.h"
#include "ui/mine/setting_page.h"
#include "ui/mine/user_info_page.h"
#include "ui/payment_record/payment_record_page.h"
#include "ui/routers/navigator.h"
#include "ui/routers/report_point_middleware.h"
#include "ui/session/session_bootstrap_page.h"
#include "ui/splash/splash_logic.h"
#include "ui/statistics/consume_income_detail_page.h"
#include "ui/statistics/lesson_hour_list_page_widget.h"
#include "ui/statistics/lesson_price_list_page.h"
#include "ui/statistics/statistics_lesson_list_page_widget.h"
#include "ui/statistics/statistics_page.h"
#include "ui/statistics/student_sign_data_page.h"
#include "ui/statistics/subscription_income_page.h"
#include "ui/splash/splash_page.h"

namespace {
// Stands in for a page that cannot be built, titled from the route and its arguments, so that
// opening the route still gives a page and not null.
Page *placeholder(const QString &route, const QVariant &args)
{
    return new PlaceholderPage(PlaceholderPage::titleForRoute(route, args), args);
}
} // namespace

RouteTable RouteGet::getPages()
{
    RouteTable routes;
    routes.add(homePage, [](const QVariant &) { return new SessionBootstrapPage; });
    routes.add(splashPage, [](const QVariant &args) {
        // The logic gets the ad call as a function: showSplashAd() runs when the logic calls it,
        // not while the page is built.
        auto *logic = new SplashLogic([] { return AdManager::instance().showSplashAd(); });
        auto *page = new SplashPage(logic);
        // Connected first: the launch step is recorded before the page moves on.
        for (auto done : {&SplashLogic::closeRequested, &SplashLogic::homeRequested})
            QObject::connect(logic, done, page, [] { AdUtils::setSplashAdShowDateTime(); });
        // Queued: an ad that answers at once asks to leave while this page is still being opened.
        QObject::connect(logic, &SplashLogic::closeRequested, page, [page] { page->close(); },
                         Qt::QueuedConnection);
        // With home already current nothing is replaced, as replaceAll would close that page and
        // build it anew. The page is the context object, so a queued call is dropped if the page
        // is destroyed first.
        QObject::connect(logic, &SplashLogic::homeRequested, page, [] {
            if (Navigator *nav = Navigator::instance(); nav && nav->currentRoute() != homePage)
                nav->replaceAll(homePage);
        }, Qt::QueuedConnection);
        // Started after the connections above, or an answer given during onInit would find nobody
        // listening. The queued ones then run from the event loop, after the navigator has shown
        // the page returned here.
        logic->onInit(args);
        return page;
    });
    routes.add(agreementPage, [](const QVariant &) {
        auto *page = new AgreementPage;
        // Accepting leaves nothing to go back to.
        QObject::connect(page, &AgreementPage::accepted, page, [] {
            // This runs inside the page's own signal. The navigator removes old pages with
            // deleteLater, so the page outlives the call that replaces it.
            if (Navigator *nav = Navigator::instance())
                nav->replaceAll(homePage);
        });
        return page;
    });
    // Routes without a constant in RouteGet are spelled out here, and a caller must use the same
    // text; some begin with a small letter, others with a capital.
    routes.add(QStringLiteral("/setting"), [](const QVariant &) -> Page * { return new SettingPage; });
    // The QVariant is handed on as it came and the page unpacks it: Navigator::push() brings a map
    // in it, while pushWith() can bring another kind of value.
    routes.add(QStringLiteral("/StatisticsConsumeIncomeDetail"),
               [](const QVariant &args) { return new ConsumeIncomeDetailPage(args); });
    routes.add(QStringLiteral("/SubscriptionIncomePage"),
               [](const QVariant &args) { return new SubscriptionIncomePage(args); });
    routes.add(QStringLiteral("/statisticsLessonListPageWidget"),
               [](const QVariant &args) { return new StatisticsLessonListPageWidget(args, Clock::system()); });
    routes.add(QStringLiteral("/statisticsLessonHourList"),
               [](const QVariant &args) { return new LessonHourListPageWidget(args); });
    routes.add(QStringLiteral("/statisticsLessonPriceList"),
               [](const QVariant &args) { return new LessonPriceListPage(args); });
    routes.add(QStringLiteral("/StudentSignDataPage"),
               [](const QVariant &args) { return new StudentSignDataPage(args); });
    routes.add(QStringLiteral("/statisticsPage"), [](const QVariant &) { return new StatisticsPage; });
    // The account pages work on the mine tab's registered controller.
    const QString userInfoPage = QStringLiteral("/userInfoPage");
    // The name is captured by copy, since the local is gone by the time the factory runs. The
    // return type is written out because the two branches return different pointer types, which a
    // lambda cannot deduce.
    routes.add(userInfoPage, [userInfoPage](const QVariant &args) -> Page * {
        // Looked up when the route opens, not when the table is built, so the controller need only
        // be registered by then. Without one the placeholder is shown.
        if (auto *mine = locate<MineLogic>())
            return new UserInfoPage(mine);
        return placeholder(userInfoPage, args);
    });
    routes.add(QStringLiteral("/changeMobilePage"), [](const QVariant &) { return new ChangeMobilePage; });
    routes.add(QStringLiteral("/FeedbackPage"), [](const QVariant &) { return new NewFeedbackPage; });
    // Navigator::build asks the middleware for a redirect before this factory runs and hands it
    // the finished page afterwards. Arguments that hold no map reach the page as an empty one.
    routes.add(QStringLiteral("/ExportLessonPage"),
               [](const QVariant &args) { return new ExportLessonPage(args.toMap()); },
               /*sidePanel=*/false, {std::make_shared<const ReportPointMiddleware>()});
    // Opened over the finish page's panel, so it is a panel too; so are the records it opens.
    routes.add(QStringLiteral("/editLessonHourPage"),
               [](const QVariant &args) { return new EditLessonHourPage(args); }, /*sidePanel=*/true);
    routes.add(QStringLiteral("/paymentRecord"),
               [](const QVariant &args) { return new PaymentRecordPage(args); }, /*sidePanel=*/true);
    // A student's lessons open over the student's panel, and open lessons over themselves.
    routes.add(QStringLiteral("/MemberLessonRecordPage"),
               [](const QVariant &args) { return new MemberLessonRecordPage(args.toMap()); }, /*sidePanel=*/true);
    routes.add(QStringLiteral("/MemberUpcomingLessonPage"),
               [](const QVariant &args) { return new MemberUpcomingLessonPage(args.toMap()); }, /*sidePanel=*/true);
    routes.add(QStringLiteral("/BookingListPage"), [](const QVariant &) { return new BookingListPage; });
    // Listed as a full page, but Navigator::show makes it a side panel when a sheet or another
    // panel is open, where a stack page would lie hidden underneath.
    routes.add(newLoginPage, [](const QVariant &) { return new NewLoginPage; });
    // How the panel looks depends on the window: at 1200 wide it takes the right 480, from x =
    // 720, and below 900 it covers the whole window.
    routes.add(lessonDetailPage, [](const QVariant &args) { return new LessonDetailPage(args.toMap()); },
               /*sidePanel=*/true);
    // Opened only from the lesson detail, over its panel.
    routes.add(LessonDetailLogic::updateLessonRoute,
               [](const QVariant &args) { return new UpdateLessonWidget(args.toMap()); }, /*sidePanel=*/true);
    // Over the lesson detail's panel, which opens it.
    routes.add(finishLessonPage, [](const QVariant &args) { return new FinishLessonPage(args.toMap()); },
               /*sidePanel=*/true);
    // Opened over the lesson detail's panel, so it is a panel of its own.
    routes.add(lessonNotePage,
               [](const QVariant &args) { return new LessonNotePage(args.toMap()); }, /*sidePanel=*/true);
    // Without the panel flag this fills the stack when opened from a full page, and becomes a
    // panel only over an open panel or sheet.
    routes.add(editNotePage, [](const QVariant &args) { return new EditNotePage(args); });
    // The home factory ignores its arguments, so it can be built whatever was passed along.
    routes.setFallback(homePage);
    return routes;
}
