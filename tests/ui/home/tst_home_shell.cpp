/*
 * Drives a HomePage through resizes, clicks, key presses, bus events and lifecycle changes, then
 * reads back which tab is current, how the navigation looks and which tab pages exist. Each case
 * gets its own page and storage, while the event bus, the lifecycle object and the clock live on
 * from one case to the next. Tabs go by index, 0 to 3, and a new page starts on tab 0, so an
 * expected 0 often means that nothing was switched. One case leaves the page aside and tries the
 * focus ring on a lone TapArea.
 */
#include "test_registry.h"
#include "core/app/app_lifecycle.h"
#include "core/app/clock.h"
#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/service/new_lesson_date_source.h"
#include "core/service/storage_service.h"
#include "core/service/user_state_service.h"
#include "memory_secure_store.h"
#include "test_env.h"
#include "ui/home/home_navigation.h"
#include "ui/home/home_page.h"
#include "ui/lesson_table/lesson_table_page.h"
#include "ui/mine/mine_stat_tiles.h"
#include "ui/mine/new_mine_page.h"
#include "ui/widgets/tap_area.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

using TestEnv::await;

class TestHomeShell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // the tab or the token an earlier one left.
    void init()
    {
        // Storage comes first because UserStateService is built on a reference to it, and both
        // stand before the page is made.
        storage = TestEnv::putFreshStorage();
        ServiceLocator::instance().put(std::make_shared<UserStateService>(*storage, clock));
        home = std::make_unique<HomePage>(clock);
    }
    void cleanup()
    {
        // The page goes before the locator is emptied, so its destructor still runs with the
        // services registered.
        home.reset();
        ServiceLocator::instance().clear();
    }

    // Pins both sides of the width limit: 900 pixels still gives the rail, 899 gives the bar.
    void railFromNineHundredPixels()
    {
        home->resize(900, 700);
        home->show();
        QVERIFY(home->navigation()->isRail());
        home->resize(899, 700);
        QVERIFY(!home->navigation()->isRail());
        // The bar's place is polled, as the layout may settle only after the resize returns; its
        // lower edge has to meet the page's.
        QTRY_COMPARE(home->navigation()->geometry().bottom(), home->rect().bottom());
    }

    // Follows a tap across two tabs: the click on item 3 opens the mine tab, and the click on its
    // first tile must land on tab 2.
    void theMineTabsStudentTileOpensTheStudentsTab()
    {
        home->resize(1200, 800);
        home->show();
        // The page is asked for before its tab was ever opened, so tabPage() has to hand out a
        // built page here, not null.
        auto *mine = qobject_cast<NewMinePage *>(home->tabPage(3));
        QVERIFY(mine);
        QTest::mouseClick(home->navigation(), Qt::LeftButton, {}, home->navigation()->itemRect(3).center());
        QCOMPARE(home->currentIndex(), 3);
        TapArea *students = mine->statTiles()->tile(0);
        QTest::mouseClick(students, Qt::LeftButton, {}, students->rect().center());
        QCOMPARE(home->currentIndex(), 2);
    }

    // The first frame already shows the rail at the left, full height: the switch from the
    // bar happens within the resize, not one event later.
    void firstFrameIsLaidOut()
    {
        home->resize(1280, 800);
        home->show();
        QVERIFY(home->navigation()->isRail());
        QCOMPARE(home->navigation()->geometry(), QRect(0, 0, 72, 800));
    }

    // Tabs out of sight cost the start nothing: each is built when first opened.
    void hiddenTabsAreBuiltWhenFirstOpened()
    {
        home->resize(1280, 800);
        home->show();
        QVERIFY(QTest::qWaitForWindowExposed(home.get()));
        // Leaves the event loop time to run anything queued at the start, so a tab built a moment
        // late would be caught too.
        QTest::qWait(50);
        QVERIFY(home->findChild<LessonTablePage *>());
        QVERIFY(!home->findChild<NewMinePage *>());
        QTest::mouseClick(home->navigation(), Qt::LeftButton, {}, home->navigation()->itemRect(3).center());
        auto *mine = home->findChild<NewMinePage *>();
        QVERIFY(mine);
        QCOMPARE(home->tabPage(3), mine);
        QVERIFY(mine->isVisible());
    }

    // The page is never shown here and the checks follow the emit directly, so the event has to
    // build tab 3 and make it current before emit() returns.
    void aTabOpenedBeforeItIsBuiltShowsAtOnce()
    {
        EventBus::bus().emit(Events::switchTab, 3);
        auto *mine = home->findChild<NewMinePage *>();
        QVERIFY(mine);
        QCOMPARE(home->findChild<QStackedWidget *>()->currentWidget(), mine);
        QCOMPARE(home->tabPage(3), mine);
        QVERIFY(home->findChild<LessonTablePage *>());
    }

    // Separates the item the keys are on (focusedItem) from the tab that is open (currentIndex):
    // arrows and Tab move the first, Space and Return carry it over to the second. A focusedItem
    // of -1 means no ring is drawn.
    void railTakesTheKeyboard()
    {
        home->resize(1200, 800);
        home->show();
        // Key focus goes only to widgets of the active window, so without this hasFocus() could
        // stay false.
        QApplication::setActiveWindow(home.get());
        HomeNavigation *nav = home->navigation();
        QVERIFY(nav->focusPolicy() & Qt::TabFocus);
        QVERIFY(!(nav->focusPolicy() & Qt::ClickFocus)); // a click leaves the focus where it was
        nav->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(nav->hasFocus());
        QCOMPARE(nav->focusedItem(), 0);
        QTest::keyClick(nav, Qt::Key_Tab);
        QCOMPARE(nav->focusedItem(), 1);
        QTest::keyClick(nav, Qt::Key_Down);
        QCOMPARE(nav->focusedItem(), 2);
        QCOMPARE(home->currentIndex(), 0); // moving is not choosing
        QTest::keyClick(nav, Qt::Key_Space);
        QCOMPARE(home->currentIndex(), 2);
        // From item 2, Up goes back to 1 and Return opens it, so both choosing keys are covered.
        QTest::keyClick(nav, Qt::Key_Up);
        QTest::keyClick(nav, Qt::Key_Return);
        QCOMPARE(home->currentIndex(), 1);
        QTest::mouseMove(nav, nav->itemRect(3).center());
        QTRY_COMPARE(nav->hoveredItem(), 3);

        // Focus given back by a closing sheet shows no ring until the keyboard moves it.
        home->setFocus();
        nav->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(nav->hasFocus());
        QCOMPARE(nav->focusedItem(), -1);
        QTest::keyClick(nav, Qt::Key_Down);
        QVERIFY(nav->focusedItem() >= 0);

        // A click after Tab hands over to the mouse: the ring goes until the next key.
        const int shown = home->currentIndex();
        // Clicks the tab that is already open, so only the ring can change, not the tab.
        QTest::mouseClick(nav, Qt::LeftButton, {}, nav->itemRect(shown).center());
        QVERIFY(nav->hasFocus());
        QCOMPARE(nav->focusedItem(), -1);
        QTest::keyClick(nav, Qt::Key_Down);
        QVERIFY(nav->focusedItem() >= 0);

        // A click on another tab moves the keys there, and a key the rail does not take
        // (Escape) brings no ring back onto the tab the keyboard last left.
        QTest::mouseClick(nav, Qt::LeftButton, {}, nav->itemRect(1).center());
        QCOMPARE(home->currentIndex(), 1);
        QTest::keyClick(nav, Qt::Key_Escape);
        QCOMPARE(nav->focusedItem(), -1);
        QTest::keyClick(nav, Qt::Key_Down);
        // Counted from the clicked tab: Down from 1 gives 2. Going on from the item the keys last
        // held could end elsewhere.
        QCOMPARE(nav->focusedItem(), 2);
    }

    // A drawn button: Tab shows its ring, a click takes it away until the next key.
    void tapAreaRingFollowsTheKeyboard()
    {
        QWidget window;
        // Created before the area, which puts it ahead in the tab order, so one Tab press leads
        // from here to the area.
        auto *before = new QLineEdit(&window);
        auto *area = new TapArea(&window);
        area->setGeometry(0, 40, 80, 40);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        QTRY_VERIFY(area->hasFocus());
        QVERIFY(area->showsFocusRing());
        QTest::mouseClick(area, Qt::LeftButton, {}, area->rect().center());
        QVERIFY(area->hasFocus());
        QVERIFY(!area->showsFocusRing());
        // The focus never left the area, so the key press alone has to bring the ring back.
        QTest::keyClick(area, Qt::Key_Space);
        QVERIFY(area->showsFocusRing());
    }

    // Leaving a tab must hide its page, not destroy it, or what the tutor typed there would be
    // lost.
    void tappingTabsSwitchesAndKeepsEachTabAlive()
    {
        home->resize(1200, 800);
        home->show();
        QWidget *students = home->tabPage(2);
        // A field added from outside serves as the marker: it is a child of the page, so it and
        // its text last only as long as that very page does.
        auto *search = new QLineEdit(students);
        search->setText(QStringLiteral("王"));
        HomeNavigation *nav = home->navigation();
        QTest::mouseClick(nav, Qt::LeftButton, {}, nav->itemRect(2).center());
        QCOMPARE(home->currentIndex(), 2);
        QTest::mouseClick(nav, Qt::LeftButton, {}, nav->itemRect(0).center());
        QCOMPARE(home->currentIndex(), 0);
        QTest::mouseClick(nav, Qt::LeftButton, {}, nav->itemRect(2).center());
        QCOMPARE(home->tabPage(2), students);
        QCOMPARE(search->text(), QStringLiteral("王"));
    }

    // Only an integer that names a tab may switch. 4 is one past the last index, and the text "1"
    // would convert to a valid 1, so that row fails if the payload's type is not looked at.
    void switchTabEvent_data()
    {
        QTest::addColumn<QVariant>("payload");
        QTest::addColumn<int>("expected");
        QTest::newRow("statistics") << QVariant(1) << 1;
        QTest::newRow("four") << QVariant(4) << 0;
        QTest::newRow("negative") << QVariant(-1) << 0;
        QTest::newRow("text") << QVariant(QStringLiteral("1")) << 0;
        QTest::newRow("none") << QVariant() << 0;
    }
    void switchTabEvent()
    {
        QFETCH(QVariant, payload);
        QFETCH(int, expected);
        EventBus::bus().emit(Events::switchTab, payload);
        QCOMPARE(home->currentIndex(), expected);
        // The navigation keeps an index of its own, which must follow the page's, also when the
        // payload is refused.
        QCOMPARE(home->navigation()->currentIndex(), expected);
    }

    // The bus outlives the page, so a listener left behind would be called for a page that is
    // gone; removing too much would silence the others, and the count would stay 0.
    void closingRemovesOnlyItsListener()
    {
        int others = 0;
        const auto id = EventBus::bus().on(Events::switchTab, [&](const QVariant &) { ++others; });
        home.reset();
        EventBus::bus().emit(Events::switchTab, 1);
        QCOMPARE(others, 1);
        EventBus::bus().off(Events::switchTab, id);
    }

    // The limit is 60 seconds away, inclusive. The signed-out row stays away for 600, so only the
    // missing token can hold the refresh back.
    void resumeRefresh_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("awaySeconds");
        QTest::addColumn<bool>("refresh");
        QTest::newRow("59 s") << true << 59 << false;
        QTest::newRow("60 s") << true << 60 << true;
        QTest::newRow("signed out") << false << 600 << false;
    }
    void resumeRefresh()
    {
        QFETCH(bool, signedIn);
        QFETCH(int, awaySeconds);
        QFETCH(bool, refresh);
        if (signedIn)
            await(storage->setString(FramePrefs::userToken, QStringLiteral("token")));
        // A lesson is put in the cache first, so an empty list at the end can only come from the
        // refresh.
        auto *lessons = ServiceLocator::instance().put(std::make_shared<NewLessonDateSource>());
        auto cached = std::make_shared<NewLessonEntity>();
        cached->startTime = clock.now();
        cached->endTime = clock.now().addSecs(3600);
        lessons->addLesson(cached);
        QSignalSpy due(home.get(), &HomePage::timetableRefreshDue);
        // Focus loss counts as leaving; only the first of a row of such states counts.
        AppLifecycle::instance().notify(AppLifecycleState::inactive);
        clock.advance(10'000);
        AppLifecycle::instance().notify(AppLifecycleState::hidden);
        // Brings the whole absence to awaySeconds: for 60, 10 s before hidden and 50 s after.
        // Counting from hidden would give 50 and miss the refresh.
        clock.advance(awaySeconds * 1000LL - 10'000);
        AppLifecycle::instance().notify(AppLifecycleState::resumed);
        QCOMPARE(due.count(), refresh ? 1 : 0);
        // The refresh empties the cache before it loads again.
        QCOMPARE(lessons->lessons().isEmpty(), refresh);
    }

private:
    // Milliseconds, moved only by advance(). init() does not set it back, so cases work from
    // clock.now(), not from this start value.
    FixedClock clock{1'800'000'000'000LL};
    std::shared_ptr<StorageService> storage;
    std::unique_ptr<HomePage> home;
};

KESTROVA_TEST_MAIN(TestHomeShell)
#include "tst_home_shell.moc"
