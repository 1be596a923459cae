/*
 * Builds the custom repeat rule page and keeps its widgets in step with the logic object behind
 * it. The constructor stacks an interval card, a weekday block, a monthly block and a summary box.
 * Clicks and typed text go to the logic, which updates the shared properties and emits changed();
 * refresh() then repaints the page from the logic's getters. The interval field stands outside
 * that loop: it is filled once when built and refresh() leaves it alone. The unit is chosen in a
 * separate sheet that showUnitPicker() awaits.
 */
#include "ui/recurrence_rule/custom_recurrence_rule.h"

#include "core/l10n/app_localizations.h"
#include "ui/dialog/choice_row.h"
#include "ui/recurrence_rule/custom_recurrence_rule_logic.h"
#include "ui/recurrence_rule/recurrence_unit_sheet.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/line_glyph.h"
#include "ui/widgets/sheet_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {
constexpr int weekdaySize = 40;

using SheetParts::css;

// Draws a line glyph at double pixel density so it stays sharp on high-resolution screens: size 14
// makes a 28 by 28 pixel picture that still lays out as 14 by 14, and the painter works in those
// 14 logical units.
QPixmap glyph(LineGlyph::Shape shape, int size, const QColor &ink)
{
    QPixmap picture(QSize(size, size) * 2);
    picture.setDevicePixelRatio(2);
    // A new QPixmap starts with undefined contents, so it has to be cleared before the strokes are
    // painted.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    LineGlyph::paint(painter, shape, QRectF(0, 0, size, size), ink);
    return picture;
}
} // namespace

CustomRecurrenceRule::CustomRecurrenceRule(QDate startDate,
                                           std::shared_ptr<RecurrenceProperties> recurrenceProperties,
                                           QWidget *parent)
    : RecurrencePage(QStringLiteral("customRecurrenceRule"), L()->recRuleTitle(),
                     recurrenceProperties, parent)
    , m_logic(new CustomRecurrenceRuleLogic(startDate, recurrenceProperties, this))
{
    const auto t = L();
    QVBoxLayout *layout = column();
    addSection(layout, sectionLabel(t->recFrequency(), QStringLiteral("ruleFrequencySection")));
    layout->addWidget(buildIntervalCard());
    // The weekday and monthly blocks both sit in the column for good, and refresh() shows at most
    // one of them. A hidden widget takes no room in a box layout, so daily and yearly rules leave
    // no gap.
    layout->addWidget(buildWeekdays());
    layout->addWidget(buildMonthly());
    layout->addSpacing(20);
    m_summary = new RecurrenceSummaryBox(QStringLiteral("ruleSummary"), this);
    layout->addWidget(m_summary);
    layout->addStretch(1);

    // The logic already emitted changed() inside its own constructor, before this connection
    // existed, so the first paint needs the direct refresh() call. Both lines must stay after the
    // builders: refresh() dereferences the unit box, the two blocks, the selected-days label and
    // the summary, which are null until then.
    connect(m_logic, &CustomRecurrenceRuleLogic::changed, this, &CustomRecurrenceRule::refresh);
    refresh();
}

QWidget *CustomRecurrenceRule::buildIntervalCard()
{
    const AppThemeColors &c = AppThemeColors::current();
    QFrame *box = card(QStringLiteral("ruleIntervalCard"), this);
    auto *icon = new QLabel(box);
    icon->setPixmap(glyph(LineGlyph::Shape::repeat, 20, c.primary));
    auto *label = new QLabel(L()->recInterval(), box);
    label->setTextFormat(Qt::PlainText);
    AppTypography::setRole(label, TextRole::body, TextTone::primary);

    // The field and the logic may differ while the user types. Clearing the field leaves it empty
    // while the logic holds 1, and a typed 0 also counts as 1.
    m_interval = new QLineEdit(QString::number(m_logic->interval()), box);
    m_interval->setObjectName(QStringLiteral("ruleIntervalField"));
    // The pattern accepts an empty text, so the field can be cleared before a new number is typed.
    // It keeps out signs and letters but sets no limit on length; the range is enforced in
    // setIntervalText().
    m_interval->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")),
                                                             m_interval));
    m_interval->setAlignment(Qt::AlignCenter);
    m_interval->setFixedWidth(72);
    // textEdited fires for the user's edits and not for setText(), so filling the field from code
    // would not reach the logic.
    connect(m_interval, &QLineEdit::textEdited, m_logic, &CustomRecurrenceRuleLogic::setIntervalText);

    m_unitBox = new QPushButton(box);
    m_unitBox->setObjectName(QStringLiteral("ruleUnitBox"));
    m_unitBox->setCursor(Qt::PointingHandCursor);
    // A push button puts its icon on the leading side, so the reversed direction places the
    // chevron after the text.
    m_unitBox->setLayoutDirection(Qt::RightToLeft);
    m_unitBox->setIcon(QIcon(glyph(LineGlyph::Shape::chevronDown, 14, c.textSub)));
    m_unitBox->setMinimumWidth(88);
    AppTypography::setRole(m_unitBox, TextRole::body, TextTone::primary);
    m_unitBox->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid %2;"
                                            " border-radius: 10px; padding: 8px 12px; }"
                                            "QPushButton:hover, QPushButton[focusVisible=\"true\"]:focus { border-color: %3; }")
                                 .arg(css(c.surface2), css(c.border), css(c.primary)));
    // The returned task is dropped on purpose: a QCoro task starts running at once and carries on
    // without its handle.
    connect(m_unitBox, &QPushButton::clicked, this, [this] { showUnitPicker(); });

    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(10);
    row->addWidget(icon);
    row->addWidget(label, 1);
    row->addWidget(m_interval);
    row->addWidget(m_unitBox);
    return box;
}

