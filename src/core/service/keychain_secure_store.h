#pragma once

#include "core/service/secure_store.h"

// The system keychain through QtKeychain, with its plain-text fallback switched off.
class KeychainSecureStore : public SecureStore {
public:
    explicit KeychainSecureStore(QString serviceName = QStringLiteral("Kestrova"));

    QCoro::Task<ReadResult> read(QString key) override;
    QCoro::Task<WriteResult> write(QString key, QString value) override;

private:
    QString m_serviceName;
};
