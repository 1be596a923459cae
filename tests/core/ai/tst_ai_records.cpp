// Reading the assistant's replies tolerantly and writing the records back.
#include "test_registry.h"
#include "core/bean/ai/ai_chat_reply_v2.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <time.h>

namespace {
// Text that does not parse, or whose top level is not an object, comes back as an empty object. A
// broken literal therefore looks like a reply with no fields.
QJsonObject aiRecordsObject(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}
} // namespace

// Records are built from JSON literals through their own readers, then checked by field or by
// writing them out again. The query context is the strict exception: a value of the wrong type
// makes it refuse the whole object.
class TestAiRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The row with an ISO time that has no offset relies on this zone: 10:00 there is 02:00
        // UTC. Without tzset the C library could go on using a zone it had cached.
        qputenv("TZ", "Asia/Shanghai");
        tzset();
    }

    // The version stands in for integer reading in general. Anything that is not a usable integer
    // becomes 0, not an absent value.
    void versionsAndIntegers_data()
    {
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<qint64>("read");
        QTest::newRow("integer text") << QByteArray(R"("3")") << qint64(3);
        // Text has to be an integer as it stands, so this gives 0, while the bare number 3.9 in
        // the next row is cut to 3.
        QTest::newRow("real text is no integer") << QByteArray(R"("3.9")") << qint64(0);
        QTest::newRow("real number cut") << QByteArray("3.9") << qint64(3);
        // Cutting goes toward zero; rounding down would give -4.
        QTest::newRow("negative cut toward zero") << QByteArray("-3.9") << qint64(-3);
        // This is 2 to the power 53 plus 1, which a double cannot hold. Reading it through a
        // double would give 9007199254740992, so the integer has to be taken from the JSON value
        // directly.
        QTest::newRow("19 digits exact") << QByteArray("9007199254740993") << qint64(9007199254740993);
        // Past the range of qint64 the result is 0, not the nearest limit.
        QTest::newRow("beyond 64 bits") << QByteArray("1e30") << qint64(0);
        QTest::newRow("flag") << QByteArray("true") << qint64(0);
        QTest::newRow("null") << QByteArray("null") << qint64(0);
    }
    void versionsAndIntegers()
    {
        QFETCH(QByteArray, version);
        QFETCH(qint64, read);
        // The row's bytes are spliced in unquoted, so the row itself decides whether the reader
        // sees text, a number, a flag or null.
        const QByteArray json = R"({"draftId":"d1","version":)" + version + "}";
        QCOMPARE(AiScheduleDraftV2::fromJson(QJsonDocument::fromJson(json).object()).version(), read);
    }

    // The first four rows are the same instant in four notations. The others must leave the time
    // absent instead of giving a wrong one.
    void timesReadAsMillisecondsOrIso_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("ms"); // -1: absent
        QTest::newRow("number") << QByteArray("1741140000000") << qint64(1741140000000);
        QTest::newRow("text of the number") << QByteArray(R"("1741140000000")") << qint64(1741140000000);
        QTest::newRow("ISO in UTC") << QByteArray(R"("2025-03-05T02:00:00Z")") << qint64(1741140000000);
        // Text without an offset is local time, so 10:00 in Shanghai matches the 02:00 UTC of the
        // row above.
        QTest::newRow("ISO local") << QByteArray(R"("2025-03-05T10:00:00")") << qint64(1741140000000);
        // One millisecond more than 100,000,000 days of 86,400,000 ms. It fits a qint64 easily, so
        // the reader needs a limit of its own to refuse it.
        QTest::newRow("beyond what a time holds") << QByteArray("8640000000000001") << qint64(-1);
        // Twenty digits do not fit a qint64, so the conversion itself fails; the time must be
        // absent, not zero or wrapped round.
        QTest::newRow("far beyond, as text") << QByteArray(R"("99999999999999999999")") << qint64(-1);
        QTest::newRow("blank") << QByteArray(R"("  ")") << qint64(-1);
    }
    void timesReadAsMillisecondsOrIso()
    {
        QFETCH(QByteArray, value);
        QFETCH(qint64, ms);
        const QByteArray json = R"({"lessonId":"1","startTime":)" + value + "}";
        const auto candidate = AiLessonCandidateV2::fromJson(QJsonDocument::fromJson(json).object());
        if (ms < 0) {
            // An absent time is an empty optional, so return here before the checks below
            // dereference it.
            QVERIFY(!candidate.startTime());
            return;
        }
        QVERIFY(candidate.startTime());
        QCOMPARE(candidate.startTime()->toMSecsSinceEpoch(), ms);
        // Whatever notation came in, the time is written as decimal text of its milliseconds.
        QCOMPARE(candidate.toJson().value(u"startTime"), QJsonValue(QString::number(ms)));
    }

    // A draft can name its students in slots, in a members list or as a single member. The columns
    // follow which form is used, who is left in it and whether that is enough to confirm.
    void draftStudentsAndConfirmability_data()
    {
        QTest::addColumn<QByteArray>("draft");
        QTest::addColumn<QStringList>("memberIds");
        QTest::addColumn<bool>("multi");
        QTest::addColumn<bool>("unresolved");
        QTest::addColumn<bool>("canConfirm");
        // The members key selects the list form even when the list is empty, so student 9 in the
        // single field is ignored. With nobody left the draft cannot be confirmed, although the
        // server's flag is true.
        QTest::newRow("empty members list") << QByteArray(R"({"startTime":1741140000000,"durationMinutes":60,"members":[],"member":{"id":"9"},"canConfirm":true})")
                                            << QStringList() << true << false << false;
        // Of two entries with id 1 one is kept, and the entry with an empty id and the one that is
        // no object are dropped. What remains is one valid student, so confirming is still
        // possible.
        QTest::newRow("repeated and empty ids")
            << QByteArray(R"({"startTime":1741140000000,"durationMinutes":60,"members":[{"id":"1","name":"甲"},{"id":"1","name":"乙"},{"id":"","name":"丙"},"x"],"canConfirm":true})")
            << QStringList{QStringLiteral("1")} << true << false << true;
        // s2 has candidates but no member yet. The student of s1 is already listed, but one open
        // slot is enough to block confirming.
        QTest::newRow("one slot open")
            << QByteArray(R"({"startTime":1741140000000,"durationMinutes":60,"memberSlots":[{"slotId":"s1","member":{"id":"1"}},{"slotId":"s2","memberCandidates":[{"id":"2"}]}],"canConfirm":true})")
            << QStringList{QStringLiteral("1")} << true << true << false;
        // A member without an id does not fill its slot: it is missing from the students and the
        // slot counts as unresolved.
        QTest::newRow("slot member without id")
            << QByteArray(R"({"startTime":1741140000000,"durationMinutes":60,"memberSlots":[{"slotId":"s1","member":{"id":""}}],"canConfirm":true})")
            << QStringList() << true << true << false;
        QTest::newRow("single student") << QByteArray(R"({"startTime":1741140000000,"durationMinutes":60,"member":{"id":"7","name":"王"},"canConfirm":true})")
                                        << QStringList{QStringLiteral("7")} << false << false << true;
        // The flag has to be a JSON boolean. The text "true" is not accepted, unlike integers,
        // which may come as text.
        QTest::newRow("server says no") << QByteArray(R"({"startTime":1741140000000,"durationMinutes":60,"member":{"id":"7"},"canConfirm":"true"})")
                                        << QStringList{QStringLiteral("7")} << false << false << false;
        // A lesson needs its start and a positive length, whatever the server says.
        QTest::newRow("no start time") << QByteArray(R"({"durationMinutes":60,"member":{"id":"7"},"canConfirm":true})")
                                       << QStringList{QStringLiteral("7")} << false << false << false;
        QTest::newRow("negative length")
            << QByteArray(R"({"startTime":1741140000000,"durationMinutes":-5,"member":{"id":"7"},"canConfirm":true})")
            << QStringList{QStringLiteral("7")} << false << false << false;
        QTest::newRow("no length")
            << QByteArray(R"({"startTime":1741140000000,"durationMinutes":0,"member":{"id":"7"},"canConfirm":true})")
            << QStringList{QStringLiteral("7")} << false << false << false;
    }
    void draftStudentsAndConfirmability()
    {
        QFETCH(QByteArray, draft);
        QFETCH(QStringList, memberIds);
        QFETCH(bool, multi);
        QFETCH(bool, unresolved);
        QFETCH(bool, canConfirm);
        const auto read = AiScheduleDraftV2::fromJson(QJsonDocument::fromJson(draft).object());
        QStringList ids;
        for (const AiMemberV2 &member : read.members())
            ids << member.id();
        // Compared as a list, so the order of the students and any repeat matter, not just which
        // ids occur.
        QCOMPARE(ids, memberIds);
        QCOMPARE(read.usesMultiMemberProtocol(), multi);
        QCOMPARE(read.hasUnresolvedMembers(), unresolved);
        QCOMPARE(read.canConfirm(), canConfirm);
    }

    void draftSurvivesARoundTripAndACopy()
    {
        // The input mixes notations on purpose: a version as text, times as number, text and ISO,
        // a padded id and a warning that is no object. It therefore cannot equal what is written
        // back, and the round trip is checked on the written form instead.
        const QJsonObject sent = aiRecordsObject(R"({
            "draftId":"1234567890123456789","version":"4","status":"DRAFT",
            "expiresAt":"2025-03-05T02:30:00Z","member":{"id":"7","name":"王小明","tags":["钢琴"]},
            "memberCandidates":[{"id":"7","name":"王小明"},{"id":"7","name":"王小明"}],
            "title":"钢琴课","scheduleId":" 42 ","scheduleName":"默认课程表",
            "startTime":1741140000000,"endTime":"1741143600000","startTimeIso":"2025-03-05T10:00:00+08:00",
            "durationMinutes":60,"lessonHour":1.5,"reminderMinutes":"15",
            "fieldSources":{"title":"USER","durationMinutes":1},"missingFields":["LESSON_HOUR"],
            "warnings":[{"code":"CONFLICT","message":"时间冲突"},3],"canConfirm":true})");
        const auto draft = AiScheduleDraftV2::fromJson(sent);
        QCOMPARE(draft.memberCandidates().size(), 2); // an object list keeps repeats
        QCOMPARE(draft.scheduleId(), QStringLiteral("42"));
        // Sent as a number but kept as text, so the hours are shown and sent back as 1.5 without
        // passing through further arithmetic.
        QCOMPARE(draft.lessonHour(), QStringLiteral("1.5"));
        // Hours given as an object are no hours, never its JSON text.
        QJsonObject objectHours = sent;
        objectHours.insert(QStringLiteral("lessonHour"), QJsonObject{{QStringLiteral("a"), 1}});
        QCOMPARE(AiScheduleDraftV2::fromJson(objectHours).lessonHour(), std::nullopt);
        QCOMPARE(draft.fieldSources().value(QStringLiteral("durationMinutes")), QStringLiteral("1"));
        // The bare 3 among the warnings is skipped without losing the valid one beside it.
        QCOMPARE(draft.warnings().size(), 1);

        const QJsonObject written = draft.toJson();
        QCOMPARE(written.value(u"startTime"), QJsonValue(QStringLiteral("1741140000000")));
        // The expiry is written as ISO text in UTC with milliseconds, while the start time above
        // goes out as a count of milliseconds. The two must not share one writer.
        QCOMPARE(written.value(u"expiresAt"), QJsonValue(QStringLiteral("2025-03-05T02:30:00.000Z")));
        QCOMPARE(written.value(u"version"), QJsonValue(4));
        // The draft came with a single member, so no members key may be written: its mere
        // presence, even empty, would switch the next reader to the list form.
        QVERIFY(!written.contains(u"members"));
        QVERIFY(!written.contains(u"confirmedLessonId"));
        // Once written, the form is stable: reading it and writing it again changes nothing.
        QCOMPARE(AiScheduleDraftV2::fromJson(written).toJson(), written);

        // The copy replaces status, version and confirmed lesson and carries the other fields
        // over, as the comparisons below sample.
        const auto confirmed = draft.copyWith(AiScheduleDraftV2::statusConfirmed, 5, QStringLiteral("900"));
        QCOMPARE(confirmed.status(), AiScheduleDraftV2::statusConfirmed);
        QCOMPARE(confirmed.version(), 5);
        QCOMPARE(confirmed.confirmedLessonId(), QStringLiteral("900"));
        QCOMPARE(confirmed.title(), draft.title());
        QCOMPARE(confirmed.startTime(), draft.startTime());
        QCOMPARE(confirmed.members(), draft.members());
        // The original still answers true, so the copy did not touch it. Its expiry is a fixed
        // time already past, which means canConfirm must not weigh expiresAt against the clock.
        // The status alone makes the copy unconfirmable.
        QVERIFY(draft.canConfirm());
        QVERIFY(!confirmed.canConfirm());
    }

    void actionAndCandidateRoundTrip()
    {
        const auto action = AiLessonActionV2::fromJson(aiRecordsObject(R"({
            "actionId":"88","scheduleId":"1","lessonId":"2","title":"数学","startTime":1741140000000,
            "expiresAt":1741141800000,"member":{"id":"7","name":"王"},"currentMemberState":0,
            "proposedLessonState":"1","version":2,"actionType":"COMPLETE","proposedReason":"请假",
            "canConfirm":true})"));
        QVERIFY(action.isCompletion());
        // The JSON has no status; an action without one counts as pending.
        QCOMPARE(action.status(), AiLessonActionV2::statusPending);
        QCOMPARE(AiLessonActionV2::fromJson(action.toJson()).toJson(), action.toJson());
        // expired() gives a changed copy. The server's flag was true, so it is the new status that
        // stops the confirmation, while the reason is kept.
        const auto lapsed = action.expired();
        QCOMPARE(lapsed.status(), AiLessonActionV2::statusExpired);
        QVERIFY(!lapsed.canConfirm());
        QCOMPARE(lapsed.proposedReason(), QStringLiteral("请假"));

        // An unreadable state is absent, not 0 as an unreadable version is, because 0 is a real
        // state and must stay distinct from an unknown one. Padded text is trimmed, but "1.0" is
        // not an integer.
        const QList<std::pair<QByteArray, std::optional<qint64>>> states{
            {"0", 0}, {R"("0")", 0}, {R"("1.0")", std::nullopt}, {R"(" 1 ")", 1}, {R"("x")", std::nullopt}};
        for (const auto &[state, read] : states) {
            const auto candidate = AiLessonCandidateV2::fromJson(
                QJsonDocument::fromJson(R"({"lessonId":"5","lessonState":)" + state + "}").object());
            QCOMPARE(candidate.lessonState(), read);
        }
        // Starts from a candidate without a state, so the value can only come from the setter.
        QCOMPARE(AiLessonCandidateV2::fromJson(aiRecordsObject(R"({"lessonId":"5"})")).withLessonState(1).lessonState(), 1);
    }

    // A context needs a known kind, an id and a version that is not negative. If one of these
    // fails, the whole context becomes none.
    void conversationContexts_data()
    {
        QTest::addColumn<QByteArray>("context");
        QTest::addColumn<int>("kind");
        // The kind is trimmed and compared without regard to case. Version 0 is valid, so the
        // check must be for below zero and not for zero or less.
        QTest::newRow("lower case, version 0") << QByteArray(R"({"kind":" lesson_action ","id":"9","version":0})")
                                               << int(AiConversationContextKind::lessonAction);
        QTest::newRow("version -1") << QByteArray(R"({"kind":"LESSON_ACTION","id":"9","version":-1})")
                                    << int(AiConversationContextKind::none);
        QTest::newRow("without id") << QByteArray(R"({"kind":"DRAFT","version":1})") << int(AiConversationContextKind::none);
        QTest::newRow("draft") << QByteArray(R"({"kind":"DRAFT","id":"d","version":"2"})") << int(AiConversationContextKind::draft);
    }
    void conversationContexts()
    {
        QFETCH(QByteArray, context);
        QFETCH(int, kind);
        const auto reply = AiChatReplyV2::fromJson(
            QJsonDocument::fromJson(R"({"type":"answer","context":)" + context + "}").object());
        // Holds for the rejected rows too: an object was sent, so there is a context, and its kind
        // none can be told apart from a reply that had no context.
        QVERIFY(reply.hasContext());
        QCOMPARE(int(reply.context().kind()), kind);
        if (kind == int(AiConversationContextKind::none)) {
            // No half-read context may remain: the id 9 sent with version -1 is dropped along with
            // the kind, and only NONE is written.
            QVERIFY(!reply.context().id() && !reply.context().version());
            QCOMPARE(reply.context().toJson(), (QJsonObject{{QStringLiteral("kind"), QStringLiteral("NONE")}}));
        }
        // A context that is not an object counts as not sent, which differs from one that was sent
        // but is invalid.
        QVERIFY(!AiChatReplyV2::fromJson(aiRecordsObject(R"({"context":"DRAFT"})")).hasContext());
    }

    // Reading is strict here: ids and times must be text, and one bad field refuses the whole
    // context.
    void queryContexts_data()
    {
        QTest::addColumn<QByteArray>("change"); // merged over a valid context
        QTest::addColumn<bool>("kept");
        QTest::newRow("valid") << QByteArray("{}") << true;
        // The largest qint64. The next row is one higher and is refused, so an id has to fit 64
        // signed bits even though it travels as text.
        QTest::newRow("largest id") << QByteArray(R"({"scheduleId":"9223372036854775807"})") << true;
        QTest::newRow("id past 64 bits") << QByteArray(R"({"scheduleId":"9223372036854775808"})") << false;
        // 0123 would parse as 123 and be written back differently, so only the plain decimal form
        // is accepted.
        QTest::newRow("leading zero") << QByteArray(R"({"scheduleId":"0123"})") << false;
        QTest::newRow("id as number") << QByteArray(R"({"scheduleId":123})") << false;
        QTest::newRow("member id as number") << QByteArray(R"({"memberId":5})") << false;
        QTest::newRow("member id null") << QByteArray(R"({"memberId":null})") << true;
        // A SCHEDULE query needs its time range. A BALANCE query, in the next row, may go without
        // one, but only if both ends are missing: a single end is refused for it as well.
        QTest::newRow("schedule without times") << QByteArray(R"({"startTime":null,"endTime":null})") << false;
        QTest::newRow("balance without times") << QByteArray(R"({"queryType":"BALANCE","startTime":null,"endTime":null})") << true;
        QTest::newRow("one time only") << QByteArray(R"({"queryType":"BALANCE","endTime":null})") << false;
        // The base context starts at this same instant, so the range would be empty; the end has
        // to lie after the start.
        QTest::newRow("end equals start") << QByteArray(R"({"endTime":"1741140000000"})") << false;
        QTest::newRow("times as numbers") << QByteArray(R"({"startTime":1741140000000})") << false;
        // The lowest qint64 is accepted, so these times are checked as plain integers and not held
        // to the limit that applies to lesson times.
        QTest::newRow("negative start") << QByteArray(R"({"startTime":"-9223372036854775808"})") << true;
        // 840 minutes are 14 hours, the last offset accepted; the next row is one minute more.
        QTest::newRow("offset 840") << QByteArray(R"({"timezoneOffsetMinutes":840})") << true;
        QTest::newRow("offset 841") << QByteArray(R"({"timezoneOffsetMinutes":841})") << false;
        QTest::newRow("schema 2") << QByteArray(R"({"schemaVersion":2})") << false;
        QTest::newRow("unknown scope") << QByteArray(R"({"scope":"ALL"})") << false;
    }
    void queryContexts()
    {
        QFETCH(QByteArray, change);
        QFETCH(bool, kept);
        QJsonObject context = aiRecordsObject(R"({"schemaVersion":1,"queryType":"SCHEDULE",
            "scope":"CURRENT_SCHEDULE","scheduleId":"42","memberId":"7","startTime":"1741140000000",
            "endTime":"1741744800000","timezoneOffsetMinutes":480})");
        const QJsonObject changes = QJsonDocument::fromJson(change).object();
        // Inserting replaces the base value under the same key. A null stays in the object as a
        // null, so these rows test an explicit null and not a missing key.
        for (auto it = changes.begin(); it != changes.end(); ++it)
            context.insert(it.key(), it.value());
        const auto parsed = AiQueryContextV2::tryParse(context);
        QCOMPARE(parsed.has_value(), kept);
        if (parsed) {
            QJsonObject expected = context;
            // Null fields are left out when written, so they are taken out of the expectation. The
            // loop walks context while removing from expected, which keeps its iterators valid.
            for (auto it = context.begin(); it != context.end(); ++it)
                if (it.value().isNull())
                    expected.remove(it.key());
            QCOMPARE(parsed->toJson(), expected);
        }
    }

    void replyPayloadsFollowTheType()
    {
        // The same four payloads are sent under different types, so a difference in the result can
        // only come from the type.
        const QByteArray payloads = R"("scheduleDraft":{"draftId":"d"},"lessonAction":{"actionId":"1"},
            "memberCandidates":[{"id":"1"}],"lessonCandidates":[{"lessonId":"2"}])";
        const auto candidates = AiChatReplyV2::fromJson(
            QJsonDocument::fromJson(R"({"type":"member_candidates",)" + payloads + "}").object());
        QCOMPARE(candidates.memberCandidates().size(), 1);
        QVERIFY(candidates.lessonCandidates().isEmpty());
        QVERIFY(!candidates.scheduleDraft() && !candidates.lessonAction());
        // Without a type the reply is read as an answer, and an answer keeps the lesson candidates
        // that the member_candidates reply above discards.
        const auto answer = AiChatReplyV2::fromJson(QJsonDocument::fromJson("{" + payloads + "}").object());
        QCOMPARE(answer.type(), QStringLiteral("answer"));
        QCOMPARE(answer.lessonCandidates().size(), 1);
        QVERIFY(!answer.hasContext());
        QCOMPARE(int(answer.context().kind()), int(AiConversationContextKind::none));
        QVERIFY(AiChatReplyV2::fromJson(
                    QJsonDocument::fromJson(R"({"type":"schedule_draft",)" + payloads + "}").object())
                    .scheduleDraft());

        // The result has no version of its own here, so the 6 has to come from its context. The
        // numeric lesson id turns into text.
        const auto confirmed = AiScheduleConfirmResultV2::fromJson(
            aiRecordsObject(R"({"status":"CONFIRMED","lessonId":5,"context":{"kind":"DRAFT","id":"d","version":6}})"));
        QCOMPARE(confirmed.lessonId(), QStringLiteral("5"));
        QCOMPARE(confirmed.version(), 6);
        // This result keeps the state as text, whereas a lesson candidate reads it as an integer;
        // comparing the two needs a conversion.
        QCOMPARE(AiLessonActionConfirmResultV2::fromJson(aiRecordsObject(R"({"lessonState":1})")).lessonState(),
                 QStringLiteral("1"));
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestAiRecords)
#include "tst_ai_records.moc"
