/*
 * Builds the card that asks how much of a series to delete and runs it as a coroutine. A click on
 * one of the choice rows stores its scope in m_selected, and the confirm button sends that value
 * out through confirmed(). show() turns the dialog's signals into the result of a ModalSheet and
 * waits for it, so the card itself knows nothing of the sheet. A queued test answer ends show()
 * before anything is built.
 */
#include "ui/dialog/delete_recurrence_dialog.h"

#include "core/l10n/app_localizations.h"
#include "ui/dialog/choice_row.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_typography.h"
#include "ui/theme/rich_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int deleteRecurrenceDialogCardWidth = 360;
} // namespace

DeleteRecurrenceDialog::DeleteRecurrenceDialog(const Texts &given, QWidget *parent)
    : AppDialogCard(AppDialogType::danger, L()->lessonDeleteRecurrenceTitle(), QString(), parent)
{
    const auto texts = L();
    setObjectName(QStringLiteral("deleteRecurrenceDialog"));
    setMaxWidth(deleteRecurrenceDialogCardWidth);
    title()->setObjectName(QStringLiteral("deleteRecurrenceTitle"));
    auto *message = new QLabel(this);
    message->setObjectName(QStringLiteral("deleteRecurrenceMessage"));
    message->setWordWrap(true);
    // Rich text for the line height; the caller's text is escaped.
    message->setTextFormat(Qt::RichText);
    message->setText(RichText::paragraph(given.message.toHtmlEscaped(), 1.5));
    AppTypography::setRole(message, TextRole::caption, TextTone::sub);
    addBody(message);

    ChoiceRow::Style style;
    style.look = ChoiceRow::Look::card;
    style.labelRole = TextRole::labelStrong;
    style.descriptionRole = TextRole::small;
    // A parent for the rows alone, which limits their exclusive checking to this group.
    auto *options = new QWidget(this);
    auto *rows = new QVBoxLayout(options);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    const struct {
        Scope scope;
        QString name, label, description;
    } choices[] = {
        {Scope::single, QStringLiteral("deleteRecurrenceSingle"), texts->recurrenceScopeSingle(),
         given.singleDescription},
        {Scope::current_after, QStringLiteral("deleteRecurrenceAfter"), texts->recurrenceScopeAfter(),
         given.afterDescription},
        {Scope::series, QStringLiteral("deleteRecurrenceAll"), texts->lessonDeleteScopeAll(),
         texts->lessonDeleteScopeAllDesc()},
    };
    for (const auto &choice : choices) {
        // Set again in each round because the rows are built from one shared style object; only
        // the whole series carries the warning.
        style.warning = choice.scope == Scope::series;
        auto *row = new ChoiceRow(choice.label, choice.description, style, options);
        row->setObjectName(choice.name);
        // Marks the row that matches m_selected, so confirming without a click returns what is
        // shown. setChecked() does not emit clicked, so the member changes only through the user's
        // choice.
        row->setChecked(choice.scope == m_selected);
        // Copied for the lambda, because the choices array is gone once the constructor returns.
        const Scope scope = choice.scope;
        connect(row, &QAbstractButton::clicked, this, [this, scope] { m_selected = scope; });
        rows->addWidget(row);
    }
    addBody(options);

    QPushButton *cancel = addButton(texts->actionCancel(), AppDialogBtn::plain, QStringLiteral("deleteRecurrenceCancel"));
    cancel->setDefault(true);
    QPushButton *confirm = addButton(texts->commonConfirmDelete(), AppDialogBtn::danger,
                                     QStringLiteral("deleteRecurrenceConfirm"));
    connect(cancel, &QPushButton::clicked, this, &DeleteRecurrenceDialog::cancelled);
    connect(confirm, &QPushButton::clicked, this, [this] { Q_EMIT confirmed(m_selected); });
}

QCoro::Task<std::optional<Scope>> DeleteRecurrenceDialog::show(QWidget *context, Texts texts)
{
    if (seam().hasAnswer())
        co_return seam().take(texts);
    auto *dialog = new DeleteRecurrenceDialog(texts);
    auto *sheet = new ModalSheet(context, dialog);
    // The scope travels in a QVariant and is read back below with value<Scope>(), so the type
    // stored here and the type read there must stay the same.
    connect(dialog, &DeleteRecurrenceDialog::confirmed, sheet,
            [sheet](Scope scope) { sheet->finish(QVariant::fromValue(scope)); });
    // Cancel takes the way of a dismissal and leaves no value, unlike the plain deletion dialogs,
    // where it yields false.
    connect(dialog, &DeleteRecurrenceDialog::cancelled, sheet, &ModalSheet::dismiss);
    const std::optional<QVariant> value = co_await sheet->result();
    if (!value)
        co_return std::nullopt;
    co_return value->value<Scope>();
}
#include "moc_delete_recurrence_dialog.cpp"
