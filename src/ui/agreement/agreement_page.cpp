#include "ui/agreement/agreement_page.h"

#include "core/app/clock.h"
#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/l10n/app_localizations.h"
#include "core/service/storage_service.h"
#include "core/util/device_util.h"
#include "core/util/shared_util.h"
#include "ui/agreement/agreement_header_art.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/theme/rich_text.h"
#include "ui/web/legal_links.h"
#include "ui/widgets/wrapped_text_label.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int agreementPageCardWidth = 720;
constexpr int cardHeight = 350;
constexpr int textMargin = 20;

QString paragraphHtml()
{
    const auto t = L();
    return RichText::run(t->agreementPrivacyIntro(), TextTone::primary)
           + LegalLinks::linkHtml(t->agreementServiceLink(), LegalLinks::service, TextTone::accent)
           + RichText::run(t->loginAgreementAnd(), TextTone::primary)
           + LegalLinks::linkHtml(t->agreementPrivacyLink(), LegalLinks::privacy, TextTone::accent)
           + RichText::run(t->agreementPrivacyBody(), TextTone::primary);
}
} // namespace

AgreementPage::AgreementPage(QWidget *parent)
    : Page(parent)
{
    setObjectName(QStringLiteral("agreementPage"));
    const auto t = L();

    auto *header = new AgreementHeaderArt(this);
    header->setFixedHeight(150);
    auto *headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(0, 50, 0, 0);
    auto *welcome = new QLabel(t->agreementWelcome(), header);
    welcome->setObjectName(QStringLiteral("agreementWelcome"));
    welcome->setAlignment(Qt::AlignCenter);
    AppTypography::setRole(welcome, TextRole::headline);
    headerLayout->addWidget(welcome);

    // The text comes last, once every setting that would lay it out again is in place.
    auto *terms = new WrappedTextLabel(agreementPageCardWidth - 2 * textMargin);
    terms->setObjectName(QStringLiteral("agreementTerms"));
    terms->setTextFormat(Qt::RichText);
    terms->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    AppTypography::setRole(terms, TextRole::bodySmall);
    terms->setOpenExternalLinks(false);
    // The links are reached with Tab and opened with Enter, like buttons.
    terms->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(terms, &QLabel::linkActivated, this, &LegalLinks::open);
    auto *termsBox = new QWidget;
    auto *termsLayout = new QVBoxLayout(termsBox);
    termsLayout->setContentsMargins(textMargin, 23, textMargin, 20);
    termsLayout->addWidget(terms);
    termsLayout->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("agreementScroll"));
    // The card's size until the page is laid out: the text is measured for the scroll bars as
    // soon as the page joins the window, and a new widget's default size is one it never has.
    scroll->resize(agreementPageCardWidth, cardHeight);
    scroll->setWidget(termsBox);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    AppTheme::setLook(scroll, Look::clearScroll);
    // The text scrolls by keys once Tab reaches it: the card then shows a ring.
    scroll->setStyleSheet(QStringLiteral("#agreementScroll { border: 2px solid transparent; border-radius: 16px; }"
                                         "#agreementScroll[focusVisible=\"true\"]:focus { border-color: %1; }")
                              .arg(AppTheme::cssColor(AppTheme::focusRing(AppTheme::isDark()))));
    // The rounded card holds the scrolling text, so every corner has the same radius.
    auto *card = new QWidget(this);
    card->setObjectName(QStringLiteral("agreementCard"));
    AppTheme::setLook(card, Look::insetCard);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->addWidget(scroll);
    // 350 high where the window allows; a short window shrinks the card, never the gaps.
    card->setMaximumSize(agreementPageCardWidth, cardHeight);
    card->setMinimumHeight(160);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    terms->setText(paragraphHtml());

    auto *agree = new QPushButton(t->agreementAgreeContinue(), this);
    agree->setObjectName(QStringLiteral("agreementAgree"));
    agree->setMinimumSize(255, 50);
    agree->setCursor(Qt::PointingHandCursor);
    agree->setFixedHeight(50);
    AppTheme::setLook(agree, Look::bluePillButton);
    AppTypography::setRole(agree, TextRole::bodyLarge);
    auto *refuse = new QPushButton(t->agreementDisagreeExit(), this);
    refuse->setObjectName(QStringLiteral("agreementDisagree"));
    AppTheme::setLook(refuse, Look::subtleTextButton);
    AppTypography::setRole(refuse, TextRole::body);
    refuse->setCursor(Qt::PointingHandCursor);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 24);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addSpacing(20);
    auto *cardRow = new QHBoxLayout;
    cardRow->setContentsMargins(10, 0, 10, 0);
    cardRow->addStretch(0);
    cardRow->addWidget(card, 1);
    cardRow->addStretch(0);
    layout->addLayout(cardRow, 1);
    layout->addSpacing(20);
    layout->addWidget(agree, 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    layout->addWidget(refuse, 0, Qt::AlignHCenter);
    layout->addStretch(0);

    connect(agree, &QPushButton::clicked, this, [this] { onClickBtn(); });
    // Refusing stores nothing and closes the application.
    connect(refuse, &QPushButton::clicked, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

QCoro::Task<void> AgreementPage::onClickBtn()
{
    QPointer<AgreementPage> self(this);
    // Through the store when there is one: written off the window's thread, and at the quit.
    if (auto *storage = locate<StorageService>()) {
        storage->setBool(FramePrefs::isAgreePrivacy, true);
        if (storage->getInt(FramePrefs::firstOpenDate) == 0)
            storage->setInt(FramePrefs::firstOpenDate, Clock::system().nowMs());
    } else {
        SharedUtil::instance().saveBoolean(FramePrefs::isAgreePrivacy, true);
    }
    co_await DeviceUtil::init();
    if (self)
        Q_EMIT self->accepted();
}

void AgreementPage::paintEvent(QPaintEvent *)
{
    const AppThemeColors &c = AppThemeColors::current();
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, c.surface);
    gradient.setColorAt(1, c.bg);
    painter.fillRect(rect(), gradient);
}
#include "moc_agreement_page.cpp"
