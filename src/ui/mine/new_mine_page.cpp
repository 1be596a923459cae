/*
 * Builds the tab from a header with the account and three figures, a recruiting card and two menu
 * cards, all fed by one MineLogic. The logic is taken from the service locator, or created and
 * registered here if there is none. It announces changes by an id, and refresh() copies the values
 * behind that id into the widgets. Most taps go to the logic, while some open a route or push a
 * page directly. Widgets must exist before the first restyle and refresh, and the destructor cuts
 * the link to the logic before closing one it owns.
 */
#include "ui/mine/new_mine_page.h"

#include "core/app/clock.h"
#include "core/app/flavor.h"
#include "core/app/route_navigator.h"
#include "core/app/service_locator.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/l10n/app_localizations.h"
#include "core/util/report_point_utils.h"
#include "ui/member/member_tag_manager.h"
#include "ui/mine/about_us_page.h"
#include "ui/mine/mine_logic.h"
#include "ui/mine/mine_menu_card.h"
#include "ui/mine/mine_profile_row.h"
#include "ui/mine/mine_recruit_card.h"
#include "ui/mine/mine_stat_tiles.h"
#include "ui/recruit/recruit_home_page.h"
#include "ui/routers/navigator.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/bar_surface.h"
#include "ui/widgets/svg_icon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int newMinePageEdge = 16;

// The content centred and at most the page's column wide.
QWidget *centred(QWidget *content, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    content->setParent(row);
    content->setMaximumWidth(NewMinePage::contentMaxWidth);
    // Only the content has a stretch, so it takes the full width up to its maximum and the spacers
    // share the rest: in a row 1000 px wide it gets 720, with 140 on either side.
    layout->addStretch(0);
    layout->addWidget(content, 1);
    layout->addStretch(0);
    return row;
}

// Does nothing when no RouteNavigator is registered.
void openRoute(const QString &route, QVariantMap args = {})
{
    if (auto *navigator = locate<RouteNavigator>())
        navigator->push(route, std::move(args));
}
} // namespace

NewMinePage::NewMinePage(const Clock &clock, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("newMinePage"));
    auto &locator = ServiceLocator::instance();
    // m_logic is the pointer used everywhere. m_ownedLogic is set only when the logic was created
    // here, and later decides whether this page also starts and closes it.
    m_logic = locator.find<MineLogic>();
    if (!m_logic) {
        m_ownedLogic = std::make_shared<MineLogic>(clock);
        m_logic = locator.put<MineLogic>(m_ownedLogic);
    }

    const auto texts = L();
    m_bar = new AppBar(texts->navMine(), this);
    m_bar->backButton()->setVisible(false);
    // The hidden back button keeps its space, so the bar is laid out as if it were visible.
    QSizePolicy keepRoom = m_bar->backButton()->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    m_bar->backButton()->setSizePolicy(keepRoom);
    m_settings = new QPushButton(m_bar);
    m_settings->setObjectName(QStringLiteral("mine_settings"));
    m_settings->setProperty("role", QStringLiteral("text"));
    m_settings->setAccessibleName(texts->settingTitle());
    m_settings->setToolTip(texts->settingTitle());
    m_settings->setIconSize(QSize(22, 22));
    m_settings->setFixedSize(44, 44);
    m_settings->setCursor(Qt::PointingHandCursor);
    m_bar->addAction(m_settings);
    connect(m_settings, &QPushButton::clicked, m_logic, [this] { m_logic->toSettingPage(); });

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("mine_scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Neither the viewport nor the content paints a ground of its own, so the one behind them
    // shows through.
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(0);
    column->addWidget(buildHeader(content));
    column->addSpacing(16);
    m_recruit = new MineRecruitCard;
    auto *recruitBox = new QWidget;
    auto *recruitLayout = new QVBoxLayout(recruitBox);
    recruitLayout->setContentsMargins(newMinePageEdge - 6, 0, newMinePageEdge - 6, 0);
    recruitLayout->addWidget(m_recruit);
    column->addWidget(centred(recruitBox, content));
    column->addSpacing(10);
    column->addWidget(centred(buildMenus(content), content));
    // Takes up spare height in a tall window, so the cards stay at the top.
    column->addStretch(1);
    scroll->setWidget(content);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(scroll, 1);

    connect(m_profile, &TapArea::clicked, this, &NewMinePage::onProfileTap);
    connect(m_stats, &MineStatTiles::tapped, this, &NewMinePage::onStatTap);
    connect(m_recruit, &TapArea::clicked, m_logic, [this] {
        // The click is reported before the logic acts on it.
        ReportPointUtils::onEvent(QStringLiteral("recruit_tool_entry_click"),
                                  {{QStringLiteral("source"), QStringLiteral("mine")}});
        m_logic->handleMenuClick(QStringLiteral("recruit"));
    });
    connect(m_logic, &MineLogic::refreshRequested, this, &NewMinePage::refresh);
    connect(m_logic, &MineLogic::recruitHomeRequested, this, [] {
        if (Navigator *navigator = Navigator::instance())
            navigator->pushPage(new RecruitHomePage);
    });
    connect(m_logic, &MineLogic::aboutUsRequested, this, [this] {
        if (Navigator *navigator = Navigator::instance())
            navigator->pushPage(new AboutUsPage(m_logic->clock()));
    });

    restyle();
    // Started only after the signals are connected, so what onInit() announces reaches this page.
    // A logic found in the locator is not started a second time.
    if (m_ownedLogic)
        m_logic->onInit();
    // Fills the widgets with what the logic holds now. One that was already registered may have
    // announced its values before this page was listening.
    refresh(MineLogic::profileId);
    refresh(MineLogic::statsId);
    refresh(MineLogic::bookingId);
}

