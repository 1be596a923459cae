/*
 * Runs a real main window through its start-up and checks the size it restores and saves, the
 * route it opens on, the layout of its navigation and the analytics calls its pages cause. The
 * preferences file is the meeting point: a case writes it through a QSettings of its own before
 * the window exists, or reads it back once the storage has flushed. Cases that call buildApp go on
 * through the navigator it returns and find services in the shared ServiceLocator, which they
 * clear as their last step. Qt Test runs init before each case and each data row, so none depends
 * on what another stored.
 */
#include "test_registry.h"
#include "core/app/window_geometry.h"
#include "core/app/app_paths.h"
#include "core/app/flavor.h"
#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/service/storage_service.h"
#include "core/util/report_point_utils.h"
#include "memory_secure_store.h"
#include "test_env.h"
#include "ui/app/app_startup.h"
#include "ui/app/main_window.h"
#include "ui/routers/navigator.h"
#include "ui/home/home_navigation.h"
#include "ui/home/home_page.h"
#include "ui/routers/page.h"

#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QStackedWidget>
#include <QTest>

using TestEnv::await;

class TestMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // With no file, the next case sees a first start. The locator is cleared here too, because
        // a failed check returns from a case before its own clear.
        QFile::remove(AppPaths::preferencesFile());
        ServiceLocator::instance().clear();
    }

    void restoresStoredSizeRaisedToTheMinimum_data()
    {
        QTest::addColumn<QVariant>("width");
        QTest::addColumn<QVariant>("height");
        QTest::addColumn<QSize>("expected");
        // Invalid variants stand for nothing stored, which gives the default size. In the next row
        // 800 and 500 are both under the 960 by 640 minimum and both are raised; 2000 by 1500
        // passes unchanged.
        QTest::newRow("first start") << QVariant() << QVariant() << QSize(1280, 800);
        QTest::newRow("800x500") << QVariant(800.0) << QVariant(500.0) << QSize(960, 640);
        QTest::newRow("2000x1500") << QVariant(2000.0) << QVariant(1500.0) << QSize(2000, 1500);
    }
    void restoresStoredSizeRaisedToTheMinimum()
    {
        QFETCH(QVariant, width);
        QFETCH(QVariant, height);
        QFETCH(QSize, expected);
        {
            // The inner scope matters: QSettings writes pending changes when destroyed, so the
            // values are in the file before the window reads them.
            QSettings prefs(AppPaths::preferencesFile(), QSettings::IniFormat);
            if (width.isValid()) {
                prefs.setValue(FramePrefs::desktopWindowWidth, width);
                prefs.setValue(FramePrefs::desktopWindowHeight, height);
            }
        }
        MainWindow window;
        AppStartup::restoreWindowSize(window);
        // On this screen's available area.
        QCOMPARE(window.size(), WindowGeometry::fittedToScreen(
                                    expected, window.screen()->availableGeometry().size()));
        QCOMPARE(window.minimumSize(), QSize(960, 640));
    }

    void savesTheSizeOnceAfterResizingStops()
    {
        StorageService storage(std::make_unique<MemorySecureStore>());
        await(storage.init());
        // Declared after the storage, so destroyed before it; the window is given only a plain
        // pointer to it.
        MainWindow window;
        window.setStorage(&storage);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Each resize follows the last by 100 ms and nothing may be stored by then, so the delay
        // before saving has to be longer than that and start again with every resize.
        for (int width : {1000, 1100, 1200}) {
            window.resize(width, 700);
            QTest::qWait(100);
            QVERIFY(!storage.containsKey(FramePrefs::desktopWindowWidth));
        }
        // Only the width is waited for. The height is compared at once, so both must be stored
        // together.
        QTRY_COMPARE(storage.getDouble(FramePrefs::desktopWindowWidth, 0), 1200.0);
        QCOMPARE(storage.getDouble(FramePrefs::desktopWindowHeight, 0), 700.0);
    }

    void initialRoute()
    {
        // The first argument outranks the second: false and true give the agreement, not the
        // splash page that true and true give.
        QCOMPARE(AppStartup::initialRoute(false, true), QStringLiteral("/agreementPage"));
        QCOMPARE(AppStartup::initialRoute(true, true), QStringLiteral("/splashPage"));
        QCOMPARE(AppStartup::initialRoute(true, false), QStringLiteral("/homePage"));
    }

    void firstStartThroughAgreementToTheHomeShell()
    {
        MainWindow window;
        AppStartup::restoreWindowSize(window);
        Navigator *navigator = await(AppStartup::buildApp(window, std::make_unique<MemorySecureStore>()));
        window.show();
        QCOMPARE(navigator->currentRoute(), QStringLiteral("/agreementPage"));
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("agreementAgree")), Qt::LeftButton);
        HomePage *home = nullptr;
        // The macro evaluates its expression repeatedly, so the lookup is retried until the page
        // exists and is visible, and home is set for the lines below.
        QTRY_VERIFY((home = window.findChild<HomePage *>()) && home->isVisible());
        // A depth of 1 means the home page took the agreement's place instead of being stacked on
        // it.
        QCOMPARE(navigator->depth(), 1);
        // A second QSettings reads the file next, so the write must have reached it first.
        QVERIFY(await(locate<StorageService>()->flushed()));
        QVERIFY(QSettings(AppPaths::preferencesFile(), QSettings::IniFormat).value(FramePrefs::isAgreePrivacy).toBool());

        // Four tabs; the rail gives way to a bottom bar below 900 pixels.
        HomeNavigation *nav = home->navigation();
        QTRY_VERIFY(nav->isRail());
        QTest::mouseClick(nav, Qt::LeftButton, {}, nav->itemRect(3).center());
        QCOMPARE(home->currentIndex(), 3);
        window.resize(960, 700);
        QTRY_VERIFY(nav->isRail());
        // The 960 by 640 minimum would stop the resize to 899, the first width below the limit of
        // 900.
        window.setMinimumSize(0, 0);
        window.resize(899, 700);
        QTRY_VERIFY(!nav->isRail());
        QCOMPARE(home->currentIndex(), 3);
        ServiceLocator::instance().clear();
    }

    void startupShowsAgreementFirstThenHome_data()
    {
        QTest::addColumn<bool>("agreed");
        QTest::addColumn<QString>("route");
        QTest::newRow("first start") << false << QStringLiteral("/agreementPage");
        QTest::newRow("agreed") << true << QStringLiteral("/homePage");
    }
    void startupShowsAgreementFirstThenHome()
    {
        QFETCH(bool, agreed);
        QFETCH(QString, route);
        {
            QSettings prefs(AppPaths::preferencesFile(), QSettings::IniFormat);
            prefs.setValue(FramePrefs::isAgreePrivacy, agreed);
        }
        MainWindow window;
        Navigator *navigator = await(AppStartup::buildApp(window, std::make_unique<MemorySecureStore>()));
        QVERIFY(navigator);
        QCOMPARE(navigator->currentPage()->property("routeName").toString(), route);
        QCOMPARE(window.windowTitle(), Flavor::isGlobal() ? QStringLiteral("Kestrova") : QStringLiteral("晴舟"));
        QVERIFY(locate<StorageService>());
        QVERIFY(locate<RouteNavigator>());
        ServiceLocator::instance().clear();
    }

    // The name is in place before the window first shows, so the start sets none while the
    // window's first frame is still going out.
    void startingWindowIsNamedBeforeItShows()
    {
        // buildApp is not called here, so the title cannot come from it.
        MainWindow window;
        window.showStarting();
        QCOMPARE(window.windowTitle(), Flavor::isGlobal() ? QStringLiteral("Kestrova") : QStringLiteral("晴舟"));
    }

    // Every page shown and closed reaches the analytics calls, through the observer start-up
    // installs; the export route's middleware hands its page on.
    void pushAndPopReachTheAnalytics()
    {
        QStringList calls;
        ReportPointUtils::setRecorderForTesting(
            [&calls](const QString &call, const QString &name, const QVariantMap &) { calls << call + QLatin1Char(' ') + name; });
        // The recorder holds a reference to the local list, so it is removed on every way out, a
        // failed check included, while the list still exists.
        auto stopRecording = qScopeGuard([] { ReportPointUtils::setRecorderForTesting({}); });
        MainWindow window;
        Navigator *navigator = await(AppStartup::buildApp(window, std::make_unique<MemorySecureStore>()));
        // Drops what start-up itself recorded, leaving only the calls of the page pushed below.
        calls.clear();
        const QString route = QStringLiteral("/ExportLessonPage");
        // The push is awaited only after the page is closed, since its result comes with the
        // closing; the route has already changed when push returns.
        auto pending = navigator->push(route);
        QCOMPARE(navigator->currentRoute(), route);
        navigator->currentPage()->close();
        await(std::move(pending));
        // The whole list is compared, so a missing, extra or swapped call fails.
        QCOMPARE(calls, (QStringList{QStringLiteral("onPageStart /ExportLessonPage"),
                                     QStringLiteral("onPageEnd /ExportLessonPage")}));
        ServiceLocator::instance().clear();
    }
};

KESTROVA_TEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
