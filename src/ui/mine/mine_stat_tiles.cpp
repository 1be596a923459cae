/*
 * Shows a fixed number of tappable figures side by side and reports a tap by the tile's index. The
 * constructor fills m_tiles with StatTile objects, which the header knows only as TapArea; the
 * accessors cast them back, so nothing else may be put in that list. setFigures passes each tile
 * its text and updating state, and the tile repaints itself. The parent paints the shared box and
 * the separators behind the tiles.
 */
#include "ui/mine/mine_stat_tiles.h"

#include "core/l10n/app_localizations.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/widgets/tap_area.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <cmath>

namespace {
constexpr qreal mineStatTilesRadius = 14;
constexpr int mineStatTilesTileHeight = 84;
constexpr int figureSize = 20;
constexpr int captionSize = 12;

// One tile: the figure (bold, one line, elided) above its caption (centred, two lines at most).
class StatTile : public TapArea {
public:
    StatTile(QString caption, QWidget *parent)
        : TapArea(parent)
        , m_caption(std::move(caption))
    {
        setMinimumHeight(mineStatTilesTileHeight);
        setAccessibleName(m_caption);
    }
    QString figure() const { return m_figure; }
    QString caption() const { return m_caption; }
    bool updating() const { return m_updating; }
    // Keeps the spoken description in step with the visible state. The tooltip exists only while
    // updating and is cleared when a settled figure arrives.
    void setFigure(const QString &figure, bool updating)
    {
        m_figure = figure;
        m_updating = updating;
        const QString said = updating ? L()->figureBeingUpdated(figure) : figure;
        setAccessibleDescription(said);
        setToolTip(updating ? said : QString());
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppThemeColors &c = AppThemeColors::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintInteraction(painter, QRectF(rect()).adjusted(3, 3, -3, -3), 10, c.textPrimary);
        const QRect inner = rect().adjusted(8, 0, -8, 0);

        QFont figureFont = font();
        figureFont.setPixelSize(figureSize);
        figureFont.setWeight(QFont::Bold);
        const QFontMetrics figureMetrics(figureFont);
        QFont captionFont = font();
        captionFont.setPixelSize(captionSize);
        const QFontMetrics captionMetrics(captionFont);
        // Wrapped before the vertical position is computed, since one or two caption lines change
        // the height of the block being centred.
        const QStringList captionLines = wrapped(m_caption, captionFont, inner.width(), 2);
        const int captionHeight = int(captionLines.size()) * captionMetrics.lineSpacing();
        const int top = (height() - figureMetrics.height() - 4 - captionHeight) / 2;

        painter.setFont(figureFont);
        // Dimmed, not hidden: the last answer stays readable while the next is awaited.
        painter.setPen(m_updating ? AppTheme::disabledText(&c == &AppThemeColors::dark()) : c.textPrimary);
        painter.drawText(QRect(inner.left(), top, inner.width(), figureMetrics.height()), Qt::AlignCenter,
                         figureMetrics.elidedText(m_figure, Qt::ElideRight, inner.width()));
        painter.setFont(captionFont);
        painter.setPen(c.textSub);
        int y = top + figureMetrics.height() + 4;
        for (const QString &line : captionLines) {
            painter.drawText(QRect(inner.left(), y, inner.width(), captionMetrics.lineSpacing()), Qt::AlignCenter, line);
            y += captionMetrics.lineSpacing();
        }
    }

private:
    // Lines as the text engine breaks them (words in English, characters in CJK); the last
    // allowed line takes the rest, elided.
    static QStringList wrapped(const QString &text, const QFont &font, int width, int maxLines)
    {
        QTextLayout layout(text, font);
        layout.beginLayout();
        QStringList lines;
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // The width has to be set before the line's start and length are read, because it
            // decides where the line breaks and where the next one begins.
            line.setLineWidth(width);
            // With two lines allowed, the first is taken as broken; on the second, everything from
            // its start to the end of the text is elided into one line.
            if (lines.size() == maxLines - 1) {
                lines << QFontMetrics(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
                break;
            }
            lines << text.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        return lines;
    }

    QString m_caption;
    QString m_figure;
    bool m_updating = false;
};
} // namespace

MineStatTiles::MineStatTiles(const QStringList &captions, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("mine_stats"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    // Creates tileCount tiles whatever the length of captions; value() gives an empty caption for
    // a missing entry. The equal stretch shares the width evenly.
    for (int index = 0; index < tileCount; ++index) {
        auto *tile = new StatTile(captions.value(index), this);
        tile->setObjectName(QStringLiteral("mine_stat_%1").arg(index));
        m_tiles.append(tile);
        layout->addWidget(tile, 1);
        // The index is captured by value, so each tile reports its own position.
        connect(tile, &TapArea::clicked, this, [this, index] { Q_EMIT tapped(index); });
    }
}

// Whole values print as integers and the rest in shortest form: 3.0 gives "3" and 2.5 gives "2.5".
// The bound of 9.0e15 lies below 2^53, so the conversion to qint64 is exact and cannot overflow.
// Infinities and NaN fail the first test and go to the general branch.
QString MineStatTiles::formatFigure(double value)
{
    if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 9.0e15)
        return QString::number(qint64(value));
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

// Short lists are allowed: a missing figure becomes empty and a missing flag false, so leaving out
// updating marks all the tiles as settled.
void MineStatTiles::setFigures(const QStringList &figures, const QList<bool> &updating)
{
    for (int index = 0; index < tileCount; ++index)
        static_cast<StatTile *>(m_tiles.at(index))->setFigure(figures.value(index), updating.value(index));
}

// The index must lie from 0 to tileCount - 1, as for the other accessors, because QList::at does
// not accept one outside the list.
bool MineStatTiles::updating(int index) const
{
    return static_cast<StatTile *>(m_tiles.at(index))->updating();
}

QString MineStatTiles::figure(int index) const
{
    return static_cast<StatTile *>(m_tiles.at(index))->figure();
}

QString MineStatTiles::caption(int index) const
{
    return static_cast<StatTile *>(m_tiles.at(index))->caption();
}

TapArea *MineStatTiles::tile(int index) const
{
    return m_tiles.at(index);
}

void MineStatTiles::paintEvent(QPaintEvent *)
{
    const AppThemeColors &c = AppThemeColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), mineStatTilesRadius, mineStatTilesRadius);
    painter.fillPath(box, c.surface2);
    for (int index = 1; index < m_tiles.size(); ++index) {
        // The 1 px layout spacing leaves this column free between two tiles. Starting at index 1
        // means no line is drawn before the first tile.
        const int x = m_tiles.at(index)->geometry().left() - 1;
        // Stops 20 px short of the top and bottom, so a box 84 high gets a line of 44.
        painter.fillRect(QRect(x, 20, 1, height() - 40), c.border);
    }
}
#include "moc_mine_stat_tiles.cpp"
