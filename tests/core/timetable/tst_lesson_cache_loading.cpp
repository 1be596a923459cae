// The lesson cache filling itself by date range over the loopback service.
#include "test_registry.h"
#include "../http/console_capture.h"
#include "core/l10n/app_localizations.h"
#include "lesson_cache_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>

using TestEnv::await;

namespace {
// The first range in most tests is the week from this day, and further ranges are counted from it
// in whole weeks.
const QDate monday(2025, 5, 5);

// Text that is no JSON object, the empty text included, gives an empty object. The first step of
// the range test relies on that.
QJsonObject cacheLoadingJson(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

// Fixes the id by hand, so that a scripted reply can name a lesson the cache already has, or
// repeat one within the same reply.
QJsonObject lessonJson(const QString &id, const QDateTime &start, const QString &title,
                       const QString &lessonCacheLoadingRule = {})
{
    QJsonObject lesson = FakeLessonApi::single(start, 60, title);
    lesson.insert(QStringLiteral("id"), id);
    if (!lessonCacheLoadingRule.isEmpty())
        lesson.insert(QStringLiteral("recurrenceRule"), lessonCacheLoadingRule);
    return lesson;
}

// The service keeps such a reply back until releaseHeld, which lets a test act while the request
// is still under way.
TestService::Reply held(const QJsonObject &data)
{
    TestService::Reply reply = TestService::envelope(data);
    reply.hold = true;
    return reply;
}
} // namespace

// Most tests follow one path: lessons are put into the fake API or a reply is scripted, a range is
// shown, and then the requests sent, the changes announced and the state of the cache are
// compared. The first range goes to firstLoadPath and later ones to rangeLoadPath, so a test of
// range loading has to show a first week before its own.
class TestLessonCacheLoading : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { f = std::make_unique<LessonCacheFixture>(); }
    // Needed although init replaces the pointer: the assignment there builds the new fixture
    // before it destroys the old one, whose destructor would then clear the services the new one
    // has just registered.
    void cleanup() { f.reset(); }

    void rangesAskOnlyForWhatIsMissing()
    {
        struct Step {
            QDate first, last;
            // Null and empty differ here. The first step's "" is empty but not null and stands for
            // a request without extra fields; {} is null and stands for no request.
            QByteArray body; // empty: nothing is asked
        };
        const QList<Step> steps{
            // The first range after a clear brings the series too.
            {monday, monday.addDays(6), ""},
            {monday.addDays(7), monday.addDays(13), R"({"isLoadRecurrenceLesson":0})"},
            {monday.addDays(-7), monday.addDays(-1), R"({"isLoadRecurrenceLesson":1})"},
            {monday.addDays(-14), monday.addDays(-8), R"({"isLoadRecurrenceLesson":1})"},
            {monday.addDays(1), monday.addDays(5), {}},
            // Covered only by two adjacent ranges: asked again.
            {monday.addDays(4), monday.addDays(9), R"({"isLoadRecurrenceLesson":0})"},
        };
        // Follows the earliest day asked for so far, the same edge that
        // firstLoadLessonStartDateTime reports at the end.
        QDate windowStart = monday;
        for (const Step &step : steps) {
            const qsizetype before = f->loads().size();
            QVERIFY(f->show(step.first, step.last));
            const QList<TestService::Request> sent = f->loads().mid(before);
            if (step.body.isNull()) {
                QVERIFY(sent.isEmpty());
                // A range already covered is still answered, with an empty add; show, like the
                // calendar, waits for some answer.
                QCOMPARE(f->changes.last().action, QStringLiteral("add"));
                QVERIFY(f->changes.last().lessons.isEmpty());
                continue;
            }
            QCOMPARE(sent.size(), 1);
            QJsonObject expected = cacheLoadingJson(step.body);
            expected.insert(QStringLiteral("startTime"), msOf(step.first));
            // The last day counts in full, up to 23:59:59.
            expected.insert(QStringLiteral("endTime"), msOf(step.last, QTime(23, 59, 59)));
            // When a range reaches further back, series are asked for just the new stretch. The
            // third step starts on 28 April and sends 28 April to 5 May; the fourth sends 21 April
            // to 28 April.
            if (step.first < windowStart) {
                expected.insert(QStringLiteral("recurrenceStartDateTime"), msOf(step.first));
                expected.insert(QStringLiteral("recurrenceEndDateTime"), msOf(windowStart));
                windowStart = step.first;
            }
            QCOMPARE(sent.first().path, step.body.isEmpty() ? NewLessonDateSource::firstLoadPath
                                                            : NewLessonDateSource::rangeLoadPath);
            // Comparing the whole body also shows what is absent: no scheduleId is sent while none
            // has been chosen.
            QCOMPARE(sent.first().json().toObject(), expected);
        }
        QCOMPARE(f->cache->firstLoadLessonStartDateTime(), monday.addDays(-14).startOfDay());
    }

