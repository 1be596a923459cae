// Finishing from the lesson detail, through the real routes and the loopback service: with
// students over the finish page, without students directly, and when the detail lost its
// student list.
#include "test_registry.h"
#include "test_env.h"
#include "short_answer_limit.h"
#include "core/http/direct_client.h"
#include "core/http/unsettled_writes.h"
#include "core/http/write_description.h"
#include "core/http/write_keys.h"
#include "core/l10n/app_localizations.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "lesson_detail_fixture.h"
#include "ui/lesson/finish_lesson/finish_lesson_logic.h"
#include "ui/lesson/finish_lesson/finish_lesson_page.h"
#include "ui/lesson/finish_lesson/finish_student_card.h"
#include "ui/lesson/lesson_detail/lesson_detail_logic.h"
#include "ui/lesson/lesson_detail/lesson_detail_page.h"
#include "ui/routers/app_routes.h"
#include "ui/routers/navigator.h"


#include "core/app/frame_prefs.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using LessonWindow::click;
using LessonWindow::panelPage;

// Drives the lesson detail panel inside a shown window and checks each finish from both ends: what
// the pages show and what the service received and holds. init builds a new fixture, window,
// navigator and event listener for each test, and cleanup takes them down. A test first puts
// lessons on the fixture's service, then calls openDetail, then finishes by tapping the buttons or
// by awaiting the logic's finishLesson. Lost, late and refused answers are scripted on the service
// before the finish is sent, because the script decides what that request meets.
class TestLessonDetailFinish : public QObject {
    Q_OBJECT
private:
    // Owns the service, its lessons and members, the cache and the recorded overlay events. The
    // pages work against it, so it is released last in cleanup.
    std::unique_ptr<LessonDetailFixture> f;
    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;
    // The running push of the detail route. It is kept here instead of awaited, so that a test can
    // work with the page while it is open; a second openDetail replaces it.
    std::unique_ptr<QCoro::Task<QVariant>> pending;
    // Counted by the listener from init and set to 0 there, so a test that expects 1 also proves
    // the event was not sent twice.
    int statisticsEvents = 0;
    EventBus::ListenerId listener = 0;

    // Pushes the detail route and waits for its first load. Returns null when no page came up or
    // it still loads after stateWaitMs, so callers check the result. A failed load also ends the
    // wait and gives the page. For a series, selected names the occurrence to open.
    LessonDetailPage *openDetail(const QString &lessonId, std::optional<QDateTime> selected = std::nullopt)
    {
        const QVariantMap arguments = LessonService::detailArguments(lessonId, selected);
        pending = std::make_unique<QCoro::Task<QVariant>>(navigator->push(RouteGet::lessonDetailPage, arguments));
        auto *page = panelPage<LessonDetailPage>(*window);
        if (page && !QTest::qWaitFor([page] { return page->logic()->loadState() != LoadState::State_Loading; },
                                     TestEnv::stateWaitMs))
            return nullptr;
        return page;
    }
    // Looks the page up again on each poll, because it appears only once the detail has done its
    // own work, and accepts it only when its logic has stopped loading. Returns null on timeout.
    FinishLessonPage *waitForFinishPage()
    {
        FinishLessonPage *page = nullptr;
        const bool ready = QTest::qWaitFor([&] {
            page = panelPage<FinishLessonPage>(*window);
            return page && !page->logic()->isLoading();
        }, TestEnv::stateWaitMs);
        // Lets events already queued run before the caller looks for cards and buttons.
        QCoreApplication::processEvents();
        return ready ? page : nullptr;
    }
    // Finishes through the finish page, whose answer gets only a short wait.
    void finishThroughPage(LessonDetailPage *detail)
    {
        click(detail->findChild<QPushButton *>(u"lessonFinish"_s));
        FinishLessonPage *finish = waitForFinishPage();
        QVERIFY(finish);
        // Set before the tap and kept until the function returns, so it covers the whole time from
        // sending the finish to the page closing.
        ShortAnswerLimit shortLimit(*f->service, u"lessonV3/finish"_s);
        click(finish->findChild<QPushButton *>(u"finishConfirm"_s));
        // Only the closing of the page is awaited. The detail may still be reading the lesson
        // again, so callers wait for its state themselves.
        QTRY_VERIFY(!panelPage<FinishLessonPage>(*window));
    }
    // A lesson of two students: 小明 on lesson hours, 小红 too; their hours on the service.
    QString lessonOfTwo()
    {
        const QString id = f->add(FakeLessonApi::single(LessonDetailFixture::afternoon(), 60, u"钢琴"_s));
        // The last two figures are total and used hours: 小明 has 10 with 5 used, 小红 8 with 2. A
        // sign-in takes one hour, so a finish brings him to 6 used and her to 3, or leaves her at
        // 2 if she is absent.
        f->enrol(id, {u"a"_s, u"小明"_s, 0xFF4CAF50, 10, 5});
        f->enrol(id, {u"b"_s, u"小红"_s, 0xFFD20100, 8, 2});
        return id;
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<LessonDetailFixture>();
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        navigator = LessonService::navigatorIn(*window);
        window->show();
        statisticsEvents = 0;
        // The listener captures this test object, so cleanup has to take it off the shared bus by
        // its id.
        listener = EventBus::bus().on(Events::refreshStatistics, [this](const QVariant &) { ++statisticsEvents; });
    }
    // The listener goes first, so nothing sent during the teardown is counted. The window with its
    // pages goes before the task that opened them, and both go before the fixture they work
    // against.
    void cleanup()
    {
        EventBus::bus().off(Events::refreshStatistics, listener);
        window.reset();
        pending.reset();
        f.reset();
    }

