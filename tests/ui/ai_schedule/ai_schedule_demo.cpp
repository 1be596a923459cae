// Shows the assistant's cards and sheets, for looking at them by hand:
//   tests_ui ai_schedule_demo cards|editor|picker|chat|thinking|unconfirmed [dark] [top] [WIDTHxHEIGHT] [--grab FILE.png]
// chat shows the chat screen with a stored conversation (top: scrolled to its start); thinking also
// leaves a question unanswered; unconfirmed shows the draft's confirmation with its answer lost.
#include "test_registry.h"
#include "core/bean/ai/ai_lesson_action_v2.h"
#include "core/bean/ai/ai_schedule_draft_v2.h"
#include "core/app/clock.h"
#include "core/app/frame_prefs.h"
#include "core/http/request_client.h"
#include "core/http/unsettled_writes.h"
#include "core/l10n/app_localizations.h"
#include "core/service/ai_schedule_chat_history_store.h"
#include "core/service/ai_service.h"
#include "core/service/storage_service.h"
#include "fake_device_api.h"
#include "test_env.h"
#include "test_service.h"
#include "ui/ai_schedule/ai_schedule_conversation.h"
#include "ui/ai_schedule/ai_schedule_page.h"
#include "ui/ai_schedule/ai_lesson_action_card.h"
#include "ui/ai_schedule/ai_schedule_draft_card.h"
#include "ui/ai_schedule/ai_schedule_draft_editor.h"
#include "ui/ai_schedule/ai_schedule_member_picker.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_typography.h"

