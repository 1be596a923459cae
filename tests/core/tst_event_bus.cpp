/*
 * Checks the process-wide event bus: the order and payload of listeners, their removal by name, by
 * registration and by owner, a registration made inside an emit, and a process that ends with a
 * listener still on the bus. The tests share EventBus::bus() and one event name, so a cleanup
 * after each of them takes the listeners off again. The exit check starts this same program once
 * more as a child, and runEventBusTest turns that child to a short path that makes no test object.
 */
#include "test_registry.h"
#include "core/app/service_locator.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_subscriptions.h"

#include <QProcess>
#include <QTest>

namespace {
const char exitChildArgument[] = "--exit-child";

struct Subscriber {
    EventSubscriptions subscriptions;
};

// A service still on the bus when the process ends, with the locator made before anything
// touched the bus: the order a start-up can take.
int exitWithSubscriberInLocator()
{
    // The locator holds the subscriber through a shared pointer, so its subscription is not
    // dropped when this function returns and is still in place as the process goes down.
    auto *subscriber = ServiceLocator::instance().put(std::make_shared<Subscriber>());
    subscriber->subscriptions.on(QStringLiteral("test_event"), [](const QVariant &) {});
    return 0;
}
} // namespace

class TestEventBus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs after each test function. The listeners capture that function's local variables by
    // reference, so one left on the bus would write to dead variables at the next emit of this
    // name.
    void cleanup()
    {
        EventBus::bus().off(name);
    }

    void newestListenerRunsFirstWithPayload()
    {
        QStringList calls;
        QList<QVariant> payloads;
        EventBus::bus().on(name, [&](const QVariant &p) { calls << QStringLiteral("A"); payloads << p; });
        EventBus::bus().on(name, [&](const QVariant &p) { calls << QStringLiteral("B"); payloads << p; });
        EventBus::bus().emit(name);
        QCOMPARE(calls, (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
        QVERIFY(payloads.at(0).isNull() && payloads.at(1).isNull());

        EventBus::bus().emit(name, 1);
        QCOMPARE(payloads.last().toInt(), 1);
    }

    void duplicateRegistrationRunsTwiceAndOffRemovesOne()
    {
        int calls = 0;
        const auto callback = [&](const QVariant &) { ++calls; };
        const auto first = EventBus::bus().on(name, callback);
        EventBus::bus().on(name, callback);
        EventBus::bus().emit(name);
        QCOMPARE(calls, 2);
        // The handle picks one of two equal registrations: the counter goes from 2 to 3, not to 4.
        EventBus::bus().off(name, first);
        EventBus::bus().emit(name);
        QCOMPARE(calls, 3);
    }

    void offByNameRemovesEveryOwnersListeners()
    {
        int calls = 0;
        EventSubscriptions screenA;
        EventSubscriptions screenB;
        screenA.on(name, [&](const QVariant &) { ++calls; });
        screenB.on(name, [&](const QVariant &) { ++calls; });
        EventBus::bus().off(name);
        EventBus::bus().emit(name);
        QCOMPARE(calls, 0);
        QCOMPARE(EventBus::bus().listenerCount(name), 0);

        // A name nobody listens to reaches nobody, and registers nothing.
        EventBus::bus().on(name, [&](const QVariant &) { ++calls; });
        EventBus::bus().emit(QStringLiteral("never registered"));
        QCOMPARE(calls, 0);
        QCOMPARE(EventBus::bus().listenerCount(QStringLiteral("never registered")), 0);
    }

    void ownerRemovesExactlyItsOwnListeners()
    {
        int otherCalls = 0;
        EventBus::bus().on(name, [&](const QVariant &) { ++otherCalls; });
        {
            EventSubscriptions screen;
            screen.on(name, [](const QVariant &) {});
            screen.on(name, [](const QVariant &) {});
            QCOMPARE(EventBus::bus().listenerCount(name), 3);
        }
        QCOMPARE(EventBus::bus().listenerCount(name), 1);
        EventBus::bus().emit(name);
        QCOMPARE(otherCalls, 1);
    }

    void listenerAddedDuringEmitWaitsForTheNextOne()
    {
        int late = 0;
        // The outer listener registers one more on each emit. The second emit runs the one added
        // by the first, and the one it adds itself has to wait, so the counter stops at 1.
        EventBus::bus().on(name, [&](const QVariant &) {
            EventBus::bus().on(name, [&](const QVariant &) { ++late; });
        });
        EventBus::bus().emit(name);
        QCOMPARE(late, 0);
        EventBus::bus().emit(name);
        QCOMPARE(late, 1);
    }

    void servicesLeaveTheBusCleanlyAtExit()
    {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("tst_event_bus"), QString::fromLatin1(exitChildArgument)});
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }

private:
    const QString name = QStringLiteral("test_event");
};

static int runEventBusTest(int argc, char **argv)
{
    // Comes before QCoreApplication is made: the child needs just the locator and the bus, and its
    // exit code is what the parent compares with 0.
    if (argc == 2 && qstrcmp(argv[1], exitChildArgument) == 0)
        return exitWithSubscriberInLocator();
    QCoreApplication app(argc, argv);
    TestEventBus test;
    return QTest::qExec(&test, argc, argv);
}
KESTROVA_TEST_CUSTOM_MAIN(runEventBusTest)
#include "tst_event_bus.moc"
