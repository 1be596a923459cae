/*
 * Builds the page of the account's login sessions and redraws it from DeviceManagementLogic, which
 * holds the sessions and the loading and error state. User actions go to the logic as calls, and
 * the outcome comes back as its changed signal, on which refresh picks one of three stacked views:
 * spinner, error text or list. The list is not updated in place: refresh throws the old one away
 * and buildList makes a new one. When the logic asks for home, closeToHome closes the pages above
 * the first.
 */
#include "ui/device/device_management_page.h"

#include "core/app/service_locator.h"
#include "core/l10n/app_localizations.h"
#include "ui/device/device_glyph.h"
#include "ui/device/device_management_logic.h"
#include "ui/device/device_session_card.h"
#include "ui/routers/navigator.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/shortcut_tooltip.h"
#include "ui/widgets/spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int deviceManagementPageEdge = 16;

// Counts from the session list itself: legacy sessions are left out of the registered number and
// only add the remark behind it. With 3 sessions of which 1 is legacy, the card says 2 and adds
// the remark; with no sessions it says 0 without it.
QWidget *summaryCard(const DeviceSessionOverview &overview, QWidget *parent)
{
    const AppThemeColors &c = AppThemeColors::current();
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("deviceSummary"));
    AppTheme::setLook(card, Look::tintedCard);
    const auto registered = std::count_if(overview.sessions.cbegin(), overview.sessions.cend(),
                                          [](const DeviceSessionInfo &s) { return !s.legacy; });
    const bool anyLegacy = std::any_of(overview.sessions.cbegin(), overview.sessions.cend(),
                                       [](const DeviceSessionInfo &s) { return s.legacy; });
    auto *limit = new QLabel(QStringLiteral("用户最多同时登录 %1 台设备").arg(overview.maxDevices), card);
    limit->setObjectName(QStringLiteral("deviceSummaryLimit"));
    AppTypography::setRole(limit, TextRole::bodyStrong);
    auto *count = new QLabel(QStringLiteral("当前已登记 %1 台").arg(registered)
                                 + (anyLegacy ? QStringLiteral("；历史会话暂不占额度") : QString()),
                             card);
    count->setObjectName(QStringLiteral("deviceSummaryCount"));
    count->setWordWrap(true);
    AppTypography::setRole(count, TextRole::caption, TextTone::sub);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(limit);
    texts->addWidget(count);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(14);
    row->addWidget(new DeviceGlyph(DeviceGlyph::Shape::devices, c.primary, card, 28), 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    return card;
}

QWidget *emptyCard(QWidget *parent)
{
    auto *card = new QLabel(QStringLiteral("暂无登录设备"), parent);
    card->setObjectName(QStringLiteral("deviceEmpty"));
    card->setAlignment(Qt::AlignCenter);
    card->setMinimumHeight(88);
    AppTheme::setLook(card, Look::card);
    AppTypography::setTone(card, TextTone::sub);
    return card;
}

QPushButton *logoutAllButton(QWidget *parent)
{
    const AppThemeColors &c = AppThemeColors::current();
    auto *button = new QPushButton(QStringLiteral("退出全部设备"), parent);
    button->setObjectName(QStringLiteral("deviceLogoutAll"));
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(46);
    AppTheme::setLook(button, Look::dangerOutlineButton);
    AppTypography::setRole(button, TextRole::bodyStrong);
    button->setIcon(DeviceGlyph::icon(DeviceGlyph::Shape::power, c.danger, 18));
    button->setIconSize(QSize(18, 18));
    return button;
}
} // namespace

