// The assistant's chat screen over the loopback service: typing, the thinking bubble, the
// cards and their confirmation, failures with retry, and copying a bubble.
#include "test_registry.h"
#include "bus_recorder.h"
#include "core/app/app_clipboard.h"
#include "core/app/clock.h"
#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/eventbus/event_names.h"
#include "core/http/request_client.h"
#include "core/service/ai_service.h"
#include "core/service/storage_service.h"
#include "fake_ai_api.h"
#include "fake_device_api.h"
#include "fake_lesson_api.h"
#include "fake_practice_api.h"
#include "test_env.h"
#include "test_service.h"
#include "ui/ai_schedule/ai_schedule_conversation.h"
#include "ui/ai_schedule/ai_schedule_draft_card.h"
#include "ui/ai_schedule/ai_schedule_page.h"

#include <QJsonDocument>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <time.h>

using TestEnv::await;

namespace {
QJsonObject aiPageTestJson(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

QStringList aiPageTestBubbles(const QWidget *page, const QString &name)
{
    QStringList texts;
    for (const QLabel *label : page->findChildren<QLabel *>(name)) {
        if (label->isVisibleTo(page))
            texts.append(label->text());
    }
    return texts;
}
} // namespace

class TestAiSchedulePage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        qputenv("TZ", "Asia/Shanghai");
        tzset();
    }

    void init()
    {
        service = std::make_unique<TestService>();
        QVERIFY(service->start());
        devices = std::make_unique<FakeDeviceApi>(*service);
        practice = std::make_unique<FakePracticeApi>(*service, *devices);
        lessons = std::make_unique<FakeLessonApi>(*service, *devices);
        ai = std::make_unique<FakeAiApi>(*service, *devices, Clock::system(), lessons.get(), practice.get());
        RequestClient::instance().setBaseAddressForTesting(service->baseUrl());
        storage = TestEnv::putFreshStorage();
        await(storage->setString(FramePrefs::userToken,
                                 devices->addSession(QStringLiteral("书房电脑"), QStringLiteral("linux"), 0)));
        await(storage->setString(FramePrefs::userId, QStringLiteral("42")));
    }
    void cleanup()
    {
        AppClipboard::setHandlerForTesting({});
        ServiceLocator::instance().clear();
        ai.reset();
        lessons.reset();
        practice.reset();
        devices.reset();
        service.reset();
    }

    void theTutorTypesWaitsAndConfirmsADraft()
    {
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
        QVERIFY(aiPageTestBubbles(&page, QStringLiteral("aiAssistantBubble")).first().startsWith(QStringLiteral("你好，我是晴舟 AI 助手")));

        auto *input = page.findChild<QPlainTextEdit *>(QStringLiteral("ai-chat-input"));
        auto *send = page.findChild<QPushButton *>(QStringLiteral("ai-send-prompt"));
        QVERIFY(!send->isVisible());
        QTest::keyClicks(input, QStringLiteral("   "));
        QVERIFY(!send->isVisible());
        input->clear();

        TestService::Reply held = TestService::envelope(aiPageTestJson(R"({"type":"answer","message":"还有两节课"})"));
        held.hold = true;
        service->script(AiService::chatPath, held);
        input->insertPlainText(QStringLiteral("这周还有哪些课？")); // as a committed input method would
        QVERIFY(send->isVisible());
        QTest::mouseClick(send, Qt::LeftButton);
        QTRY_COMPARE(service->heldCount(), 1);
        QVERIFY(page.findChild<QWidget *>(QStringLiteral("ai-thinking-message"))->isVisible());
        QVERIFY(input->isReadOnly());
        QVERIFY(page.findChild<QWidget *>(QStringLiteral("ai-cancel-prompt"))->isVisible());
        QVERIFY(input->toPlainText().isEmpty());
        service->releaseHeld();
        QTRY_VERIFY(aiPageTestBubbles(&page, QStringLiteral("aiAssistantBubble")).contains(QStringLiteral("还有两节课")));
        QVERIFY(!page.findChild<QWidget *>(QStringLiteral("ai-thinking-message"))->isVisible());
        QCOMPARE(aiPageTestBubbles(&page, QStringLiteral("aiUserBubble")), QStringList{QStringLiteral("这周还有哪些课？")});

        QList<QVariant> refreshed;
        BusRecorder<QVariant> recorder(Events::refreshStatistics, refreshed);
        input->insertPlainText(QStringLiteral("给王小明排周六上午10点的钢琴课")); // as a committed input method would
        QTest::keyClick(input, Qt::Key_Return);
        QTRY_VERIFY(page.findChild<AiScheduleDraftCard *>());
        auto *confirm = page.findChild<QPushButton *>(QStringLiteral("ai-confirm-draft"));
        QVERIFY(confirm && confirm->isEnabled());
        QTest::mouseClick(confirm, Qt::LeftButton);
        QTRY_COMPARE(service->countOf(AiService::draftsPath + QStringLiteral("d1/confirm")), 1);
        QTRY_COMPARE(page.conversation().messages().last().draft->status(), AiScheduleDraftV2::statusConfirmed);
        QCOMPARE(refreshed.size(), 1);
        QTRY_VERIFY(page.findChild<QWidget *>(QStringLiteral("ai-view-created-lesson")));
    }

    void aFailureOffersRetryAndABubbleCopiesOnLongPress()
    {
        QStringList copied;
        AppClipboard::setHandlerForTesting([&copied](std::unique_ptr<QMimeData> data) { copied.append(data->text()); });
        service->script(AiService::chatPath, TestService::failure(5000, QStringLiteral("服务繁忙")));
        AiSchedulePage page(QStringLiteral("42"));
        page.resize(420, 800);
        page.show();
        auto *input = page.findChild<QPlainTextEdit *>(QStringLiteral("ai-chat-input"));
        input->insertPlainText(QStringLiteral("这周还有哪些课？")); // as a committed input method would
        QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("ai-send-prompt")), Qt::LeftButton);
        QTRY_VERIFY(page.findChild<QPushButton *>(QStringLiteral("ai-retry-message")));
        QCOMPARE(input->toPlainText(), QStringLiteral("这周还有哪些课？"));
        input->clear();
        QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("ai-retry-message")), Qt::LeftButton);
        QTRY_VERIFY(aiPageTestBubbles(&page, QStringLiteral("aiAssistantBubble")).contains(ai->defaultAnswer));
        QCOMPARE(service->countOf(AiService::chatPath), 2);
        QVERIFY(!page.findChild<QPushButton *>(QStringLiteral("ai-retry-message")));
        QCOMPARE(aiPageTestBubbles(&page, QStringLiteral("aiUserBubble")).size(), 1);

        QLabel *user = page.findChild<QLabel *>(QStringLiteral("aiUserBubble"));
        QTest::mousePress(user, Qt::LeftButton);
        QTest::qWait(AiSchedulePage::copiedNoticeMs / 2);
        QTRY_COMPARE(copied, QStringList{QStringLiteral("这周还有哪些课？")});
        QTest::mouseRelease(user, Qt::LeftButton);
        auto *notice = page.findChild<QLabel *>(QStringLiteral("aiCopiedNotice"));
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->text(), QStringLiteral("已复制"));
        QTRY_VERIFY_WITH_TIMEOUT(!notice->isVisible(), 2000);
    }

private:
    std::unique_ptr<TestService> service;
    std::unique_ptr<FakeDeviceApi> devices;
    std::unique_ptr<FakePracticeApi> practice;
    std::unique_ptr<FakeLessonApi> lessons;
    std::unique_ptr<FakeAiApi> ai;
    std::shared_ptr<StorageService> storage;
};

KESTROVA_TEST_MAIN(TestAiSchedulePage)
#include "tst_ai_schedule_page.moc"
