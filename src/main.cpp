#include "core/app/environment_config.h"
#include "core/service/keychain_secure_store.h"
#include "ui/app/app_scroll_behavior.h"
#include "ui/app/app_startup.h"
#include "ui/app/main_window.h"

#include <QApplication>
#include <QCoro/QCoroTask>

namespace {
QCoro::Task<void> start(MainWindow &window)
{
    co_await AppStartup::buildApp(window, std::make_unique<KeychainSecureStore>());
    window.show();
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kestrova"));
    QApplication::setApplicationName(QStringLiteral("Kestrova"));

    AppScrollBehavior::install(app);
    EnvironmentConfig::initialize();
    MainWindow window;
    AppStartup::restoreWindowSize(window);
    auto started = start(window);
    return app.exec();
}
