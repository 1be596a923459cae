#pragma once

#include <QString>

class AppPaths {
public:
    // The INI file behind every preference; follows XDG_CONFIG_HOME.
    static QString preferencesFile();
    // Downloaded avatars; follows XDG_CACHE_HOME.
    static QString avatarCacheDir();
};
