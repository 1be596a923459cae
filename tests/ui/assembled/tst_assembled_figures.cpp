#include "test_registry.h"
#include "test_env.h"
#include "assembled_app.h"
#include "core/app/flavor.h"
#include "core/eventbus/figure_events.h"
#include "core/http/pending_replies.h"
#include "core/l10n/app_localizations.h"
#include "ui/member/add_member_page.h"
#include "ui/mine/mine_stat_tiles.h"
#include "ui/mine/new_mine_page.h"
#include "ui/widgets/side_drawer.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// The figures of 我的 and of the timetable drawer on the real window follow the practice's
// changes as they are made, without a restart, and say "--" when they cannot be read again;
// changes made while neither is on screen read them once, when one is shown again.
class TestAssembledFigures : public QObject {
    Q_OBJECT

    std::unique_ptr<AssembledApp> app;

    static QString money(const QString &amount)
    {
        return (Flavor::isGlobal() ? u"US$"_s : u"¥"_s) + amount;
    }

    // The month's income follows the students' payments, as the local service counts it.
    void countPayments()
    {
        QJsonArray payments;
        for (const FakeMemberApi::Payment &payment : app->members->payments())
            payments.append(QJsonObject{
                {u"time"_s, QDateTime::fromString(payment.createDate, u"yyyy-MM-dd HH:mm:ss"_s).toMSecsSinceEpoch()},
                {u"lessonHour"_s, payment.lessonHour.value_or(0)},
                {u"price"_s, payment.price.value_or(0)}});
        app->practice->data().payments = payments;
    }

    // The three figures of 我的, as its tab shows them.
    QStringList mineFigures()
    {
        app->openTab(AssembledApp::mine);
        auto *page = app->window->findChild<NewMinePage *>();
        if (!page || !page->isVisible())
            return {};
        QStringList figures;
        for (int i = 0; i < MineStatTiles::tileCount; ++i)
            figures << page->statTiles()->figure(i);
        return figures;
    }

    // Whether each of 我的's figures shows and is said as being updated.
    QList<bool> mineUpdating()
    {
        app->openTab(AssembledApp::mine);
        auto *page = app->window->findChild<NewMinePage *>();
        QList<bool> marked;
        for (int i = 0; page && i < MineStatTiles::tileCount; ++i) {
            MineStatTiles *tiles = page->statTiles();
            const bool said = tiles->tile(i)->accessibleDescription() == L()->figureBeingUpdated(tiles->figure(i));
            marked << (tiles->updating(i) && said);
        }
        return marked;
    }

