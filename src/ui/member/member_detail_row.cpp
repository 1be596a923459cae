/*
 * Draws one contact row by hand on top of a HoverButton, so clicks, hover and keyboard focus come
 * from the button while its look comes from paintEvent. The constructor puts the label in the
 * button's text and the value in a member, and painting reads both back. The tappable flag decides
 * whether the row takes focus, reacts to hover and shows a chevron.
 */
#include "ui/member/member_detail_row.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/focus_ring.h"

#include <QPainter>

MemberDetailRow::MemberDetailRow(LineGlyph::Painter icon, const QString &label, const QString &value, bool tappable,
                                 QWidget *parent)
    : HoverButton(parent)
    , m_icon(std::move(icon))
    , m_value(value)
    , m_tappable(tappable)
{
    setText(label);
    // Painting elides a long value, so the tooltip carries it whole.
    setToolTip(value);
    // A scrolling column squeezes what may shrink: the row keeps its height.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The button's text is the label alone, so the value is joined to it here for screen readers.
    setAccessibleName(value.isEmpty() ? label : label + QStringLiteral(" ") + value);
    setFocusPolicy(tappable ? Qt::StrongFocus : Qt::NoFocus);
    if (!tappable)
        setCursor(Qt::ArrowCursor);
    setAttribute(Qt::WA_Hover, tappable);
}

QSize MemberDetailRow::sizeHint() const
{
    return {320, 58};
}

void MemberDetailRow::paintEvent(QPaintEvent *)
{
    const AppThemeColors &c = AppThemeColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(4, 2, -4, -2);
    if (m_tappable && (underMouse() || isDown())) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(isDown() ? c.border : c.surface2);
        painter.drawRoundedRect(area, 10, 10);
    }
    if (FocusRing::shown(this)) {
        painter.setPen(QPen(AppTheme::focusRing(AppTheme::isDark()), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(area.adjusted(1, 1, -1, -1), 10, 10);
    }
    const QRectF tile(area.left() + 10, area.center().y() - 16, 32, 32);
    painter.setPen(Qt::NoPen);
    painter.setBrush(c.primarySoft);
    painter.drawRoundedRect(tile, 9, 9);
    m_icon(painter, tile.adjusted(7, 7, -7, -7), c.primaryInk);

    const qreal left = tile.right() + 12;
    // A tappable row gives up 34 units on the right: the chevron starts 28 from the edge, which
    // leaves a gap of 6. At 320 wide, area runs from 4 to 316, the text starts at 58 and ends at
    // 282, so 224 are left for it.
    const qreal right = area.right() - (m_tappable ? 34 : 12);
    const qreal width = std::max<qreal>(0, right - left);
    if (m_value.isEmpty()) {
        const QFont titleFont = AppTypography::font(TextRole::bodyStrong, font());
        painter.setFont(titleFont);
        painter.setPen(c.textPrimary);
        painter.drawText(QRectF(left, area.top(), width, area.height()), Qt::AlignVCenter | Qt::AlignLeft,
                         QFontMetrics(titleFont).elidedText(text(), Qt::ElideRight, int(width)));
    } else {
        const QFont labelFont = AppTypography::font(TextRole::small, font());
        const QFont valueFont = AppTypography::font(TextRole::bodyMedium, font());
        const qreal labelHeight = QFontMetrics(labelFont).height();
        const qreal valueHeight = QFontMetrics(valueFont).height();
        // Centres label, gap of 2 and value as one block. At a height of 58 the centre is 29, so a
        // label of 16 and a value of 20 give a top of 10.
        const qreal top = area.center().y() - (labelHeight + 2 + valueHeight) / 2;
        painter.setFont(labelFont);
        painter.setPen(c.textSub);
        painter.drawText(QRectF(left, top, width, labelHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(labelFont).elidedText(text(), Qt::ElideRight, int(width)));
        painter.setFont(valueFont);
        painter.setPen(c.textPrimary);
        painter.drawText(QRectF(left, top + labelHeight + 2, width, valueHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(valueFont).elidedText(m_value, Qt::ElideRight, int(width)));
    }
    if (m_tappable)
        LineGlyph::paint(painter, LineGlyph::Shape::chevronRight,
                         QRectF(area.right() - 28, area.center().y() - 8, 16, 16), c.textMute, 2);
}

#include "moc_member_detail_row.cpp"
