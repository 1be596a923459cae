#pragma once

#include <QString>

enum class AppFlavor { china, global };

// The build flavour; the setting is a compile-time constant, so nothing is cached.
class Flavor {
public:
    static AppFlavor current();
    static bool isChina() { return current() == AppFlavor::china; }
    static bool isGlobal() { return current() == AppFlavor::global; }

    static AppFlavor fromSetting(const QString &setting);
    static QString toString(AppFlavor flavor);
    // "Kestrova" in the global flavour, "晴舟" otherwise.
    static QString appTitle();
};
