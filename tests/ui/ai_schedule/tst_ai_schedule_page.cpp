// The assistant's chat screen over the loopback service: typing, the thinking bubble, the
// cards and their confirmation, failures with retry, and copying a bubble.
#include "test_registry.h"
#include "ai_service_fixture.h"
#include "ai_schedule_fixture.h"
#include "bus_recorder.h"
#include "core/app/app_clipboard.h"
#include "core/app/clock.h"
#include "core/app/frame_prefs.h"
#include "core/app/route_navigator.h"
#include "core/bean/lesson/lesson_detail_result.h"
#include "core/app/service_locator.h"
#include "core/eventbus/event_names.h"
#include "core/http/request_client.h"
#include "core/http/unsettled_writes.h"
#include "core/l10n/app_localizations.h"
#include "core/service/ai_schedule_chat_history_store.h"
#include "core/service/ai_service.h"
#include "core/service/storage_service.h"
#include "recording_overlay.h"
#include "test_env.h"
#include "ui/ai_schedule/ai_schedule_conversation.h"
#include "ui/ai_schedule/ai_schedule_draft_card.h"
#include "ui/ai_schedule/ai_lesson_action_card.h"
#include "ui/ai_schedule/ai_lesson_candidate_frame.h"
#include "ui/ai_schedule/ai_schedule_page.h"
#include "ui/dialog/modal_sheet.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkReply>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <time.h>

using TestEnv::await;

namespace {
// The texts a label showed, each time it was shown: a notice that leaves by itself may have
// gone before a test on a busy machine looks.
class AiPageShownTexts : public QObject {
public:
    // One entry per Show event, in order, so a label shown twice leaves its text here twice.
    // Comparing the whole list therefore also checks how often it was shown.
    QStringList texts;

protected:
    // Runs for the events of the object it is installed on, before that object gets them.
    // Returning false lets the event go on, so the watched label behaves as it would without the
    // filter.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The text is read while the Show event is being delivered, so what counts is the text the
        // label had at that moment. A text set after showing would not be recorded.
        if (event->type() == QEvent::Show)
            if (auto *label = qobject_cast<QLabel *>(watched))
                texts << label->text();
        return false;
    }
};
// A literal that does not parse gives a null document and so an empty object, with no error here.
// A typing slip in a reply shows up later, as a card or bubble that does not appear.
QJsonObject aiPageTestJson(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// Searches the whole widget tree below the page, in child order, which is what lets the tests
// speak of the first and the last bubble. The result is empty when no label matches, so a caller
// taking first() or last() relies on at least one bubble being there.
QStringList aiPageTestBubbles(const QWidget *page, const QString &name)
{
    QStringList texts;
    // isVisibleTo asks whether the label would show if the page did. Hidden labels are left out,
    // but a bubble scrolled out of the view still counts as long as its widget exists.
    for (const QLabel *label : page->findChildren<QLabel *>(name)) {
        if (label->isVisibleTo(page))
            texts.append(label->text());
    }
    return texts;
}
// A draft with two offered students (it cannot be confirmed yet) and one ready to confirm.
const char *const aiPageTestChoosingDraft = R"({"type":"schedule_draft","message":"请选择学员",
    "scheduleDraft":{"draftId":"d1","version":1,"status":"DRAFT","title":"钢琴课",
    "memberCandidates":[{"id":"7","name":"王小明"},{"id":"8","name":"王小红"}],
    "startTime":1772935200000,"durationMinutes":60,"lessonHour":"1","canConfirm":false},
    "context":{"kind":"DRAFT","id":"d1","version":1}})";
// Same draft id and version as the choosing draft, so both are confirmed and edited under the same
// paths. The difference is a settled "member" in place of "memberCandidates", and canConfirm true.
// startTime is in milliseconds: 1772935200000 is 8 Mar 2026 10:00 in Shanghai.
const char *const aiPageTestReadyDraft = R"({"type":"schedule_draft","message":"请确认课程",
    "scheduleDraft":{"draftId":"d1","version":1,"status":"DRAFT","title":"钢琴课",
    "member":{"id":"7","name":"王小明"},"startTime":1772935200000,"durationMinutes":60,
    "lessonHour":"1","canConfirm":true},
    "context":{"kind":"DRAFT","id":"d1","version":1}})";
// One student matched, one name ("小王") still to settle.
const char *const aiPageTestSlotDraft = R"({"type":"schedule_draft","message":"请确认",
    "scheduleDraft":{"draftId":"d1","version":1,"status":"DRAFT","title":"钢琴课",
    "memberSlots":[{"slotId":"s0","inputName":"王小明","member":{"id":"7","name":"王小明"}},
    {"slotId":"s1","inputName":"小王","memberCandidates":[{"id":"8","name":"王小红"}]}],
    "startTime":1772935200000,"durationMinutes":60,"lessonHour":"1","canConfirm":false},
    "context":{"kind":"DRAFT","id":"d1","version":1}})";
// The action has its own id, 88, which is the one in the confirmation path; 31 is the lesson it
// acts on. A listed lesson with id 31 is the same lesson, which the test of the listed lessons
// builds on.
const char *const aiPageTestAction = R"({"type":"lesson_action","message":"确认完成这节课？",
    "lessonAction":{"actionId":"88","version":1,"status":"PENDING","canConfirm":true,"actionType":"COMPLETE",
    "lessonId":"31","title":"钢琴课","member":{"id":"7","name":"王小明"},"startTime":1772935200000},
    "context":{"kind":"LESSON_ACTION","id":"88","version":1}})";

// Records what the lesson detail was opened with and answers as if the tutor deleted it.
class AiPageTestRoutes : public RouteNavigator {
public:
    // Route and arguments of each push, oldest first.
    QList<QPair<QString, QVariantMap>> opened;
    // The call is noted before the answer is given, so a test that sees the page react can already
    // read it. Both parameters are taken by value and so live in the coroutine's own frame,
    // whatever the caller does with its copies.
    QCoro::Task<QVariant> push(QString route, QVariantMap args) override
    {
        opened.append({route, args});
        co_return QVariant::fromValue(LessonDetailResult::deleted);
    }
};
} // namespace

