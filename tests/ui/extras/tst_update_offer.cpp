// The update dialogs, the home start's server reads and the start-up wiring of the A/B
// fetch, against the loopback service.
#include "test_registry.h"
#include "core/app/app_paths.h"
#include "core/app/clock.h"
#include "core/app/deployment_settings.h"
#include "core/app/environment_config.h"
#include "core/app/flavor.h"
#include "core/app/frame_prefs.h"
#include "core/app/link_opener.h"
#include "core/app/route_navigator.h"
#include "core/app/service_locator.h"
#include "core/service/ab_test_service.h"
#include "core/service/storage_service.h"
#include "core/service/user_state_service.h"
#include "fake_config_api.h"
#include "memory_secure_store.h"
#include "test_env.h"
#include "test_service.h"
#include "ui/app/app_startup.h"
#include "ui/app/main_window.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/home/home_page.h"
#include "ui/routers/navigator.h"
#include "ui/routers/page.h"
#include "ui/version/upgrade_utils.h"

#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTest>

using TestEnv::await;

namespace {
// Text that is not a JSON object gives an empty object, not an error, so a mistyped reply looks
// like one without fields.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

// The global flavour neither asks for a newer version nor shows the update dialog.
bool offersUpdates()
{
    return Flavor::isChina();
}
} // namespace

