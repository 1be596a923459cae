/*
 * Builds the page on which the end of a repeat is chosen from three rows, two of them carrying an
 * input of their own: a chip that opens a date picker and a digits-only count field. Clicks,
 * typing and focus go to the logic object, which stores them and answers with changed(); refresh()
 * then redraws the rows and the summary from it. The count field stands outside that loop and is
 * rewritten only by countTextReset, so a redraw doesn't disturb typing.
 */
#include "ui/recurrence_rule/custom_recurrence_end_page.h"

#include "core/l10n/app_localizations.h"
#include "ui/dialog/choice_row.h"
#include "ui/dialog/picker_sheet.h"
#include "ui/recurrence_rule/custom_recurrence_end_logic.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/sheet_parts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {
using EndRule = CustomRecurrenceEndLogic::EndRule;

using SheetParts::css;

// The colour is read once, when the line is made, and the side margins inset it from the card's
// edges.
QFrame *recurrenceEndPageDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; margin: 0 16px;")
                            .arg(css(AppThemeColors::current().borderSoft)));
    return line;
}
} // namespace

// The base page and the logic share one properties object, so what the logic writes is at once
// what the base holds. The logic is a child of the page and goes with it.
CustomRecurrenceEndPage::CustomRecurrenceEndPage(QDate startDate,
                                                 std::shared_ptr<RecurrenceProperties> recurrenceProperties,
                                                 QWidget *parent)
    : RecurrencePage(QStringLiteral("customRecurrenceEndPage"), L()->recEndTitle(),
                     recurrenceProperties, parent)
    , m_logic(new CustomRecurrenceEndLogic(startDate, recurrenceProperties, this))
{
    const auto t = L();
    const AppThemeColors &c = AppThemeColors::current();
    QVBoxLayout *layout = column();
    addSection(layout, sectionLabel(t->recEndMethod(), QStringLiteral("endMethodSection")));

    QFrame *box = card(QStringLiteral("endOptions"), this);
    auto *rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    ChoiceRow::Style style;
    style.look = ChoiceRow::Look::tinted;
    style.labelRole = TextRole::bodyStrong;
    m_never = new ChoiceRow(t->recEndNever(), t->recEndNeverDesc(), style, box);
    m_never->setObjectName(QStringLiteral("endNever"));
    m_onDate = new ChoiceRow(t->recEndOnDate(), QString(), style, box);
    m_onDate->setObjectName(QStringLiteral("endOnDate"));
    m_afterCount = new ChoiceRow(t->recEndAfterCount(), QString(), style, box);
    m_afterCount->setObjectName(QStringLiteral("endAfterCount"));

    m_dateChip = new QPushButton;
    m_dateChip->setObjectName(QStringLiteral("endDateChip"));
    m_dateChip->setCursor(Qt::PointingHandCursor);
    AppTypography::setRole(m_dateChip, TextRole::label, TextTone::accent);
    m_dateChip->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid %2;"
                                             " border-radius: 10px; padding: 6px 12px; }"
                                             "QPushButton:hover, QPushButton[focusVisible=\"true\"]:focus { border-color: %3; }")
                                  .arg(css(c.surface), css(c.border), css(c.primary)));
    m_onDate->addTrailing(m_dateChip);
    // The returned task is dropped; the coroutine runs on by itself until the picker closes.
    connect(m_dateChip, &QPushButton::clicked, this, [this] { pickEndDate(); });

    auto *countBox = new QWidget;
    auto *countRow = new QHBoxLayout(countBox);
    countRow->setContentsMargins(0, 0, 0, 0);
    countRow->setSpacing(6);
    // The logic has already loaded its count in its own constructor, before the connection below
    // exists, so the first text has to be fetched here.
    m_count = new QLineEdit(m_logic->countText(), countBox);
    m_count->setObjectName(QStringLiteral("endCountField"));
    // The pattern also accepts an empty field, so the tutor can clear the number before typing
    // another.
    m_count->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), m_count));
    m_count->setAlignment(Qt::AlignCenter);
    m_count->setFixedWidth(72);
    m_count->installEventFilter(this);
    auto *times = new QLabel(t->recTimesUnit(), countBox);
    times->setObjectName(QStringLiteral("endTimesUnit"));
    AppTypography::setRole(times, TextRole::bodySmall, TextTone::sub);
    countRow->addWidget(m_count);
    countRow->addWidget(times);
    m_afterCount->addTrailing(countBox);
    // textEdited comes only from the user's typing, not from setText(), so a text put in by
    // countTextReset doesn't come back to the logic as input.
    connect(m_count, &QLineEdit::textEdited, m_logic, &CustomRecurrenceEndLogic::setCountText);
    connect(m_logic, &CustomRecurrenceEndLogic::countTextReset, m_count, &QLineEdit::setText);

    // The order here is the order on screen, and each row is tied to the rule it selects.
    const struct {
        ChoiceRow *row;
        EndRule rule;
    } choices[] = {{m_never, EndRule::never}, {m_onDate, EndRule::endDate}, {m_afterCount, EndRule::count}};
    for (const auto &choice : choices) {
        // A line goes above each row but the first, so three rows get two lines.
        if (choice.row != m_never)
            rows->addWidget(recurrenceEndPageDivider(box));
        rows->addWidget(choice.row);
        const EndRule rule = choice.rule;
        connect(choice.row, &QAbstractButton::clicked, m_logic, [this, rule] { m_logic->selectRule(rule); });
    }
    layout->addWidget(box);
    layout->addSpacing(20);

    m_summary = new RecurrenceSummaryBox(QStringLiteral("endSummary"), this);
    layout->addWidget(m_summary);
    layout->addStretch(1);

    connect(m_logic, &CustomRecurrenceEndLogic::changed, this, &CustomRecurrenceEndPage::refresh);
    // The logic's constructor sends no changed(), so the first fill is done by hand.
    refresh();
}

