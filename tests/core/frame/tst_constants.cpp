/*
 * Pins the fixed option lists, colour names, privacy address and absence reasons, then drives
 * CustomDurationStore, which counts how often a custom length is used. Qt Test runs init() before
 * and cleanup() after each test function. The storage that init() puts in place is what the store
 * reads and writes through the ServiceLocator, so uses recorded by one test do not reach the next.
 */
#include "test_registry.h"
#include "core/app/constants.h"
#include "core/app/flavor.h"
#include "core/app/service_locator.h"
#include "core/bean/un_signed_reason_item.h"
#include "core/service/storage_service.h"
#include "core/util/custom_duration_store.h"
#include "memory_secure_store.h"
#include "test_env.h"

#include <QTest>

using TestEnv::await;

class TestConstants : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        TestEnv::putFreshStorage();
    }
    void cleanup() { ServiceLocator::instance().clear(); }

    void durationRows()
    {
        const auto first = Constants::durationList();
        const auto second = Constants::durationList();
        QStringList labels;
        QList<int> minutes;
        for (const DurationBean &row : first) {
            labels << row.label;
            minutes << row.minutes;
        }
        QCOMPARE(labels, (QStringList{QStringLiteral("30分钟"), QStringLiteral("45分钟"),
                                      QStringLiteral("1小时"), QStringLiteral("1.5小时"),
                                      QStringLiteral("2小时"), QStringLiteral("自定义")}));
        // The custom row has no length of its own and carries -1 minutes, so code that sums or
        // compares minutes must treat it apart.
        QCOMPARE(minutes, (QList<int>{30, 45, 60, 90, 120, -1}));
        QCOMPARE(first.last().index, 5);
        // Both lists are const, so first() does not detach them. Equal addresses would mean that
        // the two calls share one list.
        QVERIFY(&first.first() != &second.first());

        QList<int> intervalIndexes;
        for (const DurationBean &row : Constants::tableIntervalList())
            intervalIndexes << row.index;
        // Index 1 is left out, so a row's index is not its position: the row at position 1 has
        // index 2.
        QCOMPARE(intervalIndexes, (QList<int>{0, 2, 3, 4}));
    }

    void stylesColoursAndPrivacyPage()
    {
        QCOMPARE(Constants::lessonTableHourStyles().at(1).label, QStringLiteral("24小时"));
        QCOMPARE(Constants::lessonTableMonthViewStyles().at(0).label, QStringLiteral("半屏"));
        const QStringList names = Constants::colorNames();
        QCOMPARE(names.size(), 22);
        QCOMPARE(names.at(4), QStringLiteral("Caramel"));
        QCOMPARE(Constants::colorName(QColor::fromRgba(0xFF01A1EF)), QStringLiteral("天蓝色"));
        // A colour outside the table gives an empty name instead of the nearest match.
        QCOMPARE(Constants::colorName(QColor::fromRgba(0xFF123456)), QString());
        const QUrl privacy = Constants::getPrivacyAgreement();
        QCOMPARE(privacy.path(), Flavor::isGlobal() ? QStringLiteral("/kestrova-privacy-policy.html")
                                                    : QStringLiteral("/products/qingzhou-privacy.html"));
        QCOMPARE(privacy.query(), Flavor::isGlobal() ? QStringLiteral("from=app")
                                                     : QStringLiteral("from=app&v=20260810"));
        QCOMPARE(privacy.scheme(), QStringLiteral("https"));
    }

    void absenceReasons()
    {
        QStringList reasons;
        for (const UnSignedReasonItem &item : UnSignedReasonList())
            reasons << item.reason;
        QCOMPARE(reasons, (QStringList{QStringLiteral("请假"), QStringLiteral("旷课"),
                                       QStringLiteral("其他")}));
    }

    // Of the counts 50 three times, 75 twice and 100, 60 and 40 once, three rows come back, the
    // most used first. 40 takes the last place from 100 although both were used once. 0 and -1 are
    // not lengths and do not count.
    void customDurationUsage()
    {
        QVERIFY(CustomDurationStore::topCustom().isEmpty());
        for (int minutes : {50, 75, 50, 100, 60, 40, 75, 50, 0, -1})
            CustomDurationStore::record(minutes);
        QList<int> top;
        for (const DurationBean &bean : CustomDurationStore::topCustom()) {
            top << bean.minutes;
            // Recorded lengths share index 5 with the custom row of durationList(), so the index
            // alone does not tell them apart.
            QCOMPARE(bean.index, 5);
        }
        QCOMPARE(top, (QList<int>{50, 75, 40}));
        QCOMPARE(CustomDurationStore::topCustom().first().label, QStringLiteral("50分钟"));
        // 60 is already a preset row, so it is not even stored, rather than only hidden from the
        // result.
        QVERIFY(!locate<StorageService>()->getString(CustomDurationStore::preferenceKey).contains(QStringLiteral("\"60\"")));
    }

    void unreadableUsageCountsAsNothingThenIsOverwritten()
    {
        auto *storage = locate<StorageService>();
        // The three values fail at different depths: no JSON at all, JSON that is not an object,
        // and an object whose count is text.
        for (const QString &bad : {QStringLiteral("not json"), QStringLiteral("[1,2]"),
                                   QStringLiteral("{\"50\":\"many\"}")}) {
            await(storage->setString(CustomDurationStore::preferenceKey, bad));
            QVERIFY(CustomDurationStore::topCustom().isEmpty());
        }
        CustomDurationStore::record(55);
        // The last bad value held an entry for 50. The new text has 55 alone, so nothing of an
        // unreadable tally is carried over.
        QCOMPARE(storage->getString(CustomDurationStore::preferenceKey), QStringLiteral("{\"55\":1}"));
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestConstants)
#include "tst_constants.moc"
