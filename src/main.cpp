#include "core/app/app_shutdown.h"
#include "core/app/environment_config.h"
#include "core/json/my_json_convert.h"
#include "core/service/keychain_secure_store.h"
#include "core/util/local_zone.h"
#include "ui/app/app_scroll_behavior.h"
#include "ui/app/app_startup.h"
#include "ui/app/focus_visibility.h"
#include "ui/app/popup_placement.h"
#include "ui/app/keyboard_activation.h"
#include "ui/app/main_window.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <memory>

namespace {
QCoro::Task<void> start(MainWindow &window)
{
    co_await AppStartup::buildApp(window, std::make_unique<KeychainSecureStore>());
}
} // namespace

int main(int argc, char *argv[])
{
    LocalZone::pinProcessZone();
    setJsonConvert(std::make_unique<MyJsonConvert>(std::make_unique<JsonConvertClassCollection>()));
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kestrova"));
    QApplication::setApplicationName(QStringLiteral("Kestrova"));

    AppScrollBehavior::install(app);
    KeyboardActivation::install(app);
    FocusVisibility::install(app);
    PopupPlacement::install(app);
    EnvironmentConfig::initialize();
    AppStartup::prepareLook(app);
    auto window = std::make_unique<MainWindow>();
    AppStartup::restoreWindowSize(*window);
    // The secure store may wait on a keychain prompt: the window shows that it is starting.
    window->showStarting();
    window->show();
    auto started = start(*window);
    const int code = app.exec();
    // Pages still open close with the window and wake what awaited their result (a statistics
    // card waiting for its drill-down): that ends now, while the application is still there,
    // and so do the requests and worker jobs still running, and the network threads.
    window.reset();
    AppShutdown::finish();
    return code;
}
