// The signed-in user's assistant history: only a plausible user id names a key; what is
// written is read back, trimmed to the last 50 messages, with what lapsed expired.
#include "test_registry.h"
#include "core/app/clock.h"
#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/service/ai_schedule_chat_history_store.h"
#include "core/service/storage_service.h"
#include "memory_secure_store.h"
#include "test_env.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTest>

namespace {
// The clock member and aiHistoryExpiry() both start from this value, so an expiry can be placed to
// the exact millisecond before, at or after "now", whatever the machine's time is.
constexpr qint64 aiHistoryNow = 1741140000000; // 2025-03-05 02:00 UTC

// Text that does not parse gives an empty object, so a slip in a JSON literal shows up as missing
// values and not as a parse error.
QJsonObject aiHistoryJson(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// A draft or action JSON text expiring `offsetMs` from now.
QByteArray aiHistoryExpiry(qint64 offsetMs)
{
    // Bare digits, to be spliced into JSON as a number: an offset of -1000 gives 1741139999000.
    return QByteArray::number(aiHistoryNow + offsetMs);
}
} // namespace

// The storage is not passed to the history store under test. It is found through the service
// locator, so init() has to register a fresh one before a test body runs. Qt Test runs init() and
// cleanup() around each test function and each data row, while the object and its members live on
// through the whole run. Most tests write through one side, such as save() or a raw setString(),
// and check through the other, so the stored form and the loaded form are both held to.
class TestAiChatHistoryStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void clearsOnlyForAPlausibleUserId_data()
    {
        QTest::addColumn<QString>("storedUserId");
        QTest::addColumn<QString>("historyOf");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("plain") << QStringLiteral("123") << QStringLiteral("123") << true;
        // The key is made from the trimmed id, so the history sits under "42" although the stored
        // id has spaces.
        QTest::newRow("spaces around") << QStringLiteral(" 42 ") << QStringLiteral("42") << true;
        // Nineteen digits is the longest id accepted here; the next row has one digit more and is
        // refused.
        QTest::newRow("19 digits") << QStringLiteral("1234567890123456789") << QStringLiteral("1234567890123456789") << true;
        QTest::newRow("20 digits") << QStringLiteral("12345678901234567890") << QStringLiteral("12345678901234567890") << false;
        QTest::newRow("leading zero") << QStringLiteral("0123") << QStringLiteral("0123") << false;
        QTest::newRow("letters") << QStringLiteral("12a") << QStringLiteral("12a") << false;
        // With no id the key is the bare prefix, and an entry there has to survive the clearing.
        QTest::newRow("none") << QString() << QString() << false;
    }
    void clearsOnlyForAPlausibleUserId()
    {
        QFETCH(QString, storedUserId);
        QFETCH(QString, historyOf);
        QFETCH(bool, cleared);
        const QString key = AiScheduleChatHistoryStore::keyPrefix + historyOf;
        // Replaces the " 42 " that init() stored, so the row's own id decides which key is
        // cleared.
        TestEnv::await(storage->setString(FramePrefs::userId, storedUserId));
        TestEnv::await(storage->setString(key, QStringLiteral("[{\"role\":\"user\"}]")));

        TestEnv::await(AiScheduleChatHistoryStore(Clock::system()).clearCurrentUser());
        QCOMPARE(storage->containsKey(key), !cleared);
    }

    void init()
    {
        // A new file for each run keeps one row's keys from being seen by the next.
        preferencesFile = TestEnv::freshPreferencesFile();
        storage = std::make_shared<StorageService>(std::make_unique<MemorySecureStore>(), preferencesFile);
        TestEnv::await(storage->init());
        ServiceLocator::instance().put(storage);
        // The spaces are deliberate: tests that look under "42" also check that the id is trimmed
        // on the way.
        TestEnv::await(storage->setString(FramePrefs::userId, QStringLiteral(" 42 ")));
    }
    void cleanup()
    {
        // Both the locator's entry and the member are let go. Some tests have already removed the
        // entry themselves, so this removal may find nothing there.
        ServiceLocator::instance().remove<StorageService>();
        storage.reset();
    }

