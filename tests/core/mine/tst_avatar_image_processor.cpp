// The avatar picture: the upright centre square, at most 512 pixels, as a JPEG; nothing for
// what is no usable picture.
#include "test_registry.h"
#include "core/util/avatar_image_processor.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QCoro/QCoroTask>
#include <QTest>
#include <QtEndian>

namespace {
QByteArray avatarTestEncode(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 95);
    return bytes;
}

// Green inside the centred square of a width x height picture, red outside it, with the
// square's offsets given.
QImage avatarTestFramed(int width, int height, int left, int top)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    const int side = qMin(width, height);
    for (int y = top; y < top + side; ++y)
        for (int x = left; x < left + side; ++x)
            image.setPixel(x, y, qRgb(0, 200, 0));
    return image;
}

bool avatarTestIsGreen(QRgb pixel)
{
    return qGreen(pixel) > 150 && qRed(pixel) < 80;
}

// An APP1 segment that records an EXIF orientation, put in after the JPEG's start marker.
QByteArray avatarTestWithOrientation(const QByteArray &jpeg, quint16 orientation)
{
    QByteArray tiff("II\x2A\x00\x08\x00\x00\x00", 8);
    tiff += QByteArray("\x01\x00", 2);                                 // one entry
    tiff += QByteArray("\x12\x01\x03\x00\x01\x00\x00\x00", 8);         // Orientation, SHORT, 1
    tiff += char(orientation) + QByteArray("\x00\x00\x00", 3);
    tiff += QByteArray("\x00\x00\x00\x00", 4);                         // no next IFD
    const QByteArray payload = QByteArray("Exif\x00\x00", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    const quint16 length = quint16(payload.size() + 2);
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    segment += payload;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

quint32 avatarTestCrc(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFF;
    for (const char byte : data) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}
} // namespace

class TestAvatarImageProcessor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cropsTheCentreAndScalesOnlyDown_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("side");
        QTest::newRow("4000 x 3000: the middle 3000, scaled") << 4000 << 3000 << 512;
        QTest::newRow("300 x 500: rows 100 to 399, not enlarged") << 300 << 500 << 300;
        QTest::newRow("512 x 800: unscaled") << 512 << 800 << 512;
        // (13 - 10) / 2 = 1.5: the top edge is row 1, the fraction dropped.
        QTest::newRow("10 x 13: offset floored") << 10 << 13 << 10;
    }
    void cropsTheCentreAndScalesOnlyDown()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, side);
        const int square = qMin(width, height);
        const QImage source = avatarTestFramed(width, height, (width - square) / 2, (height - square) / 2);
        const std::optional<QByteArray> jpeg = AvatarImageProcessor::centerCropJpeg(avatarTestEncode(source, "PNG"));
        QVERIFY(jpeg);
        const QImage result = QImage::fromData(*jpeg, "JPG");
        QCOMPARE(result.size(), QSize(side, side));
        for (const QPoint at : {QPoint(0, 0), QPoint(side - 1, 0), QPoint(0, side - 1), QPoint(side - 1, side - 1),
                                QPoint(side / 2, side / 2)})
            QVERIFY2(avatarTestIsGreen(result.pixel(at)), qPrintable(QStringLiteral("%1,%2").arg(at.x()).arg(at.y())));
    }

    void encodesAsJpegOfQuality70()
    {
        const QImage source = avatarTestFramed(64, 64, 0, 0);
        const std::optional<QByteArray> jpeg = AvatarImageProcessor::centerCropJpeg(avatarTestEncode(source, "PNG"));
        QVERIFY(jpeg);
        QVERIFY(jpeg->startsWith("\xFF\xD8"));
        QByteArray expected;
        QBuffer buffer(&expected);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpg");
        writer.setQuality(70);
        QVERIFY(writer.write(QImage::fromData(*jpeg)));
        QCOMPARE(jpeg->size(), expected.size());
    }

    // Stored 200 wide and 300 high with its top 100 rows red; a quarter turn clockwise puts
    // them at the right of a 300 x 200 picture, so the centre square's right edge is red and
    // its left edge green. Unturned, the square's top would be red.
    void turnsAQuarterTurnPhotoUpright()
    {
        QImage stored(200, 300, QImage::Format_RGB32);
        stored.fill(QColor(0, 200, 0));
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                stored.setPixel(x, y, qRgb(255, 0, 0));
        const QByteArray photo = avatarTestWithOrientation(avatarTestEncode(stored, "JPG"), 6);
        const std::optional<QByteArray> jpeg = AvatarImageProcessor::centerCropJpeg(photo);
        QVERIFY(jpeg);
        const QImage result = QImage::fromData(*jpeg);
        QCOMPARE(result.size(), QSize(200, 200));
        QVERIFY(avatarTestIsGreen(result.pixel(5, 5)));
        QVERIFY(avatarTestIsGreen(result.pixel(5, 195)));
        QVERIFY(!avatarTestIsGreen(result.pixel(195, 100)));
    }

    void refusesWhatIsNoUsablePicture()
    {
        QVERIFY(!AvatarImageProcessor::centerCropJpeg(QByteArray()));
        QVERIFY(!AvatarImageProcessor::centerCropJpeg(QByteArray("%PDF-1.4 not a picture")));
        // A truncated file.
        const QByteArray png = avatarTestEncode(avatarTestFramed(40, 40, 0, 0), "PNG");
        QVERIFY(!AvatarImageProcessor::centerCropJpeg(png.left(30)));

        // A small file announcing 60000 x 60000 pixels is refused before anything is decoded.
        QByteArray bomb = png;
        qToBigEndian<quint32>(60000, bomb.data() + 16);
        qToBigEndian<quint32>(60000, bomb.data() + 20);
        qToBigEndian<quint32>(avatarTestCrc(bomb.mid(12, 17)), bomb.data() + 29);
        QVERIFY(!AvatarImageProcessor::centerCropJpeg(bomb));
    }

    void decodesOffTheCallingThread()
    {
        const QByteArray png = avatarTestEncode(avatarTestFramed(30, 20, 5, 0), "PNG");
        const std::optional<QByteArray> jpeg =
            QCoro::waitFor(AvatarImageProcessor::centerCropJpegInBackground(png));
        QVERIFY(jpeg);
        QCOMPARE(QImage::fromData(*jpeg).size(), QSize(20, 20));
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestAvatarImageProcessor)
#include "tst_avatar_image_processor.moc"
