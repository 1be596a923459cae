#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

// Pictures of lesson-note media for thumbnails and the viewer, kept in memory for the run.
// Only http and https addresses are fetched: an address from the server never reaches a local
// file or another scheme.
class MediaImageLoader {
public:
    static constexpr int timeoutMs = 20000;

    static MediaImageLoader &instance();

    static bool isFetchable(const QString &address);
    // A null image when the address is refused, fails or does not decode.
    QCoro::Task<QImage> load(QString address);
    QImage cached(const QString &address) const { return m_memory.value(address.trimmed()); }

private:
    MediaImageLoader() = default;
    QNetworkAccessManager *network();

    QHash<QString, QImage> m_memory;
    QPointer<QNetworkAccessManager> m_network;
};
