/*
 * Wraps text into prepared lines and keeps the result, so that repeated painting skips the layout
 * work. A caller gets a block for its text, font and limits, may ask whether it fits some bounds,
 * and then draws it; both steps use the same line positions. The reference returned by block()
 * holds only until the next call to it, which may clear or regrow the table.
 */
#include "ui/calendar/wrapped_text_cache.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace {
// The longest start of text that fits width, without an ellipsis.
QString cutToWidth(const QString &text, const QFontMetricsF &metrics, double width)
{
    int length = int(text.size());
    // Drops one character at a time from the end; the result is empty when not even the first one
    // fits.
    while (length > 0 && metrics.horizontalAdvance(text.left(length)) > width)
        --length;
    return text.left(length);
}

WrappedTextCache::Block layoutBlock(const QString &text, const QFont &font, int width,
                                    int maxLines, double lineSpacing, bool elide)
{
    WrappedTextCache::Block block;
    const QFontMetricsF metrics(font);
    block.glyphHeight = metrics.height();
    // A font sized in points reports a pixel size of -1, so the font's own height is used and
    // lineSpacing has no effect. At 12 pixels and a spacing of 1.25 the line height is 15.
    block.lineHeight = font.pixelSize() > 0 ? font.pixelSize() * lineSpacing : block.glyphHeight;
    // A line wider than the box holds one word too long for it: it ends early rather than
    // breaking the word in two.
    const auto fitted = [&](const QString &line) {
        if (metrics.horizontalAdvance(line) <= width)
            return line;
        return elide ? metrics.elidedText(line, Qt::ElideRight, width) : cutToWidth(line, metrics, width);
    };
    QStringList lines;

    QTextLayout layout(text, font);
    QTextOption option;
    // Latin text breaks between words only; Chinese and Japanese break between characters.
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // Trimming removes the space left at the break, which would otherwise count in the width
        // and shift the centred line.
        const QString own = text.mid(line.textStart(), line.textLength()).trimmed();
        // This is the last line allowed. When text remains, the ellipsis is made from everything
        // left, since this line's own words may fit and would then show no sign of the cut.
        // Simplifying turns line breaks in the rest into spaces.
        if (lines.size() == maxLines - 1) {
            const QString rest = text.mid(line.textStart()).simplified();
            const bool more = line.textStart() + line.textLength() < text.size();
            lines.append(elide && more ? metrics.elidedText(rest, Qt::ElideRight, width) : fitted(own));
            break;
        }
        lines.append(fitted(own));
    }
    layout.endLayout();

    for (const QString &line : std::as_const(lines)) {
        QStaticText staticText(line);
        // Without this, text that looks like markup would be rendered as rich text.
        staticText.setTextFormat(Qt::PlainText);
        staticText.setPerformanceHint(QStaticText::AggressiveCaching);
        staticText.prepare(QTransform(), font);
        block.lines.append(staticText);
        block.widths.append(metrics.horizontalAdvance(line));
    }
    return block;
}
} // namespace

const WrappedTextCache::Block &WrappedTextCache::block(const QString &text, const QFont &font,
                                                      int width, int maxLines,
                                                      double lineSpacing, bool elide)
{
    // Spacing is stored in thousandths, 1.25 as 1250, so that keys compare whole numbers.
    const Key key{text,     font.family(), font.pixelSize(), font.weight(), width,
                  maxLines, int(lineSpacing * 1000), elide};
    auto found = m_blocks.constFind(key);
    if (found != m_blocks.cend())
        return *found;
    // Titles change rarely; starting over when full is simpler than tracking use.
    if (m_blocks.size() >= m_capacity)
        m_blocks.clear();
    // At least one line is required: a limit of 0 would never match the last-line test and would
    // let the text run on without end.
    return *m_blocks.insert(key, layoutBlock(text, font, qMax(1, width), qMax(1, maxLines),
                                             lineSpacing, elide));
}

namespace {
double firstLineTop(const QRectF &rect, const WrappedTextCache::Block &block)
{
    // Each line's glyphs are centred in its own line box.
    return rect.top() + qMax(0.0, (rect.height() - block.height()) / 2)
           + (block.lineHeight - block.glyphHeight) / 2;
}
} // namespace

void WrappedTextCache::drawCentered(QPainter &painter, const QRectF &rect, const Block &block)
{
    double y = firstLineTop(rect, block);
    for (int i = 0; i < block.lines.size(); ++i) {
        const double x = rect.left() + (rect.width() - block.widths[i]) / 2;
        painter.drawStaticText(QPointF(x, y), block.lines[i]);
        y += block.lineHeight;
    }
}

bool WrappedTextCache::drawsInside(const QRectF &rect, const Block &block, const QRectF &bounds)
{
    if (block.lines.isEmpty())
        return true;
    const double top = firstLineTop(rect, block);
    // The last line counts with its glyph height, not its line height, as nothing is drawn below
    // the glyphs.
    const double bottom = top + (block.lines.size() - 1) * block.lineHeight + block.glyphHeight;
    if (top - 1 < bounds.top() || bottom + 1 > bounds.bottom())
        return false;
    // Each line is centred by its own width, so each is tested.
    for (double width : block.widths) {
        const double x = rect.left() + (rect.width() - width) / 2;
        if (x - 1 < bounds.left() || x + width + 1 > bounds.right())
            return false;
    }
    return true;
}
