/*
 * Shows one web page under a title bar and holds the web engine back until the bar is painted. The
 * constructor builds the frame with a spinner, the bar's first paint queues startEngine, and the
 * engine's listener then decides what the body shows: loading, the page, an error with retry, or
 * the unavailable view. That last view is the body's empty state, and load results do not replace
 * it. The listener's callbacks use this page, so the destructor deletes the engine's view first.
 */
#include "ui/web/web_view_page.h"

#include "core/app/link_opener.h"
#include "core/l10n/app_localizations.h"
#include "ui/routers/navigator.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/web/web_engine_view.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/load_state_layout.h"
#include "ui/widgets/spinner.h"

#include <QEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcWeb, "kestrova.web")

WebViewPage::WebViewPage(QUrl url, const QString &title, QWidget *parent)
    : Page(parent)
    , m_url(std::move(url))
    , m_loading(new Spinner(20, 3))
{
    setObjectName(QStringLiteral("webViewPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new AppBar(title, this);
    connect(bar, &AppBar::backRequested, this, [this] { close(); });
    m_loading->setObjectName(QStringLiteral("webViewLoading"));
    m_loading->setColor(AppThemeColors::current().primary);
    // Hidden before it joins the bar, so it does not appear along with the bar; addAction also
    // gives it a parent.
    m_loading->hide();
    bar->addAction(m_loading);
    layout->addWidget(bar);

    m_host = new QWidget(this);
    m_host->setObjectName(QStringLiteral("webViewHost"));
    auto *hostLayout = new QVBoxLayout(m_host);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    m_body = new LoadStateLayout(m_host, unavailableView(), this);
    m_body->setRetryable(true);
    connect(m_body, &LoadStateLayout::retryRequested, this, [this] {
        if (!m_engine)
            return;
        // Set before the load, so that loadStarted finds no page shown and leaves the bar's
        // spinner hidden.
        m_body->setState(LoadState::State_Loading);
        // A link followed inside the page may be what failed, so that address is tried again;
        // m_url serves when no failed address is known.
        m_engine->load(m_failed.isEmpty() ? m_url : m_failed);
    });
    layout->addWidget(m_body, 1);

    // Until the first page is in, the spinner rather than a blank page; later loads keep the
    // page shown, with the small spinner in the bar.
    m_body->setState(LoadState::State_Loading);
    m_paintWitness = bar;
    bar->installEventFilter(this);
}

bool WebViewPage::eventFilter(QObject *watched, QEvent *event)
{
    // The engine's first start holds the window's thread for a second or more: it begins once
    // the bar and the spinner have been painted, on the next turn of the event loop.
    if (event->type() == QEvent::Paint && watched == m_paintWitness && m_engineStart == EngineStart::waiting) {
        // Leaving the waiting state keeps further paints from queueing a second start. The filter
        // runs before the bar handles this paint, so a direct call would block ahead of the
        // drawing.
        m_engineStart = EngineStart::queued;
        // Tied to the page: if the page is deleted first, the start is dropped.
        QTimer::singleShot(0, this, &WebViewPage::startEngine);
    }
    return Page::eventFilter(watched, event);
}

void WebViewPage::startEngine()
{
    m_engineStart = EngineStart::started;
    WebEngineView::Listener listener;
    // The bar's spinner only over a page already shown; the body has its own before that.
    listener.loadStarted = [this] { m_loading->setVisible(m_body->state() == LoadState::State_Success); };
    listener.loadEnded = [this](WebEngineView::LoadEnd end, const QUrl &at) { loadEnded(end, at); };
    listener.engineFailed = [this] { showUnavailable(); };
    try {
        m_engine = WebEngineView::create(m_host, std::move(listener));
    } catch (const std::exception &failure) {
        qCWarning(lcWeb).noquote() << "no web engine:" << QString::fromUtf8(failure.what());
    }
    // An exception and a null result both leave m_engine null, and both end in the unavailable
    // view.
    if (!m_engine) {
        showUnavailable();
        return;
    }
    m_engine->widget()->setObjectName(QStringLiteral("webViewEngine"));
    m_host->layout()->addWidget(m_engine->widget());
    m_engine->load(m_url);
}

// The view and its widget are one object, so deleting the widget ends both. m_engine is already
// null when callbacks arrive during the deletion.
WebViewPage::~WebViewPage()
{
    // Before this page's members go: the view reports its last load as it ends.
    if (m_engine)
        delete std::exchange(m_engine, nullptr)->widget();
}

void WebViewPage::loadEnded(WebEngineView::LoadEnd end, const QUrl &url)
{
    m_loading->hide();
    switch (end) {
    case WebEngineView::LoadEnd::succeeded:
        m_failed.clear();
        // The empty state means the engine has failed; a late success must not cover that message.
        if (m_body->state() != LoadState::State_Empty)
            m_body->setState(LoadState::State_Success);
        break;
    case WebEngineView::LoadEnd::failed:
        qCInfo(lcWeb) << "could not load" << url.toDisplayString(QUrl::RemoveQuery);
        m_failed = url;
        if (m_body->state() != LoadState::State_Empty)
            m_body->setState(LoadState::State_Error);
        break;
    // A stopped load was replaced by a newer one, whose own end will set the state, so the body
    // and m_failed stay as they are.
    case WebEngineView::LoadEnd::stopped:
        break;
    }
}

// Built in the constructor, before any failure, as the body's empty view. The label is kept in a
// member so that openInBrowser can reword it.
QWidget *WebViewPage::unavailableView()
{
    auto *view = new QWidget(this);
    view->setObjectName(QStringLiteral("webViewUnavailable"));
    m_unavailableText = new QLabel(L()->webEngineUnavailable(), view);
    m_unavailableText->setObjectName(QStringLiteral("webViewMessage"));
    AppTypography::setRole(m_unavailableText, TextRole::body, TextTone::primary);
    m_unavailableText->setAlignment(Qt::AlignCenter);
    m_unavailableText->setWordWrap(true);
    // Selectable, for when no browser opens either.
    auto *address = new QLabel(m_url.toString(), view);
    address->setObjectName(QStringLiteral("webViewAddress"));
    AppTypography::setRole(address, TextRole::bodySmall, TextTone::sub);
    // Shows the address literally; by default a QLabel guesses whether its text is markup.
    address->setTextFormat(Qt::PlainText);
    address->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    address->setCursor(Qt::IBeamCursor);
    address->setAlignment(Qt::AlignCenter);
    address->setWordWrap(true);
    auto *openButton = new QPushButton(L()->webOpenInBrowser(), view);
    openButton->setObjectName(QStringLiteral("webViewOpenInBrowser"));
    AppTheme::setLook(openButton, Look::textButton);
    connect(openButton, &QPushButton::clicked, this, &WebViewPage::openInBrowser);
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(32, 0, 32, 0);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(m_unavailableText);
    column->addWidget(address);
    column->addWidget(openButton, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return view;
}

// Reached when no engine could be made and also when its process dies later, even over a page
// already shown.
void WebViewPage::showUnavailable()
{
    m_loading->hide();
    m_body->setState(LoadState::State_Empty);
}

// Opens the page's first address, not a link followed since. On failure the message turns into an
// error, and the address below it can still be copied.
void WebViewPage::openInBrowser()
{
    if (LinkOpener::open(m_url))
        return;
    qCWarning(lcWeb) << "could not open" << m_url.toDisplayString(QUrl::RemoveQuery);
    m_unavailableText->setText(L()->webBrowserOpenFailed());
    AppTypography::setRole(m_unavailableText, TextRole::body, TextTone::danger);
}

// Without a navigator there is nowhere to push a page, so the address goes to LinkOpener and the
// title is unused.
void WebViewPage::open(const QUrl &url, const QString &title)
{
    if (Navigator *navigator = Navigator::instance())
        navigator->pushPage(new WebViewPage(url, title));
    else
        LinkOpener::open(url);
}
#include "moc_web_view_page.cpp"
