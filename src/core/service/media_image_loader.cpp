/*
 * Fetches pictures over HTTP and keeps the decoded ones in memory by their trimmed address. load
 * checks the address, then the memory, and only then asks the network, so a hit returns without
 * waiting. Failures are not remembered, and a later load tries again.
 */
#include "core/service/media_image_loader.h"

#include "core/http/pending_replies.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QCoro/QCoroNetworkReply>

MediaImageLoader &MediaImageLoader::instance()
{
    static MediaImageLoader loader;
    return loader;
}

bool MediaImageLoader::isFetchable(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

QNetworkAccessManager *MediaImageLoader::network()
{
    // The application owns the manager; the QPointer turns null when it is deleted, so no dangling
    // pointer is used.
    if (!m_network) {
        m_network = new QNetworkAccessManager(QCoreApplication::instance());
        PendingReplies::endWithApplication(m_network);
    }
    return m_network;
}

QCoro::Task<QImage> MediaImageLoader::load(QString address)
{
    const QString key = address.trimmed();
    if (!isFetchable(key))
        co_return QImage();
    if (const auto hit = m_memory.constFind(key); hit != m_memory.cend())
        co_return *hit;
    QNetworkRequest request{QUrl(key)};
    request.setTransferTimeout(timeoutMs);
    // A redirect must not lead to another scheme either.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = network()->get(request);
    co_await reply;
    // The caller owns the reply. It is deleted later because this coroutine may be resuming from
    // one of the reply's own signals; its data stays readable below.
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        qInfo().noquote() << QStringLiteral("note media not loaded: ") + reply->errorString();
        co_return QImage();
    }
    const QImage image = QImage::fromData(reply->readAll());
    if (!image.isNull())
        m_memory.insert(key, image);
    co_return image;
}
