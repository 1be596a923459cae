// The replies that carry lessons and the students' states in them.
#include "test_registry.h"
#include "../http/console_capture.h"
#include "core/bean/lesson/first_load_lesson_entity.h"
#include "core/bean/lesson/home_normal_lesson_entity.h"
#include "core/bean/lesson/home_normal_lesson_lessons.h"
#include "core/bean/lesson/lesson_detail_entity.h"
#include "core/bean/lesson/lesson_member_state_entity.h"
#include "core/bean/lesson/test_lesson_entity.h"
#include "core/bean/lesson/update_lesson_entity.h"
#include "core/bean/lesson/update_lesson_student_state_entity.h"
#include "core/bean/un_signed_reason_item.h"
#include "core/json/json_convert.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {
// The text is wrapped in an array and its first element taken, so a bare value would parse as well
// as an object. Text that does not parse leaves the array empty, and at(0) then gives an undefined
// value.
QJsonValue lessonRepliesJson(const QByteArray &text)
{
    return QJsonDocument::fromJson(QByteArray("[" + text + "]")).array().at(0);
}

// Reply JSON with LESSON(id) standing for a readable lesson.
QJsonValue withLessons(QByteArray text)
{
    // The start is 14:05 and the end 15:05 on 1 May 2024 in UTC+8, one hour apart. The colour is
    // decimal text, one of the forms the lesson reader accepts.
    static const QByteArray lesson
        = R"({"id":"%1","startTime":1714543500000,"endTime":1714547100000,"color":"4278297071"})";
    // Only the ids 1 to 9 are replaced; LESSON(10) would stay in the text and break the JSON. The
    // template is copied each time because replace() changes the array it is called on.
    for (int i = 1; i <= 9; ++i)
        text.replace(QByteArray("LESSON(" + QByteArray::number(i) + ")"),
            QByteArray(lesson).replace("%1", QByteArray::number(i)));
    return lessonRepliesJson(text);
}

// Reduces a list to its ids in order, so a comparison shows both which lessons were kept and their
// sequence. An unset list gives the same result as an empty one, and a lesson without an id gives
// an empty text.
QStringList ids(const std::optional<QList<NewLessonEntity>> &lessons)
{
    QStringList result;
    for (const NewLessonEntity &lesson : lessons.value_or(QList<NewLessonEntity>()))
        result.append(lesson.id.value_or(QString()));
    return result;
}
} // namespace

