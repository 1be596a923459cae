/*
 * Paints lesson tags: paintBadge() fills the rounded box and leaves the inside to paintContent(),
 * which draws a glyph or a character as hasGlyph() decides.
 */
#include "ui/dialog/lesson_tag_face.h"

#include "core/util/lesson_tag_utils.h"
#include "ui/widgets/lesson_tag_glyph.h"

#include <QPainter>

bool LessonTagFace::hasGlyph(const LessonTag &tag)
{
    // The key is tested as well, so a tag with an unknown icon key falls back to its character.
    return tag.icon && LessonTagUtils::isIconKey(*tag.icon);
}

void LessonTagFace::paintContent(QPainter &painter, const QRectF &box, const LessonTag &tag,
                                 const QColor &ink, qreal glyphSize, const QFont &font)
{
    if (hasGlyph(tag)) {
        // A square with the same centre as box: a 40 by 40 box at 0, 0 and glyphSize 20 put it at
        // 10, 10.
        const QRectF glyph(box.center().x() - glyphSize / 2, box.center().y() - glyphSize / 2,
                           glyphSize, glyphSize);
        LessonTagGlyph::paint(painter, glyph, *tag.icon, ink);
        return;
    }
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(box, Qt::AlignCenter, tag.displayChar().value_or(QString()));
}

void LessonTagFace::paintBadge(QPainter &painter, const QRectF &box, const LessonTag &tag,
                               qreal radius, qreal glyphSize, const QFont &font)
{
    // paintContent() leaves its font and pen set on the painter; the save and restore here give
    // the caller's painter back as it was.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(LessonTagUtils::colorOf(tag));
    painter.drawRoundedRect(box, radius, radius);
    paintContent(painter, box, tag, LessonTagUtils::textColorOf(tag), glyphSize, font);
    painter.restore();
}
