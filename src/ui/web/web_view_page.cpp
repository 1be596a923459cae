#include "ui/web/web_view_page.h"

#include "core/app/link_opener.h"
#include "core/l10n/app_localizations.h"
#include "ui/routers/navigator.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/app_bar.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QTimer>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcWeb, "kestrova.web")

WebViewPage::WebViewPage(QUrl url, const QString &title, QWidget *parent)
    : Page(parent)
    , m_url(std::move(url))
{
    setObjectName(QStringLiteral("webViewPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new AppBar(title, this);
    connect(bar, &AppBar::backRequested, this, [this] { close(); });
    layout->addWidget(bar);
    const bool opened = LinkOpener::open(m_url);
    if (!opened)
        qCWarning(lcWeb) << "could not open" << m_url.toString();
    auto *message = new QLabel(opened ? L()->webOpenedInBrowser() : L()->webBrowserOpenFailed(), this);
    message->setObjectName(QStringLiteral("webViewMessage"));
    AppTypography::setRole(message, TextRole::body, opened ? TextTone::primary : TextTone::danger);
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    auto *address = new QLabel(m_url.toString(), this);
    address->setObjectName(QStringLiteral("webViewAddress"));
    AppTypography::setRole(address, TextRole::bodySmall, TextTone::sub);
    address->setTextFormat(Qt::PlainText);
    address->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    address->setCursor(Qt::IBeamCursor);
    address->setAlignment(Qt::AlignCenter);
    address->setWordWrap(true);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(32, 0, 32, 0);
    column->setSpacing(12);
    column->addWidget(message);
    column->addWidget(address);
    layout->addStretch(1);
    layout->addLayout(column);
    layout->addStretch(1);
    // Escape reaches the page once it holds the focus.
    setFocusPolicy(Qt::StrongFocus);
    QTimer::singleShot(0, this, [this] { setFocus(); });
}

void WebViewPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    Page::keyPressEvent(event);
}

void WebViewPage::open(const QUrl &url, const QString &title)
{
    if (Navigator *navigator = Navigator::instance())
        navigator->pushPage(new WebViewPage(url, title));
    else
        LinkOpener::open(url);
}
#include "moc_web_view_page.cpp"
