#pragma once

#include <QString>

class AppPaths {
public:
    // The INI file behind every preference; follows XDG_CONFIG_HOME.
    static QString preferencesFile();
};
