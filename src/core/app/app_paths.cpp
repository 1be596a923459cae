#include "core/app/app_paths.h"

#include <QDir>
#include <QStandardPaths>

QString AppPaths::preferencesFile()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(base).filePath(QStringLiteral("Kestrova/Kestrova.ini"));
}

QString AppPaths::avatarCacheDir()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return QDir(base).filePath(QStringLiteral("Kestrova/avatars"));
}