// The initializers run in the order the header declares the members, so m_error exists before
// m_errorText takes it as parent. m_states has no parent until it is added to the page's layout
// further down.
DeviceManagementPage::DeviceManagementPage(QWidget *parent)
    : Page(parent)
    , m_logic(new DeviceManagementLogic(this))
    , m_states(new QStackedLayout)
    , m_loading(new QWidget(this))
    , m_error(new QWidget(this))
    , m_errorText(new QLabel(m_error))
    , m_scroll(new QScrollArea(this))
{
    setObjectName(QStringLiteral("deviceManagementPage"));
    AppTheme::setLook(this, Look::page);
    const AppThemeColors &c = AppThemeColors::current();

    auto *bar = new AppBar(QStringLiteral("登录设备"), this);
    connect(bar, &AppBar::backRequested, this, [this] { close(); });
    // Pulling the list down has no mouse equivalent here: a reload button and F5.
    auto *reload = new QPushButton(bar);
    reload->setObjectName(QStringLiteral("deviceReload"));
    AppTheme::setLook(reload, Look::textButton);
    reload->setIcon(DeviceGlyph::icon(DeviceGlyph::Shape::refresh, c.textPrimary, 20));
    reload->setIconSize(QSize(20, 20));
    reload->setFixedSize(44, 44);
    reload->setCursor(Qt::PointingHandCursor);
    reload->setToolTip(shortcutTooltip(L()->tableDrawerRefresh(), QKeySequence::Refresh));
    reload->setAccessibleName(L()->tableDrawerRefresh());
    bar->addAction(reload);
    auto *shortcut = new QShortcut(QKeySequence::Refresh, this);
    connect(reload, &QPushButton::clicked, m_logic, [this] { m_logic->load(); });
    connect(shortcut, &QShortcut::activated, m_logic, [this] { m_logic->load(); });

    m_loading->setObjectName(QStringLiteral("deviceLoading"));
    auto *loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->addWidget(new Spinner(36, 4, m_loading), 0, Qt::AlignCenter);

    m_error->setObjectName(QStringLiteral("deviceError"));
    auto *errorLayout = new QVBoxLayout(m_error);
    errorLayout->addStretch(1);
    m_errorText->setObjectName(QStringLiteral("deviceErrorText"));
    m_errorText->setTextFormat(Qt::PlainText);
    m_errorText->setWordWrap(true);
    m_errorText->setAlignment(Qt::AlignCenter);
    AppTypography::setRole(m_errorText, TextRole::bodySmall, TextTone::sub);
    errorLayout->addWidget(m_errorText);
    errorLayout->addSpacing(16);
    auto *retry = new QPushButton(QStringLiteral("重新加载"), m_error);
    retry->setObjectName(QStringLiteral("deviceRetry"));
    AppTheme::setLook(retry, Look::primaryButton);
    retry->setMinimumWidth(120);
    retry->setCursor(Qt::PointingHandCursor);
    errorLayout->addWidget(retry, 0, Qt::AlignHCenter);
    errorLayout->addStretch(1);
    connect(retry, &QPushButton::clicked, m_logic, [this] { m_logic->load(); });

    m_scroll->setObjectName(QStringLiteral("deviceList"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);

    // The first widget added to a QStackedLayout becomes its current one, so the spinner shows
    // until refresh chooses otherwise.
    m_states->addWidget(m_loading);
    m_states->addWidget(m_error);
    m_states->addWidget(m_scroll);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addLayout(m_states, 1);

    // Connected before load starts: a QCoro task runs at once up to its first suspension, and a
    // signal emitted in that stretch would otherwise reach nobody.
    connect(m_logic, &DeviceManagementLogic::changed, this, &DeviceManagementPage::refresh);
    connect(m_logic, &DeviceManagementLogic::homeRequested, this, &DeviceManagementPage::closeToHome);
    m_logic->load();
}

// An overview, once there, wins over the other states: while one is held, the list stays up during
// a reload and an error message is not shown here. Without one, the error view needs both a
// finished load and a message; any other mix shows the spinner.
void DeviceManagementPage::refresh()
{
    if (!m_logic->overview()) {
        if (m_logic->isLoading() || !m_logic->errorMessage()) {
            m_states->setCurrentWidget(m_loading);
        } else {
            m_errorText->setText(*m_logic->errorMessage());
            m_states->setCurrentWidget(m_error);
        }
        return;
    }
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // takeWidget hands the old list over to the caller, who has to delete it; its cards and their
    // connections go with it.
    delete m_scroll->takeWidget();
    m_scroll->setWidget(buildList());
    m_states->setCurrentWidget(m_scroll);
    // Put off to the event loop because the bar's range follows the new list's layout; set right
    // now, the value could be cut to a range that is too small. With m_scroll as context the call
    // is dropped if the page is gone by then.
    QTimer::singleShot(0, m_scroll, [scroll = m_scroll, scrolled] { scroll->verticalScrollBar()->setValue(scrolled); });
}

// Needs an overview: the optional is dereferenced unchecked, and refresh calls this only after
// testing it. The result has no parent; QScrollArea::setWidget in refresh takes it over.
QWidget *DeviceManagementPage::buildList()
{
    const DeviceSessionOverview &overview = *m_logic->overview();
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *column = new QWidget(content);
    column->setMaximumWidth(contentMaxWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *items = new QVBoxLayout(column);
    items->setContentsMargins(deviceManagementPageEdge, deviceManagementPageEdge, deviceManagementPageEdge, deviceManagementPageEdge);
    items->setSpacing(12);
    items->addWidget(summaryCard(overview, column));
    items->addSpacing(4);
    auto *heading = new QLabel(QStringLiteral("当前登录"), column);
    heading->setObjectName(QStringLiteral("deviceHeading"));
    AppTypography::setRole(heading, TextRole::captionStrong, TextTone::sub);
    items->addWidget(heading);
    if (overview.sessions.isEmpty())
        items->addWidget(emptyCard(column));
    for (const DeviceSessionInfo &session : overview.sessions) {
        auto *card = new DeviceSessionCard(session, m_logic->isRemoving(session.sessionId), column);
        // The loop's session refers into an overview that a later load may replace, so the lambda
        // keeps its own copy.
        connect(card, &DeviceSessionCard::removeRequested, m_logic,
                [logic = m_logic, session] { logic->remove(session); });
        items->addWidget(card);
    }
    items->addSpacing(12);
    auto *logoutAll = logoutAllButton(column);
    connect(logoutAll, &QPushButton::clicked, m_logic, [logic = m_logic] { logic->logoutAll(); });
    items->addWidget(logoutAll);
    items->addStretch(1);

    auto *outer = new QHBoxLayout(content);
    outer->setContentsMargins(0, 0, 0, 0);
    // Centred, and only as wide as the column allows.
    outer->addStretch(1);
    // The large factor gives the column nearly all the width until its maximum stops it. At 1000
    // px it takes 720 and each side gets 140; at 500 px it takes about 490 and the sides about 5
    // each.
    outer->addWidget(column, 100);
    outer->addStretch(1);
    return content;
}

// Static, so the loop uses no member of the page it was started from, which may itself be among
// those closed. At depth 3, with each close taking one page off, it closes two and stops at depth
// 1.
void DeviceManagementPage::closeToHome()
{
    auto *navigator = Navigator::instance();
    while (navigator && navigator->depth() > 1) {
        Page *top = navigator->currentPage();
        // A top page that is already closed but still current would keep the depth where it is, so
        // the loop ends rather than spin on it.
        if (!top || top->isClosed())
            break;
        top->close();
    }
}
#include "moc_device_management_page.cpp"
