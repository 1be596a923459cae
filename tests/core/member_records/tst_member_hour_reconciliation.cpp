// Lesson-hour reconciliation: reading its replies strictly, applying them to shared records,
// the mismatch tolerance, and the calls end to end against the loopback service.
#include "test_registry.h"
#include "core/app/frame_prefs.h"
#include "core/http/request_client.h"
#include "core/service/member_hour_reconciliation_api.h"
#include "core/service/storage_service.h"
#include "fake_device_api.h"
#include "fake_member_api.h"
#include "test_env.h"
#include "test_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <limits>

using TestEnv::await;
using namespace Qt::StringLiterals;

namespace {
// Text that does not parse, or whose top level is not an object, gives an empty object, so a typo
// in a test's JSON shows up as default values and not as a parse error.
QJsonObject reconcileJson(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

// Each call makes a separate record, so two with the same id can be told apart by which one
// changed.
SharedMember reconcileMember(const QString &id, double total, double process)
{
    auto member = std::make_shared<Member>(u"学员"_s + id);
    member->id = id;
    member->total = total;
    member->process = process;
    return member;
}

// The message a call failed with; empty when it succeeded.
QString reconcileFailureOf(QCoro::Task<MemberHourReconciliationResult> task)
{
    // Only ApiException is caught here; an exception of another type passes on to the calling test
    // instead of being taken for success.
    try {
        await(std::move(task));
    } catch (const ApiException &failure) {
        // A missing message gets a placeholder, because an empty result already means that the
        // call succeeded.
        return failure.msg().value_or(u"(no message)"_s);
    }
    return {};
}
} // namespace

// One service, one storage and one pair of fakes serve the whole class. init() runs before each
// test function and each data row, and resets the request log, the token and the students.
class TestMemberHourReconciliation : public QObject {
    Q_OBJECT
private:
    // Declared before the fakes, which are built on it, so that it is destroyed after them.
    TestService service;
    std::unique_ptr<FakeDeviceApi> devices;
    std::unique_ptr<FakeMemberApi> members;
    std::shared_ptr<StorageService> storage;
    QString token;

private Q_SLOTS:
    void initTestCase()
    {
        // The base URL is read from the running service, so the start comes first; QVERIFY leaves
        // the function if it fails.
        QVERIFY(service.start());
        qputenv("KESTROVA_API_BASE", service.baseUrl().toUtf8());
        RequestClient::instance().setBaseAddressForTesting(service.baseUrl());
        storage = TestEnv::putFreshStorage();
        devices = std::make_unique<FakeDeviceApi>(service);
        // Built from *devices, so the device fake must already exist.
        members = std::make_unique<FakeMemberApi>(service, *devices);
        token = devices->addSession(u"桌面"_s, u"windows"_s, 0);
    }

    void init()
    {
        // Without this, lastBody() could answer with a request from an earlier test.
        service.clearLog();
        QVERIFY(await(storage->setString(FramePrefs::userToken, token)));
        // Leaves no students, which is why the end-to-end test can expect a checked count of
        // exactly the two it adds.
        members->restore({});
    }

    void readsARowLeniently()
    {
        const auto result = MemberHourReconciliationResult::fromJson(reconcileJson(R"({
            "checkedCount": 3.9, "mismatchCount": null,
            "mismatches": [7, "x", null, {"memberId": 12, "memberName": "王小明", "beforeTotal": 10,
                            "afterTotal": 10.5, "afterProcess": 2}],
            "checkedItems": null})"));
        // A fraction is cut off, not rounded: 3.9 becomes 3. The null count and the absent
        // correctedCount below both read as 0.
        QCOMPARE(result.checkedCount, 3);
        QCOMPARE(result.mismatchCount, 0);
        QCOMPARE(result.correctedCount, 0);
        QCOMPARE(result.checkedItems.size(), 0);
        // The number, the text and the null in the list are skipped, leaving the one object.
        QCOMPARE(result.mismatches.size(), 1);
        const MemberHourReconciliationItem &item = result.mismatches.constFirst();
        QCOMPARE(item.memberId, u"12"_s);
        QCOMPARE(item.memberName, u"王小明"_s);
        QCOMPARE(item.beforeTotal, 10.0);
        QCOMPARE(item.afterTotal, 10.5);
        QCOMPARE(item.afterProcess, 2.0);
        // The row has no afterRemaining, so it is worked out from the new figures: 10.5 - 2 = 8.5.
        QCOMPARE(item.afterRemaining, 8.5);
        // An empty row read on its own does not throw and has an empty id, whereas the rows with
        // an id in the next test fail their reply when a new figure is null or missing.
        QCOMPARE(MemberHourReconciliationItem::fromJson({}).memberId, QString());
    }

