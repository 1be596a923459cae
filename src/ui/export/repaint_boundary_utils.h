#pragma once

#include "core/app/clock.h"

#include <QByteArray>
#include <QImage>
#include <QCoro/QCoroTask>
#include <optional>

class QWidget;

// Pictures of widgets, and saving a picture where the user finds it.
class RepaintBoundaryUtils {
public:
    explicit RepaintBoundaryUtils(const Clock &clock = Clock::system()) : m_clock(clock) {}

    // The widget drawn at the ratio (its window's by default); it may be hidden or off the
    // window. Throws std::runtime_error for no widget or nothing to draw.
    static QImage captureImage(const QWidget *widget, std::optional<qreal> ratio = {});
    // The same as PNG: drawn at once (the widget is not needed after the call), encoded on a
    // worker thread. Throws as captureImage, or for a picture that cannot be encoded.
    static QCoro::Task<QByteArray> capturePng(const QWidget *widget, std::optional<qreal> ratio = {});
    // Writes the bytes unchanged as "晴舟_<ms>.png" into the downloads folder (see
    // `AppPaths::pictureSaveDir`), says where, and shows the file in the file manager. Never
    // fails: a failure is shown as a toast.
    QCoro::Task<void> saveImage(QByteArray bytes) const;

private:
    const Clock &m_clock;
};
