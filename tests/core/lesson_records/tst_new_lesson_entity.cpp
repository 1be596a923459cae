// The lesson record: reading replies, the three written forms, kinds, copies and texts.
#include "test_registry.h"
#include "../http/console_capture.h"
#include "core/app/flavor.h"
#include "core/bean/lesson/new_lesson_entity.h"
#include "core/bean/lesson/scope.h"
#include "core/json/json_convert.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTest>
#include <QTimeZone>
#include <ctime>

namespace {
// Checks how a NewLessonEntity is read from JSON, written in its three forms, classified, copied,
// compared and put into words, and pins the numbers and names of Scope. Reading tests start from a
// JSON literal, merge it into reply() where valid times are wanted, and pass it to read(); the
// writing, copying and comparing tests start from series(), a filled-in weekly lesson. Slots
// ending in _data supply the rows that the slot of the same name fetches. initTestCase must set
// the zone before the other slots run, because helpers and expected values build their dates in
// local time.
QJsonObject newLessonEntityObject(const QByteArray &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text);
    // A broken literal stops a debug build here. Where assertions are compiled out, object()
    // returns an empty object and the slot goes on as if no keys had been given.
    Q_ASSERT(document.isObject());
    return document.object();
}

// A reply lesson from 14:05 to 15:05 on 1 May 2024 (local), with extra keys merged in.
QJsonObject reply(const QByteArray &extra = "{}")
{
    QJsonObject json { { QStringLiteral("startTime"),
                           QDateTime(QDate(2024, 5, 1), QTime(14, 5)).toMSecsSinceEpoch() },
        { QStringLiteral("endTime"),
            QDateTime(QDate(2024, 5, 1), QTime(15, 5)).toMSecsSinceEpoch() } };
    const QJsonObject more = newLessonEntityObject(extra);
    for (auto it = more.begin(); it != more.end(); ++it)
        json.insert(it.key(), it.value());
    return json;
}

std::optional<NewLessonEntity> read(const QJsonObject &json)
{
    return JsonConvert::convert<NewLessonEntity>(json);
}

// Builds a fresh lesson on each call, so a slot can change its copy and still compare against a
// new series(). It has a rule and no recurrenceId, which makes it a pattern, and type keeps its
// default.
NewLessonEntity series()
{
    NewLessonEntity lesson;
    lesson.id = QStringLiteral("900");
    lesson.startTime = QDateTime(QDate(2024, 5, 1), QTime(14, 5));
    lesson.endTime = QDateTime(QDate(2024, 5, 1), QTime(15, 5));
    lesson.recurrenceRule = QStringLiteral("FREQ=WEEKLY;BYDAY=WE");
    lesson.recurrenceEndData = QDateTime(QDate(2024, 6, 30), QTime(0, 0));
    lesson.note = QStringLiteral("带琴谱");
    lesson.userId = QStringLiteral("77");
    lesson.scheduleId = QStringLiteral("3");
    lesson.memberIds = QStringLiteral("12,15");
    lesson.title = QStringLiteral("钢琴");
    lesson.tags = QStringLiteral("考级:4280000000:4294967295:★");
    lesson.exceptionDates = QList<QDateTime> { QDateTime(QDate(2024, 5, 8), QTime(14, 5)) };
    lesson.reminderMinutes = 30;
    lesson.states = 1;
    lesson.lessonHour = 1.5;
    lesson.color = QColor::fromRgba(0xFF2563EB);
    return lesson;
}
} // namespace

