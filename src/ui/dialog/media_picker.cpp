/*
 * Turns a user's choice of file into a checked result. pick() awaits choose() for a path, then
 * runs check() on a worker thread, which sniffs the type, applies the size cap and, for a picture,
 * reads and perhaps re-encodes the bytes. Every way out is told by the result's status, and
 * refusalText() words it for the user. current() decides which picker does the choosing.
 */
#include "ui/dialog/media_picker.h"

#include "core/app/service_locator.h"
#include "core/util/worker_thread.h"
#include "ui/dialog/app_dialog.h"

#include <QCoro/QCoroSignal>
#include <QFile>
#include <QFileDialog>
#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QPointer>
#include <QStandardPaths>

namespace {
// A format that cannot decode at a smaller size (PNG, say) is read whole first, then scaled:
// a 20 MB file of such a picture may need this much.
constexpr int mediaPickerWholeDecodeLimitMb = 512;

// Empty when the bytes are no picture Qt can read. A large photo is decoded already scaled
// (JPEG decodes at a fraction of its size), so it never needs its whole size in memory.
QByteArray mediaPickerReencoded(QByteArray bytes, int maxWidth, int quality)
{
    QBuffer input(&bytes);
    input.open(QIODevice::ReadOnly);
    QImageReader reader(&input);
    reader.setAutoTransform(true);
    // An invalid size means the format does not tell it before decoding; the picture is then read
    // unscaled and narrowed after the read.
    const QSize size = reader.size();
    if (size.isValid() && size.width() > maxWidth) {
        // The product is taken in 64 bits because height times width can overflow an int. A 4000 x
        // 3000 photo at maxWidth 1000 becomes 1000 x 750; a 10000 x 3 strip would round down to
        // height 0, so at least 1 is kept.
        const QSize scaled(maxWidth, qMax(1, int(qint64(size.height()) * maxWidth / size.width())));
        reader.setScaledSize(scaled);
        if (!reader.supportsOption(QImageIOHandler::ScaledSize))
            reader.setAllocationLimit(mediaPickerWholeDecodeLimitMb);
    }
    // The size above is the stored one, before the orientation is applied. A picture stored 800 x
    // 3000 with maxWidth 1000 is not scaled by the reader, yet comes out 3000 wide once turned.
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // Upright pictures turned by their orientation may still be wider than asked.
    if (image.width() > maxWidth)
        image = image.scaledToWidth(maxWidth, Qt::SmoothTransformation);
    // JPEG has no alpha: lay transparent parts on white rather than black.
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        // With the same pixel ratio on both images, drawing at 0,0 covers the canvas exactly.
        flat.setDevicePixelRatio(image.devicePixelRatio());
        // The temporary painter ends with this statement, so nothing is painting on the canvas
        // when it is handed over and saved.
        QPainter(&flat).drawImage(0, 0, image);
        image = flat;
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", quality))
        return {};
    return out;
}

QString mediaPickerNameFilter(MediaPicker::Kind kind)
{
    return kind == MediaPicker::Kind::image
               ? QStringLiteral("*.jpg *.jpeg *.png *.webp *.gif *.bmp *.heic *.heif")
               : QStringLiteral("*.mp4 *.mov *.m4v *.webm *.mkv *.avi");
}
} // namespace

MediaPicker &MediaPicker::current()
{
    // Looked up on each call, so a picker registered later still takes over from the file dialog.
    if (auto *registered = locate<MediaPicker>())
        return *registered;
    static MediaPicker fileDialog;
    return fileDialog;
}

QCoro::Task<MediaPicker::Result> MediaPicker::pick(Request request)
{
    const std::optional<QString> chosen = co_await choose(request);
    // A default Result has the status cancelled, so an empty path counts as a cancelled choice.
    if (!chosen || chosen->isEmpty())
        co_return Result{};
    // Reading, typing and re-encoding a 20 MB picture takes far longer than a frame.
    auto checkChosen = [path = *chosen, request] { return check(path, request); };
    co_return co_await WorkerThread::run(std::move(checkChosen));
}

