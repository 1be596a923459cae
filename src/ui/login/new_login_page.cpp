/*
 * Builds the sign-in page: product icon, one sign-in button chosen by flavour and the agreement
 * row, in a centred column over a painted gradient. The page owns a NewLoginLogic that does the
 * signing in: a button click starts one of its coroutines, and its closeRequested closes the page
 * with the result. The check box and the logic's agreement flag follow each other through a pair
 * of signals. The logic is also registered with ServiceLocator for the life of the page.
 */
#include "ui/login/new_login_page.h"

#include "core/app/service_locator.h"
#include "core/l10n/app_localizations.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_typography.h"
#include "ui/web/legal_links.h"
#include "ui/widgets/centred_column.h"
#include "ui/login/new_login_logic.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/wrapped_text_label.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace {
// The agreement label's width is worked out from this too: 420 - 48 - 28 = 344.
constexpr int newLoginPageColumnWidth = 420;
constexpr int newLoginPageIconSize = 100;

// The product icon, drawn from our own artwork.
class ProductIcon : public QWidget {
public:
    explicit ProductIcon(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("loginProductIcon"));
        setFixedSize(newLoginPageIconSize, newLoginPageIconSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Fills the whole 100 by 100 square; artwork of another shape would be stretched to it.
        m_renderer.render(&painter, QRectF(rect()));
    }

private:
    QSvgRenderer m_renderer{QStringLiteral(":/login/images/app_icon.svg")};
};

// The usual bar over the page's gradient: only its back arrow shows.
class ClearAppBar : public AppBar {
public:
    using AppBar::AppBar;

protected:
    // Child widgets paint themselves, so an empty paint event drops the bar's own drawing and
    // leaves the arrow.
    void paintEvent(QPaintEvent *) override {}
};

// A 20-point icon drawn at twice the resolution.
QIcon drawnIcon(const std::function<void(QPainter &)> &draw)
{
    // 40 by 40 pixels at a ratio of 2 give a 20 by 20 painting area, so draw works in icon units:
    // a point at 15 lands on pixel 30.
    QPixmap pixmap(QSize(20, 20) * 2);
    pixmap.setDevicePixelRatio(2);
    // A new pixmap starts with undefined content, which would show wherever draw paints nothing.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return QIcon(pixmap);
}

QIcon phoneIcon()
{
    return drawnIcon([](QPainter &p) {
        p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Centred in the 20 by 20 area: 5.5 + 9 + 5.5 across and 2 + 16 + 2 down.
        p.drawRoundedRect(QRectF(5.5, 2, 9, 16), 2, 2);
        p.drawLine(QPointF(9, 15), QPointF(11, 15));
    });
}

// No Google artwork ships with the application, so the button shows the blue letter.
QIcon googleLetterIcon()
{
    return drawnIcon([](QPainter &p) {
        p.setFont(AppTypography::font(TextRole::cardTitle));
        p.setPen(QColor::fromRgb(0x42, 0x85, 0xF4));
        p.drawText(QRectF(0, 0, 20, 20), Qt::AlignCenter, QStringLiteral("G"));
    });
}

QPushButton *fullWidthButton(const QString &text, Look look, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    // No width is set: placed in a column layout without an alignment, the button is stretched to
    // the column.
    button->setMinimumHeight(48);
    button->setIconSize(QSize(20, 20));
    AppTheme::setLook(button, look);
    AppTypography::setRole(button, look == Look::pillButton ? TextRole::sheetTitle : TextRole::bodyLarge);
    return button;
}
} // namespace