class TestNewLessonEntity : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        qputenv("TZ", "Asia/Shanghai");
        tzset();
    }

    void startTimeForms_data()
    {
        QTest::addColumn<QJsonValue>("startTime");
        // The rows spell one instant in four ways: 14:05 less the eight-hour offset is 06:05 UTC,
        // so a single expected value serves them.
        const qint64 ms = 1714543500000; // 2024-05-01T06:05:00Z
        QTest::newRow("millisecond text") << QJsonValue(QString::number(ms));
        QTest::newRow("millisecond number") << QJsonValue(ms);
        QTest::newRow("ISO in UTC") << QJsonValue(QStringLiteral("2024-05-01T06:05:00Z"));
        QTest::newRow("ISO with offset") << QJsonValue(QStringLiteral("2024-05-01T14:05:00+08:00"));
    }
    void startTimeForms()
    {
        QFETCH(QJsonValue, startTime);
        QJsonObject json = reply();
        json.insert(u"startTime", startTime);
        const auto lesson = read(json);
        QVERIFY(lesson);
        // QDateTime equality compares instants, so a result left in UTC would pass the next check;
        // this one makes sure it was converted to local time.
        QCOMPARE(lesson->startTime.timeSpec(), Qt::LocalTime);
        QCOMPARE(lesson->startTime, QDateTime(QDate(2024, 5, 1), QTime(14, 5)));
    }

    // The times are needed wherever a lesson goes; a lesson without them is not read at all.
    void lessonsThatCannotBeRead_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("no start") << QByteArray(R"({"endTime":1714547100000})");
        QTest::newRow("unreadable end")
            << QByteArray(R"({"startTime":1714543500000,"endTime":"soon"})");
        QTest::newRow("colour not a number")
            << QByteArray(R"({"startTime":1714543500000,"endTime":1714547100000,"color":"blue"})");
        QTest::newRow("exceptions not a list") << QByteArray(
            R"({"startTime":1714543500000,"endTime":1714547100000,"exceptionDates":"x"})");
        // An unreadable entry rejects the lesson as a whole; it is not dropped from the list.
        QTest::newRow("exception not a date") << QByteArray(
            R"({"startTime":1714543500000,"endTime":1714547100000,"exceptionDates":[0,"x"]})");
    }
    void lessonsThatCannotBeRead()
    {
        QFETCH(QByteArray, json);
        // The capture has to exist before read() runs, because the refusal is reported on the
        // console during the conversion.
        ConsoleCapture console;
        QVERIFY(!read(newLessonEntityObject(json)));
        QVERIFY(console.any(QStringLiteral("asT<NewLessonEntity> ")));
    }

    void readsFieldsLeniently()
    {
        const auto lesson = read(reply(R"({"id":123456789012345678,"color":"4278297071",
            "memberIds":"12,15","lessonHour":"1.5","states":"2","type":"x","reminderMinutes":15,
            "recurrenceEndData":"2024-06-30T00:00:00.000","exceptionDates":["1715148300000"],
            "scheduleId":"9"})"));
        QVERIFY(lesson);
        // This id is above 2^53; passing through a double would turn it into 123456789012345680,
        // so the digits must be read as an integer.
        QCOMPARE(lesson->id, QStringLiteral("123456789012345678"));
        QCOMPARE(lesson->color.rgba(), 0xFF01A1EFu);
        QCOMPARE(lesson->lessonHour, 1.5);
        QCOMPARE(lesson->states, 2);
        // type came as "x", which is no number, and falls back to the default 1 without rejecting
        // the lesson; an unreadable colour or time does reject it.
        QCOMPARE(lesson->type, 1);
        QCOMPARE(lesson->reminderMinutes, 15);
        QCOMPARE(lesson->recurrenceEndData, QDateTime(QDate(2024, 6, 30), QTime(0, 0)));
        QCOMPARE(lesson->exceptionDates->value(0), QDateTime(QDate(2024, 5, 8), QTime(14, 5)));
        QVERIFY(!lesson->scheduleId); // the form sets it, a reply never does

        // A colour sent as a number is taken as well, so one lesson cannot sink a list.
        QCOMPARE(read(reply(R"({"color":4278297071})"))->color.rgba(), 0xFF01A1EFu);

        const auto bare = read(reply());
        QCOMPARE(bare->color.rgba(), NewLessonEntity::defaultColor);
        QCOMPARE(bare->lessonHour, 1.0);
        QCOMPARE(bare->type, 1);
        // Hours that are no number at all keep the default.
        QCOMPARE(read(reply(R"({"lessonHour":"NaN"})"))->lessonHour, 1.0);
        QCOMPARE(read(reply(R"({"lessonHour":"-inf"})"))->lessonHour, 1.0);
        QVERIFY(!bare->memberIds && !bare->exceptionDates && !bare->reminderMinutes);
    }

    void kinds_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<AppointmentType>("kind");
        // The series id takes precedence: with both keys filled the lesson is a changed
        // occurrence, and the rule has no say.
        QTest::newRow("series id")
            << QByteArray(R"({"recurrenceId":"900","recurrenceRule":"FREQ=DAILY"})")
            << AppointmentType::ChangedOccurrence;
        QTest::newRow("empty series id with rule")
            << QByteArray(R"({"recurrenceId":"","recurrenceRule":"FREQ=DAILY"})")
            << AppointmentType::Pattern;
        QTest::newRow("null series id with rule")
            << QByteArray(R"({"recurrenceId":null,"recurrenceRule":"FREQ=DAILY"})")
            << AppointmentType::Pattern;
        // An empty rule counts as no rule, and without a series id the lesson is normal.
        QTest::newRow("empty rule")
            << QByteArray(R"({"recurrenceRule":""})") << AppointmentType::Normal;
        QTest::newRow("nothing") << QByteArray("{}") << AppointmentType::Normal;
    }
    void kinds()
    {
        QFETCH(QByteArray, json);
        QFETCH(AppointmentType, kind);
        const auto lesson = read(reply(json));
        QCOMPARE(lesson->getLessonType(), kind);
        QCOMPARE(lesson->isPatternLesson(), kind == AppointmentType::Pattern);
        QCOMPARE(lesson->isChangedOccurrenceLesson(), kind == AppointmentType::ChangedOccurrence);
        // The written type follows the kind worked out from id and rule, not the type field, which
        // is 1 in each of these lessons.
        QCOMPARE(lesson->convertJson().value(u"type").toInt(), int(kind));
    }

    void writtenForm()
    {
        const QJsonObject json = series().toJson();
        // The key count is the same for a full and an empty lesson: a value that is absent is
        // written as null, not left out.
        QCOMPARE(json.size(), 17);
        // The text carries no offset, so it gives back the same instant only when read in the same
        // zone.
        QCOMPARE(json.value(u"startTime").toString(), QStringLiteral("2024-05-01T14:05:00.000"));
        QCOMPARE(
            json.value(u"recurrenceEndData").toString(), QStringLiteral("2024-06-30T00:00:00.000"));
        QCOMPARE(json.value(u"color").toInteger(), qint64(0xFF2563EB));
        QCOMPARE(json.value(u"exceptionDates"),
            QJsonValue(QJsonArray { QStringLiteral("2024-05-08T14:05:00.000") }));
        QCOMPARE(json.value(u"reminderMinutes").toInt(), 30);
        QVERIFY(!json.contains(u"scheduleId"));
        QVERIFY(!json.contains(u"recurrenceEndDate"));

        const QJsonObject empty = NewLessonEntity().toJson();
        QCOMPARE(empty.size(), 17);
        // value() gives undefined for a missing key, and isNull() is false for that, so the loop
        // proves that these keys are present as well as null.
        for (const char *key : { "startTime", "id", "recurrenceEndData", "exceptionDates", "tags" })
            QVERIFY2(empty.value(QLatin1String(key)).isNull(), key);

        // What the record writes, it reads back.
        const auto back = read(json);
        QVERIFY(back);
        QCOMPARE(*back, series());
        // The equality operator does not look at each field, as equalityAndHashing shows for the
        // title, so colour and exceptions are compared separately.
        QCOMPARE(back->color, series().color);
        QCOMPARE(back->exceptionDates, series().exceptionDates);
    }

    void requestBodies()
    {
        NewLessonEntity lesson = series();
        const qint64 start = lesson.startTime.toMSecsSinceEpoch();
        const QJsonObject v1 = lesson.convertJson();
        // Unlike toJson, the request form sends times as milliseconds. The end is start + 3600000,
        // one hour later, and recurrenceId is written as null for a lesson that has none.
        const QJsonObject expected { { QStringLiteral("startTime"), start },
            { QStringLiteral("endTime"), start + 3600000 },
            { QStringLiteral("recurrenceId"), QJsonValue() },
            { QStringLiteral("note"), QStringLiteral("带琴谱") },
            { QStringLiteral("color"), qint64(0xFF2563EB) },
            { QStringLiteral("memberIds"), QStringLiteral("12,15") },
            { QStringLiteral("title"), QStringLiteral("钢琴") }, { QStringLiteral("states"), 1 },
            { QStringLiteral("lessonHour"), 1.5 },
            { QStringLiteral("type"), int(AppointmentType::Pattern) },
            { QStringLiteral("recurrenceRule"), QStringLiteral("FREQ=WEEKLY;BYDAY=WE") },
            { QStringLiteral("recurrenceEndDate"), lesson.recurrenceEndData->toMSecsSinceEpoch() },
            { QStringLiteral("scheduleId"), QStringLiteral("3") } };
        // The body is turned to text and parsed again, so the comparison sees what a receiver
        // would parse. Comparing whole objects also catches a key too many, such as
        // reminderMinutes, which this form leaves out.
        QCOMPARE(QJsonDocument::fromJson(QJsonDocument(v1).toJson()).object(), expected);

        QJsonObject expectedV2 = expected;
        // The second form splits the comma-separated ids: "12,15" becomes two entries, and they
        // stay strings.
        expectedV2.insert(u"memberIds", QJsonArray { QStringLiteral("12"), QStringLiteral("15") });
        expectedV2.insert(u"reminderMinutes", 30);
        QCOMPARE(QJsonDocument::fromJson(QJsonDocument(lesson.convertJsonV2()).toJson()).object(),
            expectedV2);

        // Absent values still go out, as null.
        lesson.recurrenceEndData.reset();
        lesson.scheduleId.reset();
        lesson.reminderMinutes.reset();
        lesson.memberIds.reset();
        const QJsonObject bare = lesson.convertJson();
        QVERIFY(bare.value(u"recurrenceEndDate").isNull());
        QVERIFY(bare.value(u"scheduleId").isNull());
        QVERIFY(lesson.convertJsonV2().value(u"memberIds").isNull());
        QVERIFY(lesson.convertJsonV2().value(u"reminderMinutes").isNull());
        // A null string inside a filled optional still counts as a value: splitting it gives one
        // empty piece, hence a list with one empty string where a reset optional gives null.
        lesson.memberIds = QString();
        QCOMPARE(lesson.convertJsonV2().value(u"memberIds"), QJsonValue(QJsonArray { QString() }));
    }

    void changedOccurrence()
    {
        const NewLessonEntity source = series();
        const QDateTime end(QDate(2024, 5, 8), QTime(16, 0));
        // Without a start the copy keeps the series' own, 1 May 14:05, while the end is 8 May
        // 16:00; a caller that moves an occurrence to another day passes both.
        const NewLessonEntity keepStart = source.createChangedOccurrenceLesson(end, std::nullopt);
        QCOMPARE(keepStart.startTime, source.startTime);
        QCOMPARE(keepStart.endTime, end);
        QCOMPARE(keepStart.recurrenceId, source.id);
        QCOMPARE(keepStart.type, 0);
        QCOMPARE(keepStart.title, source.title);
        QCOMPARE(keepStart.color, source.color);
        QCOMPARE(keepStart.lessonHour, 1.5);
        QCOMPARE(keepStart.states, 1);
        QCOMPARE(keepStart.note, source.note);
        QCOMPARE(keepStart.userId, source.userId);
        QCOMPARE(keepStart.recurrenceEndData, source.recurrenceEndData);
        QCOMPARE(keepStart.scheduleId, source.scheduleId);
        // These are not copied; a caller that needs members, tags or a reminder on the occurrence
        // has to set them itself.
        QVERIFY(!keepStart.id && !keepStart.recurrenceRule && !keepStart.memberIds
            && !keepStart.tags && !keepStart.exceptionDates && !keepStart.reminderMinutes);
        QVERIFY(keepStart.isChangedOccurrenceLesson());

        const QDateTime start(QDate(2024, 5, 8), QTime(15, 0));
        const NewLessonEntity deleted = source.createChangedOccurrenceLesson(end, start,
            { .pTitle = QStringLiteral("小提琴"),
                .pColor = QColor::fromRgba(0xFF000000),
                .pLessonHour = 2.0,
                .pStates = 4 });
        QCOMPARE(deleted.startTime, start);
        QCOMPARE(deleted.title, QStringLiteral("小提琴"));
        QCOMPARE(deleted.color.rgba(), 0xFF000000u);
        QCOMPARE(deleted.lessonHour, 2.0);
        QCOMPARE(deleted.states, 4);
        QCOMPARE(deleted.getStateStr(), QStringLiteral("未上课"));
    }

    void equalityAndHashing()
    {
        NewLessonEntity a = series();
        NewLessonEntity b = series();
        // The title takes no part in equality, and the start counts as an instant, whatever zone
        // it is expressed in.
        b.title = QStringLiteral("别的课");
        b.startTime = a.startTime.toUTC(); // the same instant
        QCOMPARE(a, b);
        // QSet and QHash need equal lessons to have equal hashes, so the hash must not depend on
        // the title or on the zone of a time.
        QCOMPARE(qHash(a), qHash(b));
        NewLessonEntity elsewhere = a;
        elsewhere.startTime = a.startTime.toOffsetFromUtc(-(9 * 3600 + 30 * 60)); // the same instant again
        elsewhere.endTime = a.endTime.toTimeZone(QTimeZone("Pacific/Chatham"));
        QCOMPARE(a, elsewhere);
        QCOMPARE(qHash(a), qHash(elsewhere));

        NewLessonEntity otherId = a;
        otherId.id = QStringLiteral("901");
        NewLessonEntity otherEnd = a;
        otherEnd.endTime = a.endTime.addSecs(60);
        NewLessonEntity unsaved = a;
        unsaved.id.reset();
        QVERIFY(a != otherId);
        QVERIFY(a != otherEnd);
        QVERIFY(a != unsaved);
        // Five lessons go in and b falls together with a, which leaves four.
        QCOMPARE(QSet<NewLessonEntity>({ a, b, otherId, otherEnd, unsaved }).size(), 4);
    }

    void stateTexts_data()
    {
        QTest::addColumn<int>("states");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << QStringLiteral("未完成");
        QTest::newRow("1") << 1 << QStringLiteral("已完成");
        QTest::newRow("2") << 2 << QStringLiteral("已取消");
        QTest::newRow("3") << 3 << QStringLiteral("请假");
        // 4 and -1 give the same text, so a deleted occurrence and an unexpected value cannot be
        // told apart by it.
        QTest::newRow("4 deleted occurrence") << 4 << QStringLiteral("未上课");
        QTest::newRow("negative") << -1 << QStringLiteral("未上课");
    }
    void stateTexts()
    {
        QFETCH(int, states);
        QFETCH(QString, text);
        NewLessonEntity lesson;
        lesson.states = states;
        QCOMPARE(lesson.getStateStr(), text);
    }

    void timeTexts()
    {
        if (Flavor::isGlobal())
            QSKIP("the texts below are those of the china flavour");
        const NewLessonEntity lesson = series();
        // The long form gives the start on a 12-hour clock with a word for the half of the day,
        // 14:05 as 下午 02:05, but the end on a 24-hour clock.
        QCOMPARE(lesson.getTimeStr(), QStringLiteral("2024年05月01日 周三 · 下午 02:05 ～ 15:05"));
        QCOMPARE(lesson.getSimpleTimeStr(), QStringLiteral("2024-05-01 14:05 ～ 15:05"));
        QCOMPARE(lesson.getDuration(), std::chrono::hours(1));
    }

    void memberIds()
    {
        NewLessonEntity lesson;
        QVERIFY(!lesson.getMemberIds());
        // getMemberIds treats a null string like no value, whereas convertJsonV2 keeps the two
        // apart.
        lesson.memberIds = QString();
        QVERIFY(!lesson.getMemberIds());
        lesson.memberIds = QStringLiteral("12,15");
        QCOMPARE(lesson.getMemberIds(), QStringLiteral("12,15"));
    }

    // The number is what the server receives as "scope".
    void scopeNumbersAndTexts_data()
    {
        QTest::addColumn<Scope>("scope");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("text");
        // Renumbering a scope would change the meaning of requests, so the rows fix each number
        // together with its text.
        QTest::newRow("current") << Scope::current << 0 << QStringLiteral("Scope.current");
        QTest::newRow("current_after") << Scope::current_after << 1 << QStringLiteral("Scope.current_after");
        QTest::newRow("series") << Scope::series << 2 << QStringLiteral("Scope.series");
        QTest::newRow("single") << Scope::single << 3 << QStringLiteral("Scope.single");
    }
    void scopeNumbersAndTexts()
    {
        QFETCH(Scope, scope);
        QFETCH(int, number);
        QFETCH(QString, text);
        QCOMPARE(scopeNumber(scope), number);
        QCOMPARE(scopeText(scope), text);
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestNewLessonEntity)
#include "tst_new_lesson_entity.moc"
