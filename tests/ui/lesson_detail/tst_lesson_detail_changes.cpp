// The lesson detail's changes over the loopback service: an occurrence materialised, a series
// split, fields and colour saved, the series handed on, and what the cache and the server
// hold afterwards.
#include "test_registry.h"
#include "core/l10n/app_localizations.h"
#include "core/service/lesson_change_api.h"
#include "core/util/recurrence_rule_utils.h"
#include "lesson_detail_fixture.h"
#include "ui/lesson/lesson_detail/lesson_detail_logic.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;


namespace {
// The rule has neither COUNT nor UNTIL, so any UNTIL a test finds later was put there by the
// change under test.
const QString lessonDetailChangesMondays = u"FREQ=WEEKLY;INTERVAL=1;BYDAY=MO"_s;
// Monday 6 May 2024, 10:00 to 11:00: the series' first occurrence.
const QDateTime lessonDetailChangesFirstMonday(QDate(2024, 5, 6), QTime(10, 0));
// Fourteen days after 6 May is 20 May. With two occurrences before it, a change from here on has
// to cut the series instead of covering all of it.
const QDateTime lessonDetailChangesThirdMonday = lessonDetailChangesFirstMonday.addDays(14);
} // namespace

// A test opens a lesson through one of the helpers, makes its change through the logic, then
// compares the request body, the logic's own state, the cached lesson and the fake server's
// record. The helpers put the same lesson on both sides first, so a difference afterwards comes
// from the change.
class TestLessonDetailChanges : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<LessonDetailFixture> f;
    // Replaced by every open(), so a signal spy has to be made after the lesson is opened; one
    // made earlier would watch the previous object.
    std::unique_ptr<LessonDetailLogic> logic;
    // The id the fake server gave the series. It is overwritten when a test opens a second series,
    // so compare against it before opening the next one.
    QString seriesId;
    // The same shared object that was handed to the cache. Tests read the cached series through
    // it, which relies on the cache altering that object in place. It stays null where a test does
    // not use openSeries().
    LessonRef cachedSeries;

    // Loads the detail and leaves a clean slate for the change. A QCOMPARE that fails here marks
    // the test as failed but returns from this helper only, so the calling test still runs on.
    void open(const QString &lessonId, std::optional<QDateTime> selected = std::nullopt)
    {
        const QVariantMap arguments = LessonService::detailArguments(lessonId, selected);
        logic = std::make_unique<LessonDetailLogic>();
        TestEnv::await(logic->init(arguments));
        QCOMPARE(logic->loadState(), LoadState::State_Success);
        // Loading sends requests of its own. Clearing the log and the overlay afterwards lets
        // later counts, such as one fetch of the student states, refer to the change alone.
        f->service->clearLog();
        f->overlay->events.clear();
    }

    // A weekly series of two students, in the server and the cache, opened at an occurrence.
    void openSeries(const QDateTime &occurrence, const QString &rule = lessonDetailChangesMondays)
    {
        // The JSON carries no id yet: the fake server gives one in add(), and the student states
        // and the cached copy can be made only once it is known.
        QJsonObject series = FakeLessonApi::series(lessonDetailChangesFirstMonday, 60, rule, u"英语"_s);
        // A figure to recognise later: when an occurrence becomes its own lesson, its student is
        // expected to show 1.5 as reduceHour.
        series.insert(u"lessonHour"_s, 1.5);
        seriesId = f->add(series);
        f->lessons->addMemberState(seriesId, FakeLessonApi::memberState(u"m1"_s, u"小明"_s, 0xFF4CAF50));
        f->lessons->addMemberState(seriesId, FakeLessonApi::memberState(u"m2"_s, u"小红"_s, 0xFFD20100));
        // Built from the same JSON with the server's id put in, so that the cache and the server
        // describe one and the same lesson.
        cachedSeries = std::make_shared<NewLessonEntity>(
            NewLessonEntity::fromJson(LessonDetailFixture::withValue(series, u"id"_s, seriesId)));
        f->cache->addLesson(cachedSeries);
        open(seriesId, occurrence);
    }

    // Adds a 90 minute lesson without a rule to the server and the cache, opens it with no
    // selected time and returns the server's id, which the caller needs to find it on either side.
    QString openSingle()
    {
        const QString id = f->add(FakeLessonApi::single(LessonDetailFixture::afternoon(), 90, u"钢琴课"_s));
        auto cached = std::make_shared<NewLessonEntity>(NewLessonEntity::fromJson(LessonDetailFixture::withValue(
            FakeLessonApi::single(LessonDetailFixture::afternoon(), 90, u"钢琴课"_s), u"id"_s, id)));
        f->cache->addLesson(cached);
        open(id);
        return id;
    }

    // Searches the cache by id and returns a null reference when nothing matches. A lesson that
    // has no id yet cannot match, so tests use this to prove that a new lesson arrived with the
    // server's id.
    LessonRef cached(const QString &id) const
    {
        for (const LessonRef &lesson : f->cache->lessons())
            if (lesson->id == id)
                return lesson;
        return {};
    }

