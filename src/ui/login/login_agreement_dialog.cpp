#include "ui/login/login_agreement_dialog.h"

#include "core/l10n/app_localizations.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/web/legal_links.h"
#include "ui/theme/app_theme_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int cardWidth = 320;

QPushButton *roundedButton(const QString &text, const QString &fill, const QString &ink,
                           QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(42);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none;"
                                         " border-radius: 21px; font-size: 15px; font-weight: 600; }")
                              .arg(fill, ink));
    return button;
}
} // namespace

LoginAgreementDialog::LoginAgreementDialog(QWidget *parent)
    : QWidget(parent)
{
    const AppThemeColors &c = AppThemeColors::current();
    const auto t = L();
    setObjectName(QStringLiteral("loginAgreementDialog"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedWidth(cardWidth);
    setStyleSheet(QStringLiteral("#loginAgreementDialog { background: %1; border-radius: 16px; }")
                      .arg(c.surface.name(QColor::HexArgb)));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(16);

    auto *title = new QLabel(t->loginAgreementDialogTitle(), this);
    title->setObjectName(QStringLiteral("loginAgreementTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700;"));
    layout->addWidget(title);

    auto *content = new QLabel(
        LegalLinks::sentenceHtml(t->loginAgreementDialogContent(), c.textPrimary, c.primaryInk), this);
    content->setObjectName(QStringLiteral("loginAgreementContent"));
    content->setTextFormat(Qt::RichText);
    content->setWordWrap(true);
    content->setAlignment(Qt::AlignCenter);
    content->setStyleSheet(QStringLiteral("font-size: 14px;"));
    connect(content, &QLabel::linkActivated, this, &LegalLinks::open);
    layout->addWidget(content);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto *disagree = roundedButton(t->loginDisagree(), c.surface2.name(QColor::HexArgb),
                                   c.textSub.name(QColor::HexArgb), this);
    disagree->setObjectName(QStringLiteral("loginDisagree"));
    auto *agree = roundedButton(t->loginAgree(), c.primary.name(QColor::HexArgb),
                                QStringLiteral("#FFFFFF"), this);
    agree->setObjectName(QStringLiteral("loginAgree"));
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
