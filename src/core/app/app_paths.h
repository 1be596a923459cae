#pragma once

#include <QString>

class AppPaths {
public:
    // The INI file behind every preference, one per flavour; follows XDG_CONFIG_HOME.
    static QString preferencesFile();
    // Downloaded avatars; follows XDG_CACHE_HOME.
    static QString avatarCacheDir();
    // Where saved workbooks go: the documents folder, else the downloads folder where only that
    // exists, else the documents folder to be made. Never a hidden folder: the tutor looks there.
    static QString exportDir();
    // Where saved pictures go: the downloads folder, else the documents folder where only that
    // exists, else the downloads folder to be made.
    static QString pictureSaveDir();
    // The downloads folder itself, whether it exists or not (a button that names it saves
    // there); empty where the system names none.
    static QString downloadDir();
};
