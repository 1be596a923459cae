/*
 * Snapshots the editable text fields under a form and later compares them with what they hold now,
 * to tell whether leaving would lose typed text. The field list is gathered afresh on each call,
 * so fields added or removed after the snapshot are taken into account. The two questions are
 * coroutines around a confirm dialog, and the one about an unsettled write also ties its sheet to
 * the write and the form, so that it goes away when either makes it pointless.
 */
#include "ui/routers/typed_input.h"

#include "core/service/form_write.h"
#include "core/l10n/app_localizations.h"
#include "core/service/app_dialog_request.h"
#include "ui/dialog/app_dialog.h"
#include "ui/dialog/modal_sheet.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <optional>

namespace {
// The field's text, or nothing when the widget takes no typed text.
std::optional<QString> typedInputText(const QWidget *widget)
{
    if (auto *line = qobject_cast<const QLineEdit *>(widget))
        return line->isReadOnly() ? std::nullopt : std::optional<QString>(line->text());
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return plain->isReadOnly() ? std::nullopt : std::optional<QString>(plain->toPlainText());
    if (auto *rich = qobject_cast<const QTextEdit *>(widget))
        return rich->isReadOnly() ? std::nullopt : std::optional<QString>(rich->toPlainText());
    return std::nullopt;
}
} // namespace

TypedInput::TypedInput(QWidget *form)
    : m_form(form)
{
    keep();
}

void TypedInput::keep()
{
    // Start from nothing, so entries for fields that were deleted or became read-only do not
    // linger.
    m_kept.clear();
    if (!m_form)
        return;
    for (const QWidget *widget : m_form->findChildren<QWidget *>())
        if (const std::optional<QString> text = typedInputText(widget))
            m_kept.insert(widget, *text);
}

bool TypedInput::changed() const
{
    if (!m_form)
        return false;
    for (const QWidget *widget : m_form->findChildren<QWidget *>()) {
        // A field missing from m_kept compares with an empty string. With "Anna" kept, " Anna " is
        // no change, while an emptied field is one.
        const std::optional<QString> text = typedInputText(widget);
        // Spaces alone are nothing to lose.
        if (text && text->trimmed() != m_kept.value(widget).trimmed())
            return true;
    }
    return false;
}

QWidget *TypedInput::firstField() const
{
    if (!m_form)
        return nullptr;
    // The focus chain is a ring through the whole window, so the walk skips widgets outside the
    // form and ends when it comes back to the form itself.
    QWidget *widget = m_form->nextInFocusChain();
    while (widget && widget != m_form) {
        if (m_form->isAncestorOf(widget) && typedInputText(widget) && widget->isEnabled()
            && widget->isVisibleTo(m_form) && (widget->focusPolicy() & Qt::TabFocus))
            return widget;
        widget = widget->nextInFocusChain();
    }
    return nullptr;
}

QCoro::Task<bool> TypedInput::askToDiscard()
{
    const auto texts = L();
    AppDialogRequest question;
    question.type = AppDialogType::confirm;
    question.title = texts->formDiscardTitle();
    question.content = texts->formDiscardContent();
    question.cancelText = texts->actionCancel();
    question.confirmText = texts->formDiscardConfirm();
    // Throwing typed text away cannot be undone.
    question.confirmStyle = AppDialogBtn::danger;
    const std::optional<bool> answer = co_await AppDialog::show(std::move(question));
    // An empty answer compares unequal to true, so a dialog that ends without a choice keeps the
    // text.
    co_return answer == true;
}

QCoro::Task<bool> TypedInput::askToLeaveUnsettled(QObject *form, const FormWrite *write)
{
    QWidget *host = AppDialog::hostWindow();
    // Remember the sheet already on top: if the question opens none of its own, the hooks below
    // must not dismiss somebody else's.
    const ModalSheet *before = host ? ModalSheet::current(host) : nullptr;
    // The task starts running at the call, so the sheet can be looked up before the answer is
    // awaited.
    QCoro::Task<bool> asking = askToLeaveUnsettledQuestion();
    const QPointer<ModalSheet> question = host ? ModalSheet::current(host) : nullptr;
    if (question && question != before) {
        if (write)
            QObject::connect(write, &FormWrite::onItsWayChanged, question, [question](bool onItsWay) {
                if (question && !onItsWay)
                    question->dismiss();
            });
        // Either pointer may be null; the one that exists takes the question down with it when
        // destroyed.
        for (const QObject *gone : {static_cast<const QObject *>(form), static_cast<const QObject *>(write)})
            if (gone)
                QObject::connect(gone, &QObject::destroyed, question, &ModalSheet::dismiss);
    }
    const bool leave = co_await std::move(asking);
    co_return leave;
}

QCoro::Task<bool> TypedInput::askToLeaveUnsettledQuestion()
{
    const auto texts = L();
    AppDialogRequest question;
    question.type = AppDialogType::confirm;
    question.title = texts->formUnsettledTitle();
    question.content = texts->formUnsettledContent();
    question.cancelText = texts->actionCancel();
    question.confirmText = texts->formUnsettledLeave();
    const std::optional<bool> answer = co_await AppDialog::show(std::move(question));
    co_return answer == true;
}
