#pragma once

#include "core/app/app_paths.h"
#include "core/app/service_locator.h"
#include "recording_overlay.h"
#include "recording_share_service.h"

#include <QDir>
#include <QFile>
#include <memory>

// The overlay and share layer an export talks to, recorded; `install` puts them in the service
// locator, which the test's cleanup clears, and empties the export folder, so each test's files
// keep their first names.
struct ExportRecorders {
    std::shared_ptr<RecordingOverlay> overlay = std::make_shared<RecordingOverlay>();
    std::shared_ptr<RecordingShareService> shares = std::make_shared<RecordingShareService>();

    static ExportRecorders install()
    {
        ExportRecorders recorders;
        QDir(AppPaths::exportDir()).removeRecursively();
        QFile::remove(AppPaths::exportDir());
        ServiceLocator::instance().put<LoadingOverlay>(recorders.overlay);
        ServiceLocator::instance().put<ShareService>(recorders.shares);
        return recorders;
    }

    // A file where the export folder should be, so the next save fails; false when it cannot be
    // put there.
    static bool blockExportFolder()
    {
        const QString folder = AppPaths::exportDir();
        if (!QDir(folder).removeRecursively())
            return false;
        QFile blocker(folder);
        return blocker.open(QIODevice::WriteOnly);
    }
};
