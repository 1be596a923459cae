/*
 * Asks for a number of hours in a modal card and returns it to a waiting coroutine. The dialog
 * filters the field while the user types and emits either confirmed with the text or cancelled.
 * show() joins these signals to a ModalSheet, waits for its result and parses the text only at the
 * end.
 */
#include "ui/lesson/finish_lesson/hours_input_dialog.h"

#include "core/l10n/app_localizations.h"
#include "core/util/lesson_hour_format.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/theme/app_typography.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int hoursInputDialogCardWidth = 340;
constexpr int hoursInputDialogButtonHeight = 40;
} // namespace

// The starting value passes through the same filter as typed text. m_accepted is read from
// m_field, so the class must declare m_field first.
HoursInputDialog::HoursInputDialog(const QString &value, QWidget *parent)
    : DialogCard(QStringLiteral("hoursInputDialog"), hoursInputDialogCardWidth, parent)
    , m_field(new QLineEdit(LessonHourFormat::filterInput(value), this))
    , m_accepted(m_field->text())
{
    const auto texts = L();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 22, 20, 16);
    layout->setSpacing(0);

    auto *title = new QLabel(texts->lessonModifyHours(), this);
    title->setObjectName(QStringLiteral("hoursInputTitle"));
    title->setTextFormat(Qt::PlainText);
    AppTypography::setRole(title, TextRole::dialogTitle);
    layout->addWidget(title);
    layout->addSpacing(12);
    auto *label = new QLabel(texts->lessonInputHoursTitle(), this);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    AppTypography::setRole(label, TextRole::bodySmall, TextTone::sub);
    layout->addWidget(label);
    layout->addSpacing(8);

    m_field->setObjectName(QStringLiteral("hoursInputField"));
    m_field->setPlaceholderText(texts->lessonInputHoursHint());
    m_field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    AppTypography::setRole(m_field, TextRole::body);
    // Only the leading digits and one point of what is typed or pasted stay; a key that would
    // cut off what was there is refused instead.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) {
        // textEdited fires for the user's edits but not for setText, so the corrections below do
        // not call this handler again.
        const QString kept = LessonHourFormat::filterInput(text);
        if (kept == text) {
            m_accepted = text;
            return;
        }
        const int cursor = m_field->cursorPosition();
        // One key was typed if removing the character before the cursor gives the last accepted
        // text. With "12.5", an x after the 1 gives "1x2.5", which filters to "1"; that is
        // shorter, so "12.5" comes back with the cursor after the 1. A paste fails this test and
        // is cut down to what the filter keeps.
        const bool keystroke = cursor > 0 && QString(text).remove(cursor - 1, 1) == m_accepted;
        if (keystroke && kept.size() < m_accepted.size()) {
            m_field->setText(m_accepted);
            m_field->setCursorPosition(cursor - 1);
            return;
        }
        m_field->setText(kept);
        m_accepted = kept;
    });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { Q_EMIT confirmed(m_field->text()); });
    layout->addWidget(m_field);
    layout->addSpacing(20);

    const CancelOkRow buttons = cancelOkRow(QStringLiteral("hoursInput"), hoursInputDialogButtonHeight, this);
    layout->addLayout(buttons.layout);
    connect(buttons.cancel, &QPushButton::clicked, this, &HoursInputDialog::cancelled);
    connect(buttons.ok, &QPushButton::clicked, this, [this] { Q_EMIT confirmed(m_field->text()); });
}

// Gives no value when the dialog is dismissed. A confirmed text goes to parse even when it is
// empty.
QCoro::Task<std::optional<double>> HoursInputDialog::show(QWidget *context, QString value)
{
    std::optional<QString> typed;
    // An answer waiting in the seam takes the place of the user, and no dialog is opened.
    if (seam().hasAnswer()) {
        typed = seam().take(value);
    } else {
        auto *dialog = new HoursInputDialog(value);
        auto *sheet = new ModalSheet(context, dialog);
        connect(dialog, &HoursInputDialog::confirmed, sheet,
                [sheet](const QString &text) { sheet->finish(text); });
        connect(dialog, &HoursInputDialog::cancelled, sheet, &ModalSheet::dismiss);
        QLineEdit *field = dialog->field();
        // Focus waits for the next turn of the event loop, after the sheet has been set up. The
        // field is the timer's context, so nothing runs if it is destroyed first. Selecting
        // everything lets the first key replace the old value.
        QTimer::singleShot(0, field, [field] {
            field->setFocus();
            field->selectAll();
        });
        const std::optional<QVariant> answer = co_await sheet->result();
        if (answer)
            typed = answer->toString();
    }
    if (!typed)
        co_return std::nullopt;
    co_return LessonHourFormat::parse(*typed);
}
#include "moc_hours_input_dialog.cpp"
