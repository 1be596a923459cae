#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_subscriptions.h"

#include <QTest>

class TestEventBus : public QObject {
    Q_OBJECT
private Q_SLOTS:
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
        EventBus::bus().on(name, [&](const QVariant &) {
            EventBus::bus().on(name, [&](const QVariant &) { ++late; });
        });
        EventBus::bus().emit(name);
        QCOMPARE(late, 0);
        EventBus::bus().emit(name);
        QCOMPARE(late, 1);
    }

private:
    const QString name = QStringLiteral("test_event");
};

QTEST_GUILESS_MAIN(TestEventBus)
#include "tst_event_bus.moc"
