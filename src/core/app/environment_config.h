#pragma once

#include <QString>

class EnvironmentConfig {
public:
    // The version text sent as "appVersionCode"; empty until initialize().
    static QString appVersion();
    // Takes the build setting, or the application's own version when the build set none.
    static void initialize();
    static void setAppVersionForTesting(const QString &version);
    // The running build's number as the build set it; the version check reads it as an integer.
    static QString buildNumber();
    static void setBuildNumberForTesting(const QString &buildNumber);
};
