#include "test_registry.h"
#include "look_scope.h"
#include "ui/agreement/agreement_header_art.h"

#include <QDir>
#include <QImage>
#include <QTest>

namespace {
// This process's threads, as the kernel lists them.
qsizetype threadCount()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}
} // namespace

class TestAgreementHeaderArt : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The first test of its process, before anything has started Qt's thread pool: the header
    // spans a wide window without handing a fill to the pool, whose threads cost the first
    // frame more than the picture.
    void drawsWithoutStartingThreads_data()
    {
        addLightAndDarkRows();
    }
    void drawsWithoutStartingThreads()
    {
        QFETCH(bool, dark);
        const auto look = lookForScope(dark);
        AgreementHeaderArt header;
        header.resize(1920, 150);
        QImage image(header.size(), QImage::Format_ARGB32_Premultiplied);
        const qsizetype before = threadCount();
        header.render(&image);
        QCOMPARE(threadCount(), before);
        // It did draw: the waves' foot is darker than the tint's faded top in the light look,
        // lighter in the dark one.
        const int top = image.pixelColor(960, 2).lightness();
        const int foot = image.pixelColor(960, 147).lightness();
        QVERIFY2(dark ? foot > top : foot < top, qPrintable(QStringLiteral("%1 %2").arg(top).arg(foot)));
    }
};

KESTROVA_TEST_MAIN(TestAgreementHeaderArt)
#include "tst_agreement_header_art.moc"
