/*
 * Builds the two-step form for a new mobile number and keeps it in line with the ChangeMobileLogic
 * it owns. Typing and clicks go to the logic, which answers with signals; refresh then copies its
 * state back into the widgets, so the rules stay out of the page. The constructor builds both
 * steps before it connects or refreshes, because those calls use widgets that the build methods
 * create. A stacked widget shows one step at a time, and the code here only turns it forward, from
 * the number to the code.
 */
#include "ui/mine/change_mobile_page.h"

#include "core/l10n/app_localizations.h"
#include "ui/mine/change_mobile_logic.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/centred_column.h"
#include "ui/widgets/verify_code_input.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int changeMobilePageColumnWidth = 480;

// Lays out the top that both steps share. The caller makes the subtitle, so it can keep the
// pointer as buildCodeStep does with m_sentTo; the label gets its parent here. Object names grow
// from the given one: changeMobileStep1 leads to changeMobileStep1Title and
// changeMobileStep1Subtitle.
QVBoxLayout *changeMobileStepColumn(QWidget *step, const QString &name, const QString &title, QLabel *subtitle)
{
    auto *column = new QVBoxLayout(step);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *heading = new QLabel(title, step);
    heading->setObjectName(name + QStringLiteral("Title"));
    AppTypography::setRole(heading, TextRole::headline);
    subtitle->setParent(step);
    subtitle->setObjectName(name + QStringLiteral("Subtitle"));
    // The code step's subtitle contains the typed number, which must appear as typed and not be
    // read as markup.
    subtitle->setTextFormat(Qt::PlainText);
    subtitle->setWordWrap(true);
    AppTypography::setRole(subtitle, TextRole::bodySmall, TextTone::mute);
    column->addWidget(heading);
    column->addSpacing(8);
    column->addWidget(subtitle);
    return column;
}
} // namespace

ChangeMobilePage::ChangeMobilePage(QWidget *parent)
    : Page(parent)
    , m_logic(new ChangeMobileLogic(this))
    , m_steps(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("changeMobilePage"));
    setAttribute(Qt::WA_StyledBackground);
    setProperty("surface", true);

    auto *bar = new AppBar(L()->mobileChangeTitle(), this);
    connect(bar, &AppBar::backRequested, this, [this] { requestClose(); });
    QVBoxLayout *column = CentredColumn::install(this, bar, changeMobilePageColumnWidth, {24, 32, 24, 24});
    m_steps->setObjectName(QStringLiteral("changeMobileSteps"));
    // The order of these two calls fixes the indexes, 0 for the number and 1 for the code, which
    // showEvent and showCodeStep rely on.
    m_steps->addWidget(buildMobileStep());
    m_steps->addWidget(buildCodeStep());
    column->addWidget(m_steps, 1);

    connect(m_logic, &ChangeMobileLogic::changed, this, &ChangeMobilePage::refresh);
    connect(m_logic, &ChangeMobileLogic::stepChanged, this, &ChangeMobilePage::showCodeStep);
    connect(m_logic, &ChangeMobileLogic::submitFailed, m_code, &VerifyCodeInput::focusCode);
    connect(m_logic, &ChangeMobileLogic::closeRequested, this, [this] { close(); });
    setClosesOnEscape(true);
    // The first fill: the widgets start with their own defaults, such as an enabled button, until
    // the logic's state is copied in.
    refresh();
    guardTypedInput();
}

