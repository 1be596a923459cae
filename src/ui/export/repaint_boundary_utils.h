#pragma once

#include "core/app/clock.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <optional>

class QWidget;

// Pictures of widgets, and saving a picture where the user finds it.
class RepaintBoundaryUtils {
public:
    explicit RepaintBoundaryUtils(const Clock &clock = Clock::system()) : m_clock(clock) {}

    // The widget as PNG, drawn at the ratio (its window's by default); it may be hidden or off
    // the window. Throws std::runtime_error for no widget or a picture that cannot be encoded.
    QByteArray captureImageByte(const QWidget *widget, std::optional<qreal> ratio = {}) const;
    // Writes the bytes unchanged as "晴舟_<ms>.png" into the downloads folder (see
    // `AppPaths::pictureSaveDir`), says where, and shows the file in the file manager. Never
    // fails: a failure is shown as a toast.
    QCoro::Task<void> saveImage(QByteArray bytes) const;

private:
    const Clock &m_clock;
};
