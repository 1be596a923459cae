/*
 * Encrypts a mobile number with an RSA public key from the settings and builds the signed body of
 * an SMS-code request. The key text is wrapped as PEM, parsed through a libcrypto opened at run
 * time, checked and then kept for later calls. Encryption needs that key and a key id; signing
 * needs neither and works on the plain number. Failures to encrypt leave as MobileEncryptionError,
 * whose kind separates a bad number from a bad setup.
 */
#include "core/service/mobile_encryption_service.h"

#include "core/app/deployment_settings.h"
#include "core/util/console.h"
#include "core/util/runtime_library.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

namespace {
constexpr int minimumKeyBits = 2048;
// Counted in QString characters. OAEP with SHA-256 leaves 256 - 2 * 32 - 2 = 190 bytes for the
// text under a 2048-bit key, so 64 digits fit.
constexpr int maximumMobileLength = 64;

const QString notConfigured = QStringLiteral("手机号加密公钥未配置");
const QString invalidKey = QStringLiteral("手机号加密公钥无效");
const QString weakKey = QStringLiteral("手机号加密公钥长度不能低于2048位");
const QString unavailable = QStringLiteral("手机号加密组件无法加载");

MobileEncryptionError stateError(const QString &message)
{
    return MobileEncryptionError(MobileEncryptionError::Kind::state, message);
}

// libcrypto is opened with the first phone number to encrypt, which few starts reach.
struct CryptoApi {
    // Must stay the first member: members are initialised in the order of declaration, and the
    // functions below are looked up in it.
    RuntimeLibrary library{QStringLiteral(KESTROVA_CRYPTO_LIBRARY)};
    RUNTIME_MEMBER(library, BIO_new_mem_buf);
    RUNTIME_MEMBER(library, BIO_free);
    RUNTIME_MEMBER(library, PEM_read_bio_PUBKEY);
    RUNTIME_MEMBER(library, EVP_PKEY_free);
    RUNTIME_MEMBER(library, EVP_PKEY_get_base_id);
    RUNTIME_MEMBER(library, EVP_PKEY_get_bits);
    RUNTIME_MEMBER(library, EVP_PKEY_CTX_new);
    RUNTIME_MEMBER(library, EVP_PKEY_CTX_free);
    RUNTIME_MEMBER(library, EVP_PKEY_encrypt_init);
    RUNTIME_MEMBER(library, EVP_PKEY_CTX_set_rsa_padding);
    RUNTIME_MEMBER(library, EVP_PKEY_CTX_set_rsa_oaep_md);
    RUNTIME_MEMBER(library, EVP_PKEY_CTX_set_rsa_mgf1_md);
    RUNTIME_MEMBER(library, EVP_PKEY_encrypt);
    RUNTIME_MEMBER(library, EVP_sha256);
};

const CryptoApi &crypto()
{
    try {
        // Built once, on first use. If the constructor throws, the static stays unset and the next
        // call tries to open the library again.
        static const CryptoApi api{};
        return api;
    } catch (const std::runtime_error &error) {
        Console::line(QStringLiteral("[MobileEncryption] cannot open libcrypto: %1")
                          .arg(QString::fromStdString(error.what())));
        throw stateError(unavailable);
    }
}
} // namespace

MobileEncryptionError::MobileEncryptionError(Kind kind, const QString &message, QString value)
    : std::runtime_error(message.toStdString())
    , m_kind(kind)
    , m_message(message)
    , m_value(std::move(value))
{
}

struct MobileEncryptionService::Key {
    EVP_PKEY *pkey = nullptr;
    ~Key()
    {
        if (pkey)
            crypto().EVP_PKEY_free(pkey);
    }
};

QJsonObject MobileEncryptionService::EncryptedFields::toJson() const
{
    return QJsonObject{{QStringLiteral("mobileEncrypted"), mobileEncrypted},
                       {QStringLiteral("keyId"), keyId}};
}

MobileEncryptionService::MobileEncryptionService(QString publicKeyBase64, QString keyId)
    : m_publicKeyBase64(std::move(publicKeyBase64))
    , m_keyId(std::move(keyId))
{
}

// Defined here, where Key is complete, because destroying the unique_ptr to it needs the full
// type.
MobileEncryptionService::~MobileEncryptionService() = default;

MobileEncryptionService &MobileEncryptionService::instance()
{
    static MobileEncryptionService service(DeploymentSettings::mobileRsaPublicKey(),
                                           DeploymentSettings::mobileRsaKeyId());
    return service;
}

QString MobileEncryptionService::wrapPem(const QString &text)
{
    QStringList lines;
    // 392 characters become six lines of 64 and one of 8. No line break follows the last line, so
    // the caller adds its own before the end marker.
    for (qsizetype at = 0; at < text.size(); at += 64)
        lines << text.mid(at, 64);
    return lines.join(QLatin1Char('\n'));
}

