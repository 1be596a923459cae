// The media picker's checks on a chosen file: its kind by content, not by name, and its size.
#include "test_registry.h"
#include "ui/dialog/media_picker.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Builds the picture in memory, so a test can use its exact byte count as a size limit and compare
// the bytes that come back.
QByteArray mediaPickerTestPng(int width = 8, int height = 8)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The start of an MP4 file: an "ftyp" box.
QByteArray mediaPickerTestMp4()
{
    // The length is given because the literal holds zero bytes, at which a plain C string would
    // end. It is split after \x18 because the "f" that follows is a hex digit and would be read as
    // part of the escape.
    return QByteArray("\x00\x00\x00\x18" "ftypmp42\x00\x00\x00\x00" "mp42isom", 24) + QByteArray(1000, '\0');
}
} // namespace

class TestMediaPicker : public QObject {
    Q_OBJECT
    QTemporaryDir folder;

    // Returns the full path, or an empty one when the file cannot be opened. The file is closed as
    // the function returns, so its content is on disk before the check reads it.
    QString write(const QString &name, const QByteArray &content)
    {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(content);
        return file.fileName();
    }

private Q_SLOTS:
    void checksKindByContentAndSize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("maxBytes");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("refusal");
        // The same bytes serve several rows under different names and limits, so a differing
        // outcome comes from the name, kind or limit and not from the picture.
        const QByteArray png = mediaPickerTestPng();
        const int image = int(MediaPicker::Kind::image);
        const int video = int(MediaPicker::Kind::video);
        QTest::newRow("a picture") << "a.png" << png << image << qint64(1000) << int(MediaPicker::Status::picked) << int(MediaPicker::Refusal::none);
        QTest::newRow("a picture named otherwise") << "a.txt" << png << image << qint64(1000) << int(MediaPicker::Status::picked) << int(MediaPicker::Refusal::none);
        QTest::newRow("text named .png") << "b.png" << QByteArray("hello") << image << qint64(1000) << int(MediaPicker::Status::refused) << int(MediaPicker::Refusal::notThatKind);
        // This row and the next fix the limit as inclusive: size - 1 refuses the picture, exactly
        // its size accepts it.
        QTest::newRow("a picture one byte over") << "c.png" << png << image << qint64(png.size() - 1) << int(MediaPicker::Status::refused) << int(MediaPicker::Refusal::tooLarge);
        QTest::newRow("a picture at the cap") << "d.png" << png << image << qint64(png.size()) << int(MediaPicker::Status::picked) << int(MediaPicker::Refusal::none);
        // The sample is 24 + 1000 = 1024 bytes, well under the limit, so the kind alone decides.
        QTest::newRow("a video asked for") << "e.mp4" << mediaPickerTestMp4() << video << qint64(5000) << int(MediaPicker::Status::picked) << int(MediaPicker::Refusal::none);
        QTest::newRow("a picture as a video") << "f.mp4" << png << video << qint64(5000) << int(MediaPicker::Status::refused) << int(MediaPicker::Refusal::notThatKind);
    }
    void checksKindByContentAndSize()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(int, kind);
        QFETCH(qint64, maxBytes);
        QFETCH(int, status);
        QFETCH(int, refusal);
        MediaPicker::Request request;
        request.kind = MediaPicker::Kind(kind);
        request.maxBytes = maxBytes;
        // No width limit is set here, so an accepted picture must come back byte for byte as it
        // was written.
        const MediaPicker::Result result = MediaPicker::check(write(name, content), request);
        QCOMPARE(int(result.status), status);
        QCOMPARE(int(result.refusal), refusal);
        const bool pictureRead = result.status == MediaPicker::Status::picked && request.kind == MediaPicker::Kind::image;
        // A picked video leaves bytes empty, so a caller cannot take its content from the result.
        // Refused files carry none either.
        QCOMPARE(result.bytes, pictureRead ? content : QByteArray());
    }

    void reencodesToAtMostTheWidthAsked_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("expectedWidth");
        QTest::addColumn<int>("expectedHeight");
        // The source is 400 x 200, half as high as wide. Limiting the width to 100 divides both
        // sides by 4, giving 100 x 50.
        QTest::newRow("wider: scaled down, proportions kept") << 400 << 100 << 50;
        QTest::newRow("narrower: never enlarged") << 60 << 60 << 30;
    }
    void reencodesToAtMostTheWidthAsked()
    {
        QFETCH(int, width);
        QFETCH(int, expectedWidth);
        QFETCH(int, expectedHeight);
        MediaPicker::Request request;
        // Setting a width limit asks for re-encoding: even the 60 wide PNG, which needs no
        // scaling, comes back as JPEG.
        request.maxWidth = 100;
        request.quality = 88;
        const MediaPicker::Result result = MediaPicker::check(write(QStringLiteral("w.png"), mediaPickerTestPng(width, width / 2)), request);
        QCOMPARE(result.status, MediaPicker::Status::picked);
        QCOMPARE(result.mimeType, QStringLiteral("image/jpeg"));
        // The size reported is that of the new JPEG, not of the file on disk.
        QCOMPARE(result.size, qint64(result.bytes.size()));
        const QImage image = QImage::fromData(result.bytes, "JPEG");
        QCOMPARE(image.size(), QSize(expectedWidth, expectedHeight));
    }

    // A photo larger than Qt's image allocation limit (6000 x 6000, 144 MB decoded whole) is
    // decoded already scaled and taken.
    void aLargePhotoIsScaledWhileDecoded()
    {
        QImage photo(6000, 6000, QImage::Format_RGB32);
        photo.fill(Qt::darkCyan);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(photo.save(&buffer, "JPEG", 80));
        // Frees the 144 MB of source pixels before the check, so they are not held in memory while
        // the file is decoded.
        photo = QImage();
        MediaPicker::Request request;
        request.maxWidth = 1920;
        request.quality = 88;
        const MediaPicker::Result result = MediaPicker::check(write(QStringLiteral("big.jpg"), jpeg), request);
        QCOMPARE(result.status, MediaPicker::Status::picked);
        // Scaled to 1920 x 1920 the picture needs about 15 MB, which fits under the allocation
        // limit that the full size exceeds.
        QCOMPARE(QImage::fromData(result.bytes, "JPEG").size(), QSize(1920, 1920));
    }

    void refusalsSayWhy()
    {
        // Left at its defaults on purpose: the texts below hold as long as a default request asks
        // for a picture of at most 20 MB.
        MediaPicker::Request image;
        MediaPicker::Result refused;
        refused.status = MediaPicker::Status::refused;
        refused.refusal = MediaPicker::Refusal::tooLarge;
        QCOMPARE(MediaPicker::refusalText(refused, image), QStringLiteral("图片不能超过 20 MB"));
        refused.refusal = MediaPicker::Refusal::notThatKind;
        QCOMPARE(MediaPicker::refusalText(refused, image), QStringLiteral("所选文件不是可用的图片"));
    }

    void aPictureThatCannotBeDecodedIsRefusedForReencoding()
    {
        // A PNG signature with nothing after it: typed as a picture by content, yet unreadable.
        MediaPicker::Request request;
        // Re-encoding needs the pixels, so a width limit brings the decoder in. Looking at the
        // type of the content would not notice the missing data.
        request.maxWidth = 100;
        request.quality = 88;
        const QByteArray truncated = mediaPickerTestPng().left(40);
        const MediaPicker::Result result = MediaPicker::check(write(QStringLiteral("t.png"), truncated), request);
        // The reason for the refusal is left open; what counts is that no bytes are handed on.
        QCOMPARE(result.status, MediaPicker::Status::refused);
        QVERIFY(result.bytes.isEmpty());
    }

    void aFileThatIsGoneFails()
    {
        // The name is never written to the folder, so there is nothing to open. That counts as
        // failed, apart from refused, which is for files that were read and turned down.
        const MediaPicker::Result result = MediaPicker::check(folder.filePath(QStringLiteral("gone.png")), {});
        QCOMPARE(result.status, MediaPicker::Status::failed);
    }
};

KESTROVA_TEST_MAIN(TestMediaPicker)
#include "tst_media_picker.moc"
