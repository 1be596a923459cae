/*
 * Keeps the version and build-number texts in function-local statics, which the getters return by
 * value and the testing setters overwrite. The build number is ready on first use, while the
 * version depends on initialize() having run.
 */
#include "core/app/environment_config.h"

#include <QCoreApplication>

namespace {
QString &storedVersion()
{
    static QString version;
    return version;
}

QString &storedBuildNumber()
{
    static QString buildNumber = QStringLiteral(KESTROVA_BUILD_NUMBER_SETTING);
    return buildNumber;
}
} // namespace

QString EnvironmentConfig::appVersion()
{
    return storedVersion();
}

void EnvironmentConfig::initialize()
{
    QString version = QStringLiteral(KESTROVA_APP_VERSION_SETTING);
    if (version.isEmpty())
        version = QCoreApplication::applicationVersion();
    // Reached only when both the build setting and the application's own version are empty.
    if (version.isEmpty())
        version = QStringLiteral(KESTROVA_PROJECT_VERSION);
    // Overwrites unconditionally, so a version set for testing before this call is lost.
    storedVersion() = version;
}

void EnvironmentConfig::setAppVersionForTesting(const QString &version)
{
    storedVersion() = version;
}

QString EnvironmentConfig::buildNumber()
{
    return storedBuildNumber();
}

void EnvironmentConfig::setBuildNumberForTesting(const QString &buildNumber)
{
    storedBuildNumber() = buildNumber;
}
