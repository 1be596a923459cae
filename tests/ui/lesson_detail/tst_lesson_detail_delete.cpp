// Deleting from the lesson detail over the loopback service: the confirmation that fits the
// lesson, what is sent, what the server, the cache and the student screens hold afterwards,
// and the result the screen closes with.
#include "test_registry.h"
#include "core/bean/member/member_hour_update.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/http/unsettled_writes.h"
#include "core/http/write_description.h"
#include "core/http/write_keys.h"
#include "core/l10n/app_localizations.h"
#include "core/service/lesson_change_api.h"
#include "short_answer_limit.h"
#include "lesson_detail_fixture.h"
#include "ui/dialog/delete_lesson_dialog.h"
#include "core/json/json_read.h"
#include "core/util/lesson_tag_utils.h"
#include "ui/dialog/delete_recurrence_dialog.h"
#include "ui/dialog/lesson_tag_picker.h"
#include "ui/lesson/lesson_detail/lesson_detail_logic.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// Qt Test carries column values in QVariant, so the types used in addColumn() and QFETCH are
// declared as metatypes. This has to stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(Scope)

namespace {
// Without an end of its own, so the rule expected after a cut is exactly this text with UNTIL
// added.
const QString lessonDetailDeleteMondays = u"FREQ=WEEKLY;INTERVAL=1;BYDAY=MO"_s;
// Monday 6 May 2024, 10:00 to 11:00: the series' first occurrence.
const QDateTime lessonDetailDeleteFirstMonday(QDate(2024, 5, 6), QTime(10, 0));
// 20 May. The Monday between, 13 May, is the one openSeries() replaces with a changed occurrence,
// so this date is still an ordinary one.
const QDateTime lessonDetailDeleteThirdMonday = lessonDetailDeleteFirstMonday.addDays(14);

// Gives an empty object when nothing was sent to the path, so that a test fails on the comparison
// and not on reading the last entry of an empty list.
QJsonObject lastBody(const TestService &service, const QString &path)
{
    const auto requests = service.requestsTo(path);
    return requests.isEmpty() ? QJsonObject() : requests.last().json().toObject();
}
} // namespace

