/*
 * Draws and drives the tab switcher, as a vertical rail or a horizontal bar, with all items
 * painted by one widget. itemRect is the single source of geometry: painting and hit testing both
 * use it, so they cannot disagree. Three indexes are kept apart: the shown tab, the item under the
 * mouse and the item the keys are on. A click or an activating key only emits itemTapped; the
 * highlight moves when the owner calls setCurrentIndex.
 */
#include "ui/home/home_navigation.h"

#include "ui/home/nav_icon.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int railWidth = 72;
constexpr int railItemHeight = 64;
constexpr int homeNavigationBarHeight = 60;
constexpr int homeNavigationIconSize = 22;
} // namespace

HomeNavigation::HomeNavigation(QList<Item> items, QWidget *parent)
    : QWidget(parent)
    , m_items(std::move(items))
{
    setObjectName(QStringLiteral("homeNavigation"));
    setCursor(Qt::PointingHandCursor);
    // Delivers move events with no button pressed, which the hover highlight needs.
    setMouseTracking(true);
    // Reached with Tab; a click switches the tab without taking the focus from the page.
    setFocusPolicy(Qt::TabFocus);
    setRail(true);
}

void HomeNavigation::setRail(bool rail)
{
    // A fixed size pins both the minimum and the maximum, so each branch first has to free the
    // direction that the other one fixed. Otherwise the widget would stay 72 wide as a bar, or 60
    // high as a rail.
    m_rail = rail;
    if (rail) {
        setFixedWidth(railWidth);
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
        setFixedHeight(homeNavigationBarHeight);
    }
    updateGeometry();
    update();
}

void HomeNavigation::setCurrentIndex(int index)
{
    // Emits nothing, so the owner can call it in answer to itemTapped without starting a loop.
    m_current = index;
    // Unless the keys are moving through the items, they go on from the shown tab.
    if (!(hasFocus() && m_focusVisible))
        m_focused = index;
    update();
}

QSize HomeNavigation::sizeHint() const
{
    return m_rail ? QSize(railWidth, railItemHeight * int(m_items.size()))
                  : QSize(railWidth * int(m_items.size()), homeNavigationBarHeight);
}

QRect HomeNavigation::itemRect(int index) const
{
    // Rail items start 12 below the top: index 2 begins at 12 + 2 * 64 = 140.
    if (m_rail)
        return QRect(0, 12 + index * railItemHeight, width(), railItemHeight);
    // The floor of 1 avoids dividing by zero without items. Division drops the remainder: 370 wide
    // with 4 items gives 92 each, and the last 2 pixels belong to no item.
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

    // Backgrounds come first and the icon and label last, so the pill, hover patch and focus ring
    // never cover them. The pen and brush are set anew for each shape because the previous one
    // leaves its own behind.
    for (int index = 0; index < m_items.size(); ++index) {
        const bool active = index == m_current;
        const QColor color = active ? colors.primary : colors.textMute;
        const QRect box = itemRect(index);
        const QRectF icon(box.center().x() - homeNavigationIconSize / 2.0, box.top() + (m_rail ? 10 : 8),
                          homeNavigationIconSize, homeNavigationIconSize);
        if (active && m_rail) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colors.primarySoft);
            painter.drawRoundedRect(icon.adjusted(-14, -4, 14, 4), 16, 16);
        }
        if (index == m_hovered && !active) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colors.surface2);
            painter.drawRoundedRect(QRectF(box).adjusted(6, 2, -6, -2), 12, 12);
        }
        if (index == focusedItem()) {
            // Dark mode is told by identity: the colours in use are compared by address with the
            // dark set.
            painter.setPen(QPen(AppTheme::focusRing(&colors == &AppThemeColors::dark()), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(box).adjusted(5, 1, -5, -1), 12, 12);
        }
        NavIcon::paint(painter, icon, m_items.at(index).iconKind, color, active);
        const TextRole role = m_rail ? (active ? TextRole::smallStrong : TextRole::smallMedium)
                                     : (active ? TextRole::tinyStrong : TextRole::tiny);
        painter.setFont(AppTypography::font(role, font()));
        painter.setPen(color);
        // Placed from the icon: in the rail's first item the icon spans 22 to 44, so the label
        // starts at 50 and ends at 68, inside the item's end at 76.
        const QRect label(box.left(), int(icon.bottom()) + 6, box.width(), 18);
        painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop, m_items.at(index).label);
    }
}

int HomeNavigation::itemAt(const QPoint &point) const
{
    for (int index = 0; index < m_items.size(); ++index)
        if (itemRect(index).contains(point))
            return index;
    return -1;
}

void HomeNavigation::mouseMoveEvent(QMouseEvent *event)
{
    const int hovered = itemAt(event->position().toPoint());
    // Repaints only when the pointer crosses into another item, not on every move.
    if (hovered != m_hovered) {
        m_hovered = hovered;
        update();
    }
}

void HomeNavigation::leaveEvent(QEvent *)
{
    m_hovered = -1;
    update();
}

void HomeNavigation::mouseReleaseEvent(QMouseEvent *event)
{
    // A click after Tab hands the switcher back to the mouse: no ring until the next key.
    if (m_focusVisible) {
        m_focusVisible = false;
        update();
    }
    const int index = itemAt(event->position().toPoint());
    // A release outside the items gives -1 and switches nothing.
    if (index >= 0) {
        // The keys go on from the item clicked, not from where Tab once left them.
        m_focused = index;
        Q_EMIT itemTapped(index);
    }
}

void HomeNavigation::keyPressEvent(QKeyEvent *event)
{
    const int count = int(m_items.size());
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
        // Movement stops at the first and last items instead of wrapping round.
        m_focused = std::max(0, m_focused - 1);
        break;
    case Qt::Key_Down:
    case Qt::Key_Right:
        m_focused = std::min(count - 1, m_focused + 1);
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Asks for the tab the keys are on, which may differ from the one shown.
        Q_EMIT itemTapped(m_focused);
        break;
    default:
        // A key the switcher does not take (Escape for a sheet) brings no ring back.
        QWidget::keyPressEvent(event);
        return;
    }
    m_focusVisible = true;
    update();
}

void HomeNavigation::focusInEvent(QFocusEvent *event)
{
    // Tab enters at the first item, Shift+Tab at the last.
    if (event->reason() == Qt::TabFocusReason)
        m_focused = 0;
    else if (event->reason() == Qt::BacktabFocusReason)
        m_focused = int(m_items.size()) - 1;
    // Focus handed back after a sheet or panel closes, or left here at start, shows no ring.
    m_focusVisible = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QWidget::focusInEvent(event);
    update();
}

void HomeNavigation::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

// Tab walks through the items before it leaves the switcher.
bool HomeNavigation::focusNextPrevChild(bool next)
{
    // With 4 items, Tab goes from index 0 to 3 inside the widget; the next target, 4, is out of
    // range, so the base class moves the focus on. Shift+Tab leaves in the same way from index 0.
    if (hasFocus()) {
        const int target = m_focused + (next ? 1 : -1);
        if (target >= 0 && target < m_items.size()) {
            m_focused = target;
            update();
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}
#include "moc_home_navigation.cpp"
