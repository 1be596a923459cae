/*
 * Paints a round badge of fixed size in which the dialog's type picks ink, fill and glyph
 * together. The palette is read during painting, so a repaint after a theme change shows the new
 * colours.
 */
#include "ui/dialog/dialog_badge.h"

#include "ui/theme/app_theme_colors.h"
#include "ui/widgets/line_glyph.h"

#include <QPainter>

DialogBadge::DialogBadge(AppDialogType type, QWidget *parent, int size)
    : QWidget(parent)
    , m_type(type)
{
    setObjectName(QStringLiteral("appDialogBadge"));
    setFixedSize(size, size);
}

void DialogBadge::paintEvent(QPaintEvent *)
{
    const AppThemeColors &c = AppThemeColors::current();
    // Types other than info and confirm fall through to the danger colour, and below to the bin
    // glyph; a new type would look like a deletion until both choices name it.
    const QColor ink = m_type == AppDialogType::info      ? c.primary
                       : m_type == AppDialogType::confirm ? c.warn
                                                          : c.danger;
    // The fill is the ink at 16 percent opacity, except for info, which has a soft colour in the
    // palette.
    QColor fill = ink;
    fill.setAlphaF(0.16f);
    if (m_type == AppDialogType::info)
        fill = c.primarySoft;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(rect());
    const LineGlyph::Shape shape = m_type == AppDialogType::info      ? LineGlyph::Shape::info
                                   : m_type == AppDialogType::confirm ? LineGlyph::Shape::warning
                                                                      : LineGlyph::Shape::bin;
    // A 24-unit picture in the middle.
    LineGlyph::paint(p, shape, QRectF(width() / 2.0 - 12, height() / 2.0 - 12, 24, 24), ink);
}
#include "moc_dialog_badge.cpp"