    // Each row spoils a single field. A null count is read as 0 in the test above, but a count of
    // another type is refused here, even text that holds a number.
    void aWrongTypeFailsTheWholeReply_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("count as text") << QByteArray(R"({"checkedCount": "3"})");
        QTest::newRow("count as a flag") << QByteArray(R"({"correctedCount": true})");
        QTest::newRow("list as an object") << QByteArray(R"({"mismatches": {}})");
        QTest::newRow("list as text") << QByteArray(R"({"checkedItems": "[]"})");
        QTest::newRow("figure of a row as text")
            << QByteArray(R"({"mismatches": [{"memberId": "1", "afterTotal": "10"}]})");
        // An unknown total is not 0 hours, and a corrected student is never hidden.
        QTest::newRow("a row's new total null")
            << QByteArray(R"({"mismatches": [{"memberId": 13, "afterTotal": null, "afterProcess": 1}]})");
        QTest::newRow("a row's new used hours missing")
            << QByteArray(R"({"checkedItems": [{"memberId": 14, "afterTotal": 3}]})");
    }
    void aWrongTypeFailsTheWholeReply()
    {
        QFETCH(QByteArray, json);
        // The type matters: failed calls raise ApiException too, so one catch, as in
        // reconcileFailureOf(), covers a refused call and an unreadable reply.
        QVERIFY_THROWS_EXCEPTION(ApiException, MemberHourReconciliationResult::fromJson(
                                                   QJsonDocument::fromJson(json).object()));
    }

    void findsAndAppliesItems()
    {
        MemberHourReconciliationResult result;
        // The three zeros are the figures before; then come the new total, the new used hours and
        // the new remainder. Student 1 has 99 here and 20 in checkedItems, so the value found
        // shows which list was used.
        result.mismatches = {{u"1"_s, {}, 0, 0, 0, 99, 99, 0}};
        result.checkedItems = {{u"2"_s, {}, 0, 0, 0, 12, 3, 9}, {u"1"_s, {}, 0, 0, 0, 20, 4, 16},
                               {u"9"_s, {}, 0, 0, 0, 1, 1, 0}};
        QCOMPARE(result.itemFor(u"1"_s)->afterTotal, 20.0);
        // Id 3 is in neither list, so there is no item to return.
        QVERIFY(!result.itemFor(u"3"_s));

        const SharedMember first = reconcileMember(u"1"_s, 10, 2);
        const SharedMember duplicate = reconcileMember(u"1"_s, 10, 2);
        const SharedMember second = reconcileMember(u"2"_s, 10, 2);
        const SharedMember untouched = reconcileMember(u"5"_s, 10, 2);
        auto noId = std::make_shared<Member>(u"无编号"_s);
        // Item 9 matches no record and adds nothing to the result, and the record without an id is
        // passed over. The result holds just the changed records.
        const QList<SharedMember> updated = result.applyToMembers({first, second, noId, duplicate, untouched});
        // In item order; of two records with one id the later one is changed, in place.
        QCOMPARE(updated, (QList<SharedMember>{second, duplicate}));
        // The comparison above is between shared pointers, so the returned entries are the very
        // objects passed in, and other holders of those records see the new figures.
        QCOMPARE(second->total, 12.0);
        QCOMPARE(second->process, 3.0);
        QCOMPARE(duplicate->total, 20.0);
        // Shares id 1 with the changed record but stands earlier in the list, so it keeps its old
        // total.
        QCOMPARE(first->total, 10.0);
        QCOMPARE(untouched->process, 2.0);

        // Without checked items the mismatches count.
        result.checkedItems.clear();
        QCOMPARE(result.itemFor(u"1"_s)->afterTotal, 99.0);
        // Now the only record with id 1, so this time it is the one changed.
        QCOMPARE(result.applyToMembers({first}), QList<SharedMember>{first});
        QCOMPARE(first->process, 99.0);
    }