// Dialogs are not clicked here: a test sets the next answer, awaits deleteLesson() and then looks
// at what the dialog was asked, what was sent, what is left on both sides, which events went out
// and how the screen closed.
class TestLessonDetailDelete : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<LessonDetailFixture> f;
    std::unique_ptr<LessonDetailLogic> logic;
    // Bound to the current logic, so open() makes both together.
    std::unique_ptr<QSignalSpy> closes;
    QString seriesId;
    LessonRef cachedSeries;
    // Counts refreshStatistics events. In these tests, shortening a series or excluding a date
    // raises one; deleting a whole series or a single lesson raises none.
    int statisticsHeard = 0;
    // One entry for each event, each holding all the students of that event, so a test can tell
    // one event with two students from two events.
    QList<QList<MemberHourUpdate>> hoursHeard;
    // Kept so that cleanup() can take the listeners off the shared bus. They capture this object,
    // and init() registers a new pair for every test and data row.
    EventBus::ListenerId statisticsListener = 0;
    EventBus::ListenerId hoursListener = 0;

    void open(const QString &lessonId, std::optional<QDateTime> selected = std::nullopt)
    {
        QVariantMap arguments{{u"lessonId"_s, lessonId}};
        // The key is left out when there is no selected time, which is how a single lesson is
        // opened here.
        if (selected)
            arguments.insert(u"selectedDateTime"_s, *selected);
        logic = std::make_unique<LessonDetailLogic>();
        // Made before init(), so a close requested while loading would be counted as well.
        closes = std::make_unique<QSignalSpy>(logic.get(), &LessonDetailLogic::closeRequested);
        TestEnv::await(logic->init(arguments));
        QCOMPARE(logic->loadState(), LoadState::State_Success);
        f->service->clearLog();
        f->overlay->events.clear();
    }

    // Puts a copy of the JSON with the server's id into the cache and returns the shared record,
    // through which a caller can watch the cached lesson change.
    LessonRef cache(const QJsonObject &lesson, const QString &id)
    {
        auto record = std::make_shared<NewLessonEntity>(
            NewLessonEntity::fromJson(LessonDetailFixture::withValue(lesson, u"id"_s, id)));
        f->cache->addLesson(record);
        return record;
    }

    // A weekly series of one student with one changed occurrence, in the server and the cache.
    void openSeries(const QDateTime &occurrence, const QString &rule = lessonDetailDeleteMondays)
    {
        const QJsonObject series = FakeLessonApi::series(lessonDetailDeleteFirstMonday, 60, rule, u"英语"_s);
        seriesId = f->add(series);
        f->lessons->addMemberState(seriesId, FakeLessonApi::memberState(u"m1"_s, u"小明"_s, 0xFF4CAF50));
        cachedSeries = cache(series, seriesId);
        // Monday 13 May, moved from 10:00 to 11:00 and linked to the series by its id. The cache
        // therefore starts with two lessons, and tests that expect a size of 2 mean this one and
        // the series.
        const QJsonObject moved = FakeLessonApi::changedOccurrence(seriesId, lessonDetailDeleteFirstMonday.addDays(7).addSecs(3600), 60,
                                                                   u"英语"_s);
        const QString movedId = f->add(moved);
        f->lessons->addMemberState(movedId, FakeLessonApi::memberState(u"m1"_s, u"小明"_s, 0xFF4CAF50));
        cache(moved, movedId);
        open(seriesId, occurrence);
    }

    // True for exactly one close with the result "deleted". The size is checked first because
    // reading the first entry of an empty spy is not allowed.
    bool closedAsDeleted() const
    {
        return closes->size() == 1 && closes->first().first().value<LessonDetailResult>() == LessonDetailResult::deleted;
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<LessonDetailFixture>();
        // Qt Test uses one object for all the tests, so the counters keep their values unless they
        // are reset here.
        statisticsHeard = 0;
        hoursHeard.clear();
        statisticsListener = EventBus::bus().on(Events::refreshStatistics, [this](const QVariant &) { ++statisticsHeard; });
        hoursListener = EventBus::bus().on(Events::lessonMemberHoursUpdated, [this](const QVariant &payload) {
            hoursHeard.append(payload.value<QList<MemberHourUpdate>>());
        });
    }
    void cleanup()
    {
        // The bus outlives the test, and a listener left on it would be called again during the
        // next one and count its events twice.
        EventBus::bus().off(Events::refreshStatistics, statisticsListener);
        EventBus::bus().off(Events::lessonMemberHoursUpdated, hoursListener);
        // The dialogs keep their set answer and the list of what was shown in static state, which
        // would otherwise leak into the next test.
        DeleteLessonDialog::resetForTesting();
        DeleteRecurrenceDialog::resetForTesting();
        // The spy, the logic and the fixture go in the reverse order of their making, so that each
        // is gone before what it depends on.
        closes.reset();
        logic.reset();
        cachedSeries.reset();
        f.reset();
    }

    // An empty answer is a dialog closed without a choice. It gets its own row because it must
    // count as "no", just as an explicit cancel does.
    void anUnfinishedLessonGoesOnlyWhenConfirmed_data()
    {
        QTest::addColumn<std::optional<bool>>("answer");
        QTest::newRow("delete") << std::optional<bool>(true);
        QTest::newRow("cancel") << std::optional<bool>(false);
        QTest::newRow("dismissed") << std::optional<bool>();
    }
    void anUnfinishedLessonGoesOnlyWhenConfirmed()
    {
        QFETCH(std::optional<bool>, answer);
        const QJsonObject lesson = FakeLessonApi::single(LessonDetailFixture::afternoon(), 90, u"钢琴课"_s);
        const QString id = f->add(lesson);
        cache(lesson, id);
        open(id);
        DeleteLessonDialog::setNextAnswerForTesting(answer);
        TestEnv::await(logic->deleteLesson(nullptr));

        // The plain confirmation, not the finished lesson's.
        QCOMPARE(DeleteLessonDialog::shownForTesting(), QList<std::optional<DeleteLessonDialog::FinishedRequest>>{std::nullopt});
        // Comparing an empty optional with true gives false, so the dismissed row falls in with
        // the cancelled one.
        const bool deleted = answer == true;
        QCOMPARE(f->service->countOf(LessonChangeApi::deleteLessonPath), deleted ? 1 : 0);
        QCOMPARE(f->lessons->lesson(id).has_value(), !deleted);
        QCOMPARE(f->cache->lessons().isEmpty(), deleted);
        QCOMPARE(closedAsDeleted(), deleted);
        // closedAsDeleted() is also false for a close with another result or for two closes. The
        // size shows that a cancelled deletion does not close the screen at all.
        QCOMPARE(closes->size(), deleted ? 1 : 0);
        if (deleted) {
            QCOMPARE(lastBody(*f->service, LessonChangeApi::deleteLessonPath), (QJsonObject{{u"lessonId"_s, id}}));
            QCOMPARE(f->overlay->events.filter(u"success:"_s), QStringList{u"success:删除成功"_s});
        }
        // An unfinished lesson took no hours, so the student screens have nothing to hear.
        QCOMPARE(statisticsHeard, 0);
        QVERIFY(hoursHeard.isEmpty());
    }

    // A deletion whose answer is lost is kept in the detail's words: what, whom and when, its
    // kind once; settled, it closes the screen as deleted.
    void aLostDeletionIsKeptInItsWords()
    {
        const QJsonObject lesson = FakeLessonApi::single(LessonDetailFixture::afternoon(), 90, u"数学"_s);
        const QString id = f->add(lesson);
        f->lessons->addMemberState(id, FakeLessonApi::memberState(u"m1"_s, u"李华"_s, 0xFF4CAF50));
        cache(lesson, id);
        open(id);
        // Ten minutes, in milliseconds, keeps the app from settling the write by itself until the
        // test has looked at what was kept.
        UnsettledWrites::instance().setPauseForTesting(600000);
        WriteKeys::instance().setServiceHonoursKeys(true);
        TestService::Reply late;
        // The service holds its answer back, so the call runs into its time limit without learning
        // whether the deletion went through.
        late.hold = true;
        f->service->answerLate(LessonChangeApi::deleteLessonPath, late);
        DeleteLessonDialog::setNextAnswerForTesting(true);
        {
            // The short limit lives only as long as this block, so the later attempt to settle the
            // write gets the usual limit again.
            const ShortAnswerLimit limit(*f->service, LessonChangeApi::deleteLessonPath, 500);
            TestEnv::await(logic->deleteLesson(nullptr));
        }
        const QList<UnsettledWrite> kept = UnsettledWrites::instance().writes();
        QCOMPARE(kept.size(), 1);
        // The label is built from the action, the title, the student and the starting time. It has
        // to make sense by itself, since it is shown again when the write is settled.
        QCOMPARE(kept.first().label,
                 L()->actionDelete() + u" · 数学 · 李华 · "_s + WriteDescription::moment(LessonDetailFixture::afternoon()));
        // With the pause down to 100 milliseconds the app settles the write soon. QTRY_VERIFY
        // keeps the event loop running until the screen has closed.
        UnsettledWrites::instance().setPauseForTesting(100);
        QTRY_VERIFY(closedAsDeleted());
        QVERIFY(f->overlay->events.contains(u"success:"_s + L()->writeSettledAppliedNamed(kept.first().label)));
    }

    // Four students cover the cases: two billed by hours, one billed on a plan and one with
    // nothing taken. The dialog, the server and the event must agree on who gets hours back.
    void aFinishedLessonGivesTheHoursBack()
    {
        // The last figure is the hours used. Giving back 1.0 takes this student from 0.5 to -0.5,
        // and giving back 1.5 takes the next one from 3 to 1.5.
        f->members->addStudent({u"m1"_s, u"小明"_s, 0xFF4CAF50, 10, 0.5});
        f->members->addStudent({u"m2"_s, u"小红"_s, 0xFFD20100, 10, 3});
        f->members->addStudent({u"m3"_s, u"小刚"_s, 0xFF3D4FB5, 10, 0});
        FakeMemberApi::Subscription plan;
        plan.memberId = u"m3"_s;
        plan.startDate = QDate(2024, 5, 1);
        plan.endDate = QDate(2024, 5, 31);
        // The plan has one use, on the lesson's own day. Deleting the lesson has to remove it,
        // which leaves the list empty.
        plan.uses = {LessonDetailFixture::afternoon().date()};
        const qint64 planId = f->members->addSubscription(plan);
        const QString id = f->add(LessonDetailFixture::withValue(
            FakeLessonApi::single(LessonDetailFixture::afternoon(), 90, u"钢琴课"_s), u"states"_s, 1));
        f->lessons->addMemberState(id, FakeLessonApi::memberState(u"m1"_s, u"小明"_s, 0xFF4CAF50, true, 1.0));
        f->lessons->addMemberState(id, FakeLessonApi::memberState(u"m2"_s, u"小红"_s, 0xFFD20100, true, 1.5));
        // Billed on the plan: the lesson's hours stay on the entry, as the finish page leaves
        // them, yet nothing is given back but the plan's use.
        QJsonObject bySubscription = FakeLessonApi::memberState(u"m3"_s, u"小刚"_s, 0xFF3D4FB5, true, 1.0);
        bySubscription.insert(u"billingType"_s, 1);
        bySubscription.insert(u"subscriptionId"_s, QString::number(planId));
        f->lessons->addMemberState(id, bySubscription);
        // Hours are set but were not taken, so this student appears neither in the dialog nor in
        // the event.
        f->lessons->addMemberState(id, FakeLessonApi::memberState(u"m4"_s, u"小丽"_s, 0xFF3D4FB5, false, 1.0));
        open(id);
        // Makes sure the lesson loaded as finished; otherwise the plain confirmation would be
        // shown.
        QVERIFY(logic->isFinish());

        DeleteLessonDialog::setNextAnswerForTesting(true);
        TestEnv::await(logic->deleteLesson(nullptr));
        // Only the students billed by hours are listed, each with the hours of this lesson and not
        // with the new balance.
        const DeleteLessonDialog::FinishedRequest asked{u"钢琴课"_s, {{u"小明"_s, 1.0}, {u"小红"_s, 1.5}}};
        QCOMPARE(DeleteLessonDialog::shownForTesting(), QList<std::optional<DeleteLessonDialog::FinishedRequest>>{asked});
        QVERIFY(closedAsDeleted());
        // The server gives back what the finish took, by its own figures.
        QCOMPARE(f->members->student(u"m1"_s)->process, -0.5);
        QCOMPARE(f->members->student(u"m2"_s)->process, 1.5);
        QVERIFY(f->members->subscription(planId)->uses.isEmpty());
        // The student screens hear the same figures, not clamped at 0.
        QCOMPARE(hoursHeard.size(), 1);
        // The student on the plan is left out of the event, because that balance of hours did not
        // change.
        QCOMPARE(hoursHeard.first().size(), 2);
        QCOMPARE(hoursHeard.first().at(0).memberId, u"m1"_s);
        QCOMPARE(hoursHeard.first().at(0).process, -0.5);
        QCOMPARE(hoursHeard.first().at(0).total, 10.0);
        QCOMPARE(hoursHeard.first().at(1).process, 1.5);
        QCOMPARE(statisticsHeard, 0);
    }

    // Being finished decides which dialog is shown, and the hours decide what it lists. The
    // request is therefore present with an empty list, which is not the same as the empty optional
    // of the plain confirmation.
    void aFinishedLessonWithNothingDeductedHasNoRefunds()
    {
        const QString id = f->add(LessonDetailFixture::withValue(
            FakeLessonApi::single(LessonDetailFixture::afternoon(), 90, QString()), u"states"_s, 1));
        // Each student fails one half of the condition: the first is marked as deducted but with 0
        // hours, the second has 1 hour but is not marked.
        f->lessons->addMemberState(id, FakeLessonApi::memberState(u"m1"_s, u"小明"_s, 0xFF4CAF50, true, 0));
        f->lessons->addMemberState(id, FakeLessonApi::memberState(u"m2"_s, u"小红"_s, 0xFFD20100, false, 1));
        open(id);
        DeleteLessonDialog::setNextAnswerForTesting(true);
        TestEnv::await(logic->deleteLesson(nullptr));
        const DeleteLessonDialog::FinishedRequest asked{QString(), {}};
        QCOMPARE(DeleteLessonDialog::shownForTesting(), QList<std::optional<DeleteLessonDialog::FinishedRequest>>{asked});
        QVERIFY(closedAsDeleted());
        QVERIFY(hoursHeard.isEmpty());
    }

    void aFailedDeletionKeepsTheScreen_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("answered false") << true;
        QTest::newRow("server error") << false;
    }
    void aFailedDeletionKeepsTheScreen()
    {
        QFETCH(bool, refused);
        const QJsonObject lesson = FakeLessonApi::single(LessonDetailFixture::afternoon(), 90, u"钢琴课"_s);
        const QString id = f->add(lesson);
        cache(lesson, id);
        open(id);
        // Scripted after open(), so only the deletion meets this answer and the lesson itself
        // loads as usual.
        f->service->script(LessonChangeApi::deleteLessonPath,
                           refused ? TestService::envelope(false) : TestService::failure(500, u"服务器错误"_s));
        DeleteLessonDialog::setNextAnswerForTesting(true);
        TestEnv::await(logic->deleteLesson(nullptr));
        // A refusal shows the deletion's own message alone. A server error shows the server's
        // message first and then the deletion's, and the order is part of the check.
        const QStringList expected = refused ? QStringList{u"删除失败"_s} : QStringList{u"服务器错误"_s, u"删除失败"_s};
        QCOMPARE(f->overlay->errors(), expected);
        QCOMPARE(closes->size(), 0);
        QCOMPARE(f->cache->lessons().size(), 1);
        QVERIFY(logic->hasLesson());
    }

    // Deleting, finishing and changing a lesson read the server's yes and no alike; every no
    // says so with the call's own message.
    void everyLessonCallReadsItsAnswerAlike_data()
    {
        QTest::addColumn<TestService::Reply>("reply");
        QTest::addColumn<bool>("yes");
        // A yes may come as a boolean, a number or text, but only as true or 1. Null counts as a
        // no, and so does any other text, such as "yes".
        const QList<QPair<QJsonValue, bool>> answers{
            {true, true}, {u"true"_s, true}, {1, true}, {u"1"_s, true},
            {false, false}, {u"false"_s, false}, {0, false}, {QJsonValue::Null, false}, {u"yes"_s, false},
        };
        // The row name joins the kind of value with its text, so that true and "true", or 1 and
        // "1", remain separate rows in the output.
        for (const auto &[answer, yes] : answers)
            QTest::addRow("%s %s", qPrintable(JsonRead::describe(answer)), qPrintable(JsonRead::textForm(answer)))
                << TestService::envelope(answer) << yes;
        QTest::newRow("a change's reply with an object for its students")
            << TestService::envelope(QJsonObject{{u"result"_s, true}, {u"lessonStateEntities"_s, QJsonObject()}}) << true;
    }
    void everyLessonCallReadsItsAnswerAlike()
    {
        QFETCH(TestService::Reply, reply);
        QFETCH(bool, yes);
        // The row carries a finished reply, so its JSON is read back to find out whether the data
        // is an object. An empty body gives an empty object, which counts as not one.
        const QJsonObject bare = reply.body.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(reply.body).object();
        const bool objectReply = bare.value(u"data"_s).isObject();
        // Pairs a path with the message its call shows for a no, so one loop can run the same
        // answer through all three calls.
        struct Call {
            QString path;
            QString failure;
        };
        const QList<Call> calls{{LessonChangeApi::deleteLessonPath, u"删除失败"_s},
                                {u"/lessonV3/finish"_s, u"完成课程失败，请重试"_s},
                                {LessonChangeApi::updatePath, u"设置标签失败，请重试"_s}};
        for (const Call &call : calls) {
            // The object reply is the change's alone.
            if (objectReply && call.path != LessonChangeApi::updatePath)
                continue;
            // Each call gets its own lesson and, through open(), a new logic, spy and cleared
            // overlay, so the outcome of one call cannot hide that of the next.
            const QJsonObject lesson = FakeLessonApi::single(LessonDetailFixture::afternoon(), 90, u"钢琴课"_s);
            const QString id = f->add(lesson);
            cache(lesson, id);
            open(id);
            f->service->script(call.path, reply);
            if (call.path == LessonChangeApi::deleteLessonPath) {
                DeleteLessonDialog::setNextAnswerForTesting(true);
                TestEnv::await(logic->deleteLesson(nullptr));
                QCOMPARE(closedAsDeleted(), yes);
            } else if (call.path == LessonChangeApi::updatePath) {
                // Takes one tag from the defaults, the fourth. The lesson starts without tags, so
                // the count afterwards is 1 for a yes and 0 for a no.
                LessonTagPicker::setNextAnswerForTesting(LessonTagUtils::defaultTags().mid(3, 1));
                TestEnv::await(logic->showLessonTagPicker());
                // Reset here because cleanup() resets the two delete dialogs but not the tag
                // picker.
                LessonTagPicker::resetForTesting();
                QCOMPARE(logic->lessonTags().size(), yes ? 1 : 0);
            } else {
                TestEnv::await(logic->finishLesson());
                QCOMPARE(logic->isFinish(), yes);
            }
            QCOMPARE(f->overlay->errors(), yes ? QStringList() : QStringList{call.failure});
        }
    }

    // Deleting one date takes a single request that does two things: it excludes 20 May from the
    // series and stores a lesson for that date marked as deleted. The timetable gets the exclusion
    // only.
    void onlyThisOccurrenceLeavesADeletedOneInItsPlace()
    {
        openSeries(lessonDetailDeleteThirdMonday);
        DeleteRecurrenceDialog::setNextAnswerForTesting(Scope::single);
        TestEnv::await(logic->deleteLesson(nullptr));

        const auto asked = DeleteRecurrenceDialog::shownForTesting();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().singleDescription, u"5月20日 这一节"_s);
        QCOMPARE(asked.first().afterDescription, u"5月20日 起全部"_s);
        const QJsonObject body = lastBody(*f->service, LessonChangeApi::exceptAndCreatePath);
        QCOMPARE(body.value(u"recurrentLessonId"_s).toString(), seriesId);
        QCOMPARE(body.value(u"needExceptDatetime"_s).toInteger(), lessonDetailDeleteThirdMonday.toMSecsSinceEpoch());
        const QJsonObject sent = body.value(u"newLesson"_s).toObject();
        // 4 is the state the deleted occurrence is sent with, and the stored record below must
        // still have it.
        QCOMPARE(sent.value(u"states"_s).toInt(), 4);
        QCOMPARE(sent.value(u"startTime"_s).toInteger(), lessonDetailDeleteThirdMonday.toMSecsSinceEpoch());
        QCOMPARE(sent.value(u"endTime"_s).toInteger(), lessonDetailDeleteThirdMonday.addSecs(3600).toMSecsSinceEpoch());

        // The series stays, without that date; no lesson takes its place in the timetable.
        QCOMPARE(cachedSeries->exceptionDates, QList<QDateTime>{lessonDetailDeleteThirdMonday});
        // Still the series and the moved lesson of 13 May; the record of the deleted date must not
        // become a third.
        QCOMPARE(f->cache->lessons().size(), 2);
        QCOMPARE(f->lessons->exclusions(seriesId), QList<qint64>{lessonDetailDeleteThirdMonday.toMSecsSinceEpoch()});
        // The new record is the last in the schedule, as the series and its moved occurrence were
        // added before it.
        const QJsonObject stored = f->lessons->lessonsIn(f->lessons->defaultScheduleId()).last();
        QCOMPARE(stored.value(u"states"_s).toInt(), 4);
        QVERIFY(f->lessons->memberStates(stored.value(u"id"_s).toString()).isEmpty());
        QCOMPARE(statisticsHeard, 1);
        QVERIFY(closedAsDeleted());

        // Read back by a fresh cache, first load and then the week's range: the date stays free.
        NewLessonDateSource fresh;
        QSignalSpy announced(&fresh, &CalendarDataSource::changed);
        fresh.handleLoadMore(lessonDetailDeleteFirstMonday.date(), lessonDetailDeleteFirstMonday.date().addDays(6));
        QTRY_VERIFY(!announced.isEmpty());
        // Cleared so that the next wait is for the second load and is not met by the signal of the
        // first.
        announced.clear();
        fresh.handleLoadMore(lessonDetailDeleteThirdMonday.date(), lessonDetailDeleteThirdMonday.date().addDays(6));
        QTRY_VERIFY(!announced.isEmpty());
        QVERIFY(fresh.visibleAppointments(lessonDetailDeleteThirdMonday.date(), lessonDetailDeleteThirdMonday.date()).isEmpty());
        // The first Monday still shows its lesson, which proves that the series was loaded and
        // that 20 May is empty because of the exclusion.
        QCOMPARE(fresh.visibleAppointments(lessonDetailDeleteFirstMonday.date(), lessonDetailDeleteFirstMonday.date()).size(), 1);
    }

    // One occurrence deleted with its answer past the time limit: said to be unconfirmed and
    // being confirmed, never failed; once the app finds out it was deleted (or the tutor deletes
    // it again, the same write), the screen closes as after a deletion and the week read back
    // lacks it. The service holds one deletion.
    void anOccurrenceDeletedWithASlowAnswerIsConfirmedNeverFailed_data()
    {
        QTest::addColumn<bool>("deletedAgain");
        QTest::newRow("settled by the app") << false;
        QTest::newRow("deleted again") << true;
    }
    // Both rows start with the same lost answer. They differ in who finds out: the app, after its
    // pause, or the tutor, by deleting the same occurrence again.
    void anOccurrenceDeletedWithASlowAnswerIsConfirmedNeverFailed()
    {
        QFETCH(bool, deletedAgain);
        openSeries(lessonDetailDeleteThirdMonday);
        UnsettledWrites::instance().setPauseForTesting(600000);
        // As learnt from any earlier answer: this service names the key it was sent.
        WriteKeys::instance().setServiceHonoursKeys(true);
        TestService::Reply late;
        late.hold = true;
        f->service->answerLate(LessonChangeApi::exceptAndCreatePath, late);
        DeleteRecurrenceDialog::setNextAnswerForTesting(Scope::single);
        {
            const ShortAnswerLimit limit(*f->service, LessonChangeApi::exceptAndCreatePath, 500);
            TestEnv::await(logic->deleteLesson(nullptr));
        }
        QVERIFY(f->overlay->events.contains(u"toast:"_s + L()->writeOutcomePending()));
        QCOMPARE(f->overlay->errors(), QStringList());
        QCOMPARE(closes->size(), 0);
        // The logic remembers that the outcome is open, and this has to end together with the
        // closing of the screen.
        QVERIFY(logic->isConfirming());

        if (deletedAgain) {
            DeleteRecurrenceDialog::setNextAnswerForTesting(Scope::single);
            TestEnv::await(logic->deleteLesson(nullptr));
            // The second deletion really is sent, and its answer also settles the one that was
            // kept, so nothing is left for the app to confirm.
            QCOMPARE(f->service->countOf(LessonChangeApi::exceptAndCreatePath), 2);
            QVERIFY(UnsettledWrites::instance().isEmpty());
        } else {
            UnsettledWrites::instance().setPauseForTesting(100);
        }
        QTRY_VERIFY(closedAsDeleted());
        QVERIFY(!logic->isConfirming());
        // One exclusion and no more: the date is excluded once even when the deletion was sent
        // twice.
        QCOMPARE(f->lessons->exclusions(seriesId), QList<qint64>{lessonDetailDeleteThirdMonday.toMSecsSinceEpoch()});
        const QStringList keys = f->service->keysSentTo(LessonChangeApi::exceptAndCreatePath);
        // Repeated sends must carry the key of the first, as this is how the service recognises
        // the same write. A set of size 1 also shows that a key was sent at all.
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), 1);
        NewLessonDateSource fresh;
        QSignalSpy announced(&fresh, &CalendarDataSource::changed);
        fresh.handleLoadMore(lessonDetailDeleteThirdMonday.date(), lessonDetailDeleteThirdMonday.date().addDays(6));
        QTRY_VERIFY(!announced.isEmpty());
        QVERIFY(fresh.visibleAppointments(lessonDetailDeleteThirdMonday.date(), lessonDetailDeleteThirdMonday.date()).isEmpty());
    }

    // Deleting from 20 May on only shortens the series. It keeps its id and its earlier lessons
    // and gets an end, and no new series is made.
    void thisAndFollowingEndsTheSeriesTheDayBefore()
    {
        openSeries(lessonDetailDeleteThirdMonday);
        DeleteRecurrenceDialog::setNextAnswerForTesting(Scope::current_after);
        TestEnv::await(logic->deleteLesson(nullptr));

        const QJsonObject body = lastBody(*f->service, LessonChangeApi::deleteSeriesPath);
        const QDateTime sunday = lessonDetailDeleteThirdMonday.addDays(-1);
        const QString until = QDateTime(sunday.date(), QTime(23, 59, 59)).toUTC().toString(u"yyyyMMdd'T'HHmmss'Z'"_s);
        const QString rule = lessonDetailDeleteMondays + u";UNTIL="_s + until;
        // The end date is 19 May 10:00, one day before the occurrence, while UNTIL reaches to the
        // end of that day. The whole body is compared, so these four fields are all that may be
        // sent.
        QCOMPARE(body, (QJsonObject{{u"lessonRule"_s, rule}, {u"recurrenceEndData"_s, sunday.toMSecsSinceEpoch()},
                                    {u"lessonId"_s, seriesId}, {u"scope"_s, 1}}));
        QCOMPARE(f->lessons->lesson(seriesId)->value(u"recurrenceRule"_s).toString(), rule);
        QCOMPARE(f->lessons->lesson(seriesId)->value(u"recurrenceEndData"_s).toInteger(), sunday.toMSecsSinceEpoch());
        QCOMPARE(cachedSeries->recurrenceRule, rule);
        QCOMPARE(statisticsHeard, 1);
        QVERIFY(closedAsDeleted());
    }

    void theWholeSeriesGoesWithItsChangedOccurrences_data()
    {
        QTest::addColumn<Scope>("scope");
        QTest::addColumn<QDateTime>("occurrence");
        QTest::newRow("all") << Scope::series << lessonDetailDeleteThirdMonday;
        // This and following from the first occurrence is all of it.
        QTest::newRow("this and following, first") << Scope::current_after << lessonDetailDeleteFirstMonday;
    }
    // Both rows must send the same request: scope 2 with the id and no rule or end date, since
    // nothing of the series is kept that would need an end.
    void theWholeSeriesGoesWithItsChangedOccurrences()
    {
        QFETCH(Scope, scope);
        QFETCH(QDateTime, occurrence);
        openSeries(occurrence);
        DeleteRecurrenceDialog::setNextAnswerForTesting(scope);
        TestEnv::await(logic->deleteLesson(nullptr));

        QCOMPARE(lastBody(*f->service, LessonChangeApi::deleteSeriesPath),
                 (QJsonObject{{u"lessonId"_s, seriesId}, {u"scope"_s, 2}}));
        // The schedule is empty, so the moved lesson of 13 May went as well, although only the
        // series' id was sent.
        QVERIFY(f->lessons->lessonsIn(f->lessons->defaultScheduleId()).isEmpty());
        QVERIFY(f->lessons->memberStates(seriesId).isEmpty());
        QVERIFY(f->cache->lessons().isEmpty());
        QCOMPARE(statisticsHeard, 0);
        QVERIFY(closedAsDeleted());
    }

    // No ending can be worked out from this rule, so the logic stops before the request, shows the
    // deletion's message and leaves the screen open and the stored rule as it was.
    void aSeriesRuleThatCannotEndIsNotSent()
    {
        openSeries(lessonDetailDeleteThirdMonday, u"FREQ=SOMETIMES"_s);
        DeleteRecurrenceDialog::setNextAnswerForTesting(Scope::current_after);
        TestEnv::await(logic->deleteLesson(nullptr));
        QCOMPARE(f->overlay->errors(), QStringList{u"删除失败"_s});
        QVERIFY(f->service->requests().isEmpty());
        QCOMPARE(closes->size(), 0);
        QCOMPARE(f->lessons->lesson(seriesId)->value(u"recurrenceRule"_s).toString(), u"FREQ=SOMETIMES"_s);
    }

    // Closing the dialog without a choice must not fall back to any scope. The untouched cache
    // still holds the series and its moved lesson.
    void aDismissedSeriesDialogDeletesNothing()
    {
        openSeries(lessonDetailDeleteThirdMonday);
        DeleteRecurrenceDialog::setNextAnswerForTesting(std::nullopt);
        TestEnv::await(logic->deleteLesson(nullptr));
        QVERIFY(f->service->requests().isEmpty());
        QCOMPARE(closes->size(), 0);
        QCOMPARE(f->cache->lessons().size(), 2);
    }
};

KESTROVA_TEST_MAIN(TestLessonDetailDelete)
#include "tst_lesson_detail_delete.moc"
