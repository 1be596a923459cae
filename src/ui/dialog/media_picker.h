#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

// Picks one picture or video from disk, standing in for a phone's media picker. A file dialog
// offers the usual extensions; the chosen file is then checked by its content (not its name)
// and its size, since a desktop dialog, unlike the phone's picker, lets any file through.
// Tests register a picker of their own in the ServiceLocator that overrides choose().
class MediaPicker {
public:
    static constexpr qint64 defaultMaxImageBytes = 20 * 1024 * 1024;

    enum class Kind { image, video };
    struct Request {
        Kind kind = Kind::image;
        // Larger files are refused unread.
        qint64 maxBytes = defaultMaxImageBytes;
        // A picture is re-encoded as JPEG at this quality, scaled down (never up) to this
        // width, when both are set; otherwise its bytes are passed on unchanged.
        int maxWidth = 0;
        int quality = 0;
    };
    enum class Status {
        picked,
        cancelled,
        refused, // not of the kind asked for by its content, too large, or not decodable for re-encoding
        failed,  // the file could not be read
    };
    // Why a file was refused.
    enum class Refusal { none, tooLarge, notThatKind };
    struct Result {
        Status status = Status::cancelled;
        Refusal refusal = Refusal::none;
        QString filePath;
        QString mimeType;
        qint64 size = 0;
        // A picture's whole content; a video is left on disk.
        QByteArray bytes;
    };

    virtual ~MediaPicker() = default;

    // The registered picker, else the file dialog.
    static MediaPicker &current();

    // The checks run off the UI thread.
    QCoro::Task<Result> pick(Request request);
    // The checks and the read, on a file already chosen.
    static Result check(const QString &filePath, const Request &request);
    // What to tell the tutor of a refused file (the recruiting screens' fixed Chinese texts).
    static QString refusalText(const Result &result, const Request &request);

protected:
    // The path the user chose, nothing when cancelled.
    virtual QCoro::Task<std::optional<QString>> choose(Request request);
};
