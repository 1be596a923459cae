/*
 * Builds two bottom sheets, one for choosing an output and one for choosing an export range, and
 * returns the choice from a coroutine. Both follow one path: a panel with a handle and title is
 * filled with tappable tiles or rows, a click finishes the modal sheet with the choice as an
 * integer, and the waiting coroutine turns that back into its enum. A sheet that ends without a
 * value yields an empty optional. The tiles and rows paint themselves and know nothing of the
 * choice, which lives in the click connections.
 */
#include "ui/lesson_table/share_sheets.h"

#include "core/l10n/app_localizations.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/lesson_table/drawer_glyph.h"
#include "ui/lesson_table/share_glyph.h"
#include "ui/lesson_table/timetable_glyph.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/sheet_parts.h"
#include "ui/widgets/tap_area.h"

#include <QFontMetricsF>
#include <cmath>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <functional>

namespace {
constexpr int shareSheetMaxWidth = 560;

using ShareIconPainter = std::function<void(QPainter &, const QRectF &, const QColor &)>;

// One output: a tinted circle with the icon, the label under it.
class ShareOutputTile : public TapArea {
public:
    ShareOutputTile(const QString &name, const QString &label, QColor color, ShareIconPainter icon, QWidget *parent)
        : TapArea(parent), m_label(label), m_color(std::move(color)), m_icon(std::move(icon))
    {
        setObjectName(name);
        setAccessibleName(label);
        setFixedSize(84, 48 + 6 + int(std::ceil(QFontMetricsF(AppTypography::font(TextRole::small)).height())) + 8);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppThemeColors &c = AppThemeColors::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF circle(width() / 2.0 - 24, 2, 48, 48);
        QColor tint = m_color;
        // The tint is the tile's own colour at 12 percent, so circle and icon match without a
        // second colour being passed in.
        tint.setAlphaF(0.12f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawEllipse(circle);
        // The painter callback gets a 24 x 24 box centred in the circle; which glyph family draws
        // there is the caller's choice.
        m_icon(painter, QRectF(circle.center() - QPointF(12, 12), QSizeF(24, 24)), m_color);
        const QFont font = AppTypography::font(TextRole::small, this->font());
        painter.setFont(font);
        painter.setPen(c.textSub);
        // The label takes what is left below the circle, which ends at 50, so its text starts at
        // 56.
        const QRectF text(0, circle.bottom() + 6, width(), height() - circle.bottom() - 6);
        // Elided to the tile's width, so a long translation ends in dots instead of being cut off.
        painter.drawText(text, Qt::AlignHCenter | Qt::AlignTop,
                         QFontMetricsF(font).elidedText(m_label, Qt::ElideRight, width()));
        // Painted last, so the interaction feedback lies over the icon and label.
        paintInteraction(painter, QRectF(rect()).adjusted(1, 0, -1, 0), 12, c.textPrimary);
    }

private:
    QString m_label;
    QColor m_color;
    ShareIconPainter m_icon;
};

// One range: the icon in a soft square, title and description, a chevron.
class ShareRangeRow : public TapArea {
public:
    // The drawer icon is used just when month is false; otherwise the row draws the month calendar
    // from the other glyph set.
    ShareRangeRow(const QString &name, DrawerGlyph::Shape drawerIcon, bool month, QString title, QString description,
                  QWidget *parent)
        : TapArea(parent), m_drawerIcon(drawerIcon), m_month(month), m_title(std::move(title)),
          m_description(std::move(description))
    {
        setObjectName(name);
        setAccessibleName(m_title);
        setFixedHeight(64);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppThemeColors &c = AppThemeColors::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF row = QRectF(rect()).adjusted(1, 1, -1, -1);
        // Drawn before the content here, so the icon and texts stay on top of the feedback.
        paintInteraction(painter, row, 12, c.textPrimary);
        // The 38 square is centred vertically: in the row's height of 64 it runs from 13 to 51.
        const QRectF square(12, height() / 2.0 - 19, 38, 38);
        QPainterPath soft;
        soft.addRoundedRect(square, 10, 10);
        painter.fillPath(soft, c.primarySoft);
        const QRectF icon(square.center() - QPointF(10, 10), QSizeF(20, 20));
        if (m_month)
            ShareGlyph::paint(painter, icon, ShareGlyph::Shape::monthCalendar, c.primary);
        else
            DrawerGlyph::paint(painter, icon, m_drawerIcon, c.primary);
        const double left = square.right() + 12;
        // Keeps the texts clear of the chevron, which is 20 wide with 12 outside it and 8 before
        // it. In a row 400 wide they run from 62 to 360.
        const double right = width() - 12 - 20 - 8;
        const QFont titleFont = AppTypography::font(TextRole::bodyStrong, font());
        const QFont descFont = AppTypography::font(TextRole::small, font());
        const QFontMetricsF titleMetrics(titleFont);
        const QFontMetricsF descMetrics(descFont);
        // Title, a gap of 2 and description are centred as one block, so the pair stays in the
        // middle whatever the font heights.
        const double block = titleMetrics.height() + 2 + descMetrics.height();
        const double top = height() / 2.0 - block / 2;
        painter.setFont(titleFont);
        painter.setPen(c.textPrimary);
        painter.drawText(QRectF(left, top, right - left, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         titleMetrics.elidedText(m_title, Qt::ElideRight, right - left));
        painter.setFont(descFont);
        painter.setPen(c.textMute);
        painter.drawText(QRectF(left, top + titleMetrics.height() + 2, right - left, descMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, descMetrics.elidedText(m_description, Qt::ElideRight, right - left));
        DrawerGlyph::paint(painter, QRectF(width() - 12 - 20, height() / 2.0 - 10, 20, 20), DrawerGlyph::Shape::chevron,
                           c.textMute);
    }

private:
    DrawerGlyph::Shape m_drawerIcon;
    bool m_month;
    QString m_title;
    QString m_description;
};

QLabel *shareSheetTitle(const QString &text, const QString &name, QWidget *parent)
{
    auto *title = new QLabel(text, parent);
    title->setObjectName(name);
    // Plain text stops QLabel from detecting markup in a title and rendering it as rich text.
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    AppTypography::setRole(title, TextRole::sheetTitle, TextTone::primary);
    return title;
}

QVBoxLayout *shareSheetColumn(ShareSheetPanel *panel, const QString &title, const QString &titleName)
{
    // Creating the layout with the panel as parent installs it there, so callers just add to the
    // returned column. The handle and title are already in it, and new items go below them.
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(20, 10, 20, 24);
    layout->setSpacing(0);
    layout->addWidget(SheetParts::handle(panel), 0, Qt::AlignHCenter);
    layout->addSpacing(14);
    layout->addWidget(shareSheetTitle(title, titleName, panel));
    layout->addSpacing(20);
    return layout;
}
} // namespace

ShareSheetPanel::ShareSheetPanel(const QString &objectName, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    setMaximumWidth(shareSheetMaxWidth);
}

void ShareSheetPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The shape is made 20 taller than the widget: in a panel 300 high it ends at 320, so its
    // lower curves fall between 300 and 320 and are cut off at the widget's edge.
    QPainterPath path;
    // Rounded at the top only: the bottom edge sits on the window's.
    path.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 20), 20, 20);
    painter.fillPath(path, AppThemeColors::of(this).surface);
}

