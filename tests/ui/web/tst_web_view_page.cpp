// The web page inside the application, over HTML pages of the test service: its title, a
// link followed inside it, a failed load and its retry, leaving it, and the browser offered
// where the engine cannot be opened.
#include "test_registry.h"
#include "core/app/link_opener.h"
#include "core/app/service_locator.h"
#include "test_service.h"
#include "ui/routers/navigator.h"
#include "ui/theme/app_theme.h"
#include "ui/web/web_engine_view.h"
#include "ui/web/web_view_page.h"
#include "ui/widgets/load_state_layout.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <functional>

namespace {
// The engine's first start takes a while on a loaded machine.
constexpr int webPageWaitMs = 30000;

// Calls `seen` for each event of a type an object receives, while it lives.
class WebEventWatch : public QObject {
public:
    // The watch has no parent and lives on the test's stack. Qt drops an event filter when the
    // filter object is destroyed, so the callback may hold references to locals declared before
    // the watch.
    WebEventWatch(QObject *watched, QEvent::Type type, std::function<void()> seen)
        : m_type(type)
        , m_seen(std::move(seen))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            m_seen();
        // False lets the event go on to the watched object; true would swallow the paint or child
        // event being counted. The callback has already run by then, before the object handles the
        // event.
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_seen;
};

// The title is what the tests wait for to know which page the engine has loaded. The body goes in
// as markup, unescaped, so it can hold a link.
TestService::Reply webTestPage(const QString &title, const QString &body)
{
    return TestService::raw(200,
                            QStringLiteral("<!doctype html><html><head><title>%1</title></head><body>%2</body></html>")
                                .arg(title, body)
                                .toUtf8(),
                            "text/html; charset=utf-8");
}
} // namespace

class TestWebViewPage : public QObject {
    Q_OBJECT

    std::unique_ptr<TestService> service;
    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;
    Page *opener = nullptr;
    QList<QUrl> opened;

