#pragma once

#include <QCoro/QCoroTask>
#include <QRectF>
#include <QStringList>

// Hands files and a text to whatever the platform offers for sharing. This desktop has no share
// sheet: `DesktopShareService` puts them on the clipboard when the tutor asked to share and says
// so, offering the first file's folder; a file an export saved and announced is only offered.
class ShareService {
public:
    virtual ~ShareService() = default;

    // The one registered in the service locator (tests put a fake there), else the desktop one.
    static ShareService &current();

    // Completes when the files have been handed on; throws std::runtime_error when they could
    // not be (callers show their own failure message). The anchor is where a share sheet would
    // point, in the window's logical pixels.
    virtual QCoro::Task<void> share(QStringList files, QString text, QRectF anchor) = 0;
    // Hands on files an export has just saved and announced with "打开文件夹". Where the platform
    // has a share sheet, that is a share.
    virtual QCoro::Task<void> shareSaved(QStringList files, QString text, QRectF anchor);
};

class DesktopShareService : public ShareService {
public:
    QCoro::Task<void> share(QStringList files, QString text, QRectF anchor) override;
    // The announcement's "打开文件夹" is this desktop's share sheet: the clipboard and the file
    // manager are left alone until the tutor asks.
    QCoro::Task<void> shareSaved(QStringList files, QString text, QRectF anchor) override;
};
