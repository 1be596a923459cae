/*
 * Takes the mobile number and leads on to the code page. Each edit passes through onTextChanged,
 * which decides whether the button is enabled; the button or Enter then opens the code page with
 * the text of the field. When that page closes, this one closes with the same result, so the
 * caller of open sees the outcome of the whole chain.
 */
#include "ui/login/input_mobile_page.h"

#include "core/l10n/app_localizations.h"
#include "ui/routers/navigator.h"
#include "ui/login/input_code_page.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

InputMobilePage::InputMobilePage(QWidget *parent)
    : LoginStepPage(QStringLiteral("inputMobilePage"), L()->loginMobile(), L()->loginMobileSubtitle(), parent)
    , m_mobile(new QLineEdit(this))
    , m_counter(new QLabel(this))
    , m_getCode(new QPushButton(this))
{
    const auto t = L();

    // "+86 " is only shown; the number is what follows it.
    auto *field = new QFrame(this);
    AppTheme::setLook(field, Look::fieldBox);
    auto *fieldRow = new QHBoxLayout(field);
    fieldRow->setContentsMargins(14, 0, 8, 0);
    fieldRow->setSpacing(6);
    auto *prefix = new QLabel(QStringLiteral("+86 "), field);
    prefix->setObjectName(QStringLiteral("inputMobilePrefix"));
    AppTypography::setRole(prefix, TextRole::bodyStrong);
    m_mobile->setObjectName(QStringLiteral("inputMobileField"));
    m_mobile->setProperty("role", QStringLiteral("bare"));
    AppTypography::setRole(m_mobile, TextRole::body);
    m_mobile->setPlaceholderText(t->loginMobileHint());
    // Longer input is cut to 11 characters, so the length test in onTextChanged can ask for
    // equality.
    m_mobile->setMaxLength(mobileLength);
    m_mobile->setClearButtonEnabled(true);
    // Only a hint to on-screen keyboards; it does not filter what is typed or pasted.
    m_mobile->setInputMethodHints(Qt::ImhDigitsOnly);
    fieldRow->addWidget(prefix);
    fieldRow->addWidget(m_mobile, 1);
    m_counter->setObjectName(QStringLiteral("inputMobileCounter"));
    AppTypography::setRole(m_counter, TextRole::small, TextTone::mute);
    m_counter->setAlignment(Qt::AlignRight);

    m_getCode->setObjectName(QStringLiteral("inputMobileGetCode"));
    m_getCode->setText(t->loginGetCode());
    m_getCode->setCursor(Qt::PointingHandCursor);
    m_getCode->setFixedHeight(48);
    AppTheme::setLook(m_getCode, Look::pillButton);
    AppTypography::setRole(m_getCode, TextRole::sheetTitle);

    column()->addSpacing(32);
    column()->addWidget(field);
    column()->addSpacing(4);
    column()->addWidget(m_counter);
    column()->addSpacing(24);
    column()->addWidget(m_getCode);
    column()->addStretch(1);

    connect(m_mobile, &QLineEdit::textChanged, this, &InputMobilePage::onTextChanged);
    // Goes through the button so that Enter obeys the same condition: click does nothing while the
    // button is disabled.
    connect(m_mobile, &QLineEdit::returnPressed, m_getCode, &QPushButton::click);
    connect(m_getCode, &QPushButton::clicked, this, [this] { btnGetCodeClickListener(); });
    // An empty field has sent no textChanged yet, so this call sets the first state: "0/11" and a
    // disabled button.
    onTextChanged(QString());
}

QCoro::Task<QVariant> InputMobilePage::open()
{
    Navigator *navigator = Navigator::instance();
    if (!navigator)
        co_return QVariant();
    auto *page = new InputMobilePage();
    co_return co_await navigator->pushPageForResult(page);
}

void InputMobilePage::showEvent(QShowEvent *event)
{
    Page::showEvent(event);
    // Focus is set from the event loop, once the handling of the show event is over. With the
    // field as context the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, m_mobile, [field = m_mobile] { field->setFocus(); });
}

// Ten characters give "10/11" and a disabled button, eleven give "11/11" and an enabled one.
void InputMobilePage::onTextChanged(const QString &text)
{
    // The field takes any character; only the length decides.
    m_canGetCode = text.size() == mobileLength;
    m_getCode->setEnabled(m_canGetCode);
    m_counter->setText(QStringLiteral("%1/%2").arg(text.size()).arg(mobileLength));
}

// Waits for as long as the code page is open, so this page is held by a QPointer and tested before
// it is closed. An empty result is passed on too: backing out of the code page also closes this
// one.
QCoro::Task<void> InputMobilePage::btnGetCodeClickListener()
{
    if (!m_canGetCode)
        co_return;
    QPointer<InputMobilePage> self(this);
    const QVariant result = co_await InputCodePage::open(m_mobile->text());
    if (self)
        self->close(result);
}
#include "moc_input_mobile_page.cpp"
