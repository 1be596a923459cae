// The A/B switch view and the testers' A/B page, driven as a user would.
#include "test_registry.h"
#include "core/ad/ad_placement_registry.h"
#include "core/app/flavor.h"
#include "core/app/service_locator.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/service/ab_test_service.h"
#include "core/service/storage_service.h"
#include "fake_config_api.h"
#include "memory_secure_store.h"
#include "test_env.h"
#include "test_service.h"
#include "ui/abtest/ab_test_widget.h"
#include "ui/debug/ab_test_config_page.h"
#include "ui/debug/debug_snack_bar.h"
#include "ui/routers/app_routes.h"
#include "ui/routers/navigator.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

using TestEnv::await;

namespace {
// The page's object names end in these experiment keys, so the tests build a name by appending the
// key to a prefix such as "variantTag_".
const QString ai = AbTestService::aiScheduleEntry;
const QString policy = AbTestService::adFrequencyPolicy;
const QString weight = AbTestService::adPlatformWeight;

// The widget is empty; its object name is all the tests read to tell which child the switch shows.
QWidget *box(const QString &name)
{
    auto *widget = new QWidget;
    widget->setObjectName(name);
    return widget;
}
} // namespace

// QObject has to stay the first base class, as moc requires. The configuration service is started
// once for the whole class, while storage, the A/B service and the served variants are renewed for
// each test, so a pin or a payload cannot leak into the next one.
class TestAbTestScreens : public QObject, ConfigService {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(startConfigService());
    }

    // Storage comes first because AbTestService is built on a reference to it, and the storage
    // member keeps it alive as long as the service needs it. The forced ad platform is static
    // state outside the locator and has to be reset separately.
    void init()
    {
        storage = TestEnv::putFreshStorage();
        // The raw pointer is valid until cleanup() clears the locator.
        abTest = ServiceLocator::instance().put(std::make_shared<AbTestService>(*storage));
        AdPlacementRegistry::resetForTesting();
        api->data().variants = {};
    }

    // The page goes before the services, so that no widget is left working on a cleared locator.
    void cleanup()
    {
        page.reset();
        ServiceLocator::instance().clear();
    }

    void switchShowsTheVariantsChildAndReportsExposureOnce()
    {
        // One spy watches both switches of this test, so its count adds up: 1 after the first, 2
        // after the second. Argument 1 of the signal is the variant.
        QSignalSpy exposures(abTest, &AbTestService::exposureTracked);
        auto widget = std::make_unique<AbTestWidget>(
            ai, QHash<QString, QWidget *>{{QStringLiteral("control"), box(QStringLiteral("empty"))},
                                          {QStringLiteral("variant_a"), box(QStringLiteral("aiEntry"))}},
            box(QStringLiteral("fallback")), true);
        widget->show();
        QCOMPARE(widget->currentChild()->objectName(), QStringLiteral("empty"));
        // The report need not be there as soon as the widget is shown, so the check lets the event
        // loop run until it arrives.
        QTRY_COMPARE(exposures.size(), 1);
        QCOMPARE(exposures.first().at(1).toString(), QStringLiteral("control"));

        await(abTest->overrideVariant(ai, QStringLiteral("variant_a")));
        // The switch is asked to read the variant again; the new child must appear without a
        // second exposure.
        widget->rebuild();
        QCOMPARE(widget->currentChild()->objectName(), QStringLiteral("aiEntry"));
        QVERIFY(widget->currentChild()->isVisible());
        // A repeated report would come through the event loop, so the test gives it time before it
        // trusts the count of 1.
        QTest::qWait(20);
        QCOMPARE(exposures.size(), 1);

        // A new switch is a new state: it reports again, and an unknown variant shows the fallback.
        await(abTest->overrideVariant(ai, QStringLiteral("variant_z")));
        widget = std::make_unique<AbTestWidget>(
            ai, QHash<QString, QWidget *>{{QStringLiteral("variant_a"), box(QStringLiteral("aiEntry"))}},
            box(QStringLiteral("fallback")), true);
        QCOMPARE(widget->currentChild()->objectName(), QStringLiteral("fallback"));
        QTRY_COMPARE(exposures.size(), 2);
        // The report names the variant that was assigned, although the fallback is on screen. This
        // switch is never shown, so reporting does not depend on visibility.
        QCOMPARE(exposures.last().at(1).toString(), QStringLiteral("variant_z"));
    }

    // With no pin and no answer from the server the page shows control, and the chips for
    // following the server are the selected ones. A badge is absent from the cards, not merely
    // hidden, when nothing is overridden.
    void pageOpensFollowingTheServer()
    {
        open();
        for (const QString &key : {policy, ai}) {
            QVERIFY(!find<QLabel>(QStringLiteral("overrideBadge_") + key));
            QCOMPARE(find<QLabel>(QStringLiteral("variantTag_") + key)->text(), QStringLiteral("control"));
            QVERIFY(selected(QStringLiteral("clearChip_") + key));
            QCOMPARE(find<QPushButton>(QStringLiteral("clearChip_") + key)->text(), QStringLiteral("清除（走线上）"));
        }
        QVERIFY(selected(QStringLiteral("platformChip_follow")));
        QVERIFY(!find<QLabel>(QStringLiteral("platformOverrideBadge")));
        QCOMPARE(find<QLabel>(QStringLiteral("payloadBox_") + weight)->text(),
                 QStringLiteral("（暂无 payload，等待服务端下发或登录后拉取）"));
        // With no payload there is nothing to copy, so the chip is not created at all.
        QVERIFY(!find<QPushButton>(QStringLiteral("copyChip_") + weight));
        // The title is looked up from the page itself, because find() searches only the contents
        // of the scroll area.
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("abTestTitle"))->text(), QStringLiteral("AB 实验配置"));
    }

    void pinningAndClearingAVariant()
    {
        int updates = 0;
        // The handler refers to the local counter, so it must be taken off the bus before the
        // function ends.
        const auto id = EventBus::bus().on(Events::abtestUpdated, [&updates](const QVariant &) { ++updates; });
        open();
        click(QStringLiteral("variantChip_ai_schedule_entry_variant_a"));
        QVERIFY(selected(QStringLiteral("variantChip_ai_schedule_entry_variant_a")));
        QVERIFY(!selected(QStringLiteral("clearChip_") + ai));
        QVERIFY(find<QLabel>(QStringLiteral("overrideBadge_") + ai));
        QCOMPARE(find<QLabel>(QStringLiteral("variantTag_") + ai)->text(), QStringLiteral("variant_a"));
        // Pinning one experiment must leave the badge of another untouched.
        QVERIFY(!find<QLabel>(QStringLiteral("overrideBadge_") + policy));
        QCOMPARE(abTest->getVariant(ai), QStringLiteral("variant_a"));
        // One click gives exactly one update event; listeners that reload on it would otherwise do
        // so twice.
        QCOMPARE(updates, 1);

        // Reopened, the page finds the pin again.
        open();
        QVERIFY(selected(QStringLiteral("variantChip_ai_schedule_entry_variant_a")));
        click(QStringLiteral("clearChip_") + ai);
        QVERIFY(selected(QStringLiteral("clearChip_") + ai));
        QVERIFY(!find<QLabel>(QStringLiteral("overrideBadge_") + ai));
        // Clearing removes the stored key instead of writing an empty value, so nothing is left to
        // be read as a pin at the next start.
        QVERIFY(!storage->containsKey(QStringLiteral("abtest_lock_ai_schedule_entry")));
        QVERIFY(page->snackBar()->title().isEmpty());
        EventBus::bus().off(Events::abtestUpdated, id);
    }

    // Reset all concerns the pinned variants only. The forced platform is a separate setting and
    // goes away only through its own follow chip.
    void forcingAPlatformSurvivesResetAll()
    {
        open();
        click(QStringLiteral("platformChip_tobid"));
        QVERIFY(selected(QStringLiteral("platformChip_tobid")));
        QVERIFY(find<QLabel>(QStringLiteral("platformOverrideBadge")));
        QCOMPARE(AdPlacementRegistry::forcedPlatform(), AdPlatformType::tobid);
        QCOMPARE(page->snackBar()->title(), QStringLiteral("已设置"));
        QCOMPARE(page->snackBar()->message(), QStringLiteral("广告平台已强制为 ToBid"));

        // This pin gives the reset something to clear; otherwise the control check below would
        // pass without it.
        click(QStringLiteral("variantChip_ad_frequency_policy_variant_b"));
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("abTestResetAll")), Qt::LeftButton);
        QTRY_COMPARE(page->snackBar()->title(), QStringLiteral("已重置"));
        QCOMPARE(page->snackBar()->message(), QStringLiteral("所有实验已清除强制覆盖，恢复线上分配"));
        QVERIFY(selected(QStringLiteral("clearChip_") + policy));
        QCOMPARE(abTest->getVariant(policy), QStringLiteral("control"));
        QVERIFY(selected(QStringLiteral("platformChip_tobid")));

        click(QStringLiteral("platformChip_follow"));
        QCOMPARE(AdPlacementRegistry::forcedPlatform(), std::nullopt);
        QCOMPARE(page->snackBar()->message(), QStringLiteral("广告平台恢复跟随线上 AB"));
        // The snack bar leaves by itself (after two seconds).
        QTRY_VERIFY(page->snackBar()->title().isEmpty());
    }

    void payloadIsPrettyPrintedAndCopied()
    {
        // The server sends tobid before adscope. The expected text has adscope first, since
        // QJsonObject keeps its keys sorted, and is indented by two spaces.
        api->data().variants = {FakeConfigApi::assignment(
            weight, QStringLiteral("v1"), QStringLiteral("{\"native\":{\"tobid\":90,\"adscope\":10}}"))};
        // The payload is fetched before the page opens, so the page has it from its first build.
        await(abTest->fetchFromServer());
        open();
        const QString pretty = QStringLiteral("{\n  \"native\": {\n    \"adscope\": 10,\n    \"tobid\": 90\n  }\n}");
        QCOMPARE(find<QLabel>(QStringLiteral("payloadBox_") + weight)->text(), pretty);
        click(QStringLiteral("copyChip_") + weight);
        // The clipboard gets the text as shown, not the compact form that was received.
        QCOMPARE(QApplication::clipboard()->text(), pretty);
        QCOMPARE(page->snackBar()->title(), QStringLiteral("已复制"));
        QCOMPARE(page->snackBar()->message(), QStringLiteral("payload 已复制到剪贴板"));
    }

    // Text that does not parse as JSON is shown unchanged instead of being replaced by the
    // placeholder. The service was built in init(), before this payload was stored, so the value
    // has to be read from storage after construction.
    void payloadThatIsNoJsonIsShownAsReceived()
    {
        // From an earlier run: the stored payload stands in.
        await(storage->setString(QStringLiteral("abtest_v_ad_platform_weight_payload"), QStringLiteral("weights: 70/30")));
        open();
        QCOMPARE(find<QLabel>(QStringLiteral("payloadBox_") + weight)->text(), QStringLiteral("weights: 70/30"));
    }

    void launchScreenAsksForTheAdAndRecordsTheStep()
    {
        QStackedWidget stack;
        auto *navigator = new Navigator(RouteGet::getPages(), &stack, &stack);
        // The empty deleter keeps the locator from deleting the navigator, whose lifetime is left
        // to the stack it was created with.
        ServiceLocator::instance().put<RouteNavigator>(
            std::shared_ptr<RouteNavigator>(navigator, [](RouteNavigator *) {}));
        navigator->replaceAll(RouteGet::splashPage);
        // No ad platform: the answer is false at once and home follows without the 5 s wait.
        QTRY_COMPARE(navigator->currentRoute(), RouteGet::homePage);
        if (Flavor::isChina()) {
            const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
            // Storage is fresh, so the first launch screen of the day must be recorded as the date
            // followed by ":1".
            QCOMPARE(storage->getString(QStringLiteral("splashAdDateCount")), today + QStringLiteral(":1"));
            QVERIFY(QDateTime::fromString(storage->getString(QStringLiteral("splashAdShowDateTime")),
                                          Qt::ISODateWithMs).isValid());
        } else {
            // The global flavour shows no ads and counts no launch screens.
            QVERIFY(!storage->containsKey(QStringLiteral("splashAdDateCount")));
            QVERIFY(!storage->containsKey(QStringLiteral("splashAdShowDateTime")));
        }
        // The stack is a local and dies at the end of this function, so the locator must drop the
        // navigator first or it would keep a dangling pointer until cleanup().
        ServiceLocator::instance().remove<RouteNavigator>();
    }

