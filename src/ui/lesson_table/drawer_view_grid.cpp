/*
 * Builds one checkable tile per calendar view and reports clicks without acting on them. A click
 * emits viewChosen and leaves the marked tile as it was; the mark moves only when the owner calls
 * setCurrentView. The position in the entry list ties everything together: it is the tile's place
 * in the grid, its index in m_tiles and the value kept in m_selected.
 */
#include "ui/lesson_table/drawer_view_grid.h"

#include "core/l10n/app_localizations.h"
#include "ui/lesson_table/drawer_glyph.h"
#include "ui/lesson_table/lesson_table_logic.h"
#include "ui/theme/app_theme_colors.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int drawerViewGridTileHeight = 44;

struct ViewTileEntry {
    CalendarViewType view;
    DrawerGlyph::Shape glyph;
    QString label;
};

// The order must agree with LessonTableLogic::viewMenuIndex, whose result is used as a position in
// this list. The labels are read once, when the grid is built.
QList<ViewTileEntry> viewTileEntries()
{
    const auto texts = L();
    using Shape = DrawerGlyph::Shape;
    return {{CalendarViewType::Day, Shape::dayView, texts->calendarViewDay()},
            {CalendarViewType::Week, Shape::weekView, texts->calendarViewWeek()},
            {CalendarViewType::WorkWeek, Shape::workWeekView, texts->calendarViewWorkWeek()},
            {CalendarViewType::Month, Shape::monthView, texts->calendarViewMonth()},
            {CalendarViewType::Schedule, Shape::scheduleView, texts->calendarViewSchedule()},
            {CalendarViewType::TimelineMonth, Shape::timelineView, texts->calendarViewTimeline()}};
}

// Paints itself entirely, from its checked, hovered and focused states. It keeps its own hover
// flag and asks for a repaint whenever that changes.
class ViewTile : public QAbstractButton {
public:
    ViewTile(const ViewTileEntry &entry, QWidget *parent) : QAbstractButton(parent), m_glyph(entry.glyph)
    {
        setText(entry.label);
        setToolTip(entry.label);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setFixedHeight(drawerViewGridTileHeight);
        setMinimumWidth(96);
    }
    QSize sizeHint() const override { return QSize(128, drawerViewGridTileHeight); }

protected:
    void enterEvent(QEnterEvent *event) override
    {
        m_hovered = true;
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent *event) override
    {
        m_hovered = false;
        update();
        QAbstractButton::leaveEvent(event);
    }
    void paintEvent(QPaintEvent *) override
    {
        const AppThemeColors &c = AppThemeColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The half-pixel inset puts the one-pixel border on whole pixels instead of smearing it
        // over two.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        const bool selected = isChecked();
        if (selected) {
            p.fillPath(path, c.primary);
        } else {
            p.fillPath(path, m_hovered ? c.surface2 : c.surface);
            p.setPen(QPen(c.border, 1));
            p.drawPath(path);
        }
        if (hasFocus()) {
            // On a selected tile the ring is white, since the primary colour would vanish in the
            // fill.
            p.setPen(QPen(selected ? QColor(Qt::white) : c.primary, 2));
            p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 10, 10);
        }
        const QColor ink = selected ? QColor(Qt::white) : c.textPrimary;
        const QColor iconInk = selected ? QColor(Qt::white) : c.textSub;
        // The icon is 20 wide from x = 12 and centred in height: (44 - 20) / 2 = 12. It ends at
        // 32, and the text starts at 40.
        DrawerGlyph::paint(p, QRectF(12, (height() - 20) / 2.0, 20, 20), m_glyph, iconInk);
        QFont font = this->font();
        font.setPixelSize(13);
        font.setWeight(selected ? QFont::DemiBold : QFont::Medium);
        p.setFont(font);
        p.setPen(ink);
        const QRect textBox = rect().adjusted(40, 0, -8, 0);
        p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(font).elidedText(text(), Qt::ElideRight, textBox.width()));
    }

private:
    DrawerGlyph::Shape m_glyph;
    bool m_hovered = false;
};
} // namespace

DrawerViewGrid::DrawerViewGrid(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("drawerViewGrid"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(12);
    const QList<ViewTileEntry> entries = viewTileEntries();
    for (int position = 0; position < entries.size(); ++position) {
        auto *tile = new ViewTile(entries.at(position), this);
        tile->setObjectName(QStringLiteral("viewTile%1").arg(position));
        // Two tiles to a row: position 3 goes to row 1, column 1.
        grid->addWidget(tile, position / 2, position % 2);
        m_tiles << tile;
        const CalendarViewType view = entries.at(position).view;
        // A checkable button has already flipped its state when clicked arrives, so the handler
        // puts it back. With Week (1) current, a click on Month (3) unchecks Month again before
        // the signal goes out. The signal is also sent for the tile that is already current.
        connect(tile, &QAbstractButton::clicked, this, [this, view, position] {
            // A click never unchecks the tile; the owner decides what is current.
            m_tiles.at(position)->setChecked(position == m_selected);
            Q_EMIT viewChosen(view);
        });
    }
    // Has to come after the loop, because it checks tiles that must already be in m_tiles.
    setCurrentView(CalendarViewType::Week);
}

void DrawerViewGrid::setCurrentView(CalendarViewType view)
{
    // setChecked does not emit clicked, so calling this from a viewChosen handler does not send
    // the signal again.
    m_selected = LessonTableLogic::viewMenuIndex(view).value_or(1);
    for (int position = 0; position < m_tiles.size(); ++position)
        m_tiles.at(position)->setChecked(position == m_selected);
}
#include "moc_drawer_view_grid.cpp"
