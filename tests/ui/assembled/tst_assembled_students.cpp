#include "test_registry.h"
#include "core/app/flavor.h"
#include "core/bean/member/member_hour_update.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/http/direct_client.h"
#include "core/http/unsettled_writes.h"
#include "core/http/write_keys.h"
#include "core/l10n/app_localizations.h"
#include "assembled_app.h"
#include "short_answer_limit.h"
#include "ui/lesson/add_lesson/student_picker.h"
#include "ui/member/add_member_page.h"
#include "ui/member/member_detail_page.h"
#include "ui/member/member_hour_reconciliation_dialog.h"
#include "ui/member/member_invite_button.h"
#include "ui/member/member_list_page.h"
#include "ui/member/member_list_view.h"
#include "ui/member/member_tag_manager.h"
#include "ui/recruit/recruit_lead_card.h"
#include "ui/recruit/recruit_activity_list_page.h"
#include "ui/recruit/recruit_lead_list_page.h"
#include "ui/widgets/spinner.h"

#include <QAction>
#include <QScopeGuard>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QDebug>
#include <QTest>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
// The paint events each widget of the application gets, while it is installed.
class StudentsPaintCount : public QObject {
public:
    StudentsPaintCount() { qApp->installEventFilter(this); }
    ~StudentsPaintCount() override { qApp->removeEventFilter(this); }
    QHash<const QObject *, int> paints;
    // The widgets but the one given that were painted, by name and class.
    QStringList paintedBut(const QObject *spared) const
    {
        QStringList painted;
        for (auto it = paints.cbegin(); it != paints.cend(); ++it)
            if (it.key() != spared)
                painted << QString::fromLatin1(it.key()->metaObject()->className()) + u' ' + it.key()->objectName();
        return painted;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints[watched];
        return false;
    }
};
} // namespace

// The students' flows a tutor runs first, on the real window: after each step the spinner is
// gone, the window takes input and the page on top is the one just opened.
class TestAssembledStudents : public QObject {
    Q_OBJECT
    // Deletes student 1 from its page, the service applying it and its answer cut mid-body.
    void deleteStudentOneWithItsAnswerCut()
    {
        app->openStudent(u"1"_s);
        TestService::Reply lost = TestService::envelope(true);
        lost.delivery = TestService::Reply::Delivery::cutMidBody;
        app->service.answerLate(u"member/deleteMemberById"_s, lost);
        QTest::mouseClick(app->onTop(u"memberDetailDelete"_s), Qt::LeftButton);
        QTRY_VERIFY(ModalSheet::current(app->window.get()));
        app->confirmDialog();
        QTRY_VERIFY(!qobject_cast<MemberDetailPage *>(app->top()));
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<AssembledApp>();
        app->members->addStudent({u"1"_s, u"王小明"_s, 0xFF4CAF50, 20, 6});
    }
    void cleanup() { app.reset(); }

    // Scrolled to its end, the students' list leaves the add button room: the last card and
    // its 续费 show whole beside it.
    void theAddButtonCoversNoCardAtTheListsEnd()
    {
        for (int i = 2; i <= 14; ++i)
            app->members->addStudent({QString::number(i), u"学员%1"_s.arg(i, 2, 10, QLatin1Char('0')), 0xFF4CAF50, 20, 6});
        app->start(QSize(960, 640));
        app->openTab(AssembledApp::students);
        QTRY_VERIFY(app->card(u"14"_s).isValid());
        MemberListView *list = app->studentList();
        QScrollBar *bar = list->verticalScrollBar();
        // The header folds away as the list scrolls, which lengthens the list: scroll until it stays.
        QTRY_VERIFY([&] {
            bar->setValue(bar->maximum());
            return bar->value() == bar->maximum() && bar->maximum() > 0;
        }());
        QTest::qWait(50);
        bar->setValue(bar->maximum());
        auto *add = app->window->findChild<QWidget *>(u"memberAddButton"_s);
        QVERIFY(add && add->isVisible());
        const QRect addRect(add->mapTo(app->window.get(), QPoint()), add->size());
        const QRect row = list->visualRect(list->model()->index(list->model()->rowCount() - 1, 0));
        const QRect cardRect = MemberCardDelegate::cardRect(row).translated(list->viewport()->mapTo(app->window.get(), QPoint()));
        QVERIFY2(!cardRect.intersects(addRect), qPrintable(QDebug::toString(cardRect) + QDebug::toString(addRect)));
        QVERIFY2(list->viewport()->rect().contains(MemberCardDelegate::renewRect(row)),
                 qPrintable(QDebug::toString(list->viewport()->rect()) + QDebug::toString(row)));
    }