// QtTest calls init and cleanup around each test function and, for those with a _data function,
// around each row, so every row starts with its own service. The service, its AI part and the
// storage come from the fixture. Pages are locals of the test functions and are destroyed before
// cleanup stops the service they talk to.
class TestAiSchedulePage : public QObject, protected AiServiceFixture {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The expected texts and dates are in Shanghai time: 1773108000000 must read as 10:00 on
        // 10 March. The zone is set before the first test runs, and tzset makes the C library take
        // it over.
        qputenv("TZ", "Asia/Shanghai");
        tzset();
    }

    void init()
    {
        // A failed check in init makes QtTest skip the test function, so no test runs against a
        // service that did not start.
        QVERIFY(startAiService(Clock::system()));
        // The same id is given to each page below and ends the storage key of the chat history. It
        // has to stay the same for a second page to find the chat of the first.
        await(storage->setString(FramePrefs::userId, QStringLiteral("42")));
    }
    void cleanup()
    {
        // The handler set by the copying test holds a reference to a local list that is gone by
        // now. Cleanup also runs after a failed test, so the handler cannot outlast that list into
        // the next one.
        AppClipboard::setHandlerForTesting({});
        stopAiService();
    }

    // Two exchanges on one page. The first is answered by a held reply, which freezes the page in
    // its waiting state so that it can be looked at without a race; the second is answered by the
    // chat rule and leads to a draft that is confirmed. Sending is tried both ways, by the button
    // and by the Return key.
    void theTutorTypesWaitsAndConfirmsADraft()
    {
        // The rule answers the message with this text, so it has to be the same as what is typed
        // further down. It is set up first and does not touch the other question.
        ai->addChatRule({.message = QStringLiteral("给王小明排周六上午10点的钢琴课"),
                         .reply = aiPageTestJson(R"({"type":"schedule_draft","message":"请确认课程",
                             "scheduleDraft":{"draftId":"d1","version":1,"status":"DRAFT","title":"钢琴课",
                             "member":{"id":"7","name":"王小明"},"startTime":1772935200000,"durationMinutes":60,
                             "lessonHour":"1","canConfirm":true},
                             "context":{"kind":"DRAFT","id":"d1","version":1}})")});
        AiSchedulePage page(QStringLiteral("42"));
        page.resize(420, 800);
        page.show();
        QVERIFY(page.findChild<QWidget *>(QStringLiteral("ai-schedule-suggestions"))->isVisible());
        // The greeting is drawn as an assistant bubble before anything was sent, so it comes first
        // in the list of such bubbles.
        QVERIFY(aiPageTestBubbles(&page, QStringLiteral("aiAssistantBubble")).first().startsWith(QStringLiteral("你好，我是晴舟 AI 助手")));

        auto *input = page.findChild<QPlainTextEdit *>(QStringLiteral("ai-chat-input"));
        auto *send = page.findChild<QPushButton *>(QStringLiteral("ai-send-prompt"));
        QVERIFY(!send->isVisible());
        // Blanks alone are no prompt: the send button stays hidden although the composer is not
        // empty.
        QTest::keyClicks(input, QStringLiteral("   "));
        QVERIFY(!send->isVisible());
        // Takes the blanks out again, so that the question goes in alone; its bubble is compared
        // with the exact text below.
        input->clear();

        TestService::Reply held = TestService::envelope(aiPageTestJson(R"({"type":"answer","message":"还有两节课"})"));
        // The service keeps this reply back until releaseHeld is called. Without the hold the
        // answer could arrive before the thinking bubble was looked at.
        held.hold = true;
        service->script(AiService::chatPath, held);
        input->insertPlainText(QStringLiteral("这周还有哪些课？")); // as a committed input method would
        QVERIFY(send->isVisible());
        QTest::mouseClick(send, Qt::LeftButton);
        // Once the service holds one reply the request has surely arrived, so the checks that
        // follow see the page in the middle of waiting and need no retries of their own.
        QTRY_COMPARE(service->heldCount(), 1);
        QVERIFY(page.findChild<QWidget *>(QStringLiteral("ai-thinking-message"))->isVisible());
        QVERIFY(input->isReadOnly());
        QVERIFY(page.findChild<QWidget *>(QStringLiteral("ai-cancel-prompt"))->isVisible());
        // The text left the composer on sending, not when the answer came.
        QVERIFY(input->toPlainText().isEmpty());
        service->releaseHeld();
        QTRY_VERIFY(aiPageTestBubbles(&page, QStringLiteral("aiAssistantBubble")).contains(QStringLiteral("还有两节课")));
        QVERIFY(!page.findChild<QWidget *>(QStringLiteral("ai-thinking-message"))->isVisible());
        QCOMPARE(aiPageTestBubbles(&page, QStringLiteral("aiUserBubble")), QStringList{QStringLiteral("这周还有哪些课？")});

        // Listening starts after the first exchange, so what is counted comes from the draft and
        // its confirmation. The list is declared before the recorder that fills it and is
        // therefore destroyed after it.
        QList<QVariant> refreshed;
        BusRecorder<QVariant> recorder(Events::refreshStatistics, refreshed);
        input->insertPlainText(QStringLiteral("给王小明排周六上午10点的钢琴课")); // as a committed input method would
        QTest::keyClick(input, Qt::Key_Return);
        QTRY_VERIFY(page.findChild<AiScheduleDraftCard *>());
        auto *confirm = page.findChild<QPushButton *>(QStringLiteral("ai-confirm-draft"));
        QVERIFY(confirm && confirm->isEnabled());
        QTest::mouseClick(confirm, Qt::LeftButton);
        QTRY_COMPARE(service->countOf(AiService::draftsPath + QStringLiteral("d1/confirm")), 1);
        // The card is the last message of the conversation, and its draft is changed in place by
        // the confirmation: no further message follows it.
        QTRY_COMPARE(page.conversation().messages().last().draft->status(), AiScheduleDraftV2::statusConfirmed);
        // Compared without waiting: the event must have been sent by the time the draft reads as
        // confirmed, and once only.
        QCOMPARE(refreshed.size(), 1);
        QTRY_VERIFY(page.findChild<QWidget *>(QStringLiteral("ai-view-created-lesson")));
    }

    // One scripted failure, then a retry that succeeds, and then a long press on the question's
    // bubble. The clipboard is replaced by a list, so the test neither reads nor changes the one
    // of the desktop.
    void aFailureOffersRetryAndABubbleCopiesOnLongPress()
    {
        QStringList copied;
        AppClipboard::setHandlerForTesting([&copied](std::unique_ptr<QMimeData> data) { copied.append(data->text()); });
        // The failure is used up by the first request. The retry finds no script left and gets the
        // service's default answer.
        service->script(AiService::chatPath, TestService::failure(5000, QStringLiteral("服务繁忙")));
        AiSchedulePage page(QStringLiteral("42"));
        page.resize(420, 800);
        page.show();
        auto *input = page.findChild<QPlainTextEdit *>(QStringLiteral("ai-chat-input"));
        input->insertPlainText(QStringLiteral("这周还有哪些课？")); // as a committed input method would
        QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("ai-send-prompt")), Qt::LeftButton);
        QTRY_VERIFY(page.findChild<QPushButton *>(QStringLiteral("ai-retry-message")));
        // After a failure the question is back in the composer, so the tutor may also change it
        // and send it anew.
        QCOMPARE(input->toPlainText(), QStringLiteral("这周还有哪些课？"));
        // Emptied on purpose: the retry must take its text from the failed message and not from
        // the composer.
        input->clear();
        QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("ai-retry-message")), Qt::LeftButton);
        QTRY_VERIFY(aiPageTestBubbles(&page, QStringLiteral("aiAssistantBubble")).contains(ai->defaultAnswer));
        QCOMPARE(service->countOf(AiService::chatPath), 2);
        // findChild also finds hidden widgets, so the button has to be gone and not merely out of
        // sight.
        QVERIFY(!page.findChild<QPushButton *>(QStringLiteral("ai-retry-message")));
        // The retry answers the question already shown; it does not add it a second time.
        QCOMPARE(aiPageTestBubbles(&page, QStringLiteral("aiUserBubble")).size(), 1);

        QLabel *user = page.findChild<QLabel *>(QStringLiteral("aiUserBubble"));
        // The notice exists from the start and is hidden, which is why the filter can be installed
        // before anything is copied.
        auto *notice = page.findChild<QLabel *>(QStringLiteral("aiCopiedNotice"));
        AiPageShownTexts shown;
        notice->installEventFilter(&shown);
        // Only pressed here. The wait in the next step keeps the event loop running with the
        // button still down, so the copy has to come from holding and not from the release.
        QTest::mousePress(user, Qt::LeftButton);
        QTRY_COMPARE(copied, QStringList{QStringLiteral("这周还有哪些课？")});
        QTest::mouseRelease(user, Qt::LeftButton);
        // Comparing the whole list says that the notice came up exactly once. The text comes from
        // the filter because the notice hides by itself and may be gone when this line looks.
        QTRY_COMPARE(shown.texts, QStringList{QStringLiteral("已复制")});
        QTRY_VERIFY(!notice->isVisible());
        notice->removeEventFilter(&shown);
    }

    // Each row gives the operation that fails, the code and message of the failure, and what must
    // follow. 4301 and 4302 expire the card, 4303 puts the newer draft in its place, and 5000
    // leaves the card as it was. An empty message makes the page use a text of its own, and for
    // 4303 that text differs between an edit and a confirmation.
    void aDraftOperationFailureChangesTheCardAsItsCodeSays_data()
    {
        QTest::addColumn<bool>("confirming");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("expired");
        QTest::addColumn<QString>("course");
        QTest::addColumn<int>("nextVersion"); // 0: no draft goes with the next request
        // The course of the draft as first sent. A row that expects it says that the failure did
        // not change the card's content.
        const QString same = QStringLiteral("钢琴课");
        QTest::newRow("edit, lapsed") << false << 4301 << QStringLiteral("草稿已失效") << QStringLiteral("草稿已失效")
                                      << true << same << 0;
        QTest::newRow("edit, expired, no message") << false << 4302 << QString() << QStringLiteral("未知错误") << true
                                                   << same << 0;
        // Traced: the failure carries version 5 titled 小提琴课, so the card shows that title, is not
        // expired, and the next message goes out with version 5.
        QTest::newRow("edit, newer version") << false << 4303 << QString() << QStringLiteral("草稿已更新，请重试")
                                             << false << QStringLiteral("小提琴课") << 5;
        QTest::newRow("edit, other") << false << 5000 << QStringLiteral("服务繁忙") << QStringLiteral("服务繁忙")
                                     << false << same << 1;
        QTest::newRow("confirm, newer version") << true << 4303 << QString() << QStringLiteral("未知错误") << false
                                                << QStringLiteral("小提琴课") << 5;
        QTest::newRow("confirm, lapsed") << true << 4301 << QString() << QStringLiteral("未知错误") << true << same << 0;
    }
    // Gets a draft card from the chat, makes one operation on it fail, and looks at the card. A
    // second message then shows which draft the conversation still holds, since that is what the
    // request carries along.
    void aDraftOperationFailureChangesTheCardAsItsCodeSays()
    {
        QFETCH(bool, confirming);
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QFETCH(bool, expired);
        QFETCH(QString, course);
        QFETCH(int, nextVersion);
        // A confirmation needs the draft that is ready; an edit needs the one that still offers
        // students to tap.
        ai->addChatRule({.message = QStringLiteral("排课"),
                         .reply = aiPageTestJson(confirming ? aiPageTestReadyDraft : aiPageTestChoosingDraft)});
        // Sent along with code 4303 only. The other rows get a JSON null in its place, so their
        // cards can take nothing new from the failure.
        const QJsonObject latest = aiPageTestJson(R"({"latestDraft":{"draftId":"d1","version":5,"status":"DRAFT",
            "title":"小提琴课","member":{"id":"7","name":"王小明"},"canConfirm":true}})");
        // Confirming has its own path below the draft's; tapping a student is an edit and goes to
        // the draft itself.
        const QString path = AiService::draftsPath + (confirming ? QStringLiteral("d1/confirm") : QStringLiteral("d1"));
        service->script(path, TestService::failure(code, message, code == 4303 ? QJsonValue(latest) : QJsonValue()));
        AiSchedulePage page(QStringLiteral("42"));
        showPage(page);
        sendTyped(page, QStringLiteral("排课"));
        QTRY_VERIFY(page.findChild<AiScheduleDraftCard *>());
        auto *tap = page.findChild<QAbstractButton *>(confirming ? QStringLiteral("ai-confirm-draft")
                                                             : QStringLiteral("ai-member-candidate-8"));
        QVERIFY(tap && tap->isEnabled());
        QTest::mouseClick(tap, Qt::LeftButton);
        QTRY_COMPARE(aiPageTestBubbles(&page, QStringLiteral("aiAssistantBubble")).last(), shown);
        // The composer is read-only and the send button hidden while a request runs, so the second
        // message has to wait for the end of this one.
        QTRY_VERIFY(!page.conversation().busy());
        // An operation error is not retried from the chat.
        QVERIFY(!page.findChild<QPushButton *>(QStringLiteral("ai-retry-message")));
        auto *card = page.findChild<AiScheduleDraftCard *>();
        // The label exists just on an expired card, so finding it is the whole test.
        QCOMPARE(bool(card->findChild<QLabel *>(QStringLiteral("aiDraftExpired"))), expired);
        QCOMPARE(AiScheduleFixture::rowValue(card, QStringLiteral("aiDraftCourseRow")), course);

        // No draft is named in the text. What the request says about one comes from the state the
        // failure left behind.
        sendTyped(page, QStringLiteral("下一步"));
        QTRY_COMPARE(service->countOf(AiService::chatPath), 2);
        const QJsonObject sent = service->lastBody(AiService::chatPath);
        // An expired draft must not be sent again. After 4303 the version is 5, from the newer
        // draft; after 5000 it is still 1, as the edit was not applied.
        if (nextVersion == 0) {
            QVERIFY(!sent.contains(u"activeDraftId"));
        } else {
            QCOMPARE(sent.value(u"activeDraftId"), QJsonValue(QStringLiteral("d1")));
            QCOMPARE(sent.value(u"activeDraftVersion"), QJsonValue(nextVersion));
        }
    }

    // The message and the expiry are independent here. Without a message the same text is shown
    // for 4310 and for 5000, though only the first ends the action. The last row guards against
    // reading the expiry off the text.
    void anActionConfirmFailureExpiresTheActionOnlyForItsCodes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("expired");
        QTest::newRow("lapsed, no message") << 4310 << QString() << QStringLiteral("操作已失效，请重新描述需求") << true;
        QTest::newRow("changed meanwhile") << 4312 << QStringLiteral("课程已变更") << QStringLiteral("课程已变更") << true;
        QTest::newRow("other, no message") << 5000 << QString() << QStringLiteral("操作已失效，请重新描述需求") << false;
    }
    // Brings up an action card, lets its confirmation fail, and compares three places that have to
    // agree: the expired label, the confirm button and the action the conversation holds as
    // active.
    void anActionConfirmFailureExpiresTheActionOnlyForItsCodes()
    {
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QFETCH(bool, expired);
        ai->addChatRule({.message = QStringLiteral("完成这节课"), .reply = aiPageTestJson(aiPageTestAction)});
        service->script(AiService::lessonActionsPath + QStringLiteral("88/confirm"), TestService::failure(code, message));
        AiSchedulePage page(QStringLiteral("42"));
        showPage(page);
        sendTyped(page, QStringLiteral("完成这节课"));
        QTRY_VERIFY(page.findChild<QPushButton *>(QStringLiteral("ai-confirm-lesson-action")));
        QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("ai-confirm-lesson-action")), Qt::LeftButton);
        QTRY_COMPARE(aiPageTestBubbles(&page, QStringLiteral("aiAssistantBubble")).last(), shown);
        QTRY_VERIFY(!page.conversation().busy());
        QVERIFY(!page.findChild<QPushButton *>(QStringLiteral("ai-retry-message")));
        auto *card = page.findChild<AiLessonActionCard *>();
        QCOMPARE(bool(card->findChild<QLabel *>(QStringLiteral("aiActionExpired"))), expired);
        auto *confirm = card->findChild<QPushButton *>(QStringLiteral("ai-confirm-lesson-action"));
        // An expired card passes whether its button is missing or disabled; a card still alive
        // must have it and have it enabled.
        QCOMPARE(confirm && confirm->isEnabled(), !expired);
        // Once expired, the action is no longer the active one; after another failure it stays, so
        // the tutor can confirm again.
        QCOMPARE(page.conversation().activeLessonActionId().has_value(), !expired);
    }

    // Three edits in a row on one draft, from three different sheets. The order matters: each
    // accepted edit raises the draft's version, and the last step checks the number that results.
    // The request count on the draft's path goes 1, 2, 3 along with them.
    void theSheetsOpenedFromTheChatSendTheirEdits()
    {
        // Student 7 is already matched in the draft, 8 is the candidate offered for the open name,
        // and 9 is known to the student list alone. Each plays its own part below.
        practice->data().students = QJsonDocument::fromJson(R"([{"id":"7","name":"王小明"},{"id":"8","name":"王小红"},
            {"id":"9","name":"李华"}])").array();
        ai->addChatRule({.message = QStringLiteral("排课"), .reply = aiPageTestJson(aiPageTestSlotDraft)});
        AiSchedulePage page(QStringLiteral("42"));
        showPage(page);
        sendTyped(page, QStringLiteral("排课"));
        QTRY_VERIFY(page.findChild<QPushButton *>(QStringLiteral("ai-select-member-slot-s1")));
        const QString draftPath = AiService::draftsPath + QStringLiteral("d1");

        // One unmatched name: only students not yet in the draft, under "请确认：<name>".
        QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("ai-select-member-slot-s1")), Qt::LeftButton);
        QTRY_VERIFY(ModalSheet::current(&page));
        ModalSheet *sheet = ModalSheet::current(&page);
        QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("aiSlotMemberTitle"))->text(), QStringLiteral("请确认：小王"));
        // Student 7 sits in the first slot already, so offering him again would put him in the
        // draft twice.
        QVERIFY(!sheet->findChild<QPushButton *>(QStringLiteral("ai-member-option-7")));
        // Student 9 is not among the slot's own candidates, so finding him shows that the sheet
        // offers the tutor's whole list less those already in the draft.
        QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("ai-member-option-9")), Qt::LeftButton);
        QTRY_COMPARE(service->countOf(draftPath), 1);
        // The whole object is compared, so the edit must carry the slot and the chosen student and
        // nothing else.
        QCOMPARE(service->lastBody(draftPath).value(u"updates").toObject(),
                 aiPageTestJson(R"({"memberSelection":{"slotId":"s1","memberId":"9"}})"));
        QTRY_VERIFY(!page.conversation().busy());
        QVERIFY(!ModalSheet::current(&page));

        // The whole list: ticking a second student sends the ids.
        QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("ai-select-member")), Qt::LeftButton);
        QTRY_VERIFY(ModalSheet::current(&page));
        // Fetched anew, as the sheet from the step before is closed and its pointer must not be
        // used any more.
        sheet = ModalSheet::current(&page);
        // Here the students are check boxes, while the slot's sheet had push buttons under the
        // same kind of name. The type given to findChild tells them apart.
        auto *box = sheet->findChild<QCheckBox *>(QStringLiteral("ai-member-option-8"));
        QVERIFY(box && !box->isChecked());
        // A check box reacts to clicks on its mark and label, not on the empty space beside them.
        // The default click goes to the middle, which in a wide box may hit nothing, so the point
        // is set near the left edge.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(10, box->height() / 2));
        QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("ai-save-members")), Qt::LeftButton);
        QTRY_COMPARE(service->countOf(draftPath), 2);
        const QJsonArray ids = service->lastBody(draftPath).value(u"updates").toObject().value(u"memberIds").toArray();
        QVERIFY(ids.contains(QJsonValue(QStringLiteral("8"))));
        QTRY_VERIFY(!ModalSheet::current(&page));

        // The editor sends the changed title against the newest version and closes.
        QTRY_VERIFY(!page.conversation().busy());
        // This button is disabled while a request runs and a click on it would be lost, hence the
        // wait for the conversation to be idle just before.
        QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("ai-adjust-draft")), Qt::LeftButton);
        QTRY_VERIFY(ModalSheet::current(&page));
        sheet = ModalSheet::current(&page);
        auto *title = sheet->findChild<QLineEdit *>(QStringLiteral("ai-edit-title"));
        // With everything selected, the insert replaces the old title instead of adding to it.
        title->selectAll();
        title->insert(QStringLiteral("小提琴课")); // as a committed input method would
        QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("ai-save-draft")), Qt::LeftButton);
        QTRY_COMPARE(service->countOf(draftPath), 3);
        // The draft came as version 1 and two edits were accepted, so the third must name 3.
        // Sending the number the card started with would be an edit of an outdated draft.
        QCOMPARE(service->lastBody(draftPath).value(u"version"), QJsonValue(3));
        QCOMPARE(service->lastBody(draftPath).value(u"updates").toObject().value(u"title"), QJsonValue(QStringLiteral("小提琴课")));
        QTRY_VERIFY(!ModalSheet::current(&page));
        QTRY_COMPARE(AiScheduleFixture::rowValue(page.findChild<AiScheduleDraftCard *>(), QStringLiteral("aiDraftCourseRow")),
                     QStringLiteral("小提琴课"));
    }

    // The sheet would offer the tutor's students less those in the draft. The single student, 7,
    // is in it already, so nothing is left: the tutor gets a message instead of an empty sheet,
    // and no request is started.
    void noStudentToOfferOpensNoSheet()
    {
        practice->data().students = QJsonDocument::fromJson(R"([{"id":"7","name":"王小明"}])").array();
        ai->addChatRule({.message = QStringLiteral("排课"), .reply = aiPageTestJson(aiPageTestSlotDraft)});
        AiSchedulePage page(QStringLiteral("42"));
        showPage(page);
        // The spy is attached before anything is sent, so a message at a wrong moment would be
        // counted too and fail the comparison with 1.
        QSignalSpy toast(&page.conversation(), &AiScheduleConversation::toastRequested);
        sendTyped(page, QStringLiteral("排课"));
        QTRY_VERIFY(page.findChild<QPushButton *>(QStringLiteral("ai-select-member-slot-s1")));
        QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("ai-select-member-slot-s1")), Qt::LeftButton);
        QTRY_COMPARE(toast.size(), 1);
        QCOMPARE(toast.first().first().toString(), QStringLiteral("暂无可选择的学员"));
        QVERIFY(!ModalSheet::current(&page));
        QVERIFY(!page.conversation().busy());
    }

    // The navigator reports that the lesson was deleted in its detail screen. The card has to show
    // that at once, and a second page for the same user has to show it again from the stored chat.
    void aCreatedLessonDeletedMeanwhileStaysDeleted()
    {
        auto routes = std::make_shared<AiPageTestRoutes>();
        // Registered under the interface type, which is what the page asks for. The test keeps its
        // own pointer to the concrete class in order to read the pushes.
        ServiceLocator::instance().put<RouteNavigator>(std::shared_ptr<RouteNavigator>(routes));
        ai->addChatRule({.message = QStringLiteral("排课"), .reply = aiPageTestJson(aiPageTestReadyDraft)});
        {
            // Lives in its own block, so that the first page is destroyed before the second is
            // made and the second can only go by what was stored.
            AiSchedulePage page(QStringLiteral("42"));
            showPage(page);
            sendTyped(page, QStringLiteral("排课"));
            QTRY_VERIFY(page.findChild<QPushButton *>(QStringLiteral("ai-confirm-draft")));
            QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("ai-confirm-draft")), Qt::LeftButton);
            QTRY_VERIFY(page.findChild<QPushButton *>(QStringLiteral("ai-view-created-lesson")));
            // Read before the button is tapped, while the message surely holds the lesson's id;
            // the pushed argument is compared with it afterwards.
            const QString lessonId = *page.conversation().messages().last().draft->confirmedLessonId();
            QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("ai-view-created-lesson")), Qt::LeftButton);
            QTRY_VERIFY(!page.findChild<QPushButton *>(QStringLiteral("ai-view-created-lesson")));
            QCOMPARE(routes->opened.size(), 1);
            QCOMPARE(routes->opened.first().first, QStringLiteral("/lessonDetailPage"));
            QCOMPARE(routes->opened.first().second.value(QStringLiteral("lessonId")).toString(), lessonId);
            // The detail is opened on the draft's start time, passed as a date and not as the
            // number the service sent.
            QCOMPARE(routes->opened.first().second.value(QStringLiteral("selectedDateTime")).toDateTime(),
                     QDateTime::fromMSecsSinceEpoch(1772935200000));
            QCOMPARE(AiScheduleFixture::labelText(&page, QStringLiteral("ai-draft-created")), QStringLiteral("已删除"));
        }
        // Same user id, hence the same stored chat. The card must come back without the button
        // that opens the lesson, since there is none left to open.
        AiSchedulePage reopened(QStringLiteral("42"));
        showPage(reopened);
        QTRY_VERIFY(reopened.findChild<AiScheduleDraftCard *>());
        QVERIFY(!reopened.findChild<QPushButton *>(QStringLiteral("ai-view-created-lesson")));
        QCOMPARE(AiScheduleFixture::labelText(&reopened, QStringLiteral("ai-draft-created")), QStringLiteral("已删除"));
    }

    // First fills the chat with one of each thing that can be tapped: a retry button, a draft card
    // and a list of students. Then a held request shows that they are disabled while the cancel
    // buttons work, and cancelling shows that they come back as they were.
    void whileARequestRunsOnlyTheCancelButtonsWork()
    {
        ai->addChatRule({.message = QStringLiteral("还剩多少课时？"),
                         .reply = aiPageTestJson(R"({"type":"member_candidates","message":"是哪位？",
                             "memberCandidates":[{"id":"7","name":"王小明"},{"id":"8","name":"李华"}],
                             "originalMessage":"还剩多少课时？"})")});
        ai->addChatRule({.message = QStringLiteral("排课"), .reply = aiPageTestJson(aiPageTestChoosingDraft)});
        // Scripted replies go before the rules and are used once, so the failure meets the first
        // question and the two that follow get their rules' answers.
        service->script(AiService::chatPath, TestService::failure(5000, QStringLiteral("服务繁忙")));
        AiSchedulePage page(QStringLiteral("42"));
        showPage(page);
        sendTyped(page, QStringLiteral("这周还有哪些课？"));
        QTRY_VERIFY(page.findChild<QPushButton *>(QStringLiteral("ai-retry-message")));
        // The failed question was put back into the composer. sendTyped inserts into what is
        // there, so without this the next text would be joined to it and match no rule.
        page.findChild<QPlainTextEdit *>(QStringLiteral("ai-chat-input"))->clear();
        sendTyped(page, QStringLiteral("排课"));
        QTRY_VERIFY(page.findChild<QAbstractButton *>(QStringLiteral("ai-adjust-draft")));
        sendTyped(page, QStringLiteral("还剩多少课时？"));
        QTRY_VERIFY(page.findChild<QAbstractButton *>(QStringLiteral("ai-query-member-7")));

        // The messages already shown are kept as they are while others come and go.
        const QPointer<AiScheduleDraftCard> draftCard = page.findChild<AiScheduleDraftCard *>();
        // A QPointer turns null when its widget is destroyed. That these two still hold at the end
        // shows that the page kept the same widgets and did not build new ones in their place.
        const QPointer<QLabel> firstQuestion = page.findChild<QLabel *>(QStringLiteral("aiUserBubble"));
        QVERIFY(draftCard && firstQuestion);
        // The state to compare with at the end: this draft still needs a student, so its confirm
        // button is off for a reason that has nothing to do with the request.
        QVERIFY(!draftCard->findChild<QAbstractButton *>(QStringLiteral("ai-confirm-draft"))->isEnabled());

        TestService::Reply held = TestService::envelope(aiPageTestJson(R"({"type":"answer","message":"共 3 课时"})"));
        held.hold = true;
        service->script(AiService::chatPath, held);
        sendTyped(page, QStringLiteral("下个月呢"));
        QTRY_COMPARE(service->heldCount(), 1);
        // Collected while the request is held. A name that is not found puts a null in the list,
        // which the loop below reports as missing instead of crashing on it.
        QList<QAbstractButton *> idle{page.findChild<QAbstractButton *>(QStringLiteral("ai-retry-message")),
                                      page.findChild<QAbstractButton *>(QStringLiteral("ai-adjust-draft")),
                                      page.findChild<QAbstractButton *>(QStringLiteral("ai-member-candidate-8")),
                                      page.findChild<QAbstractButton *>(QStringLiteral("ai-query-member-7")),
                                      page.findChild<QAbstractButton *>(QStringLiteral("ai-switch-to-voice"))};
        for (QPushButton *chip : page.findChildren<QPushButton *>(QStringLiteral("aiSuggestionChip")))
            idle.append(chip);
        for (QAbstractButton *button : std::as_const(idle))
            QVERIFY2(button && !button->isEnabled(), qPrintable(button ? button->objectName() : QStringLiteral("missing")));
        QVERIFY(!page.findChild<QPushButton *>(QStringLiteral("ai-send-prompt"))->isVisible());
        auto *input = page.findChild<QPlainTextEdit *>(QStringLiteral("ai-chat-input"));
        QVERIFY(input->isReadOnly());
        auto *cancelPrompt = page.findChild<QPushButton *>(QStringLiteral("ai-cancel-prompt"));
        QVERIFY(cancelPrompt->isVisible() && cancelPrompt->isEnabled());
        auto *cancelThinking = page.findChild<QPushButton *>(QStringLiteral("ai-cancel-thinking"));
        QVERIFY(cancelThinking->isVisible() && cancelThinking->isEnabled());

        // Cancelling takes the question back into the composer.
        QTest::mouseClick(cancelThinking, Qt::LeftButton);
        // No waiting in these checks: the click itself ends the waiting state, while the service
        // still holds its reply.
        QVERIFY(!page.findChild<QWidget *>(QStringLiteral("ai-thinking-message"))->isVisible());
        QCOMPARE(input->toPlainText(), QStringLiteral("下个月呢"));
        QVERIFY(!aiPageTestBubbles(&page, QStringLiteral("aiUserBubble")).contains(QStringLiteral("下个月呢")));
        QVERIFY(!input->isReadOnly());
        QTRY_VERIFY(input->hasFocus());
        QTRY_VERIFY(page.findChild<QAbstractButton *>(QStringLiteral("ai-query-member-7"))->isEnabled());
        // Lets the held reply go now that nobody waits for it; it must not bring anything back.
        service->releaseHeld();
        // The failed question, the draft, the question about hours and the cancelled one make
        // four. Cancelling sent nothing more.
        QCOMPARE(service->countOf(AiService::chatPath), 4);
        QVERIFY(draftCard && firstQuestion && draftCard->isVisible());
        QVERIFY(page.findChild<QAbstractButton *>(QStringLiteral("ai-adjust-draft"))->isEnabled());
        // What the card itself holds disabled stays so once the request ends.
        QVERIFY(!draftCard->findChild<QAbstractButton *>(QStringLiteral("ai-confirm-draft"))->isEnabled());
    }

    // Covers the narrow case in which cancelling comes too late to stop the request: it ends
    // without an error, and its answer must be dropped all the same.
    void anAnswerArrivingAfterCancellingIsDropped()
    {
        TestService::Reply held = TestService::envelope(aiPageTestJson(R"({"type":"answer","message":"迟到的回答"})"));
        held.hold = true;
        service->script(AiService::chatPath, held);
        AiSchedulePage page(QStringLiteral("42"));
        showPage(page);
        sendTyped(page, QStringLiteral("这周还有哪些课？"));
        QTRY_COMPARE(service->heldCount(), 1);
        // The tutor cancels just as the answer's head arrives: its body is already on the way
        // and the request still ends as answered.
        QList<QNetworkReply *> inFlight;
        // Replies are children of their network manager, so the search from the application finds
        // them if the manager belongs to it. Finished replies and those for other paths are passed
        // over.
        for (QNetworkReply *reply : qApp->findChildren<QNetworkReply *>()) {
            if (!reply->isFinished() && reply->url().path().endsWith(AiService::chatPath))
                inFlight.append(reply);
        }
        // With more than one in flight, the hooks below might be put on the wrong reply.
        QCOMPARE(inFlight.size(), 1);
        auto *cancel = page.findChild<QPushButton *>(QStringLiteral("ai-cancel-prompt"));
        // metaDataChanged comes when the headers are in, before the reply has finished, so the
        // click runs in the middle of the delivery. The button is the connection's context: if it
        // were destroyed, the connection would go with it.
        connect(inFlight.first(), &QNetworkReply::metaDataChanged, cancel, [cancel] {
            QTest::mouseClick(cancel, Qt::LeftButton);
        });
        QNetworkReply *reply = inFlight.first();
        // Set when the reply ends without an error. This proves that the case was really reached:
        // had cancelling aborted the request, the wait for it would fail.
        bool answered = false;
        connect(reply, &QNetworkReply::finished, this, [&answered, reply] { answered = reply->error() == QNetworkReply::NoError; });
        service->releaseHeld();
        QTRY_VERIFY(answered);
        // What is checked next must not happen, so there is nothing to wait for. The pause gives a
        // late answer the time to do its harm.
        QTest::qWait(50);
        QVERIFY(!aiPageTestBubbles(&page, QStringLiteral("aiAssistantBubble")).contains(QStringLiteral("迟到的回答")));
        // Neither the question nor the answer is kept, and the greeting does not count as a
        // message. The question is back in the composer.
        QVERIFY(page.conversation().messages().isEmpty());
        QCOMPARE(page.findChild<QPlainTextEdit *>(QStringLiteral("ai-chat-input"))->toPlainText(),
                 QStringLiteral("这周还有哪些课？"));
    }

    // Three lessons, one for each look of a row: open, done, and one lacking both start and state.
    // Picking the open one then shows what is sent for a row.
    void lessonCandidateRowsShowTheirStateAndTime()
    {
        // 10 Mar 2026 10:00-11:00, 11 Mar 15:00 to 12 Mar 09:00, and one without a start.
        ai->addChatRule({.message = QStringLiteral("这周的课"),
                         .reply = aiPageTestJson(R"({"type":"lesson_candidates","message":"是哪一节？",
                             "originalMessage":"完成这节课","lessonCandidates":[
                             {"lessonId":"31","title":"钢琴课","startTime":1773108000000,"endTime":1773111600000,"lessonState":0},
                             {"lessonId":"32","title":" ","startTime":1773212400000,"endTime":1773277200000,"lessonState":1},
                             {"lessonId":"33","title":"视唱"}]})")});
        AiSchedulePage page(QStringLiteral("42"));
        showPage(page);
        sendTyped(page, QStringLiteral("这周的课"));
        QTRY_VERIFY(page.findChild<QWidget *>(QStringLiteral("ai-lesson-candidates")));
        const auto rowOf = [&page](const QString &name) { return page.findChild<QWidget *>(name); };
        // A row's name is made of the lesson's id and its start in milliseconds, with 0 standing
        // in when the lesson has no start, as for 33.
        QWidget *open = rowOf(QStringLiteral("ai-lesson-complete-31-1773108000000"));
        QWidget *done = rowOf(QStringLiteral("ai-lesson-complete-32-1773212400000"));
        QWidget *bare = rowOf(QStringLiteral("ai-lesson-complete-33-0"));
        QVERIFY(open && done && bare);
        const auto row = [](QWidget *widget) { return qobject_cast<AiLessonCandidateFrame *>(widget); };
        QTRY_COMPARE(row(open)->timeText(), QStringLiteral("3月10日 10:00–11:00"));
        // The end falls on another day, so it carries its own date. In the first row both ends are
        // on 10 March and the date is written once.
        QCOMPARE(row(done)->timeText(), QStringLiteral("3月11日 15:00–3月12日 09:00"));
        QCOMPARE(row(bare)->timeText(), QStringLiteral("-"));
        // The title sent is a single blank, which counts as none and is replaced by a general
        // word.
        QCOMPARE(row(done)->title(), QStringLiteral("课程"));
        QCOMPARE(row(open)->title(), QStringLiteral("钢琴课"));
        QVERIFY(page.findChild<QLabel *>(QStringLiteral("aiLessonCandidatesHeader")));
        QCOMPARE(open->findChild<QPushButton *>(QStringLiteral("ai-lesson-candidate-31"))->text(), QStringLiteral("选择这节"));
        QCOMPARE(AiScheduleFixture::labelText(done, QStringLiteral("aiLessonCandidateDone")), QStringLiteral("已完成"));
        QVERIFY(!done->findChild<QPushButton *>());
        // Without a known state the row offers nothing and claims nothing: it has neither the
        // button nor the done label.
        QVERIFY(!bare->findChild<QPushButton *>() && !bare->findChild<QLabel *>(QStringLiteral("aiLessonCandidateDone")));

        // Picking sends the request the rows answer, for that lesson, without a new message.
        QTest::mouseClick(open->findChild<QPushButton *>(QStringLiteral("ai-lesson-candidate-31")), Qt::LeftButton);
        QTRY_COMPARE(service->countOf(AiService::chatPath), 2);
        const QJsonObject sent = service->lastBody(AiService::chatPath);
        // The text sent is the reply's originalMessage, 完成这节课, and not what was typed, 这周的课. The
        // choice travels beside it as selectedLessonId.
        QCOMPARE(sent.value(u"message"), QJsonValue(QStringLiteral("完成这节课")));
        QCOMPARE(sent.value(u"selectedLessonId"), QJsonValue(QStringLiteral("31")));
        QTRY_COMPARE(aiPageTestBubbles(&page, QStringLiteral("aiUserBubble")), QStringList{QStringLiteral("这周的课")});
    }

    // Measures the composer's height while lines are added, then its limit on length, and last the
    // voice button, which here gives a message and leaves both the text and the service alone.
    void theComposerGrowsToFourLinesKeepsTwoThousandCharactersAndHasNoVoice()
    {
        auto overlay = std::make_shared<RecordingOverlay>();
        // Put in place before the page is used, so that the message is recorded as an event
        // instead of being drawn.
        ServiceLocator::instance().put<LoadingOverlay>(overlay);
        AiSchedulePage page(QStringLiteral("42"));
        showPage(page);
        auto *input = page.findChild<QPlainTextEdit *>(QStringLiteral("ai-chat-input"));
        const int oneLine = input->height();
        input->insertPlainText(QStringLiteral("一\n二"));
        QVERIFY(input->height() > oneLine);
        input->insertPlainText(QStringLiteral("\n三\n四"));
        // Four lines are in now. The two added next make six, and the height must not change any
        // more; the rest is reached by scrolling.
        const int fourLines = input->height();
        input->insertPlainText(QStringLiteral("\n五\n六"));
        QCOMPARE(input->height(), fourLines);

        input->clear();
        input->insertPlainText(QString(2001, QLatin1Char('a'))); // as a paste would
        // A text that is too long is cut to the limit and not refused as a whole.
        QCOMPARE(input->toPlainText().size(), AiSchedulePage::inputLimit);

        QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("ai-switch-to-voice")), Qt::LeftButton);
        QCOMPARE(overlay->events, QStringList{QStringLiteral("toast:语音输入仅支持 Android 和 iOS")});
        QCOMPARE(input->toPlainText().size(), AiSchedulePage::inputLimit);
        QCOMPARE(service->countOf(AiService::chatPath), 0);
    }

    // The list and the action arrive in two separate messages and meet in lesson 31. Confirming
    // the action has to change the row in the older message too, and the second page must show
    // both from the stored chat.
    void aConfirmedActionCompletesTheListedLessonAndStaysAfterReopening()
    {
        ai->addChatRule({.message = QStringLiteral("今天的课"),
                         .reply = aiPageTestJson(R"({"type":"answer","message":"今天有两节课","lessonCandidates":[
                             {"lessonId":"31","title":"钢琴课","startTime":1772935200000,"lessonState":0},
                             {"lessonId":"32","title":"视唱","startTime":1772942400000,"lessonState":0}]})")});
        ai->addChatRule({.message = QStringLiteral("好的，继续"), .reply = aiPageTestJson(aiPageTestAction)});
        QList<QVariant> refreshed;
        BusRecorder<QVariant> recorder(Events::refreshStatistics, refreshed);
        // Lesson 31 and its start, as in the list's reply. The same name finds the row on both
        // pages.
        const QString listed = QStringLiteral("ai-lesson-complete-31-1772935200000");
        {
            AiSchedulePage page(QStringLiteral("42"));
            showPage(page);
            sendTyped(page, QStringLiteral("今天的课"));
            QTRY_VERIFY(page.findChild<QWidget *>(listed));
            sendTyped(page, QStringLiteral("好的，继续"));
            QTRY_VERIFY(page.findChild<QPushButton *>(QStringLiteral("ai-confirm-lesson-action")));
            // Agreeing in words is an ordinary message sent to the service; it does not confirm
            // anything by itself. The button on the card does that.
            QCOMPARE(service->lastBody(AiService::chatPath).value(u"message"), QJsonValue(QStringLiteral("好的，继续")));
            QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("ai-confirm-lesson-action")), Qt::LeftButton);
            QTRY_VERIFY(page.findChild<QWidget *>(QStringLiteral("ai-lesson-action-confirmed")));
            QTRY_VERIFY(page.findChild<QWidget *>(listed)->findChild<QLabel *>(QStringLiteral("aiLessonCandidateDone")));
            QVERIFY(!page.findChild<QWidget *>(listed)->findChild<QPushButton *>());
            // Another lesson of the list keeps its button.
            QVERIFY(page.findChild<QPushButton *>(QStringLiteral("ai-lesson-candidate-32")));
            QCOMPARE(refreshed.size(), 1);
            QVERIFY(!page.conversation().activeLessonActionId());
        }
        AiSchedulePage reopened(QStringLiteral("42"));
        showPage(reopened);
        QTRY_VERIFY(reopened.findChild<QWidget *>(QStringLiteral("ai-lesson-action-confirmed")));
        QVERIFY(reopened.findChild<QWidget *>(listed)->findChild<QLabel *>(QStringLiteral("aiLessonCandidateDone")));
    }

    // Checks that the number of widgets depends on the view and not on the length of the chat,
    // first with one answer of 428 lessons and then with 500 messages. The rows are made as the
    // view reaches them, so after scrolling the test has to wait for them.
    void aLongAnswerAndALongChatMakeOnlyTheRowsNearTheView()
    {
        // An hour apart from 8 Mar 2026 10:00 on, lessons 1000 to 1427.
        const qint64 firstStart = 1772935200000;
        const int listed = 428;
        // Hides the fixture's member of the same name, which other tests use for the lessons the
        // service holds.
        QJsonArray lessons;
        for (int i = 0; i < listed; ++i)
            lessons.append(QJsonObject{{QStringLiteral("lessonId"), QString::number(1000 + i)},
                                       {QStringLiteral("title"), QStringLiteral("钢琴课")},
                                       {QStringLiteral("startTime"), firstStart + qint64(i) * 3600000},
                                       {QStringLiteral("lessonState"), 0}});
        ai->addChatRule({.message = QStringLiteral("这周还有哪些课？"),
                         .reply = QJsonObject{{QStringLiteral("type"), QStringLiteral("answer")},
                                              {QStringLiteral("message"), QStringLiteral("这周还有这些课")},
                                              {QStringLiteral("lessonCandidates"), lessons}}});
        // Builds the name the page gives to the row of lesson i. For i = 0 that is
        // ai-lesson-complete-1000-1772935200000; for i = 1 the id is 1001 and the start one hour,
        // 3600000 ms, later.
        const auto rowName = [firstStart](int i) {
            return QStringLiteral("ai-lesson-complete-%1-%2").arg(1000 + i).arg(firstStart + qint64(i) * 3600000);
        };
        // Goes through all widgets below the page, since findChildren takes an exact name and the
        // rows share just the beginning of theirs.
        const auto madeRows = [](const QWidget *page, const QString &prefix) {
            int made = 0;
            for (const QWidget *row : page->findChildren<QWidget *>()) {
                if (row->objectName().startsWith(prefix) && row->isVisibleTo(page))
                    ++made;
            }
            return made;
        };
        QJsonArray chat;
        {
            AiSchedulePage page(QStringLiteral("42"));
            showPage(page);
            sendTyped(page, QStringLiteral("这周还有哪些课？"));
            // The list follows its end: the last lesson shows, and only its neighbours are made.
            QTRY_VERIFY(page.findChild<QWidget *>(rowName(listed - 1)));
            QTRY_VERIFY(page.findChild<QWidget *>(rowName(listed - 1))->isVisible());
            // The limit is loose, as the exact number depends on fonts and row heights, yet far
            // below 428. The number found is printed when the check fails.
            QVERIFY2(madeRows(&page, QStringLiteral("ai-lesson-complete-")) < 60,
                     qPrintable(QString::number(madeRows(&page, QStringLiteral("ai-lesson-complete-")))));
            // The first row was not made at all; a hidden one would be found here.
            QVERIFY(!page.findChild<QWidget *>(rowName(0)));
            // Scrolled back to the first lesson, it picks as any row does.
            QScrollBar *bar = page.findChild<QScrollArea *>(QStringLiteral("aiMessageList"))->verticalScrollBar();
            bar->triggerAction(QAbstractSlider::SliderToMinimum);
            QTRY_VERIFY(page.findChild<QPushButton *>(QStringLiteral("ai-lesson-candidate-1000")));
            QVERIFY(madeRows(&page, QStringLiteral("ai-lesson-complete-")) < 60);
            QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("ai-lesson-candidate-1000")), Qt::LeftButton);
            QTRY_COMPARE(service->countOf(AiService::chatPath), 2);
            QCOMPARE(service->lastBody(AiService::chatPath).value(u"selectedLessonId"), QJsonValue(QStringLiteral("1000")));
            // Lets the picked lesson's request end before the page goes, so that it is over when
            // the stored chat is replaced below.
            QTRY_VERIFY(!page.conversation().busy());
        }
        // A stored chat of 500 messages opens at its end, made near the view only.
        for (int i = 0; i < 250; ++i) {
            // Each turn adds a question and a reply, so 250 turns make the 500 messages expected
            // below. The replies are operation errors, which are drawn as assistant bubbles.
            chat.append(AiScheduleChatMessage::user(QStringLiteral("问题 %1").arg(i)).toJson());
            chat.append(AiScheduleChatMessage::operationError(QStringLiteral("回答 %1").arg(i)).toJson());
        }
        const QJsonObject stored{{QStringLiteral("schemaVersion"), AiScheduleChatHistorySnapshot::schemaVersion},
                                 {QStringLiteral("messages"), chat}};
        // Written under the key of user 42 before the second page is made; it takes the place of
        // the chat the first page may have left there.
        await(storage->setString(AiScheduleChatHistoryStore::keyPrefix + QStringLiteral("42"),
                                 QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact))));
        AiSchedulePage reopened(QStringLiteral("42"));
        showPage(reopened);
        // The conversation holds all 500 messages; the checks after this one show that bubbles
        // exist for a few of them only.
        QTRY_COMPARE(reopened.conversation().messages().size(), 500);
        QTRY_VERIFY(aiPageTestBubbles(&reopened, QStringLiteral("aiAssistantBubble")).contains(QStringLiteral("回答 249")));
        const int bubbles = aiPageTestBubbles(&reopened, QStringLiteral("aiUserBubble")).size();
        QVERIFY2(bubbles > 0 && bubbles < 60, qPrintable(QString::number(bubbles)));
        QVERIFY(!aiPageTestBubbles(&reopened, QStringLiteral("aiUserBubble")).contains(QStringLiteral("问题 0")));
    }

    // A confirmation whose answer is lost (the service applied it, or not) says only that it is
    // not confirmed yet, and its card is being confirmed and cannot be confirmed again; once the
    // app has settled it, the card shows what the service did and the service holds one change.
    void aConfirmationWhoseAnswerIsLostIsSettledByTheApp_data()
    {
        QTest::addColumn<bool>("isDraft");
        // Carried as an int and cast back in the test, so the enum needs no registration as a
        // metatype.
        QTest::addColumn<int>("settled"); // UnsettledWrites::Outcome
        QTest::newRow("draft, applied") << true << int(UnsettledWrites::Outcome::applied);
        QTest::newRow("lesson action, applied") << false << int(UnsettledWrites::Outcome::applied);
        QTest::newRow("draft, refused") << true << int(UnsettledWrites::Outcome::refused);
        QTest::newRow("draft, not known") << true << int(UnsettledWrites::Outcome::unknown);
    }
    // First the app is kept from asking again, so the unsettled state can be examined at rest;
    // then it is allowed to, and the outcome is checked. The number of changes the service holds
    // is compared at each stage, as the aim is one change however often the confirmation is sent.
    void aConfirmationWhoseAnswerIsLostIsSettledByTheApp()
    {
        QFETCH(bool, isDraft);
        QFETCH(int, settled);
        using Outcome = UnsettledWrites::Outcome;
        const auto outcome = Outcome(settled);
        auto overlay = std::make_shared<RecordingOverlay>();
        ServiceLocator::instance().put<LoadingOverlay>(overlay);
        const QString path = isDraft ? AiService::draftConfirmPath(QStringLiteral("d1"))
                                     : AiService::lessonActionConfirmPath(QStringLiteral("88"));
        const QString confirmName = isDraft ? QStringLiteral("ai-confirm-draft") : QStringLiteral("ai-confirm-lesson-action");
        const QString confirmedName = isDraft ? QStringLiteral("ai-draft-created") : QStringLiteral("ai-lesson-action-confirmed");
        int actionsCarriedOut = 0;
        // Counts the actions that reach the point of being carried out and gives no reply of its
        // own.
        ai->setActionApplier([&actionsCarriedOut](const QJsonObject &, const TestService::Request &) {
            ++actionsCarriedOut;
            return std::optional<TestService::Reply>();
        });
        // Changes the service holds: lessons made, or lesson actions carried out.
        const auto changesHeld = [&] {
            return isDraft ? int(lessons->lessonsIn(lessons->defaultScheduleId()).size()) : actionsCarriedOut;
        };
        ai->addChatRule({.message = QStringLiteral("好的"),
                         .reply = aiPageTestJson(isDraft ? aiPageTestReadyDraft : aiPageTestAction)});
        UnsettledWrites &unsettled = UnsettledWrites::instance();
        // Long enough that the app does not ask again while the unsettled card is being looked at.
        // It is shortened further down, once these checks are done.
        unsettled.setPauseForTesting(600000);
        FixedClock clock(QDateTime::currentMSecsSinceEpoch());
        // The instance outlives the test while the clock is a local. The guard is declared after
        // the clock and so runs before it is destroyed, also when a failed check leaves the test
        // early.
        const auto systemClock = qScopeGuard([] { UnsettledWrites::instance().setClockForTesting(nullptr); });
        // A service that does not honour keys cannot be asked again.
        if (outcome == Outcome::unknown) {
            unsettled.setClockForTesting(&clock);
            service->setHonoursWriteKeys(false);
        }

        AiSchedulePage page(QStringLiteral("42"));
        showPage(page);
        sendTyped(page, QStringLiteral("好的"));
        QTRY_VERIFY(page.findChild<QPushButton *>(confirmName));
        // The answer broken off (the confirmation waits long for a whole one).
        TestService::Reply cut = TestService::envelope(QJsonObject{});
        cut.delivery = TestService::Reply::Delivery::cutMidBody;
        if (outcome == Outcome::refused) {
            // Not applied, and refused when the app asks again.
            service->script(path, cut);
            service->script(path, TestService::failure(5000, QStringLiteral("服务繁忙")));
        } else {
            // Here the service does carry out the confirmation and just its answer is lost, which
            // is why one change is held although the page knows of none.
            service->answerLate(path, cut);
        }
        QTest::mouseClick(page.findChild<QPushButton *>(confirmName), Qt::LeftButton);
        // lastSaid gives an empty text until the bubble shows, so this waits for both the message
        // and its bubble.
        QTRY_COMPARE(lastSaid(page), L()->aiConfirmUnconfirmed());
        QCOMPARE(overlay->errors(), QStringList());
        for (const QString &text : aiPageTestBubbles(&page, QStringLiteral("aiAssistantBubble")))
            QVERIFY2(!text.contains(QStringLiteral("网络")), qPrintable(text));
        QVERIFY(!page.conversation().busy());
        auto *confirm = qobject_cast<AiBusyButton *>(page.findChild<QPushButton *>(confirmName));
        QVERIFY(confirm);
        QCOMPARE(confirm->text(), L()->writeConfirming());
        QVERIFY(confirm->isBusy());
        QVERIFY(!confirm->isEnabled());
        // Asked for again from the conversation itself, it sends nothing.
        const AiScheduleChatMessage card = page.conversation().messages().at(page.conversation().messages().size() - 2);
        if (isDraft)
            await(page.conversation().confirmDraft(*card.draft));
        else
            await(page.conversation().confirmLessonAction(*card.lessonAction));
        // Still the one request from the button: the conversation itself refuses a second
        // confirmation, and the disabled button is not the only thing that holds it back.
        QCOMPARE(service->countOf(path), 1);
        QCOMPARE(changesHeld(), outcome == Outcome::refused ? 0 : 1);

        unsettled.setPauseForTesting(100);
        if (outcome == Outcome::unknown)
            clock.advance(UnsettledWrites::readBackWindowMs + 1000);
        QTRY_VERIFY(unsettled.isEmpty());
        const QStringList keys = service->keysSentTo(path);
        switch (outcome) {
        case Outcome::applied:
            QTRY_VERIFY(page.findChild<QWidget *>(confirmedName));
            QVERIFY(!page.findChild<QPushButton *>(confirmName));
            // The first sending and the app's second one. They carry the same key, which lets the
            // service see them as one confirmation and is why the count of changes stays at 1.
            QCOMPARE(keys.size(), 2);
            QCOMPARE(keys.last(), keys.first());
            QVERIFY(!overlay->events.filter(QStringLiteral("success:") + L()->writeSettledAppliedNamed(QString())).isEmpty());
            break;
        case Outcome::refused:
            // The reason the service gave is put after the app's own words.
            QTRY_COMPARE(lastSaid(page), L()->writeSettledRefused() + QStringLiteral("：服务繁忙"));
            QCOMPARE(keys.size(), 2);
            QCOMPARE(keys.last(), keys.first());
            break;
        case Outcome::unknown:
            QTRY_COMPARE(lastSaid(page), L()->aiConfirmSettledUnknown());
            // One key means one request: where keys are not honoured, asking again could make the
            // change twice, so the app did not.
            QCOMPARE(keys.size(), 1);
            break;
        }
        // Settled, whatever the outcome, the card no longer sits under "not confirmed yet".
        QTRY_VERIFY(!aiPageTestBubbles(&page, QStringLiteral("aiAssistantBubble")).contains(L()->aiConfirmUnconfirmed()));
        // Also looked for among the messages themselves, since a bubble might be missing just
        // because it is out of view.
        for (const AiScheduleChatMessage &message : page.conversation().messages())
            QVERIFY(message.text != L()->aiConfirmUnconfirmed());
        QCOMPARE(changesHeld(), outcome == Outcome::refused ? 0 : 1);
        if (outcome != Outcome::applied) {
            // Offered again: a new action, which the service applies once.
            confirm = qobject_cast<AiBusyButton *>(page.findChild<QPushButton *>(confirmName));
            QTRY_VERIFY(confirm && confirm->isEnabled());
            QVERIFY(!confirm->isBusy());
            QTest::mouseClick(confirm, Qt::LeftButton);
            QTRY_VERIFY(page.findChild<QWidget *>(confirmedName));
            // The keys up to here are compared with the latest. A new tap is a new action and
            // needs a new key; with the old one it would count as a repeat of the settled
            // confirmation.
            QVERIFY(!service->keysSentTo(path).mid(0, keys.size()).contains(service->keysSentTo(path).last()));
            // After the refusal the count goes from 0 to 1. In the unknown case the first
            // confirmation had already made the lesson, so it was 1 before and must not become 2.
            QCOMPARE(changesHeld(), 1);
        }
        QVERIFY(!page.conversation().busy());
    }

    // Closed and started again before the app knew: the stored card is still being confirmed while
    // the app asks again with the same key, then shows the lesson made, once.
    void aConfirmationStillUnsettledAtTheNextStartIsShownBeingConfirmed()
    {
        const QString path = AiService::draftConfirmPath(QStringLiteral("d1"));
        ai->addChatRule({.message = QStringLiteral("好的"), .reply = aiPageTestJson(aiPageTestReadyDraft)});
        UnsettledWrites &unsettled = UnsettledWrites::instance();
        // Keeps the app from settling the confirmation before the first page is closed.
        unsettled.setPauseForTesting(600000);
        TestService::Reply cut = TestService::envelope(QJsonObject{});
        cut.delivery = TestService::Reply::Delivery::cutMidBody;
        {
            AiSchedulePage page(QStringLiteral("42"));
            showPage(page);
            sendTyped(page, QStringLiteral("好的"));
            QTRY_VERIFY(page.findChild<QPushButton *>(QStringLiteral("ai-confirm-draft")));
            // The confirmation is applied and its answer lost, so the lesson exists while the
            // stored card still waits.
            service->answerLate(path, cut);
            QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("ai-confirm-draft")), Qt::LeftButton);
            QTRY_COMPARE(lastSaid(page), L()->aiConfirmUnconfirmed());
        }
        // A new start: what was kept in memory is gone, the store on disk is read again, and the
        // answer to the app's first asking is slow.
        unsettled.resetForTesting();
        TestService::Reply held = TestService::envelope(QJsonObject{});
        held.hold = true;
        // Meant for the app's second asking. Holding it keeps the confirmation unsettled for as
        // long as the reopened card is being checked.
        service->answerLate(path, held);
        AiSchedulePage reopened(QStringLiteral("42"));
        showPage(reopened);
        // Starts the asking again from what was stored. The page is already there, so it sees the
        // confirmation both waiting and settled.
        unsettled.resume();
        QTRY_COMPARE(service->heldCount(), 1);
        // A confirmation being settled does not block the chat: the card is busy, the conversation
        // is not.
        QTRY_VERIFY(!reopened.conversation().busy());
        auto *confirm = qobject_cast<AiBusyButton *>(reopened.findChild<QPushButton *>(QStringLiteral("ai-confirm-draft")));
        QTRY_VERIFY(confirm && confirm->text() == L()->writeConfirming());
        QVERIFY(!confirm->isEnabled());

        service->releaseHeld();
        QTRY_VERIFY(reopened.findChild<QWidget *>(QStringLiteral("ai-draft-created")));
        const QStringList keys = service->keysSentTo(path);
        QCOMPARE(keys.size(), 2);
        // A set drops equal entries, so a size of 1 from two requests means that both had the same
        // key, although the app was started anew in between.
        QCOMPARE(QSet<QString>(keys.cbegin(), keys.cend()).size(), 1);
        QCOMPARE(lessons->lessonsIn(lessons->defaultScheduleId()).size(), 1);
    }

