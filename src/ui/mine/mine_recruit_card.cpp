/*
 * Paints a tappable gradient card whose height depends on its width, because the descriptive line
 * may wrap. textArea gives the horizontal space left between the icon and the button, and both
 * heightForWidth and paintEvent use it. The two must keep the same fonts, gaps and two-line limit,
 * or the text will no longer fit the height the layout was given.
 */
#include "ui/mine/mine_recruit_card.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/widgets/svg_icon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal mineRecruitCardRadius = 16;
constexpr int pad = 16;
constexpr int iconTile = 44;
constexpr int mineRecruitCardShadowRoom = 6;
constexpr int buttonMaxWidth = 104;
constexpr int titleSize = 16;
constexpr int lineSize = 13;

QFont mineRecruitCardSized(QFont font, int pixels, QFont::Weight weight = QFont::Normal)
{
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}
} // namespace

MineRecruitCard::MineRecruitCard(QWidget *parent)
    : TapArea(parent)
{
    setObjectName(QStringLiteral("mine_recruit_entry"));
    setAccessibleName(QStringLiteral("招生工具，创建活动、分享海报、跟进线索"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// The hinted height is the one that belongs to the hinted width, so the two have to change
// together.
QSize MineRecruitCard::sizeHint() const
{
    return QSize(360, heightForWidth(360));
}

// Only left and width mean anything here; callers supply the vertical position. With a 26 px
// button label at width 360, the button takes 54, the text starts at 78 and 194 px remain. The
// floor of 40 keeps the wrapping width positive in a very narrow card.
QRect MineRecruitCard::textArea(int width) const
{
    const int buttonWidth = std::min(buttonMaxWidth, QFontMetrics(mineRecruitCardSized(font(), 13, QFont::DemiBold)).horizontalAdvance(enter) + 28);
    const int left = mineRecruitCardShadowRoom + pad + iconTile + 12;
    return QRect(left, 0, std::max(40, width - left - buttonWidth - 12 - pad - mineRecruitCardShadowRoom), 0);
}

// Takes the taller of the icon and the text, then adds padding and shadow room. With a 20 px title
// and two lines of 16 px spacing the text is 56, which beats the 44 px icon, so the result is 56 +
// 32 + 12 = 100.
int MineRecruitCard::heightForWidth(int width) const
{
    const QRect area = textArea(width);
    const QFontMetrics titleMetrics(mineRecruitCardSized(font(), titleSize, QFont::Bold));
    const QFontMetrics lineMetrics(mineRecruitCardSized(font(), lineSize));
    const QRect lines = lineMetrics.boundingRect(QRect(0, 0, area.width(), 1000), Qt::TextWordWrap, line);
    const int textHeight = titleMetrics.height() + 4 + std::min(lines.height(), 2 * lineMetrics.lineSpacing());
    return std::max(iconTile, textHeight) + 2 * pad + 2 * mineRecruitCardShadowRoom;
}

void MineRecruitCard::paintEvent(QPaintEvent *)
{
    const AppThemeColors &c = AppThemeColors::of(this);
    // Compares addresses, so c has to stay a reference; a copy of the palette would never match
    // the dark one.
    const bool dark = &c == &AppThemeColors::dark();
    const QColor ink = AppTheme::onPrimary(dark);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Shifted up by 2, which leaves 4 px above and 8 below. The total is still twice the shadow
    // room, as heightForWidth assumes.
    const QRectF card = QRectF(rect()).adjusted(mineRecruitCardShadowRoom, mineRecruitCardShadowRoom - 2, -mineRecruitCardShadowRoom, -mineRecruitCardShadowRoom - 2);

    // A soft accent shadow under the card.
    QColor glow = c.primary;
    // The layers overlap, so the tint builds up towards the card: one layer gives 5 % at the outer
    // edge and four give about 18.5 % close in. The largest reaches 7 px below the card, inside
    // the 8 px left there.
    for (int i = 1; i <= 4; ++i) {
        glow.setAlphaF(0.05);
        QPainterPath halo;
        halo.addRoundedRect(card.adjusted(-i, -i + 3, i, i + 3), mineRecruitCardRadius + i, mineRecruitCardRadius + i);
        painter.fillPath(halo, glow);
    }
    QPainterPath shape;
    shape.addRoundedRect(card, mineRecruitCardRadius, mineRecruitCardRadius);
    QLinearGradient gradient(card.topLeft(), card.bottomRight());
    // The two accent colours swap ends between the themes.
    gradient.setColorAt(0, dark ? c.primary : c.primaryInk);
    gradient.setColorAt(1, dark ? c.primaryInk : c.primary);
    painter.fillPath(shape, gradient);
    paintInteraction(painter, card, mineRecruitCardRadius, ink);

    QColor translucent = ink;
    translucent.setAlphaF(0.16);
    const QRectF tile(card.left() + pad, card.center().y() - iconTile / 2.0, iconTile, iconTile);
    QPainterPath tilePath;
    tilePath.addRoundedRect(tile, 12, 12);
    painter.fillPath(tilePath, translucent);
    const QPixmap icon = SvgIcon::pixmap(QStringLiteral(":/mine/images/megaphone.svg"), QSize(24, 24),
                                         devicePixelRatioF(), ink);
    painter.drawPixmap(QPointF(tile.center().x() - 12, tile.center().y() - 12), icon);

    const QFont buttonFont = mineRecruitCardSized(font(), 13, QFont::DemiBold);
    // Has to match the width worked out in textArea, otherwise the text and the button could
    // overlap.
    const int buttonWidth = std::min(buttonMaxWidth, QFontMetrics(buttonFont).horizontalAdvance(enter) + 28);
    const QRectF button(card.right() - pad - buttonWidth, card.center().y() - 15, buttonWidth, 30);
    QPainterPath buttonPath;
    buttonPath.addRoundedRect(button, 15, 15);
    translucent.setAlphaF(0.2);
    painter.fillPath(buttonPath, translucent);
    painter.setFont(buttonFont);
    painter.setPen(ink);
    painter.drawText(button, Qt::AlignCenter, QFontMetrics(buttonFont).elidedText(enter, Qt::ElideRight, buttonWidth - 12));

    const QRect area = textArea(width());
    const QFont titleFont = mineRecruitCardSized(font(), titleSize, QFont::Bold);
    const QFont lineFont = mineRecruitCardSized(font(), lineSize);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics lineMetrics(lineFont);
    // The same two-line limit as in heightForWidth, so the centred block fits the height that was
    // reserved for it.
    const int lineHeight = std::min(
        lineMetrics.boundingRect(QRect(0, 0, area.width(), 1000), Qt::TextWordWrap, line).height(),
        2 * lineMetrics.lineSpacing());
    const int top = int(card.center().y()) - (titleMetrics.height() + 4 + lineHeight) / 2;
    painter.setFont(titleFont);
    painter.drawText(QRect(area.left(), top, area.width(), titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(title, Qt::ElideRight, area.width()));
    painter.setFont(lineFont);
    QColor soft = ink;
    soft.setAlphaF(0.88);
    painter.setPen(soft);
    painter.drawText(QRect(area.left(), top + titleMetrics.height() + 4, area.width(), lineHeight),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, line);
}
#include "moc_mine_recruit_card.cpp"
