// The assistant's calls over real HTTP against the loopback service's assistant side.
#include "test_registry.h"
#include "ai_service_fixture.h"
#include "core/app/clock.h"
#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/http/request_client.h"
#include "core/service/ai_service.h"
#include "core/service/storage_service.h"
#include "test_env.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <time.h>

using TestEnv::await;

namespace {
// Runs a call to its end and hands back its failure, or null if it succeeded; the call's own
// result is thrown away. The task is built before the try block is entered, so a refusal is caught
// here only if it comes out of awaiting the task, not out of the call that made it.
template <class T>
std::shared_ptr<ApiException> aiServiceFailure(QCoro::Task<T> task)
{
    try {
        await(std::move(task));
    } catch (...) {
        // The kind of exception has to survive this step, since callers cast the result down to
        // AiArgumentException.
        return ApiException::from(std::current_exception());
    }
    return nullptr;
}

// Text that does not parse gives an empty object, not an error, so a slip in a literal shows up
// later as a missing rule, draft or field.
QJsonObject aiServiceJson(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}
} // namespace

// Each test sets up the assistant side through the fixture's members (ai, service, lessons,
// practice), calls api, then checks both the typed result and the request the service recorded.
// The fixture is started anew for each test, while clock and api live as long as the class.
class TestAiService : public QObject, protected AiServiceFixture {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Local times below are meant as UTC+8: the 480 minutes in the chat body and 08:00
        // standing for 00:00 UTC both depend on it. tzset makes the C library take up the changed
        // variable.
        qputenv("TZ", "Asia/Shanghai");
        tzset();
    }

    // Runs before each test and each data row, so checks for zero calls or an empty request list
    // see only what their own row sent.
    void init()
    {
        QVERIFY(startAiService(clock));
    }
    void cleanup()
    {
        // RequestClient is one shared instance, so shortened limits would reach the next test. A
        // failed check returns from its test at once and skips any reset written at the end, which
        // is why it is done here too.
        RequestClient::instance().setTimeoutsForTesting({});
        stopAiService();
    }

    void chatSendsTheConversationAndReadsTheReply()
    {
        // The context belongs to schedule 42, the same one the first request names; the second
        // request names 43 to break that match.
        const auto context = AiQueryContextV2::tryParse(aiServiceJson(R"({"schemaVersion":1,
            "queryType":"BALANCE","scope":"CURRENT_SCHEDULE","scheduleId":"42","timezoneOffsetMinutes":480})"));
        QVERIFY(context);
        ai->addChatRule({.message = QStringLiteral("王小明还剩多少课时？"),
                         .reply = aiServiceJson(R"({"type":"member_candidates","message":"是哪位？",
                             "memberCandidates":[{"id":"1","name":"王小明"}],"originalMessage":"王小明还剩多少课时？"})")});
        const AiChatReplyV2 reply = await(api.chatV2({.message = QStringLiteral("王小明还剩多少课时？"),
                                                      .currentScheduleId = QStringLiteral("42"),
                                                      .locale = QStringLiteral("zh"),
                                                      .activeDraftId = QStringLiteral("d1"),
                                                      .activeDraftVersion = 3,
                                                      .selectedLessonId = QStringLiteral("77"),
                                                      .queryContext = context}));
        QCOMPARE(reply.type(), QStringLiteral("member_candidates"));
        QCOMPARE(reply.memberCandidates().size(), 1);
        QCOMPARE(reply.originalMessage(), QStringLiteral("王小明还剩多少课时？"));
        // Comparing the whole object catches extra keys as well as missing ones. The request sets
        // neither supportsMultiMember nor timezoneOffsetMinutes; the client adds both.
        QCOMPARE(service->lastBody(AiService::chatPath),
                 (QJsonObject{{QStringLiteral("supportsMultiMember"), true},
                              {QStringLiteral("message"), QStringLiteral("王小明还剩多少课时？")},
                              {QStringLiteral("currentScheduleId"), QStringLiteral("42")},
                              {QStringLiteral("timezoneOffsetMinutes"), 480},
                              {QStringLiteral("locale"), QStringLiteral("zh")},
                              {QStringLiteral("activeDraftId"), QStringLiteral("d1")},
                              {QStringLiteral("activeDraftVersion"), 3},
                              {QStringLiteral("selectedLessonId"), QStringLiteral("77")},
                              {QStringLiteral("queryContext"), context->toJson()}}));

        // Another schedule's query context stays home; the rest is sent.
        const AiChatReplyV2 other = await(api.chatV2({.message = QStringLiteral("这周还有哪些课？"),
                                                      .currentScheduleId = QStringLiteral("43"),
                                                      .locale = QStringLiteral("zh"),
                                                      .queryContext = context}));
        // The only rule is for the first question, so the assistant side falls back to its default
        // answer.
        QCOMPARE(other.message(), ai->defaultAnswer);
        const QJsonObject sent = service->lastBody(AiService::chatPath);
        QVERIFY(!sent.contains(u"queryContext"));
        QCOMPARE(sent.value(u"currentScheduleId"), QJsonValue(QStringLiteral("43")));
    }

    // Each row gives a shape, turned into a request by the switch in the test, and the exact text
    // the refusal must carry.
    void chatArgumentsAreCheckedBeforeSending_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<QString>("message");
        QTest::newRow("draft id alone") << 0 << QStringLiteral("activeDraftId 和 activeDraftVersion 必须同时提供");
        QTest::newRow("action version alone") << 1 << QStringLiteral("activeLessonActionId 和 activeLessonActionVersion 必须同时提供");
        QTest::newRow("both open") << 2 << QStringLiteral("activeDraft 和 activeLessonAction 不能同时提供");
        QTest::newRow("negative version") << 3 << QStringLiteral("上下文 version 不能为负数");
    }
    void chatArgumentsAreCheckedBeforeSending()
    {
        QFETCH(int, shape);
        QFETCH(QString, message);
        AiChatV2Request request{.message = QStringLiteral("hi"), .currentScheduleId = QStringLiteral("1"),
                                .locale = QStringLiteral("zh")};
        // Each shape breaks one rule and keeps the others. Shape 0 has an id without a version,
        // shape 1 a version without an id.
        switch (shape) {
        case 0: request.activeDraftId = QStringLiteral("d"); break;
        case 1: request.activeLessonActionVersion = 1; break;
        // Both pairs are complete here, so the only thing left to object to is that a draft and a
        // lesson action are open together.
        case 2:
            request.activeDraftId = QStringLiteral("d");
            request.activeDraftVersion = 1;
            request.activeLessonActionId = QStringLiteral("5");
            request.activeLessonActionVersion = 1;
            break;
        // The pair is complete, so the refusal can only come from the version being below zero.
        default:
            request.activeDraftId = QStringLiteral("d");
            request.activeDraftVersion = -1;
        }
        const auto failure = aiServiceFailure(api.chatV2(request));
        QVERIFY(failure);
        // The type matters besides the text: it tells a refused argument from a failure the
        // service answered with.
        QVERIFY(dynamic_cast<AiArgumentException *>(failure.get()));
        QCOMPARE(failure->msg(), message);
        QCOMPARE(service->countOf(AiService::chatPath), 0);
    }

    void chatWithoutDataFailsAndFailuresPassThrough()
    {
        // No answer is never an answer without text.
        service->script(AiService::chatPath, TestService::envelope(QJsonValue::Null));
        // The envelope reports success but its data is null. That must fail, yet not as a login
        // problem, which the next line checks.
        const auto empty = aiServiceFailure(api.chatV2({.message = QStringLiteral("hi"),
                                                        .currentScheduleId = QStringLiteral("1"),
                                                        .locale = QStringLiteral("zh")}));
        QVERIFY(empty && !empty->isAuthenticationFailure());

        // The service's code has to reach the caller intact, because isAuthenticationFailure must
        // recognise 10020 after the trip through the client.
        service->script(AiService::chatPath, TestService::failure(10020, QStringLiteral("登录已过期")));
        const auto expired = aiServiceFailure(api.chatV2({.message = QStringLiteral("hi"),
                                                          .currentScheduleId = QStringLiteral("1"),
                                                          .locale = QStringLiteral("zh")}));
        QVERIFY(expired && expired->isAuthenticationFailure());
    }

    void aCancelledChatFailsAsCancelled()
    {
        TestService::Reply late = TestService::envelope(QJsonObject{});
        // A held reply is not sent, so the call cannot finish by itself before it is cancelled.
        late.hold = true;
        service->script(AiService::chatPath, late);
        auto token = std::make_shared<CancelToken>();
        // The task is kept and awaited only after the cancel; the request already goes out while
        // it is waiting here.
        auto task = api.chatV2({.message = QStringLiteral("hi"), .currentScheduleId = QStringLiteral("1"),
                                .locale = QStringLiteral("zh"), .cancelToken = token});
        // Waits until the service holds the request, so the cancel meets a call in flight and not
        // one that has yet to be sent.
        QTRY_COMPARE(service->heldCount(), 1);
        token->cancel();
        const auto failure = aiServiceFailure(std::move(task));
        QVERIFY(failure);
        // A cancelled call has no answer from the service to take a code from; it is reported as
        // -1.
        QCOMPARE(failure->code(), -1);
    }

    void theAssistantWaitsLongerThanOtherCalls()
    {
        // The delayed replies below take 600 ms: longer than the 200 limit and well within the
        // 2000 ones. A call held to 200 would fail, so the four that succeed show they are given
        // more time.
        RequestClient::instance().setTimeoutsForTesting({2000, 2000, 200});
        const auto late = [](const QJsonValue &data) {
            TestService::Reply reply = TestService::envelope(data);
            reply.delayMs = 600;
            return reply;
        };
        service->script(AiService::chatPath, late(QJsonObject{{QStringLiteral("message"), QStringLiteral("慢")}}));
        // Started here and awaited further down, after the other replies are scripted.
        auto chat = api.chatV2({.message = QStringLiteral("hi"), .currentScheduleId = QStringLiteral("1"),
                                .locale = QStringLiteral("zh")});
        // The draft is added only for its id; the scripted replies answer for its edit and confirm
        // paths.
        const QString draftId = ai->addDraft({});
        service->script(AiService::draftsPath + draftId, late(QJsonObject{{QStringLiteral("version"), 2}}));
        service->script(AiService::draftsPath + draftId + QStringLiteral("/confirm"), late(QJsonObject{}));
        service->script(AiService::lessonActionsPath + QStringLiteral("5/confirm"), late(QJsonObject{}));
        // This reply never comes, so the student list can end only by running into its limit.
        TestService::Reply held = TestService::envelope(QJsonArray{});
        held.hold = true;
        service->script(AiService::membersPath, held);
        QCOMPARE(await(std::move(chat)).message(), QStringLiteral("慢"));
        // Version 2 comes from the late scripted reply, which proves that the answer was read and
        // not just that the call did not fail.
        QCOMPARE(await(api.updateScheduleDraftV2(draftId, {}, 1)).version(), 2);
        QVERIFY(!aiServiceFailure(api.confirmScheduleDraftV2(draftId, 1)));
        QVERIFY(!aiServiceFailure(api.confirmLessonActionV2(QStringLiteral("5"), 1)));
        // The student list keeps the client's usual limit.
        QVERIFY(aiServiceFailure(api.listAiSelectableMembers()));
        RequestClient::instance().setTimeoutsForTesting({});
    }

    void draftEditsRaiseTheVersionAndRefuseStaleOnes()
    {
        // The draft lacks a chosen member, a duration and a lesson hour, which the edit below
        // supplies. Its start is 10:00 in Shanghai on 5 March 2025, given as milliseconds in a
        // string; another test gives the same value as a number.
        const QString id = ai->addDraft(aiServiceJson(R"({"title":"钢琴课","startTime":"1741140000000",
            "memberCandidates":[{"id":"1","name":"王小明"}],"expiresAt":"2030-01-01T00:00:00Z"})"));
        // The values differ in type on purpose: strings, a number and an explicit null. The null
        // must be sent as null and not dropped, as the body check below shows.
        const QJsonObject updates{{QStringLiteral("memberId"), QStringLiteral("1")},
                                  {QStringLiteral("durationMinutes"), 60},
                                  {QStringLiteral("lessonHour"), QStringLiteral("1.5")},
                                  {QStringLiteral("reminderMinutes"), QJsonValue::Null}};
        const AiScheduleDraftV2 edited = await(api.updateScheduleDraftV2(id, updates, 1));
        const QString path = AiService::draftsPath + id;
        QCOMPARE(service->requestsTo(path).last().method, QStringLiteral("PATCH"));
        QCOMPARE(service->lastBody(path),
                 (QJsonObject{{QStringLiteral("version"), 1}, {QStringLiteral("updates"), updates}}));
        // An accepted edit raises the version by one, so 1 becomes 2 and any later call that still
        // says 1 is stale.
        QCOMPARE(edited.version(), 2);
        // Only the id was sent; the name is found through the draft's memberCandidates.
        QCOMPARE(edited.member()->name(), QStringLiteral("王小明"));
        QVERIFY(edited.missingFields().isEmpty());
        QVERIFY(edited.canConfirm());
        // The end follows from the start and the edited duration: 60 minutes are 3600000 ms.
        QCOMPARE(edited.endTime()->toMSecsSinceEpoch(), 1741140000000 + 3600000);

        // Repeats version 1 after the draft moved to 2. The refusal must carry the current draft,
        // so the caller can go on from it without another request.
        const auto stale = aiServiceFailure(api.updateScheduleDraftV2(id, {{QStringLiteral("title"), QStringLiteral("x")}}, 1));
        QVERIFY(stale);
        QVERIFY(AiService::isDraftChanged(*stale));
        const auto latest = AiService::latestDraft(*stale);
        QVERIFY(latest);
        QCOMPARE(latest->version(), 2);
        // The old title shows that the refused edit changed nothing.
        QCOMPARE(latest->title(), QStringLiteral("钢琴课"));

        // An unknown draft counts as expired, but there is no current draft to hand back.
        const auto unknown = aiServiceFailure(api.updateScheduleDraftV2(QStringLiteral("nope"), {}, 1));
        QCOMPARE(unknown->code(), 4301);
        QVERIFY(AiService::isDraftExpired(*unknown) && !AiService::latestDraft(*unknown));
        // This is the very instant in expiresAt, so a draft has already lapsed when the clock
        // reaches it. The clock is not set back in this class: later tests run in 2030 too.
        clock.set(QDateTime(QDate(2030, 1, 1), QTime(8, 0)).toMSecsSinceEpoch()); // 00:00 UTC
        // Version 2 is the current one, so the refusal can only be due to the lapse. Its code
        // differs from the unknown draft's, though both count as expired.
        const auto lapsed = aiServiceFailure(api.updateScheduleDraftV2(id, {}, 2));
        QCOMPARE(lapsed->code(), 4302);
        QVERIFY(AiService::isDraftExpired(*lapsed) && !AiService::isDraftChanged(*lapsed));
    }

    // Follows a draft from the chat reply through an edit to a follow-up message. No draft is
    // added by hand: the one in the reply must become editable under its id.
    void aDraftFromAReplyIsEditedAndFollowedUp()
    {
        ai->addChatRule({.pattern = QRegularExpression(QStringLiteral("^给.+排课$")),
                         .reply = aiServiceJson(R"({"type":"schedule_draft","message":"请确认",
                             "scheduleDraft":{"draftId":"d9","version":1,"title":"钢琴课",
                                 "memberSlots":[{"slotId":"s1","inputName":"王","memberCandidates":[{"id":"1","name":"王小明"}]}]},
                             "context":{"kind":"DRAFT","id":"d9","version":1}})")});
        // This rule needs both the text and the open draft d9, so its answer proves that the draft
        // id was sent.
        ai->addChatRule({.message = QStringLiteral("改到下午"), .activeDraftId = QStringLiteral("d9"),
                         .reply = aiServiceJson(R"({"type":"answer","message":"已改"})")});
        const AiChatV2Request base{.currentScheduleId = QStringLiteral("1"), .locale = QStringLiteral("zh")};
        AiChatV2Request ask = base;
        ask.message = QStringLiteral("给王排课");
        const AiChatReplyV2 drafted = await(api.chatV2(ask));
        QCOMPARE(drafted.scheduleDraft()->draftId(), QStringLiteral("d9"));
        QCOMPARE(int(drafted.context().kind()), int(AiConversationContextKind::draft));

        // The member is chosen for one slot by slotId, unlike the plain memberId of a draft
        // without slots.
        const AiScheduleDraftV2 resolved = await(api.updateScheduleDraftV2(
            QStringLiteral("d9"),
            {{QStringLiteral("memberSelection"),
              QJsonObject{{QStringLiteral("slotId"), QStringLiteral("s1")}, {QStringLiteral("memberId"), QStringLiteral("1")}}}},
            1));
        QVERIFY(!resolved.hasUnresolvedMembers());
        QCOMPARE(resolved.members().first().name(), QStringLiteral("王小明"));
        // Start, duration and lesson hour were never given, so they stay missing, in this order;
        // the member is no longer among them.
        QCOMPARE(resolved.missingFields(), (QStringList{QStringLiteral("START_TIME"), QStringLiteral("DURATION_MINUTES"),
                                                        QStringLiteral("LESSON_HOUR")}));

        AiChatV2Request followUp = base;
        followUp.message = QStringLiteral("改到下午");
        QCOMPARE(await(api.chatV2(followUp)).message(), ai->defaultAnswer); // no open draft sent
        followUp.activeDraftId = QStringLiteral("d9");
        // Takes the version from the edited draft, since the one in the first reply is out of date
        // by now.
        followUp.activeDraftVersion = resolved.version();
        QCOMPARE(await(api.chatV2(followUp)).message(), QStringLiteral("已改"));
    }

    void confirmingADraftCreatesTheLesson()
    {
        // Starts at version 3 to show that confirming sends the caller's version and raises it
        // from there, to 4.
        const QString id = ai->addDraft(aiServiceJson(R"({"version":3,"title":"钢琴课","startTime":1741140000000,
            "durationMinutes":45,"lessonHour":"1","member":{"id":"1","name":"王小明"},"canConfirm":true})"));
        const AiScheduleConfirmResultV2 result = await(api.confirmScheduleDraftV2(id, 3));
        QCOMPARE(service->lastBody(AiService::draftsPath + id + QStringLiteral("/confirm")),
                 (QJsonObject{{QStringLiteral("version"), 3}, {QStringLiteral("supportsMultiMember"), true}}));
        QCOMPARE(result.status(), QStringLiteral("CONFIRMED"));
        QCOMPARE(result.version(), 4);
        // Looks the lesson up by the id in the result, so the id has to name a lesson that was
        // really stored, not merely be present.
        const auto lesson = lessons->lesson(result.lessonId());
        QVERIFY(lesson);
        QCOMPARE(lesson->value(u"title").toString(), QStringLiteral("钢琴课"));
        QCOMPARE(lesson->value(u"memberIds").toString(), QStringLiteral("1"));
        QCOMPARE(ai->draft(id)->value(u"status").toString(), QStringLiteral("CONFIRMED"));
    }

    // A draft id becomes one piece of the URL path. Rows with sent true must arrive unchanged; the
    // others must be refused before anything is sent.
    void draftIdsAreOnePathSegment_data()
    {
        QTest::addColumn<QString>("draftId");
        QTest::addColumn<bool>("sent");
        QTest::newRow("plain") << QStringLiteral("d-1_x") << true;
        QTest::newRow("slash and dots") << QStringLiteral("a/../b") << true;
        QTest::newRow("query and fragment") << QStringLiteral("a?x=1#y") << true;
        // The percent sign itself has to be encoded, giving a%252Fb on the wire; one decoding then
        // restores a%2Fb. Sent as it stands it would turn into a/b.
        QTest::newRow("already encoded") << QStringLiteral("a%2Fb") << true;
        QTest::newRow("chinese and space") << QStringLiteral("草稿 1") << true;
        QTest::newRow("empty") << QString() << false;
        // A path segment of one or two dots means this or the parent level in a URL, so such an id
        // would change the path instead of naming a draft.
        QTest::newRow("dot") << QStringLiteral(".") << false;
        QTest::newRow("dot dot") << QStringLiteral("..") << false;
        QTest::newRow("newline") << QStringLiteral("a\nb") << false;
        QTest::newRow("delete") << QStringLiteral("a\x7f") << false;
    }
    void draftIdsAreOnePathSegment()
    {
        QFETCH(QString, draftId);
        QFETCH(bool, sent);
        if (!sent) {
            const auto refused = aiServiceFailure(api.confirmScheduleDraftV2(draftId, 1));
            QVERIFY(refused && dynamic_cast<AiArgumentException *>(refused.get()));
            // The tutor never typed the id: no internal text reaches the chat.
            QCOMPARE(refused->msg(), QStringLiteral("操作失败，请稍后再试"));
            // Editing and confirming build their paths from the same id, so both have to refuse
            // it; the empty request list then covers the two calls together.
            QVERIFY(aiServiceFailure(api.updateScheduleDraftV2(draftId, {}, 1)));
            QVERIFY(service->requests().isEmpty());
            return;
        }
        ai->addDraft(QJsonObject{{QStringLiteral("draftId"), draftId}, {QStringLiteral("version"), 1}});
        // The service decodes the path once and finds the id whole: encoded once, not twice,
        // and nothing in it reached another endpoint or the query.
        const AiScheduleDraftV2 edited = await(api.updateScheduleDraftV2(draftId, {}, 1));
        // The recorded path is already decoded, so it is compared with the raw id.
        QCOMPARE(service->requests().last().path, AiService::draftsPath + draftId);
        QVERIFY(service->requests().last().query.isEmpty());
        QCOMPARE(edited.version(), 2);
        // The edit above raised the version to 2, and confirming with 1 would be refused as stale.
        QCOMPARE(await(api.confirmScheduleDraftV2(draftId, 2)).status(), QStringLiteral("CONFIRMED"));
        QCOMPARE(service->requests().last().path, AiService::draftsPath + draftId + QStringLiteral("/confirm"));
    }

    void confirmingALessonAction_data()
    {
        QTest::addColumn<QString>("actionId");
        QTest::addColumn<qint64>("version");
        QTest::addColumn<int>("code"); // 0 confirmed, -1 refused before sending
        // The spaces are trimmed before the path is built: the body is looked up under
        // 123/confirm.
        QTest::newRow("digits with spaces") << QStringLiteral(" 123 ") << qint64(1) << 0;
        // Zero is not negative, so it passes the check and is sent; the service refuses it because
        // its action is at version 1.
        QTest::newRow("stale version") << QStringLiteral("123") << qint64(0) << 4311;
        QTest::newRow("letter") << QStringLiteral("12a") << qint64(1) << -1;
        // Digits alone are not enough: the length is limited as well.
        QTest::newRow("21 digits") << QStringLiteral("123456789012345678901") << qint64(1) << -1;
        QTest::newRow("negative version") << QStringLiteral("123") << qint64(-1) << -1;
    }
    void confirmingALessonAction()
    {
        QFETCH(QString, actionId);
        QFETCH(qint64, version);
        QFETCH(int, code);
        // The second argument is the code the assistant side answers with when it refuses this
        // action.
        ai->addAction(QJsonObject{{QStringLiteral("actionId"), QStringLiteral("123")},
                                  {QStringLiteral("version"), 1}}, 4311);
        const QString path = AiService::lessonActionsPath + QStringLiteral("123/confirm");
        if (code == 0) {
            const auto result = await(api.confirmLessonActionV2(actionId, version));
            QCOMPARE(result.status(), QStringLiteral("CONFIRMED"));
            QCOMPARE(result.lessonState(), QStringLiteral("1"));
            QCOMPARE(service->lastBody(path), (QJsonObject{{QStringLiteral("version"), 1}}));
            return;
        }
        const auto failure = aiServiceFailure(api.confirmLessonActionV2(actionId, version));
        QVERIFY(failure);
        if (code < 0) {
            // One text covers a bad id and a negative version alike.
            QCOMPARE(failure->msg(), QStringLiteral("actionId 必须是数字且 version 不能为负数"));
            QVERIFY(service->requests().isEmpty());
        } else {
            QCOMPARE(failure->code(), code);
            QVERIFY(AiService::isLessonActionExpired(*failure));
        }
    }

    void aLapsedActionGivesItsCode()
    {
        // The expiry lies in 1970, long before either time the clock is set to, so the action has
        // lapsed from the start.
        const QString id = ai->addAction(QJsonObject{{QStringLiteral("expiresAt"), QStringLiteral("1000")}}, 4312);
        const auto failure = aiServiceFailure(api.confirmLessonActionV2(id, 1));
        QCOMPARE(failure->code(), 4312);
        // Lesson actions and drafts have separate expiry codes, and one must not be taken for the
        // other.
        QVERIFY(AiService::isLessonActionExpired(*failure) && !AiService::isDraftExpired(*failure));
    }

    void selectableStudentsAreFilteredNewestFirst()
    {
        // Dropped are the deleted student 2, the blank name 4, identity 1, the empty id and the
        // entry that is no object. A missing identity is accepted.
        practice->data().students = QJsonDocument::fromJson(R"([
            {"id":"1","name":"旧","updateDate":100},
            {"id":"2","name":"已删","isDeleted":"1","updateDate":900},
            {"id":"3","name":" 新 ","updateDate":"500","identity":0},
            {"id":"4","name":"  ","updateDate":800},
            {"id":"5","name":"按创建","updateDate":0,"createDate":"1970-01-01T00:00:00.300Z"},
            {"id":"6","name":"同时一","updateDate":200},
            {"id":"7","name":"家长","identity":1,"updateDate":950},
            {"id":"8","name":"同时二","updateDate":200.7},
            {"id":"","name":"无号"},
            "x"])").array();
        const QList<AiMemberV2> members = await(api.listAiSelectableMembers());
        QStringList ids;
        for (const AiMemberV2 &member : members)
            ids << member.id();
        // Sorted by update time, newest first: 500, 300, 200, 200, 100. Student 5 has an update
        // time of 0 and falls back to the creation time, 300 ms. The fraction in 200.7 does not
        // count, so 6 and 8 tie and keep their given order.
        QCOMPARE(ids, (QStringList{QStringLiteral("3"), QStringLiteral("5"), QStringLiteral("6"),
                                   QStringLiteral("8"), QStringLiteral("1")}));
        // The name is trimmed only to see whether it is blank; it is returned with its spaces.
        QCOMPARE(members.first().name(), QStringLiteral(" 新 "));
        QVERIFY(service->requestsTo(AiService::membersPath).last().body.isEmpty());

        service->script(AiService::membersPath, TestService::failure(500, QStringLiteral("忙")));
        QCOMPARE(aiServiceFailure(api.listAiSelectableMembers())->code(), 500);
        // Only an envelope with code 0 lists students: a bare list, an object without a code or
        // a body that cannot be read is a failure, never a list.
        for (const QByteArray &unreadable : {QByteArray(), QByteArray("<html><body>502</body></html>"),
                                             QByteArray(R"([{"id":"1","name":"甲"})"),
                                             QByteArray(R"([{"id":"1","name":"甲"}])"),
                                             QByteArray(R"({"data":[{"id":"1","name":"甲"}]})")}) {
            // The status is 200 each time, so the failure has to come from reading the body.
            service->script(AiService::membersPath, TestService::raw(200, unreadable, "application/json"));
            QVERIFY2(aiServiceFailure(api.listAiSelectableMembers()), unreadable.constData());
        }
        // An empty list inside a proper envelope is a valid answer and must not be mixed up with
        // the failures above.
        service->script(AiService::membersPath, TestService::envelope(QJsonArray()));
        QCOMPARE(await(api.listAiSelectableMembers()).size(), 0);
    }

private:
    FixedClock clock{QDateTime(QDate(2025, 3, 5), QTime(9, 0)).toMSecsSinceEpoch()};
    AiService api{RequestClient::instance()};
};

// The class is declared in a .cpp file, so its moc output has to be included below for the
// Q_OBJECT parts to be defined.
KESTROVA_TEST_GUILESS_MAIN(TestAiService)
#include "tst_ai_service.moc"