    void withStudentsTheFinishPageDecidesAndTheDetailShowsItsRecords()
    {
        const QString id = lessonOfTwo();
        // The test keeps its own pointer to the cached entity, to see below that the finish
        // updates this very object and not only the service's record.
        auto lesson = std::make_shared<NewLessonEntity>(NewLessonEntity::fromJson(*f->lessons->lesson(id)));
        f->cache->addLesson(lesson);
        LessonDetailPage *detail = openDetail(id);
        QVERIFY(detail);
        click(detail->findChild<QPushButton *>(u"lessonFinish"_s));
        FinishLessonPage *finish = waitForFinishPage();
        QVERIFY(finish);
        const auto cards = finish->findChildren<FinishStudentCard *>();
        QCOMPARE(cards.size(), 2);
        // The cards start signed in, so this tap makes the second student absent while the first
        // stays as he was.
        click(cards[1]->findChild<QCheckBox *>(u"finishStudentSigned"_s));
        click(finish->findChild<QPushButton *>(u"finishConfirm"_s));

        QTRY_VERIFY(detail->logic()->isFinish());
        QVERIFY(!detail->findChild<QPushButton *>(u"lessonFinish"_s)->isVisible());
        const QList<LessonMemberStateEntity> states = *detail->logic()->memberStates();
        QCOMPARE(states[0].state, true);
        // 5 used hours plus the one deducted for the sign-in.
        QCOMPARE(states[0].process.value_or(-1), 6.0);
        QCOMPARE(states[1].state, false);
        // No reason was entered on the page: an absent student gets this one by default.
        QCOMPARE(states[1].reason.value_or(QString()), u"请假"_s);
        QCOMPARE(f->members->student(u"a"_s)->process, 6.0);
        // An absent student is not charged, so her 2 used hours stay.
        QCOMPARE(f->members->student(u"b"_s)->process, 2.0);
        // The finished state has to arrive on the service and in the cached entity alike.
        QCOMPARE(f->lessons->lesson(id)->value(u"states"_s).toInt(), 1);
        QCOMPARE(lesson->states, 1);
        QCOMPARE(statisticsEvents, 1);
        // The absent student is sent too, not only those signed in.
        QCOMPARE(f->service->requestsTo(u"lessonV3/finish"_s).first().json().toObject()[u"lessonMemberList"_s]
                     .toArray().size(), 2);
    }

    // A student deleted from the student list stays on his unfinished lesson: the detail and
    // the finish page say so under him, and the finish still counts his sign-in.
    void aDeletedStudentIsSaidToBeSoAndStillCounts()
    {
        const QString id = lessonOfTwo();
        // Deletes the student on the service before the detail opens, so the page meets the
        // deletion on its first load.
        const DirectClient::Reply deleted =
            TestEnv::await(DirectClient::post(u"member/deleteMemberById"_s, QJsonObject{{u"memberId"_s, u"b"_s}}));
        QCOMPARE(int(deleted.outcome), int(DirectClient::Reply::Outcome::success));
        const QString removedText = u"已从学员列表删除 · 完课仍按本次签到结算"_s;

        LessonDetailPage *detail = openDetail(id);
        QVERIFY(detail);
        const auto removed = detail->findChildren<QLabel *>(u"lessonStudentRemoved"_s);
        // One label for two students: the one still on the list must not carry the notice.
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed.first()->text(), removedText);
        QVERIFY(removed.first()->isVisibleTo(detail));

