#include "test_registry.h"
#include "ui/web/web_engine_view.h"
#include "ui/web/web_view_page.h"
#include "core/app/constants.h"
#include "core/app/link_opener.h"
#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/service/storage_service.h"
#include "memory_secure_store.h"
#include "test_env.h"
#include "tab_ring_walk.h"
#include "ui/agreement/agreement_page.h"
#include "ui/login/login_agreement_dialog.h"
#include "ui/app/focus_visibility.h"
#include "ui/theme/app_theme.h"
#include "ui/app/placeholder_page.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/routers/app_routes.h"
#include "ui/routers/desktop_side_panel.h"
#include "ui/routers/navigator.h"
#include "ui/routers/page.h"
#include "ui/widgets/load_state_layout.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyleHints>
#include <QThread>
#include <QPointer>
#include <QTest>

using TestEnv::await;

namespace {
// A page whose first showing takes longer than a double click, as on a busy machine; a button
// fills it and counts the presses that reach it.
class SlowShowingPage : public Page {
public:
    SlowShowingPage()
    {
        auto *button = new QPushButton(QStringLiteral("on the page"), this);
        button->setGeometry(0, 0, 1200, 800);
        connect(button, &QPushButton::pressed, this, [this] { ++presses; });
    }
    int presses = 0;

protected:
    void showEvent(QShowEvent *event) override
    {
        Page::showEvent(event);
        QThread::msleep(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 300);
    }
};
} // namespace

