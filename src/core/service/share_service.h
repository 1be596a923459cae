#pragma once

#include <QCoro/QCoroTask>
#include <QRectF>
#include <QStringList>

// Hands files and a text to whatever the platform offers for sharing. This desktop has no share
// sheet: `DesktopShareService` puts them on the clipboard and shows the first file in its folder.
class ShareService {
public:
    virtual ~ShareService() = default;

    // The one registered in the service locator (tests put a fake there), else the desktop one.
    static ShareService &current();

    // Completes when the files have been handed on; throws std::runtime_error when they could
    // not be (callers show their own failure message). The anchor is where a share sheet would
    // point, in the window's logical pixels.
    virtual QCoro::Task<void> share(QStringList files, QString text, QRectF anchor) = 0;
};

class DesktopShareService : public ShareService {
public:
    QCoro::Task<void> share(QStringList files, QString text, QRectF anchor) override;
};