QWidget *CustomRecurrenceRule::buildWeekdays()
{
    const auto t = L();
    m_weekly = new QWidget(this);
    auto *layout = new QVBoxLayout(m_weekly);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *headerRow = new QWidget(m_weekly);
    auto *header = new QHBoxLayout(headerRow);
    header->setContentsMargins(0, 0, 0, 0);
    auto *on = sectionLabel(t->recOn(), QStringLiteral("ruleWeeklyOn"), headerRow);
    m_selectedDays = new QLabel(headerRow);
    m_selectedDays->setObjectName(QStringLiteral("ruleSelectedDays"));
    m_selectedDays->setTextFormat(Qt::PlainText);
    AppTypography::setRole(m_selectedDays, TextRole::section, TextTone::sub);
    m_selectedDays->setIndent(4);
    m_selectedDays->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    header->addWidget(on);
    header->addStretch(1);
    header->addWidget(m_selectedDays);
    addSection(layout, headerRow);

    QFrame *box = card(QStringLiteral("ruleWeekdayCard"), m_weekly);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(16, 16, 16, 14);
    boxLayout->setSpacing(12);
    auto *days = new QHBoxLayout;
    days->setSpacing(6);
    // Days are numbered as in QDate, 1 for Monday to 7 for Sunday. They must be appended in this
    // order, because refresh() takes the button at index 0 as day 1.
    for (int day = 1; day <= 7; ++day) {
        auto *button = new QPushButton(CustomRecurrenceRuleLogic::weekdayLetter(day), box);
        button->setObjectName(QStringLiteral("ruleWeekday%1").arg(day));
        button->setToolTip(CustomRecurrenceRuleLogic::weekdayFullName(day));
        button->setAccessibleName(CustomRecurrenceRuleLogic::weekdayFullName(day));
        button->setFixedSize(weekdaySize, weekdaySize);
        button->setCursor(Qt::PointingHandCursor);
        AppTypography::setRole(button, TextRole::labelStrong);
        connect(button, &QPushButton::clicked, this, [this, day] { m_logic->toggleWeekDay(day); });
        // One stretch before each button and one after the last share the spare width evenly
        // around the fixed-size circles.
        days->addStretch(1);
        days->addWidget(button);
        m_weekdayButtons.append(button);
    }
    days->addStretch(1);
    boxLayout->addLayout(days);
    auto *hint = new QLabel(t->recWeekMultiHint(), box);
    hint->setObjectName(QStringLiteral("ruleWeekHint"));
    hint->setTextFormat(Qt::PlainText);
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignCenter);
    AppTypography::setRole(hint, TextRole::small, TextTone::sub);
    boxLayout->addWidget(hint);
    layout->addWidget(box);
    return m_weekly;
}