NewMinePage::~NewMinePage()
{
    // Releasing the controller closes the account pages over this tab, which shows it again
    // on its way out: it must not reach the controller then, nor the controller this page.
    disconnect(m_logic, nullptr, this, nullptr);
    // While this destructor runs, show and hide events still arrive at this class; their null
    // check then skips the logic.
    m_logic = nullptr;
    // The controller lives as long as the tab that registered it.
    if (m_ownedLogic) {
        m_ownedLogic->onClose();
        auto &locator = ServiceLocator::instance();
        // Another MineLogic may hold the place by now, and that one must stay registered.
        if (locator.find<MineLogic>() == m_ownedLogic.get())
            locator.remove<MineLogic>();
    }
}

// Sets m_profile and m_stats, so it has to run before the constructor connects their signals. The
// band spans the whole width and only its content is held to the column.
QWidget *NewMinePage::buildHeader(QWidget *parent)
{
    auto *band = new BarSurface(parent);
    band->setObjectName(QStringLiteral("mine_header"));
    auto *inner = new QWidget;
    auto *layout = new QVBoxLayout(inner);
    layout->setContentsMargins(newMinePageEdge - 4, 12, newMinePageEdge, 16);
    layout->setSpacing(12);
    m_profile = new MineProfileRow(inner);
    layout->addWidget(m_profile);
    const auto texts = L();
    // The order of the labels is a contract: refreshStats() passes its figures in the same order,
    // and onStatTap() takes index 0 as students, 1 as hours and 2 as income.
    m_stats = new MineStatTiles({texts->navMember(), texts->mineMonthlyHours(), texts->mineMonthlyIncome()}, inner);
    auto *statsBox = new QWidget(inner);
    auto *statsLayout = new QVBoxLayout(statsBox);
    // Adds 4 px to the header's left margin of 12, so the tiles start at the 16 px page edge while
    // the profile row starts 4 px further out.
    statsLayout->setContentsMargins(4, 0, 0, 0);
    statsLayout->addWidget(m_stats);
    layout->addWidget(statsBox);
    auto *bandLayout = new QVBoxLayout(band);
    bandLayout->setContentsMargins(0, 0, 0, 0);
    bandLayout->addWidget(centred(inner, band));
    return band;
}

// Sets m_bookingRow, which refresh() uses without a check, so it must run before the first
// refresh.
QWidget *NewMinePage::buildMenus(QWidget *parent)
{
    const auto texts = L();
    auto *menus = new QWidget(parent);
    auto *layout = new QVBoxLayout(menus);
    layout->setContentsMargins(newMinePageEdge, 6, newMinePageEdge, 0);
    layout->setSpacing(16);

    // Makes a click handler for one menu key. The key is copied into the handler, which outlives
    // this function.
    const auto menuClick = [this](const QString &key) {
        return [this, key] { m_logic->handleMenuClick(key); };
    };
    const QList<MineMenuRow::Config> business{
        {QStringLiteral("mine_booking"), QStringLiteral(":/mine/images/calendar_check.svg"), texts->mineBooking(),
         {}, true, MineMenuRow::Tone::primary, menuClick(QStringLiteral("booking"))},
        {QStringLiteral("mine_student_tags"), QStringLiteral(":/mine/images/tag.svg"), texts->mineStudentTags(),
         {}, false, MineMenuRow::Tone::primary, [] {
             // The library changes in place; the result is the student form's business.
             if (Navigator *navigator = Navigator::instance())
                 navigator->pushPage(new MemberTagManager);
         }}};
    auto *businessCard = new MineMenuCard(business, menus);
    businessCard->setObjectName(QStringLiteral("mine_business_menu"));
    // The booking row is found by position and must stay first in the list above, or the badge
    // lands on another row.
    m_bookingRow = businessCard->rows().first();
    layout->addWidget(businessCard);

    QList<MineMenuRow::Config> general;
    // Sharing is offered in the China flavor only and then comes first in the card.
    if (Flavor::isChina())
        general.append(MineMenuRow::Config{QStringLiteral("mine_share"), QStringLiteral(":/mine/images/share.svg"), texts->mineShare(),
                        {}, false, MineMenuRow::Tone::muted, menuClick(QStringLiteral("share"))});
    general.append(MineMenuRow::Config{QStringLiteral("mine_feedback"), QStringLiteral(":/mine/images/message.svg"),
                    texts->mineFeedback(), {}, false, MineMenuRow::Tone::muted, menuClick(QStringLiteral("feedback"))});
    general.append(MineMenuRow::Config{QStringLiteral("mine_about"), QStringLiteral(":/mine/images/info.svg"), texts->mineAboutUs(),
                    {}, false, MineMenuRow::Tone::muted, menuClick(QStringLiteral("aboutUs"))});
    general.append(MineMenuRow::Config{QStringLiteral("mine_rate"), QStringLiteral(":/mine/images/thumb_up.svg"), texts->mineRateApp(),
                    {}, false, MineMenuRow::Tone::muted, menuClick(QStringLiteral("like"))});
    auto *generalCard = new MineMenuCard(general, menus);
    generalCard->setObjectName(QStringLiteral("mine_general_menu"));
    layout->addWidget(generalCard);
    return menus;
}

