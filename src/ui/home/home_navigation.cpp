#include "ui/home/home_navigation.h"

#include "ui/home/nav_icon.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int railWidth = 72;
constexpr int railItemHeight = 64;
constexpr int barHeight = 60;
constexpr int iconSize = 22;
} // namespace

HomeNavigation::HomeNavigation(QList<Item> items, QWidget *parent)
    : QWidget(parent)
    , m_items(std::move(items))
{
    setObjectName(QStringLiteral("homeNavigation"));
    setCursor(Qt::PointingHandCursor);
    setRail(true);
}

void HomeNavigation::setRail(bool rail)
{
    m_rail = rail;
    if (rail) {
        setFixedWidth(railWidth);
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
        setFixedHeight(barHeight);
    }
    updateGeometry();
    update();
}

void HomeNavigation::setCurrentIndex(int index)
{
    m_current = index;
    update();
}

QSize HomeNavigation::sizeHint() const
{
    return m_rail ? QSize(railWidth, railItemHeight * int(m_items.size()))
                  : QSize(railWidth * int(m_items.size()), barHeight);
}

QRect HomeNavigation::itemRect(int index) const
{
    if (m_rail)
        return QRect(0, 12 + index * railItemHeight, width(), railItemHeight);
    const int itemWidth = width() / std::max<int>(1, int(m_items.size()));
    return QRect(index * itemWidth, 0, itemWidth, height());
}

void HomeNavigation::paintEvent(QPaintEvent *)
{
    const AppThemeColors &colors = AppThemeColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), colors.surface);
    painter.setPen(colors.border);
    if (m_rail)
        painter.drawLine(width() - 1, 0, width() - 1, height());
    else
        painter.drawLine(0, 0, width(), 0);

    for (int index = 0; index < m_items.size(); ++index) {
        const bool active = index == m_current;
        const QColor color = active ? colors.primary : colors.textMute;
        const QRect box = itemRect(index);
        const QRectF icon(box.center().x() - iconSize / 2.0, box.top() + (m_rail ? 10 : 8),
                          iconSize, iconSize);
        if (active && m_rail) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colors.primarySoft);
            painter.drawRoundedRect(icon.adjusted(-14, -4, 14, 4), 16, 16);
        }
        NavIcon::paint(painter, icon, m_items.at(index).iconKind, color, active);
        const TextRole role = m_rail ? (active ? TextRole::smallStrong : TextRole::smallMedium)
                                     : (active ? TextRole::tinyStrong : TextRole::tiny);
        painter.setFont(AppTypography::font(role, font()));
        painter.setPen(color);
        const QRect label(box.left(), int(icon.bottom()) + 6, box.width(), 18);
        painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop, m_items.at(index).label);
    }
}

void HomeNavigation::mouseReleaseEvent(QMouseEvent *event)
{
    for (int index = 0; index < m_items.size(); ++index) {
        if (itemRect(index).contains(event->position().toPoint())) {
            Q_EMIT itemTapped(index);
            return;
        }
    }
}