    // The rows are compared with a total of 10 and 4 used hours. They place the tolerance between
    // 0.0000005, which still passes, and 0.000002, which does not.
    void mismatchTolerance_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("process");
        QTest::addColumn<bool>("mismatch");
        QTest::newRow("equal") << 10.0 << 4.0 << false;
        QTest::newRow("half a millionth") << 10.0000005 << 4.0 << false;
        QTest::newRow("two millionths") << 10.000002 << 4.0 << true;
        QTest::newRow("used differs") << 10.0 << 4.000002 << true;
        // The direction does not matter: a total one hour lower counts just like a higher one.
        QTest::newRow("less bought") << 9.0 << 4.0 << true;
        // Ordered comparisons with NaN are false, so such a total does not count as a mismatch.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 4.0 << false;
    }
    void mismatchTolerance()
    {
        QFETCH(double, total);
        QFETCH(double, process);
        QFETCH(bool, mismatch);
        QCOMPARE(hasMemberHourSummaryMismatch(10, 4, total, process), mismatch);
    }

    void previewsAndCorrectsOverTheService()
    {
        members->addStudent({u"1"_s, u"王小明"_s, 0xFF4CAF50, 20, 6});
        FakeMemberApi::Student lagging{u"2"_s, u"李思琪"_s, 0xFFE47C73, 12, 3};
        // The stored summary is one used hour behind the real 3, so the preview shows 12 - 2 = 10
        // remaining before and 12 - 3 = 9 after.
        lagging.summaryProcess = 2;
        members->addStudent(lagging);

        const MemberHourReconciliationResult preview = await(MemberHourReconciliationApi::previewAll());
        QCOMPARE(service.lastBody(u"member/previewLessonHourReconciliation"_s), QJsonObject());
        QCOMPARE(preview.checkedCount, 2);
        QCOMPARE(preview.mismatches.size(), 1);
        QCOMPARE(preview.mismatches[0].beforeRemaining, 10.0);
        QCOMPARE(preview.mismatches[0].afterRemaining, 9.0);

        const MemberHourReconciliationResult corrected = await(MemberHourReconciliationApi::reconcileAll({u"2"_s}));
        QCOMPARE(service.lastBody(u"member/reconcileLessonHours"_s),
                 (QJsonObject{{u"memberIds"_s, QJsonArray{u"2"_s}}}));
        QCOMPARE(corrected.correctedCount, 1);
        // A second preview shows that the correction was stored by the service and not merely
        // reported.
        QCOMPARE(await(MemberHourReconciliationApi::previewAll()).mismatches.size(), 0);

        // A single student goes out as memberId with plain text, not as a memberIds list of one.
        const MemberHourReconciliationResult one = await(MemberHourReconciliationApi::reconcileMember(u"1"_s));
        QCOMPARE(service.lastBody(u"member/reconcileLessonHours"_s), (QJsonObject{{u"memberId"_s, u"1"_s}}));
        QCOMPARE(one.correctedCount, 0);
        // Nothing was corrected, yet the reply still has a row for the student, so the caller can
        // read the current total.
        QCOMPARE(one.itemFor(u"1"_s)->afterTotal, 20.0);
    }

    void failedReplies_data()
    {
        QTest::addColumn<TestService::Reply>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("no data") << TestService::envelope(QJsonValue::Null)
                                 << u"Empty lesson-hour reconciliation response"_s;
        // An empty expected message means that some message must arrive but its wording is left
        // open.
        QTest::newRow("wrong type") << TestService::envelope(QJsonObject{{u"mismatches"_s, 3}}) << QString();
        QTest::newRow("refused") << TestService::failure(1, u"对账繁忙"_s) << u"对账繁忙"_s;
    }
    void failedReplies()
    {
        QFETCH(TestService::Reply, reply);
        QFETCH(QString, message);
        service.script(MemberHourReconciliationApi::previewPath, reply);
        const QString failure = reconcileFailureOf(MemberHourReconciliationApi::previewAll());
        // Because of the placeholder in reconcileFailureOf(), a non-empty text here proves that
        // the call threw.
        QVERIFY(!failure.isEmpty());
        if (!message.isEmpty())
            QCOMPARE(failure, message);
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its moc output has to be included below it.
KESTROVA_TEST_GUILESS_MAIN(TestMemberHourReconciliation)
#include "tst_member_hour_reconciliation.moc"
