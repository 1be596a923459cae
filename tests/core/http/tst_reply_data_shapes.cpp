// Answers whose "data" is missing or of the wrong kind, over the calls that once read them as
// an empty value: each must fail with the usual message, and a genuinely empty list stays one.
#include "test_registry.h"
#include "core/app/frame_prefs.h"
#include "core/http/request_client.h"
#include "core/l10n/app_localizations.h"
#include "core/service/ai_service.h"
#include "core/service/member_invite_api.h"
#include "core/service/member_lesson_service.h"
#include "core/service/personal_data_export_service.h"
#include "core/service/recruit_api_service.h"
#include "core/service/statistics_service.h"
#include "core/service/storage_service.h"
#include "test_env.h"
#include "test_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <functional>

using TestEnv::await;

namespace {
// Tells which kind of data a call expects. replyShapeBadData leaves out the shape of that kind,
// and anEmptyListStaysAList uses it to pick the calls that read a bare list.
enum class ReplyShapeKind { list, object, text };

// One row of the table. The run member is a function and not a task already under way, so a test
// can script the reply for path first and start the request afterwards.
struct ReplyShapeCall {
    const char *name;
    QString path;
    ReplyShapeKind kind;
    // Runs the call; returns how many items it read (lists) or 1.
    std::function<QCoro::Task<qsizetype>()> run;
};

// Takes the task by value, so it lives in this coroutine's frame until the list has arrived. A
// failure of the call passes through co_await as its exception, and no size is returned.
template <class T>
QCoro::Task<qsizetype> replyShapeSize(QCoro::Task<QList<T>> task)
{
    const QList<T> list = co_await std::move(task);
    co_return list.size();
}

// The text itself is dropped: these calls matter here for whether they raise, so a text of
// whatever content counts as one item read.
QCoro::Task<qsizetype> replyShapeOne(QCoro::Task<QString> task)
{
    co_await std::move(task);
    co_return 1;
}

// Asks for the first page of the next 30 days and counts its lessons. A page whose list was read
// as empty would give 0 here instead of raising.
QCoro::Task<qsizetype> replyShapeUpcoming()
{
    const QDateTime start = QDateTime::currentDateTime();
    const MemberLessonService::UpcomingPage page
        = co_await MemberLessonService::upcomingPage(QStringLiteral("7"), start, start.addDays(30), 1);
    co_return page.lessons.size();
}

// Returns the length of the answer's message. Bad data read as an empty answer would give 0 and so
// reach the QFAIL of the test, as 0 items of a list would.
QCoro::Task<qsizetype> replyShapeChat(AiService *api)
{
    AiChatV2Request request{.message = QStringLiteral("hi"), .currentScheduleId = QStringLiteral("1"),
                            .locale = QStringLiteral("zh")};
    const AiChatReplyV2 reply = co_await api->chatV2(std::move(request));
    co_return reply.message().size();
}

// Built anew by each caller, with the order as part of the contract: a data row keeps the index of
// its call, and the test function looks that index up in a second copy of the table.
QList<ReplyShapeCall> replyShapeCalls(AiService *ai)
{
    const QDateTime from = QDateTime::currentDateTime().addDays(-30);
    const QDateTime to = QDateTime::currentDateTime();
    // The lambdas are plain functions that return a task, not coroutines themselves. Their
    // captures are read while run() executes and need not live on while the task is suspended.
    return {
        {"invitation code", MemberInviteApi::codePath, ReplyShapeKind::text,
         [] { return replyShapeOne(MemberInviteApi::generateCode(QStringLiteral("7"))); }},
        {"invitation link", MemberInviteApi::urlLinkPath, ReplyShapeKind::text,
         [] { return replyShapeOne(MemberInviteApi::generateUrlLink(QStringLiteral("7"))); }},
        {"lesson records", MemberLessonService::recordPagePath, ReplyShapeKind::list,
         [] { return replyShapeSize(MemberLessonService::recordPage(QStringLiteral("7"), 1)); }},
        {"lesson records in a range", MemberLessonService::recordRangePath, ReplyShapeKind::list,
         [from, to] { return replyShapeSize(MemberLessonService::recordsInRange(QStringLiteral("7"), from, to)); }},
        {"upcoming lessons", MemberLessonService::upcomingPath, ReplyShapeKind::object,
         [] { return replyShapeUpcoming(); }},
        {"sign-in list", StatisticsService::memberSignListPath, ReplyShapeKind::list,
         [from, to] { return replyShapeSize(StatisticsService::memberSignList(StatisticsService::periodBody(from, to))); }},
        {"assistant answer", AiService::chatPath, ReplyShapeKind::object, [ai] { return replyShapeChat(ai); }},
        {"assistant students", AiService::membersPath, ReplyShapeKind::list,
         [ai] { return replyShapeSize(ai->listAiSelectableMembers()); }},
        {"recruiting activities", RecruitApiService::activityListPath, ReplyShapeKind::list,
         [] { return replyShapeSize(RecruitApiService::instance().loadActivities()); }},
        {"leads", RecruitApiService::leadListPath, ReplyShapeKind::list,
         [] { return replyShapeSize(RecruitApiService::instance().loadLeads()); }},
    };
}

// The envelope's data as each bad shape: absent, null, and every kind but the one expected.
QList<std::pair<QByteArray, QJsonValue>> replyShapeBadData(ReplyShapeKind kind)
{
    // Four shapes are wrong for all three kinds, and two of the three below are added, so a call
    // gets six rows. Undefined stands for a missing field, which replyShapeEnvelope leaves out.
    QList<std::pair<QByteArray, QJsonValue>> shapes{{"missing", QJsonValue::Undefined},
                                                    {"null", QJsonValue::Null},
                                                    {"number", 7},
                                                    {"false", false}};
    if (kind != ReplyShapeKind::list)
        shapes.append({"list", QJsonArray{QStringLiteral("x")}});
    // An object holding an empty list is what a genuine upcoming page looks like. A call that
    // wants a bare list must not look inside it and report 0 items.
    if (kind != ReplyShapeKind::object)
        shapes.append({"map", QJsonObject{{QStringLiteral("list"), QJsonArray()}}});
    // A string that spells an empty JSON list is still a string, so it must not be parsed a second
    // time and taken for a list without items.
    if (kind != ReplyShapeKind::text)
        shapes.append({"text", QStringLiteral("[]")});
    return shapes;
}

// Status 200, code 0 and the message "success" make everything but data a proper success, so a
// failure can come from the data alone.
TestService::Reply replyShapeEnvelope(const QJsonValue &data)
{
    QJsonObject envelope{{QStringLiteral("code"), 0}, {QStringLiteral("msg"), QStringLiteral("success")}};
    // The field is left out for Undefined, whereas null is inserted and travels as an explicit
    // null. The two rows "missing" and "null" depend on this difference.
    if (!data.isUndefined())
        envelope.insert(QStringLiteral("data"), data);
    return TestService::raw(200, QJsonDocument(envelope).toJson(QJsonDocument::Compact), "application/json");
}
} // namespace