    void everyLoadReadsTheChosenSchedule()
    {
        const QString evening = f->api->addSchedule(QStringLiteral("晚班"));
        f->api->addLesson(f->api->defaultScheduleId(),
                          FakeLessonApi::single(QDateTime(monday, QTime(9, 0)), 60, QStringLiteral("默认")));
        f->api->addLesson(evening, FakeLessonApi::single(QDateTime(monday, QTime(19, 0)), 60, QStringLiteral("晚一")));
        f->api->addLesson(evening, FakeLessonApi::single(QDateTime(monday.addDays(8), QTime(19, 0)), 60, QStringLiteral("晚二")));
        // The lesson of the default schedule is there as a contrast and must not appear. The two
        // evening lessons lie in different weeks, so one comes with the first load and the other
        // with a range load.
        f->cache->setScheduleId(evening);
        QVERIFY(f->show(monday, monday.addDays(6)));
        QVERIFY(f->show(monday.addDays(7), monday.addDays(13)));
        for (const TestService::Request &request : f->loads())
            QCOMPARE(request.json().toObject().value(u"scheduleId").toString(), evening);
        QCOMPARE(f->titles(), (QStringList{QStringLiteral("晚一"), QStringLiteral("晚二")}));
    }

    void firstLoadMergesSeriesExclusionsAndLessons()
    {
        const QString id = f->api->defaultScheduleId();
        const QString series = f->api->addLesson(id, FakeLessonApi::series(
            QDateTime(QDate(2025, 4, 1), QTime(18, 0)), 60, QStringLiteral("FREQ=WEEKLY;BYDAY=TU"), QStringLiteral("口语")));
        // Takes out Tuesday 6 May, while the changed occurrence below stands on Thursday of the
        // same week.
        f->api->exclude(series, QDateTime(monday.addDays(1), QTime(18, 0)));
        f->api->addLesson(id, FakeLessonApi::changedOccurrence(series, QDateTime(monday.addDays(3), QTime(18, 0)), 60, QStringLiteral("口语（改）")));
        f->api->addLesson(id, FakeLessonApi::single(QDateTime(monday, QTime(10, 0)), 90, QStringLiteral("钢琴")));
        // Ended before the first range: it comes when the calendar scrolls back to March.
        const QString ended = f->api->addLesson(id, FakeLessonApi::series(
            QDateTime(QDate(2025, 3, 3), QTime(8, 0)), 60, QStringLiteral("FREQ=DAILY"), QStringLiteral("晨读"), QDate(2025, 3, 20)));

        QVERIFY(f->show(monday, monday.addDays(6)));
        QCOMPARE(f->refreshHome, 1);
        QCOMPARE(f->changes.last().action, QStringLiteral("reset"));
        QCOMPARE(f->changes.last().lessons, f->cache->lessons());
        // The series comes first although the piano lesson is on Monday: the list follows the
        // order of merging, not of time.
        QCOMPARE(f->titles(), (QStringList{QStringLiteral("口语"), QStringLiteral("口语（改）"), QStringLiteral("钢琴")}));
        const LessonRef weekly = f->cache->getRecurrenceLessonById(series);
        QVERIFY(weekly);
        // The list and the lookup by id share one record, so an exclusion entered through one is
        // seen through the other.
        QCOMPARE(weekly, f->cache->lessons().first());
        QCOMPARE(*weekly->exceptionDates, QList<QDateTime>{QDateTime(monday.addDays(1), QTime(18, 0))});
        QVERIFY(!f->cache->needFirstLoad());

        // The calendar sees the week without the excluded Tuesday.
        QStringList shown;
        for (const Appointment &a : f->cache->visibleAppointments(monday, monday.addDays(6)))
            shown << a.subject + a.start.toString(QStringLiteral(" ddd HH:mm"));
        // Unlike the list, the visible appointments are in order of time.
        QCOMPARE(shown, (QStringList{QStringLiteral("钢琴 Mon 10:00"), QStringLiteral("口语（改） Thu 18:00")}));

        // This week lies before the first range, so the request also asks for series of the
        // earlier stretch and brings the one that ended on 20 March.
        QVERIFY(f->show(QDate(2025, 3, 17), QDate(2025, 3, 23)));
        QVERIFY(f->cache->getRecurrenceLessonById(ended));
        QCOMPARE(f->changes.last().action, QStringLiteral("add"));
        // The weekly series is already known and is not told again.
        QCOMPARE(f->changes.last().lessons.size(), 1);
    }

