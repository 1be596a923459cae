// The app as main() starts it, for bench_first_paint: the same libraries and steps, with a
// secure store that holds nothing (signed out) in place of the keychain, which may wait on a
// prompt. Ends a second after the named page first painted.
//   bench_first_paint_app <page object name>
#include "core/app/environment_config.h"
#include "core/json/my_json_convert.h"
#include "core/service/secure_store.h"
#include "core/util/local_zone.h"
#include "first_paint_probe.h"
#include "ui/app/app_scroll_behavior.h"
#include "ui/app/app_startup.h"
#include "ui/app/keyboard_activation.h"
#include "ui/app/main_window.h"

#include <QCoro/QCoroTask>

namespace {
class EmptySecureStore : public SecureStore {
public:
    QCoro::Task<ReadResult> read(QString) override { co_return ReadResult{}; }
    QCoro::Task<WriteResult> write(QString, QString) override { co_return WriteResult{}; }
};

QCoro::Task<void> start(MainWindow &window)
{
    co_await AppStartup::buildApp(window, std::make_unique<EmptySecureStore>());
}
} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s page-object-name\n", argv[0]);
        return 2;
    }
    LocalZone::pinProcessZone();
    setJsonConvert(std::make_unique<MyJsonConvert>(std::make_unique<JsonConvertClassCollection>()));
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kestrova"));
    QApplication::setApplicationName(QStringLiteral("Kestrova"));

    AppScrollBehavior::install(app);
    KeyboardActivation::install(app);
    EnvironmentConfig::initialize();
    AppStartup::prepareLook(app);
    MainWindow window;
    AppStartup::restoreWindowSize(window);
    FirstPaintProbe::Watch watch(QString::fromUtf8(argv[1]));
    window.showStarting();
    window.show();
    auto started = start(window);
    return app.exec();
}
