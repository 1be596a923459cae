#include "ui/widgets/toast_overlay.h"

#include "core/app/service_locator.h"
#include "core/http/pending_replies.h"
#include "core/l10n/app_localizations.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/theme_change.h"
#include "ui/widgets/spinner.h"

#include <QEvent>
#include <QLoggingCategory>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcToastOverlay, "kestrova.overlay")

ToastOverlay::ToastOverlay(QWidget *window)
    : QWidget(window)
    , m_card(new QWidget(this))
    , m_text(new QLabel(m_card))
    , m_waiting(new QLabel(m_card))
    , m_refused(new QLabel(m_card))
    , m_toast(new QWidget(window))
    , m_toastIcon(new QLabel(m_toast))
    , m_toastText(new QLabel(m_toast))
    , m_toastAction(new QPushButton(m_toast))
{
    setObjectName(QStringLiteral("loadingOverlay"));
    m_card->setObjectName(QStringLiteral("loadingCard"));
    AppTheme::setLook(m_card, Look::inkedCard);
    auto *cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(24, 20, 24, 18);
    cardLayout->setSpacing(12);
    auto *spinner = new Spinner(32, 4, m_card);
    spinner->setColor(AppThemeColors::current().surface);
    // While a save waits only the spinner's square repaints, not the window under the card.
    spinner->setKeepsGround(true);
    // The overlay lives as long as its window, across switches of look.
    ThemeChange::follow(this, [spinner] { spinner->setColor(AppThemeColors::current().surface); });
    cardLayout->addWidget(spinner, 0, Qt::AlignHCenter);
    m_text->setObjectName(QStringLiteral("loadingText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setAlignment(Qt::AlignCenter);
    cardLayout->addWidget(m_text);
    m_waiting->setObjectName(QStringLiteral("loadingWaitingText"));
    m_waiting->setAlignment(Qt::AlignCenter);
    m_waiting->hide();
    cardLayout->addWidget(m_waiting);
    m_refused->setObjectName(QStringLiteral("loadingRefusedText"));
    m_refused->setAlignment(Qt::AlignCenter);
    m_refused->hide();
    cardLayout->addWidget(m_refused);
    m_waitingTimer.setSingleShot(true);
    connect(&m_waitingTimer, &QTimer::timeout, this, &ToastOverlay::checkWaiting);

    m_toast->setObjectName(QStringLiteral("toast"));
    AppTheme::setLook(m_toast, Look::inkedCard);
    m_toast->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *toastLayout = new QHBoxLayout(m_toast);
    toastLayout->setContentsMargins(16, 10, 16, 10);
    toastLayout->setSpacing(8);
    m_toastIcon->setObjectName(QStringLiteral("toastIcon"));
    toastLayout->addWidget(m_toastIcon);
    m_toastText->setObjectName(QStringLiteral("toastText"));
    m_toastText->setTextFormat(Qt::PlainText);
    m_toastText->setWordWrap(true);
    toastLayout->addWidget(m_toastText);
    m_toastAction->setObjectName(QStringLiteral("toastAction"));
    m_toastAction->setCursor(Qt::PointingHandCursor);
    // Reached by Tab from wherever the keyboard is when the toast shows, never taking it.
    m_toastAction->setFocusPolicy(Qt::TabFocus);
    m_toastAction->installEventFilter(this);
    toastLayout->addWidget(m_toastAction);
    m_toastAction->hide();
    connect(m_toastAction, &QPushButton::clicked, this, [this] {
        hideToast();
        // The action may show another toast: it runs once the button is done with.
        if (auto action = std::exchange(m_onToastAction, {}))
            action();
    });
    m_toast->installEventFilter(this);
    m_toast->hide();

    m_toastTimer.setSingleShot(true);
    m_toastTimer.setInterval(toastDurationMs);
    connect(&m_toastTimer, &QTimer::timeout, this, &ToastOverlay::hideToast);

    window->installEventFilter(this);
    hide();
}

ToastOverlay *ToastOverlay::install(QWidget *window)
{
    auto *overlay = new ToastOverlay(window);
    LoadingOverlay *registered = overlay;
    ServiceLocator::instance().put<LoadingOverlay>(
        std::shared_ptr<LoadingOverlay>(registered, [](LoadingOverlay *) {}));
    connect(overlay, &QObject::destroyed, [registered] {
        if (locate<LoadingOverlay>() == registered)
            ServiceLocator::instance().remove<LoadingOverlay>();
    });
    return overlay;
}

void ToastOverlay::showLoading(const QString &text)
{
    if (!isVisible()) {
        m_focusReturn.rememberFocus();
        ++m_ticket;
        m_owner = m_topPage ? m_topPage() : nullptr;
        m_orphaned = QDeadlineTimer();
        m_waiting->hide();
        m_refused->hide();
        m_waitingTimer.start(waitingNoticeMs);
    }
    m_text->setText(text);
    setGeometry(parentWidget()->rect());
    placeCard();
    show();
    raise();
    setFocus();
}

void ToastOverlay::placeCard()
{
    m_card->adjustSize();
    m_card->move((width() - m_card->width()) / 2, (height() - m_card->height()) / 2);
}

void ToastOverlay::checkWaiting()
{
    if (!isVisible())
        return;
    // Work of this machine (a workbook being written) is no wait on the service: look again.
    if (!PendingReplies::anyRunning()) {
        m_waitingTimer.start(1000);
        return;
    }
    m_waiting->setText(L()->commonWaitingForService());
    m_waiting->show();
    placeCard();
}

void ToastOverlay::dismiss()
{
    m_waitingTimer.stop();
    const bool heldFocus = m_focusReturn.overlayHasFocus();
    hide();
    if (heldFocus)
        m_focusReturn.giveBack();
    m_focusReturn.forget();
}

void ToastOverlay::pageClosed(const QWidget *page)
{
    if (!isVisible() || !page || m_owner != page)
        return;
    dismiss();
    m_orphaned = QDeadlineTimer(orphanedErrorMs);
}

void ToastOverlay::showError(const QString &text)
{
    if (!m_orphaned.hasExpired()) {
        // The page that asked is gone; its failure would read as the page now shown failing.
        qCInfo(lcToastOverlay) << "error of a closed page not shown";
        m_orphaned = QDeadlineTimer();
        return;
    }
    toast(Kind::error, text);
}

void ToastOverlay::showSuccess(const QString &text)
{
    toast(Kind::success, text);
}

void ToastOverlay::showToast(const QString &text)
{
    toast(Kind::plain, text);
}

void ToastOverlay::showToastWithAction(const QString &text, const QString &action, std::function<void()> onAction)
{
    toast(Kind::plain, text, action, std::move(onAction));
}

QString ToastOverlay::loadingText() const
{
    return isVisible() ? m_text->text() : QString();
}

QString ToastOverlay::waitingText() const
{
    return isVisible() && m_waiting->isVisibleTo(this) ? m_waiting->text() : QString();
}

QString ToastOverlay::toastText() const
{
    return m_toast->isVisible() ? m_toastText->text() : QString();
}

int ToastOverlay::toastDuration(const QString &text)
{
    // About ten characters a second, after a second to notice it.
    return qBound(toastDurationMs, 1000 + int(text.size()) * 100, toastLongestMs);
}

void ToastOverlay::toast(Kind kind, const QString &text, const QString &action, std::function<void()> onAction)
{
    m_orphaned = QDeadlineTimer();
    if (isVisible())
        dismiss();
    m_toastIcon->setVisible(kind != Kind::plain);
    m_toastIcon->setText(kind == Kind::success ? QStringLiteral("✓") : QStringLiteral("!"));
    m_toast->setProperty("kind", kind == Kind::success ? QStringLiteral("success")
                                 : kind == Kind::error ? QStringLiteral("error")
                                                       : QStringLiteral("plain"));
    m_toastText->setText(text);
    m_onToastAction = std::move(onAction);
    const bool withAction = bool(m_onToastAction);
    const bool heldFocus = m_toastFocusReturn.overlayHasFocus();
    m_toastAction->setText(action);
    m_toastAction->setVisible(withAction);
    if (heldFocus && !withAction)
        m_toastFocusReturn.giveBack();
    // Clicks pass through a toast, except one with a button to press.
    m_toast->setAttribute(Qt::WA_TransparentForMouseEvents, !withAction);
    placeToast();
    m_toast->show();
    m_toast->raise();
    if (withAction && !heldFocus) {
        m_toastFocusReturn.rememberFocus();
        if (QWidget *focused = parentWidget()->focusWidget(); focused && focused != m_toastAction)
            QWidget::setTabOrder(focused, m_toastAction);
    }
    m_toastTimer.start(withAction ? toastLongestMs : toastDuration(text));
    Q_EMIT toastShown(text);
}

void ToastOverlay::hideToast()
{
    const bool heldFocus = m_toastFocusReturn.overlayHasFocus();
    m_toast->hide();
    if (heldFocus)
        m_toastFocusReturn.giveBack();
    m_toastFocusReturn.forget();
}

QRect ToastOverlay::workArea() const
{
    const QWidget *window = parentWidget();
    QRect area = window->rect();
    // A side panel at the window's edge keeps its strip; the tutor's page is what is left.
    for (const QObject *child : window->children()) {
        const auto *widget = qobject_cast<const QWidget *>(child);
        if (!widget || !widget->isVisible())
            continue;
        const QRect side = widget->property("coveredSide").toRect();
        if (side.isEmpty())
            continue;
        if (side.right() >= area.right())
            area.setRight(qMin(area.right(), side.left() - 1));
        else if (side.left() <= area.left())
            area.setLeft(qMax(area.left(), side.right() + 1));
    }
    // Too narrow to hold a toast: the whole window, as without panels.
    return area.width() < toastMinimumArea ? window->rect() : area;
}

void ToastOverlay::placeToast()
{
    const QWidget *window = parentWidget();
    const QRect area = workArea();
    const int room = area.width() - 2 * toastMargin;
    // A wrapped label sizes itself to a quarter of its widest when its text is short, which
    // broke a one-line text in two beside a panel: as wide as its lines, up to the widest.
    m_toastText->ensurePolished();
    const int lines = m_toastText->fontMetrics().boundingRect(QRect(), 0, m_toastText->text()).width() + 1;
    const auto fit = [this, lines](int widest) {
        m_toastText->setMaximumWidth(widest);
        m_toastText->setMinimumWidth(qMin(lines, widest));
        m_toast->adjustSize();
    };
    fit(qMax(120, qMin(window->width() * 2 / 3, room)));
    // The icon, button and padding around the text take room of their own.
    if (const int over = m_toast->width() - room; over > 0)
        fit(qMax(120, m_toastText->maximumWidth() - over));
    m_toast->move(area.left() + (area.width() - m_toast->width()) / 2,
                  window->height() * 4 / 5 - m_toast->height() / 2);
}

bool ToastOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_toast || watched == m_toastAction) && m_onToastAction) {
        // A toast with a button waits while the pointer is over it or its button has the keyboard.
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::FocusIn:
            m_toastTimer.stop();
            break;
        case QEvent::Leave:
            if (!m_toastAction->hasFocus())
                m_toastTimer.start(toastDurationMs);
            break;
        case QEvent::FocusOut:
            if (!m_toast->underMouse())
                m_toastTimer.start(toastDurationMs);
            break;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
                hideToast();
                return true;
            }
            break;
        default:
            break;
        }
    }
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        if (isVisible())
            showLoading(m_text->text());
        if (m_toast->isVisible())
            placeToast();
    }
    if (watched == parentWidget() && event->type() == QEvent::ChildAdded && m_toast->isVisible()) {
        // A panel opened under a toast showing: moved beside it once the panel is made.
        QMetaObject::invokeMethod(this, [this] {
            if (!m_toast->isVisible())
                return;
            placeToast();
            m_toast->raise();
        }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

QString ToastOverlay::refusedText() const
{
    return isVisible() && m_refused->isVisibleTo(this) ? m_refused->text() : QString();
}

void ToastOverlay::mousePressEvent(QMouseEvent *event)
{
    // Input is blocked while loading; the page stays visible under the card. A click or drag
    // begun here is not made, and the card says so rather than swallow it.
    event->accept();
    if (m_refused->isVisibleTo(this))
        return;
    m_refused->setText(L()->commonBusyGestureRefused());
    m_refused->show();
    placeCard();
}
#include "moc_toast_overlay.cpp"
