/*
 * Paints a settings row by hand and places the one child widget it can have, a switch. The setters
 * store a value and ask for a repaint; paintEvent() then works inwards from both edges, and the
 * title and subtitle get the width left between. With a switch the row drops its chevron and
 * passes its own clicks on, so listeners belong on the switch's toggled signal.
 */
#include "ui/mine/setting_tile.h"

#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/svg_icon.h"
#include "ui/widgets/toggle_switch.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// Measures shared by painting and switch placement. The text starts at 16 + 36 + 12 = 64, a figure
// the settings page repeats for its dividers.
constexpr int settingTileEdge = 16;
constexpr int settingTileSquare = 36;
constexpr int settingTileIcon = 20;
constexpr int settingTileChevron = 16;
constexpr int settingTileGap = 12;
constexpr int settingTileHeight = 68;
} // namespace

// The name becomes the object name used for lookups. Since the texts are painted and not held in
// labels, the title is also given as the accessible name, and setSubtitle() does the same for the
// description.
SettingTile::SettingTile(const QString &name, const Icon &icon, const QString &title, QWidget *parent)
    : TapArea(parent)
    , m_icon(icon)
    , m_title(title)
{
    setObjectName(name);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SettingTile::setSubtitle(const QString &subtitle)
{
    m_subtitle = subtitle;
    setAccessibleDescription(subtitle);
    update();
}

void SettingTile::setTrailingText(const QString &text, std::optional<QColor> color)
{
    m_trailing = text;
    m_trailingColor = color;
    update();
}

void SettingTile::setTitleColor(std::optional<QColor> color)
{
    m_titleColor = color;
    update();
}

// Meant to be called once per row: a second call would make another switch and leave the first in
// place, still connected.
ToggleSwitch *SettingTile::addSwitch()
{
    m_switch = new ToggleSwitch(this);
    m_switch->setAccessibleName(m_title);
    // The switch takes the keyboard; the row only forwards clicks beside it.
    setFocusPolicy(Qt::NoFocus);
    connect(this, &TapArea::clicked, m_switch, &ToggleSwitch::click);
    // Placed at once as well as on resize, because a row that already has its size may get no
    // further resize event.
    placeSwitch();
    return m_switch;
}

QSize SettingTile::sizeHint() const
{
    return QSize(420, settingTileHeight);
}

QSize SettingTile::minimumSizeHint() const
{
    return QSize(240, settingTileHeight);
}

void SettingTile::resizeEvent(QResizeEvent *event)
{
    TapArea::resizeEvent(event);
    placeSwitch();
}

// Keeps the switch 16 from the right edge and centred in height. In a row of 400 by 68, a switch
// of 44 by 24 lands at x = 400 - 16 - 44 = 340 and y = 22.
void SettingTile::placeSwitch()
{
    if (!m_switch)
        return;
    const QSize size = m_switch->sizeHint();
    m_switch->setGeometry(width() - settingTileEdge - size.width(), (height() - size.height()) / 2,
                          size.width(), size.height());
}

void SettingTile::paintEvent(QPaintEvent *)
{
    const AppThemeColors &c = AppThemeColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Painted first, so the hover and press marks lie beneath the icon and the texts.
    paintInteraction(painter, QRectF(rect()).adjusted(4, 2, -4, -2), 10, c.textPrimary);

    const QRectF square(settingTileEdge, (height() - settingTileSquare) / 2.0, settingTileSquare, settingTileSquare);
    QPainterPath squarePath;
    squarePath.addRoundedRect(square, 10, 10);
    QColor ground = m_icon.ink;
    ground.setAlphaF(m_icon.groundAlpha);
    painter.fillPath(squarePath, ground);
    painter.drawPixmap(QPointF(square.center().x() - settingTileIcon / 2.0, square.center().y() - settingTileIcon / 2.0),
                       SvgIcon::pixmap(m_icon.path, QSize(settingTileIcon, settingTileIcon), devicePixelRatioF(),
                                       m_icon.ink));

    // The right limit of the free space, moved left by each item drawn. In a row 420 wide it
    // starts at 404, the chevron takes it to 388 and the small gap to 382; a trailing text 40 wide
    // then leaves 330.
    int right = width() - settingTileEdge;
    if (m_switch) {
        right = m_switch->geometry().left() - settingTileGap;
    } else {
        right -= settingTileChevron;
        painter.drawPixmap(right, (height() - settingTileChevron) / 2,
                           SvgIcon::pixmap(QStringLiteral(":/mine/images/chevron.svg"),
                                           QSize(settingTileChevron, settingTileChevron), devicePixelRatioF(),
                                           c.textMute));
        right -= 6;
    }
    if (!m_trailing.isEmpty()) {
        const QFont trailingFont = AppTypography::font(TextRole::caption, font());
        const int trailingWidth = QFontMetrics(trailingFont).horizontalAdvance(m_trailing);
        painter.setFont(trailingFont);
        painter.setPen(m_trailingColor.value_or(c.textSub));
        painter.drawText(QRect(right - trailingWidth, 0, trailingWidth, height()), Qt::AlignVCenter | Qt::AlignRight,
                         m_trailing);
        right -= trailingWidth + settingTileGap;
    }

    const int left = int(square.right()) + settingTileGap;
    // With the limit at 330 and the left at 64 the texts get 266. In a very narrow row the
    // difference can be negative, so it is held at zero.
    const int textWidth = std::max(0, right - left);
    const QFont titleFont = AppTypography::font(TextRole::bodyStrong, font());
    const QFont subtitleFont = AppTypography::font(TextRole::caption, font());
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics subtitleMetrics(subtitleFont);
    const int gap = 3;
    // Title and subtitle are centred as one block: heights of 20 and 16 give 20 + 3 + 16 = 39, so
    // the title starts at 14 in a row of 68. Without a subtitle the title alone is centred, at 24.
    const int block = titleMetrics.height() + (m_subtitle.isEmpty() ? 0 : gap + subtitleMetrics.height());
    int top = (height() - block) / 2;
    painter.setFont(titleFont);
    painter.setPen(m_titleColor.value_or(c.textPrimary));
    painter.drawText(QRect(left, top, textWidth, titleMetrics.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     titleMetrics.elidedText(m_title, Qt::ElideRight, textWidth));
    if (m_subtitle.isEmpty())
        return;
    top += titleMetrics.height() + gap;
    painter.setFont(subtitleFont);
    painter.setPen(c.textSub);
    painter.drawText(QRect(left, top, textWidth, subtitleMetrics.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     subtitleMetrics.elidedText(m_subtitle, Qt::ElideRight, textWidth));
}
#include "moc_setting_tile.cpp"