    void addEditAndDeleteAStudent()
    {
        app->start();
        app->openTab(AssembledApp::students);
        QTRY_VERIFY(app->card(u"1"_s).isValid());

        QTest::mouseClick(app->onTop(u"memberAddButton"_s), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<AddMemberPage *>(app->top()));
        QVERIFY(app->top()->isAncestorOf(QApplication::focusWidget()) || app->top()->hasFocus());
        AssembledApp::type(app->onTop<QLineEdit>(u"addMemberName"_s), u"李雷"_s);
        QTest::mouseClick(app->onTop(u"addMemberSave"_s), Qt::LeftButton);
        QTRY_COMPARE(app->lastToast(), L()->memberAddSuccess());
        QVERIFY(!app->loading());
        QTRY_VERIFY(app->takesInput());
        QTRY_COMPARE(app->members->students().size(), 2);

        app->openStudent(u"1"_s);
        QTest::mouseClick(app->onTop(u"memberDetailEdit"_s), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<AddMemberPage *>(app->top()));
        auto *name = app->onTop<QLineEdit>(u"addMemberName"_s);
        name->selectAll();
        AssembledApp::type(name, u"王晓明"_s);
        QTest::mouseClick(app->onTop(u"addMemberSave"_s), Qt::LeftButton);
        QTRY_COMPARE(app->lastToast(), L()->commonSaveSuccess());
        QVERIFY(!app->loading());
        QTRY_VERIFY(qobject_cast<MemberDetailPage *>(app->top()));
        QTRY_VERIFY(app->takesInput());
        QCOMPARE(app->members->student(u"1"_s)->name, u"王晓明"_s);

        QTest::mouseClick(app->onTop(u"memberDetailDelete"_s), Qt::LeftButton);
        QTRY_VERIFY(ModalSheet::current(app->window.get()));
        app->confirmDialog();
        QTRY_COMPARE(app->lastToast(), L()->commonDeleteSuccess());
        QVERIFY(!app->loading());
        QTRY_COMPARE(app->top(), app->navigator->currentPage());
        QTRY_VERIFY(app->takesInput());
        QVERIFY(!app->members->student(u"1"_s));
    }

    // A student found by a search and deleted, the answer lost: back on the list, once the
    // page's read-back has found the student gone and settled the write, the search box and the
    // rows agree.
    void aDeletionFromASearchKeepsTheBoxAndTheListAgreeing()
    {
        app->members->addStudent({u"2"_s, u"李雷"_s, 0xFF4CAF50, 10, 1});
        app->members->addStudent({u"3"_s, u"王芳"_s, 0xFF4CAF50, 10, 1});
        app->start();
        app->openTab(AssembledApp::students);
        QTRY_VERIFY(app->card(u"2"_s).isValid());
        auto *search = app->window->findChild<QLineEdit *>(u"memberSearch"_s);
        QVERIFY(search);
        AssembledApp::type(search, u"王小"_s);
        QTRY_VERIFY(!app->card(u"2"_s).isValid());
        deleteStudentOneWithItsAnswerCut();
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(UnsettledWrites::instance().isEmpty());
        // Found deleted by the page's read-back, the student leaves the list.
        QTRY_VERIFY(!app->card(u"1"_s).isValid());
        auto *students = app->window->findChild<MemberListPage *>();
        QTRY_COMPARE(students->logic()->loadState(), LoadState::State_Success);
        const auto agree = [this] {
            const QString typed = app->window->findChild<QLineEdit *>(u"memberSearch"_s)->text();
            const MemberListModel *model = app->studentList()->memberModel();
            QStringList names;
            for (int i = 0; i < model->rowCount(); ++i)
                if (model->row(i).member)
                    names << model->row(i).member->name;
            const bool filtered = std::all_of(names.cbegin(), names.cend(),
                                              [&typed](const QString &name) { return name.contains(typed); });
            return filtered && (!typed.isEmpty() || names.size() == 2) ? QString()
                                                                       : typed + u" / "_s + names.join(u", "_s);
        };
        QCOMPARE(agree(), QString());
    }

