/*
 * Edits a draft of the booking rules, an on/off flag and a minimum notice in minutes, and stores
 * nothing itself. The switch and the notice rows change the draft, and sync restyles the rows to
 * match it. The save button emits the draft through saveRequested; the listener then calls
 * setSaving to lock the controls while it works and to unlock them afterwards.
 */
#include "ui/lesson_table/booking_setting_sheet.h"

#include "core/bean/schedule/teacher_booking_setting_entity.h"
#include "core/l10n/app_localizations.h"
#include "ui/lesson_table/lesson_table_setting_logic.h"
#include "ui/lesson_table/table_setting_glyph.h"
#include "ui/lesson_table/table_setting_sheets.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/glyph_view.h"
#include "ui/widgets/sheet_parts.h"
#include "ui/widgets/toggle_switch.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int bookingSheetWidth = 440;
} // namespace

BookingSettingSheet::BookingSettingSheet(bool enabled, int minAdvanceMinutes, QWidget *parent)
    : QWidget(parent)
    , m_enabled(enabled)
    , m_notice(minAdvanceMinutes)
    , m_switch(new ToggleSwitch(this))
{
    const AppThemeColors &c = AppThemeColors::current();
    const auto t = L();
    setObjectName(QStringLiteral("bookingSettingSheet"));
    QVBoxLayout *layout = TableSettingSheet::frame(this, TableSettingGlyph::Shape::event, t->tableSettingBookingRules());
    layout->addSpacing(16);

    auto *switchRow = new QHBoxLayout;
    switchRow->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *enabledTitle = new QLabel(t->tableSettingBookingEnabled(), this);
    AppTypography::setRole(enabledTitle, TextRole::bodyMedium);
    auto *hint = new QLabel(t->tableSettingBookingDisabledHint(), this);
    hint->setWordWrap(true);
    AppTypography::setRole(hint, TextRole::caption, TextTone::sub);
    texts->addWidget(enabledTitle);
    texts->addWidget(hint);
    switchRow->addLayout(texts, 1);
    m_switch->setObjectName(QStringLiteral("bookingEnabledSwitch"));
    // Set before toggled is connected, so the starting state is not reported as a change;
    // m_enabled already holds it.
    m_switch->setChecked(enabled);
    m_switch->setAccessibleName(t->tableSettingBookingEnabled());
    ToggleSwitch::Colors colors;
    // Names a field of the theme rather than a fixed colour.
    colors.offKnob = &AppThemeColors::surface;
    m_switch->setColors(colors);
    switchRow->addWidget(m_switch, 0, Qt::AlignVCenter);
    layout->addLayout(switchRow);
    layout->addSpacing(14);
    auto *line = new QFrame(this);
    AppTheme::setLook(line, Look::divider);
    layout->addWidget(line);
    layout->addSpacing(14);

    auto *advance = new QLabel(t->tableSettingBookingAdvanceLabel(), this);
    AppTypography::setRole(advance, TextRole::captionStrong, TextTone::sub);
    layout->addWidget(advance);
    layout->addSpacing(6);
    for (int minutes : LessonTableSettingLogic::bookingNotices()) {
        // A throwaway entity that exists only to word the label, so the text for a notice comes
        // from the entity's own formatting.
        TeacherBookingSettingEntity sample;
        sample.bookingMinAdvanceMinutes = minutes;
        auto *row = new QPushButton(this);
        row->setObjectName(QStringLiteral("bookingNotice%1").arg(minutes));
        row->setCursor(Qt::PointingHandCursor);
        row->setMinimumHeight(44);
        // sync reads this property to tell which notice a row stands for.
        row->setProperty("notice", minutes);
        row->setAccessibleName(sample.minAdvanceLabel());
        auto *inside = new QHBoxLayout(row);
        inside->setContentsMargins(12, 0, 12, 0);
        auto *label = new QLabel(sample.minAdvanceLabel(), row);
        label->setObjectName(QStringLiteral("bookingNoticeLabel"));
        // The label lies on top of the button and would otherwise take the clicks meant for it.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        inside->addWidget(label, 1);
        auto *mark = new GlyphView(TableSettingGlyph::painter(TableSettingGlyph::Shape::check), c.primary, 18, row);
        mark->setObjectName(QStringLiteral("bookingNoticeMark"));
        inside->addWidget(mark);
        // The minutes are captured by value, so each row keeps its own notice after the loop has
        // moved on.
        connect(row, &QPushButton::clicked, this, [this, minutes] { chooseNotice(minutes); });
        layout->addWidget(row);
        m_rows << row;
    }
    layout->addSpacing(16);
    m_save = TableSettingSheet::fullWidthButton(t->commonSave(), this);
    m_save->setObjectName(QStringLiteral("bookingSave"));
    m_save->setDefault(true);
    layout->addWidget(m_save);

    connect(m_switch, &ToggleSwitch::toggled, this, [this](bool on) { m_enabled = on; });
    // Emitting does not lock the sheet. The check takes effect once the listener has called
    // setSaving(true).
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (!m_saving)
            Q_EMIT saveRequested(m_enabled, m_notice);
    });
    // Runs after the loop has filled m_rows, so the starting notice is marked from the outset.
    sync();
}

// Ignored during a save, so the draft shown stays the one that was sent. This also covers calls
// from code, which disabled rows alone would not stop.
void BookingSettingSheet::chooseNotice(int minutes)
{
    if (m_saving)
        return;
    m_notice = minutes;
    sync();
}

// Passing false restores the controls and the button's text, so the user can try again with the
// draft untouched.
void BookingSettingSheet::setSaving(bool saving)
{
    m_saving = saving;
    m_switch->setEnabled(!saving);
    for (QPushButton *row : std::as_const(m_rows))
        row->setEnabled(!saving);
    m_save->setEnabled(!saving);
    m_save->setText(saving ? L()->commonSaving() : L()->commonSave());
}

void BookingSettingSheet::sync()
{
    const AppThemeColors &c = AppThemeColors::current();
    const bool dark = AppTheme::isDark();
    for (QPushButton *row : std::as_const(m_rows)) {
        const bool chosen = row->property("notice").toInt() == m_notice;
        // A notice the list does not offer (45 minutes, say) marks no row and is kept.
        row->setProperty("chosen", chosen);
        // Every row uses the same child names. The search starts at the row, so it finds that
        // row's own mark and label.
        row->findChild<QWidget *>(QStringLiteral("bookingNoticeMark"))->setVisible(chosen);
        AppTypography::setRole(row->findChild<QLabel *>(QStringLiteral("bookingNoticeLabel")),
                               chosen ? TextRole::bodyStrong : TextRole::body,
                               chosen ? TextTone::accent : TextTone::primary);
        // The colours are written into the sheet as text, so a row shows those of the theme at the
        // last sync. The focus border needs both focus and the focusVisible property set to true.
        row->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 10px;"
                                          " background: transparent; }"
                                          " QPushButton:hover { background: %1; }"
                                          " QPushButton[focusVisible=\"true\"]:focus { border: 2px solid %2; }")
                               .arg(AppTheme::cssColor(c.surface2), AppTheme::cssColor(AppTheme::focusRing(dark))));
    }
}

// The width is fixed and the height follows the content, so it grows with the number of notices
// offered.
QSize BookingSettingSheet::sizeHint() const
{
    return QSize(bookingSheetWidth, layout()->sizeHint().height());
}

void BookingSettingSheet::paintEvent(QPaintEvent *)
{
    TableSettingSheet::paintSurface(this);
}

#include "moc_booking_setting_sheet.cpp"
