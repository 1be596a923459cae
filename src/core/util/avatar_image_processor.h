#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <optional>

// Turns a picked picture into the avatar the server takes: the upright centre square, at most
// 512 x 512, as a JPEG of quality 70.
class AvatarImageProcessor {
public:
    static constexpr int maxSide = 512;
    static constexpr int jpegQuality = 70;
    // Pictures larger than this are refused before their pixels are read: a small file can
    // announce an enormous picture.
    static constexpr qint64 maxPixels = 64'000'000;
    static constexpr int allocationLimitMb = 300;

    // Nothing when the bytes hold no usable picture; never throws.
    static std::optional<QByteArray> centerCropJpeg(const QByteArray &bytes);
    // The same on a worker thread, so decoding a photo never holds up the window.
    static QCoro::Task<std::optional<QByteArray>> centerCropJpegInBackground(QByteArray bytes);
};