class TestReplyDataShapes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The service has to be started before its address is read. The stored token makes the calls
    // go out as those of a signed-in user.
    void initTestCase()
    {
        QVERIFY(service.start());
        RequestClient::instance().setBaseAddressForTesting(service.baseUrl());
        storage = TestEnv::putFreshStorage();
        QVERIFY(await(storage->setString(FramePrefs::userToken, QStringLiteral("token-1"))));
    }

    void aWrongKindOfDataIsAFailure_data()
    {
        QTest::addColumn<int>("call");
        QTest::addColumn<QJsonValue>("data");
        // Ten calls with six shapes each give 60 rows, and the two rows added by hand below bring
        // them to 62.
        const QList<ReplyShapeCall> calls = replyShapeCalls(&ai);
        for (int i = 0; i < calls.size(); ++i)
            for (const auto &[shape, data] : replyShapeBadData(calls[i].kind))
                QTest::addRow("%s, data %s", calls[i].name, shape.constData()) << i << data;
        // An upcoming page whose list is not a list is no page either.
        const int upcoming = 4;
        // Ties the fixed index to the table: if a call is inserted ahead of the upcoming lessons,
        // this comparison fails instead of the two rows testing another call.
        QCOMPARE(calls[upcoming].path, MemberLessonService::upcomingPath);
        QTest::addRow("upcoming lessons, list null") << upcoming << QJsonValue(QJsonObject{{QStringLiteral("list"), QJsonValue::Null}});
        QTest::addRow("upcoming lessons, list missing") << upcoming << QJsonValue(QJsonObject{{QStringLiteral("hasMore"), false}});
    }
    void aWrongKindOfDataIsAFailure()
    {
        QFETCH(int, call);
        QFETCH(QJsonValue, data);
        // Copies the row out, since the list it comes from is a temporary that ends with this
        // statement.
        const ReplyShapeCall target = replyShapeCalls(&ai).at(call);
        service.script(target.path, replyShapeEnvelope(data));
        // QFAIL leaves the function when the call completes. An ApiException lands in the handler
        // below, and an exception of another type would escape it and fail the test as well.
        try {
            const qsizetype read = await(target.run());
            QFAIL(qPrintable(QStringLiteral("read as a success with %1 item(s)").arg(read)));
        } catch (const ApiException &failure) {
            // Data of the wrong kind says nothing about the session, so the failure must not be
            // one that counts as a rejected login.
            QVERIFY(!failure.isAuthenticationFailure());
            QCOMPARE(failure.msg(), L()->errorUnknown());
        }
    }

    // [] is a list with nothing in it, not a failure.
    void anEmptyListStaysAList()
    {
        for (const ReplyShapeCall &call : replyShapeCalls(&ai)) {
            if (call.kind != ReplyShapeKind::list)
                continue;
            service.script(call.path, replyShapeEnvelope(QJsonArray()));
            QCOMPARE(await(call.run()), 0);
        }
        // The loop skips this call because its data is an object, so its empty page is checked by
        // hand: the list is present and has nothing in it.
        service.script(MemberLessonService::upcomingPath,
                       replyShapeEnvelope(QJsonObject{{QStringLiteral("list"), QJsonArray()}}));
        QCOMPARE(await(replyShapeUpcoming()), 0);
    }

    // The export reads the whole body itself: without a success code it is no export.
    void theExportNeedsASuccessCode_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("no code") << QByteArray(R"({"msg":"success","data":{"user":{"id":1}}})");
        QTest::newRow("code as a fraction") << QByteArray(R"({"code":0.5,"data":{"user":{"id":1}}})");
        QTest::newRow("code null") << QByteArray(R"({"code":null,"data":{"user":{"id":1}}})");
    }
    void theExportNeedsASuccessCode()
    {
        QFETCH(QByteArray, body);
        // Gets a plain pointer to the storage. The shared pointer in the test class keeps the
        // object alive for longer than this local service.
        PersonalDataExportService export_(RequestClient::instance(), storage.get());
        service.script(QStringLiteral("user/exportPersonalData"), TestService::raw(200, body, "application/json"));
        // The same address with the same user data succeeds below once the code is there, as the
        // text "0". That shows the exception here comes from the code and not from the rest of the
        // body.
        QVERIFY_THROWS_EXCEPTION(ApiException, await(export_.buildExportFile()));
        service.script(QStringLiteral("user/exportPersonalData"),
                       TestService::raw(200, R"({"code":"0","data":{"user":{"id":1}}})", "application/json"));
        QVERIFY(await(export_.buildExportFile()).bytes.contains("\"user\""));
    }

private:
    TestService service;
    std::shared_ptr<StorageService> storage;
    AiService ai{RequestClient::instance()};
};

KESTROVA_TEST_GUILESS_MAIN(TestReplyDataShapes)
#include "tst_reply_data_shapes.moc"