namespace ShareSheets {

// Shows the four outputs and suspends until the sheet has a result. The caller gets the chosen
// output, or an empty optional when the sheet closes without one.
QCoro::Task<std::optional<Output>> chooseOutput(QWidget *context)
{
    const auto texts = L();
    const AppThemeColors &c = AppThemeColors::current();
    // Created without a parent and handed to the modal sheet further down; the tiles are parented
    // to the panel, so they live as long as it does.
    auto *panel = new ShareSheetPanel(QStringLiteral("shareOutputSheet"));
    QVBoxLayout *layout = shareSheetColumn(panel, texts->shareSelectMethod(), QStringLiteral("shareOutputTitle"));
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    layout->addLayout(row);
    // Ties one output to its object name, label, colour and icon, so adding an output means adding
    // an entry and the loop below does the rest.
    struct Entry {
        Output output;
        const char *name;
        QString label;
        QColor color;
        ShareIconPainter icon;
    };
    // Adapts a glyph set to the tile's painter signature. The shape is captured by value because
    // the returned function is called at paint time, long after this call has ended.
    const auto timetableIcon = [](TimetableGlyph::Shape shape) {
        return [shape](QPainter &p, const QRectF &r, const QColor &ink) { TimetableGlyph::paint(p, r, shape, ink, 1.8); };
    };
    const auto shareIcon = [](ShareGlyph::Shape shape) {
        return [shape](QPainter &p, const QRectF &r, const QColor &ink) { ShareGlyph::paint(p, r, shape, ink); };
    };
    const QList<Entry> entries{
        {Output::share, "shareOutput_share", texts->shareSystemShare(), c.primary, timetableIcon(TimetableGlyph::Shape::share)},
        {Output::save, "shareOutput_save", texts->shareSaveImage(), c.primary, shareIcon(ShareGlyph::Shape::save)},
        {Output::print, "shareOutput_print", QStringLiteral("打印"), QColor(0xFF64748B), shareIcon(ShareGlyph::Shape::print)},
        {Output::excel, "shareOutput_excel", texts->shareExportExcel(), QColor(0xFF16A34A), shareIcon(ShareGlyph::Shape::grid)},
    };
    // The sheet has to exist before the tiles, since their click handlers call finish on it.
    auto *sheet = new ModalSheet(context, panel);
    sheet->setPlacement(ModalSheet::Placement::bottom);
    // A stretch before the first tile and after each one spreads them evenly. At the maximum panel
    // width of 560 the column has 520, the four tiles take 336, and the five gaps get about 37
    // each.
    row->addStretch(1);
    for (const Entry &entry : entries) {
        auto *tile = new ShareOutputTile(QLatin1String(entry.name), entry.label, entry.color, entry.icon, panel);
        // The enum travels as a plain integer because the sheet's result is a QVariant; the cast
        // at the end reverses this.
        const int value = int(entry.output);
        // With the sheet as context, the connection goes away together with the sheet the handler
        // uses.
        QObject::connect(tile, &TapArea::clicked, sheet, [sheet, value] { sheet->finish(value); });
        row->addWidget(tile);
        row->addStretch(1);
    }
    // Called after the last tile is in, because the panel was handed to the sheet while its row
    // was still empty.
    sheet->refit();
    // The coroutine suspends here and the event loop keeps running, so clicks can arrive; nothing
    // after this line touches the panel or the sheet.
    const std::optional<QVariant> value = co_await sheet->result();
    if (!value)
        co_return std::nullopt;
    co_return Output(value->toInt());
}

// Works as chooseOutput does, with two full-width rows in place of the tiles.
QCoro::Task<std::optional<ExcelRange>> chooseRange(QWidget *context)
{
    const auto texts = L();
    auto *panel = new ShareSheetPanel(QStringLiteral("shareRangeSheet"));
    QVBoxLayout *layout = shareSheetColumn(panel, texts->shareExportRange(), QStringLiteral("shareRangeTitle"));
    // Replaces the zero spacing set by the shared column, so that the two rows stand 4 apart.
    layout->setSpacing(4);
    auto *sheet = new ModalSheet(context, panel);
    sheet->setPlacement(ModalSheet::Placement::bottom);
    auto *week = new ShareRangeRow(QStringLiteral("shareRange_week"), DrawerGlyph::Shape::weekView, false,
                                   texts->shareWeekTitle(), texts->shareWeekDesc(), panel);
    // The true flag makes this row draw the month calendar glyph, so the drawer shape given here
    // is not the one painted.
    auto *month = new ShareRangeRow(QStringLiteral("shareRange_month"), DrawerGlyph::Shape::monthView, true,
                                    texts->shareMonthTitle(), texts->shareMonthDesc(), panel);
    layout->addWidget(week);
    layout->addWidget(month);
    // The week and month handlers differ just in the value they finish with; the first click
    // decides the result the coroutine resumes with.
    QObject::connect(week, &TapArea::clicked, sheet, [sheet] { sheet->finish(int(ExcelRange::week)); });
    QObject::connect(month, &TapArea::clicked, sheet, [sheet] { sheet->finish(int(ExcelRange::month)); });
    sheet->refit();
    const std::optional<QVariant> value = co_await sheet->result();
    // An empty result means no range was chosen, and it is kept apart from a real value of 0,
    // which the cast below would turn into a range.
    if (!value)
        co_return std::nullopt;
    co_return ExcelRange(value->toInt());
}

} // namespace ShareSheets
#include "moc_share_sheets.cpp"
