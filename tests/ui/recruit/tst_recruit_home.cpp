// The recruiting home against the test service: its figures and badge, both layouts, the
// controls and the reload after each screen they open, load failures, the latest load
// deciding, the first-visit offer and the tutorial.
#include "test_registry.h"
#include "core/app/recruit_prefs.h"
#include "core/service/recruit_api_service.h"
#include "recruit_fixture.h"
#include "ui/dialog/app_dialog_card.h"
#include "ui/recruit/recruit_home_logic.h"
#include "ui/recruit/recruit_home_page.h"
#include "ui/recruit/recruit_home_parts.h"
#include "ui/recruit/recruit_tutorial_page.h"

#include <QPushButton>

// Drives a RecruitHomePage pushed on the fixture's navigator and compares what it shows with the
// data seeded in the fixture and the requests its test service counted. A case seeds data, scripts
// replies and sizes the window first, then calls openHome(), which comes back once the first load
// has ended. Loads, layout switches and page changes happen later in the event loop, so their
// results are awaited with the QTRY_ macros. Where something must not happen, the case waits a
// fixed time and then checks that nothing changed. Widgets are found by object name, so those
// names are part of what is tested.
class TestRecruitHome : public QObject {
    Q_OBJECT

    std::unique_ptr<RecruitFixture> fx;
    // The navigator's side destroys the page, not the test. The guarded pointer turns null then,
    // which cleanup() and the offer case rely on.
    QPointer<RecruitHomePage> home;

    // Gives the four figures different values: 2 published, 5 leads, 3 pending and 1 enrolled. A
    // count shown under the wrong label therefore fails.
    void seedTheFigures()
    {
        for (int status : {1, 1, 0, 2, 3})
            fx->recruit->addActivity({{QStringLiteral("title"), QStringLiteral("活动")}, {QStringLiteral("status"), status}});
        // Pending is 3 here: the 0 and both 4s. Statuses 2 and 5 do not count as pending, as
        // noPendingLeadNoBadge() shows.
        for (int status : {0, 4, 4, 2, 5})
            fx->recruit->addLead({{QStringLiteral("name"), QStringLiteral("家长")}, {QStringLiteral("status"), status}});
    }
    // Opens the home; the offer already made unless asked for.
    void openHome(bool offer = false)
    {
        // Stored and awaited before the page exists, so the page cannot meet an older value. By
        // default this stores true, and no offer comes up over the controls a case wants to click.
        TestEnv::await(fx->f->storage->setBool(RecruitPrefs::tutorialPromptShown, !offer));
        home = new RecruitHomePage;
        fx->navigator->pushPage(home);
        // A failed load must end the loading state as well: loadFailures() passes through here
        // with its error reply.
        QTRY_VERIFY(!home->logic()->isLoading());
    }
    // A missing label gives an empty string, so the comparison with a number fails instead of the
    // run crashing on a null pointer.
    QString figure(const char *name) const
    {
        auto *label = home->findChild<QLabel *>(QLatin1String(name));
        return label ? label->text() : QString();
    }
    // Null when no descendant has both this name and the type T. Cases use that as a check of its
    // own, for the error box and for the entries that belong to one layout.
    template <class T = QWidget>
    T *find(const char *name) const
    {
        return home->findChild<T *>(QLatin1String(name));
    }
    // The next widget Tab stops at.
    static QWidget *nextStop(QWidget *from)
    {
        // The focus chain is a ring. The walk passes over hidden widgets and those without the Tab
        // bit in their policy, and gives back the starting widget when nothing else qualifies.
        QWidget *next = from->nextInFocusChain();
        while (next != from && !((next->focusPolicy() & Qt::TabFocus) && next->isVisible()))
            next = next->nextInFocusChain();
        return next;
    }
    // Counts requests for the activity list from any screen, not just the home. Cases take the
    // number before an action and compare the difference.
    int listLoads() const { return fx->f->service->countOf(RecruitApiService::activityListPath); }

private Q_SLOTS:
    void init() { fx = std::make_unique<RecruitFixture>(); }
    void cleanup()
    {
        // Destroying the fixture must take the page along; the check after it fails when a page
        // outlives the window it was shown in.
        fx.reset();
        QVERIFY(!home);
    }

    void figuresAndBadgeCountWhatTheServerHas()
    {
        seedTheFigures();
        openHome();
        QCOMPARE(figure("recruit_figure_published"), QStringLiteral("2"));
        QCOMPARE(figure("recruit_figure_leads"), QStringLiteral("5"));
        QCOMPARE(figure("recruit_figure_pending"), QStringLiteral("3"));
        QCOMPARE(figure("recruit_figure_enrolled"), QStringLiteral("1"));
        // The badge repeats the pending figure, 3, in its own wording.
        QCOMPARE(find<RecruitToolCard>("recruit_lead_entry")->badge(), QStringLiteral("3 待跟进"));
        // Both lists were asked for, the leads of every activity.
        QCOMPARE(fx->f->service->countOf(RecruitApiService::leadListPath), 1);
        QVERIFY(fx->f->service->requestsTo(RecruitApiService::leadListPath).first().query.isEmpty());
        QVERIFY(!find("recruitHomeError"));
    }