    void keepsTheLastFiftyMessages()
    {
        AiScheduleChatHistorySnapshot snapshot;
        // The texts are the numbers 1 to 60, so a text tells its message's original place. Keeping
        // the last 50 drops 1 to 10 and leaves "11" first and "60" last.
        for (int i = 1; i <= 60; ++i)
            snapshot.messages.append(QJsonObject{{QStringLiteral("isUser"), i % 2 == 1},
                                                 {QStringLiteral("text"), QString::number(i)}});
        snapshot.activeLessonActionId = QStringLiteral("9");
        snapshot.activeLessonActionVersion = 2;
        snapshot.deletedCreatedLessonIds = {QStringLiteral("5")};
        TestEnv::await(history.save(snapshot));
        // Trimming applies to what is written; the caller's snapshot keeps its 60 messages.
        QCOMPARE(snapshot.messages.size(), 60);

        // The raw text is read first, because load() alone could not show whether the trimming
        // happened on writing or on reading.
        const QJsonObject stored = aiHistoryJson(
            storage->getString(AiScheduleChatHistoryStore::keyPrefix + QStringLiteral("42")).toUtf8());
        QCOMPARE(stored.value(u"schemaVersion"), QJsonValue(1));
        const QJsonArray messages = stored.value(u"messages").toArray();
        QCOMPARE(messages.size(), 50);
        QCOMPARE(messages.first().toObject().value(u"text").toString(), QStringLiteral("11"));
        // Parts that were not set are left out altogether, not written as null.
        QVERIFY(!stored.contains(u"activeDraft") && !stored.contains(u"queryContext"));

        const auto loaded = history.load();
        QVERIFY(loaded);
        QCOMPARE(loaded->messages.size(), 50);
        QCOMPARE(loaded->messages.last().value(u"text").toString(), QStringLiteral("60"));
        QCOMPARE(loaded->activeLessonActionId, QStringLiteral("9"));
        QCOMPARE(loaded->activeLessonActionVersion, 2);
        QCOMPARE(loaded->deletedCreatedLessonIds, QSet<QString>{QStringLiteral("5")});

        // With no deleted lessons the key is left out and reads as an empty set.
        snapshot.deletedCreatedLessonIds.clear();
        TestEnv::await(history.save(snapshot));
        // Checked on the raw text, since a loaded empty set would look the same whether the key
        // was absent or held an empty list.
        QVERIFY(!storage->getString(AiScheduleChatHistoryStore::keyPrefix + QStringLiteral("42"))
                     .contains(QStringLiteral("deletedCreatedLessonIds")));
        QVERIFY(history.load()->deletedCreatedLessonIds.isEmpty());
    }

