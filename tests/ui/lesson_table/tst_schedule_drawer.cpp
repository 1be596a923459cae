/*
 * Clicks through the schedule drawer in a shown window while a loopback service answers its
 * requests, then checks labels, requests sent and values stored. Each test builds its own
 * DrawerFixture and seeds storage or the service. The timetable logic's onInit() then starts the
 * first reads, and the drawer is opened over the page stack with that same logic. A reply that
 * should fail or be held has to be scripted before the action that asks for it. Results that
 * depend on a reply are awaited with the QTRY macros, while plain compares state what must hold as
 * soon as the click or event returns.
 */
#include "test_registry.h"
#include "core/app/frame_prefs.h"
#include "core/calendar/calendar_controller.h"
#include "core/service/avatar_cache.h"
#include "core/service/figure_reads.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/eventbus/figure_events.h"
#include "core/http/pending_replies.h"
#include "core/service/user_info_store.h"
#include "fake_account_api.h"
#include "lesson_table_fixture.h"
#include "ui/app/main_window.h"
#include "ui/app/placeholder_page.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/lesson_table/create_schedule_sheet.h"
#include "ui/lesson_table/drawer_tutor_card.h"
#include "ui/lesson_table/lesson_table_setting_logic.h"
#include "ui/lesson_table/lesson_table_setting_page.h"
#include "ui/lesson_table/schedule_drawer.h"
#include "ui/lesson_table/schedule_list_item.h"
#include "core/service/schedule_service.h"
#include "ui/routers/navigator.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/avatar_view.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/side_drawer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

using TestEnv::await;

// The drawer over a window, clicked through against the loopback service.
struct DrawerFixture : LessonTableFixture {
    // Members of this struct are destroyed before those of the base, so the window and the widgets
    // in it go while the base's service and storage still exist.
    MainWindow window;
    // Can be built from the base's service and devices because a base class is constructed before
    // these members.
    FakeAccountApi account{*service, *devices};
    Navigator *routes = nullptr;
    // A closed drawer is deleted after a while, which turns this pointer null by itself; the
    // helpers below rely on that.
    QPointer<SideDrawer> side;

    explicit DrawerFixture(bool signedIn = true) : LessonTableFixture(signedIn)
    {
        AppTheme::apply(*qApp, false);
        window.resize(1100, 720);
        window.show();
        // A failed QVERIFY would only return from the constructor and let the test go on with a
        // half-built fixture, so a window that never appears ends the whole run.
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("the window is not shown");
        RouteTable table;
        table.add(QStringLiteral("/NewLoginPage"),
                  [](const QVariant &) { return new PlaceholderPage(QStringLiteral("登录")); });
        routes = new Navigator(table, window.pageStack(), &window);
        // The empty deleter leaves the navigator to the window it was created for. With the usual
        // deleter, the locator letting go of its pointer would delete it as well.
        ServiceLocator::instance().put<RouteNavigator>(
            std::shared_ptr<RouteNavigator>(routes, [](RouteNavigator *) {}));
        // The cache is shared by the whole process: an image kept from an earlier test could make
        // an avatar show without being read from this test's service.
        AvatarCache::instance().clearMemoryForTesting();
    }

