/*
 * Shows the code cells and the resend button and leaves the work to an InputCodeLogic it owns. A
 * completed code goes to login and a click on the button to getVerifyCode; the logic answers with
 * changed, loginFailed or closeRequested, which refresh the button, focus the cells or close the
 * page. The value given to close is what open hands to its caller.
 */
#include "ui/login/input_code_page.h"

#include "core/l10n/app_localizations.h"
#include "ui/routers/navigator.h"
#include "ui/login/input_code_logic.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/verify_code_input.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

InputCodePage::InputCodePage(const QString &mobile, QWidget *parent)
    : LoginStepPage(QStringLiteral("inputCodePage"), L()->loginInputCode(),
                    L()->loginCodeSentTo(InputCodeLogic::displayMobileOf(mobile)), parent)
    , m_logic(new InputCodeLogic(mobile, this))
    , m_input(new VerifyCodeInput(this))
    , m_resend(new QPushButton(this))
{
    // The subtitle label is made by the base class, so it can only be reached by its object name,
    // which has to match the page name passed above.
    AppTypography::setRole(findChild<QLabel *>(QStringLiteral("inputCodePageSubtitle")), TextRole::small,
                           TextTone::mute);
    m_input->setObjectName(QStringLiteral("inputCodeCells"));
    m_resend->setObjectName(QStringLiteral("inputCodeResend"));
    m_resend->setCursor(Qt::PointingHandCursor);
    AppTheme::setLook(m_resend, Look::plainTextButton);
    AppTypography::setRole(m_resend, TextRole::bodySmall);

    column()->addSpacing(36);
    column()->addWidget(m_input);
    column()->addSpacing(20);
    column()->addWidget(m_resend, 0, Qt::AlignLeft);
    column()->addStretch(1);

    connect(m_input, &VerifyCodeInput::completed, m_logic, [this](const QString &code) { m_logic->login(code); });
    connect(m_resend, &QPushButton::clicked, m_logic, [this] { m_logic->getVerifyCode(); });
    connect(m_logic, &InputCodeLogic::changed, this, &InputCodePage::refresh);
    connect(m_logic, &InputCodeLogic::loginFailed, m_input, &VerifyCodeInput::focusCode);
    connect(m_logic, &InputCodeLogic::closeRequested, this, [this](const QVariant &result) { close(result); });
    // The button was created without a text, so it needs one before the first changed signal.
    refresh();
    // The first code is on its way as soon as the page is there.
    m_logic->getVerifyCode();
}

// Takes the number by value, as a coroutine's reference parameter could dangle after a suspension.
// Without a navigator no page is made and the result is an invalid QVariant.
QCoro::Task<QVariant> InputCodePage::open(QString mobile)
{
    Navigator *navigator = Navigator::instance();
    if (!navigator)
        co_return QVariant();
    auto *page = new InputCodePage(mobile);
    co_return co_await navigator->pushPageForResult(page);
}

// Copies the logic's state and keeps none here, so it can run at any time and any number of times.
void InputCodePage::refresh()
{
    m_resend->setText(m_logic->resendLabel());
    m_resend->setEnabled(m_logic->canResend());
}
#include "moc_input_code_page.cpp"