private Q_SLOTS:
    // Qt Test runs this before each test and each data row, and cleanup() after it, so lessons,
    // scripted answers and logs do not carry over from one row to the next.
    void init() { f = std::make_unique<LessonDetailFixture>(); }
    void cleanup()
    {
        // The logic goes first, while the service and cache it was opened against still exist. The
        // cached series is a shared reference, so it can be dropped after the fixture.
        logic.reset();
        f.reset();
        cachedSeries.reset();
    }

    // Scope::current on a series opened at 20 May must not touch the other dates. The server makes
    // a separate lesson for that date, and the detail moves over to it while the series gets an
    // exception date.
    void anOccurrenceBecomesALessonOfItsOwnWithItsStudentsAndTags()
    {
        openSeries(lessonDetailChangesThirdMonday);
        QSignalSpy refreshes(logic.get(), &LessonDetailLogic::refreshRequested);
        // The awaited reply is optional: empty means the call failed, while a reply whose result
        // is not true means it was refused. Both have to be ruled out before the rest is worth
        // comparing.
        const auto reply = TestEnv::await(logic->updateLessonV2(Scope::current, u"补:#DC3030::"_s));
        QVERIFY(reply && reply->result == true);

        const QJsonObject body = f->service->lastBody(LessonChangeApi::updatePath);
        // The whole body is compared, so an extra field fails too. Scope::current travels as 0,
        // and the title, which was not passed, is sent as an explicit null and not left out.
        QCOMPARE(body, (QJsonObject{{u"id"_s, seriesId}, {u"scope"_s, 0},
                                    {u"selectedTime"_s, lessonDetailChangesThirdMonday.toMSecsSinceEpoch()},
                                    {u"title"_s, QJsonValue::Null}, {u"tags"_s, u"补:#DC3030::"_s}}));
        QCOMPARE(f->overlay->loadings(), 1);
        // The detail shows the new lesson and its students.
        QVERIFY(logic->curLesson()->isChangedOccurrenceLesson());
        // The new lesson points back to its series through recurrenceId, while its own id is a
        // different one.
        QCOMPARE(logic->curLesson()->recurrenceId, seriesId);
        QCOMPARE(logic->curLesson()->startTime, lessonDetailChangesThirdMonday);
        QCOMPARE(logic->selectedDateTime(), lessonDetailChangesThirdMonday);
        QCOMPARE(logic->memberStates()->size(), 2);
        QCOMPARE(logic->memberStates()->at(1).name, u"小红"_s);
        // The students come over as not yet deducted, with the series' lessonHour of 1.5 as the
        // hours to take.
        QVERIFY(!logic->memberStates()->at(1).state);
        QCOMPARE(logic->memberStates()->at(1).reduceHour, 1.5);
        QCOMPARE(refreshes.size(), 1);
        // The timetable: the series skips the date and the occurrence stands on its own.
        QCOMPARE(cachedSeries->exceptionDates, QList<QDateTime>{lessonDetailChangesThirdMonday});
        const QString newId = logic->curLesson()->id.value();
        QVERIFY(cached(newId));
        QCOMPARE(f->lessons->lesson(newId)->value(u"tags"_s).toString(), u"补:#DC3030::"_s);
        QCOMPARE(f->lessons->memberStates(newId).size(), 2);
    }

    // The old series keeps its id and gets an end, and a new series with a new id starts at the
    // chosen occurrence. The detail, its students and the cache must all follow the new one.
    void thisAndFollowingSplitsTheSeriesTheDayBefore()
    {
        openSeries(lessonDetailChangesThirdMonday);
        const auto reply = TestEnv::await(logic->updateLessonV2(Scope::current_after));
        QVERIFY(reply && reply->result == true);

        const QJsonObject body = f->service->lastBody(LessonChangeApi::updatePath);
        QCOMPARE(body.value(u"scope"_s).toInt(), 1);
        // Monday 10:00 ends the old series on the Sunday 10:00 before it, that day included.
        const QDateTime sunday = lessonDetailChangesThirdMonday.addDays(-1);
        // Two different ends are sent. For 20 May 10:00 the end date is 19 May 10:00, whereas
        // UNTIL in the rule is 19 May 23:59:59 local time.
        QCOMPARE(body.value(u"originLessonRecurrenceEndDate"_s).toInteger(), sunday.toMSecsSinceEpoch());
        // The trailing Z marks UTC, so the local end of day is converted before it is written. At
        // UTC+8, 19 May 23:59:59 becomes 20240519T155959Z.
        const QString until = QDateTime(sunday.date(), QTime(23, 59, 59)).toUTC().toString(u"yyyyMMdd'T'HHmmss'Z'"_s);
        const QString oldRule = body.value(u"originLessonRecurrenceRule"_s).toString();
        QCOMPARE(oldRule, u"FREQ=WEEKLY;INTERVAL=1;BYDAY=MO;UNTIL="_s + until);

        QCOMPARE(cachedSeries->recurrenceRule, oldRule);
        QCOMPARE(f->lessons->lesson(seriesId)->value(u"recurrenceRule"_s).toString(), oldRule);
        const QString newId = logic->curLesson()->id.value();
        QVERIFY(newId != seriesId);
        QVERIFY(logic->curLesson()->isPatternLesson());
        QCOMPARE(logic->curLesson()->startTime, lessonDetailChangesThirdMonday);
        // The new part keeps the rule without UNTIL. Had it taken over the cut rule, it would end
        // on 19 May, before its first lesson on 20 May.
        QCOMPARE(logic->curLesson()->recurrenceRule, lessonDetailChangesMondays);
        QVERIFY(cached(newId));
        QCOMPARE(logic->memberStates()->size(), 2);
        // The student states must carry the new lesson's id, or a later change to a student would
        // still refer to the old series.
        QCOMPARE(logic->memberStates()->first().lessonId, newId);
    }

    // Nothing lies before the first occurrence, so a cut would leave an old series without
    // lessons. The request is therefore widened to scope 2, the id stays and no second lesson
    // appears in the cache.
    void thisAndFollowingFromTheFirstOccurrenceIsTheWholeSeries()
    {
        openSeries(lessonDetailChangesFirstMonday);
        const auto reply = TestEnv::await(logic->updateLessonV2(Scope::current_after));
        QVERIFY(reply && reply->result == true);
        const QJsonObject body = f->service->lastBody(LessonChangeApi::updatePath);
        QCOMPARE(body.value(u"scope"_s).toInt(), 2);
        // The two fields must be absent altogether; contains() would also catch them being sent as
        // null.
        QVERIFY(!body.contains(u"originLessonRecurrenceRule"_s));
        QVERIFY(!body.contains(u"originLessonRecurrenceEndDate"_s));
        QCOMPARE(logic->curLesson()->id, seriesId);
        QCOMPARE(cachedSeries->recurrenceRule, lessonDetailChangesMondays);
        QCOMPARE(f->cache->lessons().size(), 1);
    }

    // The rule's frequency is not a valid one, so no ending can be worked out for the old series.
    // The logic shows its message, returns an empty reply and sends nothing.
    void aSeriesRuleThatCannotEndIsRefusedBeforeSending()
    {
        openSeries(lessonDetailChangesThirdMonday, u"FREQ=SOMETIMES"_s);
        QVERIFY(!TestEnv::await(logic->updateLessonV2(Scope::current_after)));
        QCOMPARE(f->overlay->errors(), QStringList{u"循环规则生成失败!请检查时间安排是否正确"_s});
        QCOMPARE(f->service->countOf(LessonChangeApi::updatePath), 0);
    }

    // The two rows fail in different ways. A result of false is a proper reply and shows no error,
    // while a 500 gives no reply at all and shows the server's own message.
    void aRefusedOrFailedChangeLeavesEverythingAsItWas_data()
    {
        QTest::addColumn<TestService::Reply>("answer");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("result false") << TestService::envelope(QJsonObject{{u"result"_s, false}}) << QStringList();
        QTest::newRow("server error") << TestService::failure(500, u"服务器错误"_s) << QStringList{u"服务器错误"_s};
    }
    void aRefusedOrFailedChangeLeavesEverythingAsItWas()
    {
        QFETCH(TestService::Reply, answer);
        QFETCH(QStringList, errors);
        openSeries(lessonDetailChangesThirdMonday);
        f->service->script(LessonChangeApi::updatePath, answer);
        const auto reply = TestEnv::await(logic->updateLessonV2(Scope::current));
        // An empty error list identifies the refused row, where a reply does arrive. Only the
        // failed row ends without one.
        QCOMPARE(reply.has_value(), errors.isEmpty());
        QCOMPARE(f->overlay->errors(), errors);
        QCOMPARE(logic->curLesson()->id, seriesId);
        // The exception dates are optional, so a list that was never set and an empty list both
        // count as untouched.
        QVERIFY(!cachedSeries->exceptionDates || cachedSeries->exceptionDates->isEmpty());
        QCOMPARE(f->cache->lessons().size(), 1);
    }

    // The words in "change" choose the edits. "sent" lists the keys in alphabetical order, the
    // order in which QJsonObject keeps them. "reloads" tells whether the students are fetched
    // again, and "moves" whether the selected time follows the new start.
    void theEditPageSendsOnlyWhatChanged_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<bool>("reloads");
        QTest::addColumn<bool>("moves");
        // Saving without an edit still sends a request, with the id alone.
        QTest::newRow("single, nothing") << u"single"_s << QStringList{u"id"_s} << false << false;
        QTest::newRow("single, time and title")
            << u"single time title"_s << QStringList{u"endTime"_s, u"id"_s, u"startTime"_s, u"title"_s} << false << false;
        QTest::newRow("series, title") << u"series title"_s << QStringList{u"id"_s, u"title"_s} << true << false;
        // After a series is moved, the detail selects the series' new start, 6 May 11:00, and no
        // longer the 20 May occurrence it was opened at.
        QTest::newRow("series, time") << u"series time"_s << QStringList{u"endTime"_s, u"id"_s, u"startTime"_s}
                                      << true << true;
        QTest::newRow("series, rule and end")
            << u"series rule end"_s << QStringList{u"id"_s, u"recurrenceEndDate"_s, u"recurrenceRule"_s} << true << false;
    }
    void theEditPageSendsOnlyWhatChanged()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, sent);
        QFETCH(bool, reloads);
        QFETCH(bool, moves);
        const bool isSeries = change.startsWith(u"series"_s);
        QString id;
        if (isSeries)
            openSeries(lessonDetailChangesThirdMonday);
        else
            id = openSingle();
        if (isSeries)
            id = seriesId;
        // A copy, because the save changes the logic's current lesson and the old values are still
        // needed for the comparisons below.
        const NewLessonEntity before = *logic->curLesson();
        QDateTime start = before.startTime;
        QDateTime end = before.endTime;
        std::optional<QString> title = before.title;
        std::optional<QString> rule = before.recurrenceRule;
        const std::optional<QDateTime> until = QDateTime(QDate(2024, 6, 30), QTime(23, 59, 59));
        std::optional<QDateTime> ruleEnd = before.recurrenceEndData;
        // Start and end move by different amounts, so the length changes as well: the series'
        // 10:00 to 11:00 becomes 11:00 to 12:30.
        if (change.contains(u"time"_s)) {
            start = start.addSecs(3600);
            end = end.addSecs(5400);
        }
        if (change.contains(u"title"_s))
            title = u"新标题"_s;
        if (change.contains(u"rule"_s)) {
            // 15:59:59 UTC is 23:59:59 at UTC+8, the same moment there as the end date passed
            // beside the rule.
            rule = u"FREQ=WEEKLY;INTERVAL=1;BYDAY=MO;UNTIL=20240630T155959Z"_s;
            ruleEnd = until;
        }
        // Every value is passed, edited or not. It is the logic that compares them with the
        // current lesson and leaves the unchanged ones out of the body.
        QVERIFY(TestEnv::await(logic->updateLessonBaseInfo(start, end, title, before.color, rule, ruleEnd)));

        const QJsonObject body = f->service->lastBody(LessonChangeApi::updateFieldsPath);
        QCOMPARE(keysOf(body), sent);
        QCOMPARE(body.value(u"id"_s).toString(), id);
        QCOMPARE(f->service->countOf(LessonDetailLogic::memberStatePath), reloads ? 1 : 0);
        // A single lesson keeps the selected time it was opened with, even in the row that moves
        // its start by an hour; only the lesson's own startTime follows.
        QCOMPARE(logic->selectedDateTime(), moves ? start : isSeries ? lessonDetailChangesThirdMonday : before.startTime);
        QCOMPARE(logic->curLesson()->startTime, start);
        QCOMPARE(logic->curLesson()->title, title);
        const QJsonObject stored = *f->lessons->lesson(id);
        QCOMPARE(stored.value(u"startTime"_s).toInteger(), start.toMSecsSinceEpoch());
        QCOMPARE(stored.value(u"title"_s).toString(), title.value());
        const LessonRef inCache = cached(id);
        QCOMPARE(inCache->startTime, start);
        QCOMPARE(inCache->title, title);
        if (change.contains(u"rule"_s)) {
            QCOMPARE(logic->ruleText(), rule);
            QCOMPARE(logic->curLesson()->recurrenceEndData, until);
            QCOMPARE(inCache->recurrenceRule, rule);
            // The end is sent as recurrenceEndDate but stored as recurrenceEndData. These are two
            // separate keys, so a check has to use the spelling of the side it looks at.
            QCOMPARE(stored.value(u"recurrenceEndData"_s).toInteger(), until->toMSecsSinceEpoch());
        }
    }

    // Leaving a field out means "unchanged" in this request, so removing the end has to be said
    // outright. The series is added to the server only, which means the save also has to work when
    // the cache does not hold the lesson.
    void aSeriesEndTakenAwayIsClearedOnTheServer()
    {
        QJsonObject series = FakeLessonApi::series(lessonDetailChangesFirstMonday, 60, lessonDetailChangesMondays + u";UNTIL=20240630T155959Z"_s,
                                                   u"英语"_s, QDate(2024, 6, 30));
        seriesId = f->add(series);
        open(seriesId, lessonDetailChangesThirdMonday);
        // Makes sure there was an end to begin with; without it the checks for a cleared end would
        // prove nothing.
        QVERIFY(logic->curLesson()->recurrenceEndData);
        QVERIFY(TestEnv::await(logic->updateLessonBaseInfo(lessonDetailChangesFirstMonday, lessonDetailChangesFirstMonday.addSecs(3600), u"英语"_s,
                                                           logic->curLesson()->color, lessonDetailChangesMondays, std::nullopt)));
        const QJsonObject body = f->service->lastBody(LessonChangeApi::updateFieldsPath);
        // A missing key reads as undefined, for which isNull() is false. This line therefore
        // proves that the key was sent, with null as its value.
        QVERIFY(body.value(u"recurrenceEndDate"_s).isNull());
        QCOMPARE(body.value(u"recurrenceRule"_s).toString(), lessonDetailChangesMondays);
        QVERIFY(!f->lessons->lesson(seriesId)->contains(u"recurrenceEndData"_s));
        QVERIFY(!logic->curLesson()->recurrenceEndData);
    }

    // The service answers the save with a plain false. The new times and title must not show up in
    // the detail or the cache, so the logic may apply them only after a yes.
    void aRefusedSaveChangesNothingHere()
    {
        const QString id = openSingle();
        f->service->script(LessonChangeApi::updateFieldsPath, TestService::envelope(false));
        const NewLessonEntity before = *logic->curLesson();
        QVERIFY(!TestEnv::await(logic->updateLessonBaseInfo(before.startTime.addSecs(3600), before.endTime.addSecs(3600),
                                                            u"新"_s, before.color, std::nullopt, std::nullopt)));
        QCOMPARE(logic->curLesson()->startTime, before.startTime);
        QCOMPARE(logic->curLesson()->title, before.title);
        QCOMPARE(cached(id)->startTime, before.startTime);
    }

    // An occurrence has no record of its own to colour. One request excludes 20 May from the
    // series and creates a lesson for that date with the new colour, and the detail then shows
    // that lesson.
    void anOccurrencesColourChangesOnlyThatOccurrence()
    {
        openSeries(lessonDetailChangesThirdMonday);
        QSignalSpy refreshes(logic.get(), &LessonDetailLogic::refreshRequested);
        const QColor red = QColor::fromRgba(0xFFD20100);
        TestEnv::await(logic->modifyLessonColor(red));

        const QJsonObject body = f->service->lastBody(LessonChangeApi::exceptAndCreatePath);
        QCOMPARE(body.value(u"recurrentLessonId"_s).toString(), seriesId);
        QCOMPARE(body.value(u"needExceptDatetime"_s).toInteger(), lessonDetailChangesThirdMonday.toMSecsSinceEpoch());
        const QJsonObject sent = body.value(u"newLesson"_s).toObject();
        // 0xFFD20100 is 4291952896, more than a signed 32-bit int holds, so colours are read with
        // toInteger() and compared as qint64.
        QCOMPARE(sent.value(u"color"_s).toInteger(), qint64(0xFFD20100));
        QCOMPARE(sent.value(u"startTime"_s).toInteger(), lessonDetailChangesThirdMonday.toMSecsSinceEpoch());
        // The new lesson takes its length from the series: 60 minutes from 20 May 10:00 end at
        // 11:00 that day.
        QCOMPARE(sent.value(u"endTime"_s).toInteger(), lessonDetailChangesThirdMonday.addSecs(3600).toMSecsSinceEpoch());
        QCOMPARE(sent.value(u"recurrenceId"_s).toString(), seriesId);

        QVERIFY(logic->curLesson()->isChangedOccurrenceLesson());
        QCOMPARE(logic->curLesson()->color.rgba(), red.rgba());
        QCOMPARE(logic->selectedDateTime(), lessonDetailChangesThirdMonday);
        QCOMPARE(logic->memberStates()->size(), 2);
        QCOMPARE(refreshes.size(), 1);
        // The series keeps its colour, on the server and in the timetable.
        QCOMPARE(cachedSeries->color.rgba(), NewLessonEntity::defaultColor);
        QCOMPARE(f->lessons->lesson(seriesId)->value(u"color"_s).toInteger(), qint64(NewLessonEntity::defaultColor));
        QCOMPARE(cachedSeries->exceptionDates, QList<QDateTime>{lessonDetailChangesThirdMonday});
        QCOMPARE(cached(logic->curLesson()->id.value())->color.rgba(), red.rgba());
    }

    // A single lesson is its own record, so its colour goes through the ordinary field update with
    // just the id and the colour, and the id stays the same.
    void aSingleLessonsColourIsSavedInPlace()
    {
        const QString id = openSingle();
        const QColor red = QColor::fromRgba(0xFFD20100);
        TestEnv::await(logic->modifyLessonColor(red));
        QCOMPARE(f->service->lastBody(LessonChangeApi::updateFieldsPath),
                 (QJsonObject{{u"id"_s, id}, {u"color"_s, qint64(0xFFD20100)}}));
        QCOMPARE(logic->curLesson()->color.rgba(), red.rgba());
        QCOMPARE(cached(id)->color.rgba(), red.rgba());
        QCOMPARE(f->lessons->lesson(id)->value(u"color"_s).toInteger(), qint64(0xFFD20100));
    }

    // The caller supplies both halves here: the rule and end date that close the old series, and a
    // complete new series that starts half an hour later, at 20 May 10:30.
    void theFollowingOccurrencesBecomeANewSeries()
    {
        openSeries(lessonDetailChangesThirdMonday);
        // The expected text comes from the shared rule helper, given the series' first start and
        // end and the chosen occurrence. The logic must produce the same text from its own state.
        const QString oldRule = RecurrenceRuleUtils::ruleEndingBefore(lessonDetailChangesMondays, lessonDetailChangesFirstMonday, lessonDetailChangesFirstMonday.addSecs(3600),
                                                                      lessonDetailChangesThirdMonday);
        QCOMPARE(logic->seriesRuleEndingBeforeOccurrence(), oldRule);
        const QDateTime newStart = lessonDetailChangesThirdMonday.addSecs(1800);
        NewLessonEntity newSeries;
        newSeries.startTime = newStart;
        newSeries.endTime = newStart.addSecs(3600);
        newSeries.title = u"英语二"_s;
        newSeries.recurrenceRule = lessonDetailChangesMondays + u";COUNT=8"_s;
        const QDateTime oldEnd = lessonDetailChangesThirdMonday.addDays(-1);
        QVERIFY(TestEnv::await(logic->updateLoopLessonTodayAfter(newStart, oldRule, oldEnd, newSeries)));
        // At once, without a reload, the detail repeats as the new part does.
        QCOMPARE(logic->getLessonRecurrentRuleStr(), RecurrenceRuleUtils::getRecurrenceRuleByStr(*newSeries.recurrenceRule));
        // Equality alone would also hold if both texts had lost the count, so the eight lessons
        // are looked for by themselves.
        QVERIFY(logic->getLessonRecurrentRuleStr().contains(L()->recSummaryCount(8)));

        const QJsonObject body = f->service->lastBody(LessonChangeApi::splitSeriesPath);
        QCOMPARE(keysOf(body), (QStringList{u"lesson"_s, u"recurrenceEndDate"_s, u"updateLessonLessonId"_s,
                                            u"updateLessonRule"_s}));
        QCOMPARE(body.value(u"updateLessonLessonId"_s).toString(), seriesId);
        QCOMPARE(body.value(u"recurrenceEndDate"_s).toInteger(), oldEnd.toMSecsSinceEpoch());
        QCOMPARE(body.value(u"lesson"_s).toObject().value(u"title"_s).toString(), u"英语二"_s);

        const QString newId = logic->curLesson()->id.value();
        QVERIFY(newId != seriesId);
        QCOMPARE(logic->selectedDateTime(), newStart);
        QCOMPARE(logic->memberStates()->size(), 2);
        QCOMPARE(logic->memberStates()->first().lessonId, newId);
        QCOMPARE(cachedSeries->recurrenceRule, oldRule);
        QCOMPARE(cached(newId)->title, u"英语二"_s);
        QCOMPARE(f->lessons->lesson(seriesId)->value(u"recurrenceRule"_s).toString(), oldRule);
        QCOMPARE(f->lessons->lesson(seriesId)->value(u"recurrenceEndData"_s).toInteger(), oldEnd.toMSecsSinceEpoch());

        // A reply without the new id saves nothing here.
        f->service->script(LessonChangeApi::splitSeriesPath, TestService::envelope(QJsonObject()));
        QVERIFY(!TestEnv::await(logic->updateLoopLessonTodayAfter(newStart, oldRule, oldEnd, newSeries)));
        // The second call started from the new series, so that is the id which has to survive it.
        QCOMPARE(logic->curLesson()->id, newId);
    }

    // A note needs a lesson with an id of its own. A single lesson already has one and sends
    // nothing; an occurrence is split off on the first call, and the second call finds it already
    // done and returns the same id.
    void aNoteGetsTheOccurrencesOwnLessonOnce()
    {
        const QString single = openSingle();
        QCOMPARE(TestEnv::await(logic->prepareCurrentOccurrenceForNote()), single);
        QVERIFY(f->service->requests().isEmpty());

        openSeries(lessonDetailChangesThirdMonday);
        const auto id = TestEnv::await(logic->prepareCurrentOccurrenceForNote());
        QVERIFY(id && *id != seriesId);
        QCOMPARE(f->service->countOf(LessonChangeApi::exceptAndCreatePath), 1);
        // This request runs without the loading overlay, unlike the tag change above, which shows
        // it once.
        QCOMPARE(f->overlay->loadings(), 0);
        QCOMPARE(TestEnv::await(logic->prepareCurrentOccurrenceForNote()), id);
        QCOMPARE(f->service->countOf(LessonChangeApi::exceptAndCreatePath), 1);

        // Scripted before the series is opened. Loading does not use this path, so the failure is
        // still waiting when the note asks for its lesson.
        f->service->script(LessonChangeApi::exceptAndCreatePath, TestService::failure(500, u"服务器错误"_s));
        openSeries(lessonDetailChangesThirdMonday.addDays(7));
        QVERIFY(!TestEnv::await(logic->prepareCurrentOccurrenceForNote()));
        QCOMPARE(logic->curLesson()->id, seriesId);
    }
};

// The class is declared in a .cpp file, so its moc output has to be included below under this
// file's name; renaming the file means changing that include too.
KESTROVA_TEST_MAIN(TestLessonDetailChanges)
#include "tst_lesson_detail_changes.moc"