    // Starts the first reads and opens the drawer on the same logic. When the wait inside fails,
    // only this helper returns: side stays null and find() then gives null.
    void open()
    {
        logic->onInit();
        // Signed in, the drawer is opened only once a current schedule has been stored, so tests
        // can rely on one being chosen. Signed out, the wait is skipped and the drawer opens at
        // once.
        if (!storage->getString(FramePrefs::userToken).isEmpty())
            QTRY_VERIFY(!storedScheduleId().isEmpty());
        side = ScheduleDrawer::open(window.pageStack(), logic.get());
    }
    // Null both before the first open() and after the drawer has been deleted, so a lookup in a
    // drawer that is gone finds nothing instead of reading freed memory.
    QWidget *drawer() const { return side ? side->content() : nullptr; }
    // The type defaults to a push button, so plain rows and buttons need only their object name;
    // labels, cards and tiles must name their type.
    template <class T = QPushButton>
    T *find(const QString &name) const
    {
        return drawer() ? drawer()->findChild<T *>(name) : nullptr;
    }
    // Needs an open drawer. The list is collected afresh on each call, so rows rebuilt after a
    // reload are picked up while a row kept from before may be gone.
    QList<ScheduleListItem *> items() const { return drawer()->findChildren<ScheduleListItem *>(); }
    // Matches the name in the row's schedule, not the text on its label. The first match wins when
    // names repeat, and null means no row has it.
    ScheduleListItem *item(const QString &name) const
    {
        for (ScheduleListItem *each : items())
            if (each->schedule().name == name)
                return each;
        return nullptr;
    }
    // Sheets are looked up on the window, not in the drawer, and anew on each call, because one
    // step replaces another: the options sheet gives way to the rename or delete dialog.
    ModalSheet *sheet() { return ModalSheet::current(&window); }
    template <class T = QPushButton>
    T *inSheet(const QString &name)
    {
        return sheet() ? sheet()->findChild<T *>(name) : nullptr;
    }
    // Counts a drawer that is already deleted as closing too, so the check holds right after a
    // click and also once the closing has finished.
    bool drawerClosing() const { return !side || side->isClosing(); }
};

namespace {
void scheduleDrawerClick(QWidget *widget)
{
    // A null widget fails the test, but the return leaves only this helper: the calling test runs
    // on to its next line.
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}
} // namespace