    // The port is known only once init() has started the service. The path gets the same "web/"
    // prefix as the routes the tests register: "first.html" here is "web/first.html" there.
    QUrl at(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/web/%2").arg(service->port()).arg(path));
    }
    WebViewPage *open(const QUrl &url, const QString &title)
    {
        auto *page = new WebViewPage(url, title);
        navigator->pushPage(page);
        return page;
    }
    // Searches the whole subtree by object name. A name that is not found gives null, which the
    // callers use without a check, so renaming a widget in the page means changing it here too.
    template <class T = QWidget>
    static T *in(QWidget *page, const char *name)
    {
        return page->findChild<T *>(QString::fromLatin1(name));
    }

private Q_SLOTS:
    void init()
    {
        service = std::make_unique<TestService>();
        QVERIFY(service->start());
        opened.clear();
        // Takes the place of a real browser: the address is recorded and true reports it as
        // opened. A test can then tell a link kept inside from one sent out.
        LinkOpener::setHandlerForTesting([this](const QUrl &url) { opened << url; return true; });
        AppTheme::apply(*qApp, false);
        window = std::make_unique<QWidget>();
        window->resize(900, 640);
        auto *stack = new QStackedWidget(window.get());
        stack->resize(window->size());
        navigator = new Navigator(RouteTable{}, stack, window.get());
        // The deleter does nothing, so removing the locator's entry does not delete the navigator.
        ServiceLocator::instance().put<RouteNavigator>(std::shared_ptr<RouteNavigator>(navigator, [](RouteNavigator *) {}));
        opener = new Page;
        navigator->pushPage(opener);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup()
    {
        // The entry goes before the window because its pointer does not keep the navigator alive.
        // The service outlasts the window, so it is still there while the page is being torn down.
        // The last two calls undo overrides that would otherwise reach the next test.
        ServiceLocator::instance().remove<RouteNavigator>();
        window.reset();
        service.reset();
        LinkOpener::setHandlerForTesting({});
        WebEngineView::setModuleForTesting({});
    }

    void showsThePageAndFollowsItsLinksInside()
    {
        service->on(QStringLiteral("web/first.html"),
                    [](const auto &) { return webTestPage(QStringLiteral("First"), QStringLiteral("<a id=\"next\" href=\"/web/second.html\">next</a>")); });
        service->on(QStringLiteral("web/second.html"),
                    [](const auto &) { return webTestPage(QStringLiteral("Second"), QStringLiteral("<p>two</p>")); });
        WebViewPage *page = open(at(QStringLiteral("first.html")), QStringLiteral("用户协议"));
        // Starts as a value that closing without a result cannot give. The empty QVariant at the
        // end therefore shows both that closed was emitted and that it carried nothing.
        QVariant result = QStringLiteral("open");
        connect(page, &Page::closed, this, [&result](const QVariant &value) { result = value; });
        QCOMPARE(in<QLabel>(page, "appBarTitle")->text(), QStringLiteral("用户协议"));
        // The engine's start holds the window for a second or more: the bar and the spinner
        // are painted before it begins.
        QVERIFY(!page->engine());
        int barPaints = 0;
        // -1 means no child has come yet, and only the first one sets it. With two bar paints
        // before the engine it becomes 2 and stays so; an engine that comes first leaves 0, which
        // fails the check below.
        int paintsBeforeEngine = -1;
        WebEventWatch paints(in(page, "appBar"), QEvent::Paint, [&barPaints] { ++barPaints; });
        WebEventWatch engineCame(in(page, "webViewHost"), QEvent::ChildAdded, [&] {
            if (paintsBeforeEngine < 0)
                paintsBeforeEngine = barPaints;
        });
        QVERIFY(in(page, "loadStateLoading")->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(page->engine(), webPageWaitMs);
        QVERIFY2(paintsBeforeEngine > 0, "the engine started before the bar was painted");
        // A spinner, not a blank page, until the first page is in.
        QVERIFY(in(page, "loadStateLoading")->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(page->engine()->pageTitle(), QStringLiteral("First"), webPageWaitMs);
        // The title may come before the load's end.
        QTRY_VERIFY_WITH_TIMEOUT(in(page, "webViewEngine")->isVisible(), webPageWaitMs);
        QVERIFY(!in(page, "webViewLoading")->isVisible());

        // The click is made by script inside the web page, so the engine handles it as a followed
        // link. The script runs asynchronously, hence the wait for the second title.
        page->engine()->runJavaScript(QStringLiteral("document.getElementById('next').click()"));
        QTRY_COMPARE_WITH_TIMEOUT(page->engine()->pageTitle(), QStringLiteral("Second"), webPageWaitMs);
        QCOMPARE(page->engine()->url(), at(QStringLiteral("second.html")));
        // The same page is still on top and no address was recorded, so the link opened neither
        // another application page nor the browser.
        QCOMPARE(navigator->currentPage(), page);
        QVERIFY(opened.isEmpty());

        // The engine has been through two web pages by now, yet the bar's back button leaves for
        // the opener and does not return to the first one.
        QTest::mouseClick(in<QPushButton>(page, "appBarBack"), Qt::LeftButton);
        QTRY_COMPARE(navigator->currentPage(), opener);
        QCOMPARE(result, QVariant());
    }

    void aFailedLoadOffersRetry()
    {
        TestService::Reply dropped;
        dropped.drop = true;
        // The scripted reply is used up by the first request, which is dropped; the retry then
        // gets the handler's page.
        service->script(QStringLiteral("web/flaky.html"), dropped);
        service->on(QStringLiteral("web/flaky.html"),
                    [](const auto &) { return webTestPage(QStringLiteral("Flaky"), QStringLiteral("<p>back</p>")); });
        WebViewPage *page = open(at(QStringLiteral("flaky.html")), QStringLiteral("隐私政策"));
        QTRY_VERIFY_WITH_TIMEOUT(in(page, "loadStateError")->isVisible(), webPageWaitMs);
        QCOMPARE(in<QLabel>(page, "loadStateErrorText")->text(), QStringLiteral("加载失败，请重试"));
        auto *retry = in<QPushButton>(page, "loadStateRetry");
        QCOMPARE(retry->text(), QStringLiteral("重试"));
        // Waited for, since the loading mark may go a little after the error appears.
        QTRY_VERIFY(!in(page, "webViewLoading")->isVisible());

        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(page->engine()->pageTitle(), QStringLiteral("Flaky"), webPageWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(in(page, "webViewEngine")->isVisible(), webPageWaitMs);
        QVERIFY(!in(page, "loadStateError")->isVisible());
        // One dropped request and one retry make 2. A higher count would mean that something
        // loaded the page again without being asked.
        QCOMPARE(service->countOf(QStringLiteral("web/flaky.html")), 2);
    }

    void withoutTheEngineOffersTheBrowser()
    {
        // Must be set before the page is opened, so that the page finds no engine to load.
        WebEngineView::setModuleForTesting(QStringLiteral("/nonexistent/libkestrova_web_engine.so"));
        const QUrl url(QStringLiteral("https://www.kestrova.app/privacy.html"));
        WebViewPage *page = open(url, QStringLiteral("隐私政策"));
        // An engine that has merely not started yet is null here too, as in the first test. The
        // wait for the unavailable view is what shows that the page gave up on it.
        QVERIFY(!page->engine());
        QTRY_VERIFY(in(page, "webViewUnavailable")->isVisible());
        QCOMPARE(in<QLabel>(page, "webViewMessage")->text(), QStringLiteral("无法在应用内显示网页，可在浏览器中打开"));
        QVERIFY(in<QLabel>(page, "webViewAddress")->textInteractionFlags() & Qt::TextSelectableByMouse);
        QVERIFY(opened.isEmpty());
        QTest::mouseClick(in<QPushButton>(page, "webViewOpenInBrowser"), Qt::LeftButton);
        // One click gives exactly one address, unchanged, and the empty list before it shows that
        // the browser is not opened unasked.
        QCOMPARE(opened, QList<QUrl>{url});

        // No browser either: the address stays to be copied.
        LinkOpener::setHandlerForTesting([](const QUrl &) { return false; });
        QTest::mouseClick(in<QPushButton>(page, "webViewOpenInBrowser"), Qt::LeftButton);
        QCOMPARE(in<QLabel>(page, "webViewMessage")->text(), QStringLiteral("无法打开浏览器，请复制下面的地址，在浏览器中打开"));
    }
};

KESTROVA_TEST_MAIN(TestWebViewPage)
#include "tst_web_view_page.moc"
