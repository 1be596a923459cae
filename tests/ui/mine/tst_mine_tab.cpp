// The mine tab against the test service's account: signed out and signed in, the sign-in
// events, the figures and badge, and where each tile, card and row leads.
#include "test_registry.h"
#include "core/app/clock.h"
#include "core/app/deployment_settings.h"
#include "core/app/flavor.h"
#include "core/app/link_opener.h"
#include "core/app/mine_prefs.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/eventbus/figure_events.h"
#include "core/http/pending_replies.h"
#include "core/l10n/app_localizations.h"
#include "core/service/avatar_cache.h"
#include "core/service/figure_reads.h"
#include "core/service/push_alias_service.h"
#include "core/service/user_state_service.h"
#include "fake_account_api.h"
#include "fake_practice_api.h"
#include "session_fixture.h"
#include "ui/app/main_window.h"
#include "ui/app/placeholder_page.h"
#include "ui/member/member_tag_manager.h"
#include "ui/mine/about_us_page.h"
#include "ui/mine/mine_logic.h"
#include "ui/mine/mine_menu_row.h"
#include "ui/mine/mine_profile_row.h"
#include "ui/mine/mine_recruit_card.h"
#include "ui/mine/mine_stat_tiles.h"
#include "ui/mine/new_mine_page.h"
#include "ui/recruit/recruit_home_page.h"
#include "ui/routers/navigator.h"
#include "ui/widgets/avatar_view.h"

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The global flavour shows amounts in US dollars.
QString money(const char *amount)
{
    // Takes the number already written out, so the expected text does not come from the formatting
    // code under test: "3680.5" becomes "¥3680.5" or "US$3680.5".
    return (Flavor::isGlobal() ? QStringLiteral("US$") : QStringLiteral("¥")) + QLatin1String(amount);
}
// The paths behind the tab's reads: the account, the month's statistics, the booking count for the
// badge and the student list. The tests use them both to script replies and to count requests.
const QString userInfoPath = QStringLiteral("userInfo");
const QString statisticsPath = QStringLiteral("statistics/getStatisticsDataV3");
const QString bookingPath = QStringLiteral("lesson/booking/count");
const QString membersPath = QStringLiteral("member/getMembersV2");

// Always has a device token and binds whatever it is asked to.
class AcceptingPushClient : public PushClient {
public:
    QCoro::Task<std::optional<QString>> deviceToken() override { co_return QStringLiteral("tok-9876"); }
    QCoro::Task<bool> setAlias(QString alias, QString) override
    {
        // Appended for each call, so an alias bound twice would show as a second entry.
        bound << alias;
        co_return true;
    }
    QCoro::Task<bool> removeAlias(QString, QString) override { co_return true; }
    QStringList bound;
};

// A stub route's name and the arguments it was opened with. Arguments that are not a map are kept
// as an empty one.
struct Opened {
    QString route;
    QVariantMap args;
};
} // namespace

// Each case gets its own service, window and navigator from init(), then places the tab on a blank
// home with openTab(), or with openSignedInTab() once signIn() has stored a token. From there
// changes come in through the event bus, clicks or the controller's loads, and are checked against
// the figures, the badge, the overlay and the request log. The routes are stubs noting in opened
// how they were reached, so the real target pages need not be built.
class TestMineTab : public QObject {
    Q_OBJECT

    std::unique_ptr<SessionFixture> f;
    std::unique_ptr<FakeAccountApi> account;
    std::unique_ptr<FakePracticeApi> practice;
    std::unique_ptr<MainWindow> window;
    // Not deleted by the tests; the locator's share of it has a deleter that does nothing.
    Navigator *navigator = nullptr;
    // 18 March 2026, 10:30 local time. The month asked for follows from this clock and not from
    // the day the tests run, which is what lets the March bounds be written out as expected
    // values.
    FixedClock clock{QDateTime(QDate(2026, 3, 18), QTime(10, 30)).toMSecsSinceEpoch()};
    QList<Opened> opened;
    // Null once the page is gone. Some cases delete the page themselves, and the delete in
    // cleanup() then does nothing.
    QPointer<NewMinePage> page;