    // There are leads, but none is pending. The figure then reads 0, while the badge is empty
    // rather than showing a zero.
    void noPendingLeadNoBadge()
    {
        fx->recruit->addLead({{QStringLiteral("status"), 2}});
        fx->recruit->addLead({{QStringLiteral("status"), 5}});
        openHome();
        QCOMPARE(find<RecruitToolCard>("recruit_lead_entry")->badge(), QString());
        QCOMPARE(figure("recruit_figure_pending"), QStringLiteral("0"));
    }

    // 900 is the smallest width with the wide layout. The rows sit on either side of that line, so
    // a comparison off by one fails one of them.
    void layouts_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("900") << 900 << true;
        QTest::newRow("899") << 899 << false;
    }
    void layouts()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        // Sized before the page is made, so the case checks the layout a page opens with; the
        // switch of an open page comes at the end.
        fx->window->resize(width, 700);
        openHome();
        QTRY_COMPARE(home->width(), width);
        QTRY_COMPARE(home->isWideLayout(), wide);
        QTRY_COMPARE(find("recruit_home_wide_layout") != nullptr, wide);
        // findChild() finds hidden widgets too, so the entries of the other layout must be gone,
        // not just hidden.
        QCOMPARE(find("recruit_create_activity_entry") != nullptr, !wide);
        auto *mainCard = find("recruitHomeMainCard");
        auto *profile = find("recruit_profile_entry");
        if (wide) {
            // One row: the main card beside the two tool cards.
            QCOMPARE(mainCard->height(), 220);
            // Both corners are mapped to the page, because x() and y() count from each widget's
            // own parent and could not be compared between containers.
            QVERIFY(profile->mapTo(home, QPoint()).x() > mainCard->mapTo(home, QPoint()).x() + mainCard->width());
        } else {
            QVERIFY(profile->mapTo(home, QPoint()).y() > mainCard->mapTo(home, QPoint()).y() + mainCard->height());
        }
        // Tab goes along the layout.
        QWidget *list = find("recruit_activity_list_entry");
        // The wide layout has no create entry, so Tab goes from the list straight to the profile.
        // The narrow one puts the create entry between them.
        QWidget *afterList = wide ? profile : find("recruit_create_activity_entry");
        QCOMPARE(nextStop(list), afterList);
        QCOMPARE(nextStop(profile), find("recruit_lead_entry"));
        // Resizing across the line switches the layout.
        fx->window->resize(wide ? 700 : 1100, 700);
        QTRY_COMPARE(home->isWideLayout(), !wide);
        // The expected value is wide, not its opposite: a row that began wide is narrow by now and
        // has the create entry.
        QTRY_COMPARE(find("recruit_create_activity_entry") != nullptr, wide);
    }

    void everyControlOpensItsScreenAndComingBackReloads_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("width");
        // The activities the opened screen loads itself.
        QTest::addColumn<int>("ownLoads");
        // The leads it loads itself.
        QTest::addColumn<int>("ownLeadLoads");
        // The own loads keep the requests of the opened screen apart from the reload of the home,
        // since the service counts both under the same path.
        QTest::newRow("add action") << "recruit_add_activity_action" << "创建招生活动" << 1000 << 0 << 0;
        QTest::newRow("activity list") << "recruit_activity_list_entry" << "招生活动" << 1000 << 1 << 0;
        // Needs the narrow window, as the wide layout does not have this entry.
        QTest::newRow("create activity") << "recruit_create_activity_entry" << "创建招生活动" << 700 << 0 << 0;
        QTest::newRow("profile") << "recruit_profile_entry" << "老师公开主页" << 1000 << 0 << 0;
        QTest::newRow("leads") << "recruit_lead_entry" << "招生线索" << 1000 << 0 << 1;
        // An empty title stands for the tutorial, which is recognised by its page type instead of
        // a title.
        QTest::newRow("tutorial") << "recruit_tutorial_entry" << "" << 1000 << 0 << 0;
    }
    void everyControlOpensItsScreenAndComingBackReloads()
    {
        QFETCH(QString, control);
        QFETCH(QString, title);
        QFETCH(int, width);
        QFETCH(int, ownLoads);
        QFETCH(int, ownLeadLoads);
        fx->window->resize(width, 760);
        openHome();
        QTRY_VERIFY(home->findChild<QWidget *>(control));
        const int loads = listLoads();
        recruitClick(home->findChild<QWidget *>(control));
        QTRY_VERIFY(fx->navigator->currentPage() != home);
        if (title.isEmpty())
            QVERIFY(qobject_cast<RecruitTutorialPage *>(fx->navigator->currentPage()));
        else
            QCOMPARE(fx->placeholderTitle(), title);
        // The opened screen's own request has to be counted before the screen closes. For the
        // activity list the count goes from 1 to 2 here, and the home's reload makes it 3.
        QTRY_COMPARE(listLoads(), loads + ownLoads);
        // A lead added meanwhile shows once the home is back.
        fx->recruit->addLead({{QStringLiteral("status"), 0}});
        fx->navigator->currentPage()->close();
        QTRY_COMPARE(listLoads(), loads + ownLoads + 1);
        // The count of activity loads serves as the base for the leads too, because a load of the
        // home asks for both lists once. For the leads row that is 1 + 1 + 1 = 3.
        QTRY_COMPARE(fx->f->service->countOf(RecruitApiService::leadListPath), loads + ownLeadLoads + 1);
        QTRY_COMPARE(figure("recruit_figure_leads"), QStringLiteral("1"));
    }

    void refreshButtonAndF5LoadAgain()
    {
        openHome();
        const int loads = listLoads();
        recruitClick(find("recruit_refresh_action"));
        QTRY_COMPARE(listLoads(), loads + 1);
        QTRY_VERIFY(!home->logic()->isLoading());
        QTRY_VERIFY(!home->logic()->isLoading());
        // Qt matches window and widget shortcuts only in the active window, so the window is
        // activated before the key is sent to it.
        fx->window->activateWindow();
        QTest::keyClick(fx->window.get(), Qt::Key_F5);
        QTRY_COMPARE(listLoads(), loads + 2);
        // Not while another page covers it.
        QTRY_VERIFY(!home->logic()->isLoading());
        recruitClick(find("recruit_profile_entry"));
        QTRY_VERIFY(fx->navigator->currentPage() != home);
        QTest::keyClick(fx->window.get(), Qt::Key_F5);
        // A request that must not come cannot be waited for, so the case gives it 100 ms to
        // appear.
        QTest::qWait(100);
        QCOMPARE(listLoads(), loads + 2);
    }

    // One row fails with a message from the server, which is shown as it is. The other reply is a
    // success by HTTP status and code and fails only when its content is read.
    void loadFailures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<TestService::Reply>("reply");
        QTest::addColumn<QString>("shown");
        QTest::newRow("server message") << RecruitApiService::leadListPath
                                        << TestService::failure(500, QStringLiteral("线索服务维护中")) << "线索服务维护中";
        // A failure that is no server call's (a time no date can hold) has the screen's text.
        QTest::newRow("no message") << RecruitApiService::activityListPath
                                    << TestService::raw(200, R"({"code":0,"data":[{"activity":{"createDate":9e15}}]})")
                                    << "加载失败，请稍后重试";
    }
    void loadFailures()
    {
        QFETCH(QString, path);
        QFETCH(TestService::Reply, reply);
        QFETCH(QString, shown);
        seedTheFigures();
        // The scripted reply serves one request. The first load fails on it, and the retry below
        // gets the seeded data.
        fx->f->service->script(path, reply);
        openHome();
        QTRY_VERIFY(find("recruitHomeError"));
        QCOMPARE(find<QLabel>("recruitHomeErrorText")->text(), shown);
        // Nothing replaced: the figures of the first load stay at 0, the rest stays usable.
        QCOMPARE(figure("recruit_figure_published"), QStringLiteral("0"));
        QCOMPARE(figure("recruit_figure_leads"), QStringLiteral("0"));
        QVERIFY(find<QPushButton>("recruit_activity_list_entry")->isEnabled());
        recruitClick(find("recruitHomeRetry"));
        QTRY_COMPARE(figure("recruit_figure_leads"), QStringLiteral("5"));
        QVERIFY(!find("recruitHomeError"));
    }

    void theLatestLoadDecides()
    {
        seedTheFigures();
        openHome();
        // An older load held at the server, a newer one answered: the older one finishing last
        // changes nothing.
        TestService::Reply held = TestService::envelope(QJsonArray());
        // The held reply has an empty list, so if the older load won, the leads would drop from 5
        // to 0.
        held.hold = true;
        fx->f->service->script(RecruitApiService::leadListPath, held);
        home->reload();
        // The first reload must have taken the scripted reply before the second one starts;
        // otherwise the newer load could be the one that is held.
        QTRY_COMPARE(fx->f->service->heldCount(), 1);
        home->reload();
        // Loading ends with the newer load, although the older one is still waiting at the server.
        QTRY_VERIFY(!home->logic()->isLoading());
        QCOMPARE(figure("recruit_figure_leads"), QStringLiteral("5"));
        fx->f->service->releaseHeld();
        // Time for the released answer to arrive and do its damage, if it were still taken.
        QTest::qWait(200);
        QCOMPARE(figure("recruit_figure_leads"), QStringLiteral("5"));
        QVERIFY(!home->logic()->isLoading());
    }

    // The empty name stands for a click beside the card, which has no button to name.
    void theOfferIsMadeOnceAfterTheFirstFrame_data()
    {
        QTest::addColumn<QString>("closing");
        QTest::newRow("cancel") << "recruit_tutorial_prompt_cancel";
        QTest::newRow("outside") << "";
        QTest::newRow("watch") << "recruit_tutorial_prompt_watch";
    }
    void theOfferIsMadeOnceAfterTheFirstFrame()
    {
        QFETCH(QString, closing);
        openHome(/*offer=*/true);
        QTRY_VERIFY(fx->sheet());
        // In the one question card.
        QVERIFY(qobject_cast<AppDialogCard *>(fx->sheet()->findChild<QWidget *>(QStringLiteral("recruit_tutorial_prompt"))));
        if (closing.isEmpty())
            QTest::mouseClick(fx->sheet(), Qt::LeftButton, {}, QPoint(4, 4));
        else
            recruitClick(fx->sheet()->findChild<QPushButton *>(closing));
        QTRY_VERIFY(!fx->sheet());
        // The flag is stored whichever way the offer was closed, not just after one of the
        // buttons.
        QTRY_VERIFY(fx->f->storage->getBool(RecruitPrefs::tutorialPromptShown));
        const bool watched = closing.endsWith(QLatin1String("watch"));
        QTRY_COMPARE(qobject_cast<RecruitTutorialPage *>(fx->navigator->currentPage()) != nullptr, watched);
        if (watched) {
            const int loads = listLoads();
            fx->navigator->currentPage()->close();
            QTRY_COMPARE(listLoads(), loads + 1);
        }
        // The next visit offers nothing.
        fx->navigator->currentPage()->close();
        // The first page has to be gone before the pointer is used for the second, or cleanup()
        // would watch just one of them.
        QTRY_VERIFY(!home);
        // Made by hand, because openHome() would write the flag itself and hide whether the page
        // had stored it.
        home = new RecruitHomePage;
        fx->navigator->pushPage(home);
        QTRY_VERIFY(!home->logic()->isLoading());
        QTest::qWait(100);
        QVERIFY(!fx->sheet());
    }

    void noStoreNoOffer()
    {
        // Removed before the page is made. openHome() is not used here, since it marks the offer
        // as made and the missing sheet would prove nothing.
        ServiceLocator::instance().remove<StorageService>();
        home = new RecruitHomePage;
        fx->navigator->pushPage(home);
        QTRY_VERIFY(!home->logic()->isLoading());
        QTest::qWait(100);
        QVERIFY(!fx->sheet());
    }

    void tutorialShowsTheStepsInBothLayouts()
    {
        auto *tutorial = new RecruitTutorialPage;
        fx->navigator->pushPage(tutorial);
        QTRY_VERIFY(tutorial->isWideLayout());
        QStringList titles;
        for (QLabel *label : tutorial->findChildren<QLabel *>(QStringLiteral("recruitTutorialStepTitle")))
            titles << label->text();
        // findChildren() follows the order of the widget tree, so this checks the order of the
        // steps as well as their texts.
        QCOMPARE(titles, (QStringList{QStringLiteral("完善老师公开主页"), QStringLiteral("创建并发布活动"),
                                      QStringLiteral("保存并分享活动海报"), QStringLiteral("持续跟进招生线索")}));
        // Two cards a row, equally high.
        auto *first = tutorial->findChild<QWidget *>(QStringLiteral("recruitTutorialStep1"));
        auto *second = tutorial->findChild<QWidget *>(QStringLiteral("recruitTutorialStep2"));
        QTRY_COMPARE(first->y(), second->y());
        QCOMPARE(first->height(), second->height());
        fx->window->resize(700, 700);
        QTRY_VERIFY(!tutorial->isWideLayout());
        // Looked up again after the switch, because pointers to the cards of the wide layout may
        // no longer be valid.
        first = tutorial->findChild<QWidget *>(QStringLiteral("recruitTutorialStep1"));
        second = tutorial->findChild<QWidget *>(QStringLiteral("recruitTutorialStep2"));
        QTRY_VERIFY(second->y() > first->y() + first->height());
        QVERIFY(tutorial->findChild<QWidget *>(QStringLiteral("recruitTutorialNotice")));
        tutorial->close();
    }
};

// A Q_OBJECT class defined in a .cpp file needs its moc output included after the class.
KESTROVA_TEST_MAIN(TestRecruitHome)
#include "tst_recruit_home.moc"
