// The about page against the loopback service's version check: the version and rows, the
// update offer, the contact action in this build's flavour, the legal pages and the hidden
// taps that open the A/B page.
#include "test_registry.h"
#include "test_env.h"
#include "ui/web/web_engine_view.h"
#include "core/app/app_clipboard.h"
#include "core/app/clock.h"
#include "core/app/constants.h"
#include "core/app/deployment_settings.h"
#include "core/app/environment_config.h"
#include "core/app/flavor.h"
#include "core/app/link_opener.h"
#include "core/app/route_navigator.h"
#include "core/service/ab_test_service.h"
#include "core/service/server_config_prefs.h"
#include "fake_config_api.h"
#include "session_fixture.h"
#include "ui/app/main_window.h"
#include "ui/debug/ab_test_config_page.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/mine/about_us_page.h"
#include "ui/mine/mine_menu_row.h"
#include "ui/routers/navigator.h"
#include "ui/web/web_view_page.h"
#include "ui/widgets/tap_area.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <QUrlQuery>

namespace {
// Keys both the test service's request count and its scripted failures, so one spelling serves the
// test that counts checks and the one that makes the check fail.
const QString aboutCheckPath = QStringLiteral("checkVersion");

// Builds a version reply whose code is compared with the build number set in init. With build 120,
// a code of 121 is an offer and a code of 120 is not. The msg text is what the upgrade sheet
// shows.
QJsonObject aboutOffer(int code)
{
    return QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("channel"), QStringLiteral("all")},
                       {QStringLiteral("msg"), QStringLiteral("修复若干问题")}};
}
} // namespace

// Every test gets its own services, window and navigator from init. The link and clipboard
// handlers installed there capture this object and write to opened and copied, so a test clicks a
// row and then reads those lists beside the overlay's events.
class TestAboutUsPage : public QObject {
    Q_OBJECT

    std::unique_ptr<SessionFixture> f;
    std::unique_ptr<FakeConfigApi> config;
    std::unique_ptr<MainWindow> window;
    // Set anew by init and never deleted by this class. The service locator holds the same pointer
    // without owning it.
    Navigator *navigator = nullptr;
    // Stands still until a test advances it, so tap gaps are exact and no test has to sleep. It is
    // not set back between tests; rely on differences in time, not on the starting value.
    FixedClock clock{1'700'000'000'000};
    QList<QUrl> opened;
    QStringList copied;
    // Schemes for which this computer is said to have a program. It is empty after init, so a test
    // that wants a link to open has to fill it.
    QStringList openable;

