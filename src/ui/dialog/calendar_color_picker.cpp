/*
 * Shows the palette colours as a scrolling grid of named tiles on a modal sheet and returns the
 * chosen index, or nothing. showCalendarColorPicker limits the starting position to the palette,
 * opens the picker and waits; a tile's click runs through picked into the sheet's finish, the
 * cancel button through cancelled into dismiss. A colour is known by its index in
 * Constants::paletteColors(), which names, tiles and result share, so the names must come in the
 * order of that list.
 */
#include "ui/dialog/calendar_color_picker.h"

#include "core/app/constants.h"
#include "core/l10n/app_localizations.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/hover_button.h"
#include "ui/widgets/line_glyph.h"
#include "ui/widgets/sheet_parts.h"
#include "ui/widgets/tile_grid.h"

#include <QAbstractButton>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
constexpr int calendarColorPickerSheetWidth = 420;
constexpr int calendarColorPickerGap = 12;
constexpr int calendarColorPickerColumns = 4;
constexpr int calendarColorPickerHeaderHeight = 56;
constexpr int cancelHeight = 50;
constexpr int calendarColorPickerSideMargin = 20;
constexpr double calendarColorPickerMaxWindowShare = 0.6;

// One palette colour with its name in white; the marked one has an outline, a check and a
// glow of its own colour.
class ColorTile : public HoverButton {
public:
    ColorTile(const QColor &color, const QString &name, bool marked, QWidget *parent)
        : HoverButton(parent)
        , m_color(color)
        , m_marked(marked)
    {
        setText(name);
        setToolTip(name);
        // The mark is fixed here: clicking another tile does not move it, it only reports that
        // tile's index.
        setProperty("marked", marked);
        if (marked) {
            auto *glow = new QGraphicsDropShadowEffect(this);
            QColor shadow = color;
            shadow.setAlphaF(0.4f);
            glow->setColor(shadow);
            glow->setBlurRadius(14);
            glow->setOffset(0, 4);
            setGraphicsEffect(glow);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppThemeColors &c = AppThemeColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Drawn in by half of the widest pen, 2.5, so the outline is not cut at the widget's edge.
        // The inset holds for unmarked tiles too, which keeps their shapes the same size.
        const QRectF tile = QRectF(rect()).adjusted(1.25, 1.25, -1.25, -1.25);
        p.setBrush(m_color);
        // The mark takes precedence over focus and hover, so a marked tile keeps its outline in
        // either state.
        if (m_marked)
            p.setPen(QPen(c.textPrimary, 2.5));
        else if (hasFocus() || underMouse())
            p.setPen(QPen(c.primary, 1.5));
        else
            p.setPen(Qt::NoPen);
        p.drawRoundedRect(tile, 10, 10);

        const QFont label = AppTypography::font(m_marked ? TextRole::microBold : TextRole::microMedium, font());
        p.setFont(label);
        p.setPen(Qt::white);
        const QFontMetrics metrics(label);
        // Leaves 8 px of the width free; the tooltip holds the full name where it is cut.
        const QString name = metrics.elidedText(text(), Qt::ElideRight, width() - 8);
        if (m_marked) {
            const int check = 16;
            // Check and name are centred as one block. With a text height of 14 the block is 32;
            // in a tile 52 high it starts at 10 and the name at 28.
            const int block = check + 2 + metrics.height();
            const int top = (height() - block) / 2;
            LineGlyph::paint(p, LineGlyph::Shape::check,
                             QRectF((width() - check) / 2.0, top, check, check), Qt::white, 3);
            // The check is painted with the same painter, so font and pen are set again instead of
            // counting on what it leaves behind.
            p.setFont(label);
            p.setPen(Qt::white);
            p.drawText(QRect(0, top + check + 2, width(), metrics.height()), Qt::AlignCenter, name);
        } else {
            p.drawText(rect(), Qt::AlignCenter, name);
        }
    }

private:
    QColor m_color;
    bool m_marked;
};

// The tiles, four to a row and 0.6 times as high as wide, with room above and below for the
// marked tile's glow.
const TileGrid::Layout tileLayout{.columns = calendarColorPickerColumns, .gap = calendarColorPickerGap, .edgeMargin = 6, .heightRatio = 0.6,
                                  .preferredWidth = calendarColorPickerSheetWidth - 2 * calendarColorPickerSideMargin};
} // namespace

