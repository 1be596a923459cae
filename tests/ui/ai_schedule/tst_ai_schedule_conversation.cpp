// The assistant's conversation without its screen, over the loopback service: what each
// request carries, how replies, failures, cancelling and closing change it, and what is stored.
#include "test_registry.h"
#include "ai_service_fixture.h"
#include "bus_recorder.h"
#include "core/eventbus/event_names.h"
#include "core/app/clock.h"
#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/http/request_client.h"
#include "core/service/ai_schedule_chat_history_store.h"
#include "core/service/ai_service.h"
#include "core/service/new_lesson_date_source.h"
#include "core/service/storage_service.h"
#include "test_env.h"
#include "ui/ai_schedule/ai_schedule_conversation.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <time.h>

using TestEnv::await;

namespace {
// Invalid JSON raises no error here: fromJson() gives a null document and object() then an empty
// object. A typo in a literal below therefore shows up later as a reply without fields, not as a
// parse failure.
QJsonObject aiConversationJson(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// The context repeats the draft's id and version, and the tests look for these as activeDraftId
// "d1" and activeDraftVersion 2 in later requests. The start, 1741140000000 ms, is 2025-03-05
// 10:00 in the Shanghai zone set by initTestCase().
const char *aiConversationDraft = R"({"type":"schedule_draft","message":"已生成草稿",
    "scheduleDraft":{"draftId":"d1","version":2,"status":"DRAFT","title":"钢琴课","startTime":1741140000000,"durationMinutes":60,"member":{"id":"7","name":"王小明"},"canConfirm":true},
    "context":{"kind":"DRAFT","id":"d1","version":2}})";
} // namespace

