#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>

class MainWindow;
class Navigator;
class SecureStore;

// Start-up of the process, in the order the rest of the application relies on.
class AppStartup {
public:
    // Nothing sets it after start; the launch screen forwards to home at once anyway.
    static constexpr bool needShowSplash = false;

    // Minimum size, then the stored size raised to the minimum. Failures are only printed.
    static void restoreWindowSize(MainWindow &window);

    // Registers the long-lived services, then installs theme, texts and the first page.
    static QCoro::Task<Navigator *> buildApp(MainWindow &window,
                                             std::unique_ptr<SecureStore> secureStore);

    static QString initialRoute(bool isAgree, bool needShowSplash);
};
