/*
 * Draws the recruiting activity list from the state held in RecruitActivityListLogic. Both of that
 * object's signals lead to rebuild(), which shows the spinner during a load and otherwise replaces
 * the whole scroll content through rebuildList(). That queues the visible activities in m_pending,
 * and fillRows() turns them into cards bit by bit as the scroll bar moves or its range changes.
 * Clicks start coroutines that push another page, show a menu or call the server. After each wait
 * they test a QPointer to the page and isClosed() before using it again, and then reload where the
 * list may have changed.
 */
#include "ui/recruit/recruit_activity_list_page.h"

#include "core/bean/recruit/recruit_values.h"
#include "core/service/app_dialog_request.h"
#include "core/util/async_event.h"
#include "core/service/loading_overlay.h"
#include "core/service/recruit_api_service.h"
#include "ui/app/placeholder_page.h"
#include "ui/dialog/app_dialog.h"
#include "ui/recruit/recruit_action_failure.h"
#include "ui/recruit/recruit_activity_card.h"
#include "ui/recruit/recruit_activity_editor_page.h"
#include "ui/recruit/recruit_activity_list_logic.h"
#include "ui/recruit/recruit_activity_poster_page.h"
#include "ui/recruit/recruit_home_parts.h"
#include "ui/recruit/recruit_lead_list_page.h"
#include "ui/recruit/recruit_promoter_page.h"
#include "ui/recruit/recruit_teacher_profile_page.h"
#include "ui/recruit/recruit_ui.h"
#include "ui/routers/navigator.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/sheet_parts.h"
#include "ui/widgets/spinner.h"
#include "ui/widgets/svg_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QCursor>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Widest content column in pixels for each layout: the wide one holds two cards to a row, the
// narrow one holds one.
constexpr int recruitListWideMax = 1120;
constexpr int recruitListNarrowMax = 672;
// Room under the last card for the floating button.
// The list ends clear of the strip the create button keeps.
constexpr int recruitListFoot = 16;

using RecruitHomeParts::recruitIconPath;


} // namespace

// The order at the end matters: the signals are connected and m_wide is set before the first
// rebuild(), which reads m_wide, and the load starts last so that its changes reach the page. The
// logic object starts out as loading, so that first rebuild() shows the spinner.
RecruitActivityListPage::RecruitActivityListPage(QWidget *parent)
    : Page(parent)
    , m_logic(new RecruitActivityListLogic(this))
{
    setObjectName(QStringLiteral("recruitActivityListPage"));
    AppTheme::setLook(this, Look::page);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new AppBar(QStringLiteral("招生活动"), this);
    connect(m_bar, &AppBar::backRequested, this, [this] { close(); });
    m_search = new QLineEdit(m_bar);
    m_search->setObjectName(QStringLiteral("recruitListSearchField"));
    m_search->setPlaceholderText(QStringLiteral("搜索活动名称"));
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumHeight(36);
    m_search->hide();
    // The field takes the title's place while the search is open.
    static_cast<QHBoxLayout *>(m_bar->layout())->insertWidget(2, m_search, 1);
    // The field is the source of the search text: clearing it anywhere in this class also clears
    // the text in m_logic, with no separate call.
    connect(m_search, &QLineEdit::textChanged, m_logic, &RecruitActivityListLogic::setSearchText);
    m_searchButton = RecruitUi::barAction(QStringLiteral("recruitListSearchAction"), QStringLiteral("search"),
                                          QStringLiteral("搜索活动"));
    connect(m_searchButton, &QPushButton::clicked, this, &RecruitActivityListPage::toggleSearch);
    m_bar->addAction(m_searchButton);
    auto *refresh = RecruitUi::barAction(QStringLiteral("recruitListRefreshAction"), QStringLiteral("refresh"),
                                         QStringLiteral("刷新 (F5)"));
    connect(refresh, &QPushButton::clicked, this, &RecruitActivityListPage::reload);
    m_bar->addAction(refresh);
    auto *profile = RecruitUi::barAction(QStringLiteral("recruitListProfileAction"), QStringLiteral("account"),
                                         QStringLiteral("老师公开主页"));
    // Passing false means that coming back from the profile leaves the loaded list as it is.
    connect(profile, &QPushButton::clicked, this, [this] { open(teacherProfilePage(), false); });
    m_bar->addAction(profile);
    layout->addWidget(m_bar);
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    f5->setContext(Qt::WindowShortcut);
    connect(f5, &QShortcut::activated, this, &RecruitActivityListPage::reload);
    // The shortcut belongs to the search field and has widget scope, so Escape closes the search
    // only while the field has the focus. Elsewhere on the page the key is left alone.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), m_search);
    escape->setContext(Qt::WidgetShortcut);
    connect(escape, &QShortcut::activated, this, &RecruitActivityListPage::toggleSearch);

    m_body = new QStackedWidget(this);
    // The order of insertion fixes the page numbers that rebuild() and rebuildList() use: 0 is the
    // spinner, 1 is the scroll area.
    m_body->addWidget(Spinner::centred(36, 4, AppThemeColors::current().primary, QStringLiteral("recruitListSpinner")));
    m_scroll = ScrollColumn::area(m_body);
    m_body->addWidget(m_scroll);
    layout->addWidget(m_body, 1);
    // Scrolling moves the value, while added cards or a new height change the range. Either can
    // expose empty space below the last card, so both ask for more rows. fillRows() returns at
    // once when nothing is waiting.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &RecruitActivityListPage::fillRows);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &RecruitActivityListPage::fillRows);

    // The button is a child of the page but not in its layout, so nothing moves it automatically.
    // placeCreateButton() has to run after each size change and on each rebuild.
    m_create = RecruitUi::floatingButton(QStringLiteral("recruitListCreate"), QStringLiteral("创建活动"), this);
    connect(m_create, &QPushButton::clicked, this, [this] { openEditor(std::nullopt); });

    connect(m_logic, &RecruitActivityListLogic::changed, this, &RecruitActivityListPage::rebuild);
    connect(m_logic, &RecruitActivityListLogic::filterChanged, this, &RecruitActivityListPage::rebuild);
    m_wide = recruitIsWideWidth(width());
    rebuild();
    reload();
}

