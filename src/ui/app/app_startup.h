#pragma once

#include "core/app/flavor.h"

#include <QCoro/QCoroTask>
#include <QLocale>
#include <QString>
#include <memory>

class MainWindow;
class QApplication;
class Navigator;
class SecureStore;

// Start-up of the process, in the order the rest of the application relies on.
class AppStartup {
public:
    // Nothing sets it after start; the launch screen forwards to home at once anyway.
    static constexpr bool needShowSplash = false;

    // Locale, Qt's translations, texts, the font and the stored theme: before any widget exists.
    static void prepareLook(QApplication &app, AppFlavor flavor = Flavor::current(),
                            const QLocale &system = QLocale::system());

    // Minimum size, then the stored size raised to the minimum. Failures are only printed.
    static void restoreWindowSize(MainWindow &window);

    // Registers the long-lived services, then installs theme, texts and the first page.
    static QCoro::Task<Navigator *> buildApp(MainWindow &window,
                                             std::unique_ptr<SecureStore> secureStore);

    static QString initialRoute(bool isAgree, bool needShowSplash);
};
