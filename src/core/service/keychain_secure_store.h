#pragma once

#include "core/service/secure_store.h"

// The system keychain through QtKeychain, with its plain-text fallback switched off. Each
// flavour keeps its own entry: the two builds sign in to different services.
class KeychainSecureStore : public SecureStore {
public:
    // How long the session bus may take to show a keychain service before there is none.
    static constexpr int serviceProbeMs = 1500;

    explicit KeychainSecureStore(QString serviceName = flavorServiceName());

    // "Kestrova" in the china flavour (the entry both flavours once shared), "Kestrova Global"
    // in the global one.
    static QString flavorServiceName();
    // Whether a keychain service is on the session bus or starts there within serviceProbeMs;
    // QtKeychain would otherwise wait out the bus's own time-out (25 s) before failing.
    static QCoro::Task<bool> serviceReachable();

    QCoro::Task<ReadResult> read(QString key) override;
    QCoro::Task<WriteResult> write(QString key, QString value) override;

private:
    QString m_serviceName;
};