    // The page once its version and update check have been read.
    AboutUsPage *openPage()
    {
        // The version check runs as the page opens, so anything that shapes its reply (the version
        // data, a scripted failure, the stored ignored build) has to be in place before this call.
        navigator->pushPage(new AboutUsPage(clock));
        auto *page = qobject_cast<AboutUsPage *>(navigator->currentPage());
        // Null stands for a wrong page on top as well as for a timeout. QVERIFY returns without a
        // value and can't be used in this function, so callers check the result themselves.
        if (page && !QTest::qWaitFor([page] { return page->isVersionInfoLoaded(); }, TestEnv::stateWaitMs))
            return nullptr;
        return page;
    }
    void click(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }
    // Reads the title from whichever page is on top, so after a click it also tells which page
    // opened. A page without that label gives an empty string.
    QString currentTitle() const
    {
        auto *title = navigator->currentPage()->findChild<QLabel *>(QStringLiteral("appBarTitle"));
        return title ? title->text() : QString();
    }
    // Searches the whole window rather than the current page, and gives null while no sheet is up.
    ModalSheet *openSheet() const { return window->findChild<ModalSheet *>(); }

private Q_SLOTS:
    // The legal pages open without their engine: the address is checked, nothing fetched.
    void initTestCase() { WebEngineView::setModuleForTesting(QStringLiteral("no-web-engine")); }
    void init()
    {
        // The fixture comes first: the fake config interface is built on its service and the A/B
        // service on its storage.
        f = std::make_unique<SessionFixture>();
        config = std::make_unique<FakeConfigApi>(*f->service);
        ServiceLocator::instance().put(std::make_shared<AbTestService>(*f->storage));
        // Fixed version and build, so the label reads 3.2.1 and offers are measured against 120
        // whatever the test program's own version is.
        EnvironmentConfig::setAppVersionForTesting(QStringLiteral("3.2.1"));
        EnvironmentConfig::setBuildNumberForTesting(QStringLiteral("120"));
        window = std::make_unique<MainWindow>();
        window->resize(960, 640);
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        RouteTable routes;
        routes.add(QStringLiteral("/home"), [](const QVariant &) { return new Page; });
        navigator = new Navigator(routes, window->pageStack(), window.get());
        navigator->replaceAll(QStringLiteral("/home"));
        // The deleter does nothing, so removing the entry in cleanup can't delete the navigator.
        // That matters because the entry is removed after the window has gone.
        ServiceLocator::instance().put<RouteNavigator>(std::shared_ptr<RouteNavigator>(navigator, [](RouteNavigator *) {}));
        opened.clear();
        copied.clear();
        openable.clear();
        // Records the link and returns true, as for one that opened.
        LinkOpener::setHandlerForTesting([this](const QUrl &url) {
            opened << url;
            return true;
        });
        // Looks at openable on each query, so a test can change the list after init, even between
        // two clicks on the same page.
        LinkOpener::setSchemeHandlerQueryForTesting([this](const QString &scheme) {
            return openable.contains(scheme) ? QStringLiteral("program") : QString();
        });
        AppClipboard::setHandlerForTesting([this](std::unique_ptr<QMimeData> data) { copied << data->text(); });
    }
    void cleanup()
    {
        // The window goes first, while the services its pages may use are still there. The fixture
        // goes last, because the config fake and the A/B service were built on its service and
        // storage.
        window.reset();
        LinkOpener::setHandlerForTesting({});
        LinkOpener::setSchemeHandlerQueryForTesting({});
        AppClipboard::setHandlerForTesting({});
        ServiceLocator::instance().remove<AbTestService>();
        ServiceLocator::instance().remove<RouteNavigator>();
        config.reset();
        f.reset();
    }

    void showsVersionAndRowsOfTheFlavour()
    {
        AboutUsPage *page = openPage();
        QVERIFY(page);
        QCOMPARE(currentTitle(), QStringLiteral("关于我们"));
        QCOMPARE(page->versionLabel()->text(), QStringLiteral("版本号 3.2.1"));
        QStringList titles;
        for (MineMenuRow *row : page->findChildren<MineMenuRow *>())
            titles << row->title();
        // The list is compared as a whole, so the order of the rows is checked along with their
        // titles.
        QStringList expected{QStringLiteral("版本更新"), QStringLiteral("联系我们"), QStringLiteral("用户协议"),
                             QStringLiteral("隐私政策")};
        if (Flavor::isGlobal())
            expected.removeFirst();
        QCOMPARE(titles, expected);
        // The global flavour has no update row and asks nothing.
        QCOMPARE(page->updateRow() != nullptr, Flavor::isChina());
        QCOMPARE(f->service->countOf(aboutCheckPath), Flavor::isChina() ? 1 : 0);
        QVERIFY(f->overlay->events.isEmpty());
    }

    void updateRowFollowsTheOffer_data()
    {
        QTest::addColumn<QJsonValue>("reply");
        QTest::addColumn<int>("ignored");
        QTest::addColumn<bool>("offered");
        // Against build 120, 121 is offered; the same 121 is not once 121 is stored as ignored,
        // and 120 is not newer than itself. An ignored value of 0 means that nothing is stored.
        QTest::newRow("newer build") << QJsonValue(aboutOffer(121)) << 0 << true;
        QTest::newRow("no offer") << QJsonValue(QJsonValue::Null) << 0 << false;
        QTest::newRow("ignored build") << QJsonValue(aboutOffer(121)) << 121 << false;
        QTest::newRow("this build") << QJsonValue(aboutOffer(120)) << 0 << false;
    }
    void updateRowFollowsTheOffer()
    {
        if (Flavor::isGlobal())
            QSKIP("the global flavour offers no updates");
        QFETCH(QJsonValue, reply);
        QFETCH(int, ignored);
        QFETCH(bool, offered);
        config->data().version = reply;
        // Awaited before the page opens, so the stored build is already there when the check reads
        // it.
        if (ignored)
            TestEnv::await(f->storage->setInt(ServerConfigPrefs::ignoreVersion, ignored));
        AboutUsPage *page = openPage();
        QVERIFY(page);
        QCOMPARE(page->updateRow()->badge(), offered ? QStringLiteral("有新版本了") : QString());
        QCOMPARE(page->offeredVersion().has_value(), offered);

        // One row, two outcomes: with an offer the click opens the upgrade sheet and no toast,
        // without one it gives only the toast and no sheet.
        click(page->updateRow());
        if (offered) {
            QTRY_VERIFY(openSheet());
            QCOMPARE(openSheet()->panel()->findChild<QLabel *>(QStringLiteral("upgradeMessage"))->text(),
                     QStringLiteral("修复若干问题"));
            QVERIFY(f->overlay->events.isEmpty());
        } else {
            QTRY_COMPARE(f->overlay->events, QStringList{QStringLiteral("toast:已经是最新版本了")});
            QVERIFY(!openSheet());
        }
    }

