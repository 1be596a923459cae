/*
 * Reads and writes single preferences in an INI file, opening a new QSettings for each call, so
 * the singleton itself holds no state.
 */
#include "core/util/shared_util.h"

#include "core/app/app_paths.h"

#include <QSettings>

namespace {
QSettings openPreferences()
{
    return QSettings(AppPaths::preferencesFile(), QSettings::IniFormat);
}
} // namespace

SharedUtil &SharedUtil::instance()
{
    static SharedUtil util;
    return util;
}

bool SharedUtil::getBoolean(const QString &key) const
{
    return openPreferences().value(key, false).toBool();
}

std::optional<qint64> SharedUtil::getInt(const QString &key) const
{
    // A missing key gives an invalid QVariant, whose conversion fails as non-numeric text does, so
    // both return nothing.
    const QVariant value = openPreferences().value(key);
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

std::optional<QString> SharedUtil::getString(const QString &key) const
{
    QSettings prefs = openPreferences();
    if (!prefs.contains(key))
        return std::nullopt;
    return prefs.value(key).toString();
}

bool SharedUtil::saveBoolean(const QString &key, bool value)
{
    QSettings prefs = openPreferences();
    prefs.setValue(key, value);
    // sync() writes to the file now, so status() can report a failed write.
    prefs.sync();
    return prefs.status() == QSettings::NoError;
}
