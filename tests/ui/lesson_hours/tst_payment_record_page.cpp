// The payment records through their route against the loopback service: pages until an empty
// one, a failed page, the cards, repricing a renewal and deleting a record.
#include "test_registry.h"
#include "test_env.h"
#include "lesson_hours_fixture.h"
#include "bus_recorder.h"
#include "core/bean/member/refresh_member.h"
#include "core/eventbus/event_names.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/payment_record/payment_record_card.h"
#include "ui/payment_record/payment_record_dialogs.h"
#include "ui/payment_record/payment_record_logic.h"
#include "ui/payment_record/payment_record_page.h"
#include "ui/widgets/load_state_layout.h"
#include "ui/widgets/refresh_list.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

// A namespace of its own keeps the fixture's names out of the other files of the batch.
namespace PaymentRecordPageTests {
using LessonHoursUi::child;
using LessonHoursUi::text;
using LessonWindow::click;
using LessonWindow::panelPage;

// Each slot drives the page through the real route and then checks three sides of the result: what
// the widgets show, which requests reached the service, and what the service or the shared student
// now holds. The tests lean on the list being newest first, so the payment added last is card 0.
class TestPaymentRecordPage : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<LessonHoursFixture> f;
    // The task of the push is held and not awaited, because the tests need to work on the page
    // while its route is still open. A later open() replaces it.
    std::unique_ptr<QCoro::Task<QVariant>> pending;

    // Pushes the route and returns the page once its first load has ended, whether that load
    // succeeded or failed. It returns null on a timeout, so callers check the result before using
    // it.
    PaymentRecordPage *open(const SharedMember &member)
    {
        pending = std::make_unique<QCoro::Task<QVariant>>(
            f->navigator->pushWith(u"/paymentRecord"_s, QVariant::fromValue(member)));
        PaymentRecordPage *page = nullptr;
        // The lambda writes the outer page pointer on each poll. Waiting for the panel alone would
        // not do, as the page appears before its first answer is in.
        if (!QTest::qWaitFor([&] {
                page = panelPage<PaymentRecordPage>(*f->window);
                return page && !page->logic()->isRefreshing();
            }, TestEnv::stateWaitMs))
            return nullptr;
        // Lets events posted at the end of the load run before the caller looks at rows or cards.
        QCoreApplication::processEvents();
        return page;
    }
    // Returns only the cards that exist now, in list order, skipping rows that are other widgets.
    // Tests that change the list call it again instead of keeping old pointers.
    static QList<PaymentRecordCard *> cards(PaymentRecordPage *page)
    {
        QList<PaymentRecordCard *> found;
        for (QWidget *row : page->list()->rows())
            if (auto *card = qobject_cast<PaymentRecordCard *>(row))
                found.append(card);
        return found;
    }
    // The records listed, their cards made or not (only those near the view are).
    static int listed(PaymentRecordPage *page) { return page->list()->lazyRows()->count(); }
    // Gives the payments hours 1 to count, all priced 100, so none of them is a refund or a gift.
    void addRecords(const QString &memberId, int count)
    {
        for (int i = 0; i < count; ++i)
            f->members->addPayment(f->payment(memberId, i + 1, 100));
    }

private Q_SLOTS:
    // A new fixture per slot means request counts, stored payments and overlay events start from
    // nothing, which the exact counts below rely on.
    void init() { f = std::make_unique<LessonHoursFixture>(); }
    void cleanup()
    {
        // The prepared answers and the record of shown dialogs are static, so they would carry
        // over into the next slot if they were not reset here.
        PaymentRecordDeleteDialog::resetForTesting();
        PaymentRecordAmountDialog::resetForTesting();
        // The fixture is torn down while the task object still exists; the task is released after
        // it.
        f.reset();
        pending.reset();
    }

