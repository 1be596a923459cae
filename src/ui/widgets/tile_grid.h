#pragma once

#include <QList>
#include <QWidget>

// Its child widgets as tiles in rows of a fixed count, laid out for the width given: the tiles
// share the width within the side margins, each as high as its width times a ratio.
class TileGrid : public QWidget {
public:
    struct Layout {
        int columns = 4;
        int gap = 12;
        int sideMargin = 0;   // left and right
        int edgeMargin = 0;   // above and below
        double heightRatio = 1.0;
        int preferredWidth = 0;
    };

    explicit TileGrid(const Layout &layout, QWidget *parent = nullptr);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // A tile's height and the gap below it, for the width given.
    int rowPitch(int width) const { return tileHeight(width) + m_layout.gap; }
    QSize sizeHint() const override;
    // Places the tiles again, after some were added or removed.
    void place();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<QWidget *> tiles() const;
    int tileWidth(int width) const;
    int tileHeight(int width) const;

    Layout m_layout;
};