// Most tests register replies by message text with ai->addChatRule(), or queue one for a path with
// service->script(), then await send(). They check both ends: messages() for what the user sees,
// and service->lastBody() or countOf() for what went over the wire.
class TestAiScheduleConversation : public QObject, protected AiServiceFixture {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // One expected request below spells a lesson's start as "2026-03-05 10:00", so the zone is
        // fixed instead of taken from the machine. tzset() makes the C library read the changed
        // variable.
        qputenv("TZ", "Asia/Shanghai");
        tzset();
    }

    void init()
    {
        // If the service does not start, QVERIFY returns from init() before storage is used, and
        // Qt Test skips the test function.
        QVERIFY(startAiService(Clock::system()));
        // The stored chat belongs to this user id: the second test writes its history under
        // keyPrefix plus "42", and the store finds it there. Schedule ids are also "42" in most
        // tests, but that is a separate value.
        await(storage->setString(FramePrefs::userId, QStringLiteral("42")));
    }
    void cleanup()
    {
        stopAiService();
    }

    // One exchange is stored, then read back by a conversation for another schedule and by one for
    // the same schedule. The first block ends the original conversation, so what the later ones
    // show must come from storage.
    void sendsTheComposerTextAppliesTheReplyAndRestoresIt()
    {
        // The rule holds the question without the spaces typed below. The queryContext in its
        // reply is the frame that has to survive storage.
        ai->addChatRule({.message = QStringLiteral("这周还有哪些课？"),
                         .reply = aiConversationJson(R"({"type":"answer","message":"还有两节课",
                             "queryContext":{"schemaVersion":1,"queryType":"BALANCE","scope":"CURRENT_SCHEDULE",
                             "scheduleId":"42","timezoneOffsetMinutes":480}})")});
        {
            // The spaces around the id are deliberate: the request must carry "42", not " 42 ".
            AiScheduleConversation chat(QStringLiteral(" 42 "), Clock::system());
            QSignalSpy composer(&chat, &AiScheduleConversation::composerTextChanged);
            chat.composerText = QStringLiteral("  这周还有哪些课？ ");
            // Empty arguments make send() take its prompt from composerText. The first change
            // signalled afterwards is to an empty string, which is how the screen learns to clear
            // its input.
            await(chat.send({}));
            QCOMPARE(composer.first().first().toString(), QString());
            QCOMPARE(chat.messages().size(), 2);
            QVERIFY(chat.messages().at(0).isUser);
            QCOMPARE(chat.messages().at(0).text, QStringLiteral("这周还有哪些课？"));
            QCOMPARE(chat.messages().at(1).text, QStringLiteral("还有两节课"));
            QVERIFY(!chat.isGenerating());
            const QJsonObject sent = service->lastBody(AiService::chatPath);
            QCOMPARE(sent.value(u"currentScheduleId"), QJsonValue(QStringLiteral("42")));
            QCOMPARE(sent.value(u"message"), QJsonValue(QStringLiteral("这周还有哪些课？")));
            // No earlier answer has supplied a frame, so the key must be absent, not present with
            // an empty value.
            QVERIFY(!sent.contains(u"queryContext"));

            chat.close();
        }
        // The write may still be under way when close() returns, so the store is polled before
        // anyone restores from it.
        QTRY_VERIFY(AiScheduleChatHistoryStore(Clock::system()).load().has_value());
        // Another schedule keeps the messages but not the frame.
        AiScheduleConversation elsewhere(QStringLiteral("43"), Clock::system());
        await(elsewhere.restoreHistory());
        QCOMPARE(elsewhere.messages().size(), 2);
        QVERIFY(!elsewhere.queryContext().has_value());

        AiScheduleConversation reopened(QStringLiteral("42"), Clock::system());
        await(reopened.restoreHistory());
        QCOMPARE(reopened.messages().size(), 2);
        QCOMPARE(reopened.messages().at(1).text, QStringLiteral("还有两节课"));
        QVERIFY(reopened.queryContext().has_value());
        // The restored frame goes with the next question, and that answer carried none.
        await(reopened.send({.text = QStringLiteral("那下周呢")}));
        QCOMPARE(service->lastBody(AiService::chatPath).value(u"queryContext").toObject().value(u"queryType"),
                 QJsonValue(QStringLiteral("BALANCE")));
        // A frame lasts for one answer. The default answer has no queryContext, so it clears the
        // restored BALANCE frame instead of leaving it for a third question.
        QVERIFY(!reopened.queryContext().has_value());
        reopened.close();

    }

    // Starts a restore and leaves it unfinished, then tries both actions that could overwrite the
    // stored chat with an empty or shorter one. A fresh conversation must still find all the
    // messages.
    void aSendOrACloseWhileTheStoredChatIsReadKeepsIt()
    {
        QJsonArray chat;
        // Two rounds give four messages in the order question 0, answer 0, question 1, answer 1,
        // so index 3 is "回答 1" in the final check.
        for (int i = 0; i < 2; ++i) {
            chat.append(AiScheduleChatMessage::user(QStringLiteral("问题 %1").arg(i)).toJson());
            chat.append(AiScheduleChatMessage::operationError(QStringLiteral("回答 %1").arg(i)).toJson());
        }
        const QJsonObject stored{{QStringLiteral("schemaVersion"), AiScheduleChatHistorySnapshot::schemaVersion},
                                 {QStringLiteral("messages"), chat}};
        // The snapshot is written straight to storage, so no conversation has held these messages
        // before the read begins.
        await(storage->setString(AiScheduleChatHistoryStore::keyPrefix + QStringLiteral("42"),
                                 QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact))));
        {
            // Closed before its read ends: nothing is sent, and the empty chat is not stored.
            AiScheduleConversation reading(QStringLiteral("42"), Clock::system());
            // The returned task is not awaited on purpose. The read has begun but not ended when
            // this call returns, which is why busy() is already true on the next line.
            reading.restoreHistory();
            QVERIFY(reading.busy());
            await(reading.send({.text = QStringLiteral("新问题")}));
            QCOMPARE(service->countOf(AiService::chatPath), 0);
            reading.close();
        }
        // A missing write cannot be polled for. The pause gives a mistaken one time to land before
        // the count is checked.
        QTest::qWait(50);
        // Without a stored chat, value_or() gives an empty snapshot and the comparison fails with
        // 0 against 4, instead of an empty optional being read.
        QCOMPARE(AiScheduleChatHistoryStore(Clock::system()).load().value_or(AiScheduleChatHistorySnapshot{}).messages.size(), 4);
        AiScheduleConversation reopened(QStringLiteral("42"), Clock::system());
        await(reopened.restoreHistory());
        QVERIFY(!reopened.busy());
        QCOMPARE(reopened.messages().size(), 4);
        QCOMPARE(reopened.messages().at(3).text, QStringLiteral("回答 1"));
    }

    void refusesEmptyPromptsAndMissingSchedules()
    {
        AiScheduleConversation chat(std::nullopt, Clock::system());
        QSignalSpy toast(&chat, &AiScheduleConversation::toastRequested);
        QSignalSpy errorToast(&chat, &AiScheduleConversation::errorToastRequested);
        // U+3000 is the full-width space, which counts as blank too. The blank check comes before
        // the schedule check: this call raises the plain toast, and errorToast still holds just
        // one entry after the next call.
        await(chat.send({.text = QStringLiteral(" \u3000 ")}));
        QCOMPARE(toast.size(), 1);
        QCOMPARE(toast.first().first().toString(), QStringLiteral("请输入问题或操作需求"));
        await(chat.send({.text = QStringLiteral("这周还有哪些课？")}));
        QCOMPARE(errorToast.size(), 1);
        QCOMPARE(errorToast.first().first().toString(), QStringLiteral("请先选择课程表"));
        QCOMPARE(service->countOf(AiService::chatPath), 0);
        // A refused prompt leaves no question behind, so there is nothing to resend or store.
        QVERIFY(chat.messages().isEmpty());

        // The lesson cache's schedule serves when the screen has none.
        auto cache = std::make_shared<NewLessonDateSource>();
        cache->setScheduleId(QStringLiteral("9"));
        // The conversation was built before this cache was registered, so the schedule has to be
        // looked up when sending, not fixed in the constructor.
        ServiceLocator::instance().put(cache);
        await(chat.send({.text = QStringLiteral("这周还有哪些课？")}));
        QCOMPARE(service->lastBody(AiService::chatPath).value(u"currentScheduleId"), QJsonValue(QStringLiteral("9")));
    }

    void conversationContextFollowsTheReplies()
    {
        // The same rule answers both "排课" prompts, so the draft d1 arrives twice, at message
        // indexes 1 and 3.
        ai->addChatRule({.message = QStringLiteral("排课"), .reply = aiConversationJson(aiConversationDraft)});
        ai->addChatRule({.message = QStringLiteral("无上下文"), .reply = aiConversationJson(R"({"type":"answer","message":"嗯"})")});
        ai->addChatRule({.message = QStringLiteral("结束"),
                         .reply = aiConversationJson(R"({"type":"answer","message":"好","context":{"kind":"NONE"}})")});
        AiScheduleConversation chat(QStringLiteral("42"), Clock::system());
        await(chat.send({.text = QStringLiteral("排课")}));
        await(chat.send({.text = QStringLiteral("排课")}));
        // Only the newest draft card is left.
        QVERIFY(!chat.messages().at(1).draft.has_value());
        QVERIFY(chat.messages().at(3).draft.has_value());

        // A reply without a context keeps the open draft.
        await(chat.send({.text = QStringLiteral("无上下文")}));
        QJsonObject sent = service->lastBody(AiService::chatPath);
        QCOMPARE(sent.value(u"activeDraftId"), QJsonValue(QStringLiteral("d1")));
        QCOMPARE(sent.value(u"activeDraftVersion"), QJsonValue(2));
        // The request checked above left before any reply without a context had arrived. This
        // second one shows that such a reply did not drop the draft.
        await(chat.send({.text = QStringLiteral("无上下文")}));
        QCOMPARE(service->lastBody(AiService::chatPath).value(u"activeDraftId"), QJsonValue(QStringLiteral("d1")));

        // A context of kind none closes it and expires the card.
        await(chat.send({.text = QStringLiteral("结束")}));
        // The card stays in the chat with its draft, and just the status changes, so dereferencing
        // the optional is valid here.
        QCOMPARE(chat.messages().at(3).draft->status(), AiScheduleDraftV2::statusExpired);
        QVERIFY(!chat.activeDraftId());
        await(chat.send({.text = QStringLiteral("无上下文")}));
        QVERIFY(!service->lastBody(AiService::chatPath).contains(u"activeDraftId"));
    }

    void aFailureOffersARetryThatResendsTheExactRequest()
    {
        // A scripted reply serves one request. That is why the retry at the end gets the default
        // answer, not this failure again.
        service->script(AiService::chatPath, TestService::failure(5000, QStringLiteral("服务繁忙")));
        AiScheduleConversation chat(QStringLiteral("42"), Clock::system());
        QSignalSpy composer(&chat, &AiScheduleConversation::composerTextChanged);
        chat.composerText = QStringLiteral("这周还有哪些课？");
        await(chat.send({}));
        QCOMPARE(chat.messages().size(), 2);
        QCOMPARE(chat.messages().at(1).text, QStringLiteral("服务繁忙"));
        QCOMPARE(chat.messages().at(1).retryPrompt, QStringLiteral("这周还有哪些课？"));
        // The prompt came from the composer, so a failure puts it back there for editing, as well
        // as keeping it as retryPrompt on the failed message.
        QCOMPARE(chat.composerText, QStringLiteral("这周还有哪些课？"));

        // A chip's prompt does not come back into the composer.
        service->script(AiService::chatPath, TestService::failure(5000, QString()));
        // The first failure refilled the composer. It is emptied so that the check below can tell
        // whether the chip's prompt was put there. The failure has an empty text, so the generic
        // "未知错误" appears.
        chat.composerText.clear();
        await(chat.send({.text = QStringLiteral("这个月上了多少节课？")}));
        QCOMPARE(chat.messages().at(3).text, QStringLiteral("未知错误"));
        QVERIFY(chat.composerText.isEmpty());

        // Index 1 is the first failure. Its question and error leave the list and the question is
        // asked again at the end: [q1, error1, q2, error2] becomes [q2, error2, q1, answer], so
        // the size stays at 4 while the service counts a third request.
        await(chat.retryMessage(1));
        QCOMPARE(service->countOf(AiService::chatPath), 3);
        QCOMPARE(chat.messages().size(), 4);
        QCOMPARE(chat.messages().at(1).text, QStringLiteral("未知错误"));
        QCOMPARE(chat.messages().at(2).text, QStringLiteral("这周还有哪些课？"));
        QCOMPARE(chat.messages().at(3).text, ai->defaultAnswer);
    }

    void typedPicksFollowUpsAndLeaveRewritesShapeTheRequest()
    {
        // The originalMessage is what must be sent again once a student is picked. The two
        // candidates give the typed name something to match.
        ai->addChatRule({.message = QStringLiteral("还剩多少课时？"),
                         .reply = aiConversationJson(R"({"type":"member_candidates","message":"是哪位？",
                             "memberCandidates":[{"id":"7","name":"王小明"},{"id":"8","name":"李华"}],
                             "originalMessage":"还剩多少课时？"})")});
        ai->addChatRule({.message = QStringLiteral("今天的课"),
                         .reply = aiConversationJson(R"({"type":"answer","message":"有一节",
                             "lessonCandidates":[{"lessonId":"31","title":"钢琴课",
                             "startTime":"2026-03-05T10:00:00+08:00","lessonState":0}]})")});
        AiScheduleConversation chat(QStringLiteral("42"), Clock::system());
        await(chat.send({.text = QStringLiteral("还剩多少课时？")}));
        // A typed name picks the offered student: the earlier question goes again for them.
        await(chat.send({.text = QStringLiteral("李华")}));
        QJsonObject sent = service->lastBody(AiService::chatPath);
        QCOMPARE(sent.value(u"message"), QJsonValue(QStringLiteral("还剩多少课时？")));
        QCOMPARE(sent.value(u"selectedMemberId"), QJsonValue(QStringLiteral("8")));
        // The bubble shows what the user typed, though the request carried the earlier question
        // and id 8.
        QCOMPARE(chat.messages().at(2).text, QStringLiteral("李华"));
        QCOMPARE(chat.messages().size(), 4);

        await(chat.send({.text = QStringLiteral("今天的课")}));
        // The text names nobody, so it refers to the one lesson just offered. The request spells
        // out that lesson's start and carries its id, 31, while the bubble at index 6 keeps the
        // typed words.
        await(chat.send({.text = QStringLiteral("她请假了")}));
        sent = service->lastBody(AiService::chatPath);
        QCOMPARE(sent.value(u"message"), QJsonValue(QStringLiteral("请将 2026-03-05 10:00 的课程标记为已完成，学员请假")));
        QCOMPARE(sent.value(u"selectedLessonId"), QJsonValue(QStringLiteral("31")));
        QCOMPARE(chat.messages().at(6).text, QStringLiteral("她请假了"));

        // With a name in front, the rewrite is built from the name instead of the offered lesson:
        // "张三请假了。" loses its full stop and no lesson id is attached.
        await(chat.send({.text = QStringLiteral("张三请假了。")}));
        sent = service->lastBody(AiService::chatPath);
        QCOMPARE(sent.value(u"message"), QJsonValue(QStringLiteral("张三的课设置为已完成，学员请假")));
        QVERIFY(!sent.contains(u"selectedLessonId"));
    }

    // Holds the confirm reply until the conversation has been closed and destroyed, then releases
    // it. The refresh event and the stored status must still follow, because the lesson has been
    // created on the server by then.
    void aConfirmationFinishingAfterClosingIsStillApplied()
    {
        ai->addChatRule({.message = QStringLiteral("排课"), .reply = aiConversationJson(aiConversationDraft)});
        ai->addDraft(aiConversationJson(R"({"draftId":"d1","version":2,"title":"钢琴课","member":{"id":"7","name":"王小明"}})"));
        QList<QVariant> refreshed;
        BusRecorder<QVariant> recorder(Events::refreshStatistics, refreshed);
        auto chat = std::make_unique<AiScheduleConversation>(QStringLiteral("42"), Clock::system());
        await(chat->send({.text = QStringLiteral("排课")}));
        TestService::Reply held = TestService::envelope(aiConversationJson(R"({"status":"CONFIRMED","lessonId":"501","version":3})"));
        // A held reply waits at the service until releaseHeld(), which fixes the order of closing
        // and answering without relying on timing.
        held.hold = true;
        service->script(AiService::draftsPath + QStringLiteral("d1/confirm"), held);
        auto draft = chat->messages().last().draft;
        QVERIFY(draft && draft->canConfirm());
        auto task = chat->confirmDraft(*draft);
        // Waits until the request has reached the service. Closing earlier could end the
        // conversation before there was a confirmation to finish.
        QTRY_COMPARE(service->heldCount(), 1);
        QVERIFY(chat->busy());
        chat->close();
        // The task outlives its conversation here, so the rest of the confirmation must not depend
        // on the object.
        chat.reset();
        service->releaseHeld();
        await(std::move(task));
        QCOMPARE(refreshed.size(), 1);
        // Index 1 is the draft reply. Until the write lands, the value() calls give empty
        // defaults, so polling continues instead of reading out of range.
        QTRY_COMPARE(AiScheduleChatHistoryStore(Clock::system()).load().value_or(AiScheduleChatHistorySnapshot{})
                         .messages.value(1).value(u"draft").toObject().value(u"status"),
                     QJsonValue(QStringLiteral("CONFIRMED")));
    }

    void cancellingOrClosingDropsTheLateReply()
    {
        TestService::Reply held = TestService::envelope(aiConversationJson(R"({"type":"answer","message":"迟到"})"));
        held.hold = true;
        service->script(AiService::chatPath, held);
        auto chat = std::make_unique<AiScheduleConversation>(QStringLiteral("42"), Clock::system());
        chat->composerText = QStringLiteral("这周还有哪些课？");
        // The task is kept so that it can be awaited after the release. Awaiting it here would
        // block on the held reply.
        auto task = chat->send({});
        QTRY_COMPARE(service->heldCount(), 1);
        QVERIFY(chat->isGenerating() && chat->busy());
        // Busy: a second prompt is ignored.
        await(chat->send({.text = QStringLiteral("另一个")}));
        QCOMPARE(chat->messages().size(), 1);
        // Cancelling takes the unanswered question out of the chat and puts its text back into the
        // composer.
        chat->cancelGenerating();
        QVERIFY(chat->messages().isEmpty());
        QCOMPARE(chat->composerText, QStringLiteral("这周还有哪些课？"));
        QVERIFY(!chat->isGenerating());
        service->releaseHeld();
        // Awaiting the cancelled send lets the late reply be handled fully, so the empty chat
        // below is its final state.
        await(std::move(task));
        QVERIFY(chat->messages().isEmpty());

        service->script(AiService::chatPath, held);
        // Sends the text that cancelling put back into the composer, so no prompt has to be set
        // again.
        auto second = chat->send({});
        QTRY_COMPARE(service->heldCount(), 1);
        chat->close();
        chat.reset();
        service->releaseHeld();
        await(std::move(second));
        // Closing wrote the question; the late answer never joins it.
        QTRY_COMPARE(AiScheduleChatHistoryStore(Clock::system()).load().value_or(AiScheduleChatHistorySnapshot{}).messages.size(), 1);
    }

private:
};

// The class has Q_OBJECT but lives in a .cpp file, so the moc output must be included after it, as
// the next line does.
KESTROVA_TEST_MAIN(TestAiScheduleConversation)
#include "tst_ai_schedule_conversation.moc"
