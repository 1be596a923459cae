#pragma once

#include <QSize>
#include <optional>

namespace WindowGeometry {
inline constexpr QSize minimumSize{960, 640};
inline constexpr QSize defaultSize{1280, 800};

// A stored size raised to the minimum; absent values take the default. No upper bound.
QSize restoredSize(std::optional<double> storedWidth, std::optional<double> storedHeight);

// A size that fits the screen's available area with room for the window's frame (title bar),
// never below the minimum: a first window on a 1280x800 screen keeps its bottom on screen.
QSize fittedToScreen(QSize size, QSize available);

// Phone-style scaling applies only when the shorter side is below 600.
bool shouldUsePhoneDesignScaling(QSize size);
} // namespace WindowGeometry
