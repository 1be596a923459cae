#pragma once

#include "core/http/request_timeouts.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

// Uploads one file as a multipart form, on a client of its own with longer time-outs than the
// shared one. Sends the session token (when one is stored) and no other shared header, follows
// no redirect, and never resends after 4203: an expired session reaches the caller as the
// reply's code.
class MediaUploadClient {
public:
    using Progress = std::function<void(qint64 sent, qint64 total)>;

    static constexpr RequestTimeouts::Limits defaultLimits { 15000, 120000, 120000, false };

    explicit MediaUploadClient(RequestTimeouts::Limits limits = defaultLimits)
        : m_limits(limits)
    {
    }

    // The part holding the file: read from filePath when set, else the bytes.
    struct FilePart {
        QString name = QStringLiteral("file");
        // Nothing: the part names no file, or has no content type of its own.
        std::optional<QString> fileName;
        std::optional<QByteArray> contentType;
        QString filePath;
        QByteArray bytes;
    };
    struct Upload {
        QString path; // under the API base address
        QVariantMap fields; // text parts, before the file
        FilePart file;
        // The message of a reply whose body is not a JSON object; the note's text when empty.
        QString unreadableReplyText;
        // Every 413 is the gateway's size limit whatever its body says; otherwise a 413 is
        // read as the shared client reads error replies (a code of its own is kept).
        bool every413IsGatewayLimit = true;
    };
    // An upload as stored while its outcome is unknown, and back (nothing when unreadable).
    static QJsonObject uploadToJson(const Upload &upload);
    static std::optional<Upload> uploadFromJson(const QJsonObject &json);

    // A file named after its path, as "application/octet-stream", to the given path.
    static Upload namedFile(QString path, QString filePath, QVariantMap fields);

    // Completes with the reply's data. Every failure is an ApiException, except a file that
    // cannot be opened: that fails before anything is sent, with the file system's own
    // message in a std::runtime_error.
    QCoro::Task<QJsonObject> send(Upload upload, Progress progress = {}) const;

    // A lesson note's media file, named after its path, as "application/octet-stream";
    // completes with the stored media item.
    QCoro::Task<QJsonObject> upload(
        QString filePath, QVariantMap fields, Progress progress = {}) const;

    // The last piece of a path cut at every "/" and "\".
    static QString fileNameOf(const QString &filePath);

    void setTimeoutsForTesting(RequestTimeouts::Limits limits) { m_limits = limits; }

private:
    static QCoro::Task<QJsonObject> post(Upload upload, Progress progress, RequestTimeouts::Limits limits);

    RequestTimeouts::Limits m_limits;
};
