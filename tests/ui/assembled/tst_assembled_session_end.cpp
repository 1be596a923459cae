#include "test_registry.h"
#include "assembled_app.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/eventbus/events.h"
#include "core/http/page_request.h"
#include "core/l10n/app_localizations.h"
#include "core/service/storage_service.h"
#include "ui/member/add_member_page.h"
#include "ui/recruit/recruit_lead_card.h"
#include "ui/recruit/recruit_lead_list_page.h"
#include "ui/statistics/base_statistics_view_logic.h"
#include "ui/statistics/statistics_period_view.h"
#include "ui/statistics/statistics_widget.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

// A session that ends under a screen (code 10020) on the real window: one sign-in reminder,
// the sign-in page above whatever is open, what was typed kept, and the screen loading again
// by itself once signed in.
class TestAssembledSessionEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { app = std::make_unique<AssembledApp>(); }
    void cleanup() { app.reset(); }

    void theStatisticsTab()
    {
        app->start();
        app->service.script(BaseStatisticsViewLogic::statisticsPath, ended());
        app->openTab(AssembledApp::statistics);
        goToSignIn();
        QVERIFY(!QTest::currentTestFailed());
        StatisticsWidget *tab = app->window->findChild<StatisticsWidget *>();
        QVERIFY(tab->showsSignInPrompt());
        signInAgain();
        QTRY_VERIFY(!tab->showsSignInPrompt());
        QTRY_COMPARE(tab->view(tab->currentIndex())->logic()->loadState(), LoadState::State_Success);
        QCOMPARE(reminders(), 0);
    }

    void addingAStudent()
    {
        app->start();
        app->openTab(AssembledApp::students);
        QTRY_VERIFY(app->onTop(u"memberAddButton"_s));
        QTest::mouseClick(app->onTop(u"memberAddButton"_s), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<AddMemberPage *>(app->top()));
        AssembledApp::type(app->onTop<QLineEdit>(u"addMemberName"_s), u"李雷"_s);
        app->service.script(u"member/addMemberV2"_s, ended());
        app->clickThroughWindow(app->onTop(u"addMemberSave"_s));
        goToSignIn();
        QVERIFY(!QTest::currentTestFailed());
        signInAgain();
        QTRY_VERIFY(qobject_cast<AddMemberPage *>(app->top()));
        QCOMPARE(app->onTop<QLineEdit>(u"addMemberName"_s)->text(), u"李雷"_s);
        // The same form saves once signed in.
        app->clickThroughWindow(app->onTop(u"addMemberSave"_s));
        QTRY_VERIFY(!qobject_cast<AddMemberPage *>(app->top()));
        QCOMPARE(app->members->students().size(), 1);
        QCOMPARE(reminders(), 0);
    }

    // Converting a lead opens the same form; it keeps what was typed too.
    void convertingALead()
    {
        app->recruit->addLead(QJsonObject{{u"name"_s, u"王小雨"_s}, {u"status"_s, 4}, {u"phone"_s, u"13800001111"_s}});
        app->start();
        RecruitLeadListPage *leads = pushLeads();
        QTRY_VERIFY(shownCard(leads));
        QTRY_VERIFY(app->takesInput());
        app->clickThroughWindow(shownCard(leads)->findChild<QWidget *>(u"recruitLeadConvert"_s));
        QTRY_VERIFY(qobject_cast<AddMemberPage *>(app->top()));
        QTRY_VERIFY(app->takesInput());
        AssembledApp::type(app->onTop<QLineEdit>(u"addMemberName"_s), u"同学"_s);
        const QString typed = app->onTop<QLineEdit>(u"addMemberName"_s)->text();
        QVERIFY(typed.contains(u"同学"_s));
        app->service.script(u"member/addMemberV2"_s, ended());
        app->clickThroughWindow(app->onTop(u"addMemberSave"_s));
        goToSignIn();
        QVERIFY(!QTest::currentTestFailed());
        signInAgain();
        QTRY_VERIFY(qobject_cast<AddMemberPage *>(app->top()));
        QCOMPARE(app->onTop<QLineEdit>(u"addMemberName"_s)->text(), typed);
        QCOMPARE(app->service.countOf(u"recruit/lead/convert"_s), 0);
        QCOMPARE(reminders(), 0);
    }

    // The follow-up sheet: the sign-in opens above it, the note stays (also when the sheet is
    // closed and opened again), and the leads behind it load again by themselves.
    void theLeadFollowUpSheet()
    {
        app->recruit->addLead(QJsonObject{{u"name"_s, u"王小雨"_s}, {u"status"_s, 1}, {u"phone"_s, u"13800001111"_s}});
        app->start();
        RecruitLeadListPage *leads = pushLeads();
        QTRY_VERIFY(shownCard(leads));
        QTRY_VERIFY(app->takesInput());
        openFollowUp(leads);
        AssembledApp::type(note(), u"已电话沟通"_s);
        app->service.script(u"recruit/lead/follow/add"_s, ended());
        QTest::mouseClick(ModalSheet::current(app->window.get())->findChild<QPushButton *>(u"recruitFollowSave"_s), Qt::LeftButton);
        QTRY_COMPARE(app->service.countOf(u"recruit/lead/follow/add"_s), 1);
        goToSignIn();
        QVERIFY(!QTest::currentTestFailed());
        const int listLoads = app->service.countOf(u"recruit/lead/list"_s);
        signInAgain();
        QTRY_VERIFY(note());
        QCOMPARE(note()->toPlainText(), u"已电话沟通"_s);
        QTRY_VERIFY(app->service.countOf(u"recruit/lead/list"_s) > listLoads);
        ModalSheet::current(app->window.get())->dismiss();
        QTRY_VERIFY(!ModalSheet::current(app->window.get()));
        openFollowUp(leads);
        QCOMPARE(note()->toPlainText(), u"已电话沟通"_s);
        QCOMPARE(reminders(), 0);
    }

    // A list that failed for an ended session loads again after the sign-in, no 重新加载 needed.
    void theLeadsLoadAgainAfterSigningIn()
    {
        app->recruit->addLead(QJsonObject{{u"name"_s, u"王小雨"_s}, {u"status"_s, 1}, {u"phone"_s, u"13800001111"_s}});
        app->start();
        app->service.script(u"recruit/lead/list"_s, ended());
        RecruitLeadListPage *leads = pushLeads();
        goToSignIn();
        QVERIFY(!QTest::currentTestFailed());
        signInAgain();
        QTRY_VERIFY(shownCard(leads));
        QCOMPARE(reminders(), 0);
    }

