/*
 * Encrypts mobile numbers with a public test key and checks them from the other side, where the
 * fake SMS service decrypts them with the matching private key. Refusals are read from the message
 * of the exception that encryptRequestFields throws, so a refused row pins one user-facing text.
 * For the signature, getSign is held to a hash worked out here by hand; a whole request body is
 * then built and its sign recomputed from the nonce found in it.
 */
#include "test_registry.h"
#include "core/service/mobile_encryption_service.h"
#include "fake_sms_api.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {
// A file that cannot be opened gives an empty string, not an error, so a missing key shows up
// later, in what the service says about its key.
QString readKey(const char *name)
{
    QFile file(QStringLiteral(KESTROVA_TEST_KEYS_DIR "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).trimmed() : QString();
}

// Decrypts with the local service's private key under the same OAEP parameters.
QByteArray decrypt(const QString &base64)
{
    return FakeSmsApi::decryptMobile(base64);
}

// An empty result means the number was accepted. Just MobileEncryptionError is caught; another
// exception type would escape and fail the test.
QString errorOf(MobileEncryptionService &service, const QString &mobile)
{
    try {
        service.encryptRequestFields(mobile);
    } catch (const MobileEncryptionError &error) {
        return error.message();
    }
    return {};
}
} // namespace

class TestMobileEncryption : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void encryptsForThePrivateKeyWithFreshSeeds()
    {
        MobileEncryptionService service(readKey("mobile_test_public.b64"), QStringLiteral("mobile-rsa-2026-01"));
        const auto first = service.encryptRequestFields(QStringLiteral("13812345678"));
        const auto second = service.encryptRequestFields(QStringLiteral("13812345678"));
        // A 2048-bit RSA key gives 256 bytes, which base64 writes as 86 groups of four characters:
        // 344.
        QCOMPARE(first.mobileEncrypted.size(), 344);
        // OAEP mixes a random seed into the padding, so the same number must encrypt differently
        // on the second call.
        QVERIFY(first.mobileEncrypted != second.mobileEncrypted);
        QCOMPARE(decrypt(first.mobileEncrypted), QByteArray("13812345678"));
        QCOMPARE(decrypt(second.mobileEncrypted), QByteArray("13812345678"));
        QCOMPARE(first.keyId, QStringLiteral("mobile-rsa-2026-01"));
        // 64 characters is the longest number accepted; refusals_data has the row with 65.
        QCOMPARE(errorOf(service, QString(64, QLatin1Char('1'))), QString());
    }

    void keyTextMayHoldWhitespace()
    {
        const QString key = readKey("mobile_test_public.b64");
        QString spaced = MobileEncryptionService::wrapPem(key);
        // Puts blanks inside the base64 itself, not just around it, so trimming the ends of the
        // key text would not be enough.
        spaced.replace(QLatin1Char('A'), QStringLiteral(" A"));
        MobileEncryptionService service(QStringLiteral("\n") + spaced + QStringLiteral("  \n"), QStringLiteral("k"));
        QCOMPARE(decrypt(service.encryptRequestFields(QStringLiteral("1")).mobileEncrypted), QByteArray("1"));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("keyId");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("message");
        const QString good = readKey("mobile_test_public.b64");
        QTest::newRow("empty number") << good << QStringLiteral("k") << QString() << QStringLiteral("手机号格式不正确");
        // The key is bad here as well, so getting the number's message shows that the number is
        // checked before the key is read.
        QTest::newRow("65 characters") << QStringLiteral("not a key") << QStringLiteral("k") << QString(65, QLatin1Char('1')) << QStringLiteral("手机号格式不正确");
        QTest::newRow("blank key id") << good << QStringLiteral("   ") << QStringLiteral("1") << QStringLiteral("手机号加密公钥未配置");
        QTest::newRow("no key") << QStringLiteral(" ") << QStringLiteral("k") << QStringLiteral("1") << QStringLiteral("手机号加密公钥未配置");
        QTest::newRow("garbage key") << QStringLiteral("bm90IGEga2V5") << QStringLiteral("k") << QStringLiteral("1") << QStringLiteral("手机号加密公钥无效");
        QTest::newRow("1024 bits") << readKey("weak_1024_public.b64") << QStringLiteral("k") << QStringLiteral("1") << QStringLiteral("手机号加密公钥长度不能低于2048位");
    }
    void refusals()
    {
        QFETCH(QString, key);
        QFETCH(QString, keyId);
        QFETCH(QString, mobile);
        QFETCH(QString, message);
        MobileEncryptionService service(key, keyId);
        QCOMPARE(errorOf(service, mobile), message);
        QCOMPARE(errorOf(service, mobile), message); // refused again, nothing kept
    }

    void nonceAndSignature()
    {
        for (int i = 0; i < 2000; ++i) {
            // toInt gives 0 for text that is not a number, which the range check below then
            // rejects too.
            const int nonce = MobileEncryptionService::getNonce().toInt();
            QVERIFY(nonce >= 100000 && nonce <= 999999);
        }
        const QString suffix = QStringLiteral("abc");
        const QString sign = MobileEncryptionService::getSign(QStringLiteral("13812345678"), QStringLiteral("1765432109876"), QStringLiteral("123456"), suffix);
        // The hashed text is 109876 from the end of the timestamp, 34 from the middle of the nonce
        // 123456, 5678 from the end of the number, then the suffix. The next comparison changes
        // other digits and keeps these, so its sign is the same.
        QCOMPARE(sign, QString::fromLatin1(QCryptographicHash::hash("109876345678abc", QCryptographicHash::Sha256).toHex()));
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(sign).hasMatch());
        // Only the signed digits matter.
        QCOMPARE(MobileEncryptionService::getSign(QStringLiteral("19912345678"), QStringLiteral("9999999109876"), QStringLiteral("993499"), suffix), sign);
        QVERIFY(MobileEncryptionService::getSign(QStringLiteral("13812345679"), QStringLiteral("1765432109876"), QStringLiteral("123456"), suffix) != sign);
        QVERIFY(MobileEncryptionService::getSign(QStringLiteral("13812345678"), QStringLiteral("1765432109877"), QStringLiteral("123456"), suffix) != sign);
        // The nonce's middle pair turns from 34 into 44, so the sign must change.
        QVERIFY(MobileEncryptionService::getSign(QStringLiteral("13812345678"), QStringLiteral("1765432109876"), QStringLiteral("124456"), suffix) != sign);
    }

    void signedCodeRequestFields()
    {
        MobileEncryptionService service(readKey("mobile_test_public.b64"), QStringLiteral("kid"));
        const QJsonObject body = service.signedCodeRequest(QStringLiteral("13812345678"), 1765432109876LL);
        // QJsonObject returns its keys sorted, hence the alphabetical list. Comparing the whole
        // list also shows that the plain number is not a field of its own.
        QCOMPARE(body.keys(), (QStringList{QStringLiteral("keyId"), QStringLiteral("mobileEncrypted"), QStringLiteral("nonce"), QStringLiteral("sign"), QStringLiteral("timestamp")}));
        QCOMPARE(body.value(QStringLiteral("timestamp")).toString(), QStringLiteral("1765432109876"));
        // The nonce is drawn inside signedCodeRequest, so the expected sign has to be computed
        // from the one in the body, here with getSign's default suffix.
        QCOMPARE(body.value(QStringLiteral("sign")).toString(),
                 MobileEncryptionService::getSign(QStringLiteral("13812345678"), QStringLiteral("1765432109876"), body.value(QStringLiteral("nonce")).toString()));
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestMobileEncryption)
#include "tst_mobile_encryption.moc"
