// The lesson detail's controller: loading the three kinds of lesson over the loopback
// service, the texts it derives, its tags and the students' reload.
#include "test_registry.h"
#include "lesson_detail_fixture.h"
#include "ui/lesson/lesson_detail/lesson_detail_logic.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Wednesday matches the fixture's afternoon, 15 May 2024, so a series begun 7 or 14 days before it
// still falls on the rule's day and has that afternoon among its occurrences.
const QString lessonDetailLogicWeekly = u"FREQ=WEEKLY;INTERVAL=1;BYDAY=WE"_s;

// Stands for the series a changed occurrence came from. Its id has to equal the one the occurrence
// names, or the controller finds no rule for it.
LessonRef cachedSeries(const QString &id, const QString &rule)
{
    auto series = std::make_shared<NewLessonEntity>();
    series->id = id;
    series->startTime = LessonDetailFixture::afternoon().addDays(-7);
    series->endTime = series->startTime.addSecs(90 * 60);
    series->recurrenceRule = rule;
    return series;
}
} // namespace

class TestLessonDetailLogic : public QObject {
    Q_OBJECT
private:
    // Declared before the controller, so that even without cleanup() the controller would be
    // destroyed first.
    std::unique_ptr<LessonDetailFixture> f;
    std::unique_ptr<LessonDetailLogic> logic;

    // Loads a lesson from start to end and returns once the load has settled, in success or in
    // error, so callers check loadState() themselves. A second call in one test replaces the
    // controller and reads everything anew.
    void open(const QString &lessonId, std::optional<QDateTime> selected = std::nullopt)
    {
        const QVariantMap arguments = LessonService::detailArguments(lessonId, selected);
        logic = std::make_unique<LessonDetailLogic>();
        TestEnv::await(logic->init(arguments));
    }

private Q_SLOTS:
    void init() { f = std::make_unique<LessonDetailFixture>(); }
    // The controller goes first, so it never outlives the services it was loaded against.
    void cleanup()
    {
        logic.reset();
        f.reset();
    }

    // No occurrence is passed here, so the selected time has to come from the lesson. The
    // controller is built by hand instead of through open(), because the loading state and the
    // refresh signal must be watched from before init().
    void aSingleLessonLoadsWithItsStudentsAndTakesItsOwnStart()
    {
        QJsonObject lesson = FakeLessonApi::single(LessonDetailFixture::afternoon(), 90, u"钢琴课"_s);
        // Commas part the tags and colons the fields within one. The first tag has a label and an
        // empty last field; the second has an empty label and "fire" as its last field.
        lesson.insert(u"tags"_s, u"假:#94B8D4:#2C5F7A:,:#DC3030::fire"_s);
        const QString id = f->add(lesson);
        f->lessons->addMemberState(id, FakeLessonApi::memberState(u"m1"_s, u"小明"_s, 0xFF4CAF50));
        f->lessons->addMemberState(id, FakeLessonApi::memberState(u"m2"_s, u"小红"_s, 0xFFD20100));
        logic = std::make_unique<LessonDetailLogic>();
        // Connected before init(), since a spy misses what was emitted earlier. One load must ask
        // for exactly one redraw, addressed to this page's id.
        QSignalSpy refreshes(logic.get(), &LessonDetailLogic::refreshRequested);
        QCOMPARE(logic->loadState(), LoadState::State_Loading);
        TestEnv::await(logic->init({{u"lessonId"_s, id}}));

        QCOMPARE(logic->loadState(), LoadState::State_Success);
        QCOMPARE(refreshes.size(), 1);
        QCOMPARE(refreshes.at(0).at(0).toString(), LessonDetailLogic::pageId);
        const auto requests = f->service->requestsTo(LessonDetailLogic::detailPath);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().query.queryItemValue(u"lessonId"_s), id);
        // No overlay: the screen shows its own loading view.
        QCOMPARE(f->overlay->loadings(), 0);

