// Remote configuration and the version check end to end against the loopback service.
#include "test_registry.h"
#include "../http/console_capture.h"
#include "core/app/deployment_settings.h"
#include "core/app/environment_config.h"
#include "core/app/flavor.h"
#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/service/app_config.h"
#include "core/service/loading_overlay.h"
#include "recording_overlay.h"
#include "core/service/storage_service.h"
#include "core/service/version_check.h"
#include "fake_config_api.h"
#include "memory_secure_store.h"
#include "test_env.h"
#include "test_service.h"

#include <QJsonDocument>
#include <QTest>

using TestEnv::await;

namespace {
QJsonObject configJson(const char *text)
{
    // Text that is not valid JSON gives an empty object without an error, so a typing mistake in a
    // row would look like a reply without fields.
    return QJsonDocument::fromJson(text).object();
}

// The global flavour never asks for a newer version.
bool checksVersion()
{
    // The version tests use this to expect either a real check or no request and no offer.
    return Flavor::isChina();
}
} // namespace

// Each test sets the reply of the loopback service, runs the real configuration or version code
// against it, and then compares storage, the recorded toasts and the requests that arrived.
class TestConfigAndVersion : public QObject, ConfigService {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(startConfigService());
    }

    void init()
    {
        storage = TestEnv::putFreshStorage();
        // The recorder is registered under its base type, so code that asks for a LoadingOverlay
        // reaches it and its toasts can be counted.
        overlay = ServiceLocator::instance().put<LoadingOverlay>(std::make_shared<RecordingOverlay>());
        // Build 120 is the reference for the rows of offers(): 119 is older and 121 is newer.
        EnvironmentConfig::setBuildNumberForTesting(QStringLiteral("120"));
        // The service is started once for the whole class, so requests of earlier tests must be
        // removed before any are counted.
        service.clearLog();
    }

    void cleanup() { ServiceLocator::instance().clear(); }

    // Only the text "1" means true; any other text in these rows, even "true", is stored as false.
    // An absent key stores nothing, which differs from false.
    void configStoresQuickAppHook_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QVariant>("stored"); // null: not stored
        QTest::addColumn<int>("toasts");
        QTest::newRow("\"1\"") << QByteArray(R"({"quickAppHook":"1","other":2})") << QVariant(true) << 0;
        QTest::newRow("\"0\"") << QByteArray(R"({"quickAppHook":"0"})") << QVariant(false) << 0;
        QTest::newRow("\"true\"") << QByteArray(R"({"quickAppHook":"true"})") << QVariant(false) << 0;
        QTest::newRow("absent") << QByteArray(R"({"other":"1"})") << QVariant() << 0;
        // A number is not converted: nothing is stored and the user sees one toast.
        QTest::newRow("a number is refused") << QByteArray(R"({"quickAppHook":1})") << QVariant() << 1;
    }

    void configStoresQuickAppHook()
    {
        QFETCH(QByteArray, config);
        QFETCH(QVariant, stored);
        QFETCH(int, toasts);
        api->data().config = QJsonDocument::fromJson(config).object();
        ConsoleCapture console;
        await(AppConfig::initConfig());
        QCOMPARE(storage->containsKey(QStringLiteral("quickAppHook")), stored.isValid());
        if (stored.isValid())
            QCOMPARE(storage->getBool(QStringLiteral("quickAppHook")), stored.toBool());
        QCOMPARE(recorder()->errors().size(), toasts);
        QCOMPARE(recorder()->loadings(), 0);
        // Every key of the reply has to be logged, including "other", which has no part in the
        // stored value.
        for (auto it = api->data().config.constBegin(); it != api->data().config.constEnd(); ++it)
            QVERIFY(console.any(QStringLiteral("key = ") + it.key() + QStringLiteral(", config = ")));
    }

    void configSendsTheTokenOrEmpty()
    {
        // No token is stored yet, and the request must then carry an empty text instead of leaving
        // the field out. The second call shows that the token is read again each time.
        await(AppConfig::initConfig());
        await(storage->setString(FramePrefs::userToken, QStringLiteral("tok-9")));
        await(AppConfig::initConfig());
        const auto requests = service.requestsTo(QStringLiteral("config/get"));
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests.at(0).json(), QJsonValue(configJson(R"({"token":""})")));
        QCOMPARE(requests.at(1).json(), QJsonValue(configJson(R"({"token":"tok-9"})")));
    }

    void configFailureIsToastedAndStoresNothing()
    {
        // The service's own message has to reach the toast unchanged, and the await has to end
        // normally despite the failure.
        service.script(AppConfig::path, TestService::failure(500, QStringLiteral("配置服务不可用")));
        await(AppConfig::initConfig());
        QCOMPARE(recorder()->errors(), QStringList{QStringLiteral("配置服务不可用")});
        QVERIFY(!storage->containsKey(QStringLiteral("quickAppHook")));
    }

    void offers_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<qint64>("ignored"); // 0: nothing ignored
        QTest::addColumn<bool>("offered");
        QTest::addColumn<bool>("forced");

        QTest::newRow("newer, channel all") << QByteArray(R"({"code":121,"channel":"all"})") << 0LL << true << false;
        // A missing channel stops the offer, while an empty or a different channel does not.
        QTest::newRow("newer, no channel") << QByteArray(R"({"code":121})") << 0LL << false << false;
        QTest::newRow("newer, empty channel") << QByteArray(R"({"code":121,"channel":""})") << 0LL << true << false;
        QTest::newRow("newer, other channel") << QByteArray(R"({"code":121,"channel":"beta"})") << 0LL << true << false;
        // isForce has no effect unless the offered code is higher than the running build.
        QTest::newRow("same build") << QByteArray(R"({"code":120,"channel":"all","isForce":1})") << 0LL << false << false;
        QTest::newRow("older build") << QByteArray(R"({"code":119,"channel":"all"})") << 0LL << false << false;
        // Build 120 is below the 125 still supported, so the update is forced although isForce is
        // 0.
        QTest::newRow("below minSupport is forced")
            << QByteArray(R"({"code":126,"channel":"all","isForce":0,"minSupport":125})") << 0LL << true << true;
        // The comparison is strict: 120 is not below 120, so the update stays optional.
        QTest::newRow("at minSupport is optional")
            << QByteArray(R"({"code":126,"channel":"all","minSupport":120})") << 0LL << true << false;
        QTest::newRow("isForce as text") << QByteArray(R"({"code":121,"channel":"all","isForce":"1"})") << 0LL << true << true;
        QTest::newRow("ignored optional") << QByteArray(R"({"code":121,"channel":"all"})") << 121LL << false << false;
        // Ignoring a version does not hold back a forced update of that same version.
        QTest::newRow("ignored, now forced") << QByteArray(R"({"code":121,"channel":"all","isForce":1})") << 121LL << true << true;
        // Only the exact version that was ignored is suppressed: 121 was ignored and 122 is
        // offered.
        QTest::newRow("another version ignored") << QByteArray(R"({"code":122,"channel":"all"})") << 121LL << true << false;
        QTest::newRow("no code") << QByteArray(R"({"channel":"all"})") << 0LL << false << false;
    }

    void offers()
    {
        QFETCH(QByteArray, reply);
        QFETCH(qint64, ignored);
        QFETCH(bool, offered);
        QFETCH(bool, forced);
        if (ignored)
            await(storage->setInt(QStringLiteral("ignoreVersion"), ignored));
        api->data().version = configJson(reply.constData());
        const auto offer = await(VersionCheck::checkVersion());
        // The flavour that never checks must not even send the request.
        QCOMPARE(service.countOf(VersionCheck::path), checksVersion() ? 1 : 0);
        QCOMPARE(offer.has_value(), offered && checksVersion());
        // The forced column counts only when there is an offer; in the other rows it is not looked
        // at.
        if (offer)
            QCOMPARE(VersionCheck::isForced(*offer), forced);
        QCOMPARE(recorder()->errors().size(), 0);
    }

    // The reply offers 121, so only the unreadable build number can be the reason for no offer.
    // "1.2" must not be cut to 1, which would make every reply look newer.
    void unreadableBuildNumberOffersNothing()
    {
        EnvironmentConfig::setBuildNumberForTesting(QStringLiteral("1.2"));
        api->data().version = configJson(R"({"code":121,"channel":"all"})");
        ConsoleCapture console;
        QCOMPARE(await(VersionCheck::checkVersion()), std::nullopt);
        QCOMPARE(console.any(QStringLiteral("checkVersion error: the build number is not an integer: 1.2")),
                 checksVersion());
    }

    void failedCheckIsToastedAndOffersNothing()
    {
        // The body is plain text and not a JSON reply, so the failure has to be handled without a
        // message from the service.
        service.script(VersionCheck::path, TestService::raw(502, "bad gateway"));
        QCOMPARE(await(VersionCheck::checkVersion()), std::nullopt);
        QCOMPARE(recorder()->errors().size(), checksVersion() ? 1 : 0);
    }

    // An address is used only when its scheme is http or https and it names a host; anything else
    // leads to the download page from the deployment settings.
    void downloadAddress_data()
    {
        QTest::addColumn<QVariant>("src"); // null: absent
        QTest::addColumn<bool>("usesSrc");
        QTest::newRow("https") << QVariant(QStringLiteral("https://dl.example.cn/app-121.exe")) << true;
        QTest::newRow("http") << QVariant(QStringLiteral("http://dl.example.cn/app.exe")) << true;
        QTest::newRow("absent") << QVariant() << false;
        QTest::newRow("file") << QVariant(QStringLiteral("file:///C:/Windows/system32/cmd.exe")) << false;
        QTest::newRow("custom scheme") << QVariant(QStringLiteral("ms-settings:privacy")) << false;
        QTest::newRow("relative") << QVariant(QStringLiteral("/download/app.exe")) << false;
        QTest::newRow("javascript") << QVariant(QStringLiteral("javascript:alert(1)")) << false;
        // The scheme is right but the host is empty, so checking the scheme alone would not be
        // enough.
        QTest::newRow("no host") << QVariant(QStringLiteral("https:///x")) << false;
    }

    void downloadAddress()
    {
        QFETCH(QVariant, src);
        QFETCH(bool, usesSrc);
        CheckVersionEntity offer;
        if (src.isValid())
            offer.src = src.toString();
        const QUrl url = VersionCheck::downloadUrl(offer);
        QCOMPARE(url, usesSrc ? QUrl(src.toString()) : DeploymentSettings::downloadPageUrl());
        // This also covers the fallback page, which has to be a web address too.
        QCOMPARE(url.scheme().startsWith(QLatin1String("http")), true);
    }

private:
    // The cast holds because init() always registers a RecordingOverlay.
    RecordingOverlay *recorder() const { return static_cast<RecordingOverlay *>(overlay); }

    std::shared_ptr<StorageService> storage;
    // The locator owns the object, so this pointer is valid only from init() to cleanup().
    LoadingOverlay *overlay = nullptr;
};

KESTROVA_TEST_GUILESS_MAIN(TestConfigAndVersion)
#include "tst_config_and_version.moc"
