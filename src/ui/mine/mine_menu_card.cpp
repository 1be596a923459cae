/*
 * Stacks menu rows in a column and paints the card and dividers behind them. The constructor
 * creates the rows as child widgets, and painting reads their geometry back, so the dividers
 * follow the layout.
 */
#include "ui/mine/mine_menu_card.h"

#include "ui/theme/app_theme_colors.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr qreal mineMenuCardRadius = 14;
constexpr int mineMenuCardDividerIndent = 56;
} // namespace

MineMenuCard::MineMenuCard(const QList<MineMenuRow::Config> &rows, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    // Leaves the gap in which a divider shows, since the rows are drawn over their parent. With 56
    // px rows the second one starts at 58 and its divider lies at 57.
    layout->setSpacing(1);
    for (const MineMenuRow::Config &config : rows) {
        auto *row = new MineMenuRow(config, this);
        m_rows.append(row);
        layout->addWidget(row);
    }
    setVisible(!rows.isEmpty());
}

void MineMenuCard::paintEvent(QPaintEvent *)
{
    const AppThemeColors &c = AppThemeColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), mineMenuCardRadius, mineMenuCardRadius);
    painter.fillPath(card, c.surface);
    painter.setPen(QPen(c.border, 1));
    painter.drawPath(card);
    for (int i = 1; i < m_rows.size(); ++i) {
        const int y = m_rows.at(i)->geometry().top() - 1;
        painter.fillRect(QRect(mineMenuCardDividerIndent, y, width() - mineMenuCardDividerIndent - 1, 1), c.borderSoft);
    }
}
#include "moc_mine_menu_card.cpp"
