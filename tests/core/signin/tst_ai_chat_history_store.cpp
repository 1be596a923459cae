// Clearing the signed-in user's assistant history: only a plausible user id names a key.
#include "test_registry.h"
#include "core/app/clock.h"
#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/service/ai_schedule_chat_history_store.h"
#include "core/service/storage_service.h"
#include "memory_secure_store.h"
#include "test_env.h"

#include <QTest>

class TestAiChatHistoryStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void clearsOnlyForAPlausibleUserId_data()
    {
        QTest::addColumn<QString>("storedUserId");
        QTest::addColumn<QString>("historyOf");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("plain") << QStringLiteral("123") << QStringLiteral("123") << true;
        QTest::newRow("spaces around") << QStringLiteral(" 42 ") << QStringLiteral("42") << true;
        QTest::newRow("19 digits") << QStringLiteral("1234567890123456789") << QStringLiteral("1234567890123456789") << true;
        QTest::newRow("20 digits") << QStringLiteral("12345678901234567890") << QStringLiteral("12345678901234567890") << false;
        QTest::newRow("leading zero") << QStringLiteral("0123") << QStringLiteral("0123") << false;
        QTest::newRow("letters") << QStringLiteral("12a") << QStringLiteral("12a") << false;
        QTest::newRow("none") << QString() << QString() << false;
    }
    void clearsOnlyForAPlausibleUserId()
    {
        QFETCH(QString, storedUserId);
        QFETCH(QString, historyOf);
        QFETCH(bool, cleared);
        auto storage = std::make_shared<StorageService>(std::make_unique<MemorySecureStore>(),
                                                        TestEnv::freshPreferencesFile());
        TestEnv::await(storage->init());
        ServiceLocator::instance().put(storage);
        const QString key = AiScheduleChatHistoryStore::keyPrefix + historyOf;
        TestEnv::await(storage->setString(FramePrefs::userId, storedUserId));
        TestEnv::await(storage->setString(key, QStringLiteral("[{\"role\":\"user\"}]")));

        TestEnv::await(AiScheduleChatHistoryStore(Clock::system()).clearCurrentUser());
        QCOMPARE(storage->containsKey(key), !cleared);
        ServiceLocator::instance().remove<StorageService>();
    }

    void withoutAStoreNothingHappens()
    {
        // A store that exists but is not the registered one is left alone.
        StorageService unregistered(std::make_unique<MemorySecureStore>(), TestEnv::freshPreferencesFile());
        TestEnv::await(unregistered.init());
        const QString key = AiScheduleChatHistoryStore::keyPrefix + QStringLiteral("123");
        TestEnv::await(unregistered.setString(FramePrefs::userId, QStringLiteral("123")));
        TestEnv::await(unregistered.setString(key, QStringLiteral("[]")));
        QVERIFY(!ServiceLocator::instance().find<StorageService>());

        TestEnv::await(AiScheduleChatHistoryStore(Clock::system()).clearCurrentUser());
        QVERIFY(unregistered.containsKey(key));
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestAiChatHistoryStore)
#include "tst_ai_chat_history_store.moc"
