// The key each write carries: one per action of the tutor, never per content. The same action
// sent again after its answer was lost repeats its key; anything else is new, in every client.
#include "test_registry.h"
#include "core/app/clock.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/http/direct_client.h"
#include "core/http/request_client.h"
#include "core/http/upload/media_upload_client.h"
#include "core/http/unsettled_writes.h"
#include "core/http/write_action.h"
#include "core/http/write_keys.h"
#include "kept_answers.h"
#include "test_env.h"
#include "test_service.h"

#include <QRegularExpression>
#include <QTest>

using TestEnv::await;

namespace {
const QString writeKeysPath = QStringLiteral("member/addMemberV2");

enum class WriteKeysClient { shared, direct, upload };

// One call of the client, as a write of action when one is given; false when it failed.
bool writeKeysCall(WriteKeysClient client, const QString &name, WriteAction *action = nullptr)
{
    if (action)
        return action->run([&] { return writeKeysCall(client, name); });
    try {
        switch (client) {
        case WriteKeysClient::shared:
            await(RequestClient::instance().post(writeKeysPath, {.data = QJsonObject{{QStringLiteral("name"), name}}}));
            return true;
        case WriteKeysClient::direct:
            return await(DirectClient::post(writeKeysPath, QJsonObject{{QStringLiteral("name"), name}})).ok();
        case WriteKeysClient::upload: {
            MediaUploadClient::Upload upload;
            upload.path = writeKeysPath;
            upload.fields = {{QStringLiteral("name"), name}};
            upload.file.bytes = "picture bytes";
            upload.file.fileName = QStringLiteral("a.png");
            MediaUploadClient uploader;
            uploader.setTimeoutsForTesting({15000, 15000, 15000, true});
            await(uploader.send(upload));
            return true;
        }
        }
    } catch (...) {
    }
    return false;
}

// A read sent by POST through the client; its answer (a count), or nothing when it failed.
std::optional<qint64> writeKeysRead(WriteKeysClient client, const QString &path)
{
    if (client == WriteKeysClient::direct) {
        const DirectClient::Reply reply = await(DirectClient::post(path));
        return reply.ok() ? std::optional<qint64>(reply.data().toInteger()) : std::nullopt;
    }
    try {
        return await(RequestClient::instance().post<qint64>(path));
    } catch (...) {
    }
    return std::nullopt;
}
} // namespace