RecruitActivityListPage::~RecruitActivityListPage() = default;

void RecruitActivityListPage::reload()
{
    // The task is not awaited: the load runs on by itself and reports through the changed signal,
    // which rebuilds the page.
    m_logic->load();
}

// The single place that flips m_searching, shared by the bar button and Escape. It keeps the
// title, field, icon, tooltip and accessible name in step with the flag.
void RecruitActivityListPage::toggleSearch()
{
    m_searching = !m_searching;
    m_bar->findChild<QLabel *>(QStringLiteral("appBarTitle"))->setVisible(!m_searching);
    m_search->setVisible(m_searching);
    m_searchButton->setIcon(QIcon(SvgIcon::pixmap(recruitIconPath(m_searching ? QStringLiteral("close") : QStringLiteral("search")),
                                                  QSize(22, 22), 2.0, AppThemeColors::current().textPrimary)));
    const QString tip = m_searching ? QStringLiteral("关闭搜索") : QStringLiteral("搜索活动");
    m_searchButton->setToolTip(tip);
    m_searchButton->setAccessibleName(tip);
    if (m_searching) {
        m_search->setFocus(Qt::OtherFocusReason);
    } else {
        // Clearing sends an empty text to the logic, so a hidden field can't go on filtering the
        // list. Focus then goes to the search button, since the field that held it is no longer
        // visible.
        m_search->clear();
        m_searchButton->setFocus(Qt::OtherFocusReason);
    }
}

// Like the other page factories below, this returns a page without a parent. The caller has to
// hand it to the Navigator or delete it, as open() does.
Page *RecruitActivityListPage::editorPage(const std::optional<RecruitActivity> &activity)
{
    return new RecruitActivityEditorPage(activity);
}

Page *RecruitActivityListPage::leadListPage(const RecruitActivity &activity)
{
    return new RecruitLeadListPage(activity.id, activity.title);
}

Page *RecruitActivityListPage::promoterPage(const RecruitActivity &activity)
{
    return new RecruitPromoterPage(activity);
}

Page *RecruitActivityListPage::teacherProfilePage()
{
    return new RecruitTeacherProfilePage;
}

Page *RecruitActivityListPage::posterPage(const RecruitActivitySummary &summary)
{
    return new RecruitActivityPosterPage(summary);
}

