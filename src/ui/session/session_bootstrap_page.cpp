/*
 * Shows one of three views in a stacked layout, chosen by the state of the logic object it owns.
 * Each stateChanged leads to refresh(), which switches the view and creates the error view and the
 * home shell on first need. The buttons of the error view call back into the logic, whose first
 * step is to return to loading, so the page closes the loop without keeping any state of its own.
 */
#include "ui/session/session_bootstrap_page.h"

#include "core/app/clock.h"
#include "core/l10n/app_localizations.h"
#include "ui/home/home_page.h"
#include "ui/session/session_bootstrap_logic.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/spinner.h"
#include "ui/widgets/svg_icon.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

SessionBootstrapPage::SessionBootstrapPage(QWidget *parent)
    : Page(parent)
    , m_logic(new SessionBootstrapLogic(this))
    , m_stack(new QStackedLayout(this))
    , m_loading(new QWidget(this))
{
    setObjectName(QStringLiteral("sessionBootstrapPage"));
    m_loading->setObjectName(QStringLiteral("session-bootstrap-loading"));
    auto *loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(new Spinner(40, 4, m_loading), 0, Qt::AlignHCenter);
    loadingLayout->addSpacing(16);
    auto *starting = new QLabel(QStringLiteral("正在启动..."), m_loading);
    AppTypography::setRole(starting, TextRole::bodySmall, TextTone::sub);
    loadingLayout->addWidget(starting, 0, Qt::AlignHCenter);
    loadingLayout->addStretch(1);

    // The first widget added to a stacked layout becomes current, so the spinner shows until
    // refresh() picks another view.
    m_stack->addWidget(m_loading);
    // Connected before the timer can start bootstrap(), which emits its first state change before
    // it waits for anything.
    connect(m_logic, &SessionBootstrapLogic::stateChanged, this, &SessionBootstrapPage::refresh);
    // After the first frame, as the page is shown.
    QTimer::singleShot(0, m_logic, [this] { m_logic->bootstrap(); });
}

void SessionBootstrapPage::refresh()
{
    switch (m_logic->state()) {
    case SessionBootstrapLogic::State::loading:
        m_stack->setCurrentWidget(m_loading);
        break;
    case SessionBootstrapLogic::State::error:
        // Must come first: the label and the sign-out button used next are null until the view is
        // built.
        buildErrorView();
        m_errorText->setText(m_logic->errorMessage());
        // Signing out helps only while a token is stored, and that can differ from one failure to
        // the next.
        m_signOut->setVisible(m_logic->hasStoredToken());
        m_stack->setCurrentWidget(m_error);
        break;
    case SessionBootstrapLogic::State::entered:
        // The home shell is created once and reused if the state is entered again; a second one
        // would lose what the first shows.
        if (!m_home) {
            m_home = new HomePage(Clock::system(), this);
            m_stack->addWidget(m_home);
        }
        m_stack->setCurrentWidget(m_home);
        break;
    }
}

void SessionBootstrapPage::buildErrorView()
{
    // Later failures reuse the view, and refresh() updates only its text and the sign-out button.
    if (m_error)
        return;
    m_error = new QWidget(this);
    m_errorText = new QLabel(m_error);
    m_error->setObjectName(QStringLiteral("session-bootstrap-error"));
    auto *errorLayout = new QVBoxLayout(m_error);
    errorLayout->setContentsMargins(32, 0, 32, 0);
    errorLayout->addStretch(1);
    auto *icon = new QLabel(m_error);
    icon->setPixmap(SvgIcon::pixmap(QStringLiteral(":/images/icon_cloud_off.svg"), QSize(44, 44),
                                    devicePixelRatioF(), AppThemeColors::current().textMute));
    errorLayout->addWidget(icon, 0, Qt::AlignHCenter);
    errorLayout->addSpacing(12);
    m_errorText->setObjectName(QStringLiteral("session-bootstrap-error-text"));
    // A label guesses the format by default; plain text shows a message containing markup
    // characters literally.
    m_errorText->setTextFormat(Qt::PlainText);
    m_errorText->setWordWrap(true);
    m_errorText->setAlignment(Qt::AlignCenter);
    errorLayout->addWidget(m_errorText);
    errorLayout->addSpacing(20);
    auto *retry = new QPushButton(QStringLiteral("重试"), m_error);
    retry->setObjectName(QStringLiteral("session-bootstrap-retry"));
    AppTheme::setLook(retry, Look::primaryButton);
    retry->setMinimumWidth(120);
    errorLayout->addWidget(retry, 0, Qt::AlignHCenter);
    errorLayout->addSpacing(8);
    m_signOut = new QPushButton(L()->mineLogout(), m_error);
    m_signOut->setObjectName(QStringLiteral("session-bootstrap-sign-out"));
    AppTheme::setLook(m_signOut, Look::textButton);
    errorLayout->addWidget(m_signOut, 0, Qt::AlignHCenter);
    errorLayout->addStretch(1);
    // Adding it does not make it current, as the loading view already is; refresh() switches to
    // it.
    m_stack->addWidget(m_error);
    // The returned task is dropped but the coroutine runs on. Loading replaces this view within
    // the click, so the buttons cannot be pressed again while it runs.
    connect(retry, &QPushButton::clicked, m_logic, [this] { m_logic->bootstrap(); });
    connect(m_signOut, &QPushButton::clicked, m_logic, [this] { m_logic->signOut(); });
}
#include "moc_session_bootstrap_page.cpp"