    // 23 records at 10 a page arrive as 10, 10 and 3, and a fourth request brings none. The two
    // records of m2 must not be counted, or the list would reach 25.
    void pagesLoadUntilAnEmptyOne()
    {
        SharedMember member = f->student(u"m1"_s, u"小明"_s, 20, 15);
        addRecords(u"m1"_s, 23);
        addRecords(u"m2"_s, 2);
        PaymentRecordPage *page = open(member);
        QVERIFY(page);
        QCOMPARE(text(page, u"appBarTitle"_s), u"操作记录"_s);
        QCOMPARE(listed(page), 10);
        QCOMPARE(page->list()->footer(), RefreshList::Footer::idle);
        // This is a copy of the requests so far, so it is fetched again below once more pages have
        // been loaded.
        auto asked = f->service->requestsTo(PaymentRecordLogic::listPath);
        QCOMPARE(asked.last().query.queryItemValue(u"limit"_s), u"10"_s);
        QCOMPARE(asked.last().query.queryItemValue(u"memberId"_s), u"m1"_s);
        click(child<QPushButton>(page, u"refreshListMore"_s));
        QTRY_COMPARE(listed(page), 20);
        click(child<QPushButton>(page, u"refreshListMore"_s));
        QTRY_COMPARE(listed(page), 23);
        // A short page does not end the list; the empty one after it does.
        QCOMPARE(page->list()->footer(), RefreshList::Footer::idle);
        click(child<QPushButton>(page, u"refreshListMore"_s));
        QTRY_COMPARE(page->list()->footer(), RefreshList::Footer::noMore);
        QCOMPARE(text(page, u"refreshListEnd"_s), u"— 已加载全部 —"_s);
        asked = f->service->requestsTo(PaymentRecordLogic::listPath);
        // Three pages with records plus the empty one: the end is found by asking, not by counting
        // the 3 records of the last page.
        QCOMPARE(asked.size(), 4);
        QCOMPARE(asked.last().query.queryItemValue(u"page"_s), u"4"_s);
        // A refresh (F5) starts again from page 1.
        page->setFocus();
        QTest::keyClick(page, Qt::Key_F5);
        // The request is awaited first and the rows after it. The drop from 23 rows to 10 shows
        // that the refresh replaced the list and did not append to it.
        QTRY_COMPARE(f->service->countOf(PaymentRecordLogic::listPath), 5);
        QTRY_COMPARE(listed(page), 10);
        QCOMPARE(f->service->requestsTo(PaymentRecordLogic::listPath).last().query.queryItemValue(u"page"_s), u"1"_s);
        // The refresh must also clear the noMore footer, or the second page could not be asked for
        // again.
        QCOMPARE(page->list()->footer(), RefreshList::Footer::idle);
    }

    void aFailedPageIsAskedForAgain()
    {
        SharedMember member = f->student(u"m1"_s, u"小明"_s, 20, 15);
        addRecords(u"m1"_s, 15);
        PaymentRecordPage *page = open(member);
        QVERIFY(page);
        // Scripted after open(), so page 1 loads normally and the failure meets the request for
        // page 2. The retry afterwards gets a real answer.
        f->service->script(PaymentRecordLogic::listPath, TestService::failure(500, u"服务繁忙"_s));
        click(child<QPushButton>(page, u"refreshListMore"_s));
        QTRY_COMPARE(page->list()->footer(), RefreshList::Footer::failed);
        QCOMPARE(f->overlay->errors(), QStringList{u"服务繁忙"_s});
        // The page number moves on only with a successful load. Had it become 2 here, the retry
        // would ask for page 3 and the last 5 records would be missed.
        QCOMPARE(page->logic()->page(), 1);
        QCOMPARE(text(page, u"refreshListRetry"_s), u"加载失败，点击重试"_s);
        QCOMPARE(listed(page), 10);
        click(child<QPushButton>(page, u"refreshListRetry"_s));
        QTRY_COMPARE(listed(page), 15);
        QCOMPARE(f->service->requestsTo(PaymentRecordLogic::listPath).last().query.queryItemValue(u"page"_s), u"2"_s);
    }

    void aFailedFirstPageOffersARetryAndNoRecordsAreEmpty()
    {
        SharedMember member = f->student(u"m1"_s, u"小明"_s, 20, 15);
        // The first load starts inside open(), so the failure has to be scripted before it.
        f->service->script(PaymentRecordLogic::listPath, TestService::failure(500, u"服务繁忙"_s));
        PaymentRecordPage *page = open(member);
        QVERIFY(page);
        auto *body = page->findChild<LoadStateLayout *>();
        QCOMPARE(body->state(), LoadState::State_Error);
        click(page->findChild<QPushButton *>(u"loadStateRetry"_s));
        // No payment was added, so a successful retry finds nothing and the state goes from error
        // to empty.
        QTRY_COMPARE(body->state(), LoadState::State_Empty);
        // Guards the at(0) below, which needs at least one label.
        QVERIFY(body->currentView()->findChild<QLabel *>());
        QCOMPARE(body->currentView()->findChildren<QLabel *>().at(0)->text(), u"暂无续费/退费记录"_s);
    }

