#include "ui/app/app_startup.h"

#include "core/app/app_paths.h"
#include "core/app/clock.h"
#include "core/app/flavor.h"
#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/app/window_geometry.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/qt_translations.h"
#include "core/service/ab_test_service.h"
#include "core/service/desktop_google_sign_in.h"
#include "core/service/new_lesson_date_source.h"
#include "core/service/secure_store.h"
#include "core/service/storage_service.h"
#include "core/service/user_info_store.h"
#include "core/service/user_state_service.h"
#include "core/util/async_event.h"
#include "core/util/shared_util.h"
#include "ui/app/main_window.h"
#include "ui/device/device_limit_dialog.h"
#include "ui/dialog/app_dialog.h"
#include "ui/routers/app_analysis.h"
#include "ui/routers/app_routes.h"
#include "ui/routers/navigator.h"
#include "ui/routers/page.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/picture_memory.h"
#include "ui/widgets/toast_overlay.h"

#include <QApplication>
#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <exception>

namespace {
// A turn of the event loop: a zero timer, so what is waiting in it (a frame, input) goes first.
QCoro::Task<void> eventLoopTurn()
{
    auto turn = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await std::move(turn);
}

// Wakes once the native window is first exposed, which paints the window's first frame there.
class FirstExpose : public QObject {
public:
    explicit FirstExpose(std::shared_ptr<AsyncEvent> exposed)
        : m_exposed(std::move(exposed))
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && !m_exposed->isSet())
            m_exposed->set();
        return false;
    }

private:
    std::shared_ptr<AsyncEvent> m_exposed;
};

// Until the shown window's first frame is painted, at most a tenth of a second, then a turn:
// the first page built in the same slice as that frame held the window thread for both.
QCoro::Task<void> firstFramePainted(QWidget &window)
{
    QWindow *native = window.windowHandle();
    if (window.isVisible() && native && !native->isExposed()) {
        auto exposed = std::make_shared<AsyncEvent>();
        FirstExpose watch(exposed);
        native->installEventFilter(&watch);
        QTimer::singleShot(100, &watch, [exposed] {
            if (!exposed->isSet())
                exposed->set();
        });
        co_await exposed->wait();
    }
    co_await eventLoopTurn();
}

// Loading the fonts' faces (the files' tables, fontconfig's matches) was most of the first page's
// first layout; each weight's face is loaded in a turn of its own before it.
QCoro::Task<void> facesLoaded()
{
    for (QFont::Weight weight : AppTypography::weights()) {
        AppTypography::loadFace(weight);
        co_await eventLoopTurn();
    }
}

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

bool g_lookPrepared = false;
} // namespace

void AppStartup::prepareLook(QApplication &app, AppFlavor flavor, const QLocale &system)
{
    // A widget takes the default locale when it is made and keeps it, so this comes first.
    const QLocale locale = appLocale(flavor, system);
    QLocale::setDefault(locale);
    installQtTranslations(app, locale);
    updateGlobalL(lookupAppLocalizations(locale));
    AppTypography::install(app, L()->localeName());
    AppTheme::apply(app, SharedUtil::instance().getBoolean(FramePrefs::isDarkMode));
    g_lookPrepared = true;
}

void AppStartup::restoreWindowSize(MainWindow &window)
{
    try {
        window.setMinimumSize(WindowGeometry::minimumSize);
        QSettings prefs(AppPaths::preferencesFile(), QSettings::IniFormat);
        auto stored = [&prefs](const QString &key) -> std::optional<double> {
            bool ok = false;
            const double value = prefs.value(key).toDouble(&ok);
            return ok ? std::optional<double>(value) : std::nullopt;
        };
        const QSize restored = WindowGeometry::restoredSize(stored(FramePrefs::desktopWindowWidth),
                                                           stored(FramePrefs::desktopWindowHeight));
        const QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
        window.resize(WindowGeometry::fittedToScreen(
            restored, screen ? screen->availableGeometry().size() : QSize()));
    } catch (const std::exception &error) {
        qInfo().noquote() << "[Main] restore desktop window size failed: " << error.what();
    }
}