CalendarColorPicker::CalendarColorPicker(const QStringList &names, int position, QWidget *parent)
    : DialogCard(QStringLiteral("colorPicker"), calendarColorPickerSheetWidth, parent)
    , m_grid(new TileGrid(tileLayout, this))
    , m_scroll(new QScrollArea(this))
{
    const AppThemeColors &c = AppThemeColors::current();
    const auto texts = L();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 16);
    layout->setSpacing(0);

    layout->addWidget(SheetParts::handle(this, QStringLiteral("colorPickerHandle")), 0, Qt::AlignHCenter);

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("colorPickerHeader"));
    header->setFixedHeight(calendarColorPickerHeaderHeight);
    auto *icon = new QLabel(header);
    // Twice the pixels at a pixel ratio of 2: 44 by 44 pixels that are painted and laid out as 22
    // by 22, to stay sharp on a dense screen.
    QPixmap picture(QSize(22, 22) * 2);
    picture.setDevicePixelRatio(2);
    picture.fill(Qt::transparent);
    {
        // The block ends the painter before the pixmap is handed to the label.
        QPainter painter(&picture);
        LineGlyph::paint(painter, LineGlyph::Shape::palette, QRectF(0, 0, 22, 22), c.primary);
    }
    icon->setPixmap(picture);
    auto *title = new QLabel(texts->colorPickerTitle(), header);
    title->setObjectName(QStringLiteral("colorPickerTitle"));
    title->setTextFormat(Qt::PlainText);
    AppTypography::setRole(title, TextRole::sheetTitle);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(calendarColorPickerSideMargin, 0, calendarColorPickerSideMargin, 0);
    headerRow->setSpacing(10);
    headerRow->addWidget(icon);
    headerRow->addWidget(title, 1);
    layout->addWidget(header);
    auto *line = new QFrame(this);
    line->setProperty("role", QStringLiteral("divider"));
    layout->addWidget(line);

    const QList<QColor> palette = Constants::paletteColors();
    for (int index = 0; index < palette.size(); ++index) {
        // value gives an empty name where the list is shorter than the palette, so the tile still
        // appears.
        auto *tile = new ColorTile(palette.at(index), names.value(index), index == position, m_grid);
        tile->setObjectName(QStringLiteral("colorPickerTile%1").arg(index));
        connect(tile, &QAbstractButton::clicked, this, [this, index] { Q_EMIT picked(index); });
    }
    m_scroll->setObjectName(QStringLiteral("colorPickerTiles"));
    m_scroll->setWidget(m_grid);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *tiles = new QHBoxLayout;
    // The right margin is 6 px smaller than the left, which gives the scroll area 386 px of a 420
    // px card; sizeHint adds the same 6 to its grid width.
    tiles->setContentsMargins(calendarColorPickerSideMargin, 12, calendarColorPickerSideMargin - 6, 12);
    tiles->addWidget(m_scroll);
    layout->addLayout(tiles, 1);

    auto *cancel = DialogCard::button(texts->actionCancel(), c.surface, c.textSub, c.border,
                                      cancelHeight, this);
    cancel->setObjectName(QStringLiteral("colorPickerCancel"));
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(calendarColorPickerSideMargin, 0, calendarColorPickerSideMargin, 0);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);
    connect(cancel, &QPushButton::clicked, this, &CalendarColorPicker::cancelled);
}

QSize CalendarColorPicker::sizeHint() const
{
    const int width = DialogCard::sizeHint().width();
    // Handle, header, its line, the tiles' margins and the cancel button stay; the tiles scroll.
    const int fixed = 8 + 4 + calendarColorPickerHeaderHeight + 1 + 24 + cancelHeight + 16;
    const int gridWidth = width - 2 * calendarColorPickerSideMargin + 6;
    const int tiles = m_grid->heightForWidth(gridWidth);
    if (!parentWidget())
        return QSize(width, fixed + tiles);
    // fixed comes to 159 with these constants and repeats the constructor's margins and heights,
    // so the two must change together. A parent 800 high allows 480, which leaves 321 for the
    // tiles.
    const int room = int(parentWidget()->height() * calendarColorPickerMaxWindowShare) - fixed;
    if (tiles <= room)
        return QSize(width, fixed + tiles);
    // Short of room the tiles scroll, cut in the top quarter of a row, above its names: the
    // rows that fit whole and a peek of the next one, as wide as they are beside the bar.
    const int barWidth = m_scroll->verticalScrollBar()->sizeHint().width();
    const int row = static_cast<const TileGrid *>(m_grid)->rowPitch(gridWidth - barWidth);
    const int tileHeight = row - tileLayout.gap;
    const int peek = tileHeight / 4;
    // With 321 px of room and a row pitch of 64, tiles are 52 high and the peek is 13: (321 - 6 -
    // 13) / 64 gives 4 whole rows, and the height is 159 + 6 + 256 + 13 = 434. At least one row is
    // kept, even where that goes over the window share.
    const int wholeRows = qMax(1, (room - tileLayout.edgeMargin - peek) / row);
    return QSize(width, fixed + tileLayout.edgeMargin + wholeRows * row + peek);
}

int CalendarColorPicker::positionOf(const QColor &color)
{
    // indexOf gives -1 for a colour outside the palette, which becomes 0, the first colour.
    return int(qMax<qsizetype>(0, Constants::paletteColors().indexOf(color)));
}

QCoro::Task<std::optional<int>> showCalendarColorPicker(QWidget *context, QStringList names,
                                                        int position)
{
    // A position of -1 marks the first tile, and one past the end marks the last.
    const int marked = qBound(0, position, int(Constants::paletteColors().size()) - 1);
    auto &seam = CalendarColorPicker::seam();
    if (seam.hasAnswer())
        co_return seam.take(marked);
    auto *picker = new CalendarColorPicker(names, marked);
    auto *sheet = new ModalSheet(context, picker);
    QObject::connect(picker, &CalendarColorPicker::picked, sheet,
                     [sheet](int index) { sheet->finish(index); });
    QObject::connect(picker, &CalendarColorPicker::cancelled, sheet, &ModalSheet::dismiss);
    const std::optional<QVariant> value = co_await sheet->result();
    // Tested for presence, because index 0 is a real choice.
    if (!value)
        co_return std::nullopt;
    co_return value->toInt();
}
#include "moc_calendar_color_picker.cpp"
