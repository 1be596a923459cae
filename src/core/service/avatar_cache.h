#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

// Account avatars, fetched once and kept on disk. An address is found again without its
// query, so a new "?t=" on the same file still hits the cache. Only https addresses load
// (plain http on the loopback interface too, for the local service).
class AvatarCache {
public:
    static constexpr int timeoutMs = 15000;

    static AvatarCache &instance();

    // The image from memory, the disk or the network; a null image when the address is
    // refused or nothing decodes.
    QCoro::Task<QImage> load(QString address);
    // The image already at hand (memory or disk), without a request.
    QImage cached(const QString &address);

    static bool isAllowed(const QUrl &url);
    // The address without query and fragment.
    static QString cacheKey(const QUrl &url);
    // The file of a key: named by the SHA-256 of the key, never by a part of the address.
    static QString fileFor(const QString &key);

    void clearMemoryForTesting() { m_memory.clear(); }

private:
    AvatarCache() = default;
    QNetworkAccessManager *network();

    QHash<QString, QImage> m_memory;
    QPointer<QNetworkAccessManager> m_network;
};