// The cap starts at 100, so 99 is still shown in full. Zero and negative counts give an empty
// string.
QString NewMinePage::bookingBadge(int count)
{
    if (count < 1)
        return {};
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}

// Updates just the part named by the id; an id that matches none of the three is ignored.
void NewMinePage::refresh(const QString &id)
{
    if (id == MineLogic::profileId)
        refreshProfile();
    else if (id == MineLogic::statsId)
        refreshStats();
    else if (id == MineLogic::bookingId)
        m_bookingRow->setBadge(bookingBadge(m_logic->pendingBookingCount()));
}

void NewMinePage::refreshProfile()
{
    m_profile->setAccount(m_logic->nickname(), m_logic->avatarUrl(), m_logic->loggedIn());
}

// Each figure is optional and is judged on its own, so a known student count is shown even while
// hours and income are missing.
void NewMinePage::refreshStats()
{
    const QString currency = Flavor::isGlobal() ? QStringLiteral("US$") : QStringLiteral("¥");
    // A figure not known yet (or that failed) is a dash, never 0.
    const QString unknown = QStringLiteral("--");
    const std::optional<int> students = m_logic->studentCount();
    const std::optional<double> hours = m_logic->monthHours();
    const std::optional<double> income = m_logic->monthIncome();
    const bool monthUpdating = m_logic->monthUpdating();
    // A figure is marked as updating only if it has a value to show. With 12 students and no hours
    // yet, the tiles read "12" and "--", and the dash is not marked even while the month is
    // loading. Hours and income share one updating flag.
    m_stats->setFigures({students ? QString::number(*students) : unknown,
                         hours ? MineStatTiles::formatFigure(*hours) : unknown,
                         income ? currency + MineStatTiles::formatFigure(*income) : unknown},
                        {students && m_logic->studentCountUpdating(), hours && monthUpdating,
                         income && monthUpdating});
}

void NewMinePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_logic)
        m_logic->onShown();
}

void NewMinePage::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_logic)
        m_logic->onHidden();
}

void NewMinePage::onProfileTap()
{
    if (m_logic->loggedIn())
        openRoute(QStringLiteral("/userInfoPage"));
    else
        m_logic->login();
}

// Index 0 switches to another tab and needs no account; 1 opens the lesson hours and any other
// index the income list.
void NewMinePage::onStatTap(int index)
{
    if (index == 0) {
        EventBus::bus().emit(Events::switchTab, 2);
        return;
    }
    // The month's lists belong to an account: signed out a tap asks for the sign-in first.
    if (!m_logic->loggedIn()) {
        m_logic->login();
        return;
    }
    // The month around the tap, as local date-times: the 1st 00:00:00 to the last day 23:59:59.
    const QDate today = m_logic->clock().now().date();
    const QDate first(today.year(), today.month(), 1);
    const QDateTime start(first, QTime(0, 0));
    // One month on and one day back finds the last day for any month length: from 1 February 2024
    // to 1 March and back to the 29th. December passes through 1 January and ends on the 31st.
    const QDateTime end(first.addMonths(1).addDays(-1), QTime(23, 59, 59));
    if (index == 1) {
        openRoute(QStringLiteral("/statisticsLessonHourList"),
                  {{QStringLiteral("startDatetime"), start}, {QStringLiteral("endDatetime"), end}});
        return;
    }
    // The subtitle is made from the same date as the range, so the two name the same month.
    const auto texts = L();
    openRoute(QStringLiteral("/statisticsLessonPriceList"),
              {{QStringLiteral("title"), texts->mineIncomeTitle()},
               {QStringLiteral("subTitle"), texts->mineYearMonth(today.year(), today.month())},
               {QStringLiteral("type"), 0},
               {QStringLiteral("startDateTime"), start},
               {QStringLiteral("endDateTime"), end}});
}

// Restyles on a style change as well as on a new palette.
void NewMinePage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        restyle();
}

// The gear is a pixmap drawn in the text colour and does not follow the theme by itself. It is
// rendered for the device pixel ratio to stay sharp on dense screens.
void NewMinePage::restyle()
{
    const AppThemeColors &c = AppThemeColors::of(this);
    m_settings->setIcon(QIcon(SvgIcon::pixmap(QStringLiteral(":/mine/images/gear.svg"), QSize(22, 22),
                                              devicePixelRatioF(), c.textPrimary)));
}
#include "moc_new_mine_page.cpp"