    void writesOffTheWindowThreadKeepTheirOrder()
    {
        const auto snapshotOf = [](const QString &text) {
            AiScheduleChatHistorySnapshot snapshot;
            snapshot.messages.append(QJsonObject{{QStringLiteral("isUser"), true}, {QStringLiteral("text"), text}});
            return snapshot;
        };
        // Two saves in flight: a read waits for both and gets the later.
        history.save(snapshotOf(QStringLiteral("早")));
        // Neither returned task is awaited or kept, so a write has to carry on without its caller,
        // and the second must not overtake the first.
        history.save(snapshotOf(QStringLiteral("晚")));
        // readStored() gives the raw text and parse() turns it into a snapshot. The time passed in
        // has no effect here, as these messages carry no expiry.
        const auto read = AiScheduleChatHistoryStore::parse(TestEnv::await(AiScheduleChatHistoryStore::readStored()),
                                                            QDateTime::currentDateTimeUtc());
        QVERIFY(read);
        QCOMPARE(read->messages.first().value(u"text"), QJsonValue(QStringLiteral("晚")));
        // Cleared at sign-out while a save is in flight: the save does not bring the chat back.
        history.save(snapshotOf(QStringLiteral("退出前")));
        TestEnv::await(history.clearCurrentUser());
        // Gives a late write time to land; without the wait the check could pass before the save
        // had its chance to bring the key back.
        QTest::qWait(50);
        QVERIFY(!storage->containsKey(AiScheduleChatHistoryStore::keyPrefix + QStringLiteral("42")));
        QVERIFY(!history.load());

        // The store replaced while writes wait their turn: they still reach its file, in order.
        history.save(snapshotOf(QStringLiteral("一")));
        history.save(snapshotOf(QStringLiteral("二")));
        // Drops the locator's entry and the test's own pointer while both saves may still be
        // queued, so the writes cannot depend on either to reach the file.
        ServiceLocator::instance().remove<StorageService>();
        storage.reset();
        const QString key = AiScheduleChatHistoryStore::keyPrefix + QStringLiteral("42");
        // The storage object can no longer be asked, so the file is read directly. Each retry
        // opens a new QSettings and sees what has been written by then.
        QTRY_VERIFY(QSettings(preferencesFile, QSettings::IniFormat).value(key).toString().contains(u"二"));
    }

