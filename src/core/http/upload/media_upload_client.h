#pragma once

#include "core/http/request_timeouts.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>
#include <functional>

// Uploads one file as a multipart form, on a client of its own with longer time-outs than the
// shared one: a lesson note's media by default, or another target's. Sends the session token
// and no other shared header, and never resends after 4203: an expired session reaches the
// caller as the reply's code.
class MediaUploadClient {
public:
    using Progress = std::function<void(qint64 sent, qint64 total)>;

    static constexpr RequestTimeouts::Limits defaultLimits { 15000, 120000, 120000, false };

    // Where a file goes and how a failed reply is read.
    struct Target {
        QString path;
        QByteArray filePartName = "file";
        QByteArray fileContentType = "application/octet-stream";
        // The message of a reply whose body is not a JSON object; the note's text when empty.
        QString unreadableReplyText;
        // Every 413 is the gateway's size limit whatever its body says; otherwise a 413 is
        // read as the shared client reads error replies (a code of its own is kept).
        bool every413IsGatewayLimit = true;
    };
    static Target noteMediaTarget();

    explicit MediaUploadClient(Target target = noteMediaTarget()) : m_target(std::move(target)) {}

    // Completes with the reply's data (the stored media item). Every failure is an
    // ApiException, except a file that cannot be opened: that fails before anything is sent,
    // with the file system's own message in a std::runtime_error.
    QCoro::Task<QJsonObject> upload(
        QString filePath, QVariantMap fields, Progress progress = {}) const;

    // The last piece of a path cut at every "/" and "\".
    static QString fileNameOf(const QString &filePath);

    void setTimeoutsForTesting(RequestTimeouts::Limits limits) { m_limits = limits; }

private:
    static QCoro::Task<QJsonObject> send(Target target, QString filePath, QVariantMap fields,
                                         Progress progress, RequestTimeouts::Limits limits);

    Target m_target;
    RequestTimeouts::Limits m_limits = defaultLimits;
};
