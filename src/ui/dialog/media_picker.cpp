#include "ui/dialog/media_picker.h"

#include "core/app/service_locator.h"
#include "core/util/background_work.h"
#include "ui/dialog/app_dialog.h"

#include <QCoro/QCoroSignal>
#include <QFile>
#include <QFileDialog>
#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QMimeDatabase>
#include <QPainter>
#include <QPointer>
#include <QStandardPaths>

namespace {
// Empty when the bytes are no picture Qt can read.
QByteArray mediaPickerReencoded(const QByteArray &bytes, int maxWidth, int quality)
{
    QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return {};
    if (image.width() > maxWidth)
        image = image.scaledToWidth(maxWidth, Qt::SmoothTransformation);
    // JPEG has no alpha: lay transparent parts on white rather than black.
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        flat.setDevicePixelRatio(image.devicePixelRatio());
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
    if (auto *registered = locate<MediaPicker>())
        return *registered;
    static MediaPicker fileDialog;
    return fileDialog;
}

QCoro::Task<MediaPicker::Result> MediaPicker::pick(Request request)
{
    const std::optional<QString> chosen = co_await choose(request);
    if (!chosen || chosen->isEmpty())
        co_return Result{};
    // Reading, typing and re-encoding a 20 MB picture takes far longer than a frame.
    auto checkChosen = [path = *chosen, request] { return check(path, request); };
    co_return co_await runInBackground(std::move(checkChosen));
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
    const QLatin1String family = request.kind == Kind::image ? QLatin1String("image/") : QLatin1String("video/");
    if (result.size > request.maxBytes || !result.mimeType.startsWith(family)) {
        result.status = Status::refused;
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
            return result;
        }
        if (file.error() != QFileDevice::NoError) {
            result.bytes.clear();
            result.status = Status::failed;
            return result;
        }
        if (request.maxWidth > 0 && request.quality > 0) {
            result.bytes = mediaPickerReencoded(result.bytes, request.maxWidth, request.quality);
            if (result.bytes.isEmpty()) {
                result.status = Status::refused;
                return result;
            }
            result.mimeType = QStringLiteral("image/jpeg");
            result.size = result.bytes.size();
        }
    }
    result.status = Status::picked;
    return result;
}

QCoro::Task<std::optional<QString>> MediaPicker::choose(Request request)
{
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
    dialog->deleteLater();
    if (answer != QDialog::Accepted || files.isEmpty())
        co_return std::nullopt;
    co_return files.first();
}