    void cardsShowKindHoursAmountAndGift()
    {
        SharedMember member = f->student(u"m1"_s, u"小明"_s, 20, 15);
        // The arguments after the member are hours and price, and either may be absent. The cards
        // show an absent one as +0.
        f->members->addPayment(f->payment(u"m1"_s, std::nullopt, 50));
        f->members->addPayment(f->payment(u"m1"_s, 5, std::nullopt));
        // Zero hours at price zero is not a gift: the mark needs hours above zero as well as
        // nothing paid.
        f->members->addPayment(f->payment(u"m1"_s, 0, 0));
        // A refund is stored with negative hours and a positive price. The card takes the sign of
        // the amount from the hours, so 150.5 is shown as -150.5.
        f->members->addPayment(f->payment(u"m1"_s, -2.5, 150.5, u"退两节半"_s));
        f->members->addPayment(f->payment(u"m1"_s, 10, 2000));
        PaymentRecordPage *page = open(member);
        QVERIFY(page);
        const QList<PaymentRecordCard *> shown = cards(page);
        QCOMPARE(shown.size(), 5);
        struct Expected {
            QString kind, hours, amount;
            bool gift;
        };
        // Listed in the reverse of the order in which the payments were added above.
        const QList<Expected> expected{{u"续费"_s, u"课时 +10"_s, LessonHoursUi::money(u"+2000"_s), false},
                                       {u"退费"_s, u"课时 -2.5"_s, LessonHoursUi::money(u"-150.5"_s), false},
                                       {u"续费"_s, u"课时 +0"_s, LessonHoursUi::money(u"+0"_s), false},
                                       {u"续费"_s, u"课时 +5"_s, LessonHoursUi::money(u"+0"_s), true},
                                       {u"续费"_s, u"课时 +0"_s, LessonHoursUi::money(u"+50"_s), false}};
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QCOMPARE(text(shown[i], u"paymentRecordKind"_s), expected[i].kind);
            QCOMPARE(text(shown[i], u"paymentRecordHours"_s), expected[i].hours);
            QCOMPARE(text(shown[i], u"paymentRecordAmount"_s), expected[i].amount);
            // Checks both directions: the label must exist on the gift and must be absent on the
            // other four cards.
            QCOMPARE(child<QLabel>(shown[i], u"paymentRecordGift"_s) != nullptr, expected[i].gift);
        }
        QCOMPARE(text(shown[1], u"paymentRecordRemark"_s), u"退两节半"_s);
        QCOMPARE(text(shown[3], u"paymentRecordGift"_s), u"赠课"_s);
    }

    void repricingARenewal()
    {
        SharedMember member = f->student(u"m1"_s, u"小明"_s, 20, 15);
        // Added first, so the renewal that follows is card 0 for the rest of the test.
        const qint64 noHours = f->members->addPayment(f->payment(u"m1"_s, std::nullopt, 50));
        const qint64 renewal = f->members->addPayment(f->payment(u"m1"_s, 10, 2000));
        PaymentRecordPage *page = open(member);
        QVERIFY(page);
        const QString id = QString::number(renewal);
        // Refused texts keep the dialog open and send nothing.
        for (const QString &typed : {QString(), u"."_s, u"5."_s}) {
            // The prepared answer stands in for the typed text, so the check under test is the one
            // made after the dialog returns. Empty, a lone point and a trailing point are all
            // refused.
            PaymentRecordAmountDialog::setNextAnswerForTesting(typed);
            TestEnv::await(page->editAmount(id));
            QCOMPARE(f->overlay->events.last(), u"toast:请输入 0 至 99999.99 的续费金额"_s);
        }
        // The dialog is offered the current price as plain text, without padding decimals.
        QCOMPARE(PaymentRecordAmountDialog::shownForTesting().first(), u"2000"_s);
        QCOMPARE(f->service->countOf(PaymentRecordLogic::updatePricePath), 0);
        // 0 turns the renewal into a gift, stored on the service.
        PaymentRecordAmountDialog::setNextAnswerForTesting(u"0"_s);
        TestEnv::await(page->editAmount(id));
        QTRY_COMPARE(f->overlay->events.last(), u"success:续费金额已更新"_s);
        QCOMPARE(f->members->payment(renewal)->price, std::optional<double>(0));
        // The cards are looked up again on each try, so the check holds whether the card is
        // updated in place or made anew.
        QTRY_VERIFY(child<QLabel>(cards(page)[0], u"paymentRecordGift"_s));
        QCOMPARE(text(cards(page)[0], u"paymentRecordAmount"_s), LessonHoursUi::money(u"+0"_s));
        // The upper limit itself is accepted.
        PaymentRecordAmountDialog::setNextAnswerForTesting(u"99999.99"_s);
        TestEnv::await(page->editAmount(id));
        QCOMPARE(f->members->payment(renewal)->price, std::optional<double>(99999.99));
        // A record without hours cannot be repriced.
        PaymentRecordAmountDialog::setNextAnswerForTesting(u"10"_s);
        TestEnv::await(page->editAmount(QString::number(noHours)));
        QCOMPARE(f->overlay->events.last(), u"error:操作失败，请稍后再试"_s);
        // Read back: a fresh screen shows what the service stored.
        page->close();
        // The old page has to be gone first, or open() could find it at once and return it in
        // place of the new one.
        QTRY_VERIFY(!panelPage<PaymentRecordPage>(*f->window));
        page = open(member);
        QCOMPARE(text(cards(page)[0], u"paymentRecordAmount"_s), LessonHoursUi::money(u"+99999.99"_s));
    }

    void theAmountDialogTakesOnlyAmounts()
    {
        SharedMember member = f->student(u"m1"_s, u"小明"_s, 20, 15);
        f->members->addPayment(f->payment(u"m1"_s, 10, 1999.5));
        PaymentRecordPage *page = open(member);
        QVERIFY(page);
        // A double click on a renewal opens the dialog with its amount selected.
        QTest::mouseDClick(cards(page)[0], Qt::LeftButton, {}, QPoint(20, 20));
        // No answer is prepared in this test, so the real sheet opens and its field can be typed
        // into.
        ModalSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = ModalSheet::current(f->window.get())));
        auto *field = child<QLineEdit>(sheet, u"paymentRecordAmountField"_s);
        QTRY_VERIFY(field->hasFocus());
        QCOMPARE(field->selectedText(), u"1999.5"_s);
        // The old amount is selected, so typing replaces it. The sixth digit is refused, which
        // leaves 12345.
        QTest::keyClicks(field, u"123456"_s);
        QCOMPARE(field->text(), u"12345"_s);
        // The limit of five digits applies to the whole part only, so a point and decimals still
        // fit after it.
        QTest::keyClicks(field, u".6"_s);
        QCOMPARE(field->text(), u"12345.6"_s);
        field->clear();
        // The third decimal is dropped, and 1.23 is what Save sends below.
        QTest::keyClicks(field, u"1.234"_s);
        QCOMPARE(field->text(), u"1.23"_s);
        click(child<QPushButton>(sheet, u"paymentRecordAmountSave"_s));
        QTRY_VERIFY(!ModalSheet::current(f->window.get()));
        QCOMPARE(f->service->lastBody(PaymentRecordLogic::updatePricePath).value(u"price"_s).toDouble(), 1.23);
    }

    void theKeyboardReachesEditAndDelete()
    {
        SharedMember member = f->student(u"m1"_s, u"小明"_s, 20, 3);
        // Added before the renewal, so the refund is card 1.
        f->members->addPayment(f->payment(u"m1"_s, -5, 100));
        f->members->addPayment(f->payment(u"m1"_s, 10, 2000));
        PaymentRecordPage *page = open(member);
        QVERIFY(page);
        PaymentRecordCard *renewal = cards(page)[0];
        PaymentRecordCard *refund = cards(page)[1];
        renewal->setFocus(Qt::TabFocusReason);
        QVERIFY(renewal->property("selected").toBool());
        // An empty answer cancels the dialog, so the test sees it being shown without changing a
        // record.
        PaymentRecordAmountDialog::setNextAnswerForTesting(std::nullopt);
        QTest::keyClick(renewal, Qt::Key_Return);
        QCOMPARE(PaymentRecordAmountDialog::shownForTesting(), QStringList{u"2000"_s});
        // A refund has no amount to edit; Delete asks to delete it.
        QTest::keyClick(refund, Qt::Key_Return);
        // Still the one entry from the renewal, so Return on the refund opened nothing.
        QCOMPARE(PaymentRecordAmountDialog::shownForTesting().size(), 1);
        PaymentRecordDeleteDialog::setNextAnswerForTesting(std::nullopt);
        QTest::keyClick(refund, Qt::Key_Delete);
        QCOMPARE(PaymentRecordDeleteDialog::shownForTesting().size(), 1);
        // Deleting a record takes its hours back out of the total: 20 - (-5) = 25.
        QCOMPARE(PaymentRecordDeleteDialog::shownForTesting()[0].totalAfter, u"25.0"_s);
    }

    void deletingARefundRaisesTheTotal()
    {
        SharedMember member = f->student(u"m1"_s, u"小明"_s, 20, 3);
        f->members->addPayment(f->payment(u"m1"_s, 10, 2000));
        f->members->addPayment(f->payment(u"m1"_s, -5, 100));
        PaymentRecordPage *page = open(member);
        QVERIFY(page);
        // Declared before the recorder that fills it, so it outlives the recorder.
        QList<RefreshMember> heard;
        BusRecorder<RefreshMember> recorder(Events::refreshMember, heard);
        // Cancelled: the card stays.
        PaymentRecordDeleteDialog::setNextAnswerForTesting(std::nullopt);
        click(child<QPushButton>(cards(page)[0], u"paymentRecordDelete"_s));
        QCOMPARE(PaymentRecordDeleteDialog::shownForTesting().size(), 1);
        QCOMPARE(PaymentRecordDeleteDialog::shownForTesting()[0].currentTotal, u"20.0"_s);
        QCOMPARE(PaymentRecordDeleteDialog::shownForTesting()[0].totalAfter, u"25.0"_s);
        QCOMPARE(listed(page), 2);
        // A deletion the service refuses changes nothing.
        f->service->script(PaymentRecordLogic::deletePath, TestService::envelope(false));
        PaymentRecordDeleteDialog::setNextAnswerForTesting(true);
        click(child<QPushButton>(cards(page)[0], u"paymentRecordDelete"_s));
        QTRY_COMPARE(f->service->countOf(PaymentRecordLogic::deletePath), 1);
        // Gives pending events a turn, so that a row removed by mistake would show up in the
        // checks that follow.
        QCoreApplication::processEvents();
        QCOMPARE(listed(page), 2);
        QCOMPARE(member->total, 20.0);
        QVERIFY(heard.isEmpty());
        PaymentRecordDeleteDialog::setNextAnswerForTesting(true);
        click(child<QPushButton>(cards(page)[0], u"paymentRecordDelete"_s));
        QTRY_COMPARE(listed(page), 1);
        QCOMPARE(text(cards(page)[0], u"paymentRecordKind"_s), u"续费"_s);
        QVERIFY(f->overlay->events.contains(u"success:删除成功"_s));
        // The page changes the student object it was handed, so the caller's copy of the pointer
        // sees the new total. The process value stays as it was.
        QCOMPARE(member->total, 25.0);
        QCOMPARE(member->process, 3.0);
        QCOMPARE(f->members->student(u"m1"_s)->total, 25.0);
        // One event for three attempts: the cancelled and the refused deletion announce nothing.
        QCOMPARE(heard.size(), 1);
        QCOMPARE(heard[0].member.total, 25.0);
        // Back closes with the same student.
        click(child<QPushButton>(page, u"appBarBack"_s));
        QTRY_VERIFY(!panelPage<PaymentRecordPage>(*f->window));
    }

    // With a null student the request carries no memberId at all, so the service answers with the
    // payment of m1.
    void withoutAStudentNoIdIsAskedForAndTheTotalIsZero()
    {
        f->members->addPayment(f->payment(u"m1"_s, 10, 2000));
        PaymentRecordPage *page = open(nullptr);
        QVERIFY(page);
        QVERIFY(!f->service->requestsTo(PaymentRecordLogic::listPath).last().query.hasQueryItem(u"memberId"_s));
        PaymentRecordDeleteDialog::setNextAnswerForTesting(std::nullopt);
        click(child<QPushButton>(cards(page)[0], u"paymentRecordDelete"_s));
        QCOMPARE(PaymentRecordDeleteDialog::shownForTesting()[0].currentTotal, u"0.0"_s);
        // The missing total counts as 0 and the result is not held at zero: 0 - 10 = -10.
        QCOMPARE(PaymentRecordDeleteDialog::shownForTesting()[0].totalAfter, u"-10.0"_s);
    }
};

} // namespace PaymentRecordPageTests
using PaymentRecordPageTests::TestPaymentRecordPage;

KESTROVA_TEST_MAIN(TestPaymentRecordPage)
#include "tst_payment_record_page.moc"
