#include "core/service/keychain_secure_store.h"

#include <QCoro/QCoroSignal>
#include <qt6keychain/keychain.h>

KeychainSecureStore::KeychainSecureStore(QString serviceName)
    : m_serviceName(std::move(serviceName))
{
}

QCoro::Task<SecureStore::ReadResult> KeychainSecureStore::read(QString key)
{
    auto *job = new QKeychain::ReadPasswordJob(m_serviceName);
    job->setInsecureFallback(false);
    job->setKey(key);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    ReadResult result;
    if (job->error() == QKeychain::NoError)
        result.value = job->textData();
    else if (job->error() != QKeychain::EntryNotFound)
        result = ReadResult{false, std::nullopt, job->errorString()};
    co_return result;
}

QCoro::Task<SecureStore::WriteResult> KeychainSecureStore::write(QString key, QString value)
{
    auto *job = new QKeychain::WritePasswordJob(m_serviceName);
    job->setInsecureFallback(false);
    job->setKey(key);
    job->setTextData(value);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError)
        co_return WriteResult{false, job->errorString()};
    co_return WriteResult{};
}
