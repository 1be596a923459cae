/*
 * Asks the session bus's file manager service to select a file, and falls back to opening the
 * containing folder through LinkOpener when the bus is not connected or the call ends in an error.
 * A handler set for testing takes the path first and ends the call there.
 */
#include "core/app/file_revealer.h"

#include "core/app/link_opener.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QUrl>

namespace {
FileRevealer::Handler &fileRevealerHandler()
{
    static FileRevealer::Handler current;
    return current;
}

void fileRevealerOpenFolder(const QString &path)
{
    // absolutePath() drops the file name, so "/home/a/b.pdf" opens "/home/a".
    LinkOpener::open(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}
} // namespace

void FileRevealer::reveal(const QString &path)
{
    if (fileRevealerHandler()) {
        fileRevealerHandler()(path);
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        fileRevealerOpenFolder(path);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // The watcher has no parent, so the finished slot must delete it. The lambda copies path
    // because reveal() has returned by then.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
        [path](QDBusPendingCallWatcher *finished) {
            if (finished->isError())
                fileRevealerOpenFolder(path);
            finished->deleteLater();
        });
}

void FileRevealer::setHandlerForTesting(Handler handler)
{
    fileRevealerHandler() = std::move(handler);
}
