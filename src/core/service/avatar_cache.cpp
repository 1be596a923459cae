/*
 * Looks an avatar up in memory, then on disk, then on the network, and fills the faster places
 * from the slower ones. load asks cached first, which covers memory and disk, and sends a request
 * only when that yields no image. A downloaded picture goes into memory at once, while its raw
 * bytes are written to disk on a worker thread. cacheKey ties the places together: it is the key
 * of the memory table and, hashed, the file name.
 */
#include "core/service/avatar_cache.h"

#include "core/app/app_paths.h"
#include "core/http/pending_replies.h"
#include "core/util/worker_thread.h"

#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>

namespace {
bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}
// The file is flushed to disk, which may wait long for a busy disk: never on the window's
// thread, and the picture shows meanwhile from memory.
QCoro::Task<void> storeOffThread(QString path, QByteArray bytes)
{
    auto write = [path = std::move(path), bytes = std::move(bytes)] {
        QDir().mkpath(QFileInfo(path).absolutePath());
        // QSaveFile writes to a temporary file and puts it in place on commit, so a failed or
        // short write leaves an earlier file intact.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            return file.errorString();
        return QString();
    };
    QString error;
    // load starts this task without awaiting it, so a failure has no caller to reach and ends as a
    // log line.
    try {
        error = co_await WorkerThread::run(std::move(write));
    } catch (...) {
        error = QStringLiteral("the write failed");
    }
    if (!error.isEmpty())
        qInfo().noquote() << QStringLiteral("avatar not cached: ") + error;
}
} // namespace

AvatarCache &AvatarCache::instance()
{
    static AvatarCache cache;
    return cache;
}

bool AvatarCache::isAllowed(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https")
           || (scheme == QLatin1String("http") && isLoopbackHost(url.host()));
}

QString AvatarCache::cacheKey(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
}

QString AvatarCache::fileFor(const QString &key)
{
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256);
    return QDir(AppPaths::avatarCacheDir()).filePath(QString::fromLatin1(digest.toHex()));
}

QNetworkAccessManager *AvatarCache::network()
{
    // The application owns the manager; the QPointer turns null when it is deleted instead of
    // dangling.
    if (!m_network) {
        m_network = new QNetworkAccessManager(QCoreApplication::instance());
        PendingReplies::endWithApplication(m_network);
    }
    return m_network;
}

QImage AvatarCache::cached(const QString &address)
{
    const QUrl url(address.trimmed());
    if (!isAllowed(url))
        return {};
    const QString key = cacheKey(url);
    if (const auto hit = m_memory.constFind(key); hit != m_memory.cend())
        return *hit;
    QFile file(fileFor(key));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QImage image = QImage::fromData(file.readAll());
    // A file that does not decode is not remembered, so load goes on to the network and a good
    // download replaces it.
    if (!image.isNull())
        m_memory.insert(key, image);
    return image;
}

QCoro::Task<QImage> AvatarCache::load(QString address)
{
    const QUrl url(address.trimmed());
    if (!isAllowed(url))
        co_return QImage();
    if (QImage hit = cached(address); !hit.isNull())
        co_return hit;

    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = network()->get(request);
    co_await reply;
    // The reply is freed only once control is back in the event loop, so its error and body can
    // still be read below.
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        qInfo().noquote() << QStringLiteral("avatar not loaded: ") + reply->errorString();
        co_return QImage();
    }
    const QByteArray bytes = reply->readAll();
    const QImage image = QImage::fromData(bytes);
    if (image.isNull())
        co_return QImage();
    const QString key = cacheKey(url);
    m_memory.insert(key, image);
    storeOffThread(fileFor(key), bytes);
    co_return image;
}
