#pragma once

#include "core/http/request_timeouts.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>
#include <functional>

// Uploads one media file of a lesson note as a multipart form, on a client of its own with
// longer time-outs than the shared one. Sends the session token and no other shared header,
// and never resends after 4203: an expired session reaches the caller as the reply's code.
class MediaUploadClient {
public:
    using Progress = std::function<void(qint64 sent, qint64 total)>;

    static constexpr RequestTimeouts::Limits defaultLimits { 15000, 120000, 120000, false };

    // Completes with the reply's data (the stored media item). Every failure is an
    // ApiException, except a file that cannot be opened: that fails before anything is sent,
    // with the file system's own message in a std::runtime_error.
    QCoro::Task<QJsonObject> upload(
        QString filePath, QVariantMap fields, Progress progress = {}) const;

    // The last piece of a path cut at every "/" and "\".
    static QString fileNameOf(const QString &filePath);

    void setTimeoutsForTesting(RequestTimeouts::Limits limits) { m_limits = limits; }

private:
    static QCoro::Task<QJsonObject> send(
        QString filePath, QVariantMap fields, Progress progress, RequestTimeouts::Limits limits);

    RequestTimeouts::Limits m_limits = defaultLimits;
};
