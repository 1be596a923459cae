/*
 * Picks the sharing service in use and implements sharing on the desktop by way of the clipboard.
 * A share checks its files first, gathers their URLs, a lone picture and the text in one
 * QMimeData, and then announces the result with the first file.
 */
#include "core/service/share_service.h"

#include "core/app/app_clipboard.h"
#include "core/app/service_locator.h"
#include "core/l10n/app_localizations.h"
#include "core/util/save_file_mobile.h"

#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QUrl>
#include <stdexcept>

ShareService &ShareService::current()
{
    if (ShareService *registered = locate<ShareService>())
        return *registered;
    static DesktopShareService desktop;
    return desktop;
}

QCoro::Task<void> ShareService::shareSaved(QStringList files, QString text, QRectF anchor)
{
    co_await share(std::move(files), std::move(text), anchor);
}

QCoro::Task<void> DesktopShareService::shareSaved(QStringList, QString, QRectF)
{
    co_return;
}

QCoro::Task<void> DesktopShareService::share(QStringList files, QString text, QRectF)
{
    if (files.isEmpty())
        throw std::runtime_error("nothing to share");
    QList<QUrl> urls;
    for (const QString &file : std::as_const(files)) {
        // The clipboard is not touched until the loop is through, so one missing file of three, or
        // a folder among them, leaves its old content in place.
        if (!QFileInfo(file).isFile())
            throw std::runtime_error("file not found: " + QFileInfo(file).fileName().toStdString());
        urls << QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
    }
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    // A picture also goes as image data, so that it can be pasted straight into a chat.
    if (files.size() == 1) {
        const QImage picture(files.first());
        // A file that QImage cannot load gives a null image and goes as a URL only.
        if (!picture.isNull())
            data->setImageData(picture);
    }
    if (!text.isEmpty())
        data->setText(text);
    AppClipboard::set(std::move(data));
    // Nothing opens unasked: the toast says it is copied and offers the folder.
    SaveFileMobile::announce(files.first(), L()->shareCopiedToClipboard());
    co_return;
}
