// The assistant's chat with 500 messages shown (250 questions and their answers, one in ten a
// draft card), its loopback service answering on a thread of its own. Three figures, each the
// median round's longest window-thread event (the thread's processor time) against one 16 ms
// frame: one more question sent until its answer shows (assistant_reply); a question answered
// with a list of 428 lessons until the list shows (assistant_lessons); and the chat of 500
// messages, as stored, opened until it shows its end (assistant_open).
#include "bench_ratio.h"
#include "service_thread.h"
#include "timed_application.h"

#include "core/app/clock.h"
#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/http/request_client.h"
#include "core/service/ai_schedule_chat_history_store.h"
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

#include <QJsonArray>
#include <QJsonDocument>
#include <QScrollBar>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
// The medians are divided by this at the end, so a median of 24 ms prints as 1.50 and the target
// of 3.00 stands for 48 ms.
constexpr double frameMs = 16.0;
constexpr int rounds = 7;
// An exchange is a question and its answer, two messages, which is why the opening step waits for
// 2 * exchanges.
constexpr int exchanges = 250;
constexpr int listedLessons = 428;
// The round number is appended when the rules are added and again when the question is sent; both
// texts must stay equal for the list to come back.
const QString lessonQuestion = QStringLiteral("这周还有哪些课？");

// Members are destroyed in reverse order, so the fakes go before the service they were built on,
// and the devices outlast the three fakes that refer to them.
struct Backend {
    TestService service;
    std::unique_ptr<FakeDeviceApi> devices;
    std::unique_ptr<FakePracticeApi> practice;
    std::unique_ptr<FakeLessonApi> lessons;
    std::unique_ptr<FakeAiApi> ai;
    QString token;
};

// An answer listing the week's lessons, 45 minutes each from 8 March 2026 on.
QJsonObject benchLessonListAnswer()
{
    QJsonArray lessons;
    const qint64 first = 1772935200000;
    for (int i = 0; i < listedLessons; ++i) {
        // Starts are 20 minutes apart though a lesson lasts 45, so neighbours overlap. The last
        // start is 427 * 20 = 8540 minutes after the first, a little under six days, which keeps
        // the whole list within a week.
        const qint64 start = first + qint64(i) * 20 * 60 * 1000;
        lessons.append(QJsonObject{{QStringLiteral("lessonId"), QString::number(5000 + i)},
                                   {QStringLiteral("title"), QStringLiteral("钢琴课 %1").arg(i)},
                                   {QStringLiteral("startTime"), start},
                                   {QStringLiteral("endTime"), start + 45 * 60 * 1000},
                                   {QStringLiteral("lessonState"), i % 3 == 0 ? 1 : 0}});
    }
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("answer")},
                       {QStringLiteral("message"), QStringLiteral("这周还有 %1 节课：").arg(listedLessons)},
                       {QStringLiteral("lessonCandidates"), lessons}};
}

// Times the events from `start` until `done` holds, and 40 ms on; the longest event in ms, or -1
// when none was timed or `done` never held.
template <class Start, class Done>
double benchLongestEvent(TimedApplication &app, Start start, Done done, QString &what)
{
    // The three steps share one application object, so its figures are reset before recording is
    // turned on for the next round.
    app.reset();
    app.recording = true;
    // The step runs as an event; the wait is the bench's own loop, so each event counts alone.
    QTimer::singleShot(0, &app, start);
    // qWaitFor tests done before it runs any event, so done must be false until start has acted.
    // The callers ensure this with a message count taken beforehand or with a page pointer that is
    // still null.
    const bool ok = QTest::qWaitFor(done, 30000);
    // Recording stays on here, so layout or painting that follows the moment done first holds can
    // still be the longest event.
    QTest::qWait(40);
    app.recording = false;
    // On failure what keeps its old text, and callers test for a negative result before they use
    // it.
    if (!ok || app.events == 0 || app.longestMs <= 0)
        return -1;
    what = app.longestWhat;
    return app.longestMs;
}

// Sends a question and waits for its answer; false when none came.
bool ask(AiSchedulePage &page, const QString &text)
{
    // The count is taken before sending because the question itself adds a message. With 10
    // messages before, the wait ends at 12 or more, and then only when the conversation is no
    // longer busy.
    const qsizetype before = page.conversation().messages().size();
    page.conversation().send({.text = text});
    return QTest::qWaitFor(
        [&] { return page.conversation().messages().size() >= before + 2 && !page.conversation().busy(); }, 20000);
}
} // namespace

