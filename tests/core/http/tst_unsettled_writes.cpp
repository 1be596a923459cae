// Writes whose answer was lost, settled by the app itself: asked again with their key where the
// service honours keys, read back where it does not; kept for their account across a restart
// and a sign-out; and a change to the same record waits for them.
#include "test_registry.h"
#include "bus_recorder.h"
#include "core/app/clock.h"
#include "core/app/frame_prefs.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/http/request_client.h"
#include "core/http/unsettled_writes.h"
#include "core/http/write_keys.h"
#include "core/http/write_records.h"
#include "core/service/storage_service.h"
#include "short_answer_limit.h"
#include "test_env.h"
#include "test_service.h"

#include <QDateTime>
#include <QJsonArray>
#include <QFile>
#include <QTest>

using TestEnv::await;

namespace {
const QString unsettledPath = QStringLiteral("paymentRecord/submit");

// The time of day moved on by what a test skips.
class UnsettledShiftedClock : public Clock {
public:
    qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch() + shift; }
    qint64 shift = 0;
};

QJsonObject unsettledRenewal(int hours)
{
    return {{QStringLiteral("memberId"), QStringLiteral("s1")}, {QStringLiteral("lessonHour"), hours}};
}
} // namespace

class TestUnsettledWrites : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(service.start());
        qputenv("KESTROVA_API_BASE", service.baseUrl().toUtf8());
        RequestClient::instance().setBaseAddressForTesting(service.baseUrl());
        service.on(unsettledPath, [this](const TestService::Request &request) {
            if (refuse)
                return TestService::failure(4001, QStringLiteral("课时包已停用"));
            applied.append(QJsonDocument::fromJson(request.body).object().value(u"lessonHour").toInt());
            return TestService::envelope(QJsonObject{{QStringLiteral("id"), int(applied.size())}});
        });
        service.on(QStringLiteral("lesson/updateLessonV2"), [](const TestService::Request &) { return TestService::envelope(true); });
    }

    void init()
    {
        service.clearLog();
        service.setHonoursWriteKeys(true);
        refuse = false;
        applied.clear();
        storage = TestEnv::putFreshStorage();
        signIn(QStringLiteral("u1"));
        QFile::remove(UnsettledWrites::instance().storeFileForTesting());
        WriteKeys::instance().setServiceHonoursKeys(true);
        UnsettledWrites::instance().setPauseForTesting(50);
    }

    void cleanup() { UnsettledWrites::instance().resetForTesting(); }

    // The pause before each asking doubles from the first, up to a minute.
    void thePausesGrow()
    {
        UnsettledWrites &writes = UnsettledWrites::instance();
        writes.setPauseForTesting(1000);
        const QList<qint64> pauses{writes.pauseMs(0), writes.pauseMs(1), writes.pauseMs(2), writes.pauseMs(5),
                                   writes.pauseMs(6), writes.pauseMs(40)};
        QCOMPARE(pauses, (QList<qint64>{1000, 2000, 4000, 32000, 60000, 60000}));
    }

    // An answer to a write of unknown outcome is read as the client reads any answer, with the
    // key's own rule for 422; no answer from the service itself, or an ended session, is asked
    // again later.
    void anAnswerIsReadAsTheClientReadsIt_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        const int applied = int(WriteVerdict::Kind::applied);
        const int refused = int(WriteVerdict::Kind::refused);
        const int later = int(WriteVerdict::Kind::later);
        QTest::newRow("code 0") << 200 << QByteArray(R"({"code":0,"data":1})") << applied << QString();
        QTest::newRow("code as text 0") << 200 << QByteArray(R"({"code":"0","data":1})") << applied << QString();
        QTest::newRow("refused") << 200 << QByteArray(R"({"code":4001,"msg":"课时包已停用"})") << refused << u"课时包已停用"_qs;
        QTest::newRow("session ended") << 200 << QByteArray(R"({"code":10020,"msg":"登录已失效"})") << later << QString();
        QTest::newRow("401") << 401 << QByteArray() << later << QString();
        QTest::newRow("key kept for this write") << 422 << QByteArray(R"({"code":422})") << applied << QString();
        QTest::newRow("gateway") << 503 << QByteArray("<html>") << later << QString();
        QTest::newRow("no answer") << 0 << QByteArray() << later << QString();
        QTest::newRow("500") << 500 << QByteArray(R"({"code":500,"msg":"存储失败"})") << refused << u"服务器内部错误"_qs;
    }
    void anAnswerIsReadAsTheClientReadsIt()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, kind);
        QFETCH(QString, message);
        const WriteVerdict verdict = WriteVerdict::of(status, body, status == 500 ? u"服务器内部错误"_qs : QString());
        QCOMPARE(int(verdict.kind), kind);
        QCOMPARE(verdict.message, message);
    }

    // What a write changes, read from its path and the ids its body names: the versions of a
    // path change the same records, a lesson's schedule and students are not what it changes,
    // and a write naming no id changes no record.
    void whatAWriteChanges_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QStringList>("records");
        QTest::newRow("renewal") << u"paymentRecord/submit"_qs << QJsonObject{{u"memberId"_qs, u"s1"_qs}, {u"lessonHour"_qs, 3}}
                                 << QStringList{u"member:s1"_qs};
        QTest::newRow("edit of one of a series") << u"lessonV3/update"_qs << QJsonObject{{u"id"_qs, 5}, {u"scope"_qs, 0}}
                                                 << QStringList{u"lesson:5"_qs};
        QTest::newRow("a lesson's fields") << u"lesson/updateLessonV2"_qs << QJsonObject{{u"id"_qs, u"5"_qs}}
                                           << QStringList{u"lesson:5"_qs};
        QTest::newRow("an occurrence moved") << u"lesson/exceptDatetimeCreateNewLesson"_qs
                                             << QJsonObject{{u"recurrentLessonId"_qs, u"7"_qs}, {u"newLesson"_qs, QJsonObject{{u"id"_qs, 1}}}}
                                             << QStringList{u"lesson:7"_qs};
        QTest::newRow("a new lesson") << u"lessonV3/addLesson"_qs
                                      << QJsonObject{{u"scheduleId"_qs, u"2"_qs}, {u"memberIds"_qs, QJsonArray{u"s1"_qs}}}
                                      << QStringList();
        QTest::newRow("a payment's price") << u"paymentRecord/updatePrice"_qs << QJsonObject{{u"id"_qs, u"9"_qs}}
                                           << QStringList{u"paymentRecord:9"_qs};
    }
    void whatAWriteChanges()
    {
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        QFETCH(QStringList, records);
        QCOMPARE(WriteRecords::of(path, body), records);
    }

    // Asked again with its key: the service's kept answer says it was applied, or the write is
    // applied now if it never arrived; either way once. A refusal settles it as not applied.
    void settledByAskingAgain_data()
    {
        QTest::addColumn<bool>("arrived");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<int>("outcome");
        QTest::newRow("applied, its answer lost") << true << false << int(UnsettledWrites::Outcome::applied);
        QTest::newRow("never arrived") << false << false << int(UnsettledWrites::Outcome::applied);
        QTest::newRow("refused when asked") << false << true << int(UnsettledWrites::Outcome::refused);
    }
    void settledByAskingAgain()
    {
        QFETCH(bool, arrived);
        QFETCH(bool, refused);
        QFETCH(int, outcome);
        QList<QVariantMap> settled;
        const BusRecorder<QVariantMap> recorder(Events::writeSettled, settled);
        loseAnswer(arrived);
        QCOMPARE(UnsettledWrites::instance().writes().size(), 1);
        QCOMPARE(UnsettledWrites::instance().writes().first().records, QStringList{QStringLiteral("member:s1")});
        QVERIFY(UnsettledWrites::instance().touches(QStringLiteral("member:s1")));
        refuse = refused;
        QTRY_COMPARE(settled.size(), 1);
        QCOMPARE(settled.first().value(QStringLiteral("outcome")).toInt(), outcome);
        QCOMPARE(applied.size(), refused ? (arrived ? 1 : 0) : 1);
        const QStringList keys = service.keysSentTo(unsettledPath);
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), 1);
        QVERIFY(UnsettledWrites::instance().isEmpty());
        QVERIFY(!QFile::exists(UnsettledWrites::instance().storeFileForTesting()));
    }

    // The answer to the app's own asking is lost too (broken off after its head): still unknown,
    // asked again later, never taken for a refusal.
    void anAskingWhoseAnswerIsLostAsksAgain()
    {
        QList<QVariantMap> settled;
        const BusRecorder<QVariantMap> recorder(Events::writeSettled, settled);
        UnsettledWrites::instance().setPauseForTesting(600000);
        loseAnswer(true);
        TestService::Reply broken = TestService::envelope(QJsonObject());
        broken.delivery = TestService::Reply::Delivery::cutMidBody;
        service.answerLate(unsettledPath, broken);
        UnsettledWrites::instance().setPauseForTesting(50);
        QTRY_COMPARE(settled.size(), 1);
        QCOMPARE(settled.first().value(QStringLiteral("outcome")).toInt(), int(UnsettledWrites::Outcome::applied));
        QCOMPARE(service.requestsTo(unsettledPath).size(), 3);
        QCOMPARE(applied, QList<int>{3});
    }

    // Where the service ignores keys, sending again could apply the write twice: the screens are
    // told to read back until it can no longer land, then the outcome stays unknown.
    void withoutKeysHonouredItIsReadBackNeverSentAgain()
    {
        UnsettledShiftedClock clock;
        UnsettledWrites::instance().setClockForTesting(&clock);
        service.setHonoursWriteKeys(false);
        WriteKeys::instance().setServiceHonoursKeys(false);
        QList<QVariantMap> readBacks;
        const BusRecorder<QVariantMap> asked(Events::writeReadBack, readBacks);
        QList<QVariantMap> settled;
        const BusRecorder<QVariantMap> recorder(Events::writeSettled, settled);
        loseAnswer(true);
        QTRY_VERIFY(readBacks.size() >= 2);
        QCOMPARE(readBacks.first().value(QStringLiteral("records")).toStringList(), QStringList{QStringLiteral("member:s1")});
        QVERIFY(settled.isEmpty());
        clock.shift = UnsettledWrites::readBackWindowMs + 1;
        QTRY_COMPARE(settled.size(), 1);
        QCOMPARE(settled.first().value(QStringLiteral("outcome")).toInt(), int(UnsettledWrites::Outcome::unknown));
        QCOMPARE(service.requestsTo(unsettledPath).size(), 1);
    }

    // Kept with the account's data: a new start, or signing out and in again to the same
    // account, takes it up and settles it once; another account never sees or sends it.
    void keptForItsAccountOnly()
    {
        UnsettledWrites &writes = UnsettledWrites::instance();
        writes.setPauseForTesting(600000);
        loseAnswer(true);
        QVERIFY(QFile::exists(writes.storeFileForTesting()));

        writes.resetForTesting();
        QVERIFY(writes.isEmpty());
        writes.setPauseForTesting(600000);
        writes.resume();
        QCOMPARE(writes.writes().size(), 1);

        EventBus::bus().emit(Events::onLogout);
        QVERIFY(writes.isEmpty());
        signIn(QStringLiteral("u2"));
        EventBus::bus().emit(Events::onLogin);
        QVERIFY(writes.isEmpty());
        QTest::qWait(200);
        QCOMPARE(service.requestsTo(unsettledPath).size(), 1);

        EventBus::bus().emit(Events::onLogout);
        signIn(QStringLiteral("u1"));
        writes.setPauseForTesting(50);
        EventBus::bus().emit(Events::onLogin);
        QCOMPARE(writes.writes().size(), 1);
        QTRY_VERIFY(writes.isEmpty());
        QCOMPARE(applied, QList<int>{3});
    }

    // A damaged store is set aside, never read as nothing silently nor sent.
    void aDamagedStoreIsSetAside()
    {
        UnsettledWrites &writes = UnsettledWrites::instance();
        writes.setPauseForTesting(600000);
        loseAnswer(true);
        const QString file = writes.storeFileForTesting();
        writes.resetForTesting();
        QFile stored(file);
        QVERIFY(stored.open(QIODevice::WriteOnly));
        stored.write("{\"writes\": [{\"key\": ");
        stored.close();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unreadable store of unsettled writes")));
        writes.resume();
        QVERIFY(writes.isEmpty());
        QVERIFY(!QFile::exists(file));
    }

    // Another change to a record with an unsettled write waits for it. Applied meanwhile, the
    // change was made from a stale screen and is not sent; refused, the change goes ahead. A
    // write to another record does not wait.
    void aChangeToTheSameRecordWaitsForTheSettlement_data()
    {
        QTest::addColumn<bool>("firstRefused");
        QTest::newRow("the first applied") << false;
        QTest::newRow("the first refused") << true;
    }
    void aChangeToTheSameRecordWaitsForTheSettlement()
    {
        QFETCH(bool, firstRefused);
        UnsettledWrites::instance().setPauseForTesting(600000);
        loseAnswer(firstRefused ? false : true);
        QVERIFY(await(RequestClient::instance().post(QStringLiteral("lesson/updateLessonV2"),
                                                     {.data = QJsonObject{{QStringLiteral("id"), QStringLiteral("9")}}})));

        UnsettledWrites::instance().setPauseForTesting(300);
        UnsettledWrites::instance().resume();
        refuse = firstRefused;
        std::optional<QString> failure;
        try {
            await(RequestClient::instance().post(unsettledPath, {.data = unsettledRenewal(5)}));
        } catch (const ApiException &raised) {
            failure = raised.msg().value_or(QString());
        }
        QVERIFY(UnsettledWrites::instance().isEmpty());
        if (firstRefused) {
            QCOMPARE(failure.value_or(QStringLiteral("sent")), QStringLiteral("课时包已停用"));
            QCOMPARE(service.requestsTo(unsettledPath).size(), 3);
        } else {
            QVERIFY(failure && failure->contains(QStringLiteral("刚刚确认已保存")));
            QCOMPARE(applied, QList<int>{3});
            QCOMPARE(service.requestsTo(unsettledPath).size(), 2);
        }
    }

private:
    void signIn(const QString &user)
    {
        await(storage->setString(FramePrefs::userToken, QStringLiteral("token-") + user));
        await(storage->setString(FramePrefs::userId, user));
    }

    // A renewal of 3 hours whose answer is lost: after the service applied it (arrived), or
    // before it reached the handler.
    void loseAnswer(bool arrived)
    {
        TestService::Reply late;
        late.delayMs = 1500;
        if (arrived) {
            service.answerLate(unsettledPath, late);
        } else {
            late.body = TestService::envelope(QJsonValue()).body;
            service.script(unsettledPath, late);
        }
        const ShortAnswerLimit limit(service, unsettledPath, 500);
        bool lost = false;
        try {
            await(RequestClient::instance().post(unsettledPath, {.data = unsettledRenewal(3)}));
        } catch (const ApiException &raised) {
            lost = raised.isOutcomeUnknown();
        }
        QVERIFY(lost);
    }

    TestService service;
    std::shared_ptr<StorageService> storage;
    QList<int> applied;
    bool refuse = false;
};

KESTROVA_TEST_GUILESS_MAIN(TestUnsettledWrites)
#include "tst_unsettled_writes.moc"