// The service is started once, but each test gets fresh storage, a new window and an empty request
// log. A test sets the version reply, runs the check and then looks for the sheet on its own
// window.
class TestUpdateOffer : public QObject, ConfigService {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(startConfigService());
        // Addresses are recorded and reported as opened, so no browser starts. The handler stays
        // for all tests; init() empties the list it fills.
        LinkOpener::setHandlerForTesting([this](const QUrl &url) {
            opened << url;
            return true;
        });
    }

    void init()
    {
        storage = TestEnv::putFreshStorage();
        ServiceLocator::instance().put(std::make_shared<AbTestService>(*storage));
        // The running build counts as 120, which makes the code 121 in the replies one version
        // newer.
        EnvironmentConfig::setBuildNumberForTesting(QStringLiteral("120"));
        window = std::make_unique<QWidget>();
        window->resize(1000, 700);
        window->show();
        window->activateWindow();
        // checkVersion() is given no window, while openSheet() looks on this one, so it is made
        // the active window before any test starts.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        opened.clear();
        service.clearLog();
    }

    void cleanup()
    {
        window.reset();
        ServiceLocator::instance().clear();
    }

    void optionalOfferOffersLaterIgnoreAndUpdate()
    {
        if (!offersUpdates())
            QSKIP("the global flavour offers no updates");
        // JSON allows "\/" for a slash; decoded, the address is the plain one compared below.
        api->data().version = json("{\"code\":121,\"channel\":\"all\",\"msg\":\"修复若干问题\","
                                 "\"src\":\"https:\\/\\/dl.example.cn\\/k-121.exe\"}");
        // The check returns while the sheet is still open, so the test can go on to press its
        // buttons.
        QVERIFY(await(UpgradeUtils::checkVersion(true)));
        ModalSheet *sheet = openSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->panel()->findChild<QLabel *>(QStringLiteral("upgradeTitle"))->text(), QStringLiteral("更新提示"));
        QCOMPARE(sheet->panel()->findChild<QLabel *>(QStringLiteral("upgradeMessage"))->text(), QStringLiteral("修复若干问题"));
        QPushButton *later = button(QStringLiteral("upgradeLater"));
        QPushButton *ignore = button(QStringLiteral("upgradeIgnore"));
        QPushButton *now = button(QStringLiteral("upgradeNow"));
        QCOMPARE(later->text(), QStringLiteral("稍后再说"));
        QCOMPARE(ignore->text(), QStringLiteral("忽略此版本"));
        QCOMPARE(now->text(), QStringLiteral("去更新"));
        QVERIFY(later->x() < ignore->x() && ignore->x() < now->x());

        // Updating opens the address each time and leaves the dialog up.
        QTest::mouseClick(now, Qt::LeftButton);
        // The second click shows that the button still works after its first use.
        QTest::mouseClick(now, Qt::LeftButton);
        QCOMPARE(opened, (QList<QUrl>{QUrl(QStringLiteral("https://dl.example.cn/k-121.exe")),
                                      QUrl(QStringLiteral("https://dl.example.cn/k-121.exe"))}));
        // The same pointer means that the dialog stayed, not that it closed and a new one opened.
        QCOMPARE(openSheet(), sheet);

        QTest::keyClick(sheet, Qt::Key_Escape);
        QTRY_VERIFY(!openSheet());
        // Leaving with Escape only postpones the offer; just the ignore button may store a
        // version.
        QVERIFY(!storage->containsKey(QStringLiteral("ignoreVersion")));
    }

    void optionalOfferClosesByLaterOrOutside()
    {
        if (!offersUpdates())
            QSKIP("the global flavour offers no updates");
        // The reply has neither a message nor an address, and the offer must still appear.
        api->data().version = json(R"({"code":121,"channel":"all"})");
        await(UpgradeUtils::checkVersion(true));
        QTest::mouseClick(button(QStringLiteral("upgradeLater")), Qt::LeftButton);
        QTRY_VERIFY(!openSheet());
        // The same version is offered again after Later, in contrast to Ignore.
        await(UpgradeUtils::checkVersion(true));
        QVERIFY(openSheet());
        // The sheet covers more than its panel; the point (5, 5) near its corner lies outside the
        // panel, where a click dismisses an optional offer.
        QTest::mouseClick(openSheet(), Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(!openSheet());
        QVERIFY(opened.isEmpty());
    }

    void ignoringHidesThatVersionFromNowOn()
    {
        if (!offersUpdates())
            QSKIP("the global flavour offers no updates");
        api->data().version = json(R"({"code":121,"channel":"all"})");
        await(UpgradeUtils::checkVersion(true));
        QTest::mouseClick(button(QStringLiteral("upgradeIgnore")), Qt::LeftButton);
        QTRY_VERIFY(!openSheet());
        // The code of the offered version is stored, not a mere flag, so the choice is tied to
        // version 121.
        QCOMPARE(storage->getInt(QStringLiteral("ignoreVersion")), 121);
        QCOMPARE(await(UpgradeUtils::checkVersion(true)), std::nullopt);
        // A sheet that came late would appear within this wait.
        QTest::qWait(20);
        QVERIFY(!openSheet());
    }

    // An offer is forced in two ways: by isForce = 1, or by a running build below minSupport. In
    // the second row isForce is 0, but build 120 is below 125.
    void forcedOfferStaysUp_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("marked forced") << QByteArray(R"({"code":121,"channel":"all","isForce":1,"src":"file:\/\/\/tmp\/setup.exe"})");
        QTest::newRow("below minSupport") << QByteArray(R"({"code":126,"channel":"all","isForce":0,"minSupport":125,"src":"file:\/\/\/tmp\/setup.exe"})");
    }

    void forcedOfferStaysUp()
    {
        if (!offersUpdates())
            QSKIP("the global flavour offers no updates");
        QFETCH(QByteArray, reply);
        // Ignored earlier as an optional update: a forced one is shown all the same.
        await(storage->setInt(QStringLiteral("ignoreVersion"), json(reply.constData()).value(QStringLiteral("code")).toInteger()));
        api->data().version = json(reply.constData());
        QVERIFY(await(UpgradeUtils::checkVersion(true)));
        ModalSheet *sheet = openSheet();
        QVERIFY(sheet);
        QVERIFY(!sheet->findChild<QPushButton *>(QStringLiteral("upgradeLater")));
        QVERIFY(!sheet->findChild<QPushButton *>(QStringLiteral("upgradeIgnore")));
        // Escape and a click outside close an optional offer; a forced one has to ignore both.
        QTest::keyClick(sheet, Qt::Key_Escape);
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::qWait(20);
        QCOMPARE(openSheet(), sheet);
        // An address that is no web page is not handed to the system.
        QTest::mouseClick(button(QStringLiteral("upgradeNow")), Qt::LeftButton);
        // The reply's address is a file: URL, so the download page is opened in its place, and the
        // single entry shows that the file address was not passed on as well.
        QCOMPARE(opened, QList<QUrl>{DeploymentSettings::downloadPageUrl()});
    }

    void theGlobalFlavourOffersNothing()
    {
        if (offersUpdates())
            QSKIP("the china flavour offers updates");
        const QJsonObject forced = json(R"({"code":121,"channel":"all","isForce":1})");
        api->data().version = forced;
        QCOMPARE(await(UpgradeUtils::checkVersion(true)), std::nullopt);
        // The check ends before any request is sent, so this is more than a hidden answer.
        QCOMPARE(service.countOf(QStringLiteral("checkVersion")), 0);
        // Calling the dialog directly goes round checkVersion(), so the dialog has to refuse by
        // itself, even for a forced version.
        await(UpgradeUtils::showNewVersionAppDialog(CheckVersionEntity::fromJson(forced)));
        QVERIFY(!openSheet());
    }

    void homeStartReadsServerSettingsAndOffersTheUpdate()
    {
        api->data().version = json(R"({"code":121,"channel":"all"})");
        FixedClock clock;
        auto *home = new HomePage(clock, window.get());
        home->resize(window->size());
        // The requests wait for the home screen's first frame.
        QTest::qWait(30);
        // The page exists but is still hidden, so even after 30 ms nothing may have been asked.
        QCOMPARE(service.countOf(QStringLiteral("config/get")), 0);
        home->show();
        QTRY_COMPARE(service.countOf(QStringLiteral("abtest/variants")), 1);
        QTRY_COMPARE(service.countOf(QStringLiteral("config/get")), 1);
        if (!offersUpdates()) {
            // The wait gives an unwanted request or dialog time to turn up before its absence is
            // checked.
            QTest::qWait(50);
            QCOMPARE(service.countOf(QStringLiteral("checkVersion")), 0);
            QVERIFY(!openSheet());
            return;
        }
        QTRY_COMPARE(service.countOf(QStringLiteral("checkVersion")), 1);
        QTRY_VERIFY(openSheet());
        QVERIFY(button(QStringLiteral("upgradeNow")));
    }

    void startupRegistersTheAbServiceAndEverySignInFetches()
    {
        // The services from init() are dropped so that the A/B service found below can only be the
        // one registered by buildApp().
        ServiceLocator::instance().clear();
        // The agreement page comes first, so no home screen fetches on its own.
        QSettings(AppPaths::preferencesFile(), QSettings::IniFormat).setValue(FramePrefs::isAgreePrivacy, false);
        MainWindow main;
        Navigator *navigator = await(AppStartup::buildApp(main, std::make_unique<MemorySecureStore>()));
        QVERIFY(AbTestService::to());
        // Building the app does not fetch by itself, so each later fetch can be put down to a
        // sign-in.
        QCOMPARE(service.countOf(QStringLiteral("abtest/variants")), 0);
        for (int round = 1; round <= 2; ++round) {
            // The sign-in is started but not awaited yet: it finishes only when its page closes,
            // and that happens two lines further on. Awaiting it here would block.
            auto signIn = locate<UserStateService>()->login();
            QTRY_COMPARE(navigator->currentRoute(), QStringLiteral("/NewLoginPage"));
            navigator->currentPage()->close(true);
            QVERIFY(await(std::move(signIn)));
            // Each sign-in adds one fetch, so the total equals the round: 1, then 2.
            QTRY_COMPARE(service.countOf(QStringLiteral("abtest/variants")), round);
        }
        // The services are dropped while the main window still exists, since it is destroyed when
        // this function returns.
        ServiceLocator::instance().clear();
    }

private:
    ModalSheet *openSheet() const { return ModalSheet::current(window.get()); }
    // The result is null when no sheet is open or the sheet has no such button.
    QPushButton *button(const QString &name) const
    {
        ModalSheet *sheet = openSheet();
        return sheet ? sheet->findChild<QPushButton *>(name) : nullptr;
    }

    std::shared_ptr<StorageService> storage;
    std::unique_ptr<QWidget> window;
    QList<QUrl> opened;
};

KESTROVA_TEST_MAIN(TestUpdateOffer)
#include "tst_update_offer.moc"
