#pragma once

#include <QHash>
#include <QFont>
#include <QList>
#include <QStaticText>
#include <QString>

class QPainter;
class QRectF;

// Text wrapped to a width and a line limit, laid out once and drawn from glyph caches after.
// Hundreds of lesson titles repaint on every scroll; laying them out each time costs a frame.
class WrappedTextCache {
public:
    struct Block {
        QList<QStaticText> lines;
        QList<double> widths;
        double lineHeight = 0;
        // The font's height, the box each line's glyphs are drawn in.
        double glyphHeight = 0;
        double height() const { return lines.size() * lineHeight; }
    };

    explicit WrappedTextCache(int capacity = 4000) : m_capacity(capacity) {}

    // lineSpacing scales the font's pixel size into the line height. elide ends a cut text
    // with an ellipsis; without it the text is simply cut after maxLines.
    const Block &block(const QString &text, const QFont &font, int width, int maxLines,
                       double lineSpacing, bool elide);

    // Draws the block centred in rect, starting at the top when it is taller than rect.
    // The painter's font is the block's.
    static void drawCentered(QPainter &painter, const QRectF &rect, const Block &block);
    // Whether drawCentered's lines stay a pixel inside bounds, so that clipping to bounds
    // would change nothing.
    static bool drawsInside(const QRectF &rect, const Block &block, const QRectF &bounds);

private:
    struct Key {
        QString text;
        QString family;
        int pixelSize;
        int weight;
        int width;
        int maxLines;
        int spacingPermille;
        bool elide;
        bool operator==(const Key &) const = default;
    };
    friend size_t qHash(const Key &key, size_t seed)
    {
        return qHashMulti(seed, key.text, key.pixelSize, key.width, key.maxLines, key.weight);
    }

    int m_capacity;
    QHash<Key, Block> m_blocks;
};
