/*
 * Works out the first window size from stored values and the screen, and decides on phone-style
 * scaling.
 */
#include "core/app/window_geometry.h"

#include <algorithm>
#include <cmath>

QSize WindowGeometry::restoredSize(std::optional<double> storedWidth,
                                   std::optional<double> storedHeight)
{
    // A stored width of 800 becomes 960, while 1500.6 passes and is rounded to 1501 below.
    const double width = std::max(storedWidth.value_or(defaultSize.width()),
                                  double(minimumSize.width()));
    const double height = std::max(storedHeight.value_or(defaultSize.height()),
                                   double(minimumSize.height()));
    return QSize(int(std::lround(width)), int(std::lround(height)));
}

QSize WindowGeometry::fittedToScreen(QSize size, QSize available)
{
    // The frame is unknown before the window shows; a title bar and borders fit in this.
    constexpr QSize frameAllowance{16, 48};
    if (available.isEmpty())
        return size;
    // The minimum is applied last, so it wins on small screens: 1280x800 available leaves
    // 1264x752, but 800x600 leaves 784x552, which is raised to 960x640.
    return size.boundedTo(available - frameAllowance).expandedTo(minimumSize);
}

bool WindowGeometry::shouldUsePhoneDesignScaling(QSize size)
{
    return std::min(size.width(), size.height()) < 600;
}
