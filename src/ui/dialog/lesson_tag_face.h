#pragma once

#include "core/bean/note/lesson_tag.h"

#include <QColor>
#include <QFont>
#include <QRectF>

class QPainter;

// How the tag picker, manager and editor draw a tag: its icon when it has a known icon key,
// else the first character of its label.
namespace LessonTagFace {
bool hasGlyph(const LessonTag &tag);
// The tag's content centred in box: the glyph glyphSize wide, or the character in font.
void paintContent(QPainter &painter, const QRectF &box, const LessonTag &tag, const QColor &ink,
                  qreal glyphSize, const QFont &font);
// A rounded square filled with the tag's colour, its content in the tag's text colour.
void paintBadge(QPainter &painter, const QRectF &box, const LessonTag &tag, qreal radius,
                qreal glyphSize, const QFont &font);
} // namespace LessonTagFace