class TestLessonReplies : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstLoad()
    {
        // Null and an empty list are kept apart: null leaves the field unset, [] gives a list with
        // nothing in it.
        const auto empty = JsonConvert::convert<FirstLoadLessonEntity>(lessonRepliesJson(
            R"({"loopLessonList":null,"normalLessonList":[],"exceptDatetimeGroupByLessonIds":null})"));
        QVERIFY(empty);
        QVERIFY(!empty->loopLessonList);
        QCOMPARE(empty->normalLessonList, QList<NewLessonEntity>());
        QVERIFY(!empty->exceptDatetimeGroupByLessonIds);

        // An entity with nothing set still writes its three keys, each as null, and leaves none of
        // them out.
        const QJsonObject written = FirstLoadLessonEntity().toJson();
        QCOMPARE(written.size(), 3);
        for (auto it = written.begin(); it != written.end(); ++it)
            QVERIFY2(it.value().isNull(), qPrintable(it.key()));

        // The series id 1 and the first excluded time arrive as numbers, the second time as text;
        // all of them end up as text.
        const auto full = JsonConvert::convert<FirstLoadLessonEntity>(withLessons(
            R"({"loopLessonList":[LESSON(1)],"normalLessonList":[LESSON(2),LESSON(3)],
                "exceptDatetimeGroupByLessonIds":[{"lessonId":1,"datetimes":[1715148300000,"1715753100000"]},
                                                  {"datetimes":[]}]})"));
        QVERIFY(full);
        QCOMPARE(ids(full->loopLessonList), QStringList { QStringLiteral("1") });
        QCOMPARE(ids(full->normalLessonList),
            (QStringList { QStringLiteral("2"), QStringLiteral("3") }));
        const auto &excepts = *full->exceptDatetimeGroupByLessonIds;
        QCOMPARE(excepts.at(0).lessonId, QStringLiteral("1"));
        QCOMPARE(excepts.at(0).datetimes,
            (QList<QString> { QStringLiteral("1715148300000"), QStringLiteral("1715753100000") }));
        // An entry without its series is kept without one; the timetable leaves it out.
        QVERIFY(!excepts.at(1).lessonId);
    }

    // A lesson whose times or any other field cannot be read is left out of its list with
    // one console line; the rest of the reply stands.
    void anUnreadableLessonIsLeftOut_data()
    {
        // In each row the broken lesson has id 2 and stands between two readable ones, so the
        // expected ids 1 and 3 show that reading goes on after it and keeps the order.
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("series without start")
            << QByteArray(R"({"loopLessonList":[LESSON(1),{"id":"2","endTime":1714547100000},LESSON(3)]})");
        // 1e20 milliseconds is more than a 64-bit integer can hold, whose limit is about 9.2e18,
        // so the value cannot become a time although it is a valid JSON number.
        QTest::newRow("start beyond any date") << QByteArray(
            R"({"loopLessonList":[LESSON(1),{"id":"2","startTime":1e20,"endTime":0},LESSON(3)]})");
        QTest::newRow("end not a time") << QByteArray(
            R"({"loopLessonList":[LESSON(1),{"id":"2","startTime":0,"endTime":"soon"},LESSON(3)]})");
        // Both times are readable here, so the colour alone costs the lesson its place. A member's
        // colour is treated otherwise: memberStateFields() keeps such text.
        QTest::newRow("colour unreadable") << QByteArray(
            R"({"loopLessonList":[LESSON(1),{"id":"2","startTime":0,"endTime":0,"color":"navy"},LESSON(3)]})");
        // One null among a lesson's own exclusions drops that whole lesson, not just the entry.
        QTest::newRow("exclusions holding null") << QByteArray(
            R"({"loopLessonList":[LESSON(1),{"id":"2","startTime":0,"endTime":0,"exceptionDates":[null]},LESSON(3)]})");
    }
    void anUnreadableLessonIsLeftOut()
    {
        QFETCH(QByteArray, reply);
        // The capture has to exist before the conversion, or the line it is to count would be
        // missed.
        ConsoleCapture console;
        const auto read = JsonConvert::convert<FirstLoadLessonEntity>(withLessons(reply));
        QVERIFY(read);
        QCOMPARE(ids(read->loopLessonList), (QStringList { QStringLiteral("1"), QStringLiteral("3") }));
        // Exactly one line for one bad lesson. The count is taken here because the second
        // conversion below reads the same broken lesson again.
        QCOMPARE(console.lines().size(), 1);
        QVERIFY2(console.any(QStringLiteral("NewLessonEntity left out of its list: ")),
            qPrintable(console.lines().join(u'\n')));

        // A reply whose data is the list itself.
        const QJsonValue list = withLessons(reply).toObject().value(u"loopLessonList");
        // The same list read directly, without the entity around it, must drop the same lesson;
        // the skipping belongs to reading the list and not to FirstLoadLessonEntity alone.
        const auto lessons = JsonConvert::fromJsonAsT<QList<NewLessonEntity>>(list);
        QVERIFY(lessons);
        QCOMPARE(ids(lessons), (QStringList { QStringLiteral("1"), QStringLiteral("3") }));
    }

    // A reply whose lists themselves cannot be read fails whole.
    void oneUnreadableListFailsTheReply_data()
    {
        QTest::addColumn<QByteArray>("reply");
        // An object where a list is expected is not taken as a list of one.
        QTest::newRow("list not a list") << QByteArray(R"({"normalLessonList":{"id":1}})");
        // A null among the datetimes of an exclusion entry fails the whole reply, while a null in
        // a lesson's own exceptionDates costs only that lesson.
        QTest::newRow("exclusion not a text") << QByteArray(
            R"({"exceptDatetimeGroupByLessonIds":[{"lessonId":"1","datetimes":[null]}]})");
    }
    void oneUnreadableListFailsTheReply()
    {
        QFETCH(QByteArray, reply);
        ConsoleCapture console;
        // Failure shows as an empty result and a console line that names the type, not as an
        // entity with some fields unset.
        QVERIFY(!JsonConvert::convert<FirstLoadLessonEntity>(withLessons(reply)));
        QVERIFY(console.any(QStringLiteral("asT<FirstLoadLessonEntity> ")));
    }

    void rangeLoad()
    {
        // The second lesson gives its start as ISO text in UTC, its end as milliseconds in text
        // and its colour as a number, where the first has numbers for both times and text for the
        // colour.
        const auto range = JsonConvert::convert<HomeNormalLessonEntity>(withLessons(
            R"({"lessons":[LESSON(4),{"id":"5","startTime":"2024-05-01T06:05:00Z","endTime":"1714547100000","color":4278297071}],
                "exceptDatetime":[{"lessonId":"4","datetimes":[]}]})"));
        QVERIFY(range);
        QCOMPARE(ids(range->lessons), (QStringList { QStringLiteral("4"), QStringLiteral("5") }));
        // 2024-05-01T06:05:00Z and 1714543500000 are the same instant, so the two forms must read
        // as equal starts.
        QCOMPARE(range->lessons->at(1).startTime, range->lessons->at(0).startTime);
        // An entry without excluded times keeps an empty list and is not dropped.
        QCOMPARE(range->exceptDatetime->at(0).datetimes, QList<QString>());
        // Writing the entity must turn the nested lessons back into JSON objects too, not only the
        // outer keys.
        QCOMPARE(range->toJson().value(u"lessons").toArray().at(0).toObject().value(u"id"),
            QStringLiteral("4"));
    }

    void lessonDetail()
    {
        // The lesson here is a single object and not a list. The member's state "1" is text and
        // counts as signed in.
        const auto detail = JsonConvert::convert<LessonDetailEntity>(withLessons(
            R"({"lesson":LESSON(6),"lessonMemberStateEntities":[{"id":"s1","name":"小明","state":"1"}]})"));
        QVERIFY(detail && detail->lesson);
        QCOMPARE(detail->lesson->id, QStringLiteral("6"));
        QCOMPARE(detail->lessonMemberStateEntities->at(0).name, QStringLiteral("小明"));
        QVERIFY(detail->lessonMemberStateEntities->at(0).state);

        // The detail is still built; its page shows the error state for the missing lesson.
        const auto broken = JsonConvert::convert<LessonDetailEntity>(
            lessonRepliesJson(R"({"lesson":{"id":"6","startTime":"later"}})"));
        QVERIFY(broken);
        // A lone lesson that cannot be read becomes unset, without failing the detail around it,
        // and is written back as null. In a list the same lesson would be left out.
        QVERIFY(!broken->lesson);
        QVERIFY(broken->toJson().value(u"lesson").isNull());
    }

    void updateReply()
    {
        // The text "1" reads as true. A word that is not recognised, such as "yes" below, reads as
        // false and does not fail the reply.
        const auto update = JsonConvert::convert<UpdateLessonEntity>(lessonRepliesJson(R"({"result":"1"})"));
        QVERIFY(update);
        QCOMPARE(update->result, true);
        // Keys absent from the reply stay unset, so a caller can tell them from values that were
        // sent.
        QVERIFY(!update->lessonEntity && !update->lessonStateEntities);
        QCOMPARE(
            JsonConvert::convert<UpdateLessonEntity>(lessonRepliesJson(R"({"result":"yes"})"))->result, false);

        // The state is a number in this entity, where LessonMemberStateEntity reads it as a flag.
        // Both numbers are sent as text here, and the decimal part of 12.5 must survive.
        const auto state = JsonConvert::convert<UpdateLessonStudentStateEntity>(
            lessonRepliesJson(R"({"state":"1","process":"12.5"})"));
        QCOMPARE(state->state, 1);
        QCOMPARE(state->process, 12.5);
        QVERIFY(!state->reduceHour);
    }

    void rowFormsKeepTheirKeys()
    {
        // Most keys are camel case, but user_id and recurrence_end_data are not. The row covers
        // both spellings, because reading and writing must use the same one.
        const QJsonObject row = lessonRepliesJson(R"({"note":{"a":1},"color":"1","type":"2","user_id":7,
            "recurrence_end_data":0,"lessonHour":"1.5","startTime":"2024-05-01","memberId":null})")
                                    .toObject();
        const auto lessons
            = JsonConvert::fromJsonAsT<QList<HomeNormalLessonLessons>>(QJsonArray { row });
        QVERIFY(lessons);
        const HomeNormalLessonLessons &lesson = lessons->at(0);
        QCOMPARE(lesson.userId, QStringLiteral("7"));
        // The note and the recurrence end are kept as raw JSON, so an object and a plain 0 both
        // pass through unchanged.
        QCOMPARE(lesson.note, QJsonValue(QJsonObject { { QStringLiteral("a"), 1 } }));
        QCOMPARE(lesson.recurrenceEndData, QJsonValue(0));
        QCOMPARE(lesson.type, 2);
        QVERIFY(!lesson.memberId);
        const QJsonObject written = lesson.toJson();
        // The row has eight keys but sixteen are written: fields without a value are written too.
        QCOMPARE(written.size(), 16);
        QCOMPARE(written.value(u"user_id"), QStringLiteral("7"));
        QCOMPARE(written.value(u"recurrence_end_data"), QJsonValue(0));

        const auto test
            = JsonConvert::convert<TestLessonEntity>(lessonRepliesJson(R"({"id":3,"states":"x","color":"1"})"));
        QCOMPARE(test->id, QStringLiteral("3"));
        // The states of this entity stay raw JSON, so "x" is kept where a parsed number would have
        // been lost.
        QCOMPARE(test->states, QJsonValue(QStringLiteral("x")));
        QCOMPARE(test->toJson().size(), 14);
    }

    void memberStates_data()
    {
        // The state column holds raw JSON, quotes included, so a row can tell the text "1" from
        // the number 1. Only true and 1, as value or as text, mean signed in; other words, other
        // numbers and null mean not.
        QTest::addColumn<QByteArray>("state");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("flag") << QByteArray("true") << true;
        QTest::newRow("text true") << QByteArray(R"("true")") << true;
        QTest::newRow("text 1") << QByteArray(R"("1")") << true;
        QTest::newRow("number 1") << QByteArray("1") << true;
        QTest::newRow("other word") << QByteArray(R"("signed")") << false;
        QTest::newRow("number 2") << QByteArray("2") << false;
        QTest::newRow("null") << QByteArray("null") << false;
    }
    void memberStates()
    {
        QFETCH(QByteArray, state);
        QFETCH(bool, signedIn);
        // The state is joined in without added quotes, since each row brings its own where it
        // needs them.
        const auto member = JsonConvert::convert<LessonMemberStateEntity>(
            lessonRepliesJson(R"({"id":"s1","state":)" + state + "}"));
        QVERIFY(member);
        QCOMPARE(member->state, signedIn);
    }

    void memberStateFields()
    {
        // Ids arrive as numbers and as text and are all kept as text, while process, billingType
        // and isDeleted arrive as text and are parsed to numbers.
        const auto member = JsonConvert::convert<LessonMemberStateEntity>(lessonRepliesJson(
            R"({"id":5,"color":"not a colour","name":"小红","process":"3","total":10,"reduceHour":1.5,
                "reason":"旷课","memberId":12,"lessonId":"900","billingType":"1","subscriptionId":"sub9",
                "isDeleted":"1"})"));
        QVERIFY(member);
        QCOMPARE(member->id, QStringLiteral("5"));
        // The colour stays text; its readers fall back to a theme colour.
        QCOMPARE(member->color, QStringLiteral("not a colour"));
        QCOMPARE(member->process, 3.0);
        QCOMPARE(member->total, 10.0);
        QCOMPARE(member->memberId, QStringLiteral("12"));
        QCOMPARE(member->billingType, 1);
        QCOMPARE(member->isDeleted, 1);
        // The reply has twelve keys and no state, yet thirteen are written.
        QCOMPARE(member->toJson().size(), 13);

        // An empty object is still a readable member: its state tests false and isDeleted is 0.
        const auto bare = JsonConvert::convert<LessonMemberStateEntity>(lessonRepliesJson("{}"));
        QVERIFY(!bare->state);
        QCOMPARE(bare->isDeleted, 0);
    }

    void finishItems_data()
    {
        QTest::addColumn<QByteArray>("member");
        QTest::addColumn<QByteArray>("item");
        // With billing type 1 the hours are sent as 0 although the member carries 1.5; the process
        // and the subscription id are passed on, and the flag true becomes 1.
        QTest::newRow("by subscription")
            << QByteArray(R"({"id":"s1","state":true,"billingType":1,"reduceHour":1.5,"process":4,
                              "memberId":"12","subscriptionId":"sub9","reason":null})")
            << QByteArray(R"({"id":"s1","state":1,"reason":null,"reduceHour":0,"process":4,
                              "memberId":"12","billingType":1,"subscriptionId":"sub9"})");
        // Without a billing type, 0 is sent. The 1.5 hours then stay, and the subscription id is
        // sent as null although the member has one, the reverse of the row above.
        QTest::newRow("by hours")
            << QByteArray(R"({"id":"s2","state":false,"reduceHour":1.5,"memberId":"13",
                              "subscriptionId":"sub9","reason":"请假"})")
            << QByteArray(R"({"id":"s2","state":0,"reason":"请假","reduceHour":1.5,"process":null,
                              "memberId":"13","billingType":0,"subscriptionId":null})");
        // All eight keys are sent even for an empty member. State and billing type fall back to 0
        // and the others to null.
        QTest::newRow("nothing known")
            << QByteArray("{}")
            << QByteArray(R"({"id":null,"state":0,"reason":null,"reduceHour":null,"process":null,
                              "memberId":null,"billingType":0,"subscriptionId":null})");
    }
    void finishItems()
    {
        QFETCH(QByteArray, member);
        QFETCH(QByteArray, item);
        const auto state = JsonConvert::convert<LessonMemberStateEntity>(lessonRepliesJson(member));
        // The parameters are written to text and parsed again, so both sides of the comparison
        // come from the JSON parser. Comparing whole objects also catches an extra key, while the
        // order of keys does not matter.
        const QJsonObject written
            = QJsonDocument::fromJson(QJsonDocument(state->toFinishParamsJson()).toJson()).object();
        QCOMPARE(written, lessonRepliesJson(item).toObject());
    }

    void memberEquality()
    {
        // The two differ in hours, 1 against 2, and only the second has a process; the state is
        // the same flag written as 1 and as "true". They must still be equal, so hours and process
        // take no part in equality.
        const auto a = JsonConvert::convert<LessonMemberStateEntity>(
            lessonRepliesJson(R"({"id":"s1","name":"小明","state":1,"reduceHour":1})"));
        const auto b = JsonConvert::convert<LessonMemberStateEntity>(
            lessonRepliesJson(R"({"id":"s1","name":"小明","state":"true","reduceHour":2,"process":7})"));
        QCOMPARE(*a, *b);
        // Equal members must hash alike, or a QSet or QHash would hold both of them. A field added
        // to operator== may be added to qHash, but not to qHash alone.
        QCOMPARE(qHash(*a), qHash(*b));
        // Only the state of the copy is changed, which shows that equality does look at it.
        LessonMemberStateEntity signedOut = *a;
        signedOut.state = false;
        QVERIFY(*a != signedOut);
    }

    void reasonLabelsAreTheStoredReasons()
    {
        // Pins the number, order and exact text of the reasons. A reason travels as this text:
        // finishItems() sends 请假 unchanged, so a changed label would no longer match what was
        // stored before.
        const QList<UnSignedReasonItem> reasons = UnSignedReasonList();
        QCOMPARE(reasons.size(), 3);
        QCOMPARE(reasons.at(0).reason, QStringLiteral("请假"));
        QCOMPARE(reasons.at(1).reason, QStringLiteral("旷课"));
        QCOMPARE(reasons.at(2).reason, QStringLiteral("其他"));
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestLessonReplies)
#include "tst_lesson_replies.moc"