private:
    static TestService::Reply ended() { return TestService::failure(10020, u"登录已失效，请重新登录"_s); }

    // The reminders showing: dialogs whose confirming button says 去登录.
    int reminders() const
    {
        int shown = 0;
        for (QPushButton *button : app->window->findChildren<QPushButton *>(u"appDialogConfirm"_s))
            shown += button->isVisible() && button->text() == L()->loginGoLogin();
        return shown;
    }

    // Exactly one reminder comes; its 去登录 opens the sign-in page where it takes the clicks,
    // above any sheet.
    void goToSignIn()
    {
        QTRY_COMPARE(reminders(), 1);
        QTest::qWait(200);
        QCOMPARE(reminders(), 1);
        QPushButton *go = nullptr;
        for (QPushButton *button : app->window->findChildren<QPushButton *>(u"appDialogConfirm"_s))
            if (button->isVisible() && button->text() == L()->loginGoLogin())
                go = button;
        QTest::mouseClick(go, Qt::LeftButton);
        QTRY_COMPARE(app->top()->property("routeName").toString(), u"/NewLoginPage"_s);
        QTRY_VERIFY(app->takesInput());
    }

    // What the sign-in page does on success: a new session stored, "onLogin", the page closed.
    void signInAgain()
    {
        const QString token = app->devices->addSession(u"书房电脑"_s, u"linux"_s, 0);
        QVERIFY(TestEnv::await(locate<StorageService>()->setString(FramePrefs::userToken, token)));
        EventBus::bus().emit(Events::onLogin, QVariant::fromValue(UserStatusEvent{}));
        app->top()->close(true);
        QTRY_VERIFY(app->top()->property("routeName").toString() != u"/NewLoginPage"_s);
        // The reminder's flow has ended (and another reminder may come).
        QTRY_VERIFY(!PageRequest::isLoginDialogShowing());
    }

    RecruitLeadListPage *pushLeads()
    {
        auto *leads = new RecruitLeadListPage({}, {});
        app->navigator->pushPage(leads);
        return leads;
    }
    static RecruitLeadCard *shownCard(QWidget *page)
    {
        for (RecruitLeadCard *card : page->findChildren<RecruitLeadCard *>())
            if (card->isVisible())
                return card;
        return nullptr;
    }
    // The card's 跟进记录 (the lines of cards are laid out again as the page settles).
    void openFollowUp(QWidget *leads)
    {
        QTRY_VERIFY(app->takesInput());
        QTRY_VERIFY(shownCard(leads));
        QTest::mouseClick(shownCard(leads)->findChild<QPushButton *>(u"recruitLeadFollow"_s), Qt::LeftButton);
        QTRY_VERIFY(note());
        QTRY_VERIFY(note()->isVisible());
    }
    QPlainTextEdit *note() const
    {
        ModalSheet *sheet = ModalSheet::current(app->window.get());
        return sheet ? sheet->findChild<QPlainTextEdit *>(u"recruitFollowNote"_s) : nullptr;
    }

    std::unique_ptr<AssembledApp> app;
};

KESTROVA_TEST_MAIN(TestAssembledSessionEnd)
#include "tst_assembled_session_end.moc"