NewLoginPage::NewLoginPage(AppFlavor flavor, QWidget *parent)
    : Page(parent)
    , m_logic(new NewLoginLogic(this))
    , m_agree(new QCheckBox(this))
{
    setObjectName(QStringLiteral("newLoginPage"));
    // The deleter does nothing because the page, as QObject parent, already deletes the logic; a
    // normal one would delete it twice. The locator therefore holds no ownership, and the
    // destructor has to take the entry out again.
    ServiceLocator::instance().put<NewLoginLogic>(
        std::shared_ptr<NewLoginLogic>(m_logic, [](NewLoginLogic *) {}));
    const auto t = L();

    auto *bar = new ClearAppBar(QString(), this);
    connect(bar, &AppBar::backRequested, this, [this] { close(); });

    QVBoxLayout *columnLayout = CentredColumn::install(this, bar, newLoginPageColumnWidth, {24, 40, 24, 24});
    QWidget *column = columnLayout->parentWidget();
    columnLayout->addWidget(new ProductIcon(column), 0, Qt::AlignHCenter);
    columnLayout->addSpacing(56);

    if (flavor == AppFlavor::china) {
        auto *mobile = fullWidthButton(t->loginMobile(), Look::pillButton, column);
        mobile->setObjectName(QStringLiteral("loginMobileButton"));
        mobile->setIcon(phoneIcon());
        // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
        // its handle, so the click handler returns at the first wait.
        connect(mobile, &QPushButton::clicked, m_logic, [this] { m_logic->mobileLogin(); });
        columnLayout->addWidget(mobile);
    } else {
        auto *google = fullWidthButton(QStringLiteral("Sign in with Google"), Look::brandButton, column);
        google->setObjectName(QStringLiteral("loginGoogleButton"));
        google->setIcon(googleLetterIcon());
        connect(google, &QPushButton::clicked, m_logic, [this] { m_logic->googleLogin(); });
        columnLayout->addWidget(google);
    }
    columnLayout->addSpacing(20);

    auto *agreementRow = new QHBoxLayout;
    agreementRow->setSpacing(4);
    m_agree->setObjectName(QStringLiteral("loginAgreeCheck"));
    m_agree->setCursor(Qt::PointingHandCursor);
    // Beside the box; Tab goes from link to link, never onto the text between them.
    auto *agreement = new WrappedTextLabel(newLoginPageColumnWidth - 48 - 28, column);
    agreement->setText(LegalLinks::sentenceHtml(t->loginAgreePrefix(), TextTone::primary, TextTone::accentInk));
    agreement->setObjectName(QStringLiteral("loginAgreementText"));
    agreement->setTextFormat(Qt::RichText);
    agreement->setWordWrap(true);
    AppTypography::setRole(agreement, TextRole::caption);
    // The links are reached with Tab and opened with Enter, like buttons.
    agreement->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The label keeps openExternalLinks at its default of false, so an activated link arrives here
    // as a signal.
    connect(agreement, &QLabel::linkActivated, this, &LegalLinks::open);
    agreementRow->addWidget(m_agree, 0, Qt::AlignVCenter);
    agreementRow->addWidget(agreement, 1);
    columnLayout->addLayout(agreementRow);
    columnLayout->addStretch(1);

    // These two connections form a loop that stops because both setters ignore an unchanged value.
    // Agreement given in the dialog ticks the box this way.
    connect(m_agree, &QCheckBox::toggled, m_logic, &NewLoginLogic::setIsAgree);
    connect(m_logic, &NewLoginLogic::isAgreeChanged, m_agree, &QCheckBox::setChecked);
    connect(m_logic, &NewLoginLogic::closeRequested, this, [this](const QVariant &result) { close(result); });
}

NewLoginPage::~NewLoginPage()
{
    auto &locator = ServiceLocator::instance();
    // Another sign-in page may have registered its own logic since, and that entry must stay.
    // m_logic can still be compared here, as the base class deletes the children only after this
    // body.
    if (locator.find<NewLoginLogic>() == m_logic)
        locator.remove<NewLoginLogic>();
}

void NewLoginPage::paintEvent(QPaintEvent *)
{
    const AppThemeColors &c = AppThemeColors::current();
    QPainter painter(this);
    // Built anew for each paint, so the next repaint after a resize or theme change uses the
    // current size and colours.
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, c.primary);
    gradient.setColorAt(1, c.bg);
    painter.fillRect(rect(), gradient);
}
#include "moc_new_login_page.cpp"
