/*
 * Builds the shared look and the reusable inputs of the member sheets. The frame stacks a grip, a
 * title and a scroll area, and callers fill the scrolled column from top to bottom; sectionLabel()
 * and confirmButton() append themselves to it, while input(), choiceChip() and addDateColumn()
 * leave the placing in the column to the caller. Colours are read from the current theme when a
 * chip or date field is styled, so a change of state has to go through setChipSelected() or
 * setTappable().
 */
#include "ui/member/member_sheet_frame.h"

#include "core/util/subscription_dates.h"
#include "ui/member/member_glyphs.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/sheet_parts.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>

MemberSheetFrame::MemberSheetFrame(const QString &title, const QString &objectName, QWidget *parent)
    : QWidget(parent)
    , m_scroll(ScrollColumn::area(this))
    , m_content(new QWidget)
{
    setObjectName(objectName);
    setMaximumWidth(560);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 10, 0, 0);
    outer->setSpacing(8);
    outer->addWidget(SheetParts::handle(this), 0, Qt::AlignHCenter);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(objectName + QStringLiteral("Title"));
    heading->setContentsMargins(24, 4, 24, 0);
    AppTypography::setRole(heading, TextRole::sheetTitle, TextTone::primary);
    outer->addWidget(heading);
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(24, 4, 24, 24);
    m_column->setSpacing(8);
    // The column layout is already on m_content here, and the scroll area takes ownership of the
    // widget, which was created without a parent.
    m_scroll->setWidget(m_content);
    m_scroll->setWidgetResizable(true);
    outer->addWidget(m_scroll, 1);
}

// The width repeats the maximum set in the constructor. The height follows the content's own hint,
// so showing or hiding a row changes it, and the caller must then have the geometry updated as
// MemberSubscriptionSheet::refresh() does.
QSize MemberSheetFrame::sizeHint() const
{
    // Tall enough for the whole column; the window's height cuts it and the column scrolls.
    return {560, 10 + 8 + 40 + m_content->sizeHint().height()};
}

// The rectangle is 24 pixels taller than the widget, more than the corner radius of 20, so the
// lower curves fall outside and are clipped.
void MemberSheetFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppThemeColors::current().surface);
    // Round top corners only: the bottom runs past the edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 24), 20, 20);
}

QLabel *MemberSheetFrame::sectionLabel(const QString &text)
{
    auto *label = new QLabel(text, m_content);
    AppTypography::setRole(label, TextRole::captionStrong, TextTone::sub);
    label->setContentsMargins(0, 8, 0, 0);
    m_column->addWidget(label);
    return label;
}

// Both widgets begin as children of the frame; Qt moves them under the scrolled content once the
// caller adds row to the column. The stretch of 1 gives columns in the same row equal shares of
// the width.
MemberDateField *MemberSheetFrame::addDateColumn(QHBoxLayout *row, const QString &label, const QString &objectName)
{
    auto *cell = new QVBoxLayout;
    cell->setSpacing(6);
    auto *caption = new QLabel(label, this);
    AppTypography::setRole(caption, TextRole::captionStrong, TextTone::sub);
    caption->setContentsMargins(0, 8, 0, 0);
    auto *field = new MemberDateField(objectName, this);
    cell->addWidget(caption);
    cell->addWidget(field);
    row->addLayout(cell, 1);
    return field;
}

QLineEdit *MemberSheetFrame::input(const QString &hint, bool number, const QString &objectName)
{
    auto *field = new QLineEdit(m_content);
    field->setObjectName(objectName);
    field->setPlaceholderText(hint);
    field->setMinimumHeight(42);
    AppTypography::setRole(field, TextRole::body);
    if (number) {
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // textEdited fires for typing but not for setText(), so the correction does not call
        // itself and prefilled text is not filtered. Each part of the pattern is optional: 12a5
        // becomes 12, 1.2.3 becomes 1.2, a lone point stays, and -5 becomes empty.
        connect(field, &QLineEdit::textEdited, field, [field](const QString &text) {
            static const QRegularExpression numberStart(QStringLiteral("^\\d*\\.?\\d*"));
            const QString kept = numberStart.match(text).captured(0);
            if (kept != text)
                field->setText(kept);
        });
    }
    return field;
}

QPushButton *MemberSheetFrame::confirmButton(const QString &text, const QString &objectName)
{
    const AppThemeColors &c = AppThemeColors::current();
    QPushButton *button = SheetParts::button(text, c.primary, AppTheme::onPrimary(AppTheme::isDark()), m_content);
    button->setObjectName(objectName);
    button->setDefault(true);
    m_column->addSpacing(12);
    m_column->addWidget(button);
    return button;
}

QPushButton *MemberSheetFrame::choiceChip(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *chip = new QPushButton(text, parent);
    chip->setObjectName(objectName);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setMinimumHeight(36);
    setChipSelected(chip, false);
    return chip;
}

// The chip does not switch itself on a click: its owner stores the choice and calls this for each
// chip in the row. A selected chip is filled with the primary colour, so it takes its own focus
// ring colour.
void MemberSheetFrame::setChipSelected(QPushButton *chip, bool selected)
{
    const AppThemeColors &c = AppThemeColors::current();
    const bool dark = AppTheme::isDark();
    chip->setProperty("selected", selected);
    AppTypography::setRole(chip, selected ? TextRole::labelStrong : TextRole::label);
    chip->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                                       " border-radius: 18px; padding: 6px 16px; }"
                                       " QPushButton:hover { border-color: %4; }"
                                       " QPushButton[focusVisible=\"true\"]:focus { border: 2px solid %5; }")
                            .arg(AppTheme::cssColor(selected ? c.primary : c.surface2),
                                 AppTheme::cssColor(selected ? AppTheme::onPrimary(dark) : c.textSub),
                                 AppTheme::cssColor(selected ? c.primary : c.border), AppTheme::cssColor(c.primary),
                                 AppTheme::cssColor(selected ? AppTheme::focusRingOnPrimary() : AppTheme::focusRing(dark))));
}

MemberDateField::MemberDateField(const QString &objectName, QWidget *parent)
    : QPushButton(parent)
{
    setObjectName(objectName);
    setMinimumHeight(42);
    AppTypography::setRole(this, TextRole::body);
    restyle();
}

void MemberDateField::setDate(const QDate &day)
{
    m_date = day;
    setText(SubscriptionDates::ymd(day));
}

// The enabled state must change before restyle(), which reads it to pick the ink and icon colours.
// A disabled button sends no clicked signal, so no picker opens.
void MemberDateField::setTappable(bool tappable)
{
    setEnabled(tappable);
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    restyle();
}

void MemberDateField::restyle()
{
    const AppThemeColors &c = AppThemeColors::current();
    const QColor ink = isEnabled() ? c.textPrimary : c.textMute;
    // The pixmap is made for one colour and pixel ratio, so each restyling draws it anew.
    setIcon(QIcon(LineGlyph::pixmap(MemberGlyphs::calendar, isEnabled() ? c.primary : c.textMute, 16,
                                    devicePixelRatioF())));
    setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                                 " border-radius: 10px; padding: 8px 12px; text-align: left; }"
                                 " QPushButton[focusVisible=\"true\"]:focus { border: 2px solid %4; }")
                      .arg(AppTheme::cssColor(c.surface2), AppTheme::cssColor(ink), AppTheme::cssColor(c.border),
                           AppTheme::cssColor(AppTheme::focusRing(AppTheme::isDark()))));
}

#include "moc_member_sheet_frame.cpp"
