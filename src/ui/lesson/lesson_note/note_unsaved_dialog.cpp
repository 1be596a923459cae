/*
 * Puts the leave question on screen as a card in a modal sheet and waits for the answer in a
 * coroutine. Each button finishes the sheet with its choice as an integer, which ask() turns back
 * into a NoteLeaveChoice once the sheet completes. The testing functions and ask() share one seam
 * of queued answers, and a queued answer replaces the whole dialog.
 */
#include "ui/lesson/lesson_note/note_unsaved_dialog.h"

#include "core/l10n/app_localizations.h"
#include "ui/dialog/app_dialog.h"
#include "ui/dialog/app_dialog_card.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/dialog/next_answer_seam.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
struct Asked {};

// The static local gives ask() and the testing functions the same queue, built on first use.
NextAnswerSeam<NoteLeaveChoice, Asked> &noteUnsavedDialogSeam()
{
    static NextAnswerSeam<NoteLeaveChoice, Asked> instance;
    return instance;
}

// The save button's blue is fixed, whatever the theme's primary colour.
constexpr QRgb saveBlue = 0xFF2563EB;
} // namespace

QCoro::Task<std::optional<NoteLeaveChoice>> NoteUnsavedDialog::ask()
{
    // Checked before the host window is looked up, so a queued answer works with no window open.
    if (noteUnsavedDialogSeam().hasAnswer())
        co_return noteUnsavedDialogSeam().take({});
    QWidget *host = AppDialog::hostWindow();
    // With no window to show the card on, the caller gets the same empty result as for a
    // dismissal.
    if (!host)
        co_return std::nullopt;
    const auto texts = L();
    auto *card = new AppDialogCard(AppDialogType::confirm, texts->noteUnsavedTitle(), texts->noteUnsavedContent());
    card->setObjectName(QStringLiteral("noteUnsavedDialog"));
    // Three answers want a little more room than two.
    card->setMaxWidth(340);
    card->title()->setObjectName(QStringLiteral("noteUnsavedTitle"));
    card->content()->setObjectName(QStringLiteral("noteUnsavedContent"));
    QPushButton *discard = card->addButton(texts->noteDiscard(), AppDialogBtn::plain, QStringLiteral("noteUnsavedDiscard"));
    QPushButton *cancel = card->addButton(texts->actionCancel(), AppDialogBtn::plain, QStringLiteral("noteUnsavedCancel"));
    QPushButton *save = card->addButton(texts->actionSave(), AppDialogBtn::primary, QStringLiteral("noteUnsavedSave"));
    // name() leaves out the alpha, so 0xFF2563EB goes into the style sheet as #2563eb.
    save->setStyleSheet(QStringLiteral("QPushButton#noteUnsavedSave { background: %1; }")
                            .arg(QColor::fromRgba(saveBlue).name()));
    cancel->setDefault(true);

    auto *sheet = new ModalSheet(host, card);
    // The sheet is also the context object, so these connections end with it and no click can
    // reach a deleted sheet.
    QObject::connect(discard, &QPushButton::clicked, sheet, [sheet] { sheet->finish(int(NoteLeaveChoice::discard)); });
    QObject::connect(cancel, &QPushButton::clicked, sheet, [sheet] { sheet->finish(int(NoteLeaveChoice::cancel)); });
    QObject::connect(save, &QPushButton::clicked, sheet, [sheet] { sheet->finish(int(NoteLeaveChoice::save)); });
    const std::optional<QVariant> value = co_await sheet->result();
    if (!value)
        co_return std::nullopt;
    // Reverses the int() casts made in the click handlers.
    co_return NoteLeaveChoice(value->toInt());
}

void NoteUnsavedDialog::setNextAnswerForTesting(std::optional<NoteLeaveChoice> answer)
{
    noteUnsavedDialogSeam().push(answer);
}

int NoteUnsavedDialog::askedForTesting()
{
    return int(noteUnsavedDialogSeam().shown().size());
}

void NoteUnsavedDialog::resetForTesting()
{
    noteUnsavedDialogSeam().reset();
}
