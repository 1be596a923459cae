// The student-tag store end to end against the loopback service: the direct calls with the
// token alone, the copy on this machine, the revision and the writes' failure messages.
#include "test_registry.h"
#include "core/app/frame_prefs.h"
#include "core/app/member_prefs.h"
#include "core/bean/member/member_tag_exception.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/http/direct_client.h"
#include "core/http/unsettled_writes.h"
#include "core/service/storage_service.h"
#include "core/util/member_tag_utils.h"
#include "fake_device_api.h"
#include "fake_member_api.h"
#include "test_env.h"
#include "test_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using TestEnv::await;
using namespace Qt::StringLiterals;

namespace {
// Keeps the order of the tags, so comparing the result checks the order as well as the labels.
QStringList labelsOf(const QList<MemberTag> &tags)
{
    QStringList labels;
    for (const MemberTag &tag : tags)
        labels << tag.label;
    return labels;
}

// The message of the MemberTagException a write raised; empty when it succeeded.
QString memberTagFailureOf(QCoro::Task<void> task)
{
    // Writes are expected to fail with MemberTagException alone; an exception of another type is
    // not turned into a message and reaches the test.
    try {
        await(std::move(task));
    } catch (const MemberTagException &exception) {
        return exception.message();
    }
    return {};
}
} // namespace