MobileEncryptionService::Key &MobileEncryptionService::loadPublicKey()
{
    if (m_key)
        return *m_key;
    // White space inside the configured text is dropped first, so a key pasted with its own line
    // breaks is wrapped evenly again.
    QString compact = m_publicKeyBase64;
    compact.remove(QRegularExpression(QStringLiteral("\\s")));
    const QByteArray pem = QByteArrayLiteral("-----BEGIN PUBLIC KEY-----\n")
                           + wrapPem(compact).toLatin1()
                           + QByteArrayLiteral("\n-----END PUBLIC KEY-----\n");
    const CryptoApi &api = crypto();
    // The BIO reads pem in place without copying it, so pem must outlive it; being declared
    // earlier, it does.
    std::unique_ptr<BIO, decltype(&::BIO_free)> bio(
        api.BIO_new_mem_buf(pem.constData(), int(pem.size())), api.BIO_free);
    auto key = std::make_unique<Key>();
    key->pkey = bio ? api.PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr;
    // The type is checked before the size: a 256-bit elliptic-curve key is thus reported as
    // invalid, not as too short. Key already owns the pointer, so either throw frees it.
    if (!key->pkey || api.EVP_PKEY_get_base_id(key->pkey) != EVP_PKEY_RSA)
        throw stateError(invalidKey);
    if (api.EVP_PKEY_get_bits(key->pkey) < minimumKeyBits)
        throw stateError(weakKey);
    // Kept only after both checks, so a rejected key is parsed again at the next call.
    m_key = std::move(key);
    return *m_key;
}

MobileEncryptionService::EncryptedFields
MobileEncryptionService::encryptRequestFields(const QString &mobile)
{
    if (mobile.isEmpty() || mobile.size() > maximumMobileLength)
        throw MobileEncryptionError(MobileEncryptionError::Kind::argument,
                                    QStringLiteral("手机号格式不正确"), mobile);
    const QString keyId = m_keyId.trimmed();
    // Checked before loading, so an absent key is reported as not configured instead of invalid.
    if (keyId.isEmpty() || (!m_key && m_publicKeyBase64.trimmed().isEmpty()))
        throw stateError(notConfigured);
    Key &key = loadPublicKey();

    const CryptoApi &api = crypto();
    std::unique_ptr<EVP_PKEY_CTX, decltype(&::EVP_PKEY_CTX_free)> context(
        api.EVP_PKEY_CTX_new(key.pkey, nullptr), api.EVP_PKEY_CTX_free);
    const QByteArray plain = mobile.toUtf8();
    const auto *input = reinterpret_cast<const unsigned char *>(plain.constData());
    size_t length = 0;
    // The order matters: init comes before the settings, and the padding before the OAEP digests
    // that depend on it. The last call, with no output buffer, only asks for the size, 256 bytes
    // for a 2048-bit key.
    if (!context || api.EVP_PKEY_encrypt_init(context.get()) <= 0
        || api.EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_OAEP_PADDING) <= 0
        || api.EVP_PKEY_CTX_set_rsa_oaep_md(context.get(), api.EVP_sha256()) <= 0
        || api.EVP_PKEY_CTX_set_rsa_mgf1_md(context.get(), api.EVP_sha256()) <= 0
        || api.EVP_PKEY_encrypt(context.get(), nullptr, &length, input, size_t(plain.size())) <= 0)
        throw stateError(invalidKey);
    QByteArray cipher(qsizetype(length), Qt::Uninitialized);
    if (api.EVP_PKEY_encrypt(context.get(), reinterpret_cast<unsigned char *>(cipher.data()),
                             &length, input, size_t(plain.size()))
        <= 0)
        throw stateError(invalidKey);
    // The second call writes the true length back, so the buffer is cut to it before Base64; 256
    // bytes give 344 characters.
    cipher.resize(qsizetype(length));
    return EncryptedFields{QString::fromLatin1(cipher.toBase64()), keyId};
}

QString MobileEncryptionService::getNonce()
{
    // The upper bound is exclusive, so there are always six digits and getSign finds its two.
    return QString::number(QRandomGenerator::system()->bounded(100000, 1000000));
}

QString MobileEncryptionService::getSign(const QString &mobile, const QString &timestamp,
                                         const QString &nonce)
{
    return getSign(mobile, timestamp, nonce, DeploymentSettings::smsSignSuffix());
}

QString MobileEncryptionService::getSign(const QString &mobile, const QString &timestamp,
                                         const QString &nonce, const QString &suffix)
{
    // Timestamp 1700000123456 gives 123456, nonce 482913 gives 29 and number 01234567890 gives
    // 7890, so 123456297890 and the suffix are hashed. A number of seven characters or fewer adds
    // nothing.
    const QString input = timestamp.mid(7) + nonce.mid(2, 2) + mobile.mid(7) + suffix;
    return QString::fromLatin1(
        QCryptographicHash::hash(input.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QJsonObject MobileEncryptionService::signedCodeRequest(const QString &mobile, qint64 nowMs)
{
    // Timestamp and nonce are taken once, before encrypting; the same texts are signed.
    const QString timestamp = QString::number(nowMs);
    const QString nonce = getNonce();
    QJsonObject body = encryptRequestFields(mobile).toJson();
    body.insert(QStringLiteral("timestamp"), timestamp);
    body.insert(QStringLiteral("nonce"), nonce);
    // The sign covers the plain number, while the body carries it only encrypted.
    body.insert(QStringLiteral("sign"), getSign(mobile, timestamp, nonce));
    return body;
}
