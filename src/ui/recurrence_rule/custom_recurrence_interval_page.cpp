/*
 * Builds the page that sets how often something repeats: a segmented control for the unit, a
 * stepper and four quick chips for the interval, and a summary. The controls don't update each
 * other; they call the logic, whose changed() signal runs refresh(), and that redraws them all
 * from the logic's state. The values are stored as they change and once more in beforeDone().
 */
#include "ui/recurrence_rule/custom_recurrence_interval_page.h"

#include "core/l10n/app_localizations.h"
#include "ui/recurrence_rule/custom_recurrence_interval_logic.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/segmented_control.h"
#include "ui/widgets/sheet_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// The position in this array is the segment's index. It must match the order of the texts given to
// the segmented control and the numbers unitIndex() returns.
constexpr RecurrenceType units[] = {RecurrenceType::daily, RecurrenceType::weekly,
                                    RecurrenceType::monthly};
constexpr int stepSize = 36;

// The reverse of units: daily gives 0, weekly 1, and whatever else is passed, yearly included,
// falls to the month segment at 2.
int unitIndex(RecurrenceType type)
{
    return type == RecurrenceType::daily ? 0 : type == RecurrenceType::weekly ? 1 : 2;
}

using SheetParts::css;

// Makes one round stepper button, filled for plus and outlined for minus. Both looks have a
// disabled state, which refresh() uses at the ends of the range.
QPushButton *recurrenceIntervalPageStepButton(const QString &sign, const QString &name, bool filled, QWidget *parent)
{
    const AppThemeColors &c = AppThemeColors::current();
    auto *button = new QPushButton(sign, parent);
    button->setObjectName(name);
    button->setFixedSize(stepSize, stepSize);
    button->setCursor(Qt::PointingHandCursor);
    const QString look = filled
        ? QStringLiteral("QPushButton { background: %1; color: %3; border: none; }"
                         "QPushButton:disabled { background: %2; color: %3; }")
              .arg(css(c.primary), css(c.border), css(Qt::white))
        : QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; }"
                         "QPushButton:disabled { color: %4; }")
              .arg(css(c.surface), css(c.textPrimary), css(c.border), css(c.textMute));
    AppTypography::setRole(button, TextRole::stepSign);
    // The arg() calls bind to the second literal alone, since look already has its colours filled
    // in. Half of the 36 side gives a radius of 18, which makes the square a circle.
    button->setStyleSheet(look
                          + QStringLiteral("QPushButton { border-radius: %1px; padding: 0 0 2px 0; }"
                                           "QPushButton[focusVisible=\"true\"]:focus { border: 2px solid %2; }")
                                .arg(stepSize / 2)
                                .arg(css(c.primaryInk)));
    return button;
}
} // namespace