private:
    // The conversation's last message, when its bubble shows.
    static QString lastSaid(AiSchedulePage &page)
    {
        const QString text = page.conversation().messages().last().text;
        // An empty text stands for a message whose bubble is not there yet, so a waiting
        // comparison tries again. The conversation must hold at least one message when this is
        // called.
        return aiPageTestBubbles(&page, QStringLiteral("aiAssistantBubble")).contains(text) ? text : QString();
    }
    void showPage(AiSchedulePage &page)
    {
        // A fixed size keeps the number of rows near the view about the same on each run, which
        // the limits on made rows rely on.
        page.resize(420, 800);
        page.show();
        // Waits until the window is really on the screen; focus and visibility cannot be relied on
        // before. A failure here leaves this helper only, is recorded, and the test goes on.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
    }
    // Types as a committed input method would and presses send.
    void sendTyped(AiSchedulePage &page, const QString &text)
    {
        auto *input = page.findChild<QPlainTextEdit *>(QStringLiteral("ai-chat-input"));
        // Inserts at the cursor and keeps what is there, so a composer that got a failed question
        // back has to be cleared first. The send button shows once there is text, which is why the
        // insert comes before the click.
        input->insertPlainText(text);
        QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("ai-send-prompt")), Qt::LeftButton);
    }

};

KESTROVA_TEST_MAIN(TestAiSchedulePage)
#include "tst_ai_schedule_page.moc"
