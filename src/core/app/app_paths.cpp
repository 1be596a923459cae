#include "core/app/app_paths.h"

#include "core/app/flavor.h"

#include <QDir>
#include <QStandardPaths>

QString AppPaths::preferencesFile()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Each flavour keeps its own: the two sign in to different services, and a session or marker
    // of one read by the other would send its token where it means nothing.
    return QDir(base).filePath(Flavor::isGlobal() ? QStringLiteral("Kestrova/KestrovaGlobal.ini")
                                                  : QStringLiteral("Kestrova/Kestrova.ini"));
}

QString AppPaths::avatarCacheDir()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return QDir(base).filePath(QStringLiteral("Kestrova/avatars"));
}

namespace {
QString appPathsFirstExisting(QStandardPaths::StandardLocation preferred, QStandardPaths::StandardLocation other)
{
    const QString first = QStandardPaths::writableLocation(preferred);
    if (!first.isEmpty() && QDir(first).exists())
        return first;
    const QString second = QStandardPaths::writableLocation(other);
    if (!second.isEmpty() && (first.isEmpty() || QDir(second).exists()))
        return second;
    return first;
}
} // namespace

QString AppPaths::exportDir()
{
    return appPathsFirstExisting(QStandardPaths::DocumentsLocation, QStandardPaths::DownloadLocation);
}

QString AppPaths::pictureSaveDir()
{
    return appPathsFirstExisting(QStandardPaths::DownloadLocation, QStandardPaths::DocumentsLocation);
}

QString AppPaths::downloadDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}
