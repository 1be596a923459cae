// The lesson-tag icons: one drawing per key, tinted in the tag's colour.
#include "test_registry.h"
#include "core/util/lesson_tag_utils.h"
#include "ui/widgets/lesson_tag_glyph.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <cstdlib>

namespace {
// Share of the box covered, and whether every covered pixel has the tint's colour.
struct Coverage {
    double share = 0;
    bool onlyTint = true;
};

// Counts pixels that are at least half opaque and compares each with the tint; the share is a
// fraction of the whole image, from 0 to 1. The image must have an area: a null one gives 0/0, a
// NaN that passes neither a range check nor a comparison with 0.
Coverage coverage(const QImage &image, QColor tint)
{
    Coverage result;
    int covered = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Faint edge pixels are skipped because premultiplied storage loses their colour: red
            // 220 at alpha 10 is kept as 9 and reads back as about 230.
            if (pixel.alpha() < 128)
                continue;
            ++covered;
            // From alpha 128 up, that rounding moves a channel by about 1 at most, so 2 is enough
            // slack.
            const auto near = [](int a, int b) { return std::abs(a - b) <= 2; };
            if (!near(pixel.red(), tint.red()) || !near(pixel.green(), tint.green())
                || !near(pixel.blue(), tint.blue()))
                result.onlyTint = false;
        }
    result.share = double(covered) / (image.width() * image.height());
    return result;
}
} // namespace

class TestLessonTagGlyph : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyKeyHasADrawingInTheTagsColour()
    {
        const QColor tint(0xDC, 0x30, 0x30);
        for (const QString &key : LessonTagUtils::iconKeys()) {
            const QPixmap pixmap = LessonTagGlyph::pixmap(key, 24, 1.0, tint);
            // Has to come before coverage(), which needs a non-empty image. The key is the failure
            // message, since the loop doesn't otherwise tell which one stopped it.
            QVERIFY2(!pixmap.isNull(), qPrintable(key));
            const Coverage c = coverage(pixmap.toImage(), tint);
            // A glyph, not an empty box nor a filled square.
            QVERIFY2(c.share > 0.12 && c.share < 0.75, qPrintable(key));
            QVERIFY2(c.onlyTint, qPrintable(key));
        }
    }

    void unknownKeysDrawNothing()
    {
        // No key, a known-looking word in the wrong case, an unknown word and a relative path:
        // none may resolve to a resource.
        for (const QString &key : { QString(), QStringLiteral("Star"), QStringLiteral("rocket"),
                                    QStringLiteral("../icon_error") }) {
            QVERIFY(LessonTagGlyph::resource(key).isEmpty());
            QVERIFY(LessonTagGlyph::pixmap(key, 16, 1.0, Qt::black).isNull());
        }
        QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, so without this the zero share below would be
        // chance.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        LessonTagGlyph::paint(painter, QRectF(0, 0, 16, 16), QStringLiteral("rocket"), Qt::black);
        painter.end();
        QCOMPARE(coverage(image, Qt::black).share, 0.0);
    }

    void paintsCentredInTheBox()
    {
        QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        LessonTagGlyph::paint(painter, QRectF(0, 0, 40, 20), QStringLiteral("heart"), Qt::blue);
        painter.end();
        // A square glyph in a 40x20 box is 20 wide and spans x 10 to 29, so the 10 columns on
        // either side stay blank.
        QCOMPARE(coverage(image.copy(0, 0, 10, 20), Qt::blue).share, 0.0);
        QCOMPARE(coverage(image.copy(30, 0, 10, 20), Qt::blue).share, 0.0);
        // The share is of the middle 400 pixels, so more than 80 must be covered; this rules out
        // passing by drawing nothing.
        QVERIFY(coverage(image.copy(10, 0, 20, 20), Qt::blue).share > 0.2);
    }
};

KESTROVA_TEST_MAIN(TestLessonTagGlyph)
#include "tst_lesson_tag_glyph.moc"
