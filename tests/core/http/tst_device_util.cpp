// The installation's device identity and the device fields of sign-in bodies.
#include "test_registry.h"
#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/service/storage_service.h"
#include "core/util/device_util.h"
#include "memory_secure_store.h"
#include "test_env.h"

#include <QRegularExpression>
#include <QSettings>
#include <QTest>

using TestEnv::await;

class TestDeviceUtil : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // DeviceUtil keeps its state for the whole process, so an identifier or host name reader
        // from an earlier test is dropped before new storage is put in place.
        DeviceUtil::resetForTesting();
        prefsFile = TestEnv::freshPreferencesFile();
        auto storage = TestEnv::putFreshStorage(prefsFile);
    }
    void cleanup() { ServiceLocator::instance().remove<StorageService>(); }

    void makesAndKeepsAnIdentifier()
    {
        // The clock is read on both sides of init(), so the time inside the identifier can be
        // checked without knowing it exactly.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(await(DeviceUtil::init()));
        const qint64 after = QDateTime::currentMSecsSinceEpoch();

        const QString id = DeviceUtil::deviceId();
        // An identifier is the creation time in milliseconds as hexadecimal, a dash and 16 random
        // hexadecimal digits. The time part is not padded, hence the check against a leading zero.
        const auto match = QRegularExpression(QStringLiteral("^([0-9a-f]+)-([0-9a-f]{16})$")).match(id);
        QVERIFY2(match.hasMatch(), qPrintable(id));
        QVERIFY(!match.captured(1).startsWith(u'0'));
        const qint64 stamp = match.captured(1).toLongLong(nullptr, 16);
        QVERIFY(stamp >= before && stamp <= after);
        // Reading the file directly shows that the identifier was really saved and does not just
        // sit in memory.
        QCOMPARE(QSettings(prefsFile, QSettings::IniFormat).value(FramePrefs::deviceId).toString(), id);

        // Later runs keep the stored one.
        DeviceUtil::resetForTesting();
        // With the state forgotten, only the stored value can give the same identifier; a new one
        // would differ in its random part.
        QVERIFY(await(DeviceUtil::init()));
        QCOMPARE(DeviceUtil::deviceId(), id);
    }

    void randomPartAlwaysHasSixteenDigits()
    {
        // Bytes below 16 keep their leading zero; 200 draws meet some almost surely.
        for (int i = 0; i < 200; ++i)
            QCOMPARE(DeviceUtil::makeDeviceId(0x18c0a1b2c3dLL).size(), 11 + 1 + 16);
    }

    void failedSaveLeavesNoIdentifier()
    {
        // Without a StorageService nothing can be saved. init() then reports failure and leaves
        // the identifier empty, instead of using one that the next run would not know.
        ServiceLocator::instance().remove<StorageService>();
        QVERIFY(!await(DeviceUtil::init()));
        QVERIFY(DeviceUtil::deviceId().isEmpty());
    }

    void deviceName_data()
    {
        QTest::addColumn<QString>("hostName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("named") << QStringLiteral("王老师的电脑") << QStringLiteral("王老师的电脑");
        QTest::newRow("empty") << QString() << QStringLiteral("windows");
        // A name of spaces alone counts as missing, just like an empty one, and falls back to
        // "windows".
        QTest::newRow("blank") << QStringLiteral("  ") << QStringLiteral("windows");
    }
    void deviceName()
    {
        QFETCH(QString, hostName);
        QFETCH(QString, expected);
        // The lambda captures the name by value, so it stays valid however long DeviceUtil keeps
        // it.
        DeviceUtil::setHostNameReaderForTesting([hostName] { return hostName; });
        QVERIFY(await(DeviceUtil::init()));
        QCOMPARE(DeviceUtil::deviceName(), expected);
    }

    void appendToReplacesTheDeviceFields()
    {
        DeviceUtil::setHostNameReaderForTesting([] { return QStringLiteral("desk"); });
        QVERIFY(await(DeviceUtil::init()));
        // The stale deviceId must be overwritten, while verifyCode, which is not a device field,
        // must come through untouched.
        QJsonObject body{{QStringLiteral("deviceId"), QStringLiteral("stale")},
                         {QStringLiteral("verifyCode"), QStringLiteral("123456")}};
        DeviceUtil::appendTo(body);
        const QJsonObject expected{{QStringLiteral("deviceId"), DeviceUtil::deviceId()},
                                   {QStringLiteral("deviceType"), QStringLiteral("pc")},
                                   {QStringLiteral("deviceName"), QStringLiteral("desk")},
                                   {QStringLiteral("os"), QStringLiteral("windows")},
                                   {QStringLiteral("verifyCode"), QStringLiteral("123456")}};
        QCOMPARE(body, expected);
    }

private:
    QString prefsFile;
};

KESTROVA_TEST_GUILESS_MAIN(TestDeviceUtil)
#include "tst_device_util.moc"