    // Typed into the search, then only the mouse: a card clicked open and its page left by the
    // back button leave no ring on the card, which the keys never reached (Qt's own mark of a
    // window whose focus the keys once moved stays on it for good).
    void aMouseOnlyOpenAndBackLeavesNoRing()
    {
        app->members->addStudent({u"2"_s, u"Anna"_s, 0xFF4CAF50, 10, 1});
        app->start(QSize(960, 640));
        app->openTab(AssembledApp::students);
        QTRY_VERIFY(app->card(u"2"_s).isValid());
        auto *search = app->window->findChild<QLineEdit *>(u"memberSearch"_s);
        app->clickThroughWindow(search);
        QTRY_VERIFY(search->hasFocus());
        QTest::keyClicks(search, u"A"_s);
        QTRY_VERIFY(!app->card(u"1"_s).isValid());
        // Tab on and back to the field, as typing often does.
        QTest::keyClick(search, Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTRY_VERIFY(search->hasFocus());
        MemberListView *list = app->studentList();
        const QPoint at = MemberCardDelegate::cardRect(list->visualRect(app->card(u"2"_s))).center();
        QTest::mouseClick(app->window->windowHandle(), Qt::LeftButton, {}, list->viewport()->mapTo(app->window.get(), at));
        QTRY_VERIFY(qobject_cast<MemberDetailPage *>(app->top()));
        QTRY_VERIFY(app->takesInput());
        app->clickThroughWindow(app->onTop(u"appBarBack"_s));
        QTRY_COMPARE(app->top(), app->navigator->currentPage());
        QTRY_VERIFY(app->takesInput());
        const QImage shown = list->viewport()->grab().toImage();
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        const QImage unfocused = list->viewport()->grab().toImage();
        QVERIFY2(shown == unfocused, "a ring stayed on the card");
    }

    // A delete whose answer is lost after the service made it: the app reads the list back, the
    // student leaves the list and its page, and the window is free again.
    void aDeleteWhoseAnswerIsLostLeavesTheList()
    {
        app->start();
        app->openTab(AssembledApp::students);
        QTRY_VERIFY(app->card(u"1"_s).isValid());
        deleteStudentOneWithItsAnswerCut();
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE(app->top(), app->navigator->currentPage());
        QTRY_VERIFY(!app->card(u"1"_s).isValid());
        QTRY_VERIFY(!app->loading());
        QTRY_VERIFY(app->takesInput());
        QVERIFY(!app->members->student(u"1"_s));
        QCOMPARE(app->service.countOf(u"member/deleteMemberById"_s), 1);
    }

    // A save the service holds: after a few seconds the loading card says it is still waiting;
    // answered, the window is free again.
    void aHeldAddSaysItIsStillWaiting()
    {
        app->start();
        app->openTab(AssembledApp::students);
        QTRY_VERIFY(app->card(u"1"_s).isValid());
        QTest::mouseClick(app->onTop(u"memberAddButton"_s), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<AddMemberPage *>(app->top()));
        AssembledApp::type(app->onTop<QLineEdit>(u"addMemberName"_s), u"李雷"_s);
        TestService::Reply held;
        held.hold = true;
        app->service.answerLate(u"member/addMemberV2"_s, held);
        QTest::mouseClick(app->onTop(u"addMemberSave"_s), Qt::LeftButton);
        QTRY_VERIFY(app->loading());
        QCOMPARE(app->overlay()->waitingText(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(app->overlay()->waitingText(), L()->commonWaitingForService(), 15000);
        QVERIFY(app->loading());
        QTRY_COMPARE(app->service.heldCount(), 1);
        auto release = qScopeGuard([this] { app->service.releaseHeld(); });
        // While it waits only the spinner's square repaints: nothing of the pages beneath, nor
        // the card, nor the window.
        auto *spinner = app->overlay()->findChild<Spinner *>();
        QVERIFY(spinner);
        StudentsPaintCount count;
        QTRY_VERIFY(count.paints.value(spinner) >= 3);
        count.paints.clear();
        QTRY_VERIFY(count.paints.value(spinner) >= 12);
        QCOMPARE(count.paintedBut(spinner), QStringList());
        release.dismiss();
        app->service.releaseHeld();
        QTRY_VERIFY(!app->loading());
        QCOMPARE(app->members->students().size(), 2);
        QTRY_VERIFY(app->takesInput());
    }

    // A service frozen past the app's wait: the form says the result is not confirmed and that
    // it is confirming, the window free; saved again it repeats the add under its key, so the
    // first add arriving late makes no second student, and the list shows the one.
    void anAddHeldPastTheWaitIsSavedAgainOnce()
    {
        const QString path = u"member/addMemberV2"_s;
        WriteKeys::instance().setServiceHonoursKeys(true);
        UnsettledWrites::instance().setPauseForTesting(600000);
        app->start();
        app->openTab(AssembledApp::students);
        QTRY_VERIFY(app->card(u"1"_s).isValid());
        app->clickThroughWindow(app->onTop(u"memberAddButton"_s));
        QTRY_VERIFY(qobject_cast<AddMemberPage *>(app->top()));
        auto *form = app->top();
        AssembledApp::type(app->onTop<QLineEdit>(u"addMemberName"_s), u"李雷"_s);
        TestService::Reply frozen;
        frozen.hold = true;
        app->service.script(path, frozen);
        DirectClient::setTimeoutForTesting(500, path);
        app->clickThroughWindow(app->onTop(u"addMemberSave"_s));
        QTRY_VERIFY(app->toasts.contains(L()->errorOutcomeUnconfirmed()));
        DirectClient::setTimeoutForTesting(0);
        QTRY_VERIFY(app->onTop<QLabel>(u"addMemberConfirming"_s) && app->onTop<QLabel>(u"addMemberConfirming"_s)->isVisible());
        QVERIFY(!app->loading());
        QTRY_VERIFY(app->takesInput());
        QCOMPARE(app->top(), form);

        app->clickThroughWindow(app->onTop(u"addMemberSave"_s));
        QTRY_COMPARE(app->lastToast(), L()->memberAddSuccess());
        QTRY_VERIFY(!qobject_cast<AddMemberPage *>(app->top()));
        app->service.releaseHeld();
        QCOMPARE(app->service.answer(app->service.requestsTo(path).first()).status, 200);
        QCOMPARE(app->members->students().size(), 2);
        const QStringList keys = app->service.keysSentTo(path);
        QCOMPARE(QSet<QString>(keys.cbegin(), keys.cend()).size(), 1);
        const QList<FakeMemberApi::Student> held = app->members->students();
        const auto added = std::find_if(held.cbegin(), held.cend(), [](const auto &one) { return one.name == u"李雷"_s; });
        QVERIFY(added != held.cend());
        QTRY_VERIFY(app->card(added->id).isValid());
        QTRY_VERIFY(UnsettledWrites::instance().isEmpty());
        QVERIFY(!app->loading());
        QTRY_VERIFY(app->takesInput());
    }

    // The service unreachable: the failure shows, the spinner goes and the form keeps its text.
    void aFailedAddKeepsTheForm()
    {
        app->start();
        app->openTab(AssembledApp::students);
        QTRY_VERIFY(app->card(u"1"_s).isValid());
        QTest::mouseClick(app->onTop(u"memberAddButton"_s), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<AddMemberPage *>(app->top()));
        AssembledApp::type(app->onTop<QLineEdit>(u"addMemberName"_s), u"李雷"_s);
        app->service.script(u"member/addMemberV2"_s, TestService::raw(500, "down"));
        QTest::mouseClick(app->onTop(u"addMemberSave"_s), Qt::LeftButton);
        QTRY_VERIFY(!app->lastToast().isEmpty());
        QVERIFY(!app->loading());
        QVERIFY(qobject_cast<AddMemberPage *>(app->top()));
        QCOMPARE(app->onTop<QLineEdit>(u"addMemberName"_s)->text(), u"李雷"_s);
        QVERIFY(app->takesInput());
    }

    // The reconciliation's one-item menu opens under its button at the window's right edge,
    // and stays inside the window at its smallest size (on a screen wider than the window).
    void theReconcileMenuOpensInsideTheWindow()
    {
        app->start(QSize(960, 640));
        app->openTab(AssembledApp::students);
        QTRY_VERIFY(app->card(u"1"_s).isValid());
        auto *menuButton = app->onTop<QToolButton>(u"memberReconcileMenuButton"_s);
        QMenu *menu = menuButton->menu();
        // The button runs the menu in a loop of its own: it is read and closed from inside it.
        QRect shown;
        QTimer watch;
        connect(&watch, &QTimer::timeout, menu, [menu, &shown] {
            if (!menu->isVisible())
                return;
            shown = menu->geometry();
            menu->close();
        });
        watch.start(20);
        app->clickThroughWindow(menuButton);
        QTRY_VERIFY(shown.isValid());
        watch.stop();
        const QRect window(app->window->mapToGlobal(QPoint()), app->window->size());
        QVERIFY2(window.contains(shown), qPrintable(QDebug::toString(shown) + QDebug::toString(window)));
        // Still under its button.
        QVERIFY(shown.top() >= menuButton->mapToGlobal(QPoint(0, menuButton->height())).y() - 1);
    }

    void reconcileThenUnbind()
    {
        FakeMemberApi::Student lagging{u"2"_s, u"李思琪"_s, 0xFFE47C73, 10, 4};
        lagging.summaryProcess = 2;
        app->members->addStudent(lagging);
        app->members->student(u"1"_s)->bound = true;
        app->start();
        app->openTab(AssembledApp::students);
        QTRY_VERIFY(app->card(u"2"_s).isValid());
        auto *menuButton = app->onTop<QToolButton>(u"memberReconcileMenuButton"_s);
        menuButton->menu()->findChild<QAction *>(u"memberReconcileHours"_s)->trigger();
        QTRY_VERIFY(ModalSheet::current(app->window.get()));
        QTest::mouseClick(ModalSheet::current(app->window.get())->findChild<QPushButton *>(u"memberHourReconcileOk"_s),
                          Qt::LeftButton);
        QTRY_COMPARE(app->lastToast(), L()->memberHourReconcileSuccess(1));
        QVERIFY(!app->loading());
        QTRY_VERIFY(app->takesInput());

        // The WeChat binding is the china flavour's only.
        if (Flavor::isGlobal())
            return;
        app->openStudent(u"1"_s);
        auto *detail = qobject_cast<MemberDetailPage *>(app->top());
        QTRY_COMPARE(detail->inviteButton()->text(), u"已绑定"_s);
        QTest::mouseClick(detail->inviteButton(), Qt::LeftButton);
        QTRY_VERIFY(ModalSheet::current(app->window.get()));
        app->confirmDialog();
        QTRY_COMPARE(app->lastToast(), L()->memberUnbindWechatSuccess());
        QVERIFY(!app->loading());
        QCOMPARE(app->top(), detail);
        QTRY_VERIFY(app->takesInput());
        QCOMPARE(detail->inviteButton()->text(), u"邀请绑定"_s);
    }

    void aTagDeleteThatFailsLeavesTheManagerUsable()
    {
        const QString kept = app->members->addTag({{}, u"试听"_s, u"green"_s});
        app->start();
        auto *manager = new MemberTagManager;
        app->navigator->pushPage(manager);
        QTRY_VERIFY(manager->findChild<QWidget *>(u"memberTagRow_"_s + kept));
        app->service.script(u"member/tag/delete"_s, TestService::failure(7, L()->commonNetworkError()));
        QTest::mouseClick(manager->findChild<QWidget *>(u"memberTagRow_"_s + kept)
                              ->findChild<QPushButton *>(u"memberTagDelete"_s),
                          Qt::LeftButton);
        QTRY_VERIFY(ModalSheet::current(app->window.get()));
        app->confirmDialog();
        QTRY_COMPARE(app->lastToast(), L()->commonNetworkError());
        QVERIFY(!app->loading());
        QCOMPARE(app->top(), manager);
        QTRY_VERIFY(app->takesInput());
        QVERIFY(manager->findChild<QWidget *>(u"memberTagRow_"_s + kept));
    }

    // Renewing and then refunding from the student's page: each closes back to it, the window
    // free, the hours moved on the service.
    void renewsThenRefunds()
    {
        // Each tells the student's new hours, which the lists and 我的's figures follow.
        QList<double> told;
        const EventBus::ListenerId listener =
            EventBus::bus().on(Events::lessonMemberHoursUpdated, [&told](const QVariant &payload) {
                for (const MemberHourUpdate &update : payload.value<QList<MemberHourUpdate>>())
                    told << update.total;
            });
        const auto stopListening =
            qScopeGuard([listener] { EventBus::bus().off(Events::lessonMemberHoursUpdated, listener); });
        app->start();
        app->openTab(AssembledApp::students);
        app->openStudent(u"1"_s);
        auto *detail = app->top();
        for (const bool refund : {false, true}) {
            app->clickThroughWindow(app->onTop(u"memberDetailRenew"_s));
            app->saveHourChange(detail, refund);
            if (QTest::currentTestFailed())
                return;
            QTRY_COMPARE(app->members->student(u"1"_s)->total, refund ? 20.0 : 30.0);
            QVERIFY(!app->loading());
            QTRY_VERIFY(app->takesInput());
        }
        QCOMPARE(told, (QList<double>{30.0, 20.0}));
    }

    // A renewal whose answer is lost before the service made it: the form says the result is
    // not confirmed and stays, the window free, 确认中…; the app asks again with its key, the service
    // makes it then, and the form closes back to the student's page as after its save. The
    // service holds one renewal.
    void aRenewalWhoseAnswerIsLostIsSettledOnce()
    {
        const QString path = u"paymentRecord/submit"_s;
        Page *detail = studentPageOfRenewal();
        TestService::Reply late = TestService::envelope(7);
        late.hold = true;
        app->service.script(path, late);
        openRenewal(detail);
        auto *form = app->top();
        {
            const ShortAnswerLimit limit(app->service, path, 500);
            confirmRenewal();
            QTRY_VERIFY(app->toasts.contains(L()->errorOutcomeNotFoundYet()));
        }
        QCOMPARE(app->top(), form);
        QTRY_VERIFY(!app->loading());
        QTRY_VERIFY(app->takesInput());
        QCOMPARE(app->members->student(u"1"_s)->total, 20.0);
        // Still being confirmed: the form says so, and leaving it says the renewal is kept.
        auto *confirming = form->findChild<QLabel *>(u"editLessonHourConfirming"_s);
        QVERIFY(confirming && confirming->isVisibleTo(form));
        QCOMPARE(confirming->text(), L()->writeConfirming());
        pressEscape();
        QTRY_VERIFY(ModalSheet::current(app->window.get()));
        QCOMPARE(ModalSheet::current(app->window.get())->findChild<QLabel *>(u"appDialogTitle"_s)->text(),
                 L()->formUnsettledTitle());
        QTest::mouseClick(ModalSheet::current(app->window.get())->findChild<QPushButton *>(u"appDialogCancel"_s),
                          Qt::LeftButton);
        QTRY_VERIFY(!ModalSheet::current(app->window.get()));
        QCOMPARE(app->top(), form);

        UnsettledWrites::instance().setPauseForTesting(100);
        QTRY_COMPARE(app->top(), detail);
        QCOMPARE(app->members->student(u"1"_s)->total, 30.0);
        const QStringList keys = app->service.keysSentTo(path);
        QCOMPARE(keys.size(), 2);
        QCOMPARE(keys.first(), keys.last());
        QTRY_VERIFY(app->takesInput());
    }

    // A renewal the service made, answered by something in between (a gateway's 504, an
    // envelope naming no key): never an error whose retry is a new renewal. The form follows
    // the write (its read-back, or the tutor saving again under the same key) and the student
    // has one renewal.
    void aRenewalAnsweredByAGatewayIsOnePayment_data()
    {
        QTest::addColumn<TestService::Reply>("between");
        QTest::newRow("504") << TestService::raw(504, "<html><h1>504 Gateway Time-out</h1></html>", "text/html");
        QTest::newRow("code 0 naming no key")
            << TestService::raw(200, R"({"code":0,"msg":"ok","data":null})", "application/json");
    }
    void aRenewalAnsweredByAGatewayIsOnePayment()
    {
        QFETCH(TestService::Reply, between);
        const QString path = u"paymentRecord/submit"_s;
        Page *detail = studentPageOfRenewal();
        app->service.relay(path, between);
        openRenewal(detail);
        const QPointer<Page> form = app->top();
        confirmRenewal();
        QTRY_COMPARE(app->service.countOf(path), 1);
        QTRY_VERIFY(!app->loading());
        // Still open (its read-back not yet settled): the same form saved again repeats the key.
        if (form && app->top() == form.data()) {
            QTRY_VERIFY(app->takesInput());
            confirmRenewal();
        }
        QTRY_COMPARE(app->top(), detail);
        QCOMPARE(app->members->student(u"1"_s)->total, 30.0);
        const QStringList keys = app->service.keysSentTo(path);
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), 1);
        QVERIFY(std::none_of(app->toasts.cbegin(), app->toasts.cend(),
                             [](const QString &toast) { return toast.contains(ApiException::unknownException()); }));
        QTRY_VERIFY(UnsettledWrites::instance().isEmpty());
        QTRY_VERIFY(app->takesInput());
    }

    // A lead made a student: the student form opens over the leads, its save adds the student
    // and converts the lead, and the window is free again on the leads.
    void convertsALead()
    {
        const QString lead = app->recruit->addLead(
            QJsonObject{{u"name"_s, u"王小雨"_s}, {u"status"_s, 4}, {u"phone"_s, u"13800001111"_s}});
        int added = 0;
        const EventBus::ListenerId listener =
            EventBus::bus().on(Events::addStudent, [&added](const QVariant &) { ++added; });
        const auto stopListening = qScopeGuard([listener] { EventBus::bus().off(Events::addStudent, listener); });
        app->start();
        auto *leads = new RecruitLeadListPage({}, {});
        app->navigator->pushPage(leads);
        RecruitLeadCard *card = nullptr;
        QTRY_VERIFY((card = leadCard(leads, u"王小雨"_s)) && card->findChild<QWidget *>(u"recruitLeadConvert"_s));
        QTRY_VERIFY(app->takesInput());
        // The page lays its cards out again once it has its final width: the card shown now.
        QVERIFY((card = leadCard(leads, u"王小雨"_s)));
        app->clickThroughWindow(card->findChild<QWidget *>(u"recruitLeadConvert"_s));
        QTRY_VERIFY(qobject_cast<AddMemberPage *>(app->top()));
        QTRY_VERIFY(app->takesInput());
        app->clickThroughWindow(app->onTop(u"addMemberSave"_s));
        QTRY_COMPARE(app->lastToast(), u"已转为正式学员"_s);
        QVERIFY(!app->loading());
        QTRY_COMPARE(app->top(), leads);
        QTRY_VERIFY(app->takesInput());
        QCOMPARE(app->service.countOf(u"recruit/lead/convert"_s), 1);
        QCOMPARE(app->service.lastBody(u"recruit/lead/convert"_s).value(u"leadId"_s).toString(), lead);
        // The new student is told, so the counts of students follow.
        QCOMPARE(added, 1);
    }

    // Escape closes one layer at a time: the records panel, then the student's page.
    void escapeClosesOneLayerAtATime()
    {
        app->start();
        app->openTab(AssembledApp::students);
        app->openStudent(u"1"_s);
        auto *detail = app->top();
        app->clickThroughWindow(app->onTop(u"memberDetailRecords"_s));
        QTRY_VERIFY(app->top() != detail);
        QTRY_VERIFY(app->takesInput());
        pressEscape();
        QTRY_COMPARE(app->top(), detail);
        QTRY_VERIFY(app->takesInput());
        pressEscape();
        QTRY_COMPARE(app->top(), app->navigator->currentPage());
        QTRY_VERIFY(app->takesInput());
    }

    // In the activities' search, Escape first empties the search; the page stays.
    void escapeInASearchEmptiesItFirst()
    {
        app->start();
        auto *activities = new RecruitActivityListPage;
        app->navigator->pushPage(activities);
        QTRY_VERIFY(app->takesInput());
        auto *searchButton = activities->findChild<QAbstractButton *>(u"recruitListSearchAction"_s);
        QVERIFY(searchButton);
        app->clickThroughWindow(searchButton);
        auto *field = activities->findChild<QLineEdit *>(u"recruitListSearchField"_s);
        QTRY_VERIFY(field->isVisible());
        field->setFocus();
        field->setText(u"piano"_s);
        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(field->text(), QString());
        QTRY_COMPARE(app->top(), activities);
        QVERIFY(!activities->isClosed());
    }

    // A page opened with the mouse shows no focus ring on the button it focused; Tab shows one.
    void focusRingsFollowTheKeyboardOnly()
    {
        app->start();
        app->openTab(AssembledApp::students);
        app->openStudent(u"1"_s);
        auto *focused = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
        if (focused)
            QVERIFY(!focused->property("focusVisible").toBool());
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : app->top(), Qt::Key_Tab);
        QAbstractButton *button = nullptr;
        for (int i = 0; i < 20 && !(button = qobject_cast<QAbstractButton *>(QApplication::focusWidget())); ++i)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : app->top(), Qt::Key_Tab);
        QVERIFY(button);
        QVERIFY(button->property("focusVisible").toBool());
        // A click elsewhere and a sheet's own focus: no ring again.
        QTest::mouseClick(app->onTop(u"memberDetailDelete"_s), Qt::LeftButton);
        QTRY_VERIFY(ModalSheet::current(app->window.get()));
        auto *safe = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
        QVERIFY(safe);
        QCOMPARE(safe->objectName(), u"appDialogCancel"_s);
        QVERIFY(!safe->property("focusVisible").toBool());
        QTest::keyClick(safe, Qt::Key_Escape);
        QTRY_VERIFY(!ModalSheet::current(app->window.get()));
        QVERIFY(app->members->student(u"1"_s));
    }

    // The form opens on its first field; Escape with text typed asks first, and the question
    // starts on 取消, which keeps the text; giving it up closes the form and hands the keyboard
    // back to the button that opened it, not to the rail.
    void escapeOnATypedFormAsksFirst()
    {
        app->start();
        app->openTab(AssembledApp::students);
        QTRY_VERIFY(app->card(u"1"_s).isValid());
        auto *add = app->onTop(u"memberAddButton"_s);
        app->clickThroughWindow(add);
        QTRY_VERIFY(qobject_cast<AddMemberPage *>(app->top()));
        auto *name = app->onTop<QLineEdit>(u"addMemberName"_s);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(name));
        AssembledApp::type(name, u"李雷"_s);
        // A colour tapped takes the keyboard from the field, but not from the page.
        QTest::mouseClick(app->onTop(u"addMemberColor_1"_s), Qt::LeftButton);
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused && app->top()->isAncestorOf(focused));

        QTest::keyClick(focused, Qt::Key_Escape);
        QTRY_VERIFY(ModalSheet::current(app->window.get()));
        QCOMPARE(QApplication::focusWidget()->objectName(), u"appDialogCancel"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!ModalSheet::current(app->window.get()));
        QVERIFY(qobject_cast<AddMemberPage *>(app->top()));
        QCOMPARE(name->text(), u"李雷"_s);
        QTRY_VERIFY(QApplication::focusWidget() && app->top()->isAncestorOf(QApplication::focusWidget()));

        QTest::keyClick(name, Qt::Key_Escape);
        QTRY_VERIFY(ModalSheet::current(app->window.get()));
        app->confirmDialog();
        QTRY_VERIFY(!qobject_cast<AddMemberPage *>(app->top()));
        QTRY_COMPARE(QApplication::focusWidget(), app->onTop(u"memberAddButton"_s));
        QCOMPARE(app->members->students().size(), 1);

        // Nothing typed: Escape closes at once.
        app->clickThroughWindow(app->onTop(u"memberAddButton"_s));
        QTRY_VERIFY(qobject_cast<AddMemberPage *>(app->top()));
        QTRY_VERIFY(app->takesInput());
        pressEscape();
        QTRY_VERIFY(!qobject_cast<AddMemberPage *>(app->top()));
        QVERIFY(!ModalSheet::current(app->window.get()));
    }

    // The students picker opened over a side panel, as the lesson detail opens it, leaves on
    // Escape with no students picked.
    void escapeLeavesTheStudentPicker()
    {
        app->start();
        app->openTab(AssembledApp::students);
        app->openStudent(u"1"_s);
        Page *detail = app->top();
        std::optional<std::optional<QList<Member>>> picked;
        auto picking = [](std::optional<std::optional<QList<Member>>> &into, QWidget *context) -> QCoro::Task<void> {
            into = co_await StudentPicker::pick(context, StudentPicker::Mode::several, {});
        };
        QCoro::Task<void> pending = picking(picked, detail);
        QTRY_VERIFY(qobject_cast<MemberListPage *>(app->top()));
        QTRY_VERIFY(app->takesInput());
        pressEscape();
        QTRY_VERIFY(picked.has_value());
        TestEnv::await(std::move(pending));
        QVERIFY(!picked->has_value());
        QTRY_COMPARE(app->top(), detail);
    }

