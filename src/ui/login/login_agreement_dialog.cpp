/*
 * Asks the user to accept the legal terms before signing in. The card only emits agreed or
 * declined; ask puts it in a ModalSheet, turns those signals into the sheet's result and waits for
 * it. Callers get true or no value, never false, so declining and dismissing look the same to
 * them.
 */
#include "ui/login/login_agreement_dialog.h"

#include "core/l10n/app_localizations.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_typography.h"
#include "ui/web/legal_links.h"

#include "ui/widgets/wrapped_text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int loginAgreementDialogWidth = 320;
} // namespace

LoginAgreementDialog::LoginAgreementDialog(QWidget *parent)
    : AppDialogCard(AppDialogType::info, L()->loginAgreementDialogTitle(), QString(), parent)
{
    const auto t = L();
    setObjectName(QStringLiteral("loginAgreementDialog"));
    setMaxWidth(loginAgreementDialogWidth);
    title()->setObjectName(QStringLiteral("loginAgreementTitle"));

    // Tab goes from link to link, never onto the text between them.
    auto *content = new WrappedTextLabel(loginAgreementDialogWidth - 44, this);
    // The sentence comes as HTML with the links inside it, hence the rich text format set below.
    content->setText(LegalLinks::sentenceHtml(t->loginAgreementDialogContent(), TextTone::primary, TextTone::accentInk));
    content->setObjectName(QStringLiteral("loginAgreementContent"));
    content->setTextFormat(Qt::RichText);
    content->setWordWrap(true);
    content->setAlignment(Qt::AlignCenter);
    AppTypography::setRole(content, TextRole::bodySmall);
    // The links are reached with Tab and opened with Enter, like buttons.
    content->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // Links are handed to LegalLinks::open; the label does not open them itself.
    connect(content, &QLabel::linkActivated, this, &LegalLinks::open);
    addBody(content);

    QPushButton *disagree = addButton(t->loginDisagree(), AppDialogBtn::plain, QStringLiteral("loginDisagree"));
    QPushButton *agree = addButton(t->loginAgree(), AppDialogBtn::primary, QStringLiteral("loginAgree"));
    agree->setDefault(true);
    connect(agree, &QPushButton::clicked, this, &LoginAgreementDialog::agreed);
    connect(disagree, &QPushButton::clicked, this, &LoginAgreementDialog::declined);
}

// Without a context widget there is nothing to show the sheet over, and the answer is the same as
// for a refusal.
QCoro::Task<std::optional<bool>> LoginAgreementDialog::ask(QWidget *context)
{
    if (!context)
        co_return std::nullopt;
    auto *dialog = new LoginAgreementDialog;
    auto *sheet = new ModalSheet(context, dialog);
    // The sheet is the context object of both connections, so neither can reach it after it has
    // been destroyed.
    connect(dialog, &LoginAgreementDialog::agreed, sheet, [sheet] { sheet->finish(true); });
    connect(dialog, &LoginAgreementDialog::declined, sheet, &ModalSheet::dismiss);
    const std::optional<QVariant> value = co_await sheet->result();
    // Only an explicit true counts as consent; a missing value or any other one falls through to
    // nullopt.
    if (value && value->toBool())
        co_return true;
    co_return std::nullopt;
}
#include "moc_login_agreement_dialog.cpp"
