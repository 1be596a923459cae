/*
 * Issues verification codes for sign-in and for a change of mobile number, and checks them when
 * they come back. mobileOf() opens the encrypted number in both directions; sendCode() then
 * verifies scene and signature and appends a SentCode to m_sent. checkCode() searches that list
 * from its end and removes the entry it accepts, so a code is used up by its first success. The
 * login check and the number-change check both run through it and differ only in the scene they
 * ask for.
 */
#include "fake_sms_api.h"

#include "core/app/deployment_settings.h"
#include "fake_device_api.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextStream>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

namespace {
QString text(const QJsonObject &body, const char *key)
{
    return body.value(QLatin1String(key)).toString();
}

bool isDigits(const QString &value, int length)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return value.size() == length && digits.match(value).hasMatch();
}

// The server's own copy of the signing recipe, so a client that drifts from it is refused.
QString expectedSign(const QString &mobile, const QString &timestamp, const QString &nonce)
{
    // A 13-digit timestamp gives its last six digits, the nonce its third and fourth, an 11-digit
    // number its last four: 1700000123456, 482913 and a number ending in 8901 make 123456298901
    // before the suffix.
    const QString input = timestamp.mid(7) + nonce.mid(2, 2) + mobile.mid(7)
                          + DeploymentSettings::smsSignSuffix();
    return QString::fromLatin1(
        QCryptographicHash::hash(input.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString masked(const QString &mobile)
{
    return mobile.size() == 11 ? mobile.left(3) + QStringLiteral("****") + mobile.right(4) : mobile;
}
} // namespace

FakeSmsApi::FakeSmsApi(TestService &service, FakeDeviceApi &devices)
{
    // Both callbacks hold a bare this, so this object has to outlive any request that service or
    // devices still pass on.
    service.on(QStringLiteral("verifyCode/sendCode"),
               [this](const TestService::Request &request) { return sendCode(request); },
               QStringLiteral("POST"));
    devices.setLoginCheck([this](const TestService::Request &request) { return checkLogin(request); });
}

QByteArray FakeSmsApi::decryptMobile(const QString &base64)
{
    QFile file(QStringLiteral(":/test-keys/mobile_test_private.pem"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray pem = file.readAll();
    // The BIO reads pem in place without copying it, so pem has to stay alive until the key is
    // parsed.
    BIO *bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    EVP_PKEY *key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!key)
        return {};
    EVP_PKEY_CTX *context = EVP_PKEY_CTX_new(key, nullptr);
    const QByteArray cipher = QByteArray::fromBase64(base64.toLatin1());
    QByteArray plain(512, '\0');
    size_t length = size_t(plain.size());
    // The chain stops at the first failing step, and its order matters: the context is set up for
    // decryption before the padding is chosen, and OAEP is chosen before its digests. Both digests
    // are named because OpenSSL's OAEP default is SHA-1, with which a ciphertext made for SHA-256
    // does not open.
    const bool ok = EVP_PKEY_decrypt_init(context) > 0
                    && EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_OAEP_PADDING) > 0
                    && EVP_PKEY_CTX_set_rsa_oaep_md(context, EVP_sha256()) > 0
                    && EVP_PKEY_CTX_set_rsa_mgf1_md(context, EVP_sha256()) > 0
                    && EVP_PKEY_decrypt(context, reinterpret_cast<unsigned char *>(plain.data()),
                                        &length,
                                        reinterpret_cast<const unsigned char *>(cipher.constData()),
                                        size_t(cipher.size()))
                           > 0;
    EVP_PKEY_CTX_free(context);
    EVP_PKEY_free(key);
    return ok ? plain.left(qsizetype(length)) : QByteArray();
}

std::optional<QString> FakeSmsApi::mobileOf(const QJsonObject &body) const
{
    if (text(body, "keyId") != DeploymentSettings::mobileRsaKeyId())
        return std::nullopt;
    const QByteArray mobile = decryptMobile(text(body, "mobileEncrypted"));
    if (mobile.isEmpty())
        return std::nullopt;
    return QString::fromUtf8(mobile);
}

TestService::Reply FakeSmsApi::sendCode(const TestService::Request &request)
{
    const QJsonObject body = request.json().toObject();
    const std::optional<QString> mobile = mobileOf(body);
    if (!mobile)
        return TestService::failure(1, QStringLiteral("手机号解密失败"));
    const QString scene = text(body, "scene");
    if (!scene.isEmpty() && scene != QLatin1String("login") && scene != QLatin1String("changeMobile"))
        return TestService::failure(1, QStringLiteral("不支持的验证码场景"));
    const QString timestamp = text(body, "timestamp");
    const QString nonce = text(body, "nonce");
    // The digit checks come first, so expectedSign() only gets a timestamp and a nonce of the
    // lengths it cuts up.
    if (!isDigits(timestamp, 13) || !isDigits(nonce, 6)
        || text(body, "sign") != expectedSign(*mobile, timestamp, nonce))
        return TestService::failure(1, QStringLiteral("签名校验失败"));

    SentCode sent;
    sent.mobile = *mobile;
    sent.requestId = QStringLiteral("sms-%1").arg(m_nextRequest++);
    sent.scene = scene;
    // A code from setNextCode() serves one request; exchange() then leaves it empty and random
    // codes return. The upper bound is exclusive, so those run from 100000 to 999999, six digits
    // each.
    sent.code = m_nextCode.isEmpty()
                    ? QString::number(QRandomGenerator::system()->bounded(100000, 1000000))
                    : std::exchange(m_nextCode, QString());
    m_sent.append(sent);
    // No SMS leaves this machine: whoever signs in by hand reads the code here.
    QTextStream(stdout) << "SMS code for " << masked(sent.mobile) << ": " << sent.code << Qt::endl;
    return TestService::envelope(QJsonObject{{QStringLiteral("requestId"), sent.requestId}});
}

std::optional<TestService::Reply> FakeSmsApi::checkLogin(const TestService::Request &request)
{
    // An empty optional lets the login go on, and by then the code is already used up.
    const auto checked = checkCode(request, false);
    if (const auto *refused = std::get_if<TestService::Reply>(&checked))
        return *refused;
    return std::nullopt;
}

std::function<std::variant<QString, TestService::Reply>(const TestService::Request &)> FakeSmsApi::mobileChangeCheck()
{
    return [this](const TestService::Request &request) { return checkCode(request, true); };
}

std::variant<QString, TestService::Reply> FakeSmsApi::checkCode(const TestService::Request &request, bool change)
{
    const QJsonObject body = request.json().toObject();
    const std::optional<QString> mobile = mobileOf(body);
    if (!mobile)
        return TestService::failure(1, QStringLiteral("手机号解密失败"));
    const QString msgId = text(body, "msgId");
    // The newest code sent to the number for this use counts; a request id, when given, must
    // be its own.
    for (qsizetype index = m_sent.size() - 1; index >= 0; --index) {
        const SentCode &sent = m_sent.at(index);
        // An empty scene counts as sign-in, because only changeMobile is told apart.
        if (sent.mobile != *mobile || (sent.scene == QLatin1String("changeMobile")) != change)
            continue;
        // Stops instead of looking further back: after 111111 and then 222222 for one number and
        // use, 111111 is refused while 222222 is still unused. A wrong try leaves the entry in
        // place.
        if ((!msgId.isEmpty() && msgId != sent.requestId) || text(body, "verifyCode") != sent.code)
            break;
        // The removal ends what sent refers to, so the return value comes from mobile.
        m_sent.removeAt(index);
        return *mobile;
    }
    return TestService::failure(1, QStringLiteral("验证码错误或已过期"));
}