QString AppStartup::initialRoute(bool isAgree, bool needShowSplash)
{
    const QString route = !isAgree        ? QStringLiteral("/agreementPage")
                          : needShowSplash ? QStringLiteral("/splashPage")
                                           : QStringLiteral("/homePage");
    qInfo().noquote() << QStringLiteral("[Main] _getInitialRoute: isAgree=") + flag(isAgree)
                             + QStringLiteral(", needShowSplash=") + flag(needShowSplash)
                             + QStringLiteral(" → ") + route;
    return route;
}

QCoro::Task<Navigator *> AppStartup::buildApp(MainWindow &window,
                                              std::unique_ptr<SecureStore> secureStore)
{
    qInfo().noquote() << "[Main] appRunner start";
    const bool isAgree = SharedUtil::instance().getBoolean(FramePrefs::isAgreePrivacy);
    const std::optional<qint64> identity = SharedUtil::instance().getInt(FramePrefs::identity);
    qInfo().noquote() << QStringLiteral("[Main] prefs loaded: isAgree=") + flag(isAgree)
                             + QStringLiteral(", identity=")
                             + (identity ? QString::number(*identity) : QStringLiteral("null"));

    // The window's show (its native window, the desktop's accessibility bridge), the store's
    // opening, the faces and the first page are turns of the event loop, so none holds the window
    // thread long: its first frame and the input wait for one of them at most.
    auto shown = firstFramePainted(window);
    co_await std::move(shown);
    qInfo().noquote() << "[Main] before StorageService init";
    auto storage = std::make_shared<StorageService>(std::move(secureStore));
    co_await storage->init();
    auto &locator = ServiceLocator::instance();
    locator.put(storage);
    qInfo().noquote() << "[Main] StorageService ready";
    co_await eventLoopTurn();
    auto faces = facesLoaded();
    co_await std::move(faces);

    locator.put(std::make_shared<AbTestService>(*storage));
    qInfo().noquote() << "[Main] before NewLessonDateSource init";
    locator.put(std::make_shared<NewLessonDateSource>());
    qInfo().noquote() << "[Main] NewLessonDateSource ready";
    locator.lazyPut<UserStateService>([] {
        auto users = std::make_shared<UserStateService>(*locate<StorageService>(), Clock::system());
        users->setAfterLoginHook([] {
            if (AbTestService *abTest = AbTestService::to())
                abTest->fetchFromServer();
            UserInfoStore::rememberSignedIn();
        });
        return users;
    });
    if (Flavor::isGlobal()) {
        locator.lazyPut<GoogleSignInProvider>([] {
            return std::make_shared<DesktopGoogleSignIn>(DesktopGoogleSignIn::Settings::fromDeployment());
        });
    }
    qInfo().noquote() << "[Main] privacy not agreed, global, or non-mobile; skipping AdUtils.init";
    qInfo().noquote() << QStringLiteral("[Main] returning MyApp, initialRoute=")
                             + (needShowSplash ? QStringLiteral("splash") : QStringLiteral("main"));

    // The root: theme from the stored choice only, texts of the flavour's locale, routes.
    if (!g_lookPrepared)
        prepareLook(*qApp);
    AppTheme::apply(*qApp, storage->getBool(FramePrefs::isDarkMode));
    window.setWindowTitle(MainWindow::title());
    window.setStorage(storage.get());

    auto *navigator = new Navigator(RouteGet::getPages(), window.pageStack(), &window);
    navigator->addObserver(std::make_unique<AppAnalysis>());
    locator.put<RouteNavigator>(std::shared_ptr<RouteNavigator>(navigator, [](RouteNavigator *) {}));
    ToastOverlay::install(&window)->setTopPageLookup([navigator] { return navigator->topPage(); });
    AppDialog::install();
    DeviceLimitDialog::install();
    navigator->replaceAll(initialRoute(isAgree, needShowSplash));
    // Signed in, the week and its panels come next: their window-sized pictures' memory is made
    // ready meanwhile, in parts. Signed out, the start's peak memory stays as small as it was.
    if (!storage->getString(FramePrefs::userToken).isEmpty())
        PictureMemory::prepare(PictureMemory::windowBytes(window));
    co_return navigator;
}