        click(detail->findChild<QPushButton *>(u"lessonFinish"_s));
        FinishLessonPage *finish = waitForFinishPage();
        QVERIFY(finish);
        const auto cards = finish->findChildren<FinishStudentCard *>();
        QCOMPARE(cards.size(), 2);
        QList<QString> said;
        for (FinishStudentCard *card : cards) {
            auto *line = card->findChild<QLabel *>(u"finishStudentRemoved"_s);
            // A missing line and a hidden one both count as nothing said. Visibility is asked
            // relative to the card, so it does not depend on whether the card itself is scrolled
            // or shown.
            said << (line && line->isVisibleTo(card) ? line->text() : QString());
        }
        QCOMPARE(said, (QList<QString>{QString(), removedText}));
        click(finish->findChild<QPushButton *>(u"finishConfirm"_s));
        QTRY_VERIFY(detail->logic()->isFinish());
        const QJsonArray sent =
            f->service->requestsTo(u"lessonV3/finish"_s).first().json().toObject()[u"lessonMemberList"_s].toArray();
        // Deleting a student must not drop him from what the finish sends.
        QCOMPARE(sent.size(), 2);
    }

    // A student the service does not serve, whose state was stored with figures of its own
    // (total 20, none used): the finish page shows dashes for her, the finish sends no figures
    // of hers (never 0 for unknown ones) and the detail is left with none.
    void aStudentTheServiceDoesNotServeIsFinishedWithoutFigures()
    {
        const QString id = f->add(FakeLessonApi::single(LessonDetailFixture::afternoon(), 60, u"钢琴"_s));
        f->enrol(id, {u"a"_s, u"小明"_s, 0xFF4CAF50, 10, 5});
        const QJsonObject stored = FakeLessonApi::memberState(u"gone"_s, u"张子涵"_s, 0xFF3D4FB5);
        // Guards the setup: without stored figures of her own, the dashes below would prove
        // nothing.
        QCOMPARE(stored.value(u"total"_s).toDouble(), 20.0);
        // Only the state is added to the lesson; no student with this id is given to the service's
        // member list.
        f->lessons->addMemberState(id, stored);
        LessonDetailPage *detail = openDetail(id);
        QVERIFY(detail);
        click(detail->findChild<QPushButton *>(u"lessonFinish"_s));
        FinishLessonPage *finish = waitForFinishPage();
        QVERIFY(finish);
        const auto cards = finish->findChildren<FinishStudentCard *>();
        QCOMPARE(cards.size(), 2);
        // Finds a card by its cardIndex property, not by its place in the list. The marker text
        // sets a missing card or label apart from one with empty text.
        const auto said = [&cards](int index, const QString &name) {
            for (FinishStudentCard *card : cards)
                if (card->property("cardIndex").toInt() == index)
                    if (auto *label = card->findChild<QLabel *>(name))
                        return label->text();
            return u"<absent>"_s;
        };
        // 10 hours with 5 used leave 5, and the sign-in would leave 4.
        QCOMPARE(said(0, u"finishStudentHours"_s), u"共 10 · 剩余 5"_s);
        QCOMPARE(said(0, u"finishAfterRemain"_s), u"扣除后剩余 4"_s);
        QCOMPARE(said(1, u"finishStudentHours"_s), u"共 -- · 剩余 --"_s);
        QCOMPARE(said(1, u"finishAfterRemain"_s), u"扣除后剩余 --"_s);
        click(finish->findChild<QPushButton *>(u"finishConfirm"_s));
        QTRY_VERIFY(detail->logic()->isFinish());

        const QJsonArray sent =
            f->service->requestsTo(u"lessonV3/finish"_s).first().json().toObject()[u"lessonMemberList"_s].toArray();
        QCOMPARE(sent.size(), 2);
        const QJsonObject served = sent[0].toObject();
        const QJsonObject hers = sent[1].toObject();
        QCOMPARE(served.value(u"memberId"_s).toString(), u"a"_s);
        // The finish sends the used hours as they were before the deduction, 5; the service comes
        // to 6, as checked at the end.
        QCOMPARE(served.value(u"process"_s).toDouble(), 5.0);
        QCOMPARE(hers.value(u"memberId"_s).toString(), u"gone"_s);
        QCOMPARE(hers.value(u"state"_s).toInt(), 1);
        // process must be present as an explicit null, since a missing key is undefined and not
        // null in Qt's JSON. total may be either. A failure prints her whole entry.
        QVERIFY2(hers.value(u"process"_s).isNull() && (hers.value(u"total"_s).isNull() || hers.value(u"total"_s).isUndefined()),
                 QJsonDocument(hers).toJson(QJsonDocument::Compact).constData());

        const QList<LessonMemberStateEntity> states = *detail->logic()->memberStates();
        QCOMPARE(states.size(), 2);
        QCOMPARE(states[0].process.value_or(-1), 6.0);
        // The stored total of 20 must be gone as well, or the detail would show a figure nobody
        // confirmed.
        QVERIFY(!states[1].total && !states[1].process);
        QCOMPARE(f->members->student(u"a"_s)->process, 6.0);
    }

    void leavingTheFinishPageKeepsOnlyTheRefreshedFigures()
    {
        const QString id = lessonOfTwo();
        LessonDetailPage *detail = openDetail(id);
        QVERIFY(detail);
        QCOMPARE(detail->logic()->memberStates()->at(0).total.value_or(-1), 10.0);
        // Changed on the service after the detail has loaded, so a total of 30 in the detail can
        // only come from a later read.
        f->members->student(u"a"_s)->total = 30;
        click(detail->findChild<QPushButton *>(u"lessonFinish"_s));
        FinishLessonPage *finish = waitForFinishPage();
        QVERIFY(finish);
        // Two edits that are never confirmed: four hours for the first student and no sign-in for
        // the second. Neither may reach the detail.
        finish->logic()->setReduceHour(0, 4);
        click(finish->findChildren<FinishStudentCard *>()[1]->findChild<QCheckBox *>(u"finishStudentSigned"_s));
        click(finish->findChild<QPushButton *>(u"finishLessonBack"_s));

        QTRY_VERIFY(!panelPage<FinishLessonPage>(*window));
        // The refreshed figures can arrive after the page has closed, so the states are copied
        // only once 30 is seen.
        QTRY_COMPARE(detail->logic()->memberStates()->at(0).total.value_or(-1), 30.0);
        const QList<LessonMemberStateEntity> states = *detail->logic()->memberStates();
        // Signed in and hours as the server has them, not as the page left them.
        QCOMPARE(states[0].state, false);
        QCOMPARE(states[0].reduceHour.value_or(-1), 1.0);
        QCOMPARE(states[1].state, false);
        // Had the unticked box been carried over, a reason for absence would be here.
        QVERIFY(!states[1].reason);
        QVERIFY(!detail->logic()->isFinish());
        QCOMPARE(f->service->countOf(u"lessonV3/finish"_s), 0);
        QCOMPARE(statisticsEvents, 0);
    }

    void withoutStudentsTheLessonIsFinishedDirectly()
    {
        const QString id = f->add(FakeLessonApi::single(LessonDetailFixture::afternoon(), 60, u"钢琴"_s));
        LessonDetailPage *detail = openDetail(id);
        QVERIFY(detail);
        // Awaited directly instead of tapped, so the whole finish is over when the checks begin.
        TestEnv::await(detail->logic()->finishLesson());
        QVERIFY(detail->logic()->isFinish());
        QVERIFY(!panelPage<FinishLessonPage>(*window));
        const QJsonObject body = f->service->requestsTo(u"lessonV3/finish"_s).first().json().toObject();
        // The body is compared as a whole: with nobody enrolled, no lessonMemberList is sent, not
        // even an empty one.
        QCOMPARE(body, (QJsonObject{{u"lessonId"_s, id}}));
        QCOMPARE(statisticsEvents, 1);
    }

    // A finish whose answer is lost may have finished and deducted: the detail reads the lesson
    // again under a spinner and shows what the service holds. Not finished there yet, the panel
    // says the finish is not confirmed (never plain 未完成), and a finish that lands meanwhile is
    // found by the next tap on 完成上课, which then sends nothing.
    void aFinishWhoseAnswerIsLostShowsWhatTheServiceHolds_data()
    {
        // The first column picks the way, over the finish page or directly; the second says
        // whether the service made the finish before its answer was lost.
        QTest::addColumn<bool>("withStudents");
        QTest::addColumn<bool>("applied");
        QTest::newRow("students, made") << true << true;
        QTest::newRow("students, not made") << true << false;
        QTest::newRow("no students, made") << false << true;
        QTest::newRow("no students, not made") << false << false;
    }
    void aFinishWhoseAnswerIsLostShowsWhatTheServiceHolds()
    {
        QFETCH(bool, withStudents);
        QFETCH(bool, applied);
        const QString id = withStudents ? lessonOfTwo()
                                        : f->add(FakeLessonApi::single(LessonDetailFixture::afternoon(), 60, u"钢琴"_s));
        LessonDetailPage *detail = openDetail(id);
        QVERIFY(detail);
        // Both branches lose the answer, in different ways. Answering late, the service makes the
        // finish and holds the reply back beyond the short limit. The scripted reply takes the
        // place of the finish itself and breaks off in the body, so the lesson stays unfinished.
        if (applied) {
            TestService::Reply late;
            late.hold = true;
            f->service->answerLate(u"lessonV3/finish"_s, late);
        } else {
            TestService::Reply lost = TestService::envelope(true);
            lost.delivery = TestService::Reply::Delivery::cutMidBody;
            f->service->script(u"lessonV3/finish"_s, lost);
        }
        // Taken after the detail has loaded, so the read after the lost answer shows up as exactly
        // one more.
        const int loads = f->service->countOf(u"lessonV3/detail"_s);
        QJsonObject sent;
        if (withStudents) {
            finishThroughPage(detail);
            // A failed check inside the helper returns only from the helper, so the test has to
            // stop itself here.
            if (QTest::currentTestFailed())
                return;
        } else {
            ShortAnswerLimit shortLimit(*f->service, u"lessonV3/finish"_s);
            TestEnv::await(detail->logic()->finishLesson());
        }
        // Said once the lesson has been read again. Found made, the read-back settled it: the
        // last word is the settlement's, naming the finish, never that it is still being confirmed.
        const QString finishWords = L()->lessonFinishBtn() + (withStudents ? u" · 钢琴 · 小明、小红 · "_s : u" · 钢琴 · "_s)
                                    + WriteDescription::moment(LessonDetailFixture::afternoon());
        const QString said = applied ? u"success:"_s + L()->writeSettledAppliedNamed(finishWords)
                                     : u"toast:"_s + L()->errorOutcomeNotFoundYet();
        QTRY_VERIFY(f->overlay->events.contains(said));
        // Keeps only the messages shown to the user. Loading events are left out, since one after
        // the message would hide which word came last.
        QStringList words;
        for (const QString &event : std::as_const(f->overlay->events))
            if (event.startsWith(u"toast:"_s) || event.startsWith(u"success:"_s) || event.startsWith(u"error:"_s))
                words << event;
        QCOMPARE(words.last(), said);
        QVERIFY(f->overlay->events.contains(u"loading:"_s + L()->errorOutcomeChecking()));
        QCOMPARE(f->service->countOf(u"lessonV3/detail"_s), loads + 1);
        QCOMPARE(detail->logic()->loadState(), LoadState::State_Success);
        // A lost answer is an open question, not a failure, so no error may be shown.
        QCOMPARE(f->overlay->errors(), QStringList());
        QCOMPARE(detail->logic()->isFinish(), applied);
        QCOMPARE(detail->findChild<QPushButton *>(u"lessonFinish"_s)->isVisible(), !applied);
        QTRY_COMPARE(detail->findChild<QLabel *>(u"lessonStatusText"_s)->text(),
                     applied ? L()->lessonStateComplete() : L()->lessonFinishUnconfirmed());
        QCOMPARE(statisticsEvents, applied ? 1 : 0);
        // 6 used hours if the finish was made (5 + 1), still 5 if not.
        if (withStudents)
            QCOMPARE(detail->logic()->memberStates()->at(0).process.value_or(-1), applied ? 6.0 : 5.0);
        // The lost finish is looked up, not sent a second time.
        QCOMPARE(f->service->countOf(u"lessonV3/finish"_s), 1);
        if (applied) {
            // Found made by the read-back: settled there, nothing is said of it again later.
            QVERIFY(UnsettledWrites::instance().isEmpty());
            return;
        }

        // The finish lands late (as another device's would); the next tap finds it.
        TestService::Request late;
        // Built by hand and given straight to the service, so the app learns nothing of it. It
        // needs the token of the signed-in user, as a request from the app would.
        late.method = u"POST"_s;
        late.path = u"lessonV3/finish"_s;
        late.headers.insert(u"token"_s, f->storage->getString(FramePrefs::userToken));
        late.body = QJsonDocument(QJsonObject{{u"lessonId"_s, id}}).toJson();
        QCOMPARE(f->service->answer(late).status, 200);
        click(detail->findChild<QPushButton *>(u"lessonFinish"_s));
        QTRY_VERIFY(detail->logic()->isFinish());
        QTRY_VERIFY(f->overlay->events.contains(u"toast:"_s + L()->errorOutcomeAlreadyDone()));
        QVERIFY(!panelPage<FinishLessonPage>(*window));
        // One lost finish and the one made by hand: the tap itself added none.
        QCOMPARE(f->service->countOf(u"lessonV3/finish"_s), 2);
        QTRY_COMPARE(detail->findChild<QLabel *>(u"lessonStatusText"_s)->text(), L()->lessonStateComplete());
        QCOMPARE(f->overlay->errors(), QStringList());
    }

    // A finish whose answer was lost and that the service does not show yet, finished again
    // from a new finish page: the same write, with the same key, so a first try that lands late
    // can never deduct twice.
    void aFinishRetriedAfterALostAnswerIsTheSameWrite()
    {
        const QString id = lessonOfTwo();
        LessonDetailPage *detail = openDetail(id);
        QVERIFY(detail);
        // Set before the first try, so that the two rounds of the loop, and not a repeat in the
        // background, account for the two requests counted below.
        UnsettledWrites::instance().setPauseForTesting(600000);
        TestService::Reply lost = TestService::envelope(true);
        lost.delivery = TestService::Reply::Delivery::cutMidBody;
        // Scripted for one request only: the first round loses its answer, the second reaches the
        // real finish.
        f->service->script(u"lessonV3/finish"_s, lost);
        for (int attempt = 0; attempt < 2; ++attempt) {
            finishThroughPage(detail);
            if (QTest::currentTestFailed())
                return;
            // The page closes before the detail has finished checking the lost answer. The next
            // round may tap only when that spinner is gone.
            QTRY_VERIFY(!f->overlay->isLoading());
        }
        QTRY_VERIFY(detail->logic()->isFinish());
        const QStringList keys = f->service->keysSentTo(u"lessonV3/finish"_s);
        QCOMPARE(keys.size(), 2);
        QCOMPARE(keys.first(), keys.last());
        // 6 and not 7: two requests, one deduction.
        QCOMPARE(f->members->student(u"a"_s)->process, 6.0);
        QVERIFY(UnsettledWrites::instance().isEmpty());
    }

    // A finish being confirmed is never called unfinished, on the page that sent it or on one
    // opened again meanwhile: beside 确认中… the status says its result is not confirmed.
    void aFinishBeingConfirmedIsNeverCalledUnfinished()
    {
        const QString id = f->add(FakeLessonApi::single(LessonDetailFixture::afternoon(), 60, u"钢琴"_s));
        LessonDetailPage *detail = openDetail(id);
        QVERIFY(detail);
        WriteKeys::instance().setServiceHonoursKeys(true);
        // The long pause keeps the write unsettled while the page is closed and opened again
        // below.
        UnsettledWrites::instance().setPauseForTesting(600000);
        TestService::Reply lost = TestService::envelope(true);
        lost.delivery = TestService::Reply::Delivery::cutMidBody;
        f->service->script(u"lessonV3/finish"_s, lost);
        {
            // The block ends the short limit with this one finish, so the later reload of the
            // detail runs under the usual limit.
            ShortAnswerLimit shortLimit(*f->service, u"lessonV3/finish"_s);
            TestEnv::await(detail->logic()->finishLesson());
        }
        // Looks the page up on each call, because the test closes it and opens another. With no
        // page or label it gives an empty text, which fails the comparison instead of crashing.
        const auto status = [this] {
            auto *page = panelPage<LessonDetailPage>(*window);
            auto *label = page ? page->findChild<QLabel *>(u"lessonStatusText"_s) : nullptr;
            return label ? label->text() : QString();
        };
        const auto confirming = [this] {
            auto *page = panelPage<LessonDetailPage>(*window);
            return page && page->findChild<QLabel *>(u"lessonConfirmingText"_s);
        };
        QTRY_COMPARE(status(), L()->lessonFinishUnconfirmed());
        QTRY_VERIFY(confirming());
        // From here until openDetail returns, detail must not be used. The old page has to be gone
        // first, or the checks could find it instead of the new one.
        detail->close();
        QTRY_VERIFY(!panelPage<LessonDetailPage>(*window));
        detail = openDetail(id);
        QVERIFY(detail);
        // The new page sent nothing itself, so it must learn of the open finish from state kept
        // outside the page.
        QTRY_VERIFY(confirming());
        QCOMPARE(status(), L()->lessonFinishUnconfirmed());
        QVERIFY(!detail->logic()->isFinish());
    }

    // The service refuses a finish because it holds the lesson finished already (an earlier try
    // whose answer was lost landed since): the app says so, the form closes and the detail shows
    // the lesson finished, as the service holds it.
    void aFinishRefusedAsAlreadyMadeShowsItFinished()
    {
        const QString id = lessonOfTwo();
        LessonDetailPage *detail = openDetail(id);
        QVERIFY(detail);
        click(detail->findChild<QPushButton *>(u"lessonFinish"_s));
        FinishLessonPage *finish = waitForFinishPage();
        QVERIFY(finish);
        // Sent after the finish page has loaded, so that page still takes the lesson for
        // unfinished when it is confirmed.
        TestService::Request earlier;
        earlier.method = u"POST"_s;
        earlier.path = u"lessonV3/finish"_s;
        earlier.headers.insert(u"token"_s, f->storage->getString(FramePrefs::userToken));
        QJsonArray students;
        // Signs each student in for one hour under the id of his state record on this lesson, so
        // this earlier finish is the one that brings 小明 from 5 to 6.
        for (const QJsonObject &state : f->lessons->memberStates(id))
            students.append(QJsonObject{{u"id"_s, state.value(u"id"_s)}, {u"state"_s, 1}, {u"reduceHour"_s, 1}});
        earlier.body = QJsonDocument(QJsonObject{{u"lessonId"_s, id}, {u"lessonMemberList"_s, students}}).toJson();
        QCOMPARE(f->service->answer(earlier).status, 200);

        click(finish->findChild<QPushButton *>(u"finishConfirm"_s));
        QTRY_VERIFY(!panelPage<FinishLessonPage>(*window));
        QTRY_VERIFY(detail->logic()->isFinish());
        QVERIFY(f->overlay->events.contains(u"toast:"_s + L()->errorOutcomeAlreadyDone()));
        // The lesson is in the state the user wanted, so the refusal is shown as a notice and not
        // as an error.
        QCOMPARE(f->overlay->errors(), QStringList());
        QVERIFY(!detail->findChild<QPushButton *>(u"lessonFinish"_s)->isVisible());
        // The figures are the service's: deducted once.
        QCOMPARE(f->members->student(u"a"_s)->process, 6.0);
        QTRY_COMPARE(detail->logic()->memberStates()->at(0).process.value_or(-1), 6.0);
        // The earlier finish and the refused one: the app does not try again after the refusal.
        QCOMPARE(f->service->countOf(u"lessonV3/finish"_s), 2);
    }

    void anOccurrenceBecomesALessonOfItsOwnFirst()
    {
        f->members->addStudent({u"a"_s, u"小明"_s, 0xFF4CAF50, 10, 5});
        // The series starts a week before the opened day, so the opened occurrence is its second.
        // The weekly rule names Wednesday, and the afternoon used here has to fall on one.
        const QDateTime first = LessonDetailFixture::afternoon().addDays(-7);
        const QString seriesId = f->add(FakeLessonApi::series(first, 60, u"FREQ=WEEKLY;INTERVAL=1;BYDAY=WE"_s, u"钢琴"_s));
        // The student is put on the series itself; the occurrence has no record of its own yet.
        f->lessons->addMemberState(seriesId, FakeLessonApi::memberState(u"a"_s, u"小明"_s, 0xFF4CAF50));
        LessonDetailPage *detail = openDetail(seriesId, LessonDetailFixture::afternoon());
        QVERIFY(detail);
        click(detail->findChild<QPushButton *>(u"lessonFinish"_s));
        FinishLessonPage *finish = waitForFinishPage();
        QVERIFY(finish);
        // Read only after the finish page is up: by then the detail has moved from the series to
        // the new lesson, whose id differs.
        const QString occurrenceId = detail->logic()->curLesson()->id.value_or(QString());
        QVERIFY(occurrenceId != seriesId);
        QCOMPARE(f->lessons->memberStates(occurrenceId).size(), 1);
        // The page has to work with the state records of the new lesson. With those of the series,
        // the finish would name records that are not on the lesson being finished.
        QCOMPARE(finish->logic()->students().first().id, f->lessons->memberStates(occurrenceId).first()[u"id"_s].toString());
        click(finish->findChild<QPushButton *>(u"finishConfirm"_s));
        QTRY_VERIFY(detail->logic()->isFinish());
        const QJsonObject body = f->service->requestsTo(u"lessonV3/finish"_s).first().json().toObject();
        QCOMPARE(body[u"lessonId"_s].toString(), occurrenceId);
        QCOMPARE(f->lessons->lesson(occurrenceId)->value(u"states"_s).toInt(), 1);
        // Only the one occurrence is finished; the series and its other weeks stay open.
        QCOMPARE(f->lessons->lesson(seriesId)->value(u"states"_s).toInt(), 0);
        QCOMPARE(f->members->student(u"a"_s)->process, 6.0);
    }

    void aFailedMaterialisationFinishesNothing()
    {
        const QString seriesId = f->add(FakeLessonApi::series(LessonDetailFixture::afternoon().addDays(-7), 60,
                                                              u"FREQ=WEEKLY;INTERVAL=1;BYDAY=WE"_s, u"钢琴"_s));
        LessonDetailPage *detail = openDetail(seriesId, LessonDetailFixture::afternoon());
        QVERIFY(detail);
        // The occurrence is split off through this update. The request itself succeeds, but its
        // result says no, and the finish must stop there.
        f->service->script(u"lessonV3/update"_s, TestService::envelope(QJsonObject{{u"result"_s, false}}));
        TestEnv::await(detail->logic()->finishLesson());
        // Compared as a whole list, so the failure has to be told exactly once.
        QCOMPARE(f->overlay->errors(), QStringList{u"完成课程失败，请重试"_s});
        QCOMPARE(f->service->countOf(u"lessonV3/finish"_s), 0);
        QVERIFY(!detail->logic()->isFinish());
        QCOMPARE(statisticsEvents, 0);
    }

    void aRefusedFinishWithoutStudentsSaysSo()
    {
        const QString id = f->add(FakeLessonApi::single(LessonDetailFixture::afternoon(), 60, u"钢琴"_s));
        LessonDetailPage *detail = openDetail(id);
        QVERIFY(detail);
        // A complete answer that says no, unlike a lost one: the outcome is known, so the app
        // reports a plain failure.
        f->service->script(u"lessonV3/finish"_s, TestService::envelope(false));
        TestEnv::await(detail->logic()->finishLesson());
        QVERIFY(!detail->logic()->isFinish());
        QCOMPARE(f->overlay->errors(), QStringList{u"完成课程失败，请重试"_s});
        QCOMPARE(statisticsEvents, 0);
    }

    void aDetailWithoutItsStudentListAsksForItFirst()
    {
        const QString id = lessonOfTwo();
        // A detail reply with the lesson but no student list at all.
        QJsonObject bare{{u"lesson"_s, *f->lessons->lesson(id)}};
        f->service->script(LessonDetailLogic::detailPath, TestService::envelope(bare));
        LessonDetailPage *detail = openDetail(id);
        QVERIFY(detail);
        // Null means the list is not known, which is not the same as an empty one. Taken for
        // empty, the lesson would be finished directly and its two students left out.
        QVERIFY(!detail->logic()->memberStates());

        // The list cannot be had: nothing is finished.
        f->service->script(LessonDetailLogic::memberStatePath, TestService::failure(1, u"服务器错误"_s));
        TestEnv::await(detail->logic()->finishLesson());
        QCOMPARE(f->service->countOf(u"lessonV3/finish"_s), 0);
        // The user sees the service's own message, not the general text for a failed finish.
        QCOMPARE(f->overlay->errors(), QStringList{u"服务器错误"_s});
        QVERIFY(!detail->logic()->isFinish());

        // Once it comes, the finish page opens with the students.
        click(detail->findChild<QPushButton *>(u"lessonFinish"_s));
        FinishLessonPage *finish = waitForFinishPage();
        QVERIFY(finish);
        // Both students come from the list asked for on this tap, since the detail had none.
        QCOMPARE(finish->logic()->students().size(), 2);
        QCOMPARE(f->service->countOf(u"lessonV3/finish"_s), 0);
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the class.
KESTROVA_TEST_MAIN(TestLessonDetailFinish)
#include "tst_lesson_detail_finish.moc"