        QCOMPARE(logic->selectedDateTime(), LessonDetailFixture::afternoon());
        QCOMPARE(logic->getLessonTitle(), u"钢琴课"_s);
        // Only the start carries the afternoon marker; both use the 12-hour clock.
        QCOMPARE(logic->getLessonTimeStr(), u"2024年5月15日周三 · 下午 03:00 ～ 04:30"_s);
        QCOMPARE(logic->getLessonRecurrentRuleStr(), QString());
        QVERIFY(!logic->isFinish());
        QCOMPARE(logic->memberStates()->size(), 2);
        QCOMPARE(logic->memberStates()->at(1).name, u"小红"_s);
        QCOMPARE(logic->lessonTags().size(), 2);
        QCOMPARE(logic->lessonTags().at(0).label, u"假"_s);
        QCOMPARE(logic->lessonTags().at(1).icon, u"fire"_s);
    }

    // For a single lesson states 1 means finished and 2 does not. A changed occurrence has no rule
    // of its own: its repeat text depends on the series being in the cache, and stays empty
    // otherwise.
    void kindsDecideTheRepeatTextAndTheFinishedFlag_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("states");
        QTest::addColumn<bool>("seriesCached");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<bool>("repeats");
        QTest::newRow("single, finished") << u"single"_s << 1 << false << true << false;
        QTest::newRow("single, cancelled") << u"single"_s << 2 << false << false << false;
        // An occurrence that has not become a lesson of its own is never finished.
        QTest::newRow("series, states 1") << u"series"_s << 1 << false << false << true;
        QTest::newRow("changed, series cached") << u"changed"_s << 1 << true << true << true;
        QTest::newRow("changed, series not cached") << u"changed"_s << 0 << false << false << false;
    }
    void kindsDecideTheRepeatTextAndTheFinishedFlag()
    {
        QFETCH(QString, kind);
        QFETCH(int, states);
        QFETCH(bool, seriesCached);
        QFETCH(bool, finished);
        QFETCH(bool, repeats);
        const QDateTime start = LessonDetailFixture::afternoon();
        // A kind that is neither "single" nor "series" becomes a changed occurrence of series-9.
        // The series starts a week early, on 8 May, which makes the chosen start its second
        // occurrence.
        QJsonObject lesson = kind == u"single"_s ? FakeLessonApi::single(start, 90, u"课"_s)
                           : kind == u"series"_s ? FakeLessonApi::series(start.addDays(-7), 90, lessonDetailLogicWeekly, u"课"_s)
                                                 : FakeLessonApi::changedOccurrence(u"series-9"_s, start, 90, u"课"_s);
        lesson.insert(u"states"_s, states);
        // The cached rule is daily, unlike the weekly one used elsewhere in these tests, so
        // finding it in ruleText() shows that it came from the cache.
        if (seriesCached)
            f->cache->addLesson(cachedSeries(u"series-9"_s, u"FREQ=DAILY;INTERVAL=1"_s));
        // The start is passed for each kind, though only the series cannot load without it.
        open(f->add(lesson), start);
        QCOMPARE(logic->loadState(), LoadState::State_Success);
        QCOMPARE(logic->isFinish(), finished);
        QCOMPARE(!logic->getLessonRecurrentRuleStr().isEmpty(), repeats);
        if (kind == u"changed"_s && seriesCached)
            QCOMPARE(logic->ruleText(), u"FREQ=DAILY;INTERVAL=1"_s);
    }

    // The series begins on 1 May and the third weekly occurrence, 15 May, is chosen. The record
    // keeps its first start, while the time text puts the 90 minutes on the chosen day: 03:00 to
    // 04:30.
    void aSeriesShowsTheOccurrenceChosen()
    {
        const QString id = f->add(FakeLessonApi::series(LessonDetailFixture::afternoon().addDays(-14), 90,
                                                        lessonDetailLogicWeekly, u"英语"_s));
        const QDateTime occurrence = LessonDetailFixture::afternoon();
        open(id, occurrence);
        QCOMPARE(logic->loadState(), LoadState::State_Success);
        QCOMPARE(logic->curLesson()->startTime, occurrence.addDays(-14));
        QCOMPARE(logic->getLessonTimeStr(), u"2024年5月15日周三 · 下午 03:00 ～ 04:30"_s);
        QCOMPARE(logic->getLessonRecurrentRuleStr(), u"每 1 周 的 周三 重复"_s);

        // Milliseconds, as some openers pass the start, choose the same occurrence.
        logic = std::make_unique<LessonDetailLogic>();
        // The map is written by hand because open() takes only a QDateTime. The number must come
        // back from selectedDateTime() as the same moment.
        TestEnv::await(logic->init({{u"lessonId"_s, id}, {u"selectedDateTime"_s, occurrence.toMSecsSinceEpoch()}}));
        QCOMPARE(logic->selectedDateTime(), occurrence);
    }

    // The server answers normally here, yet the lesson is dropped, because a series without a
    // chosen day has no time to show. The message goes to the reporter and the overlay stays
    // untouched, the reverse of a failed request.
    void aSeriesWithoutTheOccurrenceIsReportedAndNotShown()
    {
        const QString id = f->add(FakeLessonApi::series(LessonDetailFixture::afternoon(), 90, lessonDetailLogicWeekly, u"英语"_s));
        open(id);
        QCOMPARE(logic->loadState(), LoadState::State_Error);
        QVERIFY(!logic->hasLesson());
        QCOMPARE(f->reporter->messages, QStringList{u"循环课程没有传选择的时间段参数"_s});
        QVERIFY(f->overlay->events.isEmpty());
    }

    // A student entry that cannot be read is left out; the lesson and the other students show.
    void anUnreadableStudentEntryIsLeftOut_data()
    {
        QTest::addColumn<QJsonValue>("students");
        // The number of students expected, with -1 for no list at all, which is not the same as an
        // empty list.
        QTest::addColumn<int>("shown");
        const QJsonObject good = FakeLessonApi::memberState(u"m1"_s, u"小明"_s, 0xFF4CAF50);
        QTest::newRow("a null among them") << QJsonValue(QJsonArray{QJsonValue::Null, good}) << 1;
        QTest::newRow("a text among them") << QJsonValue(QJsonArray{u"m2"_s, good}) << 1;
        // Even a readable student is not taken when it stands alone instead of inside an array;
        // the lesson still loads, without a student list.
        QTest::newRow("an object") << QJsonValue(good) << -1;
        QTest::newRow("a text") << QJsonValue(u"小明"_s) << -1;
    }
    void anUnreadableStudentEntryIsLeftOut()
    {
        QFETCH(QJsonValue, students);
        QFETCH(int, shown);
        // The reply is scripted whole, since the malformed students have to reach the controller
        // as they are. The lesson is not added to the fake service, so its id is put in by hand.
        const QJsonObject lesson = LessonDetailFixture::withValue(
            FakeLessonApi::single(LessonDetailFixture::afternoon(), 90, u"钢琴课"_s), u"id"_s, u"lesson-9"_s);
        f->service->script(LessonDetailLogic::detailPath,
                           TestService::envelope(QJsonObject{{u"lesson"_s, lesson}, {u"lessonMemberStateEntities"_s, students}}));
        open(u"lesson-9"_s);
        QCOMPARE(logic->loadState(), LoadState::State_Success);
        QCOMPARE(logic->getLessonTitle(), u"钢琴课"_s);
        // A missing list becomes -1 before size() is called on it.
        QCOMPARE(logic->memberStates() ? int(logic->memberStates()->size()) : -1, shown);
        QVERIFY(f->overlay->errors().isEmpty());
    }

    // The id was never added, so the service refuses it with its own text, which reaches the
    // overlay word for word and leaves the reporter empty.
    void aFailedLoadShowsTheServersMessageAndTheErrorState()
    {
        open(u"lesson-missing"_s);
        QCOMPARE(logic->loadState(), LoadState::State_Error);
        QVERIFY(!logic->hasLesson());
        QCOMPARE(f->overlay->errors(), QStringList{u"课程不存在"_s});
        QVERIFY(f->reporter->messages.isEmpty());
    }

    void anOlderTagStringIsRewrittenInTheCacheOnly_data()
    {
        QTest::addColumn<QString>("tags");
        QTest::addColumn<QString>("cached");
        QTest::newRow("older form") << u"leave,3补"_s << u"假:#94B8D4:#2C5F7A:,补:#DC3030:#FFFFFF:"_s;
        QTest::newRow("current form") << u"补:#DC3030::"_s << u"补:#DC3030::"_s;
        // When no older entry is recognised the string stays as it was, instead of being replaced
        // by an empty one.
        QTest::newRow("older form, nothing known") << u"a,ab"_s << u"a,ab"_s;
    }
    void anOlderTagStringIsRewrittenInTheCacheOnly()
    {
        QFETCH(QString, tags);
        QFETCH(QString, cached);
        QJsonObject lesson = FakeLessonApi::single(LessonDetailFixture::afternoon(), 60, u"课"_s);
        lesson.insert(u"tags"_s, tags);
        const QString id = f->add(lesson);
        // The cache is handed this same shared record, so the rewrite can be read through the
        // test's own pointer. The id is added because the service gives it out only on add().
        auto record = std::make_shared<NewLessonEntity>(NewLessonEntity::fromJson(
            LessonDetailFixture::withValue(lesson, u"id"_s, id)));
        f->cache->addLesson(record);
        open(id);
        QCOMPARE(record->tags, cached);
        // The server and the detail's own record keep what was stored.
        QCOMPARE(logic->curLesson()->tags, tags);
        // The one request is the detail load; sending the rewritten tags back would make a second.
        QCOMPARE(f->service->requests().size(), 1);
    }

    void theStudentsReloadOrGiveNothingAfterAFailure()
    {
        const QString id = f->add(FakeLessonApi::single(LessonDetailFixture::afternoon(), 60, u"课"_s));
        open(id);
        QCOMPARE(logic->memberStates()->size(), 0);
        // Added after the load, so this student can only come from the reload.
        f->lessons->addMemberState(id, FakeLessonApi::memberState(u"m1"_s, u"小明"_s, 0xFF4CAF50, true));
        const auto states = TestEnv::await(logic->requestMemberInfoWithState());
        QVERIFY(states);
        QCOMPARE(states->size(), 1);
        QCOMPARE(states->first().memberId, u"m1"_s);
        QVERIFY(states->first().state);
        // The reload sends the lesson id in a JSON body, while the detail request carries it in
        // the query.
        const QJsonObject body = f->service->requestsTo(LessonDetailLogic::memberStatePath).first().json().toObject();
        QCOMPARE(body, (QJsonObject{{u"lessonId"_s, id}}));
        QCOMPARE(f->overlay->loadings(), 0);

        // A failed reload gives no list, not the one read a moment ago, and shows the server's
        // message.
        f->service->script(LessonDetailLogic::memberStatePath, TestService::failure(500, u"服务器错误"_s));
        QVERIFY(!TestEnv::await(logic->requestMemberInfoWithState()));
        QCOMPARE(f->overlay->errors(), QStringList{u"服务器错误"_s});
    }

    void membersForTheEditPage()
    {
        const QString id = f->add(FakeLessonApi::single(LessonDetailFixture::afternoon(), 60, u"课"_s));
        open(id);
        // A lesson without students gives no member list at all, although memberStates() is then
        // present and empty.
        QVERIFY(!logic->getMembers());

        QJsonObject colourless = FakeLessonApi::memberState(u"m2"_s, u"小红"_s, 0);
        // The field is removed, not left at 0, because the fallback colour is meant for a student
        // with no colour given.
        colourless.remove(u"color"_s);
        f->lessons->addMemberState(id, FakeLessonApi::memberState(u"m1"_s, u"小明"_s, 0xFF4CAF50));
        f->lessons->addMemberState(id, colourless);
        // A colour written as a signed 32-bit number is the same colour.
        f->lessons->addMemberState(id, LessonDetailFixture::withValue(
            FakeLessonApi::memberState(u"m3"_s, u"小刚"_s, 0), u"color"_s, u"-16728876"_s));
        // The new students are picked up by loading the lesson again.
        open(id);
        const auto members = logic->getMembers();
        QVERIFY(members);
        QCOMPARE(members->size(), 3);
        QCOMPARE(members->at(0).id, u"m1"_s);
        QCOMPARE(members->at(0).name, u"小明"_s);
        QCOMPARE(members->at(0).color.rgba(), 0xFF4CAF50u);
        QCOMPARE(members->at(1).color.rgba(), LessonDetailLogic::studentFallbackColor);
        // -16728876 + 4294967296 = 4278238420, which is 0xFF00BCD4. The service sent it as text,
        // so that form has to be read too.
        QCOMPARE(members->at(2).color.rgba(), 0xFF00BCD4u);
    }

    void aControllerGoneBeforeTheReplyIsLeftAlone()
    {
        const QString id = f->add(FakeLessonApi::single(LessonDetailFixture::afternoon(), 60, u"课"_s));
        TestService::Reply held = TestService::envelope(QJsonValue());
        held.hold = true;
        f->service->script(LessonDetailLogic::detailPath, held);
        logic = std::make_unique<LessonDetailLogic>();
        // Started without awaiting: the reply is held, so waiting for init() here would not end.
        logic->onInit({{u"lessonId"_s, id}});
        // The request must have reached the service before the controller goes, or there would be
        // no reply left to arrive late.
        QTRY_COMPARE(f->service->heldCount(), 1);
        logic.reset();
        f->service->releaseHeld();
        // Gives the event loop time to deliver the late reply. Had it been handled, its null
        // content would count as a failed load.
        QTest::qWait(100);
        QVERIFY(f->overlay->events.isEmpty());
    }
};

KESTROVA_TEST_MAIN(TestLessonDetailLogic)
#include "tst_lesson_detail_logic.moc"