#include <QApplication>
#include <QJsonDocument>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Parses a JSON literal for the cards below. No parse error is collected, so text that isn't valid
// JSON yields an empty object and the card is built from a record without fields; check the
// literal first when a card looks blank.
QJsonObject aiScheduleDemoJson(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// Gives a local time in January 2026 as decimal milliseconds. It is text so that it can fill a
// placeholder beside other strings, and it stands unquoted in the JSON, where it reads as a
// number. For example, (10, 10) is Saturday 10 January at 10:00.
QString aiScheduleDemoStart(int day, int hour)
{
    return QString::number(QDateTime(QDate(2026, 1, day), QTime(hour, 0)).toMSecsSinceEpoch());
}

// Builds one draft that shows many states at once: two chosen members who share a name and differ
// by id, an open slot with two same-named candidates told apart by tags, a field source of each of
// three kinds, and a conflict warning. The caller picks the status alone, so cards made from it
// differ by nothing else.
AiScheduleDraftV2 aiScheduleDemoDraft(const QString &status)
{
    return AiScheduleDraftV2::fromJson(aiScheduleDemoJson(QStringLiteral(R"({
        "draftId": "d1", "status": "%1", "canConfirm": true,
        "members": [{"id": "10001", "name": "张三"}, {"id": "10002", "name": "张三"}],
        "memberSlots": [{"slotId": "s1", "inputName": "李雷", "memberCandidates": [
            {"id": "c1", "name": "李雷", "tags": ["初二"]}, {"id": "c2", "name": "李雷", "tags": ["高一"]}]}],
        "title": "钢琴一对二进阶课程（周末班）", "scheduleName": "默认课表",
        "startTime": %2, "durationMinutes": 90, "lessonHour": "1.5", "reminderMinutes": 30,
        "fieldSources": {"memberIds": "USER", "title": "HISTORY", "durationMinutes": "SYSTEM"},
        "missingFields": ["MEMBER"],
        "warnings": [{"code": "CONFLICT", "message": "该时间段与《数学辅导》有冲突，请确认是否仍要创建。"}]
    })").arg(status, aiScheduleDemoStart(10, 10))));
}

// Stacks the draft cards and then the lesson action cards in one scrolling column. The column
// starts without a parent; the scroll area takes ownership of it, and the caller's layout takes
// the scroll area.
QWidget *aiScheduleDemoCards()
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    // Each callback gets an empty function, so a press on a card does nothing while the card still
    // sees a handler for every one of its controls.
    AiScheduleDraftCard::Callbacks all;
    all.onChooseCandidate = [](const AiMemberV2 &) {};
    all.onChooseSlotCandidate = [](const AiDraftMemberSlotV2 &, const AiMemberV2 &) {};
    all.onChooseSlotMember = [](const AiDraftMemberSlotV2 &) {};
    all.onChooseMembers = [] {};
    all.onEdit = [] {};
    all.onConfirm = [] {};
    all.onRetry = [] {};
    all.onViewCreatedLesson = [] {};
    layout->addWidget(new AiScheduleDraftCard(aiScheduleDemoDraft(QStringLiteral("DRAFT")), {}, all));
    AiScheduleDraftCard::Flags confirming;
    confirming.isConfirming = true;
    // The draft being confirmed is a simple one: a single member, no open slot, no warning and
    // nothing listed as missing. It differs from the full draft above in its content as well as in
    // its flag.
    layout->addWidget(new AiScheduleDraftCard(
        AiScheduleDraftV2::fromJson(aiScheduleDemoJson(QStringLiteral(R"({"draftId": "d2", "status": "DRAFT",
            "canConfirm": true, "members": [{"id": "1", "name": "王五"}], "title": "数学", "startTime": %1,
            "durationMinutes": 60, "lessonHour": "1"})").arg(aiScheduleDemoStart(11, 15)))), confirming, all));
    layout->addWidget(new AiScheduleDraftCard(aiScheduleDemoDraft(QStringLiteral("CONFIRMED")), {}, all));
    layout->addWidget(new AiScheduleDraftCard(aiScheduleDemoDraft(QStringLiteral("EXPIRED")), {}, all));
    // Both handlers are set although they do nothing: the expired card leaves out its retry button
    // when it has no retry handler.
    AiLessonActionCard::Callbacks actions{[] {}, [] {}};
    // One template serves every kind of action: %1 is the lesson's start, %2 the proposed start,
    // %3 the type and %4 the status. All four are filled by a single arg call. The reason 请假 with
    // proposedMemberState 0 and proposedLessonState 1 gives the completion card its notice that no
    // lesson hours are charged.
    const QString action = QStringLiteral(R"({"actionId": "7", "title": "钢琴课", "member": {"id": "1", "name": "张三"},
        "startTime": %1, "proposedStartTime": %2, "actionType": "%3", "status": "%4", "canConfirm": true,
        "currentMemberState": 0, "proposedLessonState": 1, "proposedMemberState": 0, "proposedReason": "请假"})");
    // The first element spells out std::pair, which fixes the list's element type as a pair of C
    // strings; the plain braces after it are converted to that type. This is why both parts are
    // wrapped in QLatin1String before they go into arg.
    for (const auto &[type, status] : {std::pair{"COMPLETE", "PENDING"}, {"RESCHEDULE", "PENDING"},
                                       {"COMPLETE", "CONFIRMED"}, {"CANCEL", "EXPIRED"}})
        layout->addWidget(new AiLessonActionCard(
            AiLessonActionV2::fromJson(aiScheduleDemoJson(action.arg(aiScheduleDemoStart(10, 10), aiScheduleDemoStart(12, 16),
                                                                     QLatin1String(type), QLatin1String(status)))),
            AiLessonActionCard::Progress::idle, actions));
    // A confirmation whose answer was lost, being confirmed.
    layout->addWidget(new AiLessonActionCard(
        AiLessonActionV2::fromJson(aiScheduleDemoJson(action.arg(aiScheduleDemoStart(10, 10), aiScheduleDemoStart(12, 16),
                                                                 QStringLiteral("COMPLETE"), QStringLiteral("PENDING")))),
        AiLessonActionCard::Progress::unconfirmed, actions));
    // With a resizable widget the column follows the width of the viewport, so a WIDTHxHEIGHT
    // argument also changes the width the cards are laid out in.
    auto *scroll = new QScrollArea;
    scroll->setWidget(column);
    scroll->setWidgetResizable(true);
    AppTheme::setLook(scroll, Look::clearScroll);
    return scroll;
}
// A conversation of every kind of message, stored so that the chat screen restores it.
void aiScheduleDemoStoreChat(bool unconfirmed)
{
    QList<AiScheduleChatMessage> messages;
    // Turns a literal into a reply through the same fromJson that reads a server's answer, so the
    // stored messages have the shape of parsed ones.
    const auto reply = [](const QString &json) { return AiChatReplyV2::fromJson(aiScheduleDemoJson(json)); };
    // Every assistant and error message carries the question it belongs to, repeated word for word
    // from the user message before it. The first answer lists two lessons: one on 10 January from
    // 10:00 to 11:00, and one on 11 January at 15:00 that has no end time.
    messages << AiScheduleChatMessage::user(QStringLiteral("这周还有哪些课？"))
             << AiScheduleChatMessage::assistant(QStringLiteral("这周还有哪些课？"), reply(QStringLiteral(R"({
                    "type": "answer", "message": "这周还有两节课，其中一节已经完成。",
                    "lessonCandidates": [
                      {"lessonId": "31", "title": "钢琴一对二进阶课程（周末班）", "startTime": %1, "endTime": %2, "lessonState": 0},
                      {"lessonId": "32", "title": "", "startTime": %3, "lessonState": 1}]})")
                    .arg(aiScheduleDemoStart(10, 10), aiScheduleDemoStart(10, 11), aiScheduleDemoStart(11, 15))))
             << AiScheduleChatMessage::user(QStringLiteral("还剩多少课时？"))
             << AiScheduleChatMessage::assistant(QStringLiteral("还剩多少课时？"), reply(QStringLiteral(R"({
                    "type": "member_candidates", "message": "你想查哪位学员？", "originalMessage": "还剩多少课时？",
                    "memberCandidates": [{"id": "1", "name": "张三", "tags": ["初二"]}, {"id": "2", "name": "张三", "tags": ["高一"]},
                                         {"id": "3", "name": "李雷"}]})")))
             << AiScheduleChatMessage::user(QStringLiteral("把今天这节课标记为已完成"))
             << AiScheduleChatMessage::error(QStringLiteral("把今天这节课标记为已完成"), QStringLiteral("服务繁忙，请稍后再试"),
                                             std::nullopt, QStringLiteral("把今天这节课标记为已完成"), std::nullopt, std::nullopt)
             << AiScheduleChatMessage::user(QStringLiteral("给张三安排周六上午 10 点的课"));
    // Kept in a variable instead of being streamed in directly, because its draft has to be
    // attached first and its draft id may be needed afterwards.
    AiScheduleChatMessage draft = AiScheduleChatMessage::assistant(
        QStringLiteral("给张三安排周六上午 10 点的课"),
        reply(QStringLiteral(R"({"type": "schedule_draft", "message": "已为你生成排课草稿，请确认。"})")));
    // The reply above holds a type and a message but no draft, so the record is attached by hand.
    // The confirm path below reads its id, d1.
    draft.draft = aiScheduleDemoDraft(QStringLiteral("DRAFT"));
    messages << draft;
    // A lost confirmation takes two parts: the error message in the conversation, and an unsettled
    // write whose path is the confirm path of this same draft. With another draft id the write
    // would not belong to the card on screen.
    if (unconfirmed) {
        messages << AiScheduleChatMessage::operationError(L()->aiConfirmUnconfirmed());
        UnsettledWrite write;
        write.key = "\"demo\"";
        write.path = AiService::draftConfirmPath(draft.draft->draftId());
        write.body = R"({"version":1,"supportsMultiMember":true})";
        // The pause is set before the write is added, so the long value is already in place when
        // the write arrives.
        UnsettledWrites::instance().setPauseForTesting(3600000);
        UnsettledWrites::instance().add(std::move(write));
    }
    AiScheduleChatHistorySnapshot snapshot;
    // as_const keeps the range loop from detaching the shared list, which would copy every message
    // just to read it.
    for (const AiScheduleChatMessage &message : std::as_const(messages))
        snapshot.messages << message.toJson();
    // Waits until the save is done, because the chat page is created right after this and restores
    // what is stored. The temporary store lives to the end of the whole expression, so it outlasts
    // the task being awaited.
    TestEnv::await(AiScheduleChatHistoryStore(Clock::system()).save(std::move(snapshot)));
}
} // namespace

// Sets up the application, the look and fresh storage, then builds the screen named by the first
// argument and runs until the window is closed or the grab is taken. Fonts and theme are applied
// before any widget exists.
int aiScheduleDemo(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The screen's name must come first, since it is read by position; the other options are
    // searched for anywhere. With no arguments the cards are shown, but "dark" alone would be
    // taken as the screen's name and leave the window empty.
    const QString which = args.value(1, QStringLiteral("cards"));
    AppTypography::install(app, QStringLiteral("zh"));
    AppTheme::apply(app, args.contains(QStringLiteral("dark")));
    std::shared_ptr<StorageService> storage = TestEnv::putFreshStorage();

    QSize size(1280, 800);
    // An argument counts as a size when it contains an x and begins with a digit: "1024x768" is
    // split into 1024 and 768, while a word with an x in it is passed over. Containing an x also
    // means the text isn't empty, so at(0) is valid.
    for (const QString &arg : args)
        if (arg.contains(u'x') && arg.at(0).isDigit())
            size = QSize(arg.section(u'x', 0, 0).toInt(), arg.section(u'x', 1, 1).toInt());
    QWidget window;
    window.setProperty("surface", true);
    window.setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    window.resize(size);
    if (which == QLatin1String("cards"))
        layout->addWidget(aiScheduleDemoCards());
    // The chat talks to a local test service that holds its answers.
    TestService service;
    FakeDeviceApi devices(service);
    // Stays null except on the three chat screens, so the later steps that use the page test it
    // first.
    AiSchedulePage *page = nullptr;
    const bool unconfirmed = which == QLatin1String("unconfirmed");
    // The order matters here: the service must be running before its address is known, and the
    // address, token, user id and stored chat must all be in place before the page is created, as
    // the page works from them.
    if (which == QLatin1String("chat") || which == QLatin1String("thinking") || unconfirmed) {
        service.start();
        RequestClient::instance().setBaseAddressForTesting(service.baseUrl());
        TestEnv::await(storage->setString(FramePrefs::userToken,
                                          devices.addSession(QStringLiteral("书房电脑"), QStringLiteral("linux"), 0)));
        TestEnv::await(storage->setString(FramePrefs::userId, QStringLiteral("42")));
        aiScheduleDemoStoreChat(unconfirmed);
        // The same user id as the one just written to storage.
        page = new AiSchedulePage(QStringLiteral("42"));
        layout->addWidget(page);
    }
    window.show();
    if (which == QLatin1String("editor"))
        AiScheduleDraftEditor::open(&window, aiScheduleDemoDraft(QStringLiteral("DRAFT")),
                                    [](QJsonObject) -> QCoro::Task<bool> { co_return false; }, [] {});
    if (which == QLatin1String("picker")) {
        // Fourteen members with ids 10001 to 10014. The first two are both named 张三 and have the
        // ids of the draft's own members; the others are numbered 学员2 to 学员13.
        QList<AiMemberV2> offered;
        for (int i = 0; i < 14; ++i)
            offered << AiMemberV2(QString::number(10001 + i), i < 2 ? QStringLiteral("张三") : QStringLiteral("学员%1").arg(i));
        AiScheduleMemberPicker::open(&window, aiScheduleDemoDraft(QStringLiteral("DRAFT")), offered,
                                     [](QStringList) -> QCoro::Task<void> { co_return; });
    }
    if (page && which == QLatin1String("thinking")) {
        // The held reply is scripted before the question is sent, so the request finds it and
        // stays open, which keeps the page waiting for as long as the window is shown.
        TestService::Reply held = TestService::envelope(QJsonObject{});
        held.hold = true;
        service.script(AiService::chatPath, held);
        // The stored chat is read first; the conversation takes no question until then.
        if (!QTest::qWaitFor([page] { return !page->conversation().busy(); }))
            qWarning("the stored chat was not read");
        page->conversation().send({.text = QStringLiteral("这个月上了多少节课？")});
    }
    if (page && args.contains(QStringLiteral("top"))) {
        // The delay gives the event loop time to restore the messages and lay them out; before
        // that there is nothing to scroll. It is shorter than the grab's 800 ms, so a picture
        // taken with "top" shows the start of the chat.
        QTimer::singleShot(400, page, [page] {
            page->findChild<QScrollArea *>(QStringLiteral("aiMessageList"))->verticalScrollBar()->triggerAction(
                QAbstractSlider::SliderToMinimum);
        });
    }
    const int grab = int(args.indexOf(QStringLiteral("--grab")));
    // indexOf gives -1 when the option is absent, and index 0 is the program's name, so a real
    // option is found above 0.
    if (grab > 0) {
        const QString file = args.value(grab + 1);
        // The file name is captured by value because it goes out of scope before the timer fires;
        // the window outlives the event loop and can be captured by reference.
        QTimer::singleShot(800, &app, [&window, file] {
            window.grab().save(file);
            QApplication::quit();
        });
    }
    return app.exec();
}

KESTROVA_TEST_CUSTOM_MAIN(aiScheduleDemo)
