#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUuid>

QString TestEnv::freshPreferencesFile()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    return QDir(dir).filePath(QStringLiteral("prefs-")
                              + QUuid::createUuid().toString(QUuid::WithoutBraces)
                              + QStringLiteral(".ini"));
}
