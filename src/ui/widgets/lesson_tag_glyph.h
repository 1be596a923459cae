#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

class QPainter;
class QRectF;

// The twelve lesson-tag icons, one set for every view that shows a tag.
namespace LessonTagGlyph {
// The SVG resource for an icon key; empty for a text that is not one of the keys.
QString resource(const QString &iconKey);
// The glyph tinted in a colour; a null pixmap for an unknown key. Cached, so it is cheap to
// call while painting.
QPixmap pixmap(const QString &iconKey, int size, qreal devicePixelRatio, const QColor &color);
// Draws the glyph centred in a box; nothing for an unknown key.
void paint(QPainter &painter, const QRectF &box, const QString &iconKey, const QColor &color);
} // namespace LessonTagGlyph
