#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// The remote configuration, read once per home start; only "quickAppHook" means anything.
class AppConfig {
public:
    static inline const QString path = QStringLiteral("/config/get");

    // Failures are reported like any page request (toast or sign-in prompt); nothing is stored.
    static QCoro::Task<void> initConfig();
    static void initQuickAppHookConfig(const QString &value);
};
