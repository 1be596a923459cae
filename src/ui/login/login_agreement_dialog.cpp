#include "ui/login/login_agreement_dialog.h"

#include "core/l10n/app_localizations.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_typography.h"
#include "ui/web/legal_links.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int loginAgreementDialogCardWidth = 320;

QPushButton *roundedButton(const QString &text, Look look, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedHeight(48);
    AppTheme::setLook(button, look);
    AppTypography::setRole(button, TextRole::bodyStrong);
    return button;
}
} // namespace

LoginAgreementDialog::LoginAgreementDialog(QWidget *parent)
    : QWidget(parent)
{
    const auto t = L();
    setObjectName(QStringLiteral("loginAgreementDialog"));
    AppTheme::setLook(this, Look::dialogCard);
    setFixedWidth(loginAgreementDialogCardWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(16);

    auto *title = new QLabel(t->loginAgreementDialogTitle(), this);
    title->setObjectName(QStringLiteral("loginAgreementTitle"));
    title->setAlignment(Qt::AlignCenter);
    AppTypography::setRole(title, TextRole::cardTitle);
    layout->addWidget(title);

    auto *content = new QLabel(
        LegalLinks::sentenceHtml(t->loginAgreementDialogContent(), TextTone::primary, TextTone::accentInk), this);
    content->setObjectName(QStringLiteral("loginAgreementContent"));
    content->setTextFormat(Qt::RichText);
    content->setWordWrap(true);
    content->setAlignment(Qt::AlignCenter);
    AppTypography::setRole(content, TextRole::bodySmall);
    // The links are reached with Tab and opened with Enter, like buttons.
    content->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(content, &QLabel::linkActivated, this, &LegalLinks::open);
    layout->addWidget(content);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto *disagree = roundedButton(t->loginDisagree(), Look::softPillButton, this);
    disagree->setObjectName(QStringLiteral("loginDisagree"));
    auto *agree = roundedButton(t->loginAgree(), Look::pillButton, this);
    agree->setObjectName(QStringLiteral("loginAgree"));
    agree->setDefault(true);
    buttons->addWidget(disagree, 1);
    buttons->addWidget(agree, 1);
    layout->addLayout(buttons);

    connect(agree, &QPushButton::clicked, this, &LoginAgreementDialog::agreed);
    connect(disagree, &QPushButton::clicked, this, &LoginAgreementDialog::declined);
}

QCoro::Task<std::optional<bool>> LoginAgreementDialog::ask(QWidget *context)
{
    if (!context)
        co_return std::nullopt;
    auto *dialog = new LoginAgreementDialog;
    auto *sheet = new ModalSheet(context, dialog);
    connect(dialog, &LoginAgreementDialog::agreed, sheet, [sheet] { sheet->finish(true); });
    connect(dialog, &LoginAgreementDialog::declined, sheet, &ModalSheet::dismiss);
    const std::optional<QVariant> value = co_await sheet->result();
    if (value && value->toBool())
        co_return true;
    co_return std::nullopt;
}
#include "moc_login_agreement_dialog.cpp"
