/*
 * Places the direct child widgets in rows by their index. The height reported for a width and the
 * placement use the same tile sizes, so they agree.
 */
#include "ui/widgets/tile_grid.h"

TileGrid::TileGrid(const Layout &layout, QWidget *parent)
    : QWidget(parent)
    , m_layout(layout)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int TileGrid::heightForWidth(int width) const
{
    const int count = int(tiles().size());
    // Rounds up: 9 tiles in 4 columns give (9 + 3) / 4 = 3 rows. The column count must not be 0.
    const int rows = (count + m_layout.columns - 1) / m_layout.columns;
    return rows * tileHeight(width) + qMax(0, rows - 1) * m_layout.gap + 2 * m_layout.edgeMargin;
}

QSize TileGrid::sizeHint() const
{
    return QSize(m_layout.preferredWidth, heightForWidth(m_layout.preferredWidth));
}

void TileGrid::place()
{
    const QList<QWidget *> all = tiles();
    const int w = tileWidth(width());
    const int h = tileHeight(width());
    for (int index = 0; index < all.size(); ++index)
        all.at(index)->setGeometry(m_layout.sideMargin + (index % m_layout.columns) * (w + m_layout.gap),
                                   m_layout.edgeMargin + (index / m_layout.columns) * (h + m_layout.gap), w, h);
}

void TileGrid::resizeEvent(QResizeEvent *)
{
    place();
}

QList<QWidget *> TileGrid::tiles() const
{
    // Hidden children count too and keep their place.
    return findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
}

int TileGrid::tileWidth(int width) const
{
    const int columns = m_layout.columns;
    // With 4 columns, gaps of 12 and no side margin, 400 gives (400 - 36) / 4 = 91; a remainder
    // stays free at the right.
    return qMax(1, (width - 2 * m_layout.sideMargin - (columns - 1) * m_layout.gap) / columns);
}

int TileGrid::tileHeight(int width) const
{
    return qRound(tileWidth(width) * m_layout.heightRatio);
}
