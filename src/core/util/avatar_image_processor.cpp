/*
 * Decodes a picture held in memory, cuts out its centre square, shrinks it when needed and encodes
 * the result as JPEG. Every failure on the way, a thrown exception included, comes back as an
 * empty optional. The background variant runs the same function on a worker thread and hands its
 * result to the awaiting coroutine.
 */
#include "core/util/avatar_image_processor.h"

#include "core/util/worker_thread.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

std::optional<QByteArray> AvatarImageProcessor::centerCropJpeg(const QByteArray &bytes)
{
    try {
        QBuffer input;
        input.setData(bytes);
        if (!input.open(QIODevice::ReadOnly))
            return std::nullopt;
        QImageReader reader(&input);
        reader.setDecideFormatFromContent(true);
        reader.setAutoTransform(true);
        reader.setAllocationLimit(allocationLimitMb);
        const QSize announced = reader.size();
        // Multiplied in 64 bits, since two large int sides can overflow an int.
        if (!announced.isValid() || qint64(announced.width()) * announced.height() > maxPixels)
            return std::nullopt;
        const QImage upright = reader.read();
        if (upright.isNull() || upright.width() <= 0 || upright.height() <= 0)
            return std::nullopt;

        const int side = qMin(upright.width(), upright.height());
        // A 4000 x 3000 picture gives side 3000, cut from x = 500 and y = 0.
        QImage square = upright.copy((upright.width() - side) / 2, (upright.height() - side) / 2, side, side);
        // Smaller squares keep their size and are never enlarged.
        if (side > maxSide)
            square = square.scaled(maxSide, maxSide, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        if (square.isNull())
            return std::nullopt;

        QByteArray jpeg;
        QBuffer output(&jpeg);
        if (!output.open(QIODevice::WriteOnly))
            return std::nullopt;
        QImageWriter writer(&output, "jpg");
        writer.setQuality(jpegQuality);
        if (!writer.write(square) || jpeg.isEmpty())
            return std::nullopt;
        return jpeg;
    } catch (...) {
        return std::nullopt;
    }
}

QCoro::Task<std::optional<QByteArray>> AvatarImageProcessor::centerCropJpegInBackground(QByteArray bytes)
{
    auto crop = [bytes = std::move(bytes)] { return centerCropJpeg(bytes); };
    co_return co_await WorkerThread::run(std::move(crop));
}