// Returns 1 when a round could not be timed and 0 otherwise, whatever the ratios are; comparing
// them with their targets is left to the reader of the printed lines.
int main(int argc, char **argv)
{
    LocalZone::pinProcessZone();
    TimedApplication::quietLog();
    TimedApplication app(argc, argv);
    AppTheme::apply(app, false);

    const Clock &clock = Clock::system();
    ServiceThread thread;
    std::unique_ptr<Backend> backend;
    // The service and its fakes are created inside run so that they belong to the service's
    // thread. The lines after it read the base address and the token directly, so they depend on
    // run having finished the lambda.
    thread.run([&] {
        backend = std::make_unique<Backend>();
        if (!backend->service.start())
            qFatal("the test service cannot listen");
        // The devices come first because the other three take a reference to them, and the
        // assistant's fake comes last because it also takes pointers to the lessons and the
        // practice fakes.
        backend->devices = std::make_unique<FakeDeviceApi>(backend->service);
        backend->practice = std::make_unique<FakePracticeApi>(backend->service, *backend->devices);
        backend->lessons = std::make_unique<FakeLessonApi>(backend->service, *backend->devices);
        backend->ai = std::make_unique<FakeAiApi>(backend->service, *backend->devices, clock, backend->lessons.get(),
                                                  backend->practice.get());
        // This text serves the questions that have no rule below, such as the nine in ten plain
        // ones and those of the assistant_reply rounds.
        backend->ai->defaultAnswer = QStringLiteral("好的，这周还有三节课：周二下午的钢琴课、周四晚上的乐理课和周六上午的小提琴课。");
        // One question in ten is answered with a draft to confirm.
        for (int i = 0; i < exchanges; i += 10) {
            // arg replaces both places marked %1, so the draft and its context carry the same id:
            // i = 30 gives d30 in each.
            const QByteArray draft = QStringLiteral(
                R"({"type":"schedule_draft","message":"请确认课程","scheduleDraft":{"draftId":"d%1","version":1,
                "status":"DRAFT","title":"钢琴课","member":{"id":"7","name":"王小明"},"startTime":1772935200000,
                "durationMinutes":60,"lessonHour":"1","canConfirm":true},"context":{"kind":"DRAFT","id":"d%1","version":1}})")
                                         .arg(i)
                                         .toUtf8();
            // The text must equal the one the filling loop sends when i is a multiple of ten,
            // otherwise that question would not get its draft.
            backend->ai->addChatRule({.message = QStringLiteral("排课 %1").arg(i),
                                      .reply = QJsonDocument::fromJson(draft).object()});
        }
        for (int round = 0; round < rounds; ++round)
            backend->ai->addChatRule({.message = lessonQuestion + QString::number(round), .reply = benchLessonListAnswer()});
        backend->token = backend->devices->addSession(QStringLiteral("书房电脑"), QStringLiteral("linux"), 0);
    });
    // The address, the token and the user id are all set before the first page is built, so its
    // requests go to the loopback service as a signed-in user.
    RequestClient::instance().setBaseAddressForTesting(backend->service.baseUrl());
    std::shared_ptr<StorageService> storage = TestEnv::putFreshStorage();
    TestEnv::await(storage->setString(FramePrefs::userToken, backend->token));
    TestEnv::await(storage->setString(FramePrefs::userId, QStringLiteral("42")));

    std::vector<double> replies;
    std::vector<double> listings;
    std::vector<double> openings;
    QStringList what;
    QStringList openingWhat;
    QStringList listingWhat;
    QString longestWhat;
    const auto failed = [](const char *step, int round) {
        std::fprintf(stderr, "%s, round %d: no event was timed or it never ended\n", step, round);
        return 1;
    };
    // Declared outside the block because the opening rounds need it after the first page has been
    // destroyed.
    QJsonObject stored;
    {
        AiSchedulePage page(QStringLiteral("42"));
        page.resize(1280, 800);
        page.show();
        if (!QTest::qWaitForWindowExposed(&page))
            qFatal("the chat is not shown");
        // Filling the chat is not timed. Questions go one at a time, as the next is sent after the
        // answer to the last has arrived.
        for (int i = 0; i < exchanges; ++i) {
            const QString text = i % 10 == 0 ? QStringLiteral("排课 %1").arg(i) : QStringLiteral("第 %1 个问题").arg(i);
            if (!ask(page, text))
                qFatal("question %d was not answered", i);
        }
        std::printf("messages shown: %lld; load %s\n", qlonglong(page.conversation().messages().size()),
                    qPrintable(TimedApplication::loadAverage()));
        // The chat as the store would hold it, were it not cut to its last 50 messages.
        QJsonArray messages;
        // Copied before the timed rounds, which add messages of their own, so the opening step
        // works on the chat as it was filled.
        for (const AiScheduleChatMessage &message : page.conversation().messages())
            messages.append(message.toJson());
        stored = QJsonObject{{QStringLiteral("schemaVersion"), AiScheduleChatHistorySnapshot::schemaVersion},
                             {QStringLiteral("messages"), messages}};
        for (int round = 0; round < rounds; ++round) {
            // Taken anew each round because the chat keeps growing: with two messages per
            // exchange, round 3 starts from 506 rather than 500.
            const qsizetype before = page.conversation().messages().size();
            const auto answered = [&page, before] {
                return page.conversation().messages().size() >= before + 2 && !page.conversation().busy();
            };
            const double reply = benchLongestEvent(
                app, [&page, round] { page.conversation().send({.text = QStringLiteral("下周呢 %1").arg(round)}); },
                answered, longestWhat);
            if (reply < 0)
                return failed("assistant_reply", round);
            replies.push_back(reply);
            what << longestWhat;
        }
        for (int round = 0; round < rounds; ++round) {
            const qsizetype before = page.conversation().messages().size();
            // Shown: the answer's last lesson is made at the end of the list.
            const auto shown = [&page, before] {
                // The count is needed beside the widget: the rounds list the same lessons, so from
                // the second round on a widget of that name may remain from an earlier answer. For
                // the last lesson the name ends in 5427-1773447600000.
                return page.conversation().messages().size() >= before + 2 && !page.conversation().busy()
                    && page.findChild<QWidget *>(QStringLiteral("ai-lesson-complete-%1-%2")
                                                     .arg(5000 + listedLessons - 1)
                                                     .arg(1772935200000 + qint64(listedLessons - 1) * 20 * 60 * 1000));
            };
            const double listing = benchLongestEvent(
                app, [&page, round] { page.conversation().send({.text = lessonQuestion + QString::number(round)}); },
                shown, longestWhat);
            if (listing < 0)
                return failed("assistant_lessons", round);
            listings.push_back(listing);
            listingWhat << QStringLiteral("%1 (%2 ms)").arg(longestWhat).arg(listing, 0, 'f', 1);
        }
    }
    // The suffix is the user id given to the page, so the page opened below finds this chat under
    // its own key.
    const QString key = AiScheduleChatHistoryStore::keyPrefix + QStringLiteral("42");
    const QString storedText = QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact));
    for (int round = 0; round < rounds; ++round) {
        // Closing a chat stores its last 50 messages: the 500 are written again each round.
        TestEnv::await(storage->setString(key, storedText));
        // Empty until the timed event fills it, so building the page counts in the figure. It is
        // destroyed at the end of the round, after recording has stopped, and before the chat is
        // stored again.
        std::unique_ptr<AiSchedulePage> page;
        const auto atEnd = [&page] {
            if (!page || !page->isVisible() || page->conversation().messages().size() < 2 * exchanges)
                return false;
            const QScrollBar *bar = page->findChild<QScrollArea *>(QStringLiteral("aiMessageList"))->verticalScrollBar();
            // Before the list is laid out value and maximum can both be 0, and equality alone
            // would then pass for being at the end.
            return bar->maximum() > 0 && bar->value() == bar->maximum();
        };
        const double opening = benchLongestEvent(
            app,
            [&page] {
                // Building, sizing and showing happen in a single event, so their cost counts
                // together as one stretch in which the window cannot respond.
                page = std::make_unique<AiSchedulePage>(QStringLiteral("42"));
                page->resize(1280, 800);
                page->show();
            },
            atEnd, longestWhat);
        if (opening < 0)
            return failed("assistant_open", round);
        openings.push_back(opening);
        openingWhat << QStringLiteral("%1 (%2 ms)").arg(longestWhat).arg(opening, 0, 'f', 1);
    }
    // The reply rounds keep just the names of their longest events, so repeats are dropped; the
    // other two lists carry a time per round and stay whole.
    what.removeDuplicates();
    const double reply = BenchRatio::median(replies);
    const double listing = BenchRatio::median(listings);
    const double opening = BenchRatio::median(openings);
    std::printf("assistant with 500 messages (median of %d rounds; longest events %s); load %s\n", rounds,
                qPrintable(what.join(QStringLiteral(", "))), qPrintable(TimedApplication::loadAverage()));
    std::printf("one more answer: longest event %.2f ms\n", reply);
    std::printf("an answer listing %d lessons: longest event %.2f ms (rounds: %s)\n", listedLessons, listing,
                qPrintable(listingWhat.join(QStringLiteral(", "))));
    std::printf("opening the stored chat of 500 messages: longest event %.2f ms (rounds: %s)\n", opening,
                qPrintable(openingWhat.join(QStringLiteral(", "))));
    // The last number is the target, in the form the other benches print: ratio, name, measured,
    // target.
    std::printf("ratio assistant_reply %.2f 1.00\n", reply / frameMs);
    std::printf("ratio assistant_lessons %.2f 3.00\n", listing / frameMs);
    std::printf("ratio assistant_open %.2f 3.00\n", opening / frameMs);
    std::fflush(stdout);
    ServiceLocator::instance().clear();
    // Destroyed on the thread that created it, while that thread is still running.
    thread.run([&] { backend.reset(); });
    return 0;
}