MediaPicker::Result MediaPicker::check(const QString &filePath, const Request &request)
{
    Result result;
    result.filePath = filePath;
    const QFileInfo info(filePath);
    if (!info.isFile() || !info.isReadable()) {
        result.status = Status::failed;
        return result;
    }
    result.size = info.size();
    result.mimeType = QMimeDatabase().mimeTypeForFile(filePath, QMimeDatabase::MatchContent).name();
    // The type is tested before the size, so a large file of the wrong kind is refused as
    // notThatKind, not as tooLarge.
    const QLatin1String family = request.kind == Kind::image ? QLatin1String("image/") : QLatin1String("video/");
    if (!result.mimeType.startsWith(family)) {
        result.status = Status::refused;
        result.refusal = Refusal::notThatKind;
        return result;
    }
    if (result.size > request.maxBytes) {
        result.status = Status::refused;
        result.refusal = Refusal::tooLarge;
        return result;
    }
    if (request.kind == Kind::image) {
        QFile file(filePath);
        if (!file.open(QIODevice::ReadOnly)) {
            result.status = Status::failed;
            return result;
        }
        // One byte past the cap tells a file that grew since it was measured.
        result.bytes = file.read(request.maxBytes + 1);
        if (result.bytes.size() > request.maxBytes) {
            result.bytes.clear();
            result.status = Status::refused;
            result.refusal = Refusal::tooLarge;
            return result;
        }
        // A read that breaks off can still return part of the file; those bytes are dropped so
        // that a failed result carries none.
        if (file.error() != QFileDevice::NoError) {
            result.bytes.clear();
            result.status = Status::failed;
            return result;
        }
        if (request.maxWidth > 0 && request.quality > 0) {
            result.bytes = mediaPickerReencoded(result.bytes, request.maxWidth, request.quality);
            // Empty stands for both a picture that cannot be decoded and a JPEG that cannot be
            // written.
            if (result.bytes.isEmpty()) {
                result.status = Status::refused;
                result.refusal = Refusal::notThatKind;
                return result;
            }
            // Type and size now describe the JPEG in bytes, while filePath still names the file
            // the user chose.
            result.mimeType = QStringLiteral("image/jpeg");
            result.size = result.bytes.size();
        }
    }
    result.status = Status::picked;
    return result;
}

QString MediaPicker::refusalText(const Result &result, const Request &request)
{
    const bool image = request.kind == Kind::image;
    switch (result.refusal) {
    case Refusal::tooLarge:
        // The cap is shown in whole megabytes: 20971520 bytes gives 20.
        return (image ? QStringLiteral("图片不能超过 %1 MB") : QStringLiteral("视频不能超过 %1 MB"))
            .arg(request.maxBytes / (1024 * 1024));
    case Refusal::notThatKind:
        return image ? QStringLiteral("所选文件不是可用的图片") : QStringLiteral("所选文件不是可用的视频");
    case Refusal::none:
        break;
    }
    // Reached when no refusal is set, as for a result whose status is failed.
    return QStringLiteral("文件读取失败，请重新选择");
}

QCoro::Task<std::optional<QString>> MediaPicker::choose(Request request)
{
    // The dialog is a child of the host window and can be deleted with it during the wait; the
    // QPointer then reads null.
    QPointer<QFileDialog> dialog = new QFileDialog(AppDialog::hostWindow());
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(mediaPickerNameFilter(request.kind));
    dialog->setDirectory(QStandardPaths::writableLocation(
        request.kind == Kind::image ? QStandardPaths::PicturesLocation : QStandardPaths::MoviesLocation));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    const int answer = co_await qCoro(dialog.data(), &QFileDialog::finished);
    if (!dialog)
        co_return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    // Deletion is deferred because this code may be resumed from within the dialog's own finished
    // signal.
    dialog->deleteLater();
    if (answer != QDialog::Accepted || files.isEmpty())
        co_return std::nullopt;
    co_return files.first();
}
