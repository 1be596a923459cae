/*
 * Builds the cards of a settings page and the two kinds of row that go into them: one that is
 * tapped and shows its current value, and one that carries a switch. A card lays out its header
 * and divider in its constructor and leaves an empty column below, which addRow fills from top to
 * bottom. Names of inner widgets are the caller's name plus a suffix, so one name identifies a
 * whole row or card. Header and chevron glyphs take their colours once, at construction, while a
 * row's interaction feedback looks its colour up at each paint.
 */
#include "ui/lesson_table/table_setting_card.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/drop_shadow.h"
#include "ui/widgets/glyph_view.h"
#include "ui/widgets/toggle_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

TableSettingRow::TableSettingRow(const QString &title, const QString &name, QWidget *parent)
    : TapArea(parent)
    , m_summary(new QLabel(this))
{
    setObjectName(name);
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 12, 10);
    row->setSpacing(8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(name + QStringLiteral("Title"));
    heading->setWordWrap(true);
    AppTypography::setRole(heading, TextRole::bodyMedium);
    m_summary->setObjectName(name + QStringLiteral("Summary"));
    // Plain text keeps a summary containing markup characters literal; a QLabel would otherwise
    // guess the format and might render it as rich text.
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setWordWrap(true);
    AppTypography::setRole(m_summary, TextRole::caption, TextTone::sub);
    texts->addWidget(heading);
    texts->addWidget(m_summary);
    // The stretch gives the texts the spare width and pushes the chevron to the right edge.
    row->addLayout(texts, 1);
    auto *chevron = new GlyphView(TableSettingGlyph::painter(TableSettingGlyph::Shape::chevron),
                                  AppThemeColors::current().textMute, 18, this);
    row->addWidget(chevron, 0, Qt::AlignVCenter);
}

// Keeps the accessible description equal to the visible text, so the value should be changed
// through here and not on the label.
void TableSettingRow::setSummary(const QString &summary)
{
    m_summary->setText(summary);
    setAccessibleDescription(summary);
}

QString TableSettingRow::summary() const
{
    return m_summary->text();
}

void TableSettingRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The feedback is inset from the row's edges: in a row 360 by 60 it covers 352 by 56, starting
    // at (4, 2). The labels and chevron are child widgets and so paint over it.
    paintInteraction(painter, QRectF(rect()).adjusted(4, 2, -4, -2), 10, AppThemeColors::of(this).textPrimary);
}

TableSettingSwitchRow::TableSettingSwitchRow(const QString &title, const QString &description,
                                             const QString &name, QWidget *parent)
    : QWidget(parent)
    , m_switch(new ToggleSwitch(this))
{
    setObjectName(name);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *heading = new QLabel(title, this);
    heading->setWordWrap(true);
    AppTypography::setRole(heading, TextRole::bodyMedium);
    auto *desc = new QLabel(description, this);
    desc->setWordWrap(true);
    AppTypography::setRole(desc, TextRole::caption, TextTone::sub);
    texts->addWidget(heading);
    texts->addWidget(desc);
    row->addLayout(texts, 1);
    m_switch->setObjectName(name + QStringLiteral("Switch"));
    m_switch->setAccessibleName(title);
    m_switch->setColors(ToggleSwitch::Colors{});
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
}

TableSettingCard::TableSettingCard(TableSettingGlyph::Shape icon, const QString &title, const QString &name,
                                   QWidget *parent)
    : QFrame(parent)
{
    const AppThemeColors &c = AppThemeColors::current();
    setObjectName(name);
    AppTheme::setLook(this, Look::card);
    // The card look's corner.
    DropShadow::set(this, {.blurRadius = 16, .offset = QPoint(0, 2), .cornerRadius = 14});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 12, 0, 8);
    layout->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 0, 16, 10);
    header->setSpacing(10);
    auto *tile = new QFrame(this);
    tile->setFixedSize(30, 30);
    tile->setObjectName(name + QStringLiteral("Tile"));
    // The ID selector confines the background to the tile and keeps it off the glyph inside. It
    // reads the object name, so that must be set first and must be usable as a style sheet ID.
    tile->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 8px; }")
                            .arg(tile->objectName(), AppTheme::cssColor(c.primarySoft)));
    auto *tileLayout = new QHBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->addWidget(new GlyphView(TableSettingGlyph::painter(icon), c.primary, 18, tile), 0, Qt::AlignCenter);
    header->addWidget(tile);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(name + QStringLiteral("Title"));
    AppTypography::setRole(heading, TextRole::sheetTitle);
    header->addWidget(heading, 1);
    layout->addLayout(header);
    auto *line = new QFrame(this);
    AppTheme::setLook(line, Look::divider);
    layout->addWidget(line);
    layout->addSpacing(4);
    // Rows get a column of their own, so addRow can append without knowing what stands above it.
    m_rows = new QVBoxLayout;
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    layout->addLayout(m_rows);
}

// Rows appear in the order of the calls. Adding one to the layout also makes the card its parent,
// so the card deletes it.
void TableSettingCard::addRow(QWidget *row)
{
    m_rows->addWidget(row);
}

#include "moc_table_setting_card.cpp"
