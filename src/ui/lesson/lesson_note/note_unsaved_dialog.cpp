#include "ui/lesson/lesson_note/note_unsaved_dialog.h"

#include "core/l10n/app_localizations.h"
#include "ui/dialog/app_dialog.h"
#include "ui/dialog/dialog_card.h"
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
    if (noteUnsavedDialogSeam().hasAnswer())
        co_return noteUnsavedDialogSeam().take({});
    QWidget *host = AppDialog::hostWindow();
    if (!host)
        co_return std::nullopt;
    const AppThemeColors &c = AppThemeColors::current();
    const auto texts = L();
    auto *card = new DialogCard(QStringLiteral("noteUnsavedDialog"), 340);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(8);
    auto *title = new QLabel(texts->noteUnsavedTitle(), card);
    title->setObjectName(QStringLiteral("noteUnsavedTitle"));
    AppTypography::setRole(title, TextRole::dialogTitle);
    layout->addWidget(title);
    auto *message = new QLabel(texts->noteUnsavedContent(), card);
    message->setObjectName(QStringLiteral("noteUnsavedContent"));
    message->setWordWrap(true);
    AppTypography::setRole(message, TextRole::bodySmall, TextTone::sub);
    layout->addWidget(message);
    layout->addSpacing(12);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto *discard = DialogCard::button(texts->noteDiscard(), c.surface2, c.textSub, QColor(), 44, card);
    discard->setObjectName(QStringLiteral("noteUnsavedDiscard"));
    auto *cancel = DialogCard::button(texts->actionCancel(), c.surface2, c.textPrimary, QColor(), 44, card);
    cancel->setObjectName(QStringLiteral("noteUnsavedCancel"));
    auto *save = DialogCard::button(texts->actionSave(), QColor::fromRgba(saveBlue), Qt::white, QColor(), 44, card);
    save->setObjectName(QStringLiteral("noteUnsavedSave"));
    buttons->addWidget(discard, 1);
    buttons->addWidget(cancel, 1);
    buttons->addWidget(save, 1);
    layout->addLayout(buttons);
    cancel->setDefault(true);

    auto *sheet = new ModalSheet(host, card);
    QObject::connect(discard, &QPushButton::clicked, sheet, [sheet] { sheet->finish(int(NoteLeaveChoice::discard)); });
    QObject::connect(cancel, &QPushButton::clicked, sheet, [sheet] { sheet->finish(int(NoteLeaveChoice::cancel)); });
    QObject::connect(save, &QPushButton::clicked, sheet, [sheet] { sheet->finish(int(NoteLeaveChoice::save)); });
    const std::optional<QVariant> value = co_await sheet->result();
    if (!value)
        co_return std::nullopt;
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