void RecruitActivityListPage::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    // Rebuilds only when the width crosses the wide limit, not on every resize. The two values
    // differ here, so flipping m_wide gives the new state.
    if (recruitIsWideWidth(width()) != m_wide) {
        m_wide = !m_wide;
        rebuild();
    }
    placeCreateButton();
    // Runs on the next turn of the event loop, when the layouts have had a chance to take the new
    // size. Passing this as the context drops the call if the page is destroyed first.
    QTimer::singleShot(0, this, &RecruitActivityListPage::fillRows);
}

void RecruitActivityListPage::placeCreateButton()
{
    RecruitUi::placeFloatingButton(m_create, QStringLiteral("创建活动"), m_wide, m_body);
}

// During a load only the stack page changes. The old list stays in the scroll area behind the
// spinner, which keeps its scroll position for rebuildList() to read when the load ends.
void RecruitActivityListPage::rebuild()
{
    placeCreateButton();
    if (m_logic->isLoading()) {
        m_body->setCurrentIndex(0);
        return;
    }
    rebuildList();
}

// Builds the centred picture, text and button shared by the error, empty and no-match views. An
// empty title leaves the heading out altogether, as the error view does. The layout takes over the
// action button, and the caller must place the returned view in a layout, because it has no parent
// yet.
QWidget *RecruitActivityListPage::buildStateView(const QString &icon, const QString &title, const QString &text,
                                                 QWidget *action)
{
    auto *view = new QWidget;
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(24, 48, 24, 24);
    column->setSpacing(12);
    column->addWidget(RecruitUi::statePicture(icon, devicePixelRatioF()), 0, Qt::AlignHCenter);
    if (!title.isEmpty()) {
        auto *heading = RecruitUi::label(title, TextRole::nameTitle, TextTone::primary);
        heading->setObjectName(QStringLiteral("recruitListStateTitle"));
        heading->setAlignment(Qt::AlignCenter);
        heading->setWordWrap(true);
        column->addWidget(heading);
    }
    auto *body = RecruitUi::label(text, TextRole::bodySmall, TextTone::sub);
    body->setObjectName(QStringLiteral("recruitListStateText"));
    body->setAlignment(Qt::AlignCenter);
    body->setWordWrap(true);
    body->setMaximumWidth(420);
    column->addWidget(body, 0, Qt::AlignHCenter);
    column->addSpacing(4);
    column->addWidget(action, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return view;
}

// The strip is made anew on each list rebuild, so its counts and the selected tab are read once
// here and never updated in place. The counts ignore the search: a tab may show 5 while the search
// leaves fewer cards below it.
QWidget *RecruitActivityListPage::buildTabs()
{
    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("recruitListTabs"));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const AppThemeColors &c = AppThemeColors::current();
    // An empty status stands for all activities. The name only forms the object name, as in
    // recruitTab_all or recruitTab_1.
    const struct {
        std::optional<qint64> status;
        const char *name;
    } tabs[] = {{std::nullopt, "all"}, {RecruitValues::recruiting, "1"}, {RecruitValues::draft, "0"}, {RecruitValues::ended, "2"},
                {RecruitValues::offline, "3"}};
    for (const auto &tab : tabs) {
        const QString label = tab.status ? RecruitValues::activityStatusLabel(*tab.status) : QStringLiteral("全部");
        auto *button = new QPushButton(label + QLatin1Char(' ') + QString::number(m_logic->statusCount(tab.status)));
        button->setObjectName(QStringLiteral("recruitTab_") + QLatin1String(tab.name));
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(36);
        // Comparing optionals covers the first tab too: two empty ones are equal, and an empty one
        // never equals a set one, so no filter selects "all" alone.
        const bool selected = m_logic->statusFilter() == tab.status;
        button->setCheckable(true);
        button->setChecked(selected);
        AppTypography::setRole(button, selected ? TextRole::labelBold : TextRole::label, selected ? TextTone::onPrimary : TextTone::primary);
        button->setStyleSheet(selected ? QStringLiteral("QPushButton { background: #005DA7; color: #FFFFFF; border: none; border-radius: 18px; padding: 0 16px; }"
                                                        "QPushButton[focusVisible=\"true\"]:focus { border: 2px solid %1; }")
                                             .arg(SheetParts::css(AppTheme::focusRing(AppTheme::isDark())))
                                       : QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 18px; padding: 0 16px; }"
                                                        "QPushButton:hover { background: %4; }"
                                                        "QPushButton[focusVisible=\"true\"]:focus { border: 2px solid %5; }")
                                             .arg(SheetParts::css(c.surface), SheetParts::css(c.textPrimary), SheetParts::css(c.border),
                                                  SheetParts::css(c.primarySoft), SheetParts::css(AppTheme::focusRing(AppTheme::isDark()))));
        // Copied out of the local array, because the click handler runs long after this function
        // has returned and a captured reference to tab would dangle.
        const std::optional<qint64> status = tab.status;
        connect(button, &QPushButton::clicked, this, [this, status] { m_logic->setStatusFilter(status); });
        row->addWidget(button);
    }
    row->addStretch(1);
    // A narrow window scrolls the strip sideways rather than widening the list.
    auto *scroller = new QScrollArea;
    scroller->setObjectName(QStringLiteral("recruitListTabsScroll"));
    AppTheme::setLook(scroller, Look::clearScroll);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller->setWidgetResizable(true);
    scroller->setWidget(strip);
    // The height is fixed because vertical scrolling is off. With tabs at their 36 pixel minimum
    // it comes to 48, and the extra 12 leave height for the horizontal bar when it appears.
    scroller->setFixedHeight(strip->sizeHint().height() + 12);
    // Ignored lets the scroller become narrower than the row of tabs. With the usual policy the
    // tabs' width would count towards the width of the list.
    scroller->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return scroller;
}