    // The drawer's line under the tutor's name, opened from the timetable and closed again.
    QString drawerSubtitle()
    {
        app->openTab(AssembledApp::timetable);
        QWidget *menu = nullptr;
        const auto menuShown = [&] {
            return (menu = app->window->findChild<QWidget *>(u"lessonTableMenu"_s)) && menu->isVisible();
        };
        if (!QTest::qWaitFor(menuShown, TestEnv::stateWaitMs))
            return {};
        app->clickThroughWindow(menu);
        SideDrawer *drawer = nullptr;
        const auto drawerOpen = [&] { return (drawer = SideDrawer::current(app->window.get())) != nullptr; };
        if (!QTest::qWaitFor(drawerOpen, TestEnv::stateWaitMs))
            return {};
        const QString text = drawer->findChild<QLabel *>(u"drawerSubtitle"_s)->text();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : drawer, Qt::Key_Escape);
        if (!QTest::qWaitFor([&] { return !SideDrawer::current(app->window.get()); }, TestEnv::stateWaitMs))
            return {};
        return text;
    }

    // Renews or refunds ten hours for ¥2000 from the student's card in the students tab.
    void changeHours(const QString &id, bool refund)
    {
        app->openTab(AssembledApp::students);
        QTRY_VERIFY(app->card(id).isValid());
        Page *list = app->top();
        MemberListView *view = app->studentList();
        view->scrollTo(app->card(id));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          MemberCardDelegate::renewRect(view->visualRect(app->card(id))).center());
        app->saveHourChange(list, refund);
        QTRY_VERIFY(app->takesInput());
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<AssembledApp>();
        app->members->addStudent({u"1"_s, u"王小明"_s, 0xFF4CAF50, 20, 6});
        connect(&app->service, &TestService::requestAnswered, this, [this](const QString &path) {
            if (path == u"paymentRecord/submit"_s)
                countPayments();
        });
    }
    void cleanup() { app.reset(); }

    void theFiguresFollowAnAddedStudentARenewalAndAFailedRead()
    {
        if (Flavor::isGlobal())
            QSKIP("the drawer's line checked is the simplified-Chinese one");
        app->start();
        QTRY_COMPARE(mineFigures(), (QStringList{u"1"_s, u"0"_s, money(u"0"_s)}));
        QTRY_COMPARE(drawerSubtitle(), u"个人教师 · 1 学员"_s);

        // A student added in the students tab.
        app->openTab(AssembledApp::students);
        QTRY_VERIFY(app->card(u"1"_s).isValid());
        app->clickThroughWindow(app->onTop(u"memberAddButton"_s));
        QTRY_VERIFY(qobject_cast<AddMemberPage *>(app->top()));
        AssembledApp::type(app->onTop<QLineEdit>(u"addMemberName"_s), u"李雷"_s);
        app->clickThroughWindow(app->onTop(u"addMemberSave"_s));
        QTRY_COMPARE(app->lastToast(), L()->memberAddSuccess());
        QTRY_VERIFY(app->takesInput());
        QTRY_COMPARE(mineFigures().value(0), u"2"_s);
        QTRY_COMPARE(drawerSubtitle(), u"个人教师 · 2 学员"_s);

        // Ten hours renewed for ¥2000: the month's income.
        const int countsRead = app->service.countOf(u"member/getMembersV2"_s);
        changeHours(u"1"_s, false);
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE(app->members->student(u"1"_s)->total, 30.0);
        QTRY_COMPARE(mineFigures(), (QStringList{u"2"_s, u"0"_s, money(u"2000"_s)}));
        QTRY_COMPARE(drawerSubtitle(), u"个人教师 · 2 学员"_s);
        QVERIFY(app->service.countOf(u"member/getMembersV2"_s) > countsRead);

        // The service cannot give the figures now: a refund leaves them unknown, not as they were.
        const auto down = [](const TestService::Request &) { return TestService::raw(500, "down"); };
        app->service.on(u"member/getMembersV2"_s, down, u"POST"_s);
        app->service.on(u"statistics/getStatisticsDataV3"_s, down, u"POST"_s);
        changeHours(u"1"_s, true);
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE(app->members->student(u"1"_s)->total, 20.0);
        QTRY_COMPARE(mineFigures(), (QStringList{u"--"_s, u"--"_s, u"--"_s}));
        QTRY_COMPARE(drawerSubtitle(), u"个人教师 · -- 学员"_s);
    }

    // A renewal made while neither figure shows has them read when 我的 is shown: until the
    // answers come it shows the figures it had, marked as being updated, and so does the
    // drawer opened meanwhile; the answers show plainly, failed reads as "--".
    void aFigureReadAgainSaysSoUntilItsAnswer_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("answered") << false;
        QTest::newRow("failed") << true;
    }
    void aFigureReadAgainSaysSoUntilItsAnswer()
    {
        QFETCH(bool, fails);
        app->start();
        QTRY_COMPARE(mineFigures(), (QStringList{u"1"_s, u"0"_s, money(u"0"_s)}));
        QTRY_COMPARE(mineUpdating(), (QList<bool>{false, false, false}));
        changeHours(u"1"_s, false);
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE(app->members->student(u"1"_s)->total, 30.0);
        QTRY_VERIFY(!PendingReplies::anyRunning());
        for (const QString &path : {u"member/getMembersV2"_s, u"statistics/getStatisticsDataV3"_s}) {
            TestService::Reply held = fails ? TestService::raw(502, "<html>bad gateway</html>") : TestService::Reply{};
            held.hold = true;
            fails ? app->service.script(path, held) : app->service.answerLate(path, held);
        }

        QCOMPARE(mineUpdating(), (QList<bool>{true, true, true}));
        QTRY_COMPARE(app->service.heldCount(), 2);
        QCOMPARE(mineFigures(), (QStringList{u"1"_s, u"0"_s, money(u"0"_s)}));
        QCOMPARE(mineUpdating(), (QList<bool>{true, true, true}));
        QCOMPARE(drawerSubtitle(), L()->drawerSubtitleUpdating(1));

        app->service.releaseHeld();
        const QStringList answered = fails ? QStringList{u"--"_s, u"--"_s, u"--"_s}
                                           : QStringList{u"1"_s, u"0"_s, money(u"2000"_s)};
        QTRY_COMPARE(mineFigures(), answered);
        QTRY_VERIFY(!PendingReplies::anyRunning());
        QCOMPARE(mineFigures(), answered);
        QCOMPARE(mineUpdating(), (QList<bool>{false, false, false}));
        QCOMPARE(drawerSubtitle(), fails ? L()->drawerSubtitleCountUnknown() : L()->drawerSubtitle(1));
    }

    // Ten renewals at a tutor's pace, each saved and its quiet time passed before the next,
    // from the student's page over the students tab: 我的 is under another tab and the drawer
    // closed, so the figures are read once, when 我的 is shown again, with all ten in them.
    void renewalsWhileNoFigureShowsReadThemOnceBackOnMine()
    {
        const QString studentsPath = u"member/getMembersV2"_s;
        const QString monthPath = u"statistics/getStatisticsDataV3"_s;
        app->start();
        QTRY_COMPARE(mineFigures(), (QStringList{u"1"_s, u"0"_s, money(u"0"_s)}));
        QTRY_VERIFY(!PendingReplies::anyRunning());
        app->openTab(AssembledApp::students);
        app->openStudent(u"1"_s);
        QPointer<Page> detail = app->top();
        app->service.clearLog();
        FigureEvents quiet;
        quiet.start();
        for (int i = 1; i <= 10; ++i) {
            QSignalSpy quietAgain(&quiet, &FigureEvents::rereadRequested);
            app->clickThroughWindow(app->onTop(u"memberDetailRenew"_s));
            app->saveHourChange(detail, false);
            if (QTest::currentTestFailed())
                return;
            QTRY_COMPARE(app->members->student(u"1"_s)->total, 20.0 + 10 * i);
            QTRY_VERIFY(quietAgain.count() > 0);
            QTRY_VERIFY(app->takesInput());
        }
        QTRY_VERIFY(!PendingReplies::anyRunning());
        QCOMPARE(app->service.countOf(monthPath), 0);
        const int studentListReads = app->service.countOf(studentsPath);

        QTest::keyClick(detail, Qt::Key_Escape);
        QTRY_VERIFY(!detail);
        QTRY_COMPARE(mineFigures(), (QStringList{u"1"_s, u"0"_s, money(u"20000"_s)}));
        QTRY_VERIFY(!PendingReplies::anyRunning());
        QCOMPARE(app->service.countOf(monthPath), 1);
        QCOMPARE(app->service.countOf(studentsPath), studentListReads + 1);
    }
};

KESTROVA_TEST_MAIN(TestAssembledFigures)
#include "tst_assembled_figures.moc"
