/*
 * Drives LessonTableLogic end to end against a scripted service and checks what it then holds,
 * stores, redraws and shows. LessonTableFixture supplies the logic with its cache, storage, fake
 * server data, overlay and navigator, so a test sets the server side first, acts, and reads the
 * effects back from those parts. Changes arrive in two ways: by awaiting a method of the logic, or
 * by emitting on the global event bus, which the logic hears between onInit and onClose. Work
 * started without an await is polled with the QTRY macros; plain comparisons stand where the
 * effect must already be there.
 */
#include "test_registry.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/eventbus/figure_events.h"
#include "core/http/pending_replies.h"
#include "core/http/page_request.h"
#include "core/service/app_dialog_presenter.h"
#include "lesson_table_fixture.h"

#include <QJsonArray>
#include <QTest>

using TestEnv::await;


namespace {
// Used both to script replies and to count requests. The paths of the two counts come from
// LessonTableLogic itself.
const QString listPath = QStringLiteral("schedule/list");
const QString firstLoadPath = QStringLiteral("lesson/firstLoadLessonData");
const QString restPath = QStringLiteral("teacherRestTime/list");

// One rest time in the form the service sends it. Minutes count from midnight, so 720 to 780 is
// 12:00 to 13:00. The id is built from the weekday alone, so two entries for one day would share
// it.
QJsonObject restTime(int weekday, int start, int end)
{
    return {{QStringLiteral("id"), QStringLiteral("r%1").arg(weekday)},
            {QStringLiteral("weekday"), weekday},
            {QStringLiteral("startMinute"), start},
            {QStringLiteral("endMinute"), end}};
}

// The sign-in prompt, answered with cancel.
class CountingPrompt : public AppDialogPresenter {
public:
    // Finishes without suspending, so the caller has its answer at once. The false is an explicit
    // refusal, not the empty optional the signature also allows.
    QCoro::Task<std::optional<bool>> show(AppDialogRequest request) override
    {
        titles << request.title;
        co_return false;
    }
    // One entry per prompt, in order, so comparing with a one-element list checks the title and
    // that it was asked once.
    QStringList titles;
};

// Reads the schedule id from the body of the latest first load. Empty when there was no such load,
// and also when its body has no scheduleId, so comparing with a real id fails in both cases.
QString scheduleIdOfLastLoad(const TestService &service)
{
    const auto loads = service.requestsTo(firstLoadPath);
    return loads.isEmpty() ? QString()
                           : loads.last().json().toObject().value(QStringLiteral("scheduleId")).toString();
}
} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the rows for
// the slot of the same name, which then runs once per row. Tests that need state build their own
// fixture, so schedules and counts do not carry over; the event bus and the service locator are
// global and do.
class TestLessonTableLogic : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void signedOutShowsTheLocalDefaultOnly()
    {
        LessonTableFixture f(/*signedIn=*/false);
        f.logic->onInit();
        QCOMPARE(f.scheduleNames(), QStringList{QStringLiteral("默认课程表")});
        // The local default is told from a schedule of the server by its empty id; isDefault is
        // true for both.
        QVERIFY(f.logic->currentSchedule() && !f.logic->currentSchedule()->id);
        QVERIFY(f.logic->currentSchedule()->isDefault);
        QVERIFY(f.redrawIds().contains(LessonTableLogic::scheduleListId));
        QCOMPARE(f.logic->headerDateText(), QStringLiteral("2024年5月"));
        // The pending count is asked anyway and fails quietly.
        QTRY_COMPARE(f.service->countOf(LessonTableLogic::bookingCountPath), 1);
        // The counts below must stay at zero, and such a comparison would pass at once if made too
        // early. The pause gives a wrongly sent request the time to appear in the log.
        QTest::qWait(50);
        QCOMPARE(f.logic->pendingBookingCount(), 0);
        QCOMPARE(f.service->countOf(listPath), 0);
        QCOMPARE(f.service->countOf(restPath), 0);
        QCOMPARE(f.service->countOf(LessonTableLogic::studentCountPath), 0);
        QVERIFY(f.overlay->events.isEmpty());
    }

    void signedInLoadsSchedulesCountsAndBands()
    {
        LessonTableFixture f;
        const QString weekend = f.lessons->addSchedule(QStringLiteral("周末班"), 0xFF7B4FE0);
        // Stored before onInit, which reads the remembered id when it starts.
        await(f.storage->setString(TimetablePrefs::currentScheduleId, weekend));
        f.lessons->restTimes() << restTime(3, 720, 780);
        f.logic->onInit();
        // The remembered schedule applies before the list arrives.
        QCOMPARE(f.cache->scheduleId(), std::optional<QString>(weekend));
        QTRY_COMPARE(f.scheduleNames(), (QStringList{QStringLiteral("默认课程表"), QStringLiteral("周末班")}));
        QCOMPARE(f.logic->currentSchedule()->id, std::optional<QString>(weekend));
        QTRY_COMPARE(f.logic->studentCount(), std::optional<int>(6));
        QTRY_COMPARE(f.logic->pendingBookingCount(), 3);
        QTRY_COMPARE(f.logic->restTimeRegions().size(), 1);
        const TimeRegion band = f.logic->restTimeRegions().first();
        // The band is anchored in the week of Monday, 1 January 2024, and repeats weekly from
        // there. Weekday 3 gives Wednesday the 3rd, and minute 720 gives 720 / 60 = 12:00.
        QCOMPARE(band.start, QDateTime(QDate(2024, 1, 3), QTime(12, 0)));
        QCOMPARE(band.end, QDateTime(QDate(2024, 1, 3), QTime(13, 0)));
        QCOMPARE(band.recurrenceRule, QStringLiteral("FREQ=WEEKLY;BYDAY=WE"));
        QCOMPARE(band.text, QStringLiteral("休息时间"));
        // The colour is ARGB: the leading 0x17 is an alpha of 23 out of 255, so the band is only a
        // faint tint over the calendar.
        QCOMPARE(band.color.rgba(), QRgb(0x1764748B));
        // The band must not take the pointer, or it would catch presses meant for the calendar
        // under it.
        QVERIFY(!band.enablePointerInteraction);
        QVERIFY(f.redrawIds().contains(LessonTableLogic::floatingActionButtonId));
    }

    void restBandsForEveryWeekday()
    {
        for (int weekday = 1; weekday <= 7; ++weekday) {
            TeacherRestTimeEntity rest;
            rest.weekday = weekday;
            rest.startMinute = 0;
            // 1440 is 24 * 60, the end of the day. QTime has no 24:00, so the end has to come out
            // as midnight of the next day, which is what comparing with addDays(1) checks.
            rest.endMinute = 1440;
            const TimeRegion region = LessonTableLogic::restTimeRegion(rest);
            QCOMPARE(region.start.date().dayOfWeek(), weekday);
            QCOMPARE(region.end, region.start.addDays(1));
            const QString days = QStringLiteral("MOTUWETHFRSASU");
            // Two letters per day, Monday first: weekday 3 takes mid(4, 2), which is "WE".
            QVERIFY(region.recurrenceRule.endsWith(days.mid((weekday - 1) * 2, 2)));
        }
    }

    void withoutARememberedScheduleTheDefaultIsChosenAndStored()
    {
        LessonTableFixture f;
        // A second schedule makes the choice a real one; with the default alone, taking whatever
        // is there would pass too.
        f.lessons->addSchedule(QStringLiteral("周末班"));
        await(f.logic->loadScheduleList());
        QCOMPARE(f.logic->currentSchedule()->id, std::optional<QString>(f.lessons->defaultScheduleId()));
        QCOMPARE(f.storedScheduleId(), f.lessons->defaultScheduleId());
        QCOMPARE(f.cache->scheduleId(), std::optional<QString>(f.lessons->defaultScheduleId()));
    }

    void aFailedListKeepsTheRememberedSchedule()
    {
        LessonTableFixture f;
        const QString weekend = f.lessons->addSchedule(QStringLiteral("周末班"));
        await(f.storage->setString(TimetablePrefs::currentScheduleId, weekend));
        // Storage and cache are both given the id here, since this test calls loadScheduleList
        // directly and does not go through onInit.
        f.cache->setScheduleId(weekend);
        // A scripted reply serves one request. The list asked for by the later refresh is answered
        // from the fake's data again, which is how two schedules can arrive then.
        f.service->script(listPath, TestService::raw(500, "down"));
        await(f.logic->loadScheduleList());
        QCOMPARE(f.scheduleNames(), QStringList{QStringLiteral("默认课程表")});
        // The fallback shown has no id, and it must not be written over the remembered one.
        // Otherwise a single failed request would lose the user's choice for good.
        QVERIFY(!f.logic->currentSchedule()->id);
        QCOMPARE(f.storedScheduleId(), weekend);
        QCOMPARE(f.cache->scheduleId(), std::optional<QString>(weekend));

        // The next refresh asks for the list again.
        f.logic->refresh();
        QTRY_COMPARE(f.scheduleNames().size(), 2);
        QCOMPARE(f.logic->currentSchedule()->id, std::optional<QString>(weekend));
        QCOMPARE(f.service->countOf(listPath), 2);
    }

    void switchingReloadsTheNewSchedule()
    {
        LessonTableFixture f;
        const QString weekend = f.lessons->addSchedule(QStringLiteral("周末班"));
        // The visible week, Monday to Sunday, is told before the schedules are known. Together
        // with the list it must lead to one first load, not two.
        f.cache->handleLoadMore(QDate(2024, 5, 13), QDate(2024, 5, 19));
        await(f.logic->loadScheduleList());
        QTRY_COMPARE(f.service->countOf(firstLoadPath), 1);
        f.redraws->clear();

        // The first schedule is the default and already current: the switch reports success but
        // neither loads nor redraws.
        QVERIFY(await(f.logic->switchSchedule(f.logic->scheduleList().first())));
        QCOMPARE(f.service->countOf(firstLoadPath), 1);
        QVERIFY(f.redraws->isEmpty());

        QVERIFY(await(f.logic->switchSchedule(f.logic->scheduleList().at(1))));
        QCOMPARE(f.logic->currentSchedule()->id, std::optional<QString>(weekend));
        QCOMPARE(f.storedScheduleId(), weekend);
        // Compared as a whole list, so the order and the absence of further redraws count as well.
        QCOMPARE(f.redrawIds(), (QStringList{LessonTableLogic::scheduleListId, LessonTableLogic::sfCalendarId}));
        QTRY_COMPARE(f.service->countOf(firstLoadPath), 2);
        QCOMPARE(scheduleIdOfLastLoad(*f.service), weekend);
    }

    void aFailedSwitchKeepsTheScheduleAndLessonsShown_data()
    {
        QTest::addColumn<TestService::Reply>("reply");
        QTest::addColumn<QString>("shown");
        // The second column is a prefix of the overlay event. For a server failure just the kind
        // is fixed, while the unreadable reply, a successful envelope holding a string in place of
        // the lessons, must show exactly this text.
        QTest::newRow("server down") << TestService::raw(500, "down") << "error:";
        QTest::newRow("unreadable") << TestService::envelope(QJsonValue(QStringLiteral("lessons"))) << "error:加载失败，请重试";
    }
    void aFailedSwitchKeepsTheScheduleAndLessonsShown()
    {
        QFETCH(TestService::Reply, reply);
        QFETCH(QString, shown);
        LessonTableFixture f;
        f.lessons->addSchedule(QStringLiteral("周末班"));
        f.lessons->addLesson(f.lessons->defaultScheduleId(),
                             FakeLessonApi::single(QDateTime(QDate(2024, 5, 15), QTime(9, 0)), 60, QStringLiteral("数学")));
        await(f.logic->loadScheduleList());
        f.cache->handleLoadMore(QDate(2024, 5, 13), QDate(2024, 5, 19));
        // The lesson has to be in the cache before the switch, or there would be nothing to show
        // that a failed switch leaves it in place.
        QTRY_COMPARE(f.cache->lessons().size(), 1);
        f.redraws->clear();
        f.overlay->events.clear();

        // Scripted after the default's lessons have loaded, so that it is the load for the new
        // schedule that takes the reply.
        f.service->script(firstLoadPath, reply);
        // The switch waits for the new lessons before it commits. On failure the current schedule,
        // the stored id and the cache's id must agree on the old one; a mix would show lessons of
        // one schedule under the name of another.
        QVERIFY(!await(f.logic->switchSchedule(f.logic->scheduleList().at(1))));
        QCOMPARE(f.logic->currentSchedule()->id, std::optional<QString>(f.lessons->defaultScheduleId()));
        QCOMPARE(f.storedScheduleId(), f.lessons->defaultScheduleId());
        QCOMPARE(f.cache->scheduleId(), std::optional<QString>(f.lessons->defaultScheduleId()));
        QCOMPARE(f.cache->lessons().size(), 1);
        QVERIFY(!f.redrawIds().contains(LessonTableLogic::scheduleListId));
        QCOMPARE(f.overlay->errors().size(), 1);
        // errors() gives the text without its kind, so the prefix is put back to match the form
        // used in the rows.
        QVERIFY(QString(QStringLiteral("error:") + f.overlay->errors().first()).startsWith(shown));
    }

    void anEndedSessionOffersTheSignIn_data()
    {
        QTest::addColumn<bool>("byRange");
        // The ended session can be met in two ways: by a refresh, or by the calendar asking for a
        // week not yet loaded. Both must end in the same prompt.
        QTest::newRow("refresh") << false;
        QTest::newRow("next week") << true;
    }
    void anEndedSessionOffersTheSignIn()
    {
        QFETCH(bool, byRange);
        LessonTableFixture f;
        auto prompt = std::make_shared<CountingPrompt>();
        // The service locator and the bus outlive the fixture, so the prompt and the listener are
        // taken back at the end. The listener holds a reference to the local logouts and must not
        // outlast this function.
        ServiceLocator::instance().put<AppDialogPresenter>(prompt);
        int logouts = 0;
        const EventBus::ListenerId listener =
            EventBus::bus().on(Events::onLogout, [&logouts](const QVariant &) { ++logouts; });
        await(f.logic->loadScheduleList());
        f.cache->handleLoadMore(QDate(2024, 5, 13), QDate(2024, 5, 19));
        QTRY_COMPARE(f.service->countOf(firstLoadPath), 1);
        // The first load has to be over before the token is revoked, or it could meet the ended
        // session itself and ask ahead of the step under test.
        QTRY_VERIFY(!f.cache->needFirstLoad());

        // Only the server side ends the session; the client still holds the token and learns of it
        // from the next reply.
        f.devices->revoke(f.storage->getString(FramePrefs::userToken));
        if (byRange)
            f.cache->handleLoadMore(QDate(2024, 5, 20), QDate(2024, 5, 26));
        else
            f.logic->refresh();
        // Exactly one prompt and one logout, however many requests meet the ended session. The
        // user sees the prompt in place of an error message.
        QTRY_COMPARE(prompt->titles, QStringList{QStringLiteral("登录提醒")});
        QCOMPARE(logouts, 1);
        QVERIFY(f.storage->getString(FramePrefs::userToken).isEmpty());
        QVERIFY(f.overlay->errors().isEmpty());
        // This flag is static and shared with the next row, so the dialog must be done with before
        // the test returns.
        QTRY_VERIFY(!PageRequest::isLoginDialogShowing());
        EventBus::bus().off(Events::onLogout, listener);
        ServiceLocator::instance().remove<AppDialogPresenter>();
    }

    void creatingStopsAtTheLimit()
    {
        LessonTableFixture f;
        // Eighteen schedules and the default make 19, one below the limit of 20, so one more may
        // be created before the guard refuses.
        for (int i = 1; i < 19; ++i)
            f.lessons->addSchedule(QStringLiteral("课表%1").arg(i));
        await(f.logic->loadScheduleList());
        QCOMPARE(f.logic->scheduleList().size(), 19);
        QVERIFY(f.logic->guardCreateSchedule());
        QVERIFY(await(f.logic->createSchedule(QStringLiteral("暑假班"), qint64(0xFF0E8C7A))));
        QCOMPARE(f.overlay->events.last(), QStringLiteral("success:创建成功"));
        QCOMPARE(f.logic->scheduleList().size(), 20);
        QCOMPARE(f.logic->scheduleList().last().name, QStringLiteral("暑假班"));
        // The new schedule is not made current.
        QCOMPARE(f.logic->currentSchedule()->id, std::optional<QString>(f.lessons->defaultScheduleId()));
        const QJsonObject sent = f.service->requestsTo(QStringLiteral("schedule/create")).last().json().toObject();
        // Read with toInteger because the opaque colour, 4279143546, is above 2147483647 and does
        // not fit a 32-bit int.
        QCOMPARE(sent.value(QStringLiteral("color")).toInteger(), qint64(0xFF0E8C7A));

        QVERIFY(!f.logic->guardCreateSchedule());
        QCOMPARE(f.overlay->events.last(), QStringLiteral("toast:最多创建20张课表"));
    }

    void creationFailuresAreShown_data()
    {
        QTest::addColumn<TestService::Reply>("reply");
        QTest::addColumn<QString>("shown");
        // The limit reached on the server is a toast and other failures are errors. The server's
        // message goes first; without one the limit falls back to the same text the local guard
        // uses. A successful reply that carries no schedule counts as a failure.
        QTest::newRow("limit with a message")
            << TestService::failure(4102, QStringLiteral("课表数量已达上限")) << "toast:课表数量已达上限";
        QTest::newRow("limit without a message") << TestService::failure(4102, QString())
                                                 << "toast:最多创建20张课表";
        QTest::newRow("another code") << TestService::failure(5000, QStringLiteral("服务繁忙"))
                                      << "error:服务繁忙";
        QTest::newRow("no schedule in the reply") << TestService::envelope(QJsonValue::Null)
                                                  << "error:创建失败";
    }
    void creationFailuresAreShown()
    {
        LessonTableFixture f;
        await(f.logic->loadScheduleList());
        QFETCH(TestService::Reply, reply);
        f.service->script(QStringLiteral("schedule/create"), reply);
        QVERIFY(!await(f.logic->createSchedule(QStringLiteral("暑假班"), qint64(0xFF0E8C7A))));
        // QTEST compares with the "shown" column directly, which is why that column is not fetched
        // above.
        QTEST(f.overlay->events.last(), "shown");
        QCOMPARE(f.logic->scheduleList().size(), 1);
    }

    void renamingKeepsTheRestOfTheSchedule()
    {
        LessonTableFixture f;
        await(f.logic->loadScheduleList());
        // A copy, not a reference: the rename changes the list, and the old colour and id are
        // needed afterwards.
        const ScheduleEntity before = f.logic->scheduleList().first();
        QVERIFY(await(f.logic->renameSchedule(*before.id, QStringLiteral("主课表"))));
        QCOMPARE(f.logic->scheduleList().first().name, QStringLiteral("主课表"));
        QCOMPARE(f.logic->scheduleList().first().color, before.color);
        QVERIFY(f.logic->scheduleList().first().isDefault);
        // The current schedule has to follow the list, or the header and the drawer could show
        // different names.
        QCOMPARE(f.logic->currentSchedule()->name, QStringLiteral("主课表"));

        // The name changes only once the server has accepted it, so after a refusal the previous
        // one still stands.
        f.service->script(QStringLiteral("schedule/update"), TestService::failure(5000, QStringLiteral("失败")));
        QVERIFY(!await(f.logic->renameSchedule(*before.id, QStringLiteral("别的"))));
        QCOMPARE(f.logic->scheduleList().first().name, QStringLiteral("主课表"));
    }

    void deletingTheCurrentScheduleFallsBackToTheDefault()
    {
        LessonTableFixture f;
        const QString weekend = f.lessons->addSchedule(QStringLiteral("周末班"));
        const QString evening = f.lessons->addSchedule(QStringLiteral("晚班"));
        await(f.storage->setString(TimetablePrefs::currentScheduleId, weekend));
        f.cache->handleLoadMore(QDate(2024, 5, 13), QDate(2024, 5, 19));
        await(f.logic->loadScheduleList());
        QTRY_COMPARE(f.service->countOf(firstLoadPath), 1);

        // Another schedule: no reload.
        QVERIFY(await(f.logic->deleteSchedule(evening)));
        // The loading notice is dismissed before the result is shown; the exact list fixes that
        // order.
        QCOMPARE(f.overlay->events, (QStringList{QStringLiteral("loading:删除中..."), QStringLiteral("dismiss"),
                                                 QStringLiteral("success:已删除")}));
        QCOMPARE(f.scheduleNames(), (QStringList{QStringLiteral("默认课程表"), QStringLiteral("周末班")}));
        // Gives a wrongly started reload time to be sent before the count is compared with its old
        // value.
        QTest::qWait(50);
        QCOMPARE(f.service->countOf(firstLoadPath), 1);

        // Deleting the schedule in use must move three things together: the current schedule, the
        // stored id and the lessons. A stored id left behind would name a schedule that no longer
        // exists at the next start.
        QVERIFY(await(f.logic->deleteSchedule(weekend)));
        QCOMPARE(f.logic->currentSchedule()->id, std::optional<QString>(f.lessons->defaultScheduleId()));
        QCOMPARE(f.storedScheduleId(), f.lessons->defaultScheduleId());
        QTRY_COMPARE(f.service->countOf(firstLoadPath), 2);
        QCOMPARE(scheduleIdOfLastLoad(*f.service), f.lessons->defaultScheduleId());

        f.overlay->events.clear();
        f.service->script(QStringLiteral("schedule/delete"), TestService::failure(5000, QStringLiteral("失败")));
        QVERIFY(!await(f.logic->deleteSchedule(f.lessons->defaultScheduleId())));
        QCOMPARE(f.overlay->events.last(), QStringLiteral("error:删除失败"));
        // Two of the three schedules are gone by now, so the one left is the default, which the
        // failed deletion must not drop.
        QCOMPARE(f.logic->scheduleList().size(), 1);
    }

    void signingInLoadsTheListBeforeTheLessons()
    {
        LessonTableFixture f(/*signedIn=*/false);
        f.logic->onInit();
        // The week is asked for while signed out and never again below, so the load after the
        // sign-in depends on the cache still knowing this range.
        f.cache->handleLoadMore(QDate(2024, 5, 13), QDate(2024, 5, 19));
        f.signIn();
        // Cleared between the sign-in and its event, so the log holds only what the event sets
        // off.
        f.service->clearLog();
        EventBus::bus().emit(Events::onLogin);
        QTRY_COMPARE(f.service->countOf(firstLoadPath), 1);
        QStringList order;
        // The counts and rest times are requested in the same stretch and may fall in between, so
        // only the two paths whose order matters are kept. Lessons loaded first would go out
        // without the id of the default schedule.
        for (const TestService::Request &request : f.service->requests())
            if (request.path == listPath || request.path == firstLoadPath)
                order << request.path;
        QCOMPARE(order, (QStringList{listPath, firstLoadPath}));
        QCOMPARE(scheduleIdOfLastLoad(*f.service), f.lessons->defaultScheduleId());
        QTRY_COMPARE(f.logic->studentCount(), std::optional<int>(6));
        QTRY_COMPARE(f.logic->pendingBookingCount(), 3);
        // Takes the page's listeners off the global bus.
        f.logic->onClose();
    }

    void signingOutClearsEverything()
    {
        LessonTableFixture f;
        f.lessons->restTimes() << restTime(1, 600, 660);
        f.logic->onInit();
        QTRY_COMPARE(f.logic->restTimeRegions().size(), 1);
        QTRY_COMPARE(f.logic->pendingBookingCount(), 3);
        QTRY_COMPARE(f.logic->studentCount(), std::optional<int>(6));
        // The stored id must exist before the sign-out, otherwise its removal below would prove
        // nothing. The waits above do the same for the bands and counts.
        QTRY_VERIFY(!f.storedScheduleId().isEmpty());
        f.redraws->clear();
        f.signOut();
        EventBus::bus().emit(Events::onLogout);
        // Compared without waiting: the reset happens while the event is being emitted, so nothing
        // of the old account remains once emit returns.
        QCOMPARE(f.scheduleNames(), QStringList{QStringLiteral("默认课程表")});
        QVERIFY(f.logic->restTimeRegions().isEmpty());
        // Zero, not the empty optional: a signed-out user has no students, while empty stands for
        // a count that could not be read.
        QCOMPARE(f.logic->studentCount(), std::optional<int>(0));
        QCOMPARE(f.logic->pendingBookingCount(), 0);
        QVERIFY(!f.cache->scheduleId());
        QVERIFY(!f.storage->containsKey(TimetablePrefs::currentScheduleId));
        QCOMPARE(f.redrawIds(), (QStringList{LessonTableLogic::scheduleListId, LessonTableLogic::sfCalendarId,
                                             LessonTableLogic::floatingActionButtonId}));
        f.logic->onClose();
    }

    void signingOutWhileBandsLoadLeavesNone()
    {
        LessonTableFixture f;
        TestService::Reply held = TestService::envelope(QJsonArray{restTime(3, 720, 780)});
        // A held reply stays unanswered until releaseHeld, which lets the sign-out fall between
        // the request and its answer.
        held.hold = true;
        f.service->script(restPath, held);
        bool done = false;
        // Run by hand with a flag, since await would block on the held reply. The lambda is kept
        // in a named variable because a coroutine reads its captures from the lambda object, which
        // must live until the coroutine ends.
        auto load = [&f, &done]() -> QCoro::Task<void> {
            co_await f.logic->loadRestTimeRegions();
            done = true;
        };
        auto task = load();
        QTRY_COMPARE(f.service->heldCount(), 1);
        f.signOut();
        f.service->releaseHeld();
        QTRY_VERIFY(done);
        // The late answer holds a valid Wednesday band. It belongs to the session that has ended
        // and so must be dropped.
        QVERIFY(f.logic->restTimeRegions().isEmpty());
    }

    void busEventsRedrawTheirParts()
    {
        LessonTableFixture f(/*signedIn=*/false);
        // The app's own listeners stay; the page's go with it.
        const qsizetype appListeners = EventBus::bus().listenerCount(Events::onLogin);
        f.logic->onInit();
        f.redraws->clear();
        EventBus::bus().emit(Events::refreshHome);
        EventBus::bus().emit(Events::abtestUpdated);
        // One part for each event: the calendar for refreshHome, the entry for abtestUpdated.
        // Neither may redraw the whole page.
        QCOMPARE(f.redrawIds(), (QStringList{LessonTableLogic::sfCalendarId, LessonTableLogic::aiScheduleEntryId}));
        f.signIn();
        EventBus::bus().emit(Events::refreshBookingCount);
        QTRY_COMPARE(f.logic->pendingBookingCount(), 3);
        f.logic->onClose();
        f.redraws->clear();
        EventBus::bus().emit(Events::refreshHome);
        QVERIFY(f.redraws->isEmpty());
        // Back to the number from before onInit, so opening and closing the page again does not
        // pile up listeners.
        QCOMPARE(EventBus::bus().listenerCount(Events::onLogin), appListeners);
    }

    // The drawer's count of students is read again after every change that may move it, while
    // the drawer is open.
    void theStudentCountFollowsTheChanges_data()
    {
        QTest::addColumn<QString>("event");
        // Written out: an event dropped from the figure events must fail its row, not lose it.
        for (const QString &event : {Events::addStudent, Events::deleteStudent, Events::refreshMember,
                                     Events::lessonMemberHoursUpdated, Events::refreshStatistics, Events::refreshHome})
            QTest::newRow(qPrintable(event)) << event;
    }
    void theStudentCountFollowsTheChanges()
    {
        QFETCH(QString, event);
        LessonTableFixture f;
        f.logic->onInit();
        // The drawer, which shows the count, is open.
        f.logic->setDrawerShown(true);
        QTRY_COMPARE(f.logic->studentCount(), std::optional<int>(6));
        // The fake starts with six students. Adding the seventh on the server side alone means
        // that 7 can only be reached by reading the count again.
        f.practice->data().students.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("7")},
                                                       {QStringLiteral("name"), QStringLiteral("新学员")}});
        f.redraws->clear();
        EventBus::bus().emit(event);
        QTRY_COMPARE(f.logic->studentCount(), std::optional<int>(7));
        QVERIFY(f.redrawIds().contains(LessonTableLogic::floatingActionButtonId));
    }

    // While a read is out the count shown stays; a change told meanwhile is read once it is
    // back, the answer it overtook dropped, and so is one still out at the sign-out.
    void theLatestReadOfTheStudentCountWins()
    {
        LessonTableFixture f;
        f.logic->onInit();
        f.logic->setDrawerShown(true);
        QTRY_COMPARE(f.logic->studentCount(), std::optional<int>(6));
        // Two empty students, so taking this answer by mistake would show 2, a number that neither
        // 6 nor 7 can hide.
        TestService::Reply held = TestService::envelope(QJsonArray{QJsonObject{}, QJsonObject{}});
        held.hold = true;
        f.service->script(LessonTableLogic::studentCountPath, held);
        EventBus::bus().emit(Events::addStudent);
        QTRY_COMPARE(f.service->heldCount(), 1);
        QCOMPARE(f.logic->studentCount(), std::optional<int>(6));
        f.practice->data().students.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("7")},
                                                       {QStringLiteral("name"), QStringLiteral("新学员")}});
        // Told while the held read is out: no second request starts beside it, but one has to
        // follow. The held answer may date from before this change.
        EventBus::bus().emit(Events::deleteStudent);
        f.service->releaseHeld();
        QTRY_COMPARE(f.logic->studentCount(), std::optional<int>(7));
        // Having seen 7 once is not enough, as a late answer could still overwrite it. Let the
        // replies end and their handlers run, then compare again.
        QTRY_VERIFY(!PendingReplies::anyRunning());
        QCoreApplication::processEvents();
        QCOMPARE(f.logic->studentCount(), std::optional<int>(7));
        // Three reads in all: the one that gave 6, the held one and the one that followed it.
        QCOMPARE(f.service->countOf(LessonTableLogic::studentCountPath), 3);

        // The same held reply again, now overtaken by a sign-out. The count must stay at the 0 set
        // by the logout and not turn into 2.
        f.service->script(LessonTableLogic::studentCountPath, held);
        EventBus::bus().emit(Events::refreshMember);
        QTRY_COMPARE(f.service->heldCount(), 1);
        EventBus::bus().emit(Events::onLogout);
        f.service->releaseHeld();
        QTRY_VERIFY(!PendingReplies::anyRunning());
        QCoreApplication::processEvents();
        QCOMPARE(f.logic->studentCount(), std::optional<int>(0));
    }

    // The booking badge keeps its count on a failed read; the number of students, a figure the
    // drawer states as fact, becomes unknown.
    void aFailedReadKeepsTheBadgeAndForgetsTheStudentCount()
    {
        LessonTableFixture f;
        await(f.logic->loadPendingBookingCount());
        await(f.logic->loadStudentCount());
        // Both counts need a known value first, so that keeping one and forgetting the other can
        // be told apart.
        QCOMPARE(f.logic->pendingBookingCount(), 3);
        QCOMPARE(f.logic->studentCount(), std::optional<int>(6));
        f.service->script(LessonTableLogic::bookingCountPath, TestService::raw(500, "down"));
        f.service->script(LessonTableLogic::studentCountPath, TestService::raw(500, "down"));
        await(f.logic->loadPendingBookingCount());
        await(f.logic->loadStudentCount());
        QCOMPARE(f.logic->pendingBookingCount(), 3);
        QCOMPARE(f.logic->studentCount(), std::nullopt);
        // Unlike the failed read above, which kept 3, a reply with an undefined count is taken as
        // no pending bookings.
        f.practice->data().pendingBookings = QJsonValue::Undefined;
        await(f.logic->loadPendingBookingCount());
        QCOMPARE(f.logic->pendingBookingCount(), 0);

        QSignalSpy changes(f.logic.get(), &LessonTableLogic::pendingBookingCountChanged);
        // At zero the count neither goes negative nor signals a change; from 2 it goes down to 1
        // with no request in between.
        f.logic->decrementBookingCount();
        QCOMPARE(f.logic->pendingBookingCount(), 0);
        QVERIFY(changes.isEmpty());
        f.practice->data().pendingBookings = 2;
        await(f.logic->loadPendingBookingCount());
        f.logic->decrementBookingCount();
        QCOMPARE(f.logic->pendingBookingCount(), 1);
    }

    void creatingAsksForSignInFirst()
    {
        LessonTableFixture f(/*signedIn=*/false);
        // Stands for the result the sign-in page returns. The method hands that result on: after
        // the second visit it is true even though the fixture is not signed in yet.
        f.navigator->answer = false;
        QVERIFY(!await(f.logic->ensureLoginForCreateSchedule()));
        QCOMPARE(f.navigator->routes, QStringList{QStringLiteral("/NewLoginPage")});
        f.navigator->answer = true;
        QVERIFY(await(f.logic->ensureLoginForCreateSchedule()));
        f.signIn();
        QVERIFY(await(f.logic->ensureLoginForCreateSchedule()));
        // Still the two visits from before; once signed in, the check passes without opening the
        // page.
        QCOMPARE(f.navigator->routes.size(), 2);
    }
};

// The include after it brings in moc's code for the class above, which is needed because a
// Q_OBJECT class is declared in a .cpp; it has to follow the class definition.
KESTROVA_TEST_MAIN(TestLessonTableLogic)
#include "tst_lesson_table_logic.moc"
