/*
 * Draws a widget into an image, encodes it as PNG and writes such bytes to a folder. Drawing
 * happens on the calling thread, because widgets may only be used there; just the encoding goes to
 * a worker. Capture errors reach the caller as exceptions, while saveImage turns a failed write
 * into a message.
 */
#include "ui/export/repaint_boundary_utils.h"

#include "core/app/app_paths.h"
#include "core/service/loading_overlay.h"
#include "core/util/file_name_cleaner.h"
#include "core/util/save_file_mobile.h"
#include "core/util/worker_thread.h"

#include <QBuffer>
#include <QImage>
#include <QWidget>
#include <stdexcept>

QImage RepaintBoundaryUtils::captureImage(const QWidget *widget, std::optional<qreal> ratio)
{
    if (!widget)
        throw std::runtime_error("nothing to capture");
    const qreal scale = ratio.value_or(widget->devicePixelRatioF());
    const QSize size = widget->size();
    if (size.isEmpty() || scale <= 0)
        throw std::runtime_error("nothing to capture");
    // A 400 by 1000 widget at ratio 2 needs 800 by 2000 pixels. Setting the same ratio on the
    // image lets the widget draw in its own coordinates.
    QImage image((QSizeF(size) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    // A new image holds undefined pixels, so areas the widget leaves unpainted, such as rounded
    // corners, must be cleared first.
    image.fill(Qt::transparent);
    // render() lays out a hidden widget before drawing it.
    const_cast<QWidget *>(widget)->render(&image);
    return image;
}

QCoro::Task<QByteArray> RepaintBoundaryUtils::capturePng(const QWidget *widget, std::optional<qreal> ratio)
{
    // Encoding a window-sized picture takes longer than a frame: it is done off the window's thread.
    QImage image = captureImage(widget, ratio);
    // The image moves into the lambda, so the worker needs nothing from the widget.
    auto encode = [image = std::move(image)] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
            throw std::runtime_error("cannot encode the picture");
        return bytes;
    };
    co_return co_await WorkerThread::run(std::move(encode));
}

QCoro::Task<void> RepaintBoundaryUtils::saveImage(QByteArray bytes, QString name, QString folder)
{
    if (folder.isEmpty())
        folder = AppPaths::pictureSaveDir();
    QString fileName = FileNameCleaner::clean(name.trimmed());
    // Tested after cleaning, to catch names that cleaning leaves empty too.
    if (fileName.isEmpty())
        fileName = QStringLiteral("晴舟");
    fileName += QStringLiteral(".png");
    QString failure;
    try {
        const QString path = co_await SaveFileMobile::saveIn(folder, bytes, fileName);
        // Only offered: the file manager opens when the tutor asks for it.
        SaveFileMobile::announce(path);
        co_return;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    LoadingOverlay::notifyError(QStringLiteral("保存失败: ") + failure);
}