private:
    // Calling this again replaces the page with a new one, which is how a test checks what
    // survives reopening. It waits until the window is exposed, so that the clicks that follow
    // reach a page that is laid out.
    void open()
    {
        page = std::make_unique<AbTestConfigPage>();
        page->resize(900, 900);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    }

    // Only the cards on screen now; replaced ones may linger until deleted.
    template <class T>
    T *find(const QString &name) const
    {
        // Going through the scroll area's current widget leaves out cards that were replaced but
        // not yet deleted. A search from the page could return such an old chip with its outdated
        // state. The result is null when no such widget exists, which the tests use to check
        // absence.
        return page->findChild<QScrollArea *>()->widget()->findChild<T *>(name);
    }

    // A chip that does not exist counts as not selected.
    bool selected(const QString &chip) const
    {
        auto *button = find<QPushButton>(chip);
        return button && button->property("selected").toBool();
    }

    void click(const QString &chip)
    {
        auto *button = find<QPushButton>(chip);
        QVERIFY2(button, qPrintable(chip));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    std::shared_ptr<StorageService> storage;
    AbTestService *abTest = nullptr;
    std::unique_ptr<AbTestConfigPage> page;
};

KESTROVA_TEST_MAIN(TestAbTestScreens)
#include "tst_ab_test_screens.moc"