class TestWriteKeys : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(service.start());
        qputenv("KESTROVA_API_BASE", service.baseUrl().toUtf8());
        RequestClient::instance().setBaseAddressForTesting(service.baseUrl());
        TestEnv::putFreshStorage();
        service.on(writeKeysPath, [this](const TestService::Request &) {
            ++applied;
            return TestService::envelope(QJsonObject{{QStringLiteral("id"), applied}});
        });
        service.on(QStringLiteral("member/list"), [](const TestService::Request &) { return TestService::envelope(1); });
        for (const QString &read : {QStringLiteral("statistics/getStatisticsDataV3"), QStringLiteral("member/getMembersV2")})
            service.on(read, [this](const TestService::Request &) { return TestService::envelope(++served); });
    }

    void init()
    {
        service.clearLog();
        TestEnv::putFreshStorage();
        // The app's own asking is tested elsewhere: here it must not come between two calls.
        UnsettledWrites::instance().setPauseForTesting(600000);
        RequestClient::instance().setTimeoutsForTesting({});
        applied = 0;
        served = 0;
    }

    void cleanup() { UnsettledWrites::instance().resetForTesting(); }

    // Every write carries a key of its own, as a quoted UUID; a read carries none.
    void eachWriteHasANewKeyAndReadsNone()
    {
        QVERIFY(writeKeysCall(WriteKeysClient::shared, QStringLiteral("甲")));
        QVERIFY(writeKeysCall(WriteKeysClient::shared, QStringLiteral("甲")));
        QVERIFY(await(RequestClient::instance().patch(writeKeysPath, QJsonObject{})));
        await(RequestClient::instance().get(QStringLiteral("member/list")));
        const QStringList keys = service.keysSentTo(writeKeysPath);
        QCOMPARE(keys.size(), 3);
        static const QRegularExpression quotedUuid(QStringLiteral("^\"[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}\"$"));
        for (const QString &key : keys)
            QVERIFY2(quotedUuid.match(key).hasMatch(), qPrintable(key));
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), 3);
        QCOMPARE(applied, 3);
        QVERIFY(!service.requestsTo(QStringLiteral("member/list")).first().hasHeader(QStringLiteral("idempotency-key")));
    }

    // The network layer sends a write again by itself when the connection closes before any
    // byte of its answer: the same request, so the same key, and the service applies it once.
    void theNetworkLayersOwnResendRepeatsTheKey_data()
    {
        anActionsRetryRepeatsItsKeyAndNothingElseDoes_data();
    }
    void theNetworkLayersOwnResendRepeatsTheKey()
    {
        QFETCH(int, clientIndex);
        TestService::Reply closed;
        closed.delivery = TestService::Reply::Delivery::closeUnanswered;
        service.answerLate(writeKeysPath, closed);
        QVERIFY(writeKeysCall(WriteKeysClient(clientIndex), QStringLiteral("己")));
        const QStringList keys = service.keysSentTo(writeKeysPath);
        QCOMPARE(keys.size(), 2);
        QCOMPARE(keys.at(1), keys.at(0));
        QCOMPARE(applied, 1);
    }

    // A write sent again by its action after the answer was lost goes with the same key, so it
    // is applied once and settles what was unknown; once answered, the same content from the
    // same action is a new write. Another action with the same content is new at once, and
    // the action's changed content too.
    void anActionsRetryRepeatsItsKeyAndNothingElseDoes_data()
    {
        QTest::addColumn<int>("clientIndex");
        QTest::newRow("shared client") << int(WriteKeysClient::shared);
        QTest::newRow("direct client") << int(WriteKeysClient::direct);
        QTest::newRow("upload client") << int(WriteKeysClient::upload);
    }
    void anActionsRetryRepeatsItsKeyAndNothingElseDoes()
    {
        QFETCH(int, clientIndex);
        const auto client = WriteKeysClient(clientIndex);
        TestService::Reply broken;
        broken.delivery = TestService::Reply::Delivery::cutMidBody;
        WriteAction form;
        service.answerLate(writeKeysPath, broken);
        QVERIFY(!writeKeysCall(client, QStringLiteral("乙"), &form));
        QCOMPARE(applied, 1);
        QCOMPARE(UnsettledWrites::instance().writes().size(), 1);

        QVERIFY(writeKeysCall(client, QStringLiteral("乙"), &form));
        QCOMPARE(applied, 1);
        QVERIFY(UnsettledWrites::instance().isEmpty());
        QVERIFY(writeKeysCall(client, QStringLiteral("乙"), &form));
        QCOMPARE(applied, 2);

        service.answerLate(writeKeysPath, broken);
        QVERIFY(!writeKeysCall(client, QStringLiteral("丙"), &form));
        QVERIFY(writeKeysCall(client, QStringLiteral("丁"), &form));
        QCOMPARE(applied, 4);

        const QStringList keys = service.keysSentTo(writeKeysPath);
        QCOMPARE(keys.size(), 5);
        QCOMPARE(keys.at(1), keys.at(0));
        QVERIFY(keys.at(2) != keys.at(1));
        QVERIFY(keys.at(4) != keys.at(3));
    }

    // An answer read whole ends the action's key: the same content from the same action after a
    // plain answer is a new write, applied again (the tutor saving again on a page left open).
    void aPlainAnswerEndsTheActionsKey_data()
    {
        anActionsRetryRepeatsItsKeyAndNothingElseDoes_data();
    }
    void aPlainAnswerEndsTheActionsKey()
    {
        QFETCH(int, clientIndex);
        const auto client = WriteKeysClient(clientIndex);
        WriteAction form;
        QVERIFY(writeKeysCall(client, QStringLiteral("辛"), &form));
        QVERIFY(writeKeysCall(client, QStringLiteral("辛"), &form));
        QCOMPARE(applied, 2);
        const QStringList keys = service.keysSentTo(writeKeysPath);
        QCOMPARE(keys.size(), 2);
        QVERIFY(keys.at(0) != keys.at(1));
        QVERIFY(!form.hasUnanswered());
    }

    // A separate action with the same content right after a lost answer is a new write: its
    // own key, applied again, once the lost one is known.
    void aSeparateActionWithTheSameContentIsApplied()
    {
        UnsettledWrites::instance().setPauseForTesting(50);
        TestService::Reply broken;
        broken.delivery = TestService::Reply::Delivery::cutMidBody;
        service.answerLate(writeKeysPath, broken);
        QVERIFY(!writeKeysCall(WriteKeysClient::shared, QStringLiteral("戊")));
        QVERIFY(writeKeysCall(WriteKeysClient::shared, QStringLiteral("戊")));
        QCOMPARE(applied, 2);
        const QStringList keys = service.keysSentTo(writeKeysPath);
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), 2);
    }

    // The service's answers say whether it honours keys: it names the key it was sent. That it
    // does not is learnt only from a write's first answer, the service's envelope with no key
    // header at all; never from an envelope naming another key, a page, a read or a retry, and
    // once a key was named, an answer without one leaves the write unknown instead.
    void theClientLearnsWhetherTheServiceHonoursKeys()
    {
        const auto honours = [] { return WriteKeys::instance().serviceHonoursKeys(); };
        QVERIFY(!honours());
        TestService::Reply otherKey = TestService::envelope(QJsonObject{{QStringLiteral("id"), 1}});
        otherKey.writeKey = "\"another\"";
        service.relay(writeKeysPath, otherKey);
        QVERIFY(!writeKeysCall(WriteKeysClient::shared, QStringLiteral("己")));
        QVERIFY(!honours());
        UnsettledWrites::instance().resetForTesting();

        // The action's retry answered without a key teaches nothing either.
        WriteAction retried;
        TestService::Reply cut;
        cut.delivery = TestService::Reply::Delivery::cutMidBody;
        service.setHonoursWriteKeys(false);
        service.answerLate(writeKeysPath, cut);
        QVERIFY(!writeKeysCall(WriteKeysClient::direct, QStringLiteral("庚"), &retried));
        QVERIFY(!writeKeysCall(WriteKeysClient::direct, QStringLiteral("庚"), &retried));
        QVERIFY(!honours());
        UnsettledWrites::instance().resetForTesting();

        QVERIFY(writeKeysCall(WriteKeysClient::direct, QStringLiteral("己")));
        QCOMPARE(honours(), std::optional<bool>(false));
        service.setHonoursWriteKeys(true);
        QVERIFY(writeKeysCall(WriteKeysClient::shared, QStringLiteral("己")));
        QCOMPARE(honours(), std::optional<bool>(true));

        service.setHonoursWriteKeys(false);
        QVERIFY(!writeKeysCall(WriteKeysClient::direct, QStringLiteral("己")));
        QVERIFY(!writeKeysCall(WriteKeysClient::shared, QStringLiteral("己")));
        service.interpose(writeKeysPath, TestService::raw(200, QByteArrayLiteral("<html>请登录 Wi-Fi</html>"), "text/html"));
        QVERIFY(!writeKeysCall(WriteKeysClient::shared, QStringLiteral("己")));
        await(RequestClient::instance().get(QStringLiteral("member/list")));
        service.setHonoursWriteKeys(true);
        QCOMPARE(honours(), std::optional<bool>(true));
        QCOMPARE(UnsettledWrites::instance().writes().size(), 3);
    }

    // A read sent by POST carries no key, so asking again after its answer was lost gets what
    // the service holds now, never its first answer kept; a write by the same client has a key.
    void aReadSentByPostCarriesNoKey_data()
    {
        QTest::addColumn<int>("clientIndex");
        QTest::addColumn<QString>("read");
        QTest::newRow("shared client") << int(WriteKeysClient::shared) << QStringLiteral("statistics/getStatisticsDataV3");
        QTest::newRow("direct client") << int(WriteKeysClient::direct) << QStringLiteral("member/getMembersV2");
    }
    void aReadSentByPostCarriesNoKey()
    {
        QFETCH(int, clientIndex);
        QFETCH(QString, read);
        const auto client = WriteKeysClient(clientIndex);
        const qsizetype kept = service.keptAnswers().size();
        TestService::Reply broken;
        broken.delivery = TestService::Reply::Delivery::cutMidBody;
        service.answerLate(read, broken);
        QVERIFY(!writeKeysRead(client, read));
        QCOMPARE(writeKeysRead(client, read).value_or(-1), 2);
        QCOMPARE(writeKeysRead(client, read).value_or(-1), 3);
        QCOMPARE(service.keysSentTo(read), QStringList(3, QString()));
        QVERIFY(UnsettledWrites::instance().isEmpty());
        QCOMPARE(service.keptAnswers().size(), kept);

        QVERIFY(writeKeysCall(client, QStringLiteral("庚")));
        QVERIFY(!service.keysSentTo(writeKeysPath).value(0).isEmpty());
    }

private:
    TestService service;
    int applied = 0;
    int served = 0;
};

KESTROVA_TEST_GUILESS_MAIN(TestWriteKeys)
#include "tst_write_keys.moc"
