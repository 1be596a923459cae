#pragma once

#include <QJsonObject>
#include <QString>
#include <memory>
#include <stdexcept>

// Why a number could not be encrypted; nothing is sent then.
class MobileEncryptionError : public std::runtime_error {
public:
    enum class Kind { argument, state };
    MobileEncryptionError(Kind kind, const QString &message, QString value = {});
    Kind kind() const { return m_kind; }
    QString message() const { return m_message; }
    QString value() const { return m_value; }

private:
    Kind m_kind;
    QString m_message;
    QString m_value;
};

// Encrypts the tutor's own mobile number (RSA-OAEP, SHA-256) under the service's public key,
// and signs SMS-code requests.
class MobileEncryptionService {
public:
    struct EncryptedFields {
        QString mobileEncrypted;
        QString keyId;
        QJsonObject toJson() const;
    };

    MobileEncryptionService(QString publicKeyBase64, QString keyId);
    ~MobileEncryptionService();
    // The instance for this build's key and key id.
    static MobileEncryptionService &instance();

    // Throws MobileEncryptionError.
    EncryptedFields encryptRequestFields(const QString &mobile);

    static QString wrapPem(const QString &text);
    // Six digits, 100000 to 999999.
    static QString getNonce();
    // SHA-256 hex over the last six timestamp digits, the nonce's third and fourth digits, the
    // number from its eighth character and the build's suffix.
    static QString getSign(const QString &mobile, const QString &timestamp, const QString &nonce);
    static QString getSign(const QString &mobile, const QString &timestamp, const QString &nonce,
                           const QString &suffix);
    // The signed fields of a code request, after the encrypted ones.
    QJsonObject signedCodeRequest(const QString &mobile, qint64 nowMs);

private:
    struct Key;
    Key &loadPublicKey();

    QString m_publicKeyBase64;
    QString m_keyId;
    std::unique_ptr<Key> m_key;
};
