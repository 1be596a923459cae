// The personal-data export: which entries are left out, the document's form and name, the
// fetch over the loopback service, and the file written for sharing.
#include "test_registry.h"
#include "core/app/environment_config.h"
#include "core/http/api_exception.h"
#include "core/service/personal_data_export_service.h"
#include "fake_account_api.h"
#include "fake_member_api.h"
#include "recording_share_service.h"
#include "session_fixture.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>
#include <nlohmann/json.hpp>

namespace {
using ExportJson = nlohmann::ordered_json;

// The ordered type keeps keys in the order they are written, which the tests on order rely on; a
// literal that is not valid JSON throws.
ExportJson exportJson(const char *text)
{
    return ExportJson::parse(text);
}

// Compact, single-line text, so one comparison covers values, key order and number form together.
QString exportText(const ExportJson &value)
{
    return QString::fromStdString(value.dump());
}
} // namespace

// Works from the inside out. The first tests give literal JSON to the static functions that strip
// secrets and build the document, with no network. The next ones run buildExportFile() against a
// loopback session, with fakes for the account and its members, for both good and bad replies. The
// last hands a finished file to share() and checks what is on disk and what the recording share
// service was given.
class TestPersonalDataExport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows ask for a match on the whole name that ignores letter case, '_' and '-':
    // access_token and Access-Token go just as accessToken does. A name that merely contains a
    // secret word stays, such as userToken, token_type or password2.
    void secretsAreLeftOutAtEveryDepth_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("kept");
        for (const char *key : {"password", "password_hash", "passwordSalt", "token", "accessToken", "access_token",
                                "Access-Token", "Refresh-Token", "verify_code", "SMS_CODE"})
            QTest::newRow(key) << QString::fromLatin1(key) << false;
        for (const char *key : {"userToken", "token_type", "tokenExpire", "password2", "passwordHint", "name"})
            QTest::newRow(key) << QString::fromLatin1(key) << true;
    }
    void secretsAreLeftOutAtEveryDepth()
    {
        QFETCH(QString, key);
        QFETCH(bool, kept);
        const std::string k = key.toStdString();
        // The key is placed at the top, in an object inside a list and in a nested object, so a
        // removal that stops at one level is caught.
        ExportJson inner = ExportJson::object();
        inner[k] = "v";
        // Sits behind the removed key, to show that taking one entry out does not lose the one
        // after it.
        inner["after"] = 1;
        ExportJson data = ExportJson::object();
        data[k] = "top";
        data["list"] = ExportJson::array({inner});
        data["object"] = inner;
        const ExportJson cleaned = PersonalDataExportService::removeAuthenticationSecrets(data);
        QCOMPARE(cleaned.contains(k), kept);
        QCOMPARE(cleaned["list"][0].contains(k), kept);
        QCOMPARE(cleaned["object"].contains(k), kept);
        QVERIFY(cleaned["object"]["after"] == ExportJson(1));
    }

    void theSessionTokenIsScrubbedAsAValue()
    {
        const ExportJson data = exportJson(R"({"a":"tok-1","b":["tok-1","x"],"c":{"d":"tok-1","e":"tok-12"}})");
        // Only a value equal to the whole token goes: "tok-12" stays although it starts with
        // "tok-1". In a list the element itself is taken out, leaving ["x"] with no null in its
        // place.
        QCOMPARE(exportText(PersonalDataExportService::removeAuthenticationSecrets(data, QStringLiteral("tok-1"))),
                 QStringLiteral(R"({"b":["x"],"c":{"e":"tok-12"}})"));
        // Without a token nothing goes: an empty text is not a secret.
        const ExportJson empty = exportJson(R"({"a":"","b":[""]})");
        // An empty token must switch the value check off; compared like any other, it would match
        // both empty texts here.
        QVERIFY(PersonalDataExportService::removeAuthenticationSecrets(empty, QString()) == empty);
    }

    void theDocumentKeepsTheServersOrderAndForm()
    {
        // Each entry tests one rule: "zeta" before "alpha" shows that keys are not sorted, the
        // server's own localAppData must give way to the local one at the same position,
        // password_hash must go, and 10.0 must not turn into 10.
        const ExportJson data = exportJson(
            R"({"zeta":"林","localAppData":{"old":true},"alpha":[1,{"password_hash":"h","n":10.0}],"empty":{}})");
        const ExportJson local = exportJson(R"({"privacyPolicyAgreed":false,"appVersion":"1.2.3"})");
        // Month and day of one digit show the padding in the name: 5 January becomes 0105.
        const QDateTime when(QDate(2026, 1, 5), QTime(23, 59));
        const PersonalDataExportFile file = PersonalDataExportService::buildFileFromData(data, local, when);
        QCOMPARE(file.fileName, QStringLiteral("personal_data_20260105.json"));
        QVERIFY(!file.bytes.startsWith("\xEF\xBB\xBF"));
        // Compared byte for byte: two spaces per level, the Chinese character as plain UTF-8 and
        // not as an escape, an empty object on one line, and no line break at the end.
        const QByteArray expected = "{\n"
                                    "  \"zeta\": \"林\",\n"
                                    "  \"localAppData\": {\n"
                                    "    \"privacyPolicyAgreed\": false,\n"
                                    "    \"appVersion\": \"1.2.3\"\n"
                                    "  },\n"
                                    "  \"alpha\": [\n"
                                    "    1,\n"
                                    "    {\n"
                                    "      \"n\": 10.0\n"
                                    "    }\n"
                                    "  ],\n"
                                    "  \"empty\": {}\n"
                                    "}";
        QCOMPARE(file.bytes, expected);
    }

    void aDocumentThatIsNoObjectFails()
    {
        // The text is valid JSON, so the error comes from its form and not from parsing:
        // localAppData needs an object to go into.
        const ExportJson local = ExportJson::object();
        QVERIFY_THROWS_EXCEPTION(PersonalDataFormatError,
                                 PersonalDataExportService::buildFileFromData(exportJson("[1]"), local, QDateTime()));
    }

    void fetchesAndBuildsOverTheService()
    {
        SessionFixture f;
        FakeAccountApi account(*f.service, *f.api);
        FakeMemberApi members(*f.service, *f.api);
        // The ids run from 1 to 4, as the size is read before each student is added; the count of
        // 4 is expected again in the document.
        for (const char *name : {"王小明", "李思琪", "张子涵", "陈一诺"})
            members.addStudent({QString::number(members.students().size() + 1), QString::fromUtf8(name)});
        account.setMembers(&members);
        EnvironmentConfig::setAppVersionForTesting(QStringLiteral("2.4.0"));
        // Built from local time, since the devices in the document are expected to read 09:30
        // again.
        const qint64 lastActive = QDateTime(QDate(2026, 1, 5), QTime(9, 30)).toMSecsSinceEpoch();
        // A second session of the same account, not the one signed in with. Its token must be
        // missing from the file as well.
        const QString other = f.api->addSession(QStringLiteral("客厅电脑"), QStringLiteral("windows"), lastActive);
        const QString token = f.api->addSession(QStringLiteral("书房电脑"), QStringLiteral("linux"), lastActive);
        f.setToken(token);
        PersonalDataExportService service(RequestClient::instance(), f.storage.get());
        // Taken before the fetch, because the run may cross midnight. The name may then carry the
        // day before or after the call, and both are accepted; noon is only a filler, as the name
        // holds no time.
        const QDate before = QDate::currentDate();
        const PersonalDataExportFile file = TestEnv::await(service.buildExportFile());
        QVERIFY(file.fileName == PersonalDataExportService::fileNameFor(QDateTime(before, QTime(12, 0)))
                || file.fileName == PersonalDataExportService::fileNameFor(QDateTime::currentDateTime()));
        const ExportJson document = ExportJson::parse(file.bytes.toStdString());
        // Collected by walking the document, so that the comparison covers the order of the keys
        // and not just their presence.
        QStringList keys;
        for (auto entry = document.begin(); entry != document.end(); ++entry)
            keys << QString::fromStdString(entry.key());
        QCOMPARE(keys, (QStringList{QStringLiteral("userId"), QStringLiteral("username"), QStringLiteral("mobile"),
                                    QStringLiteral("createDate"), QStringLiteral("devices"), QStringLiteral("students"),
                                    QStringLiteral("localAppData")}));
        // The account's own devices and students, with no token of any session left.
        QCOMPARE(exportText(document["devices"]),
                 QStringLiteral(R"([{"name":"客厅电脑","lastActive":"2026-01-05 09:30"},)"
                                R"({"name":"书房电脑","lastActive":"2026-01-05 09:30"}])"));
        QCOMPARE(exportText(document["students"]), QStringLiteral(R"({"count":4})"));
        QCOMPARE(exportText(document["localAppData"]),
                 QStringLiteral(R"({"privacyPolicyAgreed":false,"appVersion":"2.4.0"})"));
        QVERIFY(!file.bytes.contains(token.toUtf8()));
        QVERIFY(!file.bytes.contains(other.toUtf8()));
        // Goes further than the two values above: in lower case the word may not occur at all,
        // which also rules out a leftover key such as accessToken.
        QVERIFY(!file.bytes.toLower().contains("token"));
        QVERIFY(file.bytes.contains("\"username\": \"林晓舟\""));
        // The version set for testing is static and would outlive this test, so the configuration
        // is set up again for the ones that follow.
        EnvironmentConfig::initialize();
    }

    // The first two rows are envelopes whose data has the wrong form, the third reports an error
    // in its code, and the last is an HTTP error whose body is not even JSON.
    void failedOrMalformedRepliesFail_data()
    {
        QTest::addColumn<TestService::Reply>("reply");
        QTest::newRow("data is a list") << TestService::envelope(QJsonArray{1, 2});
        QTest::newRow("no data") << TestService::envelope(QJsonValue::Null);
        QTest::newRow("code not 0") << TestService::failure(1, QStringLiteral("稍后再试"));
        QTest::newRow("500") << TestService::raw(500, "oops");
    }
    void failedOrMalformedRepliesFail()
    {
        QFETCH(TestService::Reply, reply);
        SessionFixture f;
        FakeAccountApi account(*f.service, *f.api);
        f.setToken(f.api->addSession(QStringLiteral("书房电脑"), QStringLiteral("linux"), 0));
        // Scripts the reply for this one path, so the export request gets the row's answer.
        f.service->script(QStringLiteral("user/exportPersonalData"), reply);
        PersonalDataExportService service(RequestClient::instance(), f.storage.get());
        // The rows fail at different stages, so only the fact that something is thrown is checked,
        // not its type.
        bool failed = false;
        try {
            TestEnv::await(service.buildExportFile());
        } catch (...) {
            failed = true;
        }
        QVERIFY(failed);
    }

    void sharingWritesAnOwnerOnlyFileThenHandsItOn()
    {
        // share() is static and is given no service, so the recording one is placed in the locator
        // for it; it is removed at the end to keep it from later tests.
        auto share = std::make_shared<RecordingShareService>();
        ServiceLocator::instance().put<ShareService>(share);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("personal_data_20260105.json"));
        // An older file of 31 bytes that others may read. If it were overwritten without being
        // cut, its tail would follow the "{}", and its wider permissions would stay unless they
        // are set anew.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("previous content that is longer");
        old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        old.close();
        PersonalDataExportFile file{QByteArrayLiteral("{}"), QStringLiteral("personal_data_20260105.json")};
        TestEnv::await(PersonalDataExportService::share(file, path));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArrayLiteral("{}"));
        // The mask drops the flags Qt reports for the current user in addition to the owner's,
        // which would otherwise make the comparison fail.
        QCOMPARE(written.permissions() & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                          | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(share->calls.size(), 1);
        QCOMPARE(share->calls[0].files, QStringList{path});
        QCOMPARE(share->calls[0].text, QStringLiteral("personal_data_20260105.json"));
        QCOMPARE(share->calls[0].anchor, QRectF(199, 798, 2, 2));

        // A folder that cannot be written fails before anything is shared.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 TestEnv::await(PersonalDataExportService::share(file, folder.filePath(QStringLiteral("no/such/x.json")))));
        QCOMPARE(share->calls.size(), 1);
        ServiceLocator::instance().remove<ShareService>();
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestPersonalDataExport)
#include "tst_personal_data_export.moc"