class TestNavigation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The legal pages open without their engine: the address is checked, nothing fetched.
    void initTestCase() { WebEngineView::setModuleForTesting(QStringLiteral("no-web-engine")); }
    void init()
    {
        storage = TestEnv::putFreshStorage();
        window = std::make_unique<QWidget>();
        stack = new QStackedWidget(window.get());
        navigator = new Navigator(RouteGet::getPages(), stack, window.get());
        ServiceLocator::instance().put<RouteNavigator>(
            std::shared_ptr<RouteNavigator>(navigator, [](RouteNavigator *) {}));
        window->resize(1200, 800);
        stack->resize(window->size());
        window->show();
    }
    void cleanup()
    {
        window.reset();
        ServiceLocator::instance().clear();
        LinkOpener::setHandlerForTesting({});
    }

    void unknownRouteOpensHome()
    {
        navigator->replaceAll(QStringLiteral("/noSuchPage"));
        QCOMPARE(navigator->currentRoute(), QStringLiteral("/noSuchPage"));
        QVERIFY(navigator->currentPage()->inherits("SessionBootstrapPage"));
    }

    // A screen still to come reads as one: its own title (once, in the bar) and a plain
    // sentence, never the route or what it was opened with.
    void screensStillToComeShowTheirTitle_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QVariantMap>("arguments");
        QTest::addColumn<QString>("title");
        QTest::newRow("account") << QStringLiteral("/userInfoPage") << QVariantMap()
                                 << QStringLiteral("个人信息");
    }
    void screensStillToComeShowTheirTitle()
    {
        QFETCH(QString, route);
        QFETCH(QVariantMap, arguments);
        QFETCH(QString, title);
        navigator->replaceAll(RouteGet::homePage);
        auto pending = navigator->push(route, arguments);
        Page *page = navigator->currentPage();
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("appBarTitle"))->text(), title);
        QStringList shown;
        for (QLabel *label : page->findChildren<QLabel *>())
            if (label->isVisible() && !label->text().isEmpty())
                shown << label->text();
        QCOMPARE(shown.size(), 2); // the bar's title once, and the sentence
        QCOMPARE(shown.count(title), 1);
        QVERIFY(shown.contains(QStringLiteral("这个页面还在准备中，敬请期待。")));
        for (const QString &text : std::as_const(shown)) {
            QVERIFY2(!text.contains(u'/') && !text.contains(u'{'), qPrintable(text));
        }
        QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("appBarBack")), Qt::LeftButton);
        QTRY_COMPARE(navigator->depth(), 1);
    }

    // Escape closes a page pushed over the home page, not the home page itself.
    void escapeClosesAPagePushedOverHome()
    {
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        navigator->replaceAll(RouteGet::homePage);
        auto pending = navigator->push(QStringLiteral("/setting"));
        QCOMPARE(navigator->depth(), 2);
        QWidget *focus = QApplication::focusWidget();
        Page *top = navigator->currentPage();
        QVERIFY(focus && (focus == top || top->isAncestorOf(focus)));
        QTest::keyClick(focus, Qt::Key_Escape);
        QTRY_COMPARE(navigator->depth(), 1);
        Page *home = navigator->currentPage();
        QTest::keyClick(home, Qt::Key_Escape);
        QCOMPARE(navigator->currentPage(), home);
        QVERIFY(!home->isClosed());
    }

    void pushCompletesWithThePageResult()
    {
        navigator->replaceAll(RouteGet::homePage);
        // Without the mine tab's controller the account page is still to come.
        auto pending = navigator->push(QStringLiteral("/userInfoPage"),
                                       {{QStringLiteral("startDatetime"), 1700000000000LL}});
        QCOMPARE(navigator->depth(), 2);
        // A screen still to come keeps what it was opened with.
        auto *placeholder = qobject_cast<PlaceholderPage *>(navigator->currentPage());
        QVERIFY(placeholder);
        QCOMPARE(placeholder->arguments().toMap().value(QStringLiteral("startDatetime")),
                 QVariant(1700000000000LL));
        navigator->currentPage()->close(true);
        QCOMPARE(await(std::move(pending)), QVariant(true));
        QTRY_COMPARE(navigator->depth(), 1);
    }

    void pagesGoneWithTheirWindowCompleteWithNothing()
    {
        auto pending = navigator->push(QStringLiteral("/setting"));
        auto panel = navigator->push(RouteGet::lessonDetailPage);
        window.reset();
        QVERIFY(!await(std::move(pending)).isValid());
        QVERIFY(!await(std::move(panel)).isValid());
    }

    void sidePanelOnWideWindowsClosesOnTheScrim()
    {
        navigator->replaceAll(RouteGet::homePage);
        auto pending = navigator->push(RouteGet::lessonDetailPage, {{QStringLiteral("lessonId"), 1}});
        auto *panel = window->findChild<DesktopSidePanel *>();
        QVERIFY(panel);
        QVERIFY(panel->isWide());
        QTRY_COMPARE(panel->findChild<QWidget *>(QStringLiteral("sidePanelFrame"))->geometry(),
                     QRect(1200 - 480, 0, 480, 800));
        QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(100, 400));
        QVERIFY(!await(std::move(pending)).isValid());
        QTRY_VERIFY(!window->findChild<DesktopSidePanel *>());
    }

    void aPressInsideThePageWhileItSlidesInKeepsThePanel()
    {
        navigator->replaceAll(RouteGet::homePage);
        auto pending = navigator->push(RouteGet::lessonDetailPage, {{QStringLiteral("lessonId"), 1}});
        auto *panel = window->findChild<DesktopSidePanel *>();
        QVERIFY(panel);
        // Still right of where it settles: the press reaches the panel outside that place.
        auto *frame = panel->findChild<QWidget *>(QStringLiteral("sidePanelFrame"));
        QVERIFY(frame->x() > 1200 - 480);
        QTest::mousePress(panel->page(), Qt::LeftButton, {}, QPoint(frame->width() - 20, 300));
        QTest::mouseRelease(panel->page(), Qt::LeftButton, {}, QPoint(frame->width() - 20, 300));
        QTest::qWait(DesktopSidePanel::durationMs + 100);
        QVERIFY(window->findChild<DesktopSidePanel *>());
        panel->page()->close();
        await(std::move(pending));
    }

    void closingThePanelGivesTheFocusBack()
    {
        navigator->replaceAll(RouteGet::homePage);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        auto *before = new QPushButton(QStringLiteral("before"), window.get());
        before->show();
        before->setFocus();
        auto pending = navigator->push(RouteGet::lessonDetailPage, {{QStringLiteral("lessonId"), 1}});
        auto *panel = window->findChild<DesktopSidePanel *>();
        // The tutor works in the page.
        panel->page()->setFocusPolicy(Qt::StrongFocus);
        panel->page()->setFocus();
        QCOMPARE(QApplication::focusWidget(), panel->page());
        panel->page()->close();
        await(std::move(pending));
        QCOMPARE(QApplication::focusWidget(), before);

        // With the widget gone, its nearest ancestor left takes the keyboard (here the window
        // itself: no control of it shows a ring), so Escape still reaches the window.
        before->setFocus();
        pending = navigator->push(RouteGet::lessonDetailPage, {{QStringLiteral("lessonId"), 1}});
        delete before;
        panel = window->findChild<DesktopSidePanel *>();
        panel->page()->setFocusPolicy(Qt::StrongFocus);
        panel->page()->setFocus();
        panel->page()->close();
        await(std::move(pending));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(window.get()));
    }

    // One darkening at a time: a sheet over the side panel darkens the window with its own
    // (deeper) scrim in place of the panel's, a sheet over that sheet adds none, and a panel over
    // the panel leaves the window beside it as dark as the panel alone did.
    void laterOverlaysTakeOverTheScrim()
    {
        navigator->replaceAll(RouteGet::homePage);
        auto pending = navigator->push(RouteGet::lessonDetailPage, {{QStringLiteral("lessonId"), 1}});
        auto *panel = window->findChild<DesktopSidePanel *>();
        QTRY_COMPARE(panel->progress(), 1.0);
        const QPoint besidePanel(100, 400);
        const QPoint inPanel(1200 - 6, 800 - 6);
        auto pixel = [this](QPoint at) { return window->grab().toImage().pixelColor(at); };
        const QColor panelScrim = pixel(besidePanel);
        const QColor panelPage = pixel(inPanel);
        QVERIFY(panelScrim.lightness() < window->palette().color(QPalette::Window).lightness());

        auto card = [] {
            auto *widget = new QWidget;
            widget->setFixedSize(200, 100);
            return widget;
        };
        auto *sheet = new ModalSheet(window.get(), card());
        const QColor sheetBeside = pixel(besidePanel);
        QVERIFY(sheetBeside.lightness() < panelScrim.lightness());
        // The sheet's scrim darkens the panel as well: it took over rather than vanished.
        const QColor sheetOverPage = pixel(inPanel);
        QVERIFY(sheetOverPage.lightness() < panelPage.lightness());
        auto *second = new ModalSheet(window.get(), card());
        QCOMPARE(pixel(besidePanel), sheetBeside);
        QCOMPARE(pixel(inPanel), sheetOverPage);
        second->dismiss();
        sheet->dismiss();
        QCOMPARE(pixel(besidePanel), panelScrim);
        QCOMPARE(pixel(inPanel), panelPage);

        // A panel over the panel neither fades the darkening away nor doubles it.
        auto *page = new Page;
        auto over = navigator->pushPageForResult(page);
        const auto panels = window->findChildren<DesktopSidePanel *>();
        QCOMPARE(panels.size(), 2);
        QCOMPARE(pixel(besidePanel), panelScrim);
        QTRY_COMPARE(panels.last()->progress(), 1.0);
        QCOMPARE(pixel(besidePanel), panelScrim);
        page->close();
        await(std::move(over));
        QTRY_COMPARE(window->findChildren<DesktopSidePanel *>().size(), 1);
        QCOMPARE(pixel(besidePanel), panelScrim);
        panel->page()->close();
        await(std::move(pending));
    }

    void sidePanelOnNarrowWindowsFillsIt()
    {
        window->resize(850, 700);
        auto pending = navigator->push(RouteGet::lessonDetailPage);
        auto *panel = window->findChild<DesktopSidePanel *>();
        QVERIFY(!panel->isWide());
        QCOMPARE(panel->panelGeometry(), QRect(0, 0, 850, 700));
        panel->page()->close();
        await(std::move(pending));
    }

    void agreementAcceptStoresOnceAndGoesHome()
    {
        navigator->replaceAll(RouteGet::agreementPage);
        auto *page = qobject_cast<AgreementPage *>(navigator->currentPage());
        QVERIFY(page);
        await(storage->setInt(FramePrefs::firstOpenDate, 123));
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("agreementAgree")), Qt::LeftButton);
        QTRY_COMPARE(navigator->currentRoute(), RouteGet::homePage);
        QCOMPARE(navigator->depth(), 1);
        QVERIFY(storage->getBool(FramePrefs::isAgreePrivacy));
        QVERIFY(await(storage->flushed()));
        QCOMPARE(storage->getInt(FramePrefs::firstOpenDate), 123);
    }

    void agreementLinksOpenTheLegalPages()
    {
        QList<QUrl> opened;
        LinkOpener::setHandlerForTesting([&](const QUrl &url) { opened << url; return true; });
        navigator->replaceAll(RouteGet::agreementPage);
        auto *terms = navigator->currentPage()->findChild<QLabel *>(QStringLiteral("agreementTerms"));
        Q_EMIT terms->linkActivated(QStringLiteral("privacy"));
        // Inside the application, over the agreement with its title; back returns to it.
        QVERIFY(opened.isEmpty());
        auto *web = qobject_cast<WebViewPage *>(navigator->currentPage());
        QVERIFY(web);
        QCOMPARE(web->url(), Constants::getPrivacyAgreement());
        QCOMPARE(navigator->currentPage()->findChild<QLabel *>(QStringLiteral("appBarTitle"))->text(),
                 QStringLiteral("隐私政策"));
        QTest::mouseClick(navigator->currentPage()->findChild<QPushButton *>(QStringLiteral("appBarBack")), Qt::LeftButton);
        QTRY_COMPARE(navigator->currentRoute(), RouteGet::agreementPage);
    }

    // Every Tab stop of the agreement shows where the focus is: the scrolling text's frame,
    // then each link of the text itself, never the text with no link marked.
    void agreementTabStopsShowTheFocus()
    {
        FocusVisibility::install(*qobject_cast<QApplication *>(QCoreApplication::instance()));
        navigator->replaceAll(RouteGet::agreementPage);
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QWidget *page = navigator->currentPage();
        auto *scroll = page->findChild<QScrollArea *>(QStringLiteral("agreementScroll"));
        auto *terms = page->findChild<QLabel *>(QStringLiteral("agreementTerms"));
        terms->setFocus(Qt::OtherFocusReason);
        // The keys are in use, as a Tab press leaves them.
        QTest::keyClick(terms, Qt::Key_Shift);
        scroll->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(scroll->hasFocus());
        QVERIFY(scroll->property("focusVisible").toBool());
        QTest::keyClick(scroll, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), terms);
        QCOMPARE(terms->selectedText(), QStringLiteral("《用户服务协议》"));
        QTest::keyClick(terms, Qt::Key_Tab);
        QCOMPARE(terms->selectedText(), QStringLiteral("《隐私政策》"));
        QTest::keyClick(terms, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("agreementAgree"));
        // Shift+Tab comes back onto the last link.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), terms);
        QCOMPARE(terms->selectedText(), QStringLiteral("《隐私政策》"));
    }

    // After Tab each stop of the agreement, the links in its text too, shows the theme's ring,
    // in both looks (the links' stock mark was a dotted hairline in the text's colour).
    void agreementStopsRingAfterTab_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void agreementStopsRingAfterTab()
    {
        QFETCH(bool, dark);
        FocusVisibility::install(*qobject_cast<QApplication *>(QCoreApplication::instance()));
        AppTheme::apply(*qApp, dark);
        navigator->replaceAll(RouteGet::agreementPage);
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        const TabRingWalk walk = TabRingWalk::run(window.get(), 8);
        AppTheme::apply(*qApp, false);
        QVERIFY2(walk.seen.size() == 5, qPrintable(walk.seen.join(u", ")));
        QVERIFY2(walk.ringless.isEmpty(),
                 qPrintable(walk.ringless.join(u", ") + QStringLiteral(" of ") + walk.seen.join(u", ")));
    }

    // The terms prompt of the sign-in: its two links and both answers each show the theme's
    // ring once Tab reaches them, in both looks.
    void termsPromptStopsRingAfterTab_data() { agreementStopsRingAfterTab_data(); }
    void termsPromptStopsRingAfterTab()
    {
        QFETCH(bool, dark);
        FocusVisibility::install(*qobject_cast<QApplication *>(QCoreApplication::instance()));
        AppTheme::apply(*qApp, dark);
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QCoro::Task<std::optional<bool>> asking = LoginAgreementDialog::ask(window.get());
        QTRY_VERIFY(ModalSheet::current(window.get()));
        auto *agree = ModalSheet::current(window.get())->findChild<QPushButton *>(QStringLiteral("loginAgree"));
        QTRY_VERIFY(agree->isVisible() && agree->width() > 0);
        const TabRingWalk walk = TabRingWalk::run(window.get(), 8, agree);
        ModalSheet::current(window.get())->dismiss();
        await(std::move(asking));
        AppTheme::apply(*qApp, false);
        QVERIFY2(walk.seen.size() == 4, qPrintable(walk.seen.join(u", ")));
        QVERIFY2(walk.ringless.isEmpty(),
                 qPrintable(walk.ringless.join(u", ") + QStringLiteral(" of ") + walk.seen.join(u", ")));
    }

    void splashGoesHomeOrClosesOnHotLaunch()
    {
        navigator->replaceAll(RouteGet::splashPage);
        QTRY_COMPARE(navigator->currentRoute(), RouteGet::homePage);

        auto hot = navigator->push(RouteGet::splashPage, {{QStringLiteral("hotLaunch"), true}});
        QVERIFY(!await(std::move(hot)).isValid());
        QCOMPARE(navigator->currentRoute(), RouteGet::homePage);
    }

    void loadStateLayoutShowsOneViewAtATime()
    {
        auto *content = new QLabel(QStringLiteral("content"));
        LoadStateLayout layout(content);
        layout.setState(LoadState::State_Loading);
        QCOMPARE(layout.currentView()->objectName(), QStringLiteral("loadStateLoading"));
        layout.setState(LoadState::State_Error);
        QCOMPARE(layout.findChild<QLabel *>(QStringLiteral("loadStateErrorText"))->text(),
                 QStringLiteral("加载失败，请重试"));
        layout.setState(LoadState::State_Empty);
        QCOMPARE(layout.findChild<QLabel *>(QStringLiteral("loadStateEmptyText"))->text(),
                 QStringLiteral("暂无数据"));
        layout.setState(LoadState::State_Success);
        QCOMPARE(layout.currentView(), content);

        auto *custom = new QLabel(QStringLiteral("nothing yet"));
        LoadStateLayout withEmpty(new QLabel, custom);
        withEmpty.setState(LoadState::State_Empty);
        QCOMPARE(withEmpty.currentView(), custom);
    }

    // The error and empty pictures are drawn when their view first shows, in the place they
    // held from the start: the body measures the same before and after.
    void loadStateLayoutDrawsAPictureWhenItsViewFirstShows()
    {
        LoadStateLayout layout(new QLabel(QStringLiteral("content")));
        const QSize hint = layout.sizeHint();
        const QSize minimum = layout.minimumSizeHint();
        auto *error = layout.findChild<QLabel *>(QStringLiteral("loadStateErrorPicture"));
        auto *empty = layout.findChild<QLabel *>(QStringLiteral("loadStateEmptyPicture"));
        QVERIFY(error->pixmap().isNull());
        QVERIFY(empty->pixmap().isNull());
        auto drawn = [](const QLabel *picture) {
            const QImage image = picture->pixmap().toImage();
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qAlpha(image.pixel(x, y)) > 0)
                        return true;
            return false;
        };

        layout.setState(LoadState::State_Error);
        QCOMPARE(error->pixmap().deviceIndependentSize(), QSizeF(100, 80));
        QVERIFY(drawn(error));
        QVERIFY(empty->pixmap().isNull());
        layout.setState(LoadState::State_Empty);
        QCOMPARE(empty->pixmap().deviceIndependentSize(), QSizeF(100, 100));
        QVERIFY(drawn(empty));
        QCOMPARE(layout.sizeHint(), hint);
        QCOMPARE(layout.minimumSizeHint(), minimum);
    }

    // The second click of the double click that opened a page stays off it however long the
    // page took to show: the press is judged by its own time, not by when it is handled.
    void theSecondClickOfAnOpeningDoubleClickStaysOffASlowPage()
    {
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto *home = new Page;
        auto *open = new QPushButton(QStringLiteral("open"), home);
        open->setGeometry(0, 0, 400, 300);
        navigator->replaceAllWith(home);
        QPointer<SlowShowingPage> opened;
        connect(open, &QPushButton::clicked, this, [&opened, this] {
            opened = new SlowShowingPage;
            navigator->pushPage(opened);
        });
        QTRY_VERIFY(open->isVisible());
        QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, open->mapTo(window.get(), QPoint(100, 100)));
        QVERIFY(opened);
        QCOMPARE(navigator->currentPage(), opened.data());
        QCOMPARE(opened->presses, 0);
        // The next click is the tutor's own.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, QPoint(100, 100));
        QCOMPARE(opened->presses, 1);
    }

private:
    std::shared_ptr<StorageService> storage;
    std::unique_ptr<QWidget> window;
    QStackedWidget *stack = nullptr;
    Navigator *navigator = nullptr;
};

KESTROVA_TEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