    void rangeRepliesAddOnlyWhatIsNew()
    {
        const QString id = f->api->defaultScheduleId();
        const QString series = f->api->addLesson(id, FakeLessonApi::series(
            QDateTime(QDate(2025, 4, 1), QTime(18, 0)), 60, QStringLiteral("FREQ=WEEKLY;BYDAY=TU"), QStringLiteral("口语")));
        f->api->addLesson(id, lessonJson(QStringLiteral("L1"), QDateTime(monday, QTime(10, 0)), QStringLiteral("钢琴")));
        QVERIFY(f->show(monday, monday.addDays(6)));
        // Kept to check later that the reply does not put a new record in its place.
        const LessonRef piano = f->cache->lessons().last();

        const QDateTime excluded(monday.addDays(8), QTime(18, 0));
        // Both lessons in the reply are called L1. The one at the known start is dropped, and the
        // one a week later is added, so a lesson is told apart by id and start together. Of the
        // exclusions, one names an unknown series and one has no dates; neither may disturb the
        // third, which counts.
        f->service->script(NewLessonDateSource::rangeLoadPath, TestService::envelope(cacheLoadingJson(R"({
            "lessons": [
                )" + QJsonDocument(lessonJson(QStringLiteral("L1"), QDateTime(monday, QTime(10, 0)), QStringLiteral("钢琴重复"))).toJson() + R"(,
                )" + QJsonDocument(lessonJson(QStringLiteral("L1"), QDateTime(monday.addDays(7), QTime(10, 0)), QStringLiteral("钢琴下周"))).toJson() + R"(
            ],
            "exceptDatetime": [
                {"lessonId": "unknown", "datetimes": ["1746500000000"]},
                {"lessonId": ")" + series.toUtf8() + R"(", "datetimes": []},
                {"lessonId": ")" + series.toUtf8() + R"(", "datetimes": [")" + QByteArray::number(excluded.toMSecsSinceEpoch()) + R"("]}
            ]})")));
        const qsizetype before = f->changes.size();
        QVERIFY(f->show(monday.addDays(7), monday.addDays(13)));
        QTRY_COMPARE(f->changes.size(), before + 1);
        QCOMPARE(f->titles(), (QStringList{QStringLiteral("口语"), QStringLiteral("钢琴"), QStringLiteral("钢琴下周")}));
        // The handle is the same as before and the title is still the first one: a repeated lesson
        // does not overwrite the cached record.
        QCOMPARE(f->cache->lessons().at(1), piano);
        // One notification: the new lesson, and the series whose exclusions changed.
        QCOMPARE(f->changes.at(before).action, QStringLiteral("reset"));
        QCOMPARE(f->changes.at(before).lessons,
                 (QList<LessonRef>{f->cache->lessons().last(), f->cache->getRecurrenceLessonById(series)}));
        QCOMPARE(*f->cache->getRecurrenceLessonById(series)->exceptionDates, QList<QDateTime>{excluded});
    }

    // A range's lessons, read and made into records on a worker thread, are told once, in the
    // order of their starts, each once: a lesson given twice, and a new series excluded in the
    // same reply (told as it is now, with its exclusion, and only so).
    void aRangeIsToldOnceInTheOrderOfItsStarts_data()
    {
        QTest::addColumn<bool>("withSeries");
        QTest::newRow("new lessons") << false;
        QTest::newRow("and a new series excluded") << true;
    }
    void aRangeIsToldOnceInTheOrderOfItsStarts()
    {
        QFETCH(bool, withSeries);
        QVERIFY(f->show(monday, monday.addDays(6)));
        const QDate week = monday.addDays(7);
        const QDateTime excluded(week.addDays(2), QTime(18, 0));
        // Given out of order, and with M twice at the same start, so both the sorting and the
        // dropping of repeats are put to work.
        QJsonArray lessons{lessonJson(QStringLiteral("W"), QDateTime(week.addDays(2), QTime(9, 0)), QStringLiteral("周三")),
                           lessonJson(QStringLiteral("M"), QDateTime(week, QTime(9, 0)), QStringLiteral("周一")),
                           lessonJson(QStringLiteral("T"), QDateTime(week.addDays(1), QTime(9, 0)), QStringLiteral("周二")),
                           lessonJson(QStringLiteral("M"), QDateTime(week, QTime(9, 0)), QStringLiteral("周一再给"))};
        QJsonArray exclusions;
        if (withSeries) {
            // The series and the exclusion for its Wednesday arrive in the same reply, so the
            // exclusion has to find a series that was not cached before.
            lessons.append(lessonJson(QStringLiteral("S"), QDateTime(week, QTime(18, 0)), QStringLiteral("每天"),
                                      QStringLiteral("FREQ=DAILY")));
            exclusions.append(QJsonObject{{QStringLiteral("lessonId"), QStringLiteral("S")},
                                          {QStringLiteral("datetimes"), QJsonArray{QString::number(excluded.toMSecsSinceEpoch())}}});
        }
        f->service->script(NewLessonDateSource::rangeLoadPath,
                           TestService::envelope(QJsonObject{{QStringLiteral("lessons"), lessons},
                                                             {QStringLiteral("exceptDatetime"), exclusions}}));
        const qsizetype before = f->changes.size();
        QVERIFY(f->show(week, week.addDays(6)));
        // show returns at the first change, so this checks that the one reply was not split into
        // several by then.
        QCOMPARE(f->changes.size(), before + 1);
        const LessonCacheFixture::Change told = f->changes.at(before);
        QStringList titles;
        for (const LessonRef &lesson : told.lessons)
            titles << lesson->title.value_or(QString());
        // An exclusion alters a series, which calls for a reset; new lessons alone need just an
        // add.
        QCOMPARE(told.action, withSeries ? QStringLiteral("reset") : QStringLiteral("add"));
        QStringList expected{QStringLiteral("周一"), QStringLiteral("周二"), QStringLiteral("周三")};
        // The series starts on Monday at 18:00, before Tuesday's lesson, yet is told last: changed
        // series follow the new lessons and are not sorted in among them.
        if (withSeries)
            expected << QStringLiteral("每天");
        QCOMPARE(titles, expected);
        // The cache keeps the reply's order; each told lesson is the cache's own record.
        QCOMPARE(f->titles().mid(f->titles().size() - expected.size()),
                 withSeries ? (QStringList{QStringLiteral("周三"), QStringLiteral("周一"), QStringLiteral("周二"), QStringLiteral("每天")})
                            : (QStringList{QStringLiteral("周三"), QStringLiteral("周一"), QStringLiteral("周二")}));
        for (const LessonRef &lesson : told.lessons)
            QVERIFY(f->cache->lessons().contains(lesson));
        if (withSeries) {
            QCOMPARE(*f->cache->getRecurrenceLessonById(QStringLiteral("S"))->exceptionDates, QList<QDateTime>{excluded});
            // On the excluded Wednesday the lesson at 9:00 is left alone; with the series still
            // occurring there would be two.
            QCOMPARE(f->cache->visibleAppointments(excluded.date(), excluded.date()).size(), 1);
        }
    }

    void signedOutAsksNothing()
    {
        // An empty token stands for being signed out.
        f->setToken(QString());
        QVERIFY(f->show(monday, monday.addDays(6)));
        QCOMPARE(f->changes.last().action, QStringLiteral("reset"));
        QVERIFY(f->changes.last().lessons.isEmpty());
        QVERIFY(f->loads().isEmpty());
        // The range must not be marked as loaded, or the same week would stay empty after a
        // sign-in.
        QVERIFY(f->cache->loadedRanges().isEmpty());
    }

    void failedFirstLoadIsShownAndRetried_data()
    {
        QTest::addColumn<QString>("msg");
        QTest::addColumn<QString>("shown");
        QTest::newRow("server's message") << QStringLiteral("服务繁忙") << QStringLiteral("服务繁忙");
        // With no text from the server the cache falls back to the localized general message.
        QTest::newRow("no message") << QString() << L()->commonLoadFailed();
    }
    void failedFirstLoadIsShownAndRetried()
    {
        QFETCH(QString, msg);
        QFETCH(QString, shown);
        f->api->addLesson(f->api->defaultScheduleId(),
                          FakeLessonApi::single(QDateTime(monday, QTime(9, 0)), 60, QStringLiteral("钢琴")));
        // The failure comes as HTTP 200 with a code of 500 in the body, so the status alone does
        // not reveal it. The scripted reply serves one request; the retry below reaches the fake
        // API.
        f->service->script(NewLessonDateSource::firstLoadPath,
                           TestService::raw(200, R"({"code":500,"msg":")" + msg.toUtf8() + R"("})",
                                            "application/json"));
        QVERIFY(f->show(monday, monday.addDays(6)));
        // Said by the timetable's error view alone, never by a toast over it as well.
        QCOMPARE(f->cache->loadError(), std::optional<QString>(shown));
        QVERIFY(f->overlay->errors().isEmpty());
        // The home page is told to refresh after a failed first load too.
        QCOMPARE(f->refreshHome, 1);
        // Nothing was marked as loaded, so showing the same week again sends a first load and not
        // a range load.
        QVERIFY(f->cache->needFirstLoad());
        QVERIFY(f->cache->loadedRanges().isEmpty());

        QVERIFY(f->show(monday, monday.addDays(6)));
        QCOMPARE(f->loads().size(), 2);
        QCOMPARE(f->loads().last().path, NewLessonDateSource::firstLoadPath);
        QCOMPARE(f->titles(), QStringList{QStringLiteral("钢琴")});
        QVERIFY(!f->cache->needFirstLoad());
    }

    void failedRangeLoadEndsTheSpinnerAndIsRetried()
    {
        QVERIFY(f->show(monday, monday.addDays(6)));
        f->service->script(NewLessonDateSource::rangeLoadPath, TestService::failure(500, QStringLiteral("忙")));
        ConsoleCapture console;
        // A failed range is still answered with an empty add, without which the calendar would go
        // on waiting.
        QVERIFY(f->show(monday.addDays(-7), monday.addDays(-1)));
        QCOMPARE(f->changes.last().action, QStringLiteral("add"));
        QVERIFY(f->changes.last().lessons.isEmpty());
        QVERIFY(console.any(QStringLiteral("[NewLessonDateSource] loadNormalLesson error: ")));
        QVERIFY(!f->cache->isLoaded(monday.addDays(-7).startOfDay(), monday.addDays(-7).startOfDay()));
        // The edge has to stay at the first range. Had it moved to 28 April, the retry would no
        // longer ask for the series of that earlier week.
        QCOMPARE(f->cache->firstLoadLessonStartDateTime(), monday.startOfDay());

        // Kept for the timetable's error view until a load succeeds, and no toast besides.
        QCOMPARE(f->cache->loadError(), std::optional<QString>(QStringLiteral("忙")));
        QVERIFY(f->overlay->errors().isEmpty());

        QVERIFY(f->show(monday.addDays(-7), monday.addDays(-1)));
        const QList<TestService::Request> sent = f->loads();
        // The first load, the failed range and its repeat. The last two bodies are equal, so the
        // repeat asks for lessons and series alike.
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent.at(2).json(), sent.at(1).json());
        // A load that succeeds clears the kept error.
        QVERIFY(!f->cache->loadError());
    }