QWidget *CustomRecurrenceRule::buildMonthly()
{
    const auto t = L();
    m_monthly = new QWidget(this);
    auto *layout = new QVBoxLayout(m_monthly);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    addSection(layout, sectionLabel(t->recOn(), QStringLiteral("ruleMonthlyOn"), m_monthly));

    QFrame *box = card(QStringLiteral("ruleMonthlyCard"), m_monthly);
    auto *rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 4, 0, 4);
    rows->setSpacing(0);
    // The labels are made once and not refreshed. That holds because the day, week and weekday in
    // them come from the start date, which the logic keeps unchanged. A start on Wednesday the
    // 17th gives day 17, week (17 + 6) / 7 = 3 and weekday 3.
    const struct {
        QString key, name, label;
    } options[] = {
        {CustomRecurrenceRuleLogic::monthlyDay, QStringLiteral("ruleMonthlyDay"),
         t->recMonthlyDayOption(m_logic->dayOfMonth())},
        {CustomRecurrenceRuleLogic::monthlyWeek, QStringLiteral("ruleMonthlyWeek"),
         t->recMonthlyWeekOption(m_logic->weekNumberLabel(),
                                 CustomRecurrenceRuleLogic::weekdayFullName(m_logic->dayOfWeek()))},
        {CustomRecurrenceRuleLogic::monthlyLast, QStringLiteral("ruleMonthlyLast"),
         t->recMonthlyLastOption()},
    };
    for (const auto &option : options) {
        auto *row = new ChoiceRow(option.label, QString(), ChoiceRow::Style{}, box);
        row->setObjectName(option.name);
        // refresh() compares this property with the logic's monthly rule to decide which row is
        // checked.
        row->setProperty("key", option.key);
        // The lambda needs its own copy of the key, since the options array is gone by the time a
        // row is clicked.
        const QString key = option.key;
        connect(row, &QAbstractButton::clicked, this, [this, key] { m_logic->selectMonthlyRule(key); });
        rows->addWidget(row);
        m_monthlyRows.append(row);
    }
    layout->addWidget(box);
    return m_monthly;
}

// Opens the unit sheet and applies the choice. Closing the sheet without a choice yields an empty
// optional, and the rule stays as it was.
QCoro::Task<> CustomRecurrenceRule::showUnitPicker()
{
    // The page can be destroyed while the sheet is awaited. The guarded pointer turns null in that
    // case and is tested before m_logic is touched.
    QPointer<CustomRecurrenceRule> self(this);
    const std::optional<RecurrenceType> unit = co_await RecurrenceUnitSheet::pick(this, m_logic->type());
    if (self && unit)
        m_logic->setType(*unit);
}

// Writes the current rule into the properties once more just before the page closes with them.
// This also emits changed(), so refresh() runs a last time.
void CustomRecurrenceRule::beforeDone()
{
    m_logic->syncProps();
}

// Repaints from the logic and keeps no state of its own, so it can run at any time after the
// builders. The interval field is left out on purpose: writing the number back would turn a just
// cleared field into 1 and move the cursor during typing.
void CustomRecurrenceRule::refresh()
{
    const AppThemeColors &c = AppThemeColors::current();
    const RecurrenceType type = m_logic->type();
    m_unitBox->setText(m_logic->unit());
    m_weekly->setVisible(type == RecurrenceType::weekly);
    m_monthly->setVisible(type == RecurrenceType::monthly);
    m_selectedDays->setText(L()->recSelected(m_logic->selectedDaysText()));
    const QList<int> days = m_logic->days();
    for (int index = 0; index < m_weekdayButtons.size(); ++index) {
        const bool chosen = days.contains(index + 1);
        m_weekdayButtons.at(index)->setProperty("selected", chosen);
        // The three strings are filled in one call; the following calls fill the lowest marker
        // still open, %4 with the radius and %5 with the hover colour. Half of the 40 pixel
        // button, 20, makes it a circle.
        m_weekdayButtons.at(index)->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border: %3; border-radius: %4px;"
                           " padding: 0; }"
                           "QPushButton:hover, QPushButton[focusVisible=\"true\"]:focus { border: 2px solid %5; }")
                .arg(css(chosen ? c.primary : c.surface2), css(chosen ? QColor(Qt::white) : c.textPrimary),
                     chosen ? QStringLiteral("none") : QStringLiteral("1px solid ") + css(c.border))
                .arg(weekdaySize / 2)
                .arg(css(chosen ? c.primaryInk : c.primary)));
    }
    // Setting the state on every row also clears the row that was checked before.
    for (ChoiceRow *row : std::as_const(m_monthlyRows))
        row->setChecked(row->property("key").toString() == m_logic->monthlyRule());
    m_summary->setText(m_logic->summaryText());
}
#include "moc_custom_recurrence_rule.cpp"
