#pragma once

#include <QCache>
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
        double height() const { return lines.size() * lineHeight; }
    };

    explicit WrappedTextCache(int capacity = 4000) : m_blocks(capacity) {}

    // lineSpacing scales the font's pixel size into the line height. elide ends a cut text
    // with an ellipsis; without it the text is simply cut after maxLines.
    const Block &block(const QString &text, const QFont &font, int width, int maxLines,
                       double lineSpacing, bool elide);

    // Draws the block centred in rect, starting at the top when it is taller than rect.
    static void drawCentered(QPainter &painter, const QRectF &rect, const Block &block);

private:
    QCache<QString, Block> m_blocks;
};
