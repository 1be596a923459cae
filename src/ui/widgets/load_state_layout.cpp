/*
 * Holds four views in a stack and shows the one that matches the state. The constructor builds the
 * error and loading views, plus an empty view when none is passed in, and messageView() queues
 * their pictures instead of drawing them. setState() finds the view through currentView(), draws
 * its queued picture if there is one, then brings it to the front. A click on retry is passed on
 * as a signal, leaving the reload to the owner.
 */
#include "ui/widgets/load_state_layout.h"

#include "core/l10n/app_localizations.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/spinner.h"
#include "ui/widgets/svg_icon.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

LoadStateLayout::LoadStateLayout(QWidget *successWidget, QWidget *emptyWidget, QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedLayout(this))
    , m_success(successWidget)
{
    setObjectName(QStringLiteral("loadStateLayout"));
    const auto texts = L();
    m_error = messageView(QStringLiteral(":/images/icon_error.svg"), QSize(100, 80),
                          texts->commonLoadFailed(), QStringLiteral("loadStateError"));
    m_empty = emptyWidget ? emptyWidget
                          : messageView(QStringLiteral(":/images/icon_empty.svg"), QSize(100, 100),
                                        texts->statNoData(), QStringLiteral("loadStateEmpty"));
    m_loading = new QWidget(this);
    m_loading->setObjectName(QStringLiteral("loadStateLoading"));
    auto *loadingLayout = new QVBoxLayout(m_loading);
    auto *spinner = new Spinner(40, 5, m_loading);
    spinner->setKeepsGround(true);
    loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);

    auto *retry = new QPushButton(texts->commonRetry(), m_error);
    retry->setObjectName(QStringLiteral("loadStateRetry"));
    AppTheme::setLook(retry, Look::textButton);
    // Stays hidden until setRetryable() turns it on.
    retry->hide();
    connect(retry, &QPushButton::clicked, this, &LoadStateLayout::retryRequested);
    // The cast holds because messageView() gives its views a QVBoxLayout.
    auto *errorLayout = static_cast<QVBoxLayout *>(m_error->layout());
    // The last item is the closing stretch, so inserting at count() - 1 lands just before it. With
    // five items the spacing goes to index 4, then the button to 5, and the stretch stays last.
    errorLayout->insertSpacing(errorLayout->count() - 1, 12);
    errorLayout->insertWidget(errorLayout->count() - 1, retry, 0, Qt::AlignHCenter);
    m_retry = retry;
    // The name is the one messageView() builds from "loadStateError" plus "Text"; change them
    // together, as the result is used without a null check.
    m_errorText = m_error->findChild<QLabel *>(QStringLiteral("loadStateErrorText"));
    // A server's message may be long: it wraps across the view's width, centred.
    m_errorText->setWordWrap(true);
    m_errorText->setAlignment(Qt::AlignHCenter);
    // Clears the centring messageView() gave the label in the layout, which would hold it to its
    // preferred width instead of the full width.
    errorLayout->setAlignment(m_errorText, Qt::Alignment());

    for (QWidget *view : {m_success, m_error, m_loading, m_empty})
        m_stack->addWidget(view);
    // Matches the initial m_state, so the content shows before the first setState().
    m_stack->setCurrentWidget(m_success);
}

QWidget *LoadStateLayout::messageView(const QString &image, QSize imageSize, const QString &text,
                                      const QString &name)
{
    auto *view = new QWidget(this);
    view->setObjectName(name);
    auto *layout = new QVBoxLayout(view);
    layout->addStretch(1);
    // Drawn when the view first shows: most bodies never fail nor run empty, and these were the
    // only SVG a start drew. The fixed size keeps what the stack measures.
    auto *picture = new QLabel(view);
    picture->setObjectName(name + QStringLiteral("Picture"));
    picture->setFixedSize(imageSize);
    m_pendingPictures.append({view, picture, image, imageSize});
    layout->addWidget(picture, 0, Qt::AlignHCenter);
    layout->addSpacing(10);
    auto *label = new QLabel(text, view);
    label->setObjectName(name + QStringLiteral("Text"));
    // Markup in a message set later is shown as written, not interpreted.
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return view;
}

void LoadStateLayout::setRetryable(bool retryable)
{
    m_retry->setVisible(retryable);
}

void LoadStateLayout::setErrorText(const QString &text)
{
    m_errorText->setText(text.isEmpty() ? L()->commonLoadFailed() : text);
}

void LoadStateLayout::setState(LoadState state)
{
    m_state = state;
    QWidget *view = currentView();
    // Drawn before the switch so that the view appears with its picture; views with nothing queued
    // pass through unchanged.
    drawPicture(view);
    m_stack->setCurrentWidget(view);
}

void LoadStateLayout::drawPicture(QWidget *view)
{
    for (auto it = m_pendingPictures.begin(); it != m_pendingPictures.end(); ++it) {
        if (it->view != view)
            continue;
        it->picture->setPixmap(
            SvgIcon::pixmap(it->resource, it->size, it->picture->devicePixelRatioF()));
        // Removing the entry means the picture is drawn once. The erase invalidates the iterator,
        // so the loop must end here.
        m_pendingPictures.erase(it);
        return;
    }
}

QWidget *LoadStateLayout::currentView() const
{
    switch (m_state) {
    case LoadState::State_Success: return m_success;
    case LoadState::State_Error: return m_error;
    case LoadState::State_Loading: return m_loading;
    case LoadState::State_Empty: return m_empty;
    }
    // Reached only by a value outside the enum.
    return m_success;
}
#include "moc_load_state_layout.cpp"
