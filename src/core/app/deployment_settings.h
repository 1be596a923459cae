#pragma once

#include <QString>

// Addresses that differ per deployment; set at build time (see the CMake cache entries).
class DeploymentSettings {
public:
    static QString chinaWebHost();
    static QString globalWebHost();
};
