/*
 * Builds the inputs shared by the lead forms: captioned fields, length-limited text inputs, a row
 * of status chips and a follow-up date row. Builders return widgets without a parent, so the
 * layout that takes them in becomes responsible for them. The two row classes hold their value
 * themselves and redraw from it: a chip click goes through setChosen to restyle, and a picked or
 * cleared date goes through setDate. Chips announce a change with a signal, while the date row
 * emits nothing and is read through date().
 */
#include "ui/recruit/recruit_lead_parts.h"

#include "core/bean/recruit/recruit_values.h"
#include "ui/dialog/picker_sheet.h"
#include "ui/recruit/recruit_lead_list_logic.h"
#include "ui/recruit/recruit_ui.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/sheet_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <algorithm>
#include <QVBoxLayout>

namespace {
// The transparent 2px border reserves the room that the focus border of recruitLeadFocusCss takes
// up, so the text doesn't shift when the field gains focus. These are bare declarations; the
// caller wraps them in a selector. The colours are those of the theme current at the call.
QString recruitLeadFieldCss()
{
    const AppThemeColors &c = AppThemeColors::current();
    return QStringLiteral("background: %1; color: %2; border: 2px solid transparent; border-radius: 10px; padding: 6px 10px;")
        .arg(SheetParts::css(c.surface2), SheetParts::css(c.textPrimary));
}

// Takes the widget class name as the selector, so the rule can be appended after the field's own
// block in the same style sheet. Its border must stay as wide as the transparent one in
// recruitLeadFieldCss.
QString recruitLeadFocusCss(const char *type)
{
    return QLatin1String(type) + QStringLiteral(":focus { border: 2px solid %1; }")
                                     .arg(SheetParts::css(AppTheme::focusRing(AppTheme::isDark())));
}

QPushButton *recruitLeadRowButton(const QString &objectName, const QString &text, bool danger)
{
    auto *button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    AppTheme::setLook(button, danger ? Look::dangerTextButton : Look::textButton);
    return button;
}
} // namespace

QWidget *RecruitLeadParts::field(const QString &label, QWidget *input)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *caption = new QLabel(label);
    // Plain text keeps a label containing angle brackets from being read as markup.
    caption->setTextFormat(Qt::PlainText);
    AppTypography::setRole(caption, TextRole::caption, TextTone::sub);
    // Ties the caption to its input, so a mnemonic in the label would move the focus there.
    caption->setBuddy(input);
    column->addWidget(caption);
    column->addWidget(input);
    return box;
}

// The limit applies to the starting text too: QLineEdit cuts a longer one when it is set, so the
// field can open with less than was passed in.
QLineEdit *RecruitLeadParts::lineEdit(const QString &objectName, const QString &text, const QString &hint, int maxLength)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(objectName);
    edit->setMaxLength(maxLength);
    edit->setText(text);
    edit->setPlaceholderText(hint);
    edit->setMinimumHeight(40);
    AppTypography::setRole(edit, TextRole::body);
    edit->setStyleSheet(QStringLiteral("QLineEdit { ") + recruitLeadFieldCss() + QStringLiteral(" }") + recruitLeadFocusCss("QLineEdit"));
    return edit;
}