    void signIn()
    {
        f->setToken(f->api->addSession(QStringLiteral("书房电脑"), QStringLiteral("linux"), 0));
    }
    void openTab()
    {
        // Given the fixed clock, so that "this month" is the same on every run.
        page = new NewMinePage(clock);
        navigator->replaceAll(QStringLiteral("/home"));
        auto *holder = navigator->currentPage();
        auto *layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        // The layout makes the home page the tab's parent, so the tab is hidden and shown along
        // with that page in the stack.
        layout->addWidget(page);
    }
    // Waits until the tab's three loads have been answered.
    void openSignedInTab()
    {
        openTab();
        // The loads end independently, so each is waited for by itself. The values are the fake's
        // account and demo data: 6 students, 6 lesson hours, an income of 3680.5 and 3 pending
        // bookings.
        QTRY_COMPARE(page->profileRow()->displayName(), QStringLiteral("林晓舟"));
        QTRY_COMPARE(figures(), (QStringList{QStringLiteral("6"), QStringLiteral("6"), money("3680.5")}));
        QTRY_COMPARE(page->bookingRow()->badge(), QStringLiteral("3"));
    }
    // In tile order: students, lesson hours of the month, income of the month.
    QStringList figures() const
    {
        QStringList shown;
        for (int i = 0; i < MineStatTiles::tileCount; ++i)
            shown << page->statTiles()->figure(i);
        return shown;
    }
    // Whether each figure shows dimmed as being updated.
    QList<bool> updating() const
    {
        QList<bool> marked;
        for (int i = 0; i < MineStatTiles::tileCount; ++i)
            marked << page->statTiles()->updating(i);
        return marked;
    }
    // Each figure is said as it shows: with its being updated, or as it stands.
    bool saidAsShown() const
    {
        for (int i = 0; i < MineStatTiles::tileCount; ++i) {
            const QString figure = page->statTiles()->figure(i);
            // The expected text depends on the tile's own updating mark, so a tile that looks
            // dimmed but is read out plainly, or the reverse, fails.
            if (page->statTiles()->tile(i)->accessibleDescription()
                != (page->statTiles()->updating(i) ? L()->figureBeingUpdated(figure) : figure))
                return false;
        }
        return true;
    }
    // Looks a child up by object name and type, a menu row unless told otherwise. It gives null
    // when there is none, which the check for the share row relies on.
    template <class T = MineMenuRow>
    T *find(const QString &name) const
    {
        return page->findChild<T *>(name);
    }
    void click(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }
    // Empty for a page without an app bar title, so a wrong page fails a comparison instead of
    // crashing the test.
    QString currentTitle() const
    {
        auto *title = navigator->currentPage()->findChild<QLabel *>(QStringLiteral("appBarTitle"));
        return title ? title->text() : QString();
    }
    QString prefs(const QString &key) const { return f->storage->getString(key); }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<SessionFixture>();
        account = std::make_unique<FakeAccountApi>(*f->service, *f->api);
        practice = std::make_unique<FakePracticeApi>(*f->service, *f->api);
        // The starting values the cases count from, such as the 6 students that become 7.
        practice->data() = FakePracticeApi::demo();
        window = std::make_unique<MainWindow>();
        window->resize(1000, 760);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        RouteTable routes;
        // A blank page on which openTab() lays out the tab.
        routes.add(QStringLiteral("/home"), [](const QVariant &) { return new Page; });
        for (const QString &route : {QStringLiteral("/NewLoginPage"), QStringLiteral("/setting"),
                                     QStringLiteral("/userInfoPage"), QStringLiteral("/FeedbackPage"),
                                     QStringLiteral("/BookingListPage"), QStringLiteral("/statisticsLessonHourList"),
                                     QStringLiteral("/statisticsLessonPriceList")})
            routes.add(route, [this, route](const QVariant &args) {
                opened.append(Opened{route, args.toMap()});
                return new PlaceholderPage(route, args);
            });
        navigator = new Navigator(routes, window->pageStack(), window.get());
        auto &locator = ServiceLocator::instance();
        // The empty deleter keeps the locator from destroying a navigator it does not own.
        locator.put<RouteNavigator>(std::shared_ptr<RouteNavigator>(navigator, [](RouteNavigator *) {}));
        locator.put(std::make_shared<UserStateService>(*f->storage, clock));
        // A member of the test object, which lives across cases, so entries of the case before
        // have to go.
        opened.clear();
        f->service->clearLog();
        // The cache belongs to the process, not to the case: a picture loaded earlier would
        // otherwise appear without a download.
        AvatarCache::instance().clearMemoryForTesting();
    }
    void cleanup()
    {
        // Deleted ahead of the window and the services, so the tab leaves the event bus and the
        // locator while both its controller and the fixture are still usable.
        delete page;
        window.reset();
        auto &locator = ServiceLocator::instance();
        locator.remove<RouteNavigator>();
        locator.remove<UserStateService>();
        // Registered by the push alias case alone; taken out here so that no later case binds an
        // alias.
        locator.remove<PushNotificationService>();
        // The link handlers are static, and those set by a case capture its local variables by
        // reference, so they must not stay in place after it.
        LinkOpener::setHandlerForTesting({});
        LinkOpener::setSchemeHandlerQueryForTesting({});
        practice.reset();
        account.reset();
        f.reset();
    }

    void signedOutAsksTheServiceNothing()
    {
        openTab();
        // Nothing is expected to happen, so there is no condition to wait for; the pause gives a
        // stray request time to reach the log.
        QTest::qWait(50);
        QCOMPARE(page->profileRow()->displayName(), QStringLiteral("注册/登录"));
        // The neutral figure, not a letter of the sign-in text: white at its head's centre.
        AvatarView *avatar = page->profileRow()->avatar();
        QCOMPARE(avatar->initial(), QString());
        const QImage look = avatar->grab().toImage();
        // The point lies a tenth of the avatar's width above its centre, where the figure's head
        // is drawn.
        QCOMPARE(QColor(look.pixel(look.width() / 2, look.height() / 2 - avatar->sizeHint().width() / 10)),
                 QColor(Qt::white));
        // No account, no figures: neither 0 students nor ¥0.
        QCOMPARE(figures(), (QStringList{QStringLiteral("--"), QStringLiteral("--"), QStringLiteral("--")}));
        QCOMPARE(page->bookingRow()->badge(), QString());
        // The whole log is empty, not just the paths listed above.
        QVERIFY(f->service->requests().isEmpty());

        click(page->profileRow());
        QTRY_COMPARE(navigator->currentRoute(), QStringLiteral("/NewLoginPage"));
    }

    // The month's lists need an account: a tap signed out asks for the sign-in and opens no list.
    void aFigureTappedSignedOutAsksForTheSignIn()
    {
        openTab();
        click(page->statTiles()->tile(2));
        QTRY_COMPARE(navigator->currentRoute(), QStringLiteral("/NewLoginPage"));
        // The one entry is the sign-in page itself. A list opened as well would have added a
        // second.
        QCOMPARE(opened.size(), 1);
    }

    // An account without a nickname is the tutor's: the word for a teacher, not the sign-in text.
    void anAccountWithoutANicknameIsNoSignInInvitation()
    {
        signIn();
        // Changed before the tab opens, so the first account reply already lacks the name.
        account->data().account.insert(QStringLiteral("username"), QString());
        openTab();
        QTRY_COMPARE(page->profileRow()->displayName(), L()->commonTeacher());
        // The figures load all the same, which shows the tab treats this account as signed in.
        QTRY_COMPARE(figures().first(), QStringLiteral("6"));
    }

    void signedInShowsTheAccountAndStoresIt()
    {
        // An older address in the store, to prove the account's reply replaces it and does not
        // merely fill a gap.
        TestEnv::await(f->storage->setString(MinePrefs::userAvatar, QStringLiteral("stale")));
        signIn();
        openSignedInTab();
        QTRY_VERIFY(page->profileRow()->avatar()->hasImage());
        QCOMPARE(page->profileRow()->avatar()->initial(), QStringLiteral("林"));
        QCOMPARE(prefs(FramePrefs::userId), QStringLiteral("10001"));
        QCOMPARE(prefs(FramePrefs::userName), QStringLiteral("林晓舟"));
        QCOMPARE(prefs(MinePrefs::userAvatar), account->avatarUrl());
        QCOMPARE(prefs(MinePrefs::mobile), QStringLiteral("13812345678"));
        QCOMPARE(f->storage->getInt(FramePrefs::createDate), 1700000000000);
        QCOMPARE(page->logic()->mobileNumber(), QStringLiteral("13812345678"));

        // This month in local milliseconds: [1 March 00:00, 1 April 00:00).
        const QJsonObject body = f->service->requestsTo(statisticsPath).first().json().toObject();
        QCOMPARE(body.value(QStringLiteral("startDatetime")).toInteger(),
                 QDateTime(QDate(2026, 3, 1), QTime(0, 0)).toMSecsSinceEpoch());
        QCOMPARE(body.value(QStringLiteral("endDatetime")).toInteger(),
                 QDateTime(QDate(2026, 4, 1), QTime(0, 0)).toMSecsSinceEpoch());
        // No overlay for the account: the tab loads quietly.
        QCOMPARE(f->overlay->loadings(), 0);
    }

    void theMonthRollsIntoTheNextYear()
    {
        // In the last minute of December the month is still December, and its end, the first of
        // the next month, falls in the following year.
        const auto [start, end] = FigureReads::monthRange(QDateTime(QDate(2026, 12, 31), QTime(23, 59)));
        QCOMPARE(start, QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
        QCOMPARE(end, QDateTime(QDate(2027, 1, 1), QTime(0, 0)));
    }

    // A stored session is a signed-in tutor whatever the service answers: the name and avatar
    // kept from before, dashes for figures not known, all filled in once the service answers.
    void aFailedAccountReplyKeepsTheStoredTutorAndFillsInLater()
    {
        signIn();
        TestEnv::await(f->storage->setString(FramePrefs::userId, QStringLiteral("10001")));
        TestEnv::await(f->storage->setString(FramePrefs::userName, QStringLiteral("晓舟")));
        TestEnv::await(f->storage->setString(MinePrefs::mobile, QStringLiteral("13812345678")));
        TestEnv::await(f->storage->setString(MinePrefs::userAvatar, QStringLiteral("https://cdn.example.com/a.png")));
        // Remembered so as to show further down that a failed account reply does not sign the
        // tutor out.
        const QString token = f->token();
        // A scripted reply serves one request, so the reload at the end of this case gets the
        // fakes' own answers again.
        f->service->script(userInfoPath, TestService::failure(500, QStringLiteral("服务繁忙")));
        f->service->script(membersPath, TestService::raw(500, "<html>down</html>"));
        // The month's failure comes last, as a slow service's may: the dashes below are the
        // failed reads', not the figures' before any answer.
        TestService::Reply slowFailure = TestService::raw(500, "<html>down</html>");
        slowFailure.hold = true;
        f->service->script(statisticsPath, slowFailure);
        // Both spies are in place before the tab opens, since its loads may end at any time after
        // that.
        QSignalSpy countRead(&FigureReads::instance(), &FigureReads::studentCountRead);
        QSignalSpy monthRead(&FigureReads::instance(), &FigureReads::monthRead);
        openTab();
        // Of the three failures just the account's is told to the user; those of the figures show
        // as dashes.
        QTRY_COMPARE(f->overlay->errors(), QStringList{QStringLiteral("服务繁忙")});
        QTRY_COMPARE(countRead.size(), 1);
        QTRY_COMPARE(f->service->heldCount(statisticsPath), 1);
        // The month's read is still held back at this point, so the signal awaited below can come
        // from no other answer than the failed one.
        QCOMPARE(monthRead.size(), 0);
        f->service->releaseHeld(statisticsPath);
        QTRY_COMPARE(monthRead.size(), 1);
        QVERIFY(page->logic()->quickStatsFailed());
        QVERIFY(page->logic()->loggedIn());
        QCOMPARE(page->profileRow()->displayName(), QStringLiteral("晓舟"));
        // Three dashes from two failed reads: the hours and the income both come from the month's
        // statistics.
        QTRY_COMPARE(figures(), (QStringList{QStringLiteral("--"), QStringLiteral("--"), QStringLiteral("--")}));
        QCOMPARE(f->token(), token);
        QCOMPARE(prefs(MinePrefs::userAvatar), QStringLiteral("https://cdn.example.com/a.png"));
        QCOMPARE(prefs(FramePrefs::userId), QStringLiteral("10001"));
        // Its row opens the account, not the sign-in page.
        QCOMPARE(page->logic()->avatarUrl(), QStringLiteral("https://cdn.example.com/a.png"));

        // Shown again once the service answers, the tab fills in and no error stays.
        page->hide();
        page->show();
        QTRY_COMPARE(page->profileRow()->displayName(), QStringLiteral("林晓舟"));
        QTRY_COMPARE(figures(), (QStringList{QStringLiteral("6"), QStringLiteral("6"), money("3680.5")}));
        // Still the one error from before: the second round added none.
        QCOMPARE(f->overlay->errors(), QStringList{QStringLiteral("服务繁忙")});
    }

    void signInEventsReloadAndSignOutEventsClear()
    {
        signIn();
        openSignedInTab();
        // Both events must clear the tab alike. Each round signs in again at its end, so the
        // second starts from a filled tab as well.
        for (const QString &event : {Events::onLogout, Events::onCancel}) {
            EventBus::bus().emit(event);
            // Compared without waiting, so the clearing has to happen within the emit itself.
            QCOMPARE(page->profileRow()->displayName(), QStringLiteral("注册/登录"));
            QCOMPARE(figures(), (QStringList{QStringLiteral("--"), QStringLiteral("--"), QStringLiteral("--")}));
            QCOMPARE(page->bookingRow()->badge(), QString());

            f->service->clearLog();
            // Differs from the 3 shown before, so the badge proves a fresh read and not a
            // remembered count.
            practice->data().pendingBookings = 4;
            EventBus::bus().emit(Events::onLogin);
            QTRY_COMPARE(page->profileRow()->displayName(), QStringLiteral("林晓舟"));
            QTRY_COMPARE(page->bookingRow()->badge(), QStringLiteral("4"));
            QTRY_COMPARE(figures().first(), QStringLiteral("6"));
            // One request per path for one sign-in: the account's reply must not set off a second
            // round of reads.
            QTRY_COMPARE(f->service->countOf(userInfoPath), 1);
            QTRY_COMPARE(f->service->countOf(membersPath), 1);
            QTRY_COMPARE(f->service->countOf(statisticsPath), 1);
        }

        practice->data().pendingBookings = 120;
        // Reloads the badge alone on request; 120 lies above the largest count written out.
        EventBus::bus().emit(Events::refreshBookingCount);
        QTRY_COMPARE(page->bookingRow()->badge(), QStringLiteral("99+"));
    }

    void closingRemovesOnlyTheTabsListeners()
    {
        // The tab's own four events together with those that make the figures be read again.
        const QStringList events =
            QStringList{Events::onLogin, Events::onLogout, Events::onCancel, Events::refreshBookingCount}
            + FigureEvents::names();
        QList<EventBus::ListenerId> others;
        // Long-lived services may listen too: count from what was there before the tab.
        QHash<QString, int> before;
        for (const QString &event : events) {
            // A foreign listener for each event, added before the count is taken. If the tab
            // removed an event's listeners wholesale, this one would go too and the count after
            // closing would be too low.
            others << EventBus::bus().on(event, [](const QVariant &) {});
            before.insert(event, EventBus::bus().listenerCount(event));
        }
        openTab();
        for (const QString &event : events)
            QCOMPARE(EventBus::bus().listenerCount(event), before.value(event) + 1);
        delete page;
        for (const QString &event : events)
            QCOMPARE(EventBus::bus().listenerCount(event), before.value(event));
        // A controller the tab made for itself leaves the locator with it.
        QVERIFY(!ServiceLocator::instance().find<MineLogic>());
        // The test's own listeners are removed by their ids, so they do not reach into the next
        // case.
        for (int i = 0; i < events.size(); ++i)
            EventBus::bus().off(events[i], others[i]);
    }

    void aRegisteredControllerStays()
    {
        auto existing = std::make_shared<MineLogic>(clock);
        // Registered before the tab opens, so the tab finds a controller and has to use it in
        // place of a new one.
        ServiceLocator::instance().put<MineLogic>(existing);
        openTab();
        QCOMPARE(page->logic(), existing.get());
        delete page;
        // The tab did not register it and so must not remove it.
        QCOMPARE(ServiceLocator::instance().find<MineLogic>(), existing.get());
        // Done by hand, because cleanup() does not take out this entry.
        ServiceLocator::instance().remove<MineLogic>();
    }

    void bookingCountAbsentIsZeroAndAFailureKeepsIt()
    {
        signIn();
        openSignedInTab();
        f->service->script(bookingPath, TestService::failure(500, QStringLiteral("服务繁忙")));
        TestEnv::await(page->logic()->loadPendingBookingCount());
        // After a failure the last known count stays, unlike the figures, which turn to dashes.
        QCOMPARE(page->bookingRow()->badge(), QStringLiteral("3"));
        // A QJsonObject leaves out a key whose value is undefined, so the reply comes without the
        // count.
        practice->data().pendingBookings = QJsonValue::Undefined;
        TestEnv::await(page->logic()->loadPendingBookingCount());
        QCOMPARE(page->logic()->pendingBookingCount(), 0);
        // An absent count is read as zero, and zero shows no badge at all.
        QCOMPARE(page->bookingRow()->badge(), QString());
    }

    // A figure that could not be read again is not shown as still true: dashes, no error
    // toast, and the tab asks again when it is next shown.
    void aFailedReadShowsDashesNotTheOldFigures()
    {
        signIn();
        openSignedInTab();
        f->service->script(membersPath, TestService::failure(500, QStringLiteral("服务繁忙")));
        f->service->script(statisticsPath, TestService::raw(500, "<html>down</html>"));
        // Awaited directly, so both failed reads are over before the figures are compared.
        TestEnv::await(page->logic()->loadQuickStats());
        QCOMPARE(figures(), (QStringList{QStringLiteral("--"), QStringLiteral("--"), QStringLiteral("--")}));
        QVERIFY(page->logic()->quickStatsFailed());
        QVERIFY(f->overlay->errors().isEmpty());
        // The failure is remembered by the controller; showing the tab again is enough for it to
        // ask once more.
        page->hide();
        page->show();
        QTRY_COMPARE(figures(), (QStringList{QStringLiteral("6"), QStringLiteral("6"), money("3680.5")}));
    }

    // Every change that moves the figures reads them again, while the tab stays open.
    void figuresFollowEveryChangeThatMovesThem_data()
    {
        QTest::addColumn<QString>("event");
        // Written out: an event dropped from the figure events must fail its row, not lose it.
        for (const QString &event : {Events::addStudent, Events::deleteStudent, Events::refreshMember,
                                     Events::lessonMemberHoursUpdated, Events::refreshStatistics, Events::refreshHome})
            QTest::newRow(qPrintable(event)) << event;
    }
    void figuresFollowEveryChangeThatMovesThem()
    {
        QFETCH(QString, event);
        signIn();
        openSignedInTab();
        practice->data().students.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("7")},
                                                      {QStringLiteral("name"), QStringLiteral("新学员")}});
        // One lesson of 2 hours attended and an income raised by 1000. With the student added
        // above, each of the three tiles has a new value and none can pass by standing still.
        practice->data().statistics = QJsonObject{
            {QStringLiteral("lessonMemberData"), QJsonArray{FakePracticeApi::attendance(QStringLiteral("甲"), 2, 1)}},
            {QStringLiteral("paymentStatistics"), QJsonObject{{QStringLiteral("incomeAmount"), 4680.5}}}};
        EventBus::bus().emit(event);
        QTRY_COMPARE(figures(), (QStringList{QStringLiteral("7"), QStringLiteral("2"), money("4680.5")}));
    }

    // A finish tells the hours and the statistics in one go: one read for both. The figures
    // shown stay while it is out; a change told meanwhile is read once it is back, and the
    // answer it overtook is dropped.
    void eventsOfOneTurnReadOnceAndTheLatestReadWins()
    {
        signIn();
        openSignedInTab();
        f->service->clearLog();
        // Two empty entries make a count of 2, a number that neither the old data (6) nor the new
        // (7) gives, so this answer would be recognised if it were shown.
        TestService::Reply held = TestService::envelope(QJsonArray{QJsonObject{}, QJsonObject{}});
        held.hold = true;
        f->service->script(membersPath, held);
        // Three events without a return to the event loop between them; they must lead to one read
        // of each path.
        EventBus::bus().emit(Events::lessonMemberHoursUpdated);
        EventBus::bus().emit(Events::refreshStatistics);
        EventBus::bus().emit(Events::refreshHome);
        QTRY_COMPARE(f->service->heldCount(), 1);
        QTRY_COMPARE(f->service->countOf(statisticsPath), 1);
        // The old figures stand while the count is still out, instead of dashes.
        QCOMPARE(figures(), (QStringList{QStringLiteral("6"), QStringLiteral("6"), money("3680.5")}));

        practice->data().students.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("7")},
                                                      {QStringLiteral("name"), QStringLiteral("新学员")}});
        EventBus::bus().emit(Events::addStudent);
        // The month, not out, is read again; the count waits for its read out.
        QTRY_COMPARE(f->service->countOf(statisticsPath), 2);
        QCOMPARE(f->service->countOf(membersPath), 1);
        QCOMPARE(figures().first(), QStringLiteral("6"));
        // The held answer (2 students) was asked for before the student was added.
        f->service->releaseHeld();
        // Goes from 6 to 7: once the held reply is back, the count is read anew.
        QTRY_COMPARE(figures().first(), QStringLiteral("7"));
        // Nothing more is out, the avatar's download included, whose host a loaded machine may
        // take seconds to find unknown.
        QTRY_VERIFY_WITH_TIMEOUT(!PendingReplies::anyRunning(), 30000);
        // Runs what the last replies may have left queued, so that a late change to the figures
        // would show in the checks below.
        QCoreApplication::processEvents();
        QCOMPARE(figures(), (QStringList{QStringLiteral("7"), QStringLiteral("6"), money("3680.5")}));
        QVERIFY(!page->logic()->quickStatsFailed());
        // Two reads of the count for four events: the held one and the one that replaced it. The
        // month likewise was read once for the first three events and once for the added student.
        QCOMPARE(f->service->countOf(membersPath), 2);
        QCOMPARE(f->service->countOf(statisticsPath), 2);
    }

    // A page pushed over the home hides the tab: a change made meanwhile reads no figure, and
    // the tab shown again reads each once, with the change in it.
    void aChangeUnderAPushedPageIsReadWhenTheTabShowsAgain()
    {
        signIn();
        openSignedInTab();
        // Goes quiet with the figures' own changes; a read they made while hidden would still
        // show in the counts once the tab is back.
        FigureEvents quiet;
        quiet.start();
        navigator->pushPage(new PlaceholderPage(QStringLiteral("/setting")));
        // The tab must be hidden before the change is made, or it would rightly read at once.
        QTRY_VERIFY(!page->isVisible());
        f->service->clearLog();
        practice->data().students.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("7")},
                                                      {QStringLiteral("name"), QStringLiteral("新学员")}});
        QSignalSpy quietAgain(&quiet, &FigureEvents::rereadRequested);
        EventBus::bus().emit(Events::addStudent);
        // Waiting for this signal makes the zero counts below meaningful: the quiet time has
        // passed and still nothing was asked.
        QTRY_COMPARE(quietAgain.count(), 1);
        QCOMPARE(f->service->countOf(membersPath), 0);
        QCOMPARE(f->service->countOf(statisticsPath), 0);

        navigator->currentPage()->close();
        QTRY_VERIFY(page->isVisible());
        QTRY_COMPARE(figures().first(), QStringLiteral("7"));
        // One request, though there were two reasons for it: the change made meanwhile and the tab
        // being shown.
        QCOMPARE(f->service->countOf(membersPath), 1);
        QTRY_COMPARE(f->service->countOf(statisticsPath), 1);
    }

    // A change that moves the figures leaves them shown while they are read again, marked as
    // being updated from the change on; the answer shows plainly, a failed read as "--".
    void aFigureReadAgainSaysSoUntilItsAnswer_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("answered") << false;
        QTest::newRow("failed") << true;
    }
    void aFigureReadAgainSaysSoUntilItsAnswer()
    {
        QFETCH(bool, fails);
        signIn();
        openSignedInTab();
        // The reads of the opening must be finished, or their marks would be mixed up with those
        // under test.
        QTRY_VERIFY(!PendingReplies::anyRunning());
        QCOMPARE(updating(), (QList<bool>{false, false, false}));
        practice->data().students.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("7")},
                                                      {QStringLiteral("name"), QStringLiteral("新学员")}});
        practice->data().statistics = QJsonObject{
            {QStringLiteral("lessonMemberData"), QJsonArray{FakePracticeApi::attendance(QStringLiteral("甲"), 2, 1)}},
            {QStringLiteral("paymentStatistics"), QJsonObject{{QStringLiteral("incomeAmount"), 4680.5}}}};
        for (const QString &path : {membersPath, statisticsPath}) {
            // Both rows hold the replies back, to leave time for looking at the marks. The failing
            // row gives the error its body here; the other uses an empty reply with answerLate,
            // and the values expected further down are those of the changed fake data.
            TestService::Reply held = fails ? TestService::failure(500, QStringLiteral("服务繁忙")) : TestService::Reply{};
            held.hold = true;
            fails ? f->service->script(path, held) : f->service->answerLate(path, held);
        }
        EventBus::bus().emit(Events::lessonMemberHoursUpdated);
        // Marked from the change on, before its quiet time has passed and the reads go out.
        QCOMPARE(updating(), (QList<bool>{true, true, true}));
        // The reads of the count and of the month are both out and waiting.
        QTRY_COMPARE(f->service->heldCount(), 2);
        QCOMPARE(figures(), (QStringList{QStringLiteral("6"), QStringLiteral("6"), money("3680.5")}));
        QCOMPARE(updating(), (QList<bool>{true, true, true}));
        QVERIFY(saidAsShown());
        QCOMPARE(page->statTiles()->tile(2)->accessibleDescription(), L()->figureBeingUpdated(money("3680.5")));

        f->service->releaseHeld();
        const QStringList answered =
            fails ? QStringList{QStringLiteral("--"), QStringLiteral("--"), QStringLiteral("--")}
                  : QStringList{QStringLiteral("7"), QStringLiteral("2"), money("4680.5")};
        QTRY_COMPARE(figures(), answered);
        QTRY_VERIFY(!PendingReplies::anyRunning());
        // Compared again after the last reply, so a figure that changes once more, for example
        // from dashes back to an old value, is caught.
        QCOMPARE(figures(), answered);
        QCOMPARE(updating(), (QList<bool>{false, false, false}));
        QVERIFY(saidAsShown());
        // With the answer in, the spoken text is the figure alone, without the words for being
        // updated.
        QCOMPARE(page->statTiles()->tile(2)->accessibleDescription(), answered.at(2));
    }

    // Closed while its figures are being read again (更新中), as the last screen following them:
    // its going calls neither it nor its controller, and leaves nothing to read.
    void closedWhileItsFiguresAreReadAgain()
    {
        signIn();
        openSignedInTab();
        QTRY_VERIFY(!PendingReplies::anyRunning());
        // Puts the figures into the updating state; the page is deleted in that state, with no
        // wait for an answer.
        EventBus::bus().emit(Events::lessonMemberHoursUpdated);
        QCOMPARE(updating(), (QList<bool>{true, true, true}));
        delete page;
        // With its last follower gone, neither figure may count as being read any more.
        QVERIFY(!FigureReads::instance().reading(FigureReads::Figure::students));
        QVERIFY(!FigureReads::instance().reading(FigureReads::Figure::month));
    }

    // Signed out, a change asks the service nothing and the figures stay unknown.
    void signedOutAChangeReadsNothing()
    {
        openTab();
        // Signed out, the later zero counts must speak of the change alone and not of the tab's
        // opening.
        f->service->clearLog();
        EventBus::bus().emit(Events::addStudent);
        QTest::qWait(50);
        QCOMPARE(f->service->countOf(membersPath), 0);
        QCOMPARE(f->service->countOf(statisticsPath), 0);
        QCOMPARE(figures(), (QStringList{QStringLiteral("--"), QStringLiteral("--"), QStringLiteral("--")}));
    }

    void monthFiguresCountSignedInLessonsOnly()
    {
        // Of the five entries the first two count: 1.5 and 2 hours with state 1, together 3.5. The
        // two of 4 hours have state 0 and 2 and are left out. The last has state 1 but no hours,
        // so it adds nothing and must not spoil the sum.
        practice->data().statistics = QJsonObject{
            {QStringLiteral("lessonMemberData"),
             QJsonArray{FakePracticeApi::attendance(QStringLiteral("甲"), 1.5, 1),
                        FakePracticeApi::attendance(QStringLiteral("乙"), 2, 1),
                        FakePracticeApi::attendance(QStringLiteral("丙"), 4, 0),
                        FakePracticeApi::attendance(QStringLiteral("丁"), 4, 2),
                        QJsonObject{{QStringLiteral("state"), 1}}}},
            {QStringLiteral("paymentStatistics"), QJsonObject{{QStringLiteral("incomeAmount"), 300.0}}}};
        signIn();
        openTab();
        QTRY_COMPARE(page->statTiles()->figure(1), QStringLiteral("3.5"));
        QTRY_COMPARE(page->statTiles()->figure(2), money("300"));
    }

    void figuresAreWrittenWithoutNeedlessDecimals_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 12.0 << QStringLiteral("12");
        QTest::newRow("half") << 12.5 << QStringLiteral("12.5");
        QTest::newRow("zero") << 0.0 << QStringLiteral("0");
        // The sum of the two doubles is not exactly 0.3. The text keeps the digits needed to read
        // the same double back, so the formatting does no rounding.
        QTest::newRow("unrounded") << 0.1 + 0.2 << QStringLiteral("0.30000000000000004");
        // Neither grouping marks nor an exponent for a large value.
        QTest::newRow("large") << 1234567.25 << QStringLiteral("1234567.25");
    }
    void figuresAreWrittenWithoutNeedlessDecimals()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(MineStatTiles::formatFigure(value), text);
    }

    void badgeAndInitialTexts_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("badge");
        QTest::newRow("none") << 0 << QString();
        // A negative count is treated like none, so the badge is never seen with a minus sign.
        QTest::newRow("negative") << -1 << QString();
        QTest::newRow("one") << 1 << QStringLiteral("1");
        QTest::newRow("seven") << 7 << QStringLiteral("7");
        QTest::newRow("99") << 99 << QStringLiteral("99");
        // 99 is the last count written out; from 100 on the text stays "99+".
        QTest::newRow("100") << 100 << QStringLiteral("99+");
    }
    void badgeAndInitialTexts()
    {
        QFETCH(int, count);
        QFETCH(QString, badge);
        QCOMPARE(NewMinePage::bookingBadge(count), badge);
    }

    void initialIsOneWholeCharacter_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initial");
        // Without a name there is still something to draw: a question mark.
        QTest::newRow("empty") << QString() << QStringLiteral("?");
        QTest::newRow("chinese") << QStringLiteral("王老师") << QStringLiteral("王");
        // Five code points joined into one visible character; taking the first code unit or code
        // point would show half a symbol or a single person.
        QTest::newRow("family emoji") << QStringLiteral("👨‍👩‍👧 Home") << QStringLiteral("👨‍👩‍👧");
        // Two regional letters make one flag and have to stay together.
        QTest::newRow("flag") << QStringLiteral("🇨🇳") << QStringLiteral("🇨🇳");
        // The letter and its combining accent are two code units. Both are kept, and in the same
        // decomposed form.
        QTest::newRow("decomposed accent") << QStringLiteral("e\u0301cole") << QStringLiteral("e\u0301");
    }
    void initialIsOneWholeCharacter()
    {
        QFETCH(QString, name);
        QFETCH(QString, initial);
        QCOMPARE(AvatarView::initialOf(name), initial);
    }

    void tilesOpenTheStudentsTabAndTheMonthsLists()
    {
        // December is set before the tab opens, so the bounds and the subtitle below are those of
        // the new month.
        clock.set(QDateTime(QDate(2026, 12, 9), QTime(8, 0)).toMSecsSinceEpoch());
        signIn();
        openTab();
        QVariant switched;
        const auto listener = EventBus::bus().on(Events::switchTab, [&switched](const QVariant &p) { switched = p; });
        click(page->statTiles()->tile(0));
        // Removed before switched goes out of scope, since the listener holds a reference to it.
        EventBus::bus().off(Events::switchTab, listener);
        // The first tile opens no route; it asks the home to change to the tab with index 2.
        QCOMPARE(switched, QVariant(2));

        const QDateTime start(QDate(2026, 12, 1), QTime(0, 0));
        // The lists get the last second of the month as their end, whereas the statistics request
        // takes the first moment of the next month.
        const QDateTime end(QDate(2026, 12, 31), QTime(23, 59, 59));
        click(page->statTiles()->tile(1));
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened[0].route, QStringLiteral("/statisticsLessonHourList"));
        QCOMPARE(opened[0].args, (QVariantMap{{QStringLiteral("startDatetime"), start},
                                              {QStringLiteral("endDatetime"), end}}));
        // Back to the tab, so that the next click lands on a visible tile.
        navigator->currentPage()->close();
        click(page->statTiles()->tile(2));
        QTRY_COMPARE(opened.size(), 2);
        QCOMPARE(opened[1].route, QStringLiteral("/statisticsLessonPriceList"));
        // The keys here are startDateTime and endDateTime with a capital T, while the hours list
        // above takes startDatetime and endDatetime. A change that makes them alike would break
        // one of the two pages.
        QCOMPARE(opened[1].args, (QVariantMap{{QStringLiteral("title"), QStringLiteral("收入")},
                                              {QStringLiteral("subTitle"), QStringLiteral("2026年12月")},
                                              {QStringLiteral("type"), 0},
                                              {QStringLiteral("startDateTime"), start},
                                              {QStringLiteral("endDateTime"), end}}));
    }

    void bookingAsksForSignInFirst()
    {
        openTab();
        click(find(QStringLiteral("mine_booking")));
        QTRY_COMPARE(navigator->currentRoute(), QStringLiteral("/NewLoginPage"));
        // Closing with false stands for a sign-in given up: the tap's purpose is dropped, and the
        // depth of 1 shows the tab alone on the stack.
        navigator->currentPage()->close(false);
        QTest::qWait(50);
        QCOMPARE(navigator->depth(), 1);

        click(find(QStringLiteral("mine_booking")));
        QTRY_COMPARE(navigator->currentRoute(), QStringLiteral("/NewLoginPage"));
        // No token is stored in this case; the result true given back by the sign-in page is
        // enough to go on to the bookings.
        navigator->currentPage()->close(true);
        QTRY_COMPARE(navigator->currentRoute(), QStringLiteral("/BookingListPage"));
    }

    void recruitingAsksForSignInFirst()
    {
        openTab();
        click(page->recruitCard());
        QTRY_COMPARE(navigator->currentRoute(), QStringLiteral("/NewLoginPage"));
        navigator->currentPage()->close(false);
        QTest::qWait(50);
        QCOMPARE(navigator->depth(), 1);

        click(page->recruitCard());
        QTRY_COMPARE(navigator->currentRoute(), QStringLiteral("/NewLoginPage"));
        navigator->currentPage()->close(true);
        // This page is not among the stub routes, so it is recognised by its type and not by a
        // route name.
        QTRY_VERIFY(qobject_cast<RecruitHomePage *>(navigator->currentPage()));
        QCOMPARE(page->recruitCard()->accessibleName(), QStringLiteral("招生工具，创建活动、分享海报、跟进线索"));
    }

    void rowsAndButtonsLeadWhereTheySay()
    {
        QList<QUrl> links;
        // Keeps the links in place of opening them and reports success, so no browser or store
        // starts during the tests.
        LinkOpener::setHandlerForTesting([&links](const QUrl &url) {
            links << url;
            return true;
        });
        // The query below reads this variable by reference, so clearing it later plays a computer
        // without a store program.
        QString storeProgram = QStringLiteral("store.desktop");
        LinkOpener::setSchemeHandlerQueryForTesting([&storeProgram](const QString &) { return storeProgram; });
        signIn();
        openSignedInTab();
        // Clicks, waits for the route and closes the page again, so that each check starts from
        // the tab. On a mismatch the macro returns from this lambda and not from the test, which
        // then goes on with the failure recorded and the page still open.
        const auto opensRoute = [this](QWidget *widget, const QString &route) {
            opened.clear();
            click(widget);
            QTRY_COMPARE(navigator->currentRoute(), route);
            navigator->currentPage()->close();
        };
        opensRoute(page->findChild<QPushButton *>(QStringLiteral("mine_settings")), QStringLiteral("/setting"));
        opensRoute(page->profileRow(), QStringLiteral("/userInfoPage"));
        opensRoute(find(QStringLiteral("mine_booking")), QStringLiteral("/BookingListPage"));
        opensRoute(find(QStringLiteral("mine_feedback")), QStringLiteral("/FeedbackPage"));

        // The tags and about pages are the real ones, as neither is in the stub table; hence the
        // check by type.
        click(find(QStringLiteral("mine_student_tags")));
        QTRY_VERIFY(qobject_cast<MemberTagManager *>(navigator->currentPage()));
        QCOMPARE(navigator->currentPage()->findChild<QLabel *>(QStringLiteral("appBarTitle"))->text(),
                 QStringLiteral("学员标签"));
        navigator->currentPage()->close();
        click(find(QStringLiteral("mine_about")));
        QTRY_VERIFY(qobject_cast<AboutUsPage *>(navigator->currentPage()));
        QCOMPARE(currentTitle(), QStringLiteral("关于我们"));
        // Its update check has answered before the page goes, so no late toast follows.
        QTRY_VERIFY(static_cast<AboutUsPage *>(navigator->currentPage())->isVersionInfoLoaded());
        navigator->currentPage()->close();

        // Sharing exists in the china flavour only.
        QCOMPARE(find(QStringLiteral("mine_share")) != nullptr, Flavor::isChina());
        if (Flavor::isChina()) {
            click(find(QStringLiteral("mine_share")));
            QTRY_COMPARE(f->overlay->events.last(), QStringLiteral("toast:电脑版暂不支持微信分享"));
        }
        click(find(QStringLiteral("mine_rate")));
        QTRY_COMPARE(links, QList<QUrl>{DeploymentSettings::reviewPageUrl()});
        QCOMPARE(links.first().query(), QStringLiteral("action=write-review"));
        // No program for the store's link here: it says so instead of doing nothing.
        storeProgram.clear();
        links.clear();
        // Emptied so that the comparison below sees this click's toast and nothing from the
        // earlier steps.
        f->overlay->events.clear();
        click(find(QStringLiteral("mine_rate")));
        QTRY_COMPARE(f->overlay->events, QStringList{QStringLiteral("toast:这台电脑无法打开应用商店，请在手机的应用商店里评价")});
        QVERIFY(links.isEmpty());

        // Titles in the order the rows are found, so both a missing row and a changed order show.
        QStringList titles;
        for (MineMenuRow *row : page->findChildren<MineMenuRow *>())
            titles << row->title();
        QStringList expected{QStringLiteral("课程预约"), QStringLiteral("学员标签"), QStringLiteral("分享给好友"),
                             QStringLiteral("用户反馈"), QStringLiteral("关于我们"), QStringLiteral("给个好评")};
        if (Flavor::isGlobal())
            expected.removeOne(QStringLiteral("分享给好友"));
        QCOMPARE(titles, expected);
    }

    void keyboardActivatesARow()
    {
        openTab();
        QWidget *feedback = find(QStringLiteral("mine_feedback"));
        // Focus given as by the Tab key, since the row must be reachable and usable without a
        // mouse.
        feedback->setFocus(Qt::TabFocusReason);
        QTest::keyClick(feedback, Qt::Key_Return);
        // No sign-in was made, so this also shows that feedback, unlike the bookings, opens
        // without an account.
        QTRY_COMPARE(navigator->currentRoute(), QStringLiteral("/FeedbackPage"));
    }

    void anAccountRefreshBindsThePushAliasOnceRegistered()
    {
        auto client = std::make_shared<AcceptingPushClient>();
        // Registered before the sign-in, because it is the account's refresh that binds the alias.
        ServiceLocator::instance().put<PushNotificationService>(std::make_shared<PushAliasService>(client));
        signIn();
        openSignedInTab();
        if (Flavor::isGlobal()) {
            // Nothing is bound in the global flavour, so there is no event to wait for, just a
            // time in which a binding would have come.
            QTest::qWait(100);
            QVERIFY(client->bound.isEmpty());
        } else {
            // The alias is the account's user id, and the list with a single entry shows it was
            // bound once.
            QTRY_COMPARE(client->bound, QStringList{QStringLiteral("10001")});
        }
    }
};

KESTROVA_TEST_MAIN(TestMineTab)
#include "tst_mine_tab.moc"
