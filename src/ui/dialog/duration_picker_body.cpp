/*
 * Lays out the duration sheet and keeps it in step with DurationPickerLogic, which holds all of
 * its state. Chip clicks and typed text go to the logic, its changed signal runs refresh, and
 * refresh copies selection, text and error back into the widgets. A chip is matched to its preset
 * by position alone, in the click handler as well as in refresh. That works because the logic
 * fills its preset list once, in its constructor, before this body is built.
 */
#include "ui/dialog/duration_picker_body.h"

#include "core/l10n/app_localizations.h"
#include "ui/dialog/duration_picker_logic.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_typography.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// With six presets, positions 6 and 7 get empty filler widgets; a ninth preset would start a third
// row.
constexpr int chipsPerRow = 4;

QLabel *durationPickerBodySectionLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    AppTypography::setRole(label, TextRole::section, TextTone::sub);
    return label;
}
} // namespace

DurationPickerBody::DurationPickerBody(DurationPickerLogic *logic, QWidget *parent)
    : QWidget(parent)
    , m_logic(logic)
    , m_fieldBox(new QFrame(this))
    , m_field(new QLineEdit(m_fieldBox))
    , m_error(new QLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(0);
    layout->addWidget(durationPickerBodySectionLabel(L()->durationFrequentlyUsed(), this));
    layout->addSpacing(10);

    auto *chips = new QGridLayout;
    chips->setSpacing(10);
    const auto &presets = logic->presets();
    for (int position = 0; position < presets.size(); ++position) {
        auto *chip = new QPushButton(presets.at(position).label, this);
        chip->setObjectName(QStringLiteral("durationChip%1").arg(presets.at(position).minutes));
        AppTheme::setLook(chip, Look::chip);
        AppTypography::setRole(chip, TextRole::label);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setMinimumWidth(0);
        // Ignored makes the grid disregard the label's width, so a long label cannot widen its
        // column at the expense of the others.
        chip->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // The field needs no clearing here: pickPreset empties the custom text and emits changed,
        // and refresh then empties the field.
        connect(chip, &QPushButton::clicked, this, [this, position] {
            m_logic->pickPreset(position);
            m_field->clearFocus();
        });
        // Position 5 lands in row 1, column 1.
        chips->addWidget(chip, position / chipsPerRow, position % chipsPerRow);
        m_chips.append(chip);
    }
    // Two rows always, so the sheet keeps its height with or without custom presets.
    for (int position = int(presets.size()); position < 2 * chipsPerRow; ++position)
        chips->addWidget(new QWidget(this), position / chipsPerRow, position % chipsPerRow);
    layout->addLayout(chips);

    layout->addSpacing(18);
    layout->addWidget(durationPickerBodySectionLabel(L()->recCustomOption(), this));
    layout->addSpacing(10);

    m_fieldBox->setObjectName(QStringLiteral("durationFieldBox"));
    AppTheme::setLook(m_fieldBox, Look::fieldBox);
    auto *fieldRow = new QHBoxLayout(m_fieldBox);
    fieldRow->setContentsMargins(14, 0, 14, 0);
    m_field->setObjectName(QStringLiteral("durationCustomField"));
    m_field->setPlaceholderText(L()->durationInputHint(logic->minMinute(), logic->maxMinute()));
    // An upper bound of 240 allows three digits, so 999 can still be typed and must be caught by
    // the logic's range check.
    m_field->setMaxLength(logic->maxDigits());
    m_field->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_field));
    m_field->setProperty("role", QStringLiteral("bare"));
    AppTypography::setRole(m_field, TextRole::body);
    m_field->setText(logic->customText());
    auto *unit = new QLabel(L()->commonMinuteUnit(), m_fieldBox);
    AppTypography::setTone(unit, TextTone::mute);
    fieldRow->addWidget(m_field, 1);
    fieldRow->addWidget(unit);
    layout->addWidget(m_fieldBox);

    m_error->setObjectName(QStringLiteral("durationError"));
    AppTypography::setRole(m_error, TextRole::small, TextTone::danger);
    m_error->setTextFormat(Qt::PlainText);
    layout->addSpacing(6);
    layout->addWidget(m_error);
    layout->addStretch(1);

    // textEdited fires for user edits only; textChanged would also send refresh's own setText back
    // into the logic.
    connect(m_field, &QLineEdit::textEdited, logic, &DurationPickerLogic::onCustomChanged);
    connect(logic, &DurationPickerLogic::changed, this, &DurationPickerBody::refresh);
    refresh();
}

void DurationPickerBody::refresh()
{
    const auto &presets = m_logic->presets();
    for (int position = 0; position < m_chips.size(); ++position) {
        QPushButton *chip = m_chips.at(position);
        // Style sheet rules on a dynamic property are not re-evaluated when it changes, hence the
        // unpolish and polish after it.
        chip->setProperty("selected", m_logic->isPresetSelected(presets.at(position)));
        chip->style()->unpolish(chip);
        chip->style()->polish(chip);
    }
    // The comparison matters while typing: setText moves the cursor to the end, which would
    // disturb an edit in the middle.
    if (m_field->text() != m_logic->customText())
        m_field->setText(m_logic->customText());
    // After a custom value is deleted its minutes stay selected, so the text is checked too, or an
    // empty field would be outlined.
    const bool outlined = m_logic->isCustomSelected() && !m_field->text().isEmpty();
    m_fieldBox->setProperty("selected", outlined);
    m_fieldBox->style()->unpolish(m_fieldBox);
    m_fieldBox->style()->polish(m_fieldBox);
    m_error->setText(m_logic->errorText());
    m_error->setVisible(!m_logic->errorText().isEmpty());
}
#include "moc_duration_picker_body.cpp"