    void failedCheckShowsTheHelpersToast()
    {
        if (Flavor::isGlobal())
            QSKIP("the global flavour makes no check");
        // The failure still ends the loading state, which is why openPage returns the page here
        // rather than null.
        f->service->script(aboutCheckPath, TestService::failure(1, QStringLiteral("服务繁忙")));
        AboutUsPage *page = openPage();
        QVERIFY(page);
        QCOMPARE(f->overlay->errors(), QStringList{QStringLiteral("服务繁忙")});
        QCOMPARE(page->updateRow()->badge(), QString());
        click(page->updateRow());
        // A failed check leaves no offer, so the click answers as if the build were current. Only
        // the last event is compared, since the list was not cleared after the failure.
        QTRY_COMPARE(f->overlay->events.last(), QStringLiteral("toast:已经是最新版本了"));
    }

    void fiveQuickTapsOpenTheAbPage()
    {
        AboutUsPage *page = openPage();
        QVERIFY(page);
        // Advances the clock before clicking, so ms is the gap between the previous tap and this
        // one.
        const auto tapAfter = [&](qint64 ms) {
            clock.advance(ms);
            click(page->iconButton());
        };
        tapAfter(0);
        tapAfter(2000); // exactly 2 s still continues
        tapAfter(2000);
        tapAfter(2000);
        QCOMPARE(page->tapCount(), 4);
        tapAfter(2100); // a longer pause starts again
        QCOMPARE(page->tapCount(), 1);
        // Three more taps on top of the 1 left by the restart make 4, one short of opening the
        // page.
        for (int i = 0; i < 3; ++i)
            tapAfter(1000);
        QCOMPARE(page->tapCount(), 4);
        QCOMPARE(navigator->currentPage(), page);
        tapAfter(1000);
        QTRY_VERIFY(qobject_cast<AbTestConfigPage *>(navigator->currentPage()));
        // Opening the page sets the count back. Without that, the tap 500 ms after returning would
        // fall within the 2 s and carry on the old series instead of giving 1.
        QCOMPARE(page->tapCount(), 0);
        navigator->currentPage()->close();
        QTRY_COMPARE(navigator->currentPage(), page);
        tapAfter(500);
        QCOMPARE(page->tapCount(), 1);
    }

    void legalRowsOpenTheLegalPages()
    {
        AboutUsPage *page = openPage();
        QVERIFY(page);
        click(page->agreementRow());
        QTRY_VERIFY(qobject_cast<WebViewPage *>(navigator->currentPage()));
        QCOMPARE(currentTitle(), QStringLiteral("用户协议"));
        navigator->currentPage()->close();
        QTRY_COMPARE(navigator->currentPage(), page);
        click(page->privacyRow());
        QTRY_VERIFY(qobject_cast<WebViewPage *>(navigator->currentPage()));
        QCOMPARE(currentTitle(), QStringLiteral("隐私政策"));
    }

