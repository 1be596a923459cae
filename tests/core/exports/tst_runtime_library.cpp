// Libraries opened when first used: a missing one, or a missing function, is an error for the
// caller to report; a found function is called with its header's type.
#include "test_registry.h"
#include "core/util/runtime_library.h"

#include <QTest>
#include <cstring>
#include <stdexcept>

class TestRuntimeLibrary : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensAndResolvesOrThrows()
    {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 RuntimeLibrary(QStringLiteral("libkestrova-absent.so.1")));
        RuntimeLibrary c(QStringLiteral("libc.so.6"));
        QCOMPARE(RUNTIME_FUNCTION(c, strlen)("kestrova"), 8u);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, c.function<void()>("kestrova_absent"));
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestRuntimeLibrary)
#include "tst_runtime_library.moc"
