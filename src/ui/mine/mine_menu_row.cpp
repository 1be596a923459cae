/*
 * Paints a whole menu row by hand and runs the configured action when it is tapped. The stored
 * config feeds both painting and clicks, and setBadge changes its badge later. Painting places the
 * icon tile from the left and the chevron and badge from the right, and the title gets what
 * remains.
 */
#include "ui/mine/mine_menu_row.h"

#include "ui/theme/app_theme_colors.h"
#include "ui/widgets/svg_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int mineMenuRowRowHeight = 56;
constexpr int mineMenuRowEdge = 16;
constexpr int mineMenuRowTile = 28;
constexpr int mineMenuRowIconSize = 16;
constexpr int mineMenuRowChevronSize = 16;
} // namespace

MineMenuRow::MineMenuRow(Config config, QWidget *parent)
    : TapArea(parent)
    , m_config(std::move(config))
{
    setObjectName(m_config.objectName);
    setAccessibleName(m_config.title);
    setMinimumHeight(mineMenuRowRowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The action is looked up at click time. The check is needed because calling an empty
    // std::function throws.
    connect(this, &TapArea::clicked, this, [this] {
        if (m_config.action)
            m_config.action();
    });
}

void MineMenuRow::setBadge(const QString &badge)
{
    // An unchanged badge costs no repaint.
    if (badge == m_config.badge)
        return;
    m_config.badge = badge;
    update();
}

QSize MineMenuRow::sizeHint() const
{
    return QSize(320, mineMenuRowRowHeight);
}

void MineMenuRow::paintEvent(QPaintEvent *)
{
    const AppThemeColors &c = AppThemeColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintInteraction(painter, QRectF(rect()).adjusted(2, 2, -2, -2), 10, c.textPrimary);

    const bool primary = m_config.tone == Tone::primary;
    const QRectF tileRect(mineMenuRowEdge, (height() - mineMenuRowTile) / 2.0, mineMenuRowTile, mineMenuRowTile);
    QPainterPath tilePath;
    tilePath.addRoundedRect(tileRect, 8, 8);
    painter.fillPath(tilePath, primary ? c.primarySoft : c.surface2);
    const QPixmap icon = SvgIcon::pixmap(m_config.icon, QSize(mineMenuRowIconSize, mineMenuRowIconSize), devicePixelRatioF(),
                                         primary ? c.primaryInk : c.textSub);
    painter.drawPixmap(QPointF(tileRect.center().x() - mineMenuRowIconSize / 2.0, tileRect.center().y() - mineMenuRowIconSize / 2.0), icon);

    const QPixmap chevron = SvgIcon::pixmap(QStringLiteral(":/mine/images/chevron.svg"),
                                            QSize(mineMenuRowChevronSize, mineMenuRowChevronSize), devicePixelRatioF(), c.textMute);
    const int chevronLeft = width() - mineMenuRowEdge - mineMenuRowChevronSize;
    painter.drawPixmap(chevronLeft, (height() - mineMenuRowChevronSize) / 2, chevron);

    // The right limit of the free space, moved left as items are placed. In a row 360 wide the
    // chevron starts at 328 and the limit is 322; a 30 px badge moves it to 280, so the title runs
    // from 56 for 224 px.
    int right = chevronLeft - 6;
    if (!m_config.badge.isEmpty()) {
        QFont badgeFont = font();
        // A valid colour of its own overrides the highlight's colour and reduces the size, but
        // highlightBadge still decides the weight.
        const bool ownColor = m_config.badgeColor.isValid();
        badgeFont.setPixelSize(ownColor ? 12 : 14);
        badgeFont.setWeight(m_config.highlightBadge ? QFont::DemiBold : QFont::Normal);
        painter.setFont(badgeFont);
        painter.setPen(ownColor ? m_config.badgeColor : m_config.highlightBadge ? c.danger : c.textMute);
        const int badgeWidth = QFontMetrics(badgeFont).horizontalAdvance(m_config.badge);
        painter.drawText(QRect(right - badgeWidth, 0, badgeWidth, height()), Qt::AlignVCenter | Qt::AlignRight,
                         m_config.badge);
        right -= badgeWidth + 12;
    }

    QFont titleFont = font();
    titleFont.setPixelSize(15);
    painter.setFont(titleFont);
    painter.setPen(c.textPrimary);
    const int left = mineMenuRowEdge + mineMenuRowTile + 12;
    // Clamped at zero, because a long badge in a narrow row could otherwise give a negative width.
    const QRect titleRect(left, 0, std::max(0, right - left), height());
    painter.drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(titleFont).elidedText(m_config.title, Qt::ElideRight, titleRect.width()));
}
#include "moc_mine_menu_row.cpp"
