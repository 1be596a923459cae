// Unexpected states go to the registered reporter, or else to the console as the message alone.
#include "test_registry.h"
#include "core/app/service_locator.h"
#include "core/service/exception_reporter.h"

#include <QTest>

namespace {
// Keeps the messages in call order. The test holds its own shared pointer, so they can still be
// read after the locator has dropped the reporter.
class RecordingReporter : public ExceptionReporter {
public:
    void recordError(const QString &message) override { messages.append(message); }
    QStringList messages;
};

// A message handler is a plain function and cannot carry state, so the lines live in a static.
// They outlast a single test, which is why the second test clears them first.
QStringList &consoleLines()
{
    static QStringList lines;
    return lines;
}

void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    consoleLines().append(message);
}
} // namespace

class TestExceptionReporter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void withoutAReporterTheMessageAloneGoesToTheConsole()
    {
        // Relies on no reporter being registered and no lines collected yet, which holds because
        // QtTest runs the slots in declaration order.
        const QtMessageHandler previous = qInstallMessageHandler(capture);
        ExceptionReporter::report(QStringLiteral("循环课程没有传选择的时间段参数"));
        qInstallMessageHandler(previous);
        QCOMPARE(consoleLines(), QStringList{ QStringLiteral("循环课程没有传选择的时间段参数") });
    }

    void aRegisteredReporterTakesTheCall()
    {
        auto reporter = std::make_shared<RecordingReporter>();
        ServiceLocator::instance().put<ExceptionReporter>(reporter);
        consoleLines().clear();
        const QtMessageHandler previous = qInstallMessageHandler(capture);
        ExceptionReporter::report(QStringLiteral("a"));
        // The handler and the reporter are both taken back before the checks, because a failed
        // check leaves the function at once and would leave them in place for later tests.
        qInstallMessageHandler(previous);
        ServiceLocator::instance().remove<ExceptionReporter>();
        QCOMPARE(reporter->messages, QStringList{ QStringLiteral("a") });
        QVERIFY(consoleLines().isEmpty());
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestExceptionReporter)
#include "tst_exception_reporter.moc"
