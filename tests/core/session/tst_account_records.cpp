// The account, sign-in, version and device records as replies deliver them.
#include "test_registry.h"
#include "core/bean/account/ad_config_entity.h"
#include "core/bean/account/check_version_entity.h"
#include "core/bean/account/device_login_limit.h"
#include "core/bean/account/login_response_entity.h"
#include "core/bean/account/user_info_entity.h"
#include "core/bean/account/verify_code_result.h"
#include "core/json/json_convert.h"

#include <QJsonDocument>
#include <QTest>

namespace {
// Text that does not parse gives an empty object, because QJsonDocument::fromJson then returns a
// null document. A typo in a row's JSON would therefore act like "{}" and show up as default
// values, not as a parse error.
QJsonObject object(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}
} // namespace

// Each case hands literal JSON to a record's own reader or to JsonConvert and compares the fields
// that come out. No service or fixture is involved. The rows fix which odd values are converted,
// which fall back to a default and which make the conversion fail.
class TestAccountRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void deviceSession_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("sessionId");
        QTest::addColumn<QString>("deviceName");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QVariant>("lastActiveTime"); // null: absent
        QTest::addColumn<bool>("current");

        QTest::newRow("full") << QByteArray(R"({"sessionId":"s1","deviceName":"办公室","platform":"windows","lastActiveTime":1714550400000,"current":true,"legacy":false})")
                              << "s1" << "办公室" << "windows" << QVariant(1714550400000LL) << true;
        // A null deviceName and a missing one end in the same fallback text, and a missing
        // platform becomes "unknown". The invalid QVariant means that no time may be present,
        // which is not the same as a time of 0.
        QTest::newRow("missing and null fall back") << QByteArray(R"({"deviceName":null})")
                                                    << "" << "未知设备" << "unknown" << QVariant() << false;
        // Ids and times may change type on the way: the number 12345 becomes the text "12345", and
        // a text made of digits becomes a number.
        QTest::newRow("number id, digit text time") << QByteArray(R"({"sessionId":12345,"lastActiveTime":"1714550400000"})")
                                                    << "12345" << "未知设备" << "unknown" << QVariant(1714550400000LL) << false;
        // The leading digits of "17145x" must not be taken as the time 17145; one stray letter
        // makes the whole value absent.
        QTest::newRow("time with letters is absent") << QByteArray(R"({"lastActiveTime":"17145x"})")
                                                     << "" << "未知设备" << "unknown" << QVariant() << false;
        // Only a JSON true sets the flag. The text "true" here and the number 1 in the next row
        // both read as false.
        QTest::newRow("flag as text") << QByteArray(R"({"current":"true"})")
                                      << "" << "未知设备" << "unknown" << QVariant() << false;
        QTest::newRow("flag as 1") << QByteArray(R"({"current":1})")
                                   << "" << "未知设备" << "unknown" << QVariant() << false;
    }

    void deviceSession()
    {
        QFETCH(QByteArray, json);
        const DeviceSessionInfo info = DeviceSessionInfo::fromJson(object(json));
        QTEST(info.sessionId, "sessionId");
        QTEST(info.deviceName, "deviceName");
        QTEST(info.platform, "platform");
        QFETCH(QVariant, lastActiveTime);
        // Presence is compared first. QCOMPARE leaves the function on a mismatch, so the
        // dereference below is reached only when the optional holds a value.
        QCOMPARE(info.lastActiveTime.has_value(), lastActiveTime.isValid());
        if (lastActiveTime.isValid())
            QCOMPARE(*info.lastActiveTime, lastActiveTime.toLongLong());
        QTEST(info.current, "current");
    }

    void maxDevices_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("maxDevices");
        // The limit falls back to 2 when the field is missing, null or not a number, so a reply
        // without it still gives a usable count.
        QTest::newRow("missing") << QByteArray("{}") << 2;
        QTest::newRow("null") << QByteArray(R"({"maxDevices":null})") << 2;
        QTest::newRow("letters") << QByteArray(R"({"maxDevices":"abc"})") << 2;
        QTest::newRow("digit text") << QByteArray(R"({"maxDevices":"3"})") << 3;
        QTest::newRow("whole decimal") << QByteArray(R"({"maxDevices":3.0})") << 3;
        // 2.5 must end as 2. That is both the truncated value and the default, so the row fixes
        // the result and not the way it is reached.
        QTest::newRow("fraction") << QByteArray(R"({"maxDevices":2.5})") << 2;
    }

    void maxDevices()
    {
        QFETCH(QByteArray, json);
        QTEST(DeviceSessionOverview::fromJson(object(json)).maxDevices, "maxDevices");
    }

    void sessionListSkipsWhatIsNoMap()
    {
        // Of the four entries the text and the 7 are dropped; they do not become sessions filled
        // with defaults. The two maps keep their order, so "b" moves up from index 3 to index 1.
        const auto overview = DeviceSessionOverview::fromJson(
            object(R"({"sessions":[{"sessionId":"a"},"text",7,{"sessionId":"b"}]})"));
        QCOMPARE(overview.sessions.size(), 2);
        QCOMPARE(overview.sessions[0].sessionId, QStringLiteral("a"));
        QCOMPARE(overview.sessions[1].sessionId, QStringLiteral("b"));
        QVERIFY(DeviceSessionOverview::fromJson(object("{}")).sessions.isEmpty());
        // A map where the list belongs counts as no sessions, even though it looks like a single
        // session.
        QVERIFY(DeviceSessionOverview::fromJson(object(R"({"sessions":{"sessionId":"a"}})")).sessions.isEmpty());
    }

    void deviceLimit()
    {
        const auto limit = DeviceLoginLimit::fromJson(
            object(R"({"pendingToken":"p-1","maxDevices":"3","sessions":[{"sessionId":"a"}]})"));
        QCOMPARE(limit.pendingToken, QStringLiteral("p-1"));
        QCOMPARE(limit.maxDevices, 3);
        QCOMPARE(limit.sessions.size(), 1);
        // A missing pendingToken reads as empty text and raises nothing here. Sign-in is what
        // turns such a limit down, before any dialog is shown.
        QCOMPARE(DeviceLoginLimit::fromJson(object(R"({"sessions":[]})")).pendingToken, QString());
    }

    void accountCreateDateReadsDigitsOrLocalDateTime_data()
    {
        QTest::addColumn<QJsonValue>("createDate");
        QTest::addColumn<std::optional<qint64>>("ms");
        // Worked out in the zone of the machine that runs the test, so the local rows hold
        // anywhere. At UTC+8 it is 1735689600000, while the row ending in Z expects 1735718400000,
        // eight hours later. Text without a zone is thus read as local time.
        const qint64 localMorning = QDateTime(QDate(2025, 1, 1), QTime(8, 0)).toMSecsSinceEpoch();
        QTest::newRow("number") << QJsonValue(qint64(1700000000000)) << std::optional<qint64>(1700000000000);
        QTest::newRow("digits") << QJsonValue(QStringLiteral("1700000000000")) << std::optional<qint64>(1700000000000);
        QTest::newRow("local text") << QJsonValue(QStringLiteral("2025-01-01 08:00:00")) << std::optional<qint64>(localMorning);
        QTest::newRow("iso text") << QJsonValue(QStringLiteral("2025-01-01T08:00:00")) << std::optional<qint64>(localMorning);
        QTest::newRow("utc text") << QJsonValue(QStringLiteral("2025-01-01T08:00:00Z"))
                                  << std::optional<qint64>(QDateTime(QDate(2025, 1, 1), QTime(8, 0), Qt::UTC).toMSecsSinceEpoch());
        // Text that is neither digits nor a date gives no time, yet the record itself must still
        // convert.
        QTest::newRow("garbage") << QJsonValue(QStringLiteral("soon")) << std::optional<qint64>();
        // Undefined is used as a marker for "leave the key out", since JSON has no such value.
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << std::optional<qint64>();
    }
    void accountCreateDateReadsDigitsOrLocalDateTime()
    {
        QFETCH(QJsonValue, createDate);
        QFETCH(std::optional<qint64>, ms);
        QJsonObject json{{QStringLiteral("id"), QStringLiteral("u1")}, {QStringLiteral("username"), QStringLiteral("王老师")}};
        // The marker row skips the insert, so the object really lacks the key and does not carry a
        // null.
        if (!createDate.isUndefined())
            json.insert(QStringLiteral("createDate"), createDate);
        // Accounts without createDate still convert.
        const auto user = JsonConvert::convert<UserInfoEntity>(json);
        QVERIFY(user);
        QCOMPARE(user->createDateMs(), ms);
    }

    void registeredRecordsConvertLeniently()
    {
        const auto user = JsonConvert::convert<UserInfoEntity>(
            object(R"({"id":"u1","username":"王老师","createDate":1700000000000})"));
        QVERIFY(user);
        // This record keeps createDate as text, so the number in the reply becomes digits. The
        // sign-in record below has a field of the same name that stays a number.
        QCOMPARE(user->createDate.value(), QStringLiteral("1700000000000"));
        // Without a required field the record does not convert at all.
        QVERIFY(!JsonConvert::convert<UserInfoEntity>(object(R"({"id":"u1","createDate":"1"})")));

        // Here the conversion goes the other way: the texts "121" and "1" fill integer fields.
        const auto version = JsonConvert::convert<CheckVersionEntity>(
            object(R"({"code":"121","isForce":"1","channel":"all"})"));
        QVERIFY(version);
        QCOMPARE(version->isForce.value(), 1);
        QCOMPARE(version->code.value(), 121);

        // One reply mixes both forms: expire comes as digit text and createDate as a number, and
        // both must end up as numbers.
        const auto login = JsonConvert::convert<LoginResponseEntity>(
            object(R"({"token":"t","expire":"2592000","createDate":1700000000000})"));
        QVERIFY(login);
        QCOMPARE(login->token.value(), QStringLiteral("t"));
        QCOMPARE(login->expire.value(), 2592000);
        QCOMPARE(login->createDate.value(), 1700000000000);
    }

    void adConfigWritesItsLimits()
    {
        // Whole objects are compared, so an extra, missing or renamed key fails as surely as a
        // changed default. Key order plays no part, and the adjacent literals join into one JSON
        // text.
        QCOMPARE(AdConfigEntity().toJson(),
                 object(R"({"splashEnable":false,"splashInterval":4,"splashIntervalMinute":60,)"
                        R"("splashDailyLimit":8,"finishLessonAdEnable":true,)"
                        R"("finishLessonAdDailyLimit":3,"finishLessonAdIntervalMinute":5})"));
    }

    void verifyCodeNeedsATextId()
    {
        // The request id is strict where the session id is lenient: the number 42 is refused here,
        // while a session id of 12345 is turned into text.
        QCOMPARE(VerifyCodeResult::fromMap(object(R"({"requestId":"r-9"})")).requestId, QStringLiteral("r-9"));
        // A missing, a null and a numeric id must all raise JsonConvertError, so that a caller is
        // not handed a result with an empty id.
        for (const char *bad : {"{}", R"({"requestId":null})", R"({"requestId":42})"})
            QVERIFY_THROWS_EXCEPTION(JsonConvertError, VerifyCodeResult::fromMap(object(bad)));
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestAccountRecords)
#include "tst_account_records.moc"