    // One lesson that cannot be read is left out of its reply; the rest of the reply shows.
    void anUnreadableLessonIsLeftOutAlone_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("byRange");
        // Values of the wrong kind for their field: texts and a fraction as color, and a null
        // among the dates.
        const QList<QPair<QString, QJsonValue>> bad{
            {QStringLiteral("color"), QStringLiteral("#ff0000")},
            {QStringLiteral("color"), QStringLiteral("abc")},
            {QStringLiteral("color"), 4278297071.5},
            {QStringLiteral("exceptionDates"), QJsonArray{QJsonValue::Null}},
        };
        for (const bool byRange : {false, true})
            for (const auto &[key, value] : bad)
                QTest::addRow("%s %s %s", byRange ? "range" : "first", qPrintable(key),
                              qPrintable(JsonRead::describe(value)))
                    << key << value << byRange;
    }
    void anUnreadableLessonIsLeftOutAlone()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(bool, byRange);
        const QDate week = byRange ? monday.addDays(7) : monday;
        // Without a first load this week would itself become the first load, and the range path
        // would go untested.
        if (byRange)
            QVERIFY(f->show(monday, monday.addDays(6)));
        QJsonObject bad = FakeLessonApi::single(QDateTime(week, QTime(8, 0)), 60, QStringLiteral("数学"));
        bad.insert(key, value);
        const QString schedule = f->api->defaultScheduleId();
        f->api->addLesson(schedule, bad);
        f->api->addLesson(schedule, FakeLessonApi::single(QDateTime(week, QTime(9, 0)), 60, QStringLiteral("钢琴")));
        ConsoleCapture console;
        QVERIFY(f->show(week, week.addDays(6)));
        QCOMPARE(f->titles(), QStringList{QStringLiteral("钢琴")});
        // The range counts as loaded despite the lesson left out, so it is not asked for again
        // just because of that one.
        QVERIFY(f->cache->isLoaded(week.startOfDay(), QDateTime(week.addDays(6), QTime(23, 59, 59))));
        QVERIFY(!f->cache->loadError());
        QVERIFY(f->overlay->errors().isEmpty());
        QVERIFY(console.any(QStringLiteral("NewLessonEntity left out of its list")));
    }

    // A reply that cannot be read at all is a failed load: shown, and asked again next time.
    void anUnreadableReplyIsNotMarkedLoaded_data()
    {
        QTest::addColumn<bool>("byRange");
        QTest::newRow("first load") << false;
        QTest::newRow("range") << true;
    }
    void anUnreadableReplyIsNotMarkedLoaded()
    {
        QFETCH(bool, byRange);
        const QDate week = byRange ? monday.addDays(7) : monday;
        if (byRange)
            QVERIFY(f->show(monday, monday.addDays(6)));
        f->api->addLesson(f->api->defaultScheduleId(),
                          FakeLessonApi::single(QDateTime(week, QTime(9, 0)), 60, QStringLiteral("钢琴")));
        // Both keys hold a text where a list belongs, so one body fits both paths: lessons for the
        // range load and loopLessonList for the first load.
        const QJsonObject unreadable{{QStringLiteral("lessons"), QStringLiteral("none")},
                                     {QStringLiteral("loopLessonList"), QStringLiteral("none")}};
        f->service->script(byRange ? NewLessonDateSource::rangeLoadPath : NewLessonDateSource::firstLoadPath,
                           TestService::envelope(unreadable));
        QVERIFY(f->show(week, week.addDays(6)));
        QVERIFY(f->cache->loadError());
        QVERIFY(!f->cache->isLoaded(week.startOfDay(), week.startOfDay()));
        // A failed range leaves the earlier first load valid; a failed first load has to be done
        // over.
        QCOMPARE(f->cache->needFirstLoad(), !byRange);
        QVERIFY(f->titles().isEmpty());

        // The scripted reply is used up, so the same range now gets the fake API's real answer.
        QVERIFY(f->show(week, week.addDays(6)));
        QCOMPARE(f->titles(), QStringList{QStringLiteral("钢琴")});
        QVERIFY(!f->cache->loadError());
    }

    // A deleted occurrence stays on the server as a record with states 4: it never shows, and
    // its start stays out of the series even when no exclusion comes with it.
    void aDeletedOccurrenceNeverComesBack_data()
    {
        QTest::addColumn<bool>("byRange");
        QTest::newRow("first load") << false;
        QTest::newRow("range") << true;
    }
    void aDeletedOccurrenceNeverComesBack()
    {
        QFETCH(bool, byRange);
        const QString schedule = f->api->defaultScheduleId();
        const QDateTime first(monday, QTime(10, 0));
        const QString series = f->api->addLesson(
            schedule, FakeLessonApi::series(first, 60, QStringLiteral("FREQ=WEEKLY;BYDAY=MO"), QStringLiteral("英语")));
        // The third Monday of the series, 19 May.
        const QDateTime deleted = first.addDays(14);
        // Given the title of the series, so that a deleted record that did show would appear as a
        // second entry in the list.
        QJsonObject gone = FakeLessonApi::changedOccurrence(series, deleted, 60, QStringLiteral("英语"));
        gone.insert(QStringLiteral("states"), 4);
        f->api->addLesson(schedule, gone);
        const QDate week = deleted.date();
        // In the other row the week of the deleted occurrence is itself the first load.
        if (byRange)
            QVERIFY(f->show(monday, monday.addDays(6)));
        QVERIFY(f->show(week, week.addDays(6)));
        QCOMPARE(f->titles(), QStringList{QStringLiteral("英语")});
        QVERIFY(f->cache->visibleAppointments(week, week).isEmpty());
        // A week later the series goes on: the deletion takes out one start, not the rest.
        QCOMPARE(f->cache->visibleAppointments(week.addDays(7), week.addDays(7)).size(), 1);
    }

    void statisticsLoadWaitsForTheFirstLoadAndPassesFailuresOn()
    {
        const QDateTime start = monday.startOfDay();
        const QDateTime end = monday.addDays(6).startOfDay();
        // Before a first load has succeeded the call finishes without sending anything.
        await(f->cache->loadLessonForStatistics(start, end));
        QVERIFY(f->loads().isEmpty());

        QVERIFY(f->show(monday.addDays(-7), monday.addDays(-1)));
        // Added after the first load, so it can reach the cache just through the statistics
        // request.
        f->api->addLesson(f->api->defaultScheduleId(),
                          FakeLessonApi::single(QDateTime(monday, QTime(9, 0)), 60, QStringLiteral("钢琴")));
        await(f->cache->loadLessonForStatistics(start, end));
        // The end is sent as given, 11 May at 00:00, and not stretched to the end of the day as
        // for the calendar's ranges.
        QCOMPARE(f->loads().last().json().toObject().value(u"endTime").toInteger(), end.toMSecsSinceEpoch());
        QCOMPARE(f->titles(), QStringList{QStringLiteral("钢琴")});

        f->service->script(NewLessonDateSource::rangeLoadPath, TestService::failure(500, QStringLiteral("忙")));
        bool raised = false;
        // Here the caller gets the failure as an exception. A range asked for by the calendar
        // keeps it in loadError instead.
        try {
            await(f->cache->loadLessonForStatistics(start.addDays(14), end.addDays(14)));
        } catch (const ApiException &failure) {
            raised = failure.msg() == QStringLiteral("忙");
        }
        QVERIFY(raised);
    }

    void laterRequestsJoinTheRunningFirstLoad()
    {
        f->service->script(NewLessonDateSource::firstLoadPath, held(cacheLoadingJson(R"({"normalLessonList":[]})")));
        f->cache->handleLoadMore(monday, monday.addDays(6));
        // The later calls must come while the first load is under way, so the test waits until the
        // service really holds its reply.
        QTRY_COMPARE(f->service->heldCount(), 1);
        f->cache->handleLoadMore(monday.addDays(7), monday.addDays(13));
        auto joined = f->cache->loadData();
        // Gives a request that should not be sent the time to arrive, as its absence cannot be
        // waited for.
        QTest::qWait(50);
        QCOMPARE(f->loads().size(), 1);
        f->service->releaseHeld();
        await(std::move(joined));
        // After the release the second week follows as a range load. loadData adds no request of
        // its own, because it joined the one already running.
        QTRY_COMPARE(f->loads().size(), 2);
        QCOMPARE(f->loads().at(1).path, NewLessonDateSource::rangeLoadPath);
        QCOMPARE(f->refreshHome, 1);
    }

    void clearDropsRepliesOfEarlierLoads()
    {
        const QString other = f->api->addSchedule(QStringLiteral("周末班"));
        f->api->addLesson(other, FakeLessonApi::single(QDateTime(monday, QTime(9, 0)), 60, QStringLiteral("周末")));
        // Switching schedule while the old one's first load runs ends with the new one only.
        f->service->script(NewLessonDateSource::firstLoadPath, held(cacheLoadingJson(R"({"normalLessonList":[)"
            + QJsonDocument(lessonJson(QStringLiteral("old"), QDateTime(monday, QTime(8, 0)), QStringLiteral("旧课表"))).toJson()
            + "]}")));
        // This reply stays held, so the old schedule's load is still unfinished when the schedule
        // changes.
        f->cache->handleLoadMore(monday, monday.addDays(6));
        QTRY_COMPARE(f->service->heldCount(), 1);
        f->cache->setScheduleId(other);
        // Asked for before the release, so the old reply arrives while the new load is already
        // wanted.
        auto refreshed = f->cache->refresh();
        f->service->releaseHeld();
        await(std::move(refreshed));
        QCOMPARE(f->titles(), QStringList{QStringLiteral("周末")});
        // One request for each schedule: the refresh sends its own and does not settle for the one
        // already running.
        QCOMPARE(f->service->countOf(NewLessonDateSource::firstLoadPath), 2);

        // A range reply that arrives after a sign-out's clear adds nothing.
        f->service->script(NewLessonDateSource::rangeLoadPath, held(cacheLoadingJson(R"({"lessons":[)"
            + QJsonDocument(lessonJson(QStringLiteral("late"), QDateTime(monday.addDays(7), QTime(8, 0)), QStringLiteral("迟到"))).toJson()
            + "]}")));
        f->cache->handleLoadMore(monday.addDays(7), monday.addDays(13));
        QTRY_COMPARE(f->service->heldCount(), 1);
        // The range load is still held when the cache is emptied. The count below is taken after
        // this call, since clearing lessons is itself announced.
        f->cache->clearData();
        const qsizetype before = f->changes.size();
        f->service->releaseHeld();
        // The late reply still ends in a notification, but its lesson is dropped and its range is
        // not marked as loaded.
        QTRY_COMPARE(f->changes.size(), before + 1);
        QVERIFY(f->cache->lessons().isEmpty());
        QVERIFY(f->cache->loadedRanges().isEmpty());
    }

    void loadingAgainWithoutClearKeepsOneCopy()
    {
        f->api->addLesson(f->api->defaultScheduleId(), FakeLessonApi::series(
            QDateTime(QDate(2025, 4, 1), QTime(18, 0)), 60, QStringLiteral("FREQ=WEEKLY;BYDAY=TU"), QStringLiteral("口语")));
        f->api->addLesson(f->api->defaultScheduleId(),
                          FakeLessonApi::single(QDateTime(monday, QTime(9, 0)), 60, QStringLiteral("钢琴")));
        QVERIFY(f->show(monday, monday.addDays(6)));
        const QList<LessonRef> first = f->cache->lessons();
        // Loads once more without a clear, so the reply repeats lessons the cache already holds.
        await(f->cache->loadData());
        // The handles are compared, so the records themselves must survive, not just equal ones;
        // appointments that refer to them stay valid.
        QCOMPARE(f->cache->lessons(), first);
        QCOMPARE(f->refreshHome, 2);
    }

    void clearAnnouncesOnlyWhatItEmptied()
    {
        // An empty cache has nothing to take away, so the clear stays silent.
        f->cache->clearData();
        QVERIFY(f->changes.isEmpty());
        f->api->addLesson(f->api->defaultScheduleId(),
                          FakeLessonApi::single(QDateTime(monday, QTime(9, 0)), 60, QStringLiteral("钢琴")));
        QVERIFY(f->show(monday, monday.addDays(6)));
        const qsizetype before = f->changes.size();
        f->cache->clearData();
        // Clearing a filled cache gives one reset without lessons, however many were removed.
        QCOMPARE(f->changes.size(), before + 1);
        QCOMPARE(f->changes.last().action, QStringLiteral("reset"));
        QVERIFY(f->changes.last().lessons.isEmpty());
        // The loaded state goes with the lessons: the next range starts over with a first load
        // that brings the series again.
        QVERIFY(f->cache->needFirstLoad());
        QVERIFY(f->cache->recurrenceLessonMap().isEmpty());
    }

private:
    std::unique_ptr<LessonCacheFixture> f;
};

KESTROVA_TEST_MAIN(TestLessonCacheLoading)
#include "tst_lesson_cache_loading.moc"
