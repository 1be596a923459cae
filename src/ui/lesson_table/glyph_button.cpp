/*
 * A fixed-size button that layers its icon over the interaction look painted by its base class.
 */
#include "ui/lesson_table/glyph_button.h"

#include "ui/theme/app_theme_colors.h"

#include <QPainter>

GlyphButton::GlyphButton(TimetableGlyph::Shape shape, const QString &objectName,
                         const QString &toolTip, QWidget *parent, Ink ink, int glyphSize)
    : TapArea(parent)
    , m_shape(shape)
    , m_ink(ink)
    , m_glyphSize(glyphSize)
{
    setObjectName(objectName);
    setToolTip(toolTip);
    setAccessibleName(toolTip);
    // Inside the constructor this resolves to this class's own sizeHint, so the size is 40 by 40
    // even if a subclass overrides it.
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
}

void GlyphButton::paintEvent(QPaintEvent *)
{
    const AppThemeColors &colors = AppThemeColors::of(this);
    QPainter painter(this);
    const QRectF area = QRectF(rect()).adjusted(2, 2, -2, -2);
    paintInteraction(painter, area, area.width() / 2, colors.textPrimary);
    const QColor ink = inkFor(m_ink == Ink::accent ? colors.primary : colors.textPrimary);
    const QRectF glyph(QPointF(0, 0), QSizeF(m_glyphSize, m_glyphSize));
    // The integer centre of a 40-pixel rect is (19, 19), so a 22-pixel glyph starts at (8, 8).
    TimetableGlyph::paint(painter, glyph.translated(rect().center() - glyph.center()), m_shape, ink);
}
#include "moc_glyph_button.cpp"