    void lapsedDraftsAndActionsLoadExpired()
    {
        // The messages cover, in order: a draft a second past its expiry, one with a minute left,
        // an action expiring exactly now, a confirmed draft past its expiry, a pending action with
        // no expiry, and an entry that is not an object. The open draft is d1 and the open action
        // is 9, both among the lapsed.
        const QByteArray stored = R"({"schemaVersion":1,"messages":[
            {"isUser":false,"text":"草稿","draft":{"draftId":"d1","version":2,"status":"DRAFT","expiresAt":)"
            + aiHistoryExpiry(-1000) + R"(,"member":{"id":"7"},"canConfirm":true}},
            {"isUser":false,"text":"新草稿","draft":{"draftId":"d2","version":1,"status":"DRAFT","expiresAt":)"
            + aiHistoryExpiry(60000) + R"(}},
            {"isUser":false,"text":"完课","lessonAction":{"actionId":"9","version":3,"status":"PENDING","expiresAt":)"
            + aiHistoryExpiry(0) + R"(,"canConfirm":true}},
            {"isUser":false,"text":"已确认","draft":{"draftId":"d3","status":"CONFIRMED","expiresAt":)"
            + aiHistoryExpiry(-1000) + R"(}},
            {"isUser":false,"text":"无期","lessonAction":{"actionId":"8","status":"PENDING"}},
            "not a message"],
            "activeDraft":{"draftId":"d1","version":2,"status":"DRAFT","expiresAt":)" + aiHistoryExpiry(-1000) + R"(},
            "activeDraftId":"d1","activeDraftVersion":2,"activeLessonActionId":"9","activeLessonActionVersion":3})";
        // Written straight to storage, so that load() meets entries just as they stand here, the
        // malformed one included.
        TestEnv::await(storage->setString(AiScheduleChatHistoryStore::keyPrefix + QStringLiteral("42"),
                                          QString::fromUtf8(stored)));
        const auto loaded = history.load();
        QVERIFY(loaded);
        // Six entries were stored; the plain string is skipped without costing the other five.
        QCOMPARE(loaded->messages.size(), 5);

        const QJsonObject lapsedDraft = loaded->messages.at(0).value(u"draft").toObject();
        QCOMPARE(lapsedDraft.value(u"status").toString(), QStringLiteral("EXPIRED"));
        // Expiring a draft also turns its stored canConfirm from true to false, while unrelated
        // content such as the member stays as it was.
        QCOMPARE(lapsedDraft.value(u"canConfirm"), QJsonValue(false));
        QCOMPARE(lapsedDraft.value(u"member").toObject().value(u"id").toString(), QStringLiteral("7"));
        QCOMPARE(loaded->messages.at(0).value(u"actionsLocked"), QJsonValue(true));
        QCOMPARE(loaded->messages.at(1).value(u"draft").toObject().value(u"status").toString(), QStringLiteral("DRAFT"));
        QVERIFY(!loaded->messages.at(1).contains(u"actionsLocked"));
        // The expiry equals the clock's time, an offset of 0, and already counts as lapsed.
        QCOMPARE(loaded->messages.at(2).value(u"lessonAction").toObject().value(u"status").toString(),
                 QStringLiteral("EXPIRED"));
        QCOMPARE(loaded->messages.at(2).value(u"actionsLocked"), QJsonValue(true));
        // Only an undecided draft lapses: this one is CONFIRMED, so its past expiry does not lock
        // the message.
        QVERIFY(!loaded->messages.at(3).contains(u"actionsLocked"));
        // A pending action without an expiry stays open.
        QVERIFY(!loaded->messages.at(4).contains(u"actionsLocked"));
        // The open draft, its id and its version go together, so no id is left pointing at a draft
        // that can no longer be confirmed.
        QVERIFY(!loaded->activeDraft && !loaded->activeDraftId && !loaded->activeDraftVersion);
        QVERIFY(!loaded->activeLessonActionId && !loaded->activeLessonActionVersion);
    }

    void lapsingClosesOnlyWhatIsOpen()
    {
        AiScheduleChatHistorySnapshot snapshot;
        snapshot.messages.append(aiHistoryJson(R"({"lessonAction":{"actionId":"9","status":"PENDING","expiresAt":)"
                                               + aiHistoryExpiry(-1) + "}}"));
        // This draft has no expiry and appears in no message, so it should come through untouched
        // while action 9 is closed.
        snapshot.activeDraft = AiScheduleDraftV2::fromJson(aiHistoryJson(R"({"draftId":"d5","version":4})"));
        snapshot.activeDraftId = QStringLiteral("d5");
        snapshot.activeDraftVersion = 4;
        snapshot.activeLessonActionId = QStringLiteral("9");
        snapshot.activeLessonActionVersion = 1;
        // expireStale() returns a changed copy and leaves its own snapshot alone, which is why the
        // same snapshot can be used again below.
        const auto expired = snapshot.expireStale(QDateTime::fromMSecsSinceEpoch(aiHistoryNow));
        QVERIFY(!expired.activeLessonActionId && !expired.activeLessonActionVersion);
        QCOMPARE(expired.activeDraftId, QStringLiteral("d5"));
        QCOMPARE(expired.activeDraft->version(), 4);

        // A lapsed draft or action that is not the open one leaves the open ones alone.
        snapshot.messages.append(aiHistoryJson(R"({"draft":{"draftId":"d1","status":"DRAFT","expiresAt":)"
                                               + aiHistoryExpiry(-1) + "}}"));
        // Only the id changes. The version is still the 1 set above, and action 9 in the first
        // message is now a lapsed action that is not the open one.
        snapshot.activeLessonActionId = QStringLiteral("10");
        const auto others = snapshot.expireStale(QDateTime::fromMSecsSinceEpoch(aiHistoryNow));
        // The message is locked because its own draft lapsed, whether or not that draft is the
        // open one.
        QCOMPARE(others.messages.at(1).value(u"actionsLocked"), QJsonValue(true));
        QCOMPARE(others.activeDraftId, QStringLiteral("d5"));
        QVERIFY(others.activeDraft);
        QCOMPARE(others.activeLessonActionId, QStringLiteral("10"));
        QCOMPARE(others.activeLessonActionVersion, 1);
    }

    void unreadableHistoryIsNoHistory_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("readable");
        // Well-formed JSON, refused for its schema number alone.
        QTest::newRow("schema 2") << QByteArray(R"({"schemaVersion":2,"messages":[]})") << false;
        QTest::newRow("messages not a list") << QByteArray(R"({"schemaVersion":1,"messages":{}})") << false;
        QTest::newRow("not JSON") << QByteArray("{schemaVersion") << false;
        QTest::newRow("a list") << QByteArray("[]") << false;
        // One value out of range costs that value, not the whole chat.
        QTest::newRow("time beyond range") << QByteArray(R"({"schemaVersion":1,"messages":[{"draft":{"draftId":"d",
            "status":"DRAFT","expiresAt":8640000000000001,"startTime":"99999999999999999999"}}]})") << true;
        // 1e300 is a valid JSON number but fits no 64-bit integer, and converting such a double
        // directly is undefined in C++, so its range has to be checked first.
        QTest::newRow("version beyond 64 bits") << QByteArray(R"({"schemaVersion":1,"messages":[],
            "activeDraftId":"d","activeDraftVersion":1e300})") << true;
    }
    void unreadableHistoryIsNoHistory()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, readable);
        TestEnv::await(storage->setString(AiScheduleChatHistoryStore::keyPrefix + QStringLiteral("42"),
                                          QString::fromUtf8(stored)));
        QCOMPARE(history.load().has_value(), readable);
    }

    void aDisabledUserIdReadsAndWritesNothing()
    {
        const QString stored = QStringLiteral(R"({"schemaVersion":1,"messages":[{"text":"旧"}]})");
        // Planted under the very key the refused id would name, so a load that skipped the id
        // check would find a readable history.
        TestEnv::await(storage->setString(AiScheduleChatHistoryStore::keyPrefix + QStringLiteral("042"), stored));
        AiScheduleChatHistorySnapshot snapshot;
        snapshot.messages.append(QJsonObject{{QStringLiteral("text"), QStringLiteral("新")}});
        // A leading zero and an empty id are both refused. For the empty one, a careless save
        // would write to the bare prefix, hence the check on that key.
        for (const QString &userId : {QStringLiteral("042"), QString()}) {
            TestEnv::await(storage->setString(FramePrefs::userId, userId));
            QVERIFY(!history.load());
            TestEnv::await(history.save(snapshot));
            QVERIFY(!storage->containsKey(AiScheduleChatHistoryStore::keyPrefix));
        }
        // The old text is still there, so the save under "042" did not overwrite it.
        QCOMPARE(storage->getString(AiScheduleChatHistoryStore::keyPrefix + QStringLiteral("042")), stored);
    }

    void withoutAStoreNothingHappens()
    {
        // A store that exists but is not the registered one is left alone.
        StorageService unregistered(std::make_unique<MemorySecureStore>(), TestEnv::freshPreferencesFile());
        TestEnv::await(unregistered.init());
        const QString key = AiScheduleChatHistoryStore::keyPrefix + QStringLiteral("123");
        // The id is plausible and the key exists, so the missing registration is the only thing
        // that keeps the history from being cleared.
        TestEnv::await(unregistered.setString(FramePrefs::userId, QStringLiteral("123")));
        TestEnv::await(unregistered.setString(key, QStringLiteral("[]")));
        ServiceLocator::instance().remove<StorageService>();
        QVERIFY(!ServiceLocator::instance().find<StorageService>());

        // With no registered store the task still has to finish, otherwise this wait would not end
        // normally.
        TestEnv::await(AiScheduleChatHistoryStore(Clock::system()).clearCurrentUser());
        QVERIFY(unregistered.containsKey(key));
        QVERIFY(!AiScheduleChatHistoryStore(Clock::system()).load());
    }

private:
    // Kept so that a test can read the file after the storage object is gone.
    QString preferencesFile;
    std::shared_ptr<StorageService> storage;
    // Members are initialised in the order they are declared, so the clock has to stand before the
    // history store built from it.
    FixedClock clock{aiHistoryNow};
    AiScheduleChatHistoryStore history{clock};
};

KESTROVA_TEST_GUILESS_MAIN(TestAiChatHistoryStore)
#include "tst_ai_chat_history_store.moc"