    void contactInChina_data()
    {
        // With both schemes present WeChat wins over the phone. The phone row expects no toast,
        // and with neither scheme the toast itself carries the number.
        QTest::addColumn<QStringList>("schemes");
        QTest::addColumn<QString>("opens");
        QTest::addColumn<QStringList>("toasts");
        const QString number = DeploymentSettings::supportContactNumber();
        QTest::newRow("wechat") << QStringList{QStringLiteral("weixin"), QStringLiteral("tel")}
                                << QStringLiteral("weixin://") << QStringList{QStringLiteral("toast:已复制开发人员微信，添加客服微信")};
        QTest::newRow("phone") << QStringList{QStringLiteral("tel")} << QStringLiteral("tel:") + number
                               << QStringList{};
        QTest::newRow("neither") << QStringList{} << QString()
                                 << QStringList{QStringLiteral("toast:这台电脑无法拨打电话，客服电话已复制：") + number};
    }
    void contactInChina()
    {
        if (Flavor::isGlobal())
            QSKIP("the china flavour's contact");
        QFETCH(QStringList, schemes);
        QFETCH(QString, opens);
        QFETCH(QStringList, toasts);
        openable = schemes;
        AboutUsPage *page = openPage();
        QVERIFY(page);
        f->overlay->events.clear();
        // Started before the click, so the measured time can't be shorter than the page's own
        // delay.
        QElapsedTimer elapsed;
        elapsed.start();
        click(page->contactRow());
        // The number is copied in all three cases, whether or not a link opens afterwards. This
        // and the toasts are compared without waiting, so both must be done by the time the click
        // returns.
        QCOMPARE(copied, QStringList{DeploymentSettings::supportContactNumber()});
        QCOMPARE(f->overlay->events, toasts);
        if (opens == QStringLiteral("weixin://")) {
            // WeChat comes up only after the toast has been read.
            QVERIFY(opened.isEmpty());
            QTRY_COMPARE(opened, QList<QUrl>{QUrl(opens)});
            // The 50 ms of slack allows for a timer that fires a little early.
            QVERIFY(elapsed.elapsed() >= AboutUsPage::wechatDelayMs - 50);
        } else if (!opens.isEmpty()) {
            QCOMPARE(opened, QList<QUrl>{QUrl(opens)});
        } else {
            // Waits past the WeChat delay, so a link opened late would be caught too.
            QTest::qWait(AboutUsPage::wechatDelayMs + 100);
            QVERIFY(opened.isEmpty());
        }
    }

    void contactWithoutAClipboardStillSaysTheNumber()
    {
        if (Flavor::isGlobal())
            QSKIP("the china flavour's contact");
        // Replaces the recording handler from init. The page has to survive the exception, and its
        // toast then gives the number without claiming that it was copied.
        AppClipboard::setHandlerForTesting([](std::unique_ptr<QMimeData>) { throw std::runtime_error("no clipboard"); });
        AboutUsPage *page = openPage();
        QVERIFY(page);
        f->overlay->events.clear();
        click(page->contactRow());
        QCOMPARE(f->overlay->events,
                 QStringList{QStringLiteral("toast:这台电脑无法拨打电话，客服电话：") + DeploymentSettings::supportContactNumber()});
        QVERIFY(opened.isEmpty());
    }

    void contactInTheGlobalFlavour()
    {
        if (Flavor::isChina())
            QSKIP("the global flavour's contact");
        const QString address = DeploymentSettings::supportEmail();
        AboutUsPage *page = openPage();
        QVERIFY(page);
        click(page->contactRow());
        QCOMPARE(copied, QStringList{address});
        QVERIFY(opened.isEmpty());
        QCOMPARE(f->overlay->events, QStringList{QStringLiteral("toast:Support email copied: ") + address});

        // The page stays open: the second click asks for the scheme again and now finds a mail
        // program, so it opens a link and shows no toast.
        openable = {QStringLiteral("mailto")};
        f->overlay->events.clear();
        click(page->contactRow());
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().scheme(), QStringLiteral("mailto"));
        QCOMPARE(opened.first().path(), address);
        // Full decoding turns an escaped space in the subject back into a plain one before the
        // comparison.
        QCOMPARE(QUrlQuery(opened.first()).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
                 QStringLiteral("Kestrova support"));
        QVERIFY(f->overlay->events.isEmpty());
    }
};

KESTROVA_TEST_MAIN(TestAboutUsPage)
#include "tst_about_us_page.moc"
