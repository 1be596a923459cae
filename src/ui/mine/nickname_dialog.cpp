/*
 * Lays out the nickname dialog and runs it as a coroutine. show() puts the dialog into a modal
 * sheet and waits; a confirmed name finishes the sheet with that name, and cancelling dismisses
 * it, which the caller sees as an empty optional. An answer prepared in the test seam is returned
 * before any widget is created.
 */
#include "ui/mine/nickname_dialog.h"

#include "core/l10n/app_localizations.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/theme/app_typography.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int nicknameDialogCardWidth = 360;
constexpr int nicknameDialogButtonHeight = 40;
} // namespace

NicknameDialog::NicknameDialog(const QString &nickname, QWidget *parent)
    : DialogCard(QStringLiteral("nicknameDialog"), nicknameDialogCardWidth, parent)
    , m_field(new QLineEdit(this))
    , m_counter(new QLabel(this))
{
    const auto texts = L();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 22, 20, 16);
    layout->setSpacing(0);

    auto *title = new QLabel(texts->mineEditNickname(), this);
    title->setObjectName(QStringLiteral("nicknameDialogTitle"));
    AppTypography::setRole(title, TextRole::dialogTitle);
    layout->addWidget(title);
    layout->addSpacing(8);
    auto *hint = new QLabel(texts->mineEditNicknameHint(), this);
    hint->setWordWrap(true);
    AppTypography::setRole(hint, TextRole::bodySmall, TextTone::sub);
    layout->addWidget(hint);
    layout->addSpacing(16);

    m_field->setObjectName(QStringLiteral("nicknameDialogField"));
    m_field->setMaxLength(maxLength);
    m_field->setPlaceholderText(texts->mineNicknameInputHint());
    // An existing name longer than the limit is cut to its first 20 QString units.
    m_field->setText(nickname.left(maxLength));
    m_field->setClearButtonEnabled(true);
    AppTypography::setRole(m_field, TextRole::body);
    layout->addWidget(m_field);
    layout->addSpacing(4);
    m_counter->setObjectName(QStringLiteral("nicknameDialogCounter"));
    m_counter->setAlignment(Qt::AlignRight);
    AppTypography::setRole(m_counter, TextRole::fine, TextTone::mute);
    layout->addWidget(m_counter);
    layout->addSpacing(16);

    const CancelOkRow buttons = cancelOkRow(QStringLiteral("nicknameDialog"), nicknameDialogButtonHeight, this);
    layout->addLayout(buttons.layout);

    // Counts QString units, as setMaxLength() does, so the counter reaches 20 just when the field
    // stops taking input. An emoji outside the basic plane counts as 2.
    auto count = [this] { m_counter->setText(QStringLiteral("%1/%2").arg(m_field->text().size()).arg(maxLength)); };
    connect(m_field, &QLineEdit::textChanged, this, count);
    // The prefilled text was set before the connection, so the first count is made by hand.
    count();
    connect(m_field, &QLineEdit::returnPressed, this, &NicknameDialog::confirm);
    connect(buttons.ok, &QPushButton::clicked, this, &NicknameDialog::confirm);
    connect(buttons.cancel, &QPushButton::clicked, this, &NicknameDialog::cancelled);
}

// Reached from both OK and Enter. "  Ann " is passed on as "Ann"; a field of blanks emits nothing,
// so the dialog stays open.
void NicknameDialog::confirm()
{
    const QString name = m_field->text().trimmed();
    if (!name.isEmpty())
        Q_EMIT confirmed(name);
}

QCoro::Task<std::optional<QString>> NicknameDialog::show(QWidget *context, QString nickname)
{
    if (seam().hasAnswer())
        co_return seam().take(nickname);
    auto *dialog = new NicknameDialog(nickname);
    auto *sheet = new ModalSheet(context, dialog);
    connect(dialog, &NicknameDialog::confirmed, sheet, [sheet](const QString &name) { sheet->finish(name); });
    connect(dialog, &NicknameDialog::cancelled, sheet, &ModalSheet::dismiss);
    QLineEdit *field = dialog->field();
    // Focus waits for the next turn of the event loop. With the field as context the call is
    // dropped if the field is gone by then. Selecting everything lets typing replace the old name.
    QTimer::singleShot(0, field, [field] {
        field->setFocus();
        field->selectAll();
    });
    // The coroutine is suspended here until the sheet has a result.
    const std::optional<QVariant> answer = co_await sheet->result();
    if (!answer)
        co_return std::nullopt;
    co_return answer->toString();
}
#include "moc_nickname_dialog.cpp"
