#include "core/app/window_geometry.h"

#include <algorithm>
#include <cmath>

QSize WindowGeometry::restoredSize(std::optional<double> storedWidth,
                                   std::optional<double> storedHeight)
{
    const double width = std::max(storedWidth.value_or(defaultSize.width()),
                                  double(minimumSize.width()));
    const double height = std::max(storedHeight.value_or(defaultSize.height()),
                                   double(minimumSize.height()));
    return QSize(int(std::lround(width)), int(std::lround(height)));
}

bool WindowGeometry::shouldUsePhoneDesignScaling(QSize size)
{
    return std::min(size.width(), size.height()) < 600;
}
