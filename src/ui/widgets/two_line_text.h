#pragma once

#include <QString>

class QFont;
class QPainter;
class QRect;
struct AppThemeColors;

// A title over a muted second line, each cut with an ellipsis to the area's width, the pair
// centred in its height: the painted rows of lesson lists.
namespace TwoLineText {
void paint(QPainter &painter, const QRect &area, const QString &title, const QFont &titleFont,
           const QString &second, const QFont &secondFont, int gap, const AppThemeColors &colors);
}
