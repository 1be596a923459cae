#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// One photo or video of a lesson note, as the server lists it and as its upload goes.
class LessonNoteMediaItem {
public:
    enum class UploadStatus { uploaded, uploading, failed };

    // Never raises; unreadable integers become 0.
    static LessonNoteMediaItem fromJson(const QJsonObject &json);

    std::optional<QString> id;
    QString section
        = QStringLiteral("content"); // "content", "homework", "next_plan", "private_memo"
    qint64 mediaType = 0; // 0 photo, 1 video
    std::optional<QString> mediaUrl;
    std::optional<QString> localPath; // the file being uploaded from this machine
    qint64 durationSeconds = 0;
    qint64 auditStatus = 0; // 0 awaiting review, 2 rejected
    bool urlSignFailed = false;
    QString clientRequestId;
    double uploadProgress = 0; // 0 to 1
    UploadStatus uploadStatus = UploadStatus::uploaded;
};