private:
    // The first student's page, on a service known to honour keys, the app's own asking held off.
    Page *studentPageOfRenewal()
    {
        app->start();
        app->openTab(AssembledApp::students);
        app->openStudent(u"1"_s);
        WriteKeys::instance().setServiceHonoursKeys(true);
        UnsettledWrites::instance().setPauseForTesting(600000);
        return app->top();
    }
    // 续费 on the student's page, until its form takes input.
    void openRenewal(Page *detail)
    {
        app->clickThroughWindow(app->onTop(u"memberDetailRenew"_s));
        QTRY_VERIFY(app->top() != detail && app->onTop(u"editLessonHourConfirm"_s));
        QTRY_VERIFY(app->takesInput());
    }
    // 确认 on the renewal form, then 确定 in its confirmation.
    void confirmRenewal()
    {
        app->clickThroughWindow(app->onTop(u"editLessonHourConfirm"_s));
        QTRY_VERIFY(ModalSheet::current(app->window.get()));
        QTest::mouseClick(ModalSheet::current(app->window.get())->findChild<QPushButton *>(u"editLessonHourConfirmOk"_s),
                          Qt::LeftButton);
    }

    void pressEscape()
    {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus && app->window->isAncestorOf(focus) ? focus : app->top(), Qt::Key_Escape);
    }

    static RecruitLeadCard *leadCard(QWidget *page, const QString &name)
    {
        for (RecruitLeadCard *card : page->findChildren<RecruitLeadCard *>())
            if (card->lead().name == name && card->isVisible())
                return card;
        return nullptr;
    }

    std::unique_ptr<AssembledApp> app;
};

KESTROVA_TEST_MAIN(TestAssembledStudents)
#include "tst_assembled_students.moc"
