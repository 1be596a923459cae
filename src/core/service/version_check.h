#pragma once

#include "core/bean/account/check_version_entity.h"

#include <QCoro/QCoroTask>
#include <QUrl>
#include <optional>

// Asks the server whether a newer build exists for this channel.
class VersionCheck {
public:
    static inline const QString path = QStringLiteral("checkVersion");

    // The reply when it offers an update; nothing otherwise and in the global flavour.
    // Never raises; a failed request is reported like any page request.
    static QCoro::Task<std::optional<CheckVersionEntity>> checkVersion();

    // Forced by the server, or because this build is below the lowest one still supported.
    static bool isForced(const CheckVersionEntity &offer);
    // The offer's address only when it is a web address; otherwise the download page.
    static QUrl downloadUrl(const CheckVersionEntity &offer);
    // This build's number; raises when the build setting is not an integer.
    static qint64 runningBuild();
};
