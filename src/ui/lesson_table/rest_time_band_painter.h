#pragma once

#include "ui/calendar/calendar_painters.h"

#include <QString>

class QPainter;

// The timetable's rest-time band: a tinted, striped rectangle with a cup and the region's
// text on a pill in its middle.
namespace RestTimeBandPainter {

inline constexpr double fullWidth = 66;
inline constexpr double fullHeight = 72;

// A narrow or low band takes the small label.
bool isCompact(const QSizeF &size);
// The region's text, "休息" when it has none.
QString labelText(const TimeRegion &region);

void paint(QPainter &painter, const QRectF &rect, const TimeRegion &region,
           const AppThemeColors &colors);

} // namespace RestTimeBandPainter
