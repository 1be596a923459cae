// Lesson replies through the shared client against the loopback service.
#include "test_registry.h"
#include "core/bean/lesson/first_load_lesson_entity.h"
#include "core/bean/lesson/lesson_member_state_entity.h"
#include "core/bean/lesson/lesson_record_entity.h"
#include "core/http/request_client.h"
#include "test_env.h"
#include "test_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <ctime>

using TestEnv::await;

namespace {
// Sends lesson requests through the shared RequestClient to a TestService and checks the typed
// values that come back. initTestCase runs first: it fixes the time zone, starts the service and
// points the client at its address, which the later slots rely on. Each test slot then registers a
// reply for a path, awaits the call to that path and inspects the result; lessonRequestsJson turns
// JSON literals into reply values. The slots share one service and one client, so the order in
// which they run matters for recorded requests.
QJsonValue lessonRequestsJson(const QByteArray &text)
{
    // QJsonDocument parses only an object or an array at the top level, so the text is wrapped in
    // brackets and the element taken out again; an object and a list then go through the same
    // helper. Text that does not parse gives an undefined value.
    return QJsonDocument::fromJson(QByteArray("[" + text + "]")).array().at(0);
}

const QString firstLoadPath = QStringLiteral("lesson/firstLoadLessonData");
const QString recordsPath = QStringLiteral("lesson/getLessonRecordV2");
} // namespace

class TestLessonRequests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The expected times below are built in local time: 1714543500000 is 06:05 UTC and equals
        // 14:05 only at UTC+8. tzset makes the C library take up the changed variable.
        qputenv("TZ", "Asia/Shanghai");
        tzset();
        QVERIFY(service.start());
        qputenv("KESTROVA_API_BASE", service.baseUrl().toUtf8());
        RequestClient::instance().setBaseAddressForTesting(service.baseUrl());
    }

    void firstLoadGivesTypedLessons()
    {
        service.on(firstLoadPath, [](const TestService::Request &) {
            return TestService::envelope(lessonRequestsJson(R"({
                "loopLessonList":[{"id":"900","title":"钢琴","startTime":"1714543500000",
                    "endTime":1714547100000,"recurrenceRule":"FREQ=WEEKLY;BYDAY=WE",
                    "recurrenceEndData":"2024-06-30T00:00:00.000","color":"4278297071"}],
                "normalLessonList":[{"id":"901","recurrenceId":"900","startTime":"2024-05-08T07:00:00Z",
                    "endTime":"2024-05-08T08:00:00Z","color":4278297071,"states":4}],
                "exceptDatetimeGroupByLessonIds":[{"lessonId":"900","datetimes":[1715148300000]}]})"));
        });
        const QJsonObject body { { QStringLiteral("scheduleId"), QStringLiteral("3") } };
        const auto reply = await(
            RequestClient::instance().post<FirstLoadLessonEntity>(firstLoadPath, { .data = body }));
        QVERIFY(reply);
        // This slot runs before the other one that posts to firstLoadPath, so the first recorded
        // request is its own.
        QCOMPARE(service.requestsTo(firstLoadPath).value(0).json(), QJsonValue(body));

        const NewLessonEntity &series = reply->loopLessonList->at(0);
        QVERIFY(series.isPatternLesson());
        QCOMPARE(series.title, QStringLiteral("钢琴"));
        QCOMPARE(series.startTime, QDateTime(QDate(2024, 5, 1), QTime(14, 5)));
        QCOMPARE(series.recurrenceEndData, QDateTime(QDate(2024, 6, 30), QTime(0, 0)));

        const NewLessonEntity &changed = reply->normalLessonList->at(0);
        QVERIFY(changed.isChangedOccurrenceLesson());
        QCOMPARE(changed.startTime, QDateTime(QDate(2024, 5, 8), QTime(15, 0)));
        // QDateTime compares instants, so the line above would also pass for 07:00 in UTC; the
        // local form needs its own check.
        QCOMPARE(changed.startTime.timeSpec(), Qt::LocalTime);
        QCOMPARE(changed.color.rgba(), 0xFF01A1EFu);
        QCOMPARE(changed.states, 4);

        // The number in the reply is kept as text, not turned into a date as the lesson's own
        // times are.
        QCOMPARE(reply->exceptDatetimeGroupByLessonIds->at(0).datetimes,
            QList<QString> { QStringLiteral("1715148300000") });
    }

    // A lesson without readable times is left out; the rest of the reply still arrives.
    void firstLoadLeavesOutAnUnreadableLesson()
    {
        service.script(firstLoadPath,
            TestService::envelope(lessonRequestsJson(R"({"normalLessonList":[{"id":"1","endTime":0}]})")));
        const auto reply = await(RequestClient::instance().post<FirstLoadLessonEntity>(firstLoadPath));
        QVERIFY(reply);
        QVERIFY(!reply->normalLessonList || reply->normalLessonList->isEmpty());
    }

    void lessonRecordLists()
    {
        service.script(recordsPath, TestService::envelope(lessonRequestsJson(R"([
            {"id":1,"title":"钢琴","color":"4278297071","startTime":1714543500000,"endTime":1714547100000,"state":1},
            {"id":2,"color":4278297071,"state":"0","reduceHour":"1.5"}])")));
        const auto records
            = await(RequestClient::instance().get<QList<LessonRecordEntity>>(recordsPath));
        QVERIFY(records);
        // The second record has no times or title and is still read, unlike a lesson without
        // times.
        QCOMPARE(records->size(), 2);
        QCOMPARE(records->at(0).id, QStringLiteral("1"));
        QCOMPARE(records->at(1).color->rgba(), 0xFF01A1EFu);
        QCOMPARE(records->at(1).reduceHour, 1.5);

        // One record whose colour cannot be read fails the whole call.
        service.script(
            recordsPath, TestService::envelope(lessonRequestsJson(R"([{"id":1},{"id":2,"color":"red"}])")));
        try {
            await(RequestClient::instance().get<QList<LessonRecordEntity>>(recordsPath));
            // QFAIL records the failure and leaves the slot, so a call that returns normally
            // cannot pass.
            QFAIL("the call should fail");
        } catch (const ApiException &failure) {
            QCOMPARE(failure.code(), -1);
        }
    }

    void memberStateList()
    {
        const QString path = QStringLiteral("lessonState/getLessonMemberStateV3");
        service.script(path,
            TestService::envelope(
                lessonRequestsJson(R"([{"id":"s1","name":"小明","state":1},{"id":"s2","state":"0"}])")));
        const auto states
            = await(RequestClient::instance().post<QList<LessonMemberStateEntity>>(path,
                { .data = QJsonObject { { QStringLiteral("lessonId"), QStringLiteral("900") } } }));
        QVERIFY(states);
        QCOMPARE(states->size(), 2);
        QVERIFY(states->at(0).state);
        // The text "0" has to read as unset although the string itself is not empty.
        QVERIFY(!states->at(1).state);
    }

private:
    TestService service;
};

KESTROVA_TEST_GUILESS_MAIN(TestLessonRequests)
#include "tst_lesson_requests.moc"