// Sets m_mobile, m_counter and m_getCode. The step is returned without a parent; the stacked
// widget takes ownership when the constructor adds it.
QWidget *ChangeMobilePage::buildMobileStep()
{
    const auto t = L();
    auto *step = new QWidget;
    step->setObjectName(QStringLiteral("changeMobileStep1"));
    QVBoxLayout *column = changeMobileStepColumn(step, QStringLiteral("changeMobileStep1"),
                                                 t->mobileInputNewMobile(), new QLabel(t->mobileChangeHint()));

    // "+86 " is only shown; the number is what follows it.
    auto *field = new QFrame(step);
    AppTheme::setLook(field, Look::fieldBox);
    auto *fieldRow = new QHBoxLayout(field);
    fieldRow->setContentsMargins(14, 0, 8, 0);
    fieldRow->setSpacing(6);
    auto *prefix = new QLabel(QStringLiteral("+86 "), field);
    prefix->setObjectName(QStringLiteral("changeMobilePrefix"));
    AppTypography::setRole(prefix, TextRole::bodyStrong);
    m_mobile = new QLineEdit(field);
    m_mobile->setObjectName(QStringLiteral("changeMobileField"));
    m_mobile->setProperty("role", QStringLiteral("bare"));
    AppTypography::setRole(m_mobile, TextRole::body);
    m_mobile->setPlaceholderText(t->loginMobileHint());
    m_mobile->setMaxLength(ChangeMobileLogic::mobileLength);
    m_mobile->setClearButtonEnabled(true);
    // A hint for input methods such as on-screen keyboards, not a filter on what the field
    // accepts.
    m_mobile->setInputMethodHints(Qt::ImhDigitsOnly);
    fieldRow->addWidget(prefix);
    fieldRow->addWidget(m_mobile, 1);
    m_counter = new QLabel(step);
    m_counter->setObjectName(QStringLiteral("changeMobileCounter"));
    m_counter->setAlignment(Qt::AlignRight);
    AppTypography::setRole(m_counter, TextRole::small, TextTone::mute);

    m_getCode = new QPushButton(t->loginGetCode(), step);
    m_getCode->setObjectName(QStringLiteral("changeMobileGetCode"));
    m_getCode->setCursor(Qt::PointingHandCursor);
    m_getCode->setFixedHeight(48);
    AppTheme::setLook(m_getCode, Look::pillButton);
    AppTypography::setRole(m_getCode, TextRole::sheetTitle);

    column->addSpacing(32);
    column->addWidget(field);
    column->addSpacing(4);
    column->addWidget(m_counter);
    column->addSpacing(24);
    column->addWidget(m_getCode);
    column->addStretch(1);

    connect(m_mobile, &QLineEdit::textChanged, m_logic, &ChangeMobileLogic::setMobile);
    // Return goes through the button's click, which does nothing while the button is disabled, so
    // a number that is not ready sends no request.
    connect(m_mobile, &QLineEdit::returnPressed, m_getCode, &QPushButton::click);
    // The task that getCode returns is dropped: a QCoro task starts at the call and runs on
    // without being awaited.
    connect(m_getCode, &QPushButton::clicked, m_logic, [this] {
        if (m_logic->canGetCode())
            m_logic->getCode();
    });
    return step;
}

// Sets m_sentTo, m_code and m_resend. The subtitle and the resend button start without text, as
// both depend on the logic's state and are filled by refresh.
QWidget *ChangeMobilePage::buildCodeStep()
{
    const auto t = L();
    auto *step = new QWidget;
    step->setObjectName(QStringLiteral("changeMobileStep2"));
    m_sentTo = new QLabel;
    QVBoxLayout *column = changeMobileStepColumn(step, QStringLiteral("changeMobileStep2"), t->loginInputCode(), m_sentTo);
    m_code = new VerifyCodeInput(step);
    m_code->setObjectName(QStringLiteral("changeMobileCells"));
    m_resend = new QPushButton(step);
    m_resend->setObjectName(QStringLiteral("changeMobileResend"));
    m_resend->setCursor(Qt::PointingHandCursor);
    AppTheme::setLook(m_resend, Look::plainTextButton);
    AppTypography::setRole(m_resend, TextRole::bodySmall);

    column->addSpacing(36);
    column->addWidget(m_code);
    column->addSpacing(20);
    column->addWidget(m_resend, 0, Qt::AlignLeft);
    column->addStretch(1);

    // submitCode takes the code by value, so its coroutine has a copy that outlives the signal's
    // argument.
    connect(m_code, &VerifyCodeInput::completed, m_logic, [this](const QString &code) { m_logic->submitCode(code); });
    connect(m_resend, &QPushButton::clicked, m_logic, &ChangeMobileLogic::resendCode);
    return step;
}

void ChangeMobilePage::showEvent(QShowEvent *event)
{
    Page::showEvent(event);
    // A page shown again returns the keyboard to the step it was on. The cast gives both arms of
    // the choice the type QWidget *.
    QWidget *target = m_steps->currentIndex() == 0 ? static_cast<QWidget *>(m_mobile) : m_code->field();
    // The focus waits for the next turn of the event loop, after the show event is done. With
    // target as the context, the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, target, [target] { target->setFocus(); });
}

void ChangeMobilePage::refresh()
{
    m_getCode->setEnabled(m_logic->canGetCode());
    // After three typed characters this reads 3/11.
    m_counter->setText(QStringLiteral("%1/%2").arg(m_logic->mobile().size()).arg(ChangeMobileLogic::mobileLength));
    // Filled during typing too, so the text is ready before its step appears: 12345678901 is shown
    // in the groups 123, 4567 and 8901.
    m_sentTo->setText(L()->loginCodeSentTo(ChangeMobileLogic::displayMobileOf(m_logic->mobile())));
    m_resend->setText(m_logic->resendText());
    m_resend->setEnabled(m_logic->canResend());
    // An empty label before the countdown's first step: nothing to click yet.
    m_resend->setVisible(!m_logic->resendText().isEmpty());
}

// The stack turns first, because a hidden widget cannot hold the keyboard focus that the cells ask
// for last.
void ChangeMobilePage::showCodeStep()
{
    m_steps->setCurrentIndex(1);
    refresh();
    m_code->focusCode();
}
#include "moc_change_mobile_page.cpp"