// Replaces the scroll content with one of four views, tested in order: the load error, no
// activities at all, none left by the search and filter, or the cards. An error wins even if
// activities are still held. The no-match view keeps the tabs so that another status can be
// picked, while the empty view has none.
void RecruitActivityListPage::rebuildList()
{
    // Read before the content is swapped, since the new content changes the scroll range and with
    // it the position.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    if (m_content)
        m_content->deleteLater();
    // m_rows is a plain pointer into the old content, so it must not outlive it. Left null, it
    // also makes fillRows() do nothing for the three views without cards, including when the swap
    // below moves the scroll bar.
    m_rows = nullptr;
    m_pending.clear();
    auto *host = new QWidget;
    host->setObjectName(m_wide ? QStringLiteral("recruit_list_wide_layout") : QStringLiteral("recruit_list_narrow_layout"));
    const int edge = m_wide ? 24 : 16;
    QVBoxLayout *column = ScrollColumn::column(host, m_wide ? recruitListWideMax : recruitListNarrowMax,
                                               QMargins(edge, 16, edge, 0), 0);
    m_content = host;
    if (m_logic->error()) {
        auto *retry = RecruitHomeParts::outlinedButton(QStringLiteral("重新加载"), QStringLiteral("refresh"));
        retry->setObjectName(QStringLiteral("recruitListRetry"));
        connect(retry, &QPushButton::clicked, this, &RecruitActivityListPage::reload);
        auto *view = buildStateView(QStringLiteral("cloud_off"), QString(), *m_logic->error(), retry);
        view->setObjectName(QStringLiteral("recruitListError"));
        column->addWidget(view);
    } else if (m_logic->activities().isEmpty()) {
        auto *create = new QPushButton(QStringLiteral("创建活动"));
        create->setObjectName(QStringLiteral("recruitEmptyCreate"));
        create->setCursor(Qt::PointingHandCursor);
        create->setMinimumHeight(44);
        create->setIcon(QIcon(SvgIcon::pixmap(recruitIconPath(QStringLiteral("add")), QSize(18, 18), 2.0, AppTheme::onPrimary(AppTheme::isDark()))));
        AppTheme::setLook(create, Look::primaryButton);
        connect(create, &QPushButton::clicked, this, [this] { openEditor(std::nullopt); });
        auto *view = buildStateView(QStringLiteral("campaign"), QStringLiteral("创建第一个招生活动"),
                                    QStringLiteral("填写活动价格、时间和亮点，发布后自动生成带小程序码的朋友圈海报。"), create);
        view->setObjectName(QStringLiteral("recruitListEmpty"));
        column->addWidget(view);
    } else {
        column->addWidget(buildTabs());
        column->addSpacing(16);
        const QList<RecruitActivitySummary> visible = m_logic->visibleActivities();
        if (visible.isEmpty()) {
            auto *clear = new QPushButton(QStringLiteral("清除筛选"));
            clear->setObjectName(QStringLiteral("recruitClearFilters"));
            clear->setCursor(Qt::PointingHandCursor);
            AppTheme::setLook(clear, Look::textButton);
            connect(clear, &QPushButton::clicked, this, [this] {
                // The field stays open; clearing it clears the search text too.
                const QSignalBlocker quiet(m_logic);
                // Blocking m_logic stops its signals but not its slots, so the cleared text still
                // reaches setSearchText(). The text and the filter change together and the page is
                // rebuilt once, by the direct call below, instead of once per signal.
                m_search->clear();
                m_logic->clearFilters();
                rebuild();
            });
            auto *view = buildStateView(QStringLiteral("search_off"), QStringLiteral("没有找到匹配的活动"),
                                        QStringLiteral("换个关键词，或清除当前状态筛选后再试"), clear);
            view->setObjectName(QStringLiteral("recruitListNoResult"));
            column->addWidget(view);
        } else {
            auto *rows = new QWidget;
            rows->setObjectName(QStringLiteral("recruitListRows"));
            m_rows = new QVBoxLayout(rows);
            m_rows->setContentsMargins(0, 0, 0, 0);
            m_rows->setSpacing(16);
            column->addWidget(rows);
            // Only queued here. The cards are made by fillRows() once the new content is in the
            // scroll area.
            m_pending = visible;
            column->addSpacing(recruitListFoot);
        }
    }
    column->addStretch(1);
    // The scroll area takes ownership of the new content and deletes the widget it held before,
    // along with its tabs and cards.
    m_scroll->setWidget(host);
    m_body->setCurrentIndex(1);
    fillRows();
    // A scroll bar clamps its value to its range, so this comes after the first rows have been
    // added. If the value changes, valueChanged calls fillRows() again for the part now in view.
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

// May be called at any time and any number of times: without a card layout, queued activities or
// content it has no effect. A call carries on from where the last one stopped, because m_pending
// shrinks with each card made.
void RecruitActivityListPage::fillRows()
{
    if (!m_rows || m_pending.isEmpty() || !m_content)
        return;
    // The helper gets two callbacks, one telling whether activities remain and one making the next
    // card. Cards align to the top, so an opened card doesn't centre its shorter neighbour in a
    // two-card row.
    RecruitUi::fillCardRows(
        m_content, m_scroll, m_rows, m_wide ? 2 : 1, [this] { return !m_pending.isEmpty(); },
        [this]() -> QWidget * {
            // Taken off the queue before the card is made, so a nested fillRows() call can't make
            // the same card twice. The handlers below keep their own copy of the summary, as the
            // queue no longer has it.
            const RecruitActivitySummary summary = m_pending.takeFirst();
            auto *card = new RecruitActivityCard(summary, m_logic->isExpanded(summary.activity.id));
            connect(card, &RecruitActivityCard::leadsRequested, this,
                    [this, summary] { open(leadListPage(summary.activity), true); });
            connect(card, &RecruitActivityCard::actionsRequested, this, [this, summary, card] {
                showActions(summary, card->findChild<QWidget *>(QStringLiteral("recruitCardMore")));
            });
            connect(card, &RecruitActivityCard::posterRequested, this, [this, summary] { openPoster(summary); });
            connect(card, &RecruitActivityCard::detailsToggled, this, [this, summary] {
                m_logic->toggleExpanded(summary.activity.id);
                // The rebuild deletes this card, so it waits for the next turn of the event loop,
                // when the card has finished sending its signal. The new card reads its open state
                // from m_logic.
                QTimer::singleShot(0, this, &RecruitActivityListPage::rebuildList);
            });
            return card;
        },
        {}, Qt::AlignTop);
}

// Pushes a page and waits until it is left. With reloadAfter the list is loaded again on return,
// as after leads or promoters. The page passed in belongs to this function, so it is deleted when
// there is no Navigator to take it.
QCoro::Task<void> RecruitActivityListPage::open(Page *page, bool reloadAfter)
{
    Navigator *navigator = Navigator::instance();
    if (!navigator) {
        delete page;
        co_return;
    }
    // Set before the wait, since this page may be destroyed while the other is open. After the
    // wait only self may be used to reach it.
    QPointer<RecruitActivityListPage> self(this);
    const QVariant result = co_await navigator->pushPageForResult(page);
    Q_UNUSED(result);
    if (reloadAfter && self && !self->isClosed())
        self->reload();
}

// An empty activity opens the editor for a new one. It is taken by value because the coroutine
// outlives its caller's variables. The Navigator is checked before the page is made, so there is
// nothing to delete on the early return.
QCoro::Task<void> RecruitActivityListPage::openEditor(std::optional<RecruitActivity> activity)
{
    Navigator *navigator = Navigator::instance();
    if (!navigator)
        co_return;
    QPointer<RecruitActivityListPage> self(this);
    // Only a saved or published activity changes the list.
    const QVariant result = co_await navigator->pushPageForResult(editorPage(activity));
    // An empty result converts to false, so a page left without a result causes no reload.
    if (result.toBool() && self && !self->isClosed())
        self->reload();
}

// Shows the menu, waits for one key and then runs the matching coroutine. The parameters are
// copies or guarded pointers because the card and its button may be gone by the time a choice is
// made.
QCoro::Task<void> RecruitActivityListPage::showActions(RecruitActivitySummary summary, QPointer<QWidget> button)
{
    QPointer<RecruitActivityListPage> self(this);
    const qint64 status = summary.activity.status;
    const AppThemeColors &c = AppThemeColors::current();
    struct Tile {
        QString key;
        QString text;
        QString icon;
        bool shown;
        bool danger;
    };
    // The status decides which entries appear: a draft gets three (edit, leads, poster), a
    // recruiting activity all six, and any other status four, with promoters but without ending or
    // taking down.
    const Tile tiles[] = {
        {QStringLiteral("edit"), QStringLiteral("编辑活动"), QStringLiteral("palette"), true, false},
        {QStringLiteral("leads"), QStringLiteral("查看线索"), QStringLiteral("person_search"), true, false},
        {QStringLiteral("promoters"), QStringLiteral("推广员"), QStringLiteral("account"), status != RecruitValues::draft, false},
        {QStringLiteral("poster"), RecruitActivityListLogic::posterLabel(status), QStringLiteral("picture"), true, false},
        {QStringLiteral("end"), QStringLiteral("结束报名"), QStringLiteral("event_busy"), status == RecruitValues::recruiting, false},
        {QStringLiteral("offline"), QStringLiteral("下架活动"), QStringLiteral("close"), status == RecruitValues::recruiting, true},
    };
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("recruitActionsMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Shared between the menu's handlers, the timer below and this coroutine, since the menu
    // deletes itself on closing and any of them may be the last to need it.
    auto picked = std::make_shared<AsyncResult<std::optional<QString>>>();
    for (const Tile &tile : tiles) {
        if (!tile.shown)
            continue;
        const QColor ink = tile.danger ? c.danger : c.textSub;
        QAction *action = menu->addAction(QIcon(SvgIcon::pixmap(recruitIconPath(tile.icon), QSize(20, 20), 2.0, ink)),
                                          tile.text);
        action->setObjectName(QStringLiteral("recruitAction_") + tile.key);
        const QString key = tile.key;
        connect(action, &QAction::triggered, menu, [picked, menu, key] {
            picked->set(key);
            menu->close();
        });
    }
    // Closed without a choice: the choice, if any, was set before the menu hid.
    connect(menu, &QMenu::aboutToHide, menu, [picked] {
        // The empty value ends the wait when the menu is dismissed. The zero delay puts it after
        // the triggered handler of the same click, so a chosen key is set first even if the menu
        // hides before that handler runs. The timer holds its own share of picked and doesn't
        // touch the menu.
        QTimer::singleShot(0, [picked] { picked->set(std::nullopt); });
    });
    // The button's bottom right corner on the screen, or the cursor if the button is gone. For a
    // 32 by 32 button at (900, 200) that is (932, 232), and a menu 180 wide then opens at (752,
    // 232).
    const QPoint at = button ? button->mapToGlobal(QPoint(button->width(), button->height()))
                             : QCursor::pos();
    // Right-aligned under the button, as the button sits at the card's right edge.
    menu->popup(at - QPoint(menu->sizeHint().width(), 0));
    const std::optional<QString> chosen = co_await picked->wait();
    // From here on the page is reached through self, so a page destroyed or closed while the menu
    // was open ends the action, as does a menu closed without a choice.
    if (!self || self->isClosed() || !chosen)
        co_return;
    const QString key = *chosen;
    if (key == QLatin1String("edit"))
        {
        co_await self->openEditor(summary.activity);
    }
    else if (key == QLatin1String("leads"))
        {
        Page *leads = leadListPage(summary.activity);
        co_await self->open(leads, true);
    }
    else if (key == QLatin1String("promoters"))
        {
        Page *promoters = promoterPage(summary.activity);
        co_await self->open(promoters, true);
    }
    else if (key == QLatin1String("poster"))
        co_await self->openPoster(std::move(summary));
    else if (key == QLatin1String("end"))
        co_await self->changeStatus(std::move(summary), RecruitValues::ended);
    else if (key == QLatin1String("offline"))
        co_await self->changeStatus(std::move(summary), RecruitValues::offline);
}

// Opens the poster directly when the activity is recruiting or ended and already has a code image.
// In all other cases, such as a draft or an empty code address, it publishes first and shows the
// poster from the server's answer. Only that second path reloads the list on return.
QCoro::Task<void> RecruitActivityListPage::openPoster(RecruitActivitySummary summary)
{
    const qint64 status = summary.activity.status;
    // The share data may be absent, so it is tested before the address is read.
    const bool hasCode = summary.share && !summary.share->qrCodeUrl.isEmpty();
    if ((status == RecruitValues::recruiting || status == RecruitValues::ended) && hasCode) {
        Page *poster = posterPage(summary);
        co_await open(poster, false);
        co_return;
    }
    QPointer<RecruitActivityListPage> self(this);
    if (LoadingOverlay *overlay = LoadingOverlay::find())
        overlay->showLoading(QStringLiteral("发布并生成小程序码..."));
    std::optional<RecruitActivitySummary> published;
    std::exception_ptr failure;
    try {
        QString id = summary.activity.id;
        published = co_await RecruitApiService::instance().publishActivity(std::move(id));
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached on success and failure alike, because the exception was stored instead of being
    // handled in the catch block. It comes before any test of the page, so the overlay goes away
    // even if the page was closed during the call.
    LoadingOverlay::dismissShown();
    if (!published) {
        RecruitActionFailure::report(failure, RecruitActionFailure::loadFallback);
        co_return;
    }
    if (!self || self->isClosed())
        co_return;
    // Uses the summary returned by publishing, not the one passed in, which may have had no code.
    Page *poster = posterPage(*published);
    co_await self->open(poster, true);
}

// Asks for confirmation, changes the status on the server and reloads. Callers pass ended or
// offline; the texts treat anything but ended as taking down. The page is needed only for the
// final reload, so a confirmed change still goes through and reports its outcome if the page is
// closed meanwhile.
QCoro::Task<void> RecruitActivityListPage::changeStatus(RecruitActivitySummary summary, qint64 status)
{
    // The verb is used three times: 结束 gives the title 结束活动, the button 结束 and the success text
    // 活动已结束.
    const QString verb = status == RecruitValues::ended ? QStringLiteral("结束") : QStringLiteral("下架");
    AppDialogRequest request;
    request.title = verb + QStringLiteral("活动");
    request.content = status == RecruitValues::ended ? QStringLiteral("结束后，扫码仍能查看活动，但不能继续预约。")
                                                     : QStringLiteral("下架后，已分享的二维码将暂时无法查看活动。");
    request.type = status == RecruitValues::offline ? AppDialogType::danger : AppDialogType::confirm;
    request.cancelText = QStringLiteral("取消");
    request.confirmText = verb;
    QPointer<RecruitActivityListPage> self(this);
    const std::optional<bool> answer = co_await AppDialog::show(std::move(request));
    // No answer and a refusal both stop here, before anything is sent.
    if (!answer || !*answer)
        co_return;
    bool done = false;
    std::exception_ptr failure;
    try {
        QString id = summary.activity.id;
        co_await RecruitApiService::instance().changeActivityStatus(std::move(id), status);
        done = true;
    } catch (...) {
        failure = std::current_exception();
    }
    // The failure is reported and the list is left as it was, without a reload.
    if (!done) {
        RecruitActionFailure::report(failure, RecruitActionFailure::loadFallback);
        co_return;
    }
    if (LoadingOverlay *overlay = LoadingOverlay::find())
        overlay->showSuccess(QStringLiteral("活动已") + verb);
    if (self && !self->isClosed())
        co_await self->m_logic->load();
}
#include "moc_recruit_activity_list_page.cpp"
