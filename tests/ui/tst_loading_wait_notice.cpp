// A loading whose request the service does not answer says, after a few seconds, that it is
// still waiting; a loading of work on this machine never says so.
#include "test_registry.h"
#include "core/app/service_locator.h"
#include "core/http/page_request.h"
#include "core/http/request_client.h"
#include "core/l10n/app_localizations.h"
#include "test_env.h"
#include "test_service.h"
#include "ui/widgets/toast_overlay.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

class TestLoadingWaitNotice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { ServiceLocator::instance().clear(); }

    void aHeldWriteSaysItIsStillWaiting()
    {
        TestService service;
        QVERIFY(service.start());
        RequestClient::instance().setBaseAddressForTesting(service.baseUrl());
        TestEnv::putFreshStorage();
        QWidget window;
        window.resize(960, 640);
        ToastOverlay *overlay = ToastOverlay::install(&window);
        window.show();
        const QString path = u"member/add"_s;

        // Work of this machine alone (a workbook being written): no word of the service.
        overlay->showLoading(u"正在生成Excel文件..."_s);
        QTest::qWait(ToastOverlay::waitingNoticeMs + 500);
        QVERIFY(overlay->isLoading());
        QCOMPARE(overlay->waitingText(), QString());
        overlay->dismiss();

        // A write the service holds: the card says so after a few seconds, not at once.
        TestService::Reply held = TestService::envelope(QJsonObject{});
        held.hold = true;
        service.script(path, held);
        bool done = false;
        QElapsedTimer waited;
        waited.start();
        PageRequest::Action write = [path]() -> QCoro::Task<void> {
            RequestClient::PostOptions options;
            options.data = QJsonObject{{u"name"_s, u"小明"_s}};
            co_await RequestClient::instance().post(path, std::move(options));
        };
        auto running = [](PageRequest::Action action, bool *finished) -> QCoro::Task<void> {
            co_await PageRequest::request(std::move(action));
            *finished = true;
        }(write, &done);
        QTRY_COMPARE(service.countOf(path), 1);
        QVERIFY(overlay->isLoading());
        if (waited.elapsed() < ToastOverlay::waitingNoticeMs * 9 / 10)
            QCOMPARE(overlay->waitingText(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(overlay->waitingText(), L()->commonWaitingForService(), 10000);
        // A coarse timer may fire up to 5 % early.
        QVERIFY(waited.elapsed() >= ToastOverlay::waitingNoticeMs * 9 / 10);
        QVERIFY(overlay->findChild<QWidget *>(u"loadingCard"_s)->rect().contains(
            overlay->findChild<QWidget *>(u"loadingWaitingText"_s)->geometry()));

        // Answered, the overlay goes; the next loading starts without the line.
        service.releaseHeld();
        QTRY_VERIFY(done);
        QVERIFY(!overlay->isLoading());
        overlay->showLoading(u"保存中..."_s);
        QCOMPARE(overlay->waitingText(), QString());
        overlay->dismiss();
    }
};

KESTROVA_TEST_MAIN(TestLoadingWaitNotice)
#include "tst_loading_wait_notice.moc"
