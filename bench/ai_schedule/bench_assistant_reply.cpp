// The assistant's chat with 500 messages shown (250 questions and their answers, one in ten a
// draft card), its loopback service answering on a thread of its own. One more question is
// sent per round; each event the window's thread handles from the send until the answer shows
// is timed by the thread's processor time, a round's figure is its longest event and the
// figure the median round against one 16 ms frame.
#include "bench_ratio.h"
#include "service_thread.h"
#include "timed_application.h"

#include "core/app/clock.h"
#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/http/request_client.h"
#include "core/service/storage_service.h"
#include "core/util/local_zone.h"
#include "fake_ai_api.h"
#include "fake_device_api.h"
#include "fake_lesson_api.h"
#include "fake_practice_api.h"
#include "test_env.h"
#include "test_service.h"
#include "ui/ai_schedule/ai_schedule_conversation.h"
#include "ui/ai_schedule/ai_schedule_page.h"
#include "ui/theme/app_theme.h"

#include <QJsonDocument>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
constexpr double frameMs = 16.0;
constexpr int rounds = 7;
constexpr int exchanges = 250;

struct Backend {
    TestService service;
    std::unique_ptr<FakeDeviceApi> devices;
    std::unique_ptr<FakePracticeApi> practice;
    std::unique_ptr<FakeLessonApi> lessons;
    std::unique_ptr<FakeAiApi> ai;
    QString token;
};

// Sends a question and waits for its answer; false when none came.
bool ask(AiSchedulePage &page, const QString &text)
{
    const qsizetype before = page.conversation().messages().size();
    page.conversation().send({.text = text});
    return QTest::qWaitFor(
        [&] { return page.conversation().messages().size() >= before + 2 && !page.conversation().busy(); }, 20000);
}
} // namespace

int main(int argc, char **argv)
{
    LocalZone::pinProcessZone();
    TimedApplication::quietLog();
    TimedApplication app(argc, argv);
    AppTheme::apply(app, false);

    const Clock &clock = Clock::system();
    ServiceThread thread;
    std::unique_ptr<Backend> backend;
    thread.run([&] {
        backend = std::make_unique<Backend>();
        if (!backend->service.start())
            qFatal("the test service cannot listen");
        backend->devices = std::make_unique<FakeDeviceApi>(backend->service);
        backend->practice = std::make_unique<FakePracticeApi>(backend->service, *backend->devices);
        backend->lessons = std::make_unique<FakeLessonApi>(backend->service, *backend->devices);
        backend->ai = std::make_unique<FakeAiApi>(backend->service, *backend->devices, clock, backend->lessons.get(),
                                                  backend->practice.get());
        backend->ai->defaultAnswer = QStringLiteral("好的，这周还有三节课：周二下午的钢琴课、周四晚上的乐理课和周六上午的小提琴课。");
        // One question in ten is answered with a draft to confirm.
        for (int i = 0; i < exchanges; i += 10) {
            const QByteArray draft = QStringLiteral(
                R"({"type":"schedule_draft","message":"请确认课程","scheduleDraft":{"draftId":"d%1","version":1,
                "status":"DRAFT","title":"钢琴课","member":{"id":"7","name":"王小明"},"startTime":1772935200000,
                "durationMinutes":60,"lessonHour":"1","canConfirm":true},"context":{"kind":"DRAFT","id":"d%1","version":1}})")
                                         .arg(i)
                                         .toUtf8();
            backend->ai->addChatRule({.message = QStringLiteral("排课 %1").arg(i),
                                      .reply = QJsonDocument::fromJson(draft).object()});
        }
        backend->token = backend->devices->addSession(QStringLiteral("书房电脑"), QStringLiteral("linux"), 0);
    });
    RequestClient::instance().setBaseAddressForTesting(backend->service.baseUrl());
    std::shared_ptr<StorageService> storage = TestEnv::putFreshStorage();
    TestEnv::await(storage->setString(FramePrefs::userToken, backend->token));
    TestEnv::await(storage->setString(FramePrefs::userId, QStringLiteral("42")));

    double figure = 0;
    QStringList what;
    {
        AiSchedulePage page(QStringLiteral("42"));
        page.resize(1280, 800);
        page.show();
        if (!QTest::qWaitForWindowExposed(&page))
            qFatal("the chat is not shown");
        for (int i = 0; i < exchanges; ++i) {
            const QString text = i % 10 == 0 ? QStringLiteral("排课 %1").arg(i) : QStringLiteral("第 %1 个问题").arg(i);
            if (!ask(page, text))
                qFatal("question %d was not answered", i);
        }
        std::printf("messages shown: %lld; load %s\n", qlonglong(page.conversation().messages().size()),
                    qPrintable(TimedApplication::loadAverage()));
        std::vector<double> longest;
        for (int round = 0; round < rounds; ++round) {
            app.reset();
            app.recording = true;
            // The send runs as an event; the wait is the test's own loop, so each event counts alone.
            const qsizetype before = page.conversation().messages().size();
            QTimer::singleShot(0, &app,
                               [&page, round] { page.conversation().send({.text = QStringLiteral("下周呢 %1").arg(round)}); });
            if (!QTest::qWaitFor(
                    [&] { return page.conversation().messages().size() >= before + 2 && !page.conversation().busy(); },
                    30000))
                qFatal("round %d was not answered", round);
            QTest::qWait(40);
            app.recording = false;
            if (app.events == 0 || app.longestMs <= 0) {
                std::fprintf(stderr, "round %d: no event was timed\n", round);
                return 1;
            }
            longest.push_back(app.longestMs);
            what << app.longestWhat;
        }
        figure = BenchRatio::median(longest);
    }
    what.removeDuplicates();
    std::printf("assistant reply with 500 messages: longest event %.2f ms (median of %d rounds; %s); load %s\n", figure,
                rounds, qPrintable(what.join(QStringLiteral(", "))), qPrintable(TimedApplication::loadAverage()));
    std::printf("ratio assistant_reply %.2f 1.00\n", figure / frameMs);
    std::fflush(stdout);
    ServiceLocator::instance().clear();
    thread.run([&] { backend.reset(); });
    return 0;
}
