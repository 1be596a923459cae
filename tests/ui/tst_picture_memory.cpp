// Memory made ready for window-sized pictures stays with the window's thread: a picture made
// after it takes no fresh page from the system.
#include "test_registry.h"
#include "test_env.h"
#include "ui/widgets/picture_memory.h"

#include <QImage>
#include <QTest>

#include <sys/resource.h>

// Present only in a program linked with AddressSanitizer.
extern "C" void __asan_init() __attribute__((weak));

namespace {
long pageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// The pages a window-sized picture faulted in while it was made and filled.
long faultsOfAPicture(const QSize &size)
{
    const long before = pageFaults();
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    return pageFaults() - before;
}
} // namespace

class TestPictureMemory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aPictureAfterItTakesNoFreshPages()
    {
#ifndef __GLIBC__
        QSKIP("glibc's heap is what keeps the memory");
#endif
        // The tests compile plain and run on the sanitizer's allocator when the program links it.
        if (&__asan_init)
            QSKIP("a sanitizer's allocator maps each block anew");
        const QSize size(1440, 900);
        const long pages = long(size.width()) * size.height() * 4 / 4096;
        TestEnv::await(PictureMemory::prepare(qsizetype(pages) * 4096 * 2));
        for (int picture = 0; picture < 2; ++picture) {
            const long faulted = faultsOfAPicture(size);
            QVERIFY2(faulted < pages / 10, qPrintable(QStringLiteral("%1 of %2 pages").arg(faulted).arg(pages)));
        }
    }
};

KESTROVA_TEST_MAIN(TestPictureMemory)
#include "tst_picture_memory.moc"