// The tag copy lives in the shared storage and is cleared by init(). The revision is reached
// through a static call and is not reset there, so tests compare it with a value taken just before
// the step they check.
class TestMemberTagUtils : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The steps below depend on each other: the address comes from the running service, the
        // member fake needs the device fake, and the token comes from a session added to the
        // latter.
        QVERIFY(service.start());
        qputenv("KESTROVA_API_BASE", service.baseUrl().toUtf8());
        storage = TestEnv::putFreshStorage();
        devices = std::make_unique<FakeDeviceApi>(service);
        members = std::make_unique<FakeMemberApi>(service, *devices);
        token = devices->addSession(u"桌面"_s, u"windows"_s, 0);
    }

    void init()
    {
        // Tests read the first request to a path or count the requests, so entries left by an
        // earlier test would mislead them.
        service.clearLog();
        // A write of unknown outcome is never asked about in between a test's own calls.
        UnsettledWrites::instance().setPauseForTesting(600000);
        QVERIFY(await(storage->setString(FramePrefs::userToken, token)));
        // The storage outlasts a single test, so a copy written by the previous one would
        // otherwise still be there.
        await(storage->setString(MemberPrefs::memberTagsCache, QString()));
        // Has to come before the two addTag() calls: it drops the tags left by the last test, and
        // the tests count on exactly these two, in this order.
        members->restore({});
        members->addTag({{}, u"试听"_s, u"green"_s});
        members->addTag({{}, u"一对一"_s, u"blue"_s});
    }

    // A write of unknown outcome is the app's to settle: none outlives its test.
    void cleanup() { UnsettledWrites::instance().resetForTesting(); }

    void directCallSendsTheTokenAlone()
    {
        const DirectClient::Reply reply = await(DirectClient::post(u"member/tag/list"_s));
        QVERIFY(reply.ok());
        QCOMPARE(reply.data().toArray().size(), 2);
        const TestService::Request request = service.requestsTo(u"member/tag/list"_s).constFirst();
        QCOMPARE(request.method, u"POST"_s);
        QCOMPARE(request.header(u"token"_s), token);
        // The request has no body at all, not even an empty JSON object.
        QVERIFY(request.body.isEmpty());
        // These headers must be absent from a direct call. The name doubles as the failure
        // message, so a failing run says which header was sent.
        for (const char *shared : {"appVersionCode", "os", "deviceId", "deviceType", "deviceNameBase64",
                                   "X-Session-Migration-Capable"})
            QVERIFY2(!request.hasHeader(QLatin1String(shared)), shared);
    }

    // Each row gives a reply, the outcome it must lead to and the HTTP status to expect; a status
    // of 0 means that the status is not checked.
    void directCallOutcomes_data()
    {
        QTest::addColumn<TestService::Reply>("reply");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("status");
        using Outcome = DirectClient::Reply::Outcome;
        QTest::newRow("code 0") << TestService::envelope(QJsonArray()) << int(Outcome::success) << 200;
        // The code must be the JSON number 0. The text "0" is refused even though the HTTP status
        // is 200 and there is a data list.
        QTest::newRow("code as text") << TestService::raw(200, R"({"code":"0","data":[]})", "application/json")
                                      << int(Outcome::refused) << 200;
        QTest::newRow("code 1") << TestService::failure(1, u"no"_s) << int(Outcome::refused) << 200;
        // A 204 carries no body, so there is no code to read; it is reported by its status, like
        // the 500, and not as a success.
        QTest::newRow("204") << TestService::raw(204, {}) << int(Outcome::status) << 204;
        QTest::newRow("500") << TestService::raw(500, "oops") << int(Outcome::status) << 500;
        // The reply did arrive, so its status of 200 is kept although the body cannot be read.
        QTest::newRow("not json") << TestService::raw(200, "<html>") << int(Outcome::failed) << 200;
        TestService::Reply broken = TestService::envelope(QJsonArray{1, 2, 3});
        // The connection is cut partway through the body, so the call fails although the service
        // had begun a good reply.
        broken.delivery = TestService::Reply::Delivery::cutMidBody;
        QTest::newRow("broken connection") << broken << int(Outcome::failed) << 0;
    }

    void directCallOutcomes()
    {
        QFETCH(TestService::Reply, reply);
        QFETCH(int, outcome);
        QFETCH(int, status);
        service.script(u"member/tag/list"_s, reply);
        const DirectClient::Reply got = await(DirectClient::post(u"member/tag/list"_s));
        QCOMPARE(int(got.outcome), outcome);
        if (status)
            QCOMPARE(got.httpStatus, status);
    }

    void fetchStoresTheLibraryAndRaisesTheRevision()
    {
        // The spy has to be connected before the fetch, or the signal would be missed.
        QSignalSpy changed(&MemberTagUtils::revision(), &MemberTagRevision::changed);
        const int before = MemberTagUtils::revision().value();
        QCOMPARE(labelsOf(await(MemberTagUtils::fetchTags())), (QStringList{u"试听"_s, u"一对一"_s}));
        QCOMPARE(MemberTagUtils::revision().value(), before + 1);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(labelsOf(MemberTagUtils::cached()), (QStringList{u"试听"_s, u"一对一"_s}));

        // An empty library is a library too.
        service.script(u"member/tag/list"_s, TestService::envelope(QJsonValue::Null));
        // Null data is taken as a library without tags, not as a failure: it replaces the copy and
        // raises the revision a second time.
        QVERIFY(await(MemberTagUtils::fetchTags()).isEmpty());
        // An empty library is written as an empty JSON list and not as empty text.
        QCOMPARE(storage->getString(MemberPrefs::memberTagsCache), u"[]"_s);
        QCOMPARE(MemberTagUtils::revision().value(), before + 2);
    }

    void aFailedFetchGivesTheCopy_data()
    {
        QTest::addColumn<TestService::Reply>("reply");
        // Holds a usable-looking tag, so a fetch that ignored the wrongly typed code would show up
        // as a changed list.
        QTest::newRow("code as text") << TestService::raw(
            200, R"({"code":"0","data":[{"id":"x","label":"新"}]})", "application/json");
        QTest::newRow("500") << TestService::raw(500, "oops");
        QTest::newRow("data not a list") << TestService::envelope(QJsonObject{{u"id"_s, u"x"_s}});
    }

    void aFailedFetchGivesTheCopy()
    {
        QFETCH(TestService::Reply, reply);
        // Fills the copy first; without it the failing fetch would have nothing to fall back on.
        await(MemberTagUtils::fetchTags());
        const int before = MemberTagUtils::revision().value();
        service.script(u"member/tag/list"_s, reply);
        // Unlike a failing write, a failing fetch does not throw: the caller gets the stored copy,
        // and the unchanged revision tells listeners nothing new.
        QCOMPARE(labelsOf(await(MemberTagUtils::fetchTags())), (QStringList{u"试听"_s, u"一对一"_s}));
        QCOMPARE(MemberTagUtils::revision().value(), before);
    }

    void anUnreadableCopyReadsEmpty()
    {
        // Three ways to be unreadable: JSON that is not a list, a list whose elements are not
        // objects, and text that is not JSON.
        for (const QString &text : {u"{}"_s, u"[1,2]"_s, u"not json"_s}) {
            // Written straight to storage, so cached() has to pick up a text that the tag store
            // did not write itself.
            await(storage->setString(MemberPrefs::memberTagsCache, text));
            QVERIFY2(MemberTagUtils::cached().isEmpty(), qPrintable(text));
        }
        await(storage->setString(MemberPrefs::memberTagsCache, u"[{\"id\":\"a\",\"label\":\"A\"}]"_s));
        const QList<MemberTag> tags = MemberTagUtils::cached();
        QCOMPARE(tags.size(), 1);
        // A stored tag without a colour or an order reads as blue with order 0.
        QCOMPARE(tags.first().colorKey, u"blue"_s);
        QCOMPARE(tags.first().sortOrder, 0);
    }

    // The writes reach the server (read back by a fresh fetch) and the copy alike.
    void writesChangeServerAndCopy()
    {
        // Gives the copy its two tags, so that the added one can be seen to join them at the end.
        await(MemberTagUtils::fetchTags());
        const MemberTag added = await(MemberTagUtils::addTag(u"少儿"_s, u"amber"_s));
        // The whole body is compared: a new tag goes out with its label and colour only, and its
        // id comes back from the server.
        QCOMPARE(service.lastBody(u"member/tag/add"_s),
                 (QJsonObject{{u"label"_s, u"少儿"_s}, {u"colorKey"_s, u"amber"_s}}));
        QVERIFY(!added.id.isEmpty());
        QCOMPARE(labelsOf(MemberTagUtils::cached()), (QStringList{u"试听"_s, u"一对一"_s, u"少儿"_s}));

        // Copied from the added tag to keep its id and sortOrder; the update sends the order
        // along, as checked below.
        MemberTag renamed = added;
        renamed.label = u"儿童"_s;
        renamed.colorKey = u"pink"_s;
        // Taken after the add, so the difference counts the update alone.
        const int before = MemberTagUtils::revision().value();
        await(MemberTagUtils::updateTag(renamed));
        QCOMPARE(service.lastBody(u"member/tag/update"_s).value(u"sortOrder"_s).toInt(), added.sortOrder);
        QCOMPARE(MemberTagUtils::revision().value(), before + 1);

        const QString firstId = MemberTagUtils::cached().first().id;
        await(MemberTagUtils::deleteTag(firstId));
        QCOMPARE(labelsOf(MemberTagUtils::cached()), (QStringList{u"一对一"_s, u"儿童"_s}));
        // A fetch that failed would answer with the copy. Emptying it first makes sure that the
        // labels below can only come from the server.
        await(storage->setString(MemberPrefs::memberTagsCache, QString()));
        const QList<MemberTag> server = await(MemberTagUtils::fetchTags());
        QCOMPARE(labelsOf(server), (QStringList{u"一对一"_s, u"儿童"_s}));
        QCOMPARE(server.last().colorKey, u"pink"_s);
    }

    // An update of a tag the copy lacks leaves the copy alone; a delete writes it anyway.
    void writesOfUncachedTags()
    {
        // The tag exists on the server while the copy is set to an empty list, so the write
        // succeeds there and finds nothing to change here.
        const QString serverId = members->tags().first().id;
        await(storage->setString(MemberPrefs::memberTagsCache, u"[]"_s));
        int before = MemberTagUtils::revision().value();
        MemberTag tag;
        tag.id = serverId;
        tag.label = u"改"_s;
        await(MemberTagUtils::updateTag(tag));
        QCOMPARE(service.countOf(u"member/tag/update"_s), 1);
        // Nothing was replaced in the copy, so the revision stays, although the update did reach
        // the server.
        QCOMPARE(MemberTagUtils::revision().value(), before);
        await(MemberTagUtils::deleteTag(serverId));
        QCOMPARE(MemberTagUtils::revision().value(), before + 1);
    }

    // A numeric code other than 0 gives the server's own msg, or a general text if there is none.
    // The other replies here give the connection message.
    void writeFailures_data()
    {
        QTest::addColumn<TestService::Reply>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("code with msg") << TestService::failure(7, u"标签已存在"_s) << u"标签已存在"_s;
        QTest::newRow("code without msg")
            << TestService::raw(200, R"({"code":7})", "application/json") << u"操作失败"_s;
        // The direct call merely reports this reply as refused, but a write gives the connection
        // message for it and not the general one.
        QTest::newRow("code as text")
            << TestService::raw(200, R"({"code":"0","data":{"id":"x"}})", "application/json") << u"网络连接失败，请检查网络设置"_s;
        QTest::newRow("204") << TestService::raw(204, {}) << u"网络连接失败，请检查网络设置"_s;
        QTest::newRow("500") << TestService::raw(500, "oops") << u"网络连接失败，请检查网络设置"_s;
        QTest::newRow("not json") << TestService::raw(200, "<html>") << u"网络连接失败，请检查网络设置"_s;
        TestService::Reply broken = TestService::envelope(QJsonObject{{u"id"_s, u"x"_s}});
        broken.delivery = TestService::Reply::Delivery::cutMidBody;
        QTest::newRow("broken connection") << broken << u"网络连接失败，请检查网络设置"_s;
    }

    void writeFailures()
    {
        QFETCH(TestService::Reply, reply);
        QFETCH(QString, message);
        // Puts real tags into the copy, so a failing write that touched it would be noticed at the
        // end.
        await(MemberTagUtils::fetchTags());
        const QString copy = storage->getString(MemberPrefs::memberTagsCache);
        const int before = MemberTagUtils::revision().value();
        for (const QString &path : {u"member/tag/add"_s, u"member/tag/delete"_s}) {
            service.script(path, reply);
            // The path is a by-value parameter and not a capture, because a coroutine keeps its
            // parameters in its own frame, while captures live in the lambda object and end with
            // it.
            const QString failure = memberTagFailureOf([](QString p) -> QCoro::Task<void> {
                if (p.endsWith(u"add"))
                    co_await MemberTagUtils::addTag(u"新"_s, u"blue"_s);
                else
                    co_await MemberTagUtils::deleteTag(u"t1"_s);
            }(path));
            QCOMPARE(failure, message);
        }
        // Compares the stored text itself after both failures, so even a rewrite that changed only
        // its form would show.
        QCOMPARE(storage->getString(MemberPrefs::memberTagsCache), copy);
        QCOMPARE(MemberTagUtils::revision().value(), before);
    }

    // A fetch that started before a write answers with the library before it: it must not
    // put the written tag out of the copy.
    void aFetchOlderThanAWriteIsNotStored()
    {
        await(MemberTagUtils::fetchTags());
        // The late reply lists one tag only, so storing it would drop both the second tag and the
        // one added meanwhile.
        TestService::Reply held = TestService::envelope(QJsonArray{
            QJsonObject{{u"id"_s, members->tags().first().id}, {u"label"_s, u"试听"_s}}});
        held.hold = true;
        service.script(u"member/tag/list"_s, held);
        auto fetch = MemberTagUtils::fetchTags();
        // Waits until the service holds the list request; otherwise the add might overtake it and
        // the fetch would no longer be the older call.
        QTRY_COMPARE(service.heldCount(), 1);
        await(MemberTagUtils::addTag(u"少儿"_s, u"amber"_s));
        service.releaseHeld();
        // The outdated fetch answers with the copy, three tags, and not with the single tag of its
        // own reply.
        QCOMPARE(labelsOf(await(std::move(fetch))), (QStringList{u"试听"_s, u"一对一"_s, u"少儿"_s}));
        QCOMPARE(labelsOf(MemberTagUtils::cached()), (QStringList{u"试听"_s, u"一对一"_s, u"少儿"_s}));
    }

    // The server has stored the tag and a list asked for meanwhile names it before the add's
    // own reply arrives: the copy holds it once.
    void aListAnsweredBeforeAnAddsReplyHoldsTheTagOnce()
    {
        // Puts the tag on the server directly; the scripted reply to the add below then names this
        // same id.
        const QString id = members->addTag({{}, u"少儿"_s, u"amber"_s});
        TestService::Reply held = TestService::envelope(
            QJsonObject{{u"id"_s, id}, {u"label"_s, u"少儿"_s}, {u"colorKey"_s, u"amber"_s}});
        held.hold = true;
        service.script(u"member/tag/add"_s, held);
        auto add = MemberTagUtils::addTag(u"少儿"_s, u"amber"_s);
        // The add must be under way before the list is fetched, or the two would not overlap.
        QTRY_COMPARE(service.heldCount(), 1);
        await(MemberTagUtils::fetchTags());
        service.releaseHeld();
        QCOMPARE(await(std::move(add)).id, id);
        // The fetch has already brought the tag in, so the add's reply must be matched by id;
        // appending it blindly would give four tags.
        QCOMPARE(labelsOf(MemberTagUtils::cached()), (QStringList{u"试听"_s, u"一对一"_s, u"少儿"_s}));
    }

    void signingOutEmptiesTheCopy()
    {
        await(MemberTagUtils::fetchTags());
        const int before = MemberTagUtils::revision().value();
        EventBus::bus().emit(Events::onLogout);
        // Checked right after the emit with nothing awaited in between, so the copy must be
        // emptied while the event is being delivered.
        QVERIFY(MemberTagUtils::cached().isEmpty());
        QCOMPARE(MemberTagUtils::revision().value(), before + 1);
    }

    void resolveFollowsTheLibrary()
    {
        await(MemberTagUtils::fetchTags());
        const QList<MemberTag> library = MemberTagUtils::cached();
        // The ids are given in reverse with an unknown one at the end: the result follows the
        // library's order and leaves the unknown id out.
        QCOMPARE(labelsOf(MemberTagUtils::resolve({library[1].id, library[0].id, u"gone"_s})),
                 (QStringList{u"试听"_s, u"一对一"_s}));
        QVERIFY(MemberTagUtils::resolve({}, library).isEmpty());
        // With a list passed in, the position within that list decides, so turning it round turns
        // the result round too.
        QList<MemberTag> reversed{library[1], library[0]};
        QCOMPARE(labelsOf(MemberTagUtils::resolve({library[0].id, library[1].id}, reversed)),
                 (QStringList{u"一对一"_s, u"试听"_s}));
    }

private:
    // Declared first and so destroyed last; both fakes are built on it and must go before it.
    TestService service;
    std::shared_ptr<StorageService> storage;
    std::unique_ptr<FakeDeviceApi> devices;
    std::unique_ptr<FakeMemberApi> members;
    // Token of the session added in initTestCase(); init() stores it anew before each test.
    QString token;
};

KESTROVA_TEST_GUILESS_MAIN(TestMemberTagUtils)
#include "tst_member_tag_utils.moc"