// QPlainTextEdit has no length limit of its own, so the limit is kept here twice: the starting
// text is cut before it is set, and a textChanged handler trims later input. Lengths count UTF-16
// units, so an emoji outside the basic plane uses two.
QPlainTextEdit *RecruitLeadParts::textArea(const QString &objectName, const QString &text, const QString &hint,
                                           int maxLength, int minLines, int maxLines)
{
    auto *edit = new QPlainTextEdit;
    edit->setObjectName(objectName);
    edit->setPlainText(text.left(maxLength));
    edit->setPlaceholderText(hint);
    // Tab moves on to the next input of the form instead of typing a tab character.
    edit->setTabChangesFocus(true);
    AppTypography::setRole(edit, TextRole::body);
    edit->setStyleSheet(QStringLiteral("QPlainTextEdit { ") + recruitLeadFieldCss() + QStringLiteral(" }")
                        + recruitLeadFocusCss("QPlainTextEdit"));
    const int line = edit->fontMetrics().lineSpacing();
    // The 6 and the 2 are the padding and border of recruitLeadFieldCss, so change them together.
    // With a line spacing of 20 and minLines 3 the minimum height is 3 * 20 + 24 = 84.
    const int frame = 2 * (6 + 2 + 4);
    edit->setMinimumHeight(minLines * line + frame);
    edit->setMaximumHeight(maxLines * line + frame);
    // Trimming calls setPlainText, which fires textChanged again; that nested call finds the text
    // within the limit and returns, so the recursion ends there. The cut is made at the end of the
    // text, so typing in the middle of a full field pushes out the last characters.
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, maxLength] {
        const QString now = edit->toPlainText();
        if (now.size() <= maxLength)
            return;
        // A cut between the two halves of a surrogate pair would leave a broken character. With
        // maxLength 10 and an emoji in units 10 and 11, left(10) ends in the high half, which is
        // dropped, and 9 units stay.
        QString kept = now.left(maxLength);
        if (!kept.isEmpty() && kept.back().isHighSurrogate())
            kept.chop(1);
        // Read before setPlainText, which puts the cursor back at the start, and capped because
        // the old position may lie past the shortened text.
        const int at = std::min(edit->textCursor().position(), int(kept.size()));
        edit->setPlainText(kept);
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(at);
        edit->setTextCursor(cursor);
    });
    return edit;
}

// Both arguments of the span come from one reading of the clock, so first is always before last,
// as std::clamp requires. A missing or invalid current date starts from now.
QCoro::Task<std::optional<QDateTime>> RecruitLeadParts::pickNextFollowDate(QWidget *context,
                                                                          std::optional<QDateTime> current)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime first = now.addDays(-365);
    const QDateTime last = now.addDays(3650);
    QDateTime initial = current && current->isValid() ? *current : now;
    // A stored date outside the span opens on the span's nearest day.
    initial = std::clamp(initial, first, last);
    const std::optional<QDateTime> picked
        = co_await PickerSheet::showDatePickerSheet(context, initial, QStringLiteral("下次跟进日期"), first, last);
    // No choice is passed on as nullopt, which callers must tell apart from clearing the date.
    if (!picked)
        co_return std::nullopt;
    co_return QDateTime(picked->date(), QTime(0, 0));
}

// Sets the first choice directly and calls restyle rather than setChosen, so building the row
// emits no chosenChanged. If chosen isn't among the statuses of displayOrder, no chip is
// highlighted.
RecruitLeadStatusChips::RecruitLeadStatusChips(qint64 chosen, bool toned, QWidget *parent)
    : QWidget(parent)
    , m_chosen(chosen)
    , m_toned(toned)
{
    setObjectName(QStringLiteral("recruitLeadStatusChips"));
    auto *flow = new FlowLayout(this, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const qint64 status : RecruitLeadListLogic::displayOrder()) {
        auto *chip = new QPushButton(RecruitValues::leadStatusLabel(status));
        chip->setObjectName(QStringLiteral("recruitLeadStatus_") + QString::number(status));
        chip->setCursor(Qt::PointingHandCursor);
        chip->setCheckable(true);
        chip->setMinimumHeight(34);
        // restyle reads the status back from this property to match the chip against m_chosen.
        chip->setProperty("status", status);
        connect(chip, &QPushButton::clicked, this, [this, status] { setChosen(status); });
        flow->addWidget(chip);
        m_chips << chip;
    }
    restyle();
}

// Restyles even when the status stays the same: a checkable button flips itself on a click, so
// clicking the chosen chip would otherwise leave it unchecked. The value is stored before the
// signal, so a slot calling chosen() gets the new one. Calls from code emit as well as clicks.
void RecruitLeadStatusChips::setChosen(qint64 status)
{
    const bool changedNow = status != m_chosen;
    m_chosen = status;
    restyle();
    if (changedNow)
        Q_EMIT chosenChanged(status);
}

