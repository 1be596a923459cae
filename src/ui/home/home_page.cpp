/*
 * Builds the main screen from a navigation strip and a stack of four tabs, and keeps both on the
 * index held in m_currentIndex. A new index comes either from a tap, through changePage, or from
 * the switchTab event, through onSwitchTab, which checks the payload first. The first paint of the
 * navigation starts the server work, once. Each resize picks between the rail and the bottom bar,
 * and app state changes can ask for a fresh timetable.
 */
#include "ui/home/home_page.h"

#include "core/http/unsettled_writes.h"
#include "core/app/clock.h"
#include "core/app/flavor.h"
#include "core/app/service_locator.h"
#include "core/eventbus/event_names.h"
#include "core/l10n/app_localizations.h"
#include "core/service/ab_test_service.h"
#include "core/service/app_config.h"
#include "core/service/new_lesson_date_source.h"
#include "core/service/user_state_service.h"
#include "core/util/report_point_utils.h"
#include "ui/home/home_navigation.h"
#include "ui/home/home_tab_stack.h"
#include "ui/lesson_table/lesson_table_page.h"
#include "ui/member/member_list_page.h"
#include "ui/mine/new_mine_page.h"
#include "ui/statistics/statistics_widget.h"
#include "ui/theme/app_typography.h"
#include "ui/version/upgrade_utils.h"

#include <QBoxLayout>
#include <QLabel>
#include <QTimer>

HomePage::HomePage(const Clock &clock, QWidget *parent)
    : Page(parent)
    , m_clock(clock)
    , m_tabs(nullptr)
    , m_navigation(nullptr)
    , m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this))
{
    setObjectName(QStringLiteral("homePage"));
    const auto texts = L();
    const QList<HomeNavigation::Item> items{{texts->navSchedule(), QStringLiteral("cal")},
                                            {texts->navStatistics(), QStringLiteral("chart")},
                                            {texts->navMember(), QStringLiteral("people")},
                                            {texts->navMine(), QStringLiteral("user")}};
    m_navigation = new HomeNavigation(items, this);
    m_navigation->installEventFilter(this);
    // Only the shown tab is built; the others are built when first opened, so a start pays
    // for none of them.
    m_tabs = new HomeTabStack(tabCount, m_currentIndex,
                              [this](int index, QWidget *parent) { return buildTab(index, parent); },
                              this);

    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_navigation);
    m_layout->addWidget(m_tabs, 1);
    // Needs both children in place, as it moves them about; resizeEvent runs it again for later
    // sizes.
    applyLayout();

    connect(m_navigation, &HomeNavigation::itemTapped, this, &HomePage::changePage);
    m_events.on(Events::switchTab, [this](const QVariant &payload) { onSwitchTab(payload); });
    connect(&AppLifecycle::instance(), &AppLifecycle::stateChanged, this, &HomePage::onLifecycle);
    connect(this, &HomePage::timetableRefreshDue, this, [] {
        if (NewLessonDateSource *lessons = NewLessonDateSource::to())
            lessons->refresh();
    });
}

QWidget *HomePage::tabPage(int index)
{
    return m_tabs->page(index);
}

// The stack calls this for the starting tab while its own constructor still runs, when m_tabs is
// still null, so nothing here may reach for m_tabs.
QWidget *HomePage::buildTab(int index, QWidget *parent)
{
    switch (index) {
    case 0:
        return new LessonTablePage(m_clock, parent);
    case 1:
        return new StatisticsWidget(m_clock, parent);
    case 2:
        return new MemberListPage(MemberListLogic::Mode::manage, {}, std::nullopt, parent);
    // Index 3 in practice, since the stack asks for 0 to 3 only.
    default:
        return new NewMinePage(m_clock, parent);
    }
}

void HomePage::afterFirstFrame()
{
    // Server-driven settings load beside the home screen; nothing waits for them.
    AppConfig::initConfig();
    if (AbTestService *abTest = AbTestService::to())
        abTest->fetchFromServer();
    if (Flavor::isChina())
        UpgradeUtils::checkVersion(/*showDialog=*/true);
    // The account's writes whose answer was lost before the last exit are found out about now.
    UnsettledWrites::instance().resume();
}

bool HomePage::eventFilter(QObject *watched, QEvent *event)
{
    // The rail or the bottom bar is in every frame of this page.
    if (watched == m_navigation && event->type() == QEvent::Paint && !m_firstFrameDone) {
        // Flag and removal together let later paints pass without starting afterFirstFrame again.
        m_firstFrameDone = true;
        m_navigation->removeEventFilter(this);
        // Right after the first frame is out, not before it.
        QTimer::singleShot(0, this, &HomePage::afterFirstFrame);
    }
    // The paint must go on to the navigation: returning true here would swallow it and leave the
    // strip undrawn.
    return Page::eventFilter(watched, event);
}

void HomePage::changePage(int index)
{
    // A tap on the tab already shown is neither reported nor acted on.
    if (index == m_currentIndex)
        return;
    ReportPointUtils::onEvent(QStringLiteral("bottom_navigation"), {{QStringLiteral("index"), index}});
    m_currentIndex = index;
    m_tabs->setShownIndex(index);
    m_navigation->setCurrentIndex(index);
}

void HomePage::onSwitchTab(const QVariant &payload)
{
    // Only whole numbers count. A text payload "2" would convert to 2 below, but is ignored here.
    if (payload.typeId() != QMetaType::Int && payload.typeId() != QMetaType::LongLong)
        return;
    // The range is checked in 64 bits before narrowing: 4294967296 is turned away here, while as
    // an int it would become 0 and open the first tab.
    const qint64 index = payload.toLongLong();
    if (index < 0 || index >= tabCount)
        return;
    // Same steps as changePage, but without the report, which is kept for taps.
    m_currentIndex = int(index);
    m_tabs->setShownIndex(m_currentIndex);
    m_navigation->setCurrentIndex(m_currentIndex);
}

void HomePage::onLifecycle(AppLifecycleState state)
{
    // The timer is given each state before any early return, signed in or not, so it misses no
    // change.
    const std::optional<qint64> away = m_background.onStateChanged(state, m_clock.nowMs());
    // The limit itself does not count: 59 seconds away ends here, 60 goes on to the login check.
    if (!away || *away <= refreshAfterSeconds)
        return;
    auto *users = locate<UserStateService>();
    if (users && users->isLogin())
        Q_EMIT timetableRefreshDue();
}

void HomePage::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    applyLayout();
}

void HomePage::applyLayout()
{
    const bool wide = width() >= wideWindowWidth;
    // Most resizes stay on one side of the limit, such as 1000 to 950, and leave the layout alone.
    // At 899 the bar is due, so a rail is rearranged.
    if (wide == m_navigation->isRail() && m_layout->count() == 2
        && m_layout->direction() == (wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom))
        return;
    m_navigation->setRail(wide);
    // The order in the box decides the side, so both are taken out and added again: the rail goes
    // before the tabs, the bar after them. Removing from a layout neither deletes nor reparents a
    // widget.
    m_layout->removeWidget(m_navigation);
    m_layout->removeWidget(m_tabs);
    m_layout->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (wide) {
        m_layout->addWidget(m_navigation);
        m_layout->addWidget(m_tabs, 1);
    } else {
        m_layout->addWidget(m_tabs, 1);
        m_layout->addWidget(m_navigation);
    }
    // The new arrangement takes effect now, so no frame shows the rail where the bar was.
    m_layout->activate();
}
#include "moc_home_page.cpp"