CustomRecurrenceIntervalPage::CustomRecurrenceIntervalPage(
    std::shared_ptr<RecurrenceProperties> properties, QWidget *parent)
    : RecurrencePage(QStringLiteral("customRecurrenceIntervalPage"), L()->recIntervalTitle(),
                     properties, parent)
    , m_logic(new CustomRecurrenceIntervalLogic(properties, this))
{
    const auto t = L();
    QVBoxLayout *layout = column();

    addSection(layout, sectionLabel(t->recUnitAndInterval(), QStringLiteral("intervalUnitSection")));
    m_units = new SegmentedControl({t->recUnitDay(), t->recUnitWeek(), t->recUnitMonth()},
                                   QStringLiteral("intervalUnit"), 40, this);
    // Starts the control on the logic's unit, so stored yearly properties open on the month
    // segment.
    m_units->setCurrentIndex(unitIndex(m_logic->type()), false);
    connect(m_units, &SegmentedControl::segmentClicked, this,
            [this](int index) { m_logic->setType(units[index]); });
    layout->addWidget(m_units);
    layout->addSpacing(12);

    QFrame *stepper = card(QStringLiteral("intervalStepper"), this);
    auto *every = new QLabel(t->recEvery(), stepper);
    every->setObjectName(QStringLiteral("intervalEvery"));
    AppTypography::setRole(every, TextRole::body, TextTone::primary);
    m_minus = recurrenceIntervalPageStepButton(QStringLiteral("−"), QStringLiteral("intervalMinus"), false, stepper);
    m_plus = recurrenceIntervalPageStepButton(QStringLiteral("+"), QStringLiteral("intervalPlus"), true, stepper);
    // The number and the unit word stay empty here; refresh() fills them at the end of the
    // constructor. The minimum width keeps the buttons from moving when a short number gains a
    // digit.
    m_value = new QLabel(stepper);
    m_value->setObjectName(QStringLiteral("intervalValue"));
    m_value->setAlignment(Qt::AlignCenter);
    m_value->setMinimumWidth(72);
    AppTypography::setRole(m_value, TextRole::display, TextTone::primary);
    m_unit = new QLabel(stepper);
    m_unit->setObjectName(QStringLiteral("intervalUnitWord"));
    AppTypography::setRole(m_unit, TextRole::body, TextTone::primary);
    auto *row = new QHBoxLayout(stepper);
    row->setContentsMargins(20, 16, 20, 16);
    row->setSpacing(14);
    row->addWidget(every);
    row->addStretch(1);
    row->addWidget(m_minus);
    row->addWidget(m_value);
    row->addWidget(m_plus);
    row->addStretch(1);
    row->addWidget(m_unit);
    layout->addWidget(stepper);
    // Both steps go through setInterval(), which keeps the result within the limits and leads back
    // to refresh().
    connect(m_minus, &QPushButton::clicked, m_logic, &CustomRecurrenceIntervalLogic::decrease);
    connect(m_plus, &QPushButton::clicked, m_logic, &CustomRecurrenceIntervalLogic::increase);

    addSection(layout, sectionLabel(t->recQuickPick(), QStringLiteral("intervalQuickSection")));
    auto *chips = new QHBoxLayout;
    chips->setSpacing(10);
    // Chip n is stored at index n - 1, and refresh() counts on that when it compares the interval
    // with index + 1. The chips get no text here because it depends on the unit.
    for (int n = 1; n <= 4; ++n) {
        auto *chip = new QPushButton(this);
        chip->setObjectName(QStringLiteral("intervalChip%1").arg(n));
        chip->setProperty("role", QStringLiteral("chip"));
        chip->setFixedHeight(44);
        chip->setCursor(Qt::PointingHandCursor);
        connect(chip, &QPushButton::clicked, this, [this, n] { m_logic->setInterval(n); });
        // The equal stretch shares the row's width evenly among the four.
        chips->addWidget(chip, 1);
        m_chips.append(chip);
    }
    layout->addLayout(chips);
    layout->addSpacing(20);

    m_summary = new RecurrenceSummaryBox(QStringLiteral("intervalSummary"), this);
    layout->addWidget(m_summary);
    layout->addStretch(1);

    connect(m_logic, &CustomRecurrenceIntervalLogic::changed, this,
            &CustomRecurrenceIntervalPage::refresh);
    // Nothing has sent changed() yet, so this call gives the labels, chips and summary their first
    // content.
    refresh();
}

// Stores the shown values even if no control was touched; otherwise properties that came in as
// yearly would stay yearly although the page showed months.
void CustomRecurrenceIntervalPage::beforeDone()
{
    m_logic->commit();
}

// Redraws each control from the logic, so it doesn't matter which of them made the change. An
// interval of 3 marks the third chip; one of 7 marks none, and only the stepper and the summary
// show it.
void CustomRecurrenceIntervalPage::refresh()
{
    const auto t = L();
    const QString unit = m_logic->unit();
    m_units->setCurrentIndex(unitIndex(m_logic->type()));
    m_value->setText(QString::number(m_logic->interval()));
    m_unit->setText(unit);
    m_minus->setEnabled(m_logic->canDecrease());
    m_plus->setEnabled(m_logic->canIncrease());
    for (int index = 0; index < m_chips.size(); ++index) {
        QPushButton *chip = m_chips.at(index);
        const bool chosen = m_logic->interval() == index + 1;
        chip->setText(t->recEveryNUnit(index + 1, unit));
        // A style sheet doesn't notice a changed dynamic property by itself, so the chip is
        // unpolished and polished again. The check limits this to chips whose state flips: going
        // from 2 to 3 restyles two of them. A property not set yet reads as false.
        if (chip->property("selected").toBool() != chosen) {
            chip->setProperty("selected", chosen);
            chip->style()->unpolish(chip);
            chip->style()->polish(chip);
        }
    }
    m_summary->setText(m_logic->summaryText());
}
#include "moc_custom_recurrence_interval_page.cpp"