void RecruitLeadStatusChips::restyle()
{
    const AppThemeColors &c = AppThemeColors::current();
    const QString ring = SheetParts::css(AppTheme::focusRing(AppTheme::isDark()));
    for (QPushButton *chip : std::as_const(m_chips)) {
        const qint64 status = chip->property("status").toLongLong();
        const bool selected = status == m_chosen;
        // Emits toggled at most, not clicked, so this doesn't lead back into setChosen.
        chip->setChecked(selected);
        AppTypography::setRole(chip, selected ? TextRole::labelStrong : TextRole::label);
        QColor fill = c.surface;
        QColor border = c.border;
        QColor ink = c.textSub;
        if (selected) {
            fill = m_toned ? RecruitLeadListLogic::statusSoftColor(status) : QColor::fromRgb(0xEAF0FE);
            ink = m_toned ? RecruitLeadListLogic::statusColor(status) : QColor::fromRgb(0x2563EB);
            // A plain chosen chip gets a border in its fill colour, which makes the outline
            // disappear; a toned one is outlined in its ink.
            border = m_toned ? ink : fill;
        }
        // The 17px radius is half the 34px minimum height, which gives the chip round ends.
        // Hovering darkens or lightens the outline of unchosen chips, while the chosen one keeps
        // its border.
        chip->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 17px;"
                                           " padding: 0 14px; }"
                                           "QPushButton:hover { border-color: %4; }"
                                           "QPushButton[focusVisible=\"true\"]:focus { border: 2px solid %5; }")
                                .arg(SheetParts::css(fill), SheetParts::css(ink), SheetParts::css(border),
                                     SheetParts::css(selected ? border : c.textMute), ring));
    }
}

// setDate comes last because it writes to both m_text and m_clear. The clear button must also be
// in the layout by then: setVisible(true) on a widget without a parent would open it as a window.
RecruitLeadFollowDateRow::RecruitLeadFollowDateRow(std::optional<QDateTime> date, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("recruitLeadFollowDateRow"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_text = new QLabel;
    m_text->setObjectName(QStringLiteral("recruitLeadNextFollowText"));
    m_text->setTextFormat(Qt::PlainText);
    AppTypography::setRole(m_text, TextRole::bodySmall, TextTone::primary);
    row->addWidget(m_text, 1);
    auto *pickButton = recruitLeadRowButton(QStringLiteral("recruitLeadNextFollowPick"), QStringLiteral("设置日期"), false);
    // The returned task is dropped; a QCoro task starts at once and runs on without its handle.
    connect(pickButton, &QPushButton::clicked, this, [this] { pick(); });
    row->addWidget(pickButton);
    m_clear = recruitLeadRowButton(QStringLiteral("recruitLeadNextFollowClear"), QStringLiteral("清除"), false);
    connect(m_clear, &QPushButton::clicked, this, [this] { setDate(std::nullopt); });
    row->addWidget(m_clear);
    setDate(std::move(date));
}

// The single place where m_date changes, which keeps the text and the clear button in step with
// it. An empty day text shows as not set, whereas the button depends on whether a date is held.
void RecruitLeadFollowDateRow::setDate(std::optional<QDateTime> date)
{
    m_date = std::move(date);
    const QString day = recruitDateText(m_date);
    m_text->setText(day.isEmpty() ? QStringLiteral("下次跟进：未设置") : QStringLiteral("下次跟进：") + day);
    m_clear->setVisible(m_date.has_value());
}

// The row may be deleted while the sheet is open, so after the wait it is reached through the
// QPointer alone. Closing without a choice keeps the present date.
QCoro::Task<void> RecruitLeadFollowDateRow::pick()
{
    QPointer<RecruitLeadFollowDateRow> self(this);
    const std::optional<QDateTime> picked = co_await RecruitLeadParts::pickNextFollowDate(this, m_date);
    if (self && picked)
        self->setDate(picked);
}
#include "moc_recruit_lead_parts.cpp"