// The counts in these tests start from the fake service's own data: 6 students and one schedule,
// 默认课程表. Adding one schedule therefore gives 2 rows, and appending one student gives 7.
class TestScheduleDrawer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cardShowsTheTutorAndTheirStudents()
    {
        DrawerFixture f;
        // Stored before the drawer opens, since the name is compared below without waiting. The
        // count and the picture come from the service and are awaited.
        await(f.storage->setString(FramePrefs::userName, QStringLiteral("王老师")));
        await(f.storage->setString(QStringLiteral("userAvatar"), f.account.avatarUrl()));
        f.open();
        auto *card = f.find<DrawerTutorCard>(QStringLiteral("drawerTutorCard"));
        QCOMPARE(f.find<ElidedLabel>(QStringLiteral("drawerUserName"))->fullText(), QStringLiteral("王老师"));
        QTRY_COMPARE(f.find<QLabel>(QStringLiteral("drawerSubtitle"))->text(), QStringLiteral("个人教师 · 6 学员"));
        QTRY_VERIFY(card->avatar()->hasImage());
        scheduleDrawerClick(card);
        QVERIFY(f.drawerClosing());
    }

    // A count the service did not give is unknown, never "0 学员"; it fills in once answered.
    // The drawer's reload asks again, also when tapped while the failing read is still out:
    // joining it would read nothing more.
    void anUnknownStudentCountIsADash_data()
    {
        // Each row runs the test below once: false taps reload after the read has failed, true
        // taps while its answer is still held back.
        QTest::addColumn<bool>("tappedWhileOut");
        QTest::newRow("tapped after the failure") << false;
        QTest::newRow("tapped while the failing read is out") << true;
    }
    void anUnknownStudentCountIsADash()
    {
        QFETCH(bool, tappedWhileOut);
        DrawerFixture f;
        // A scripted reply is used up by one request: the first read gets this 500, and the second
        // gets the service's own answer, 6.
        TestService::Reply failure = TestService::raw(500, "down");
        failure.hold = tappedWhileOut;
        f.service->script(LessonTableLogic::studentCountPath, failure);
        f.open();
        const auto subtitle = [&f] { return f.find<QLabel>(QStringLiteral("drawerSubtitle"))->text(); };
        // Both branches stop where the count is still unknown: in one the request has reached the
        // service and is held, in the other the failed read is over. The dash must show in either
        // case.
        if (tappedWhileOut)
            QTRY_COMPARE(f.service->heldCount(), 1);
        else
            QTRY_VERIFY(!FigureReads::instance().reading(FigureReads::Figure::students));
        QCOMPARE(subtitle(), QStringLiteral("个人教师 · -- 学员"));
        scheduleDrawerClick(f.find(QStringLiteral("drawerRefreshRow")));
        // Lets the held failure arrive after the reload was tapped, so it must not stand in the
        // way of the newer answer. With nothing held, the count is awaited just the same.
        f.service->releaseHeld();
        QTRY_COMPARE(f.logic->studentCount(), std::optional<int>(6));
        // Exactly two requests: the failed one and the one the tap asked for. A tap that joined
        // the read already out would leave this at 1.
        QCOMPARE(f.service->countOf(LessonTableLogic::studentCountPath), 2);
        // Opened again to see what a new drawer says first: the logic already holds the 6, so the
        // text is compared without waiting.
        f.side = ScheduleDrawer::open(f.window.pageStack(), f.logic.get());
        QCOMPARE(subtitle(), QStringLiteral("个人教师 · 6 学员"));
    }

    // The timetable goes while the drawer shows its count being read again (更新中): nothing it
    // followed calls it on its way out, and nothing is left to read.
    void theTimetableClosedWhileTheCountIsReadAgain()
    {
        DrawerFixture f;
        f.open();
        auto *label = f.find<QLabel>(QStringLiteral("drawerSubtitle"));
        QTRY_COMPARE(label->text(), QStringLiteral("个人教师 · 6 学员"));
        // The first load has to be over, so that the read checked at the end can only be the one
        // started by the event below.
        QTRY_VERIFY(!PendingReplies::anyRunning());
        EventBus::bus().emit(Events::addStudent);
        QCOMPARE(label->text(), QStringLiteral("个人教师 · 6 学员 · 更新中"));
        // The drawer is still open and was given this logic as a raw pointer, so destroying the
        // logic first is the order under test. FigureReads is a process-wide instance and outlives
        // it, which is why it can be asked afterwards.
        f.logic.reset();
        QVERIFY(!FigureReads::instance().reading(FigureReads::Figure::students));
    }

    // The count is read again only while the drawer shows it: a change made with the drawer
    // closed reads nothing, and opening it reads the count once.
    void aChangeWhileClosedIsReadAsTheDrawerOpens()
    {
        DrawerFixture f;
        // Started before the controller follows the changes: it goes quiet just after it.
        FigureEvents quiet;
        quiet.start();
        // The label is missing while no drawer is open. An empty text then lets QTRY_COMPARE keep
        // polling instead of calling through a null pointer.
        const auto subtitle = [&f] {
            auto *label = f.find<QLabel>(QStringLiteral("drawerSubtitle"));
            return label ? label->text() : QString();
        };
        f.open();
        QTRY_COMPARE(subtitle(), QStringLiteral("个人教师 · 6 学员"));
        QTRY_VERIFY(!PendingReplies::anyRunning());
        f.side->closeDrawer();
        // Waits until the drawer is deleted, not merely closing, so that it can no longer count as
        // showing the number.
        QTRY_VERIFY(!f.side);
        // Empties the request log, so the counts below start at 0 and take in nothing from the
        // first load.
        f.service->clearLog();
        f.practice->data().students.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("7")},
                                                       {QStringLiteral("name"), QStringLiteral("新学员")}});
        // That nothing is read cannot be awaited directly. This signal marks the moment when a
        // reread would have been due, so finding no request after it means none was made, not that
        // the test looked too early.
        QSignalSpy quietAgain(&quiet, &FigureEvents::rereadRequested);
        EventBus::bus().emit(Events::addStudent);
        QTRY_COMPARE(quietAgain.count(), 1);
        QVERIFY(!PendingReplies::anyRunning());
        QCOMPARE(f.service->countOf(LessonTableLogic::studentCountPath), 0);

        // Opening must notice the change missed while closed: 6 + 1 = 7 students, fetched with
        // exactly one request.
        f.side = ScheduleDrawer::open(f.window.pageStack(), f.logic.get());
        QTRY_COMPARE(subtitle(), QStringLiteral("个人教师 · 7 学员"));
        QTRY_VERIFY(!PendingReplies::anyRunning());
        QCOMPARE(f.service->countOf(LessonTableLogic::studentCountPath), 1);
    }

    // With the drawer open, a change keeps the count shown, said to be updating, until the read
    // it moves is answered; then the new count shows plainly.
    void aCountReadAgainSaysSoUntilItsAnswer()
    {
        DrawerFixture f;
        f.open();
        auto *label = f.find<QLabel>(QStringLiteral("drawerSubtitle"));
        auto *card = f.find<DrawerTutorCard>(QStringLiteral("drawerTutorCard"));
        QTRY_COMPARE(label->text(), QStringLiteral("个人教师 · 6 学员"));
        QTRY_VERIFY(!PendingReplies::anyRunning());
        f.practice->data().students.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("7")},
                                                       {QStringLiteral("name"), QStringLiteral("新学员")}});
        TestService::Reply held;
        held.hold = true;
        // The reply only asks to be held and carries no content: the 7 shown after its release
        // comes from the student appended above.
        f.service->answerLate(LessonTableLogic::studentCountPath, held);
        EventBus::bus().emit(Events::addStudent);
        // Checked twice on purpose: here straight after the event, and below once the request has
        // reached the service. The old 6 must stay on screen through both.
        QCOMPARE(label->text(), QStringLiteral("个人教师 · 6 学员 · 更新中"));
        QTRY_COMPARE(f.service->heldCount(), 1);
        QCOMPARE(label->text(), QStringLiteral("个人教师 · 6 学员 · 更新中"));
        // The accessible description has to change together with the subtitle, or a screen reader
        // would announce a count that is no longer shown.
        QCOMPARE(card->accessibleDescription(), label->text());

        f.service->releaseHeld();
        QTRY_COMPARE(label->text(), QStringLiteral("个人教师 · 7 学员"));
        QCOMPARE(card->accessibleDescription(), label->text());
    }

    // A list the service did not give is its error with 重试, never the local default alone;
    // a retry that fails again offers it again, one that succeeds lists the tutor's schedules.
    void aFailedScheduleListOffersARetry()
    {
        DrawerFixture f;
        f.lessons->addSchedule(QStringLiteral("周末班"), 0xFF2563EB);
        f.service->script(ScheduleService::listPath, TestService::raw(500, "down"));
        // open() is not used here because it waits for a stored schedule id, while this test has
        // to wait for the list to fail.
        f.logic->onInit();
        QTRY_VERIFY(f.logic->scheduleListFailed());
        f.side = ScheduleDrawer::open(f.window.pageStack(), f.logic.get());
        // The service holds two schedules, yet not even the default one is listed: a failed list
        // shows the error in place of rows.
        QVERIFY(f.items().isEmpty());
        QCOMPARE(f.find<QWidget>(QStringLiteral("scheduleListError"))->findChild<QLabel *>()->text(),
                 QStringLiteral("加载失败，请重试"));

        // The first failure has been used up, so the second must be in place before the tap, or
        // the retry would succeed.
        f.service->script(ScheduleService::listPath, TestService::raw(500, "down"));
        scheduleDrawerClick(f.find(QStringLiteral("scheduleListRetry")));
        QTRY_COMPARE(f.service->countOf(ScheduleService::listPath), 2);
        // The button is looked up by name each time, as the error block may have been rebuilt.
        // Being enabled again shows that the retry is over and can be tapped once more.
        QTRY_VERIFY(f.find(QStringLiteral("scheduleListRetry")) && f.find(QStringLiteral("scheduleListRetry"))->isEnabled());
        QVERIFY(f.items().isEmpty());

        // Nothing is scripted any more, so this request gets the real list: the default schedule
        // and 周末班, 2 rows.
        scheduleDrawerClick(f.find(QStringLiteral("scheduleListRetry")));
        QTRY_COMPARE(f.items().size(), 2);
        QVERIFY(f.item(QStringLiteral("周末班")));
        QVERIFY(!f.find<QWidget>(QStringLiteral("scheduleListError")));
    }

    void cardFallsBackToTheInitial()
    {
        DrawerFixture f;
        await(f.storage->setString(FramePrefs::userName, QStringLiteral("王老师")));
        // Points at a file the loopback service does not have, so the picture is really asked for
        // and its loading fails.
        await(f.storage->setString(QStringLiteral("userAvatar"), f.service->baseUrl() + QStringLiteral("files/missing.png")));
        f.open();
        auto *card = f.find<DrawerTutorCard>(QStringLiteral("drawerTutorCard"));
        QCOMPARE(card->avatar()->initial(), QStringLiteral("王"));
        // An avatar still loading has no image either, so the missing image below means something
        // only after loading has ended.
        QTRY_VERIFY(!card->avatar()->isLoading());
        QVERIFY(!card->avatar()->hasImage());

        await(f.storage->remove(FramePrefs::userName));
        // An empty name shows as 老师, but its initial is 师, not the first character as with 王老师.
        card->setTutor(QString(), QString(), 0);
        QCOMPARE(card->avatar()->initial(), QStringLiteral("师"));
        QCOMPARE(f.find<ElidedLabel>(QStringLiteral("drawerUserName"))->fullText(), QStringLiteral("老师"));
    }

    // Right after a sign-in no name is stored yet: the card says 老师 until the account arrives,
    // then names the tutor while it is open.
    void cardFollowsTheAccountReadAfterSignIn()
    {
        DrawerFixture f;
        f.open();
        QCOMPARE(f.find<ElidedLabel>(QStringLiteral("drawerUserName"))->fullText(), QStringLiteral("老师"));
        // The name is stored and already on the card when this task finishes, so the checks after
        // it do not wait.
        await(UserInfoStore::rememberSignedIn());
        QCOMPARE(f.storage->getString(FramePrefs::userName), QStringLiteral("林晓舟"));
        QCOMPARE(f.find<ElidedLabel>(QStringLiteral("drawerUserName"))->fullText(), QStringLiteral("林晓舟"));
        QCOMPARE(f.find<DrawerTutorCard>(QStringLiteral("drawerTutorCard"))->avatar()->initial(), QStringLiteral("林"));
    }

    void viewTilesSwitchTheViewAndClose()
    {
        DrawerFixture f;
        f.open();
        QVERIFY(f.find<QAbstractButton>(QStringLiteral("viewTile1"))->isChecked());
        // The tap must reach the logic, the calendar controller and the storage before it returns;
        // none of the three is awaited.
        scheduleDrawerClick(f.find<QAbstractButton>(QStringLiteral("viewTile3")));
        QCOMPARE(f.logic->currentView(), CalendarViewType::Month);
        QCOMPARE(f.logic->calendarController()->view(), CalendarViewType::Month);
        // The default of -1 makes a key that was never written fail the comparison instead of
        // passing by chance.
        QCOMPARE(f.storage->getInt(TimetablePrefs::curTableViewKey, -1), 3);
        QVERIFY(f.drawerClosing());
    }

    void tappingAScheduleSwitchesToIt()
    {
        DrawerFixture f;
        const QString weekend = f.lessons->addSchedule(QStringLiteral("周末班"), 0xFF7B4FE0);
        f.open();
        QTRY_COMPARE(f.items().size(), 2);
        ScheduleListItem *current = f.item(QStringLiteral("默认课程表"));
        QVERIFY(current->isCurrent());
        QCOMPARE(current->findChild<ElidedLabel *>(QStringLiteral("scheduleName"))->fullText(),
                 QStringLiteral("默认课程表"));
        QVERIFY(current->findChild<QLabel *>(QStringLiteral("scheduleDefaultChip")));
        // The row of the current schedule has no menu button; its options are reached by a long
        // press, as the next test does.
        QVERIFY(!current->findChild<QToolButton *>(QStringLiteral("scheduleMoreButton")));
        QTest::mouseClick(f.item(QStringLiteral("周末班")), Qt::LeftButton, {}, QPoint(40, 20));
        // Switching is synchronous: the logic, the stored id and the closing drawer are all
        // checked right after the click.
        QCOMPARE(f.logic->currentSchedule()->id, std::optional<QString>(weekend));
        QCOMPARE(f.storedScheduleId(), weekend);
        QVERIFY(f.drawerClosing());
    }

    void longPressOnTheCurrentScheduleRenamesIt()
    {
        DrawerFixture f;
        f.open();
        QTRY_COMPARE(f.items().size(), 1);
        ScheduleListItem *current = f.items().first();
        // Pressed without a release: the long-press time runs out while the next line waits for
        // the sheet. Releasing earlier would be a plain tap.
        QTest::mousePress(current, Qt::LeftButton, {}, QPoint(40, 20));
        QTRY_VERIFY(f.sheet());
        QTest::mouseRelease(current, Qt::LeftButton, {}, QPoint(40, 20));
        // The default schedule cannot be deleted.
        QVERIFY(!f.inSheet(QStringLiteral("scheduleDeleteRow")));
        scheduleDrawerClick(f.inSheet(QStringLiteral("scheduleRenameRow")));
        QTRY_VERIFY(f.inSheet<QLineEdit>(QStringLiteral("scheduleRenameField")));

        // A refused rename keeps the dialog and what was typed.
        f.service->script(QStringLiteral("schedule/update"), TestService::failure(5000, QStringLiteral("失败")));
        auto *field = f.inSheet<QLineEdit>(QStringLiteral("scheduleRenameField"));
        // The spaces are there to tell two things apart: the field must keep them after a refusal,
        // while the request must carry the trimmed 主课表.
        field->setText(QStringLiteral("  主课表 "));
        scheduleDrawerClick(f.inSheet(QStringLiteral("scheduleRenameConfirm")));
        QTRY_COMPARE(f.overlay->errors(), QStringList{QStringLiteral("操作失败，请重试")});
        QVERIFY(f.inSheet<QLineEdit>(QStringLiteral("scheduleRenameField")));
        QCOMPARE(field->text(), QStringLiteral("  主课表 "));

        // The scripted refusal is used up, so the same text sent again is accepted and the dialog
        // closes.
        scheduleDrawerClick(f.inSheet(QStringLiteral("scheduleRenameConfirm")));
        QTRY_VERIFY(!f.sheet());
        const QJsonObject sent = f.service->requestsTo(QStringLiteral("schedule/update")).last().json().toObject();
        QCOMPARE(sent.value(QStringLiteral("name")).toString(), QStringLiteral("主课表"));
        // The row is fetched again because the reload may have replaced the one in current, and
        // awaited because the new name may appear only after the sheet has gone.
        QTRY_COMPARE(f.items().first()->findChild<ElidedLabel *>(QStringLiteral("scheduleName"))->fullText(),
                     QStringLiteral("主课表"));
    }

    void aPressOutlastsARefreshThatChangesNoSchedule()
    {
        DrawerFixture f;
        // The count is the length of the array, so two empty objects make 2. That differs from the
        // usual 6, and the subtitle shows when this reply has landed.
        TestService::Reply lateCount = TestService::envelope(QJsonArray{QJsonObject{}, QJsonObject{}});
        lateCount.hold = true;
        f.service->script(QStringLiteral("member/getMembersV2"), lateCount);
        f.open();
        QTRY_COMPARE(f.items().size(), 1);
        QTRY_COMPARE(f.service->heldCount(), 1);
        QTest::mousePress(f.items().first(), Qt::LeftButton, {}, QPoint(40, 20));
        // The answer arrives in the middle of the press and updates the subtitle. If that rebuilt
        // the rows, the pressed widget would be gone and its long press would never open the
        // sheet.
        f.service->releaseHeld();
        QTRY_COMPARE(f.find<QLabel>(QStringLiteral("drawerSubtitle"))->text(), QStringLiteral("个人教师 · 2 学员"));
        QTRY_VERIFY(f.sheet());
        QVERIFY(f.inSheet(QStringLiteral("scheduleRenameRow")));
    }

    void anotherScheduleIsDeletedAfterConfirming()
    {
        DrawerFixture f;
        const QString weekend = f.lessons->addSchedule(QStringLiteral("周末班"));
        f.open();
        QTRY_COMPARE(f.items().size(), 2);
        // Deleting takes three clicks in a row: the menu button, the delete row, then the
        // confirmation. Each sheet is awaited before its button is clicked.
        scheduleDrawerClick(f.item(QStringLiteral("周末班"))->findChild<QToolButton *>(QStringLiteral("scheduleMoreButton")));
        QTRY_VERIFY(f.inSheet(QStringLiteral("scheduleDeleteRow")));
        scheduleDrawerClick(f.inSheet(QStringLiteral("scheduleDeleteRow")));
        QTRY_VERIFY(f.inSheet(QStringLiteral("scheduleDeleteConfirm")));
        scheduleDrawerClick(f.inSheet(QStringLiteral("scheduleDeleteConfirm")));
        QTRY_COMPARE(f.items().size(), 1);
        const QJsonObject sent = f.service->requestsTo(QStringLiteral("schedule/delete")).last().json().toObject();
        QCOMPARE(sent.value(QStringLiteral("id")).toString(), weekend);
        QCOMPARE(f.overlay->events.last(), QStringLiteral("success:已删除"));
    }

    void creatingAScheduleThroughTheSheet()
    {
        DrawerFixture f;
        f.open();
        QTRY_COMPARE(f.items().size(), 1);
        scheduleDrawerClick(f.find(QStringLiteral("createScheduleButton")));
        QTRY_VERIFY(f.inSheet(QStringLiteral("createScheduleSubmit")));
        // Read before submitting, because the sheet goes away on success and its starting colour
        // differs from one opening to the next.
        const int colorIndex = f.inSheet<CreateScheduleSheet>(QStringLiteral("createScheduleSheet"))->colorIndex();
        f.inSheet<QLineEdit>(QStringLiteral("createScheduleName"))->setText(QStringLiteral(" 暑假班 "));
        scheduleDrawerClick(f.inSheet(QStringLiteral("createScheduleSubmit")));
        QTRY_COMPARE(f.items().size(), 2);
        const QJsonObject sent = f.service->requestsTo(QStringLiteral("schedule/create")).last().json().toObject();
        QCOMPARE(sent.value(QStringLiteral("name")).toString(), QStringLiteral("暑假班"));
        // An opaque colour is too large for an int: 0xFFC8497B is 4291316091, above 2147483647. It
        // is therefore read as a 64-bit number and then cast.
        QCOMPARE(QRgb(sent.value(QStringLiteral("color")).toInteger()), CreateScheduleSheet::colors().at(colorIndex));
        QVERIFY(f.item(QStringLiteral("暑假班")));
    }

    void creatingStopsAtTwentySchedules()
    {
        DrawerFixture f;
        // Counts from 1 to 19, which with the default schedule makes exactly 20, the limit.
        for (int i = 1; i < 20; ++i)
            f.lessons->addSchedule(QStringLiteral("课表%1").arg(i));
        f.open();
        QTRY_COMPARE(f.items().size(), 20);
        scheduleDrawerClick(f.find(QStringLiteral("createScheduleButton")));
        QTRY_COMPARE(f.overlay->events.last(), QStringLiteral("toast:最多创建20张课表"));
        // A sheet that stays away cannot be awaited, so this leaves a short time in which one
        // opened late would be caught.
        QTest::qWait(50);
        QVERIFY(!f.sheet());
    }

    // Signed out the card shows no account (not the last one's name) and no count; a sign-in
    // brings both back.
    void signedOutTheDrawerShowsNoAccount()
    {
        DrawerFixture f(/*signedIn=*/false);
        // A name is in storage although nobody is signed in: the card has to go by the missing
        // token and show 老师.
        await(f.storage->setString(FramePrefs::userName, QStringLiteral("王老师")));
        f.open();
        QCOMPARE(f.items().size(), 1);
        QCOMPARE(f.find<ElidedLabel>(QStringLiteral("drawerUserName"))->fullText(), QStringLiteral("老师"));
        // isHidden() asks about the label itself, whereas isVisible() would also be false whenever
        // one of its parents is not shown.
        QVERIFY(f.find<QLabel>(QStringLiteral("drawerSubtitle"))->isHidden());

        // The token is stored before the event goes out, because the card is checked directly
        // after the emit. The sign-out below keeps the same order.
        await(f.storage->setString(FramePrefs::userToken, f.devices->addSession(QStringLiteral("桌面"), QStringLiteral("linux"), 0)));
        EventBus::bus().emit(Events::onLogin);
        QCOMPARE(f.find<ElidedLabel>(QStringLiteral("drawerUserName"))->fullText(), QStringLiteral("王老师"));
        QVERIFY(!f.find<QLabel>(QStringLiteral("drawerSubtitle"))->isHidden());
        await(f.storage->remove(FramePrefs::userToken));
        EventBus::bus().emit(Events::onLogout);
        QVERIFY(f.find<QLabel>(QStringLiteral("drawerSubtitle"))->isHidden());
    }

    // An avatar uploaded on the account page shows in the open drawer at once.
    void theCardFollowsANewAvatar()
    {
        DrawerFixture f;
        await(f.storage->setString(FramePrefs::userName, QStringLiteral("王老师")));
        f.open();
        auto *card = f.find<DrawerTutorCard>(QStringLiteral("drawerTutorCard"));
        QVERIFY(!card->avatar()->hasImage());
        // Needs no event from the test: remembering the address is enough to move the open card,
        // and only the download is awaited.
        UserInfoStore::rememberAvatar(*f.storage, f.account.avatarUrl());
        QTRY_VERIFY(card->avatar()->hasImage());
    }

    void settingsRowAppliesWhatTheSettingsReturn()
    {
        DrawerFixture f;
        f.open();
        scheduleDrawerClick(f.find(QStringLiteral("drawerSettingsRow")));
        QVERIFY(f.drawerClosing());
        QTRY_VERIFY(qobject_cast<LessonTableSettingPage *>(f.routes->currentPage()));
        // The page reads the rest times itself; count the timetable's reads after that one.
        QTRY_VERIFY(qobject_cast<LessonTableSettingPage *>(f.routes->currentPage())->logic()->restTimesLoad()
                    != LessonTableSettingLogic::Load::loading);
        // The student count of the first load also redraws the add button; let it land first.
        QTRY_VERIFY(f.redrawIds().contains(LessonTableLogic::floatingActionButtonId));
        // Cleared only after the first load's redraw has landed, so the next add-button id can
        // come only from the returned settings.
        f.redraws->clear();
        TimeSlotViewSettings slots = f.logic->timeSlotViewSettings();
        slots.startHour = 8;
        const QVariantMap result{{QStringLiteral("timeSlotViewSettings"), QVariant::fromValue(slots)},
                                 {QStringLiteral("lessonTableMonthViewStyle"), 1},
                                 {QStringLiteral("showAddButton"), true},
                                 {QStringLiteral("lessonTableDividerOpacity"), 0.5}};
        // Taken after the settings page has finished its own read; the timetable must then add
        // exactly one more.
        const int restLoads = f.service->countOf(QStringLiteral("teacherRestTime/list"));
        QElapsedTimer waited;
        // Started before the page closes, so the time measured covers the whole delay and a redraw
        // made too early fails the check below.
        waited.start();
        // Closing hands the map to whoever opened the page. Each entry is checked afterwards:
        // start hour 8, month style 1 meaning no agenda, the add button shown and an opacity of
        // 0.5.
        f.routes->currentPage()->close(result);
        QTRY_VERIFY(f.redrawIds().contains(LessonTableLogic::floatingActionButtonId));
        QVERIFY(waited.elapsed() >= LessonTableLogic::settingsRedrawDelayMs);
        QCOMPARE(f.service->countOf(QStringLiteral("teacherRestTime/list")), restLoads + 1);
        QCOMPARE(f.logic->timeSlotViewSettings().startHour, 8.0);
        QVERIFY(!f.logic->monthShowsAgenda());
        QVERIFY(f.logic->showAddButton());
        QCOMPARE(f.logic->dividerOpacity(), 0.5);
    }

    void refreshRowReloadsTheLessons()
    {
        DrawerFixture f;
        // Gives the cache a range of seven days, Monday to Sunday, before the first load starts.
        f.cache->handleLoadMore(QDate(2024, 5, 13), QDate(2024, 5, 19));
        f.open();
        // The first load is awaited on its own, so the second request can be put down to the tap.
        QTRY_COMPARE(f.service->countOf(QStringLiteral("lesson/firstLoadLessonData")), 1);
        scheduleDrawerClick(f.find(QStringLiteral("drawerRefreshRow")));
        QVERIFY(f.drawerClosing());
        QTRY_COMPARE(f.service->countOf(QStringLiteral("lesson/firstLoadLessonData")), 2);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so its generated moc code has to be included below,
// after the class definition.
KESTROVA_TEST_MAIN(TestScheduleDrawer)
#include "tst_schedule_drawer.moc"