// The rule is checked first because selecting the count rule again would rewrite the field's text.
// The event is then passed on, so the field still takes the focus as usual.
bool CustomRecurrenceEndPage::eventFilter(QObject *watched, QEvent *event)
{
    // Going into the count field chooses the count rule.
    if (watched == m_count && event->type() == QEvent::FocusIn
        && m_logic->rule() != EndRule::count)
        m_logic->selectRule(EndRule::count);
    return RecurrencePage::eventFilter(watched, event);
}

// Suspends while the date sheet is open and hands a chosen date to the logic, which also switches
// the rule to the end date. A dismissed sheet gives no value and leaves the rule and the date as
// they were.
QCoro::Task<> CustomRecurrenceEndPage::pickEndDate()
{
    // The page may be destroyed while the sheet is open; the pointer then turns null and m_logic
    // is not touched after the wait.
    QPointer<CustomRecurrenceEndPage> self(this);
    // The start of the day is used for all three values, so the bounds and the selection differ by
    // date alone.
    const QDateTime initial(m_logic->selectedDate(), QTime(0, 0));
    const QDateTime first(m_logic->firstDate(), QTime(0, 0));
    const QDateTime last(m_logic->lastDate(), QTime(0, 0));
    const QString title = L()->recPickEndDate();
    const std::optional<QDateTime> picked
        = co_await PickerSheet::showDatePickerSheet(this, initial, title, first, last);
    if (self && picked)
        m_logic->pickEndDate(*picked);
}

// Shows the logic's state. The date and count texts are set whichever rule is chosen, so the rows
// not chosen also tell what they would apply. The count field is left out on purpose: writing it
// here would interfere with typing.
void CustomRecurrenceEndPage::refresh()
{
    const auto t = L();
    switch (m_logic->rule()) {
    case EndRule::never: m_never->setChecked(true); break;
    case EndRule::endDate: m_onDate->setChecked(true); break;
    case EndRule::count: m_afterCount->setChecked(true); break;
    }
    m_onDate->setDescription(m_logic->selectedDateLong());
    m_dateChip->setText(m_logic->selectedDateShort());
    m_afterCount->setDescription(t->recCountEnd(m_logic->count()));
    m_summary->setText(m_logic->summaryText());
}
#include "moc_custom_recurrence_end_page.cpp"
