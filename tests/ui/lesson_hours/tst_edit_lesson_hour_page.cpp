// The renew and refund screen through its route: what the tutor sees, what typing, the
// steppers, quick choices and tabs do, the confirmation and the result the opener gets.
#include "test_registry.h"
#include "test_env.h"
#include "short_answer_limit.h"
#include "core/http/unsettled_writes.h"
#include "core/http/write_keys.h"
#include "core/l10n/app_localizations.h"
#include "lesson_hours_fixture.h"
#include "ui/edit_lesson_hour/edit_lesson_hour_confirm_dialog.h"
#include "ui/edit_lesson_hour/edit_lesson_hour_logic.h"
#include "ui/edit_lesson_hour/edit_lesson_hour_page.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/payment_record/payment_record_dialogs.h"
#include "ui/payment_record/payment_record_logic.h"
#include "ui/payment_record/payment_record_page.h"
#include "ui/widgets/elided_label.h"

#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

using namespace Qt::StringLiterals;

// A namespace of its own keeps the fixture's names out of the other files of the batch.
namespace EditLessonHourPageTests {
using LessonHoursUi::child;
using LessonHoursUi::text;
using LessonWindow::click;
using LessonWindow::panelPage;

class TestEditLessonHourPage : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<LessonHoursFixture> f;
    std::unique_ptr<QCoro::Task<QVariant>> pending;
    std::optional<QVariant> result;

    QCoro::Task<QVariant> watch(QCoro::Task<QVariant> task)
    {
        QVariant value = co_await std::move(task);
        result = value;
        co_return value;
    }
    EditLessonHourPage *open(const SharedMember &member)
    {
        pending = std::make_unique<QCoro::Task<QVariant>>(
            watch(f->navigator->pushWith(u"/editLessonHourPage"_s, QVariant::fromValue(member))));
        EditLessonHourPage *page = nullptr;
        if (!QTest::qWaitFor([&] { return (page = panelPage<EditLessonHourPage>(*f->window)) != nullptr; },
                             TestEnv::stateWaitMs))
            return nullptr;
        return page;
    }
    static QLineEdit *hours(QWidget *page) { return child<QLineEdit>(page, u"editLessonHourHours"_s); }
    static QLineEdit *amount(QWidget *page) { return child<QLineEdit>(page, u"editLessonHourAmount"_s); }
    static QString unitPrice(QWidget *page)
    {
        auto *label = child<ElidedLabel>(page, u"editLessonHourUnitPrice"_s);
        return label ? label->fullText() : u"<absent>"_s;
    }
    static void retype(QLineEdit *field, const QString &typed)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, typed);
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<LessonHoursFixture>();
        result.reset();
    }
    void cleanup()
    {
        EditLessonHourConfirmDialog::resetForTesting();
        PaymentRecordDeleteDialog::resetForTesting();
        f.reset();
        pending.reset();
    }

    void showsTheStudentAndTheStartValues()
    {
        SharedMember member = f->student(u"m1"_s, u"小明"_s, 20.5, 15);
        EditLessonHourPage *page = open(member);
        QVERIFY(page);
        QCOMPARE(text(page, u"appBarTitle"_s), u"课时管理"_s);
        QCOMPARE(text(page, u"editLessonHourRecords"_s), u"操作记录"_s);
        QCOMPARE(child<ElidedLabel>(page, u"editLessonHourName"_s)->fullText(), u"小明"_s);
        QCOMPARE(text(page, u"editLessonHourFigures"_s), u"总课时 20 · 剩余 "_s);
        QTRY_COMPARE(text(page, u"editLessonHourRemaining"_s), u"5.5"_s);
        QCOMPARE(hours(page)->text(), u"10"_s);
        QCOMPARE(amount(page)->text(), u"2000"_s);
        QCOMPARE(unitPrice(page), LessonHoursUi::unitPrice(u"200"_s));
        QCOMPARE(text(page, u"editLessonHourQuick1"_s), u"10 课时"_s);
        QVERIFY(child<QPushButton>(page, u"editLessonHourQuick1"_s)->property("selected").toBool());
        QVERIFY(!child<QPushButton>(page, u"editLessonHourQuick0"_s)->property("selected").toBool());
        QCOMPARE(text(page, u"editLessonHourAmountLabel"_s), u"续费金额"_s);
        QCOMPARE(text(page, u"editLessonHourConfirm"_s), u"确定续费"_s);
        // The service's latest figures replace the opener's, on the opener's record too.
        f->members->student(u"m1"_s)->total = 10;
        f->members->student(u"m1"_s)->process = 12;
        page->close();
        QTRY_VERIFY(!panelPage<EditLessonHourPage>(*f->window));
        QTRY_VERIFY(result.has_value());
        QVERIFY(!result->isValid());
        page = open(member);
        QTRY_COMPARE(text(page, u"editLessonHourRemaining"_s), u"-2.0"_s);
        QCOMPARE(text(page, u"editLessonHourFigures"_s), u"总课时 10 · 剩余 "_s);
        QCOMPARE(member->total, 10.0);
    }

    void withoutAStudentTheCardIsBlank()
    {
        EditLessonHourPage *page = open(nullptr);
        QVERIFY(page);
        QCOMPARE(text(page, u"editLessonHourFigures"_s), u"总课时 0 · 剩余 "_s);
        QCOMPARE(text(page, u"editLessonHourRemaining"_s), u"0.0"_s);
        QCOMPARE(child<ElidedLabel>(page, u"editLessonHourName"_s)->fullText(), QString());
    }

    void theHoursInputTakesOnlyHoursUpTo100_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("100") << "100" << "100";
        QTest::newRow("99.99") << "99.99" << "99.99";
        QTest::newRow("100.5 stops at 100.") << "100.5" << "100.";
        QTest::newRow("1000 stops at 100") << "1000" << "100";
        QTest::newRow("12.345 stops at 12.34") << "12.345" << "12.34";
        QTest::newRow("letters") << "a1b" << "1";
        QTest::newRow("lone point") << "." << ".";
    }
    void theHoursInputTakesOnlyHoursUpTo100()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        EditLessonHourPage *page = open(f->student(u"m1"_s, u"小明"_s, 20, 15));
        QVERIFY(page);
        retype(hours(page), typed);
        QCOMPARE(hours(page)->text(), shown);
        QCOMPARE(page->logic()->hoursText(), shown);
    }

    void hoursAndAmountGiveTheUnitPrice()
    {
        EditLessonHourPage *page = open(f->student(u"m1"_s, u"小明"_s, 20, 15));
        QVERIFY(page);
        retype(hours(page), u"2.5"_s);
        retype(amount(page), u"1000"_s);
        QCOMPARE(unitPrice(page), LessonHoursUi::unitPrice(u"400"_s));
        retype(hours(page), u"3"_s);
        QCOMPARE(unitPrice(page), LessonHoursUi::unitPrice(u"333.33"_s));
        // The amount keeps only what could still be an amount.
        retype(amount(page), u"12a.345"_s);
        QCOMPARE(amount(page)->text(), u"12.34"_s);
        retype(amount(page), QString());
        QCOMPARE(unitPrice(page), LessonHoursUi::unitPrice(u"0"_s));
        // A quick choice writes its hours and takes the highlight; a typed 20.0 highlights 20.
        click(child<QPushButton>(page, u"editLessonHourQuick2"_s));
        QCOMPARE(hours(page)->text(), u"20"_s);
        QVERIFY(child<QPushButton>(page, u"editLessonHourQuick2"_s)->property("selected").toBool());
        retype(hours(page), u"10.0"_s);
        QVERIFY(child<QPushButton>(page, u"editLessonHourQuick1"_s)->property("selected").toBool());
        QVERIFY(!child<QPushButton>(page, u"editLessonHourQuick2"_s)->property("selected").toBool());
        click(child<QPushButton>(page, u"editLessonHourPlus"_s));
        QCOMPARE(hours(page)->text(), u"11"_s);
        click(child<QPushButton>(page, u"editLessonHourMinus"_s));
        click(child<QPushButton>(page, u"editLessonHourMinus"_s));
        QCOMPARE(hours(page)->text(), u"9"_s);
    }

    void tabRunsDownTheScreen()
    {
        EditLessonHourPage *page = open(f->student(u"m1"_s, u"小明"_s, 20, 15));
        QVERIFY(page);
        QStringList order;
        QWidget *widget = child<QPushButton>(page, u"editLessonHourTabRenew"_s);
        for (int i = 0; i < 80 && widget; ++i, widget = widget->nextInFocusChain()) {
            if (widget->focusPolicy() & Qt::TabFocus && !widget->objectName().isEmpty() && widget->isVisibleTo(page))
                order << widget->objectName();
        }
        QCOMPARE(order.mid(0, 6), (QStringList{u"editLessonHourTabRenew"_s, u"editLessonHourTabRefund"_s,
                                               u"editLessonHourMinus"_s, u"editLessonHourHours"_s,
                                               u"editLessonHourPlus"_s, u"editLessonHourQuick0"_s}));
    }

    void theRefundTabChangesTheWordsAndKeepsTheInputs()
    {
        EditLessonHourPage *page = open(f->student(u"m1"_s, u"小明"_s, 20, 15));
        QVERIFY(page);
        retype(hours(page), u"10"_s);
        child<QPlainTextEdit>(page, u"editLessonHourRemark"_s)->setPlainText(u"退课"_s);
        click(child<QPushButton>(page, u"editLessonHourTabRefund"_s));
        QCOMPARE(page->logic()->tabIndex(), 1);
        QCOMPARE(text(page, u"editLessonHourAmountLabel"_s), u"退费金额"_s);
        QCOMPARE(text(page, u"editLessonHourConfirm"_s), u"确定退费"_s);
        QCOMPARE(child<QPushButton>(page, u"editLessonHourConfirm"_s)->property("role").toString(), u"danger"_s);
        QCOMPARE(hours(page)->text(), u"10"_s);
        QCOMPARE(amount(page)->text(), u"2000"_s);
        QCOMPARE(child<QPlainTextEdit>(page, u"editLessonHourRemark"_s)->toPlainText(), u"退课"_s);
        QCOMPARE(unitPrice(page), LessonHoursUi::unitPrice(u"200"_s));
        // Cancelled: nothing is sent.
        EditLessonHourConfirmDialog::setNextAnswerForTesting(std::nullopt);
        click(child<QPushButton>(page, u"editLessonHourConfirm"_s));
        const auto shown = EditLessonHourConfirmDialog::shownForTesting();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, u"确认退费"_s);
        using Row = std::pair<QString, QString>;
        QCOMPARE(shown[0].rows, (QList<Row>{{u"退费课时"_s, u"10 节"_s}, {u"操作后剩余"_s, u"-5 节"_s}, {u"退费金额"_s, LessonHoursUi::dialogAmount(u"2000"_s)}}));
        QCOMPARE(f->service->countOf(EditLessonHourLogic::submitPath), 0);
        // Confirmed: the refund is sent, and the page closes with the same record.
        EditLessonHourConfirmDialog::setNextAnswerForTesting(true);
        click(child<QPushButton>(page, u"editLessonHourConfirm"_s));
        QTRY_VERIFY(result.has_value());
        QCOMPARE(f->service->lastBody(EditLessonHourLogic::submitPath).value(u"remark"_s).toString(), u"退课"_s);
        const SharedMember back = result->value<SharedMember>();
        QVERIFY(back);
        QCOMPARE(back->total, 10.0);
        QCOMPARE(f->members->student(u"m1"_s)->total, 10.0);
    }

    void aFigureReadAnsweringAfterTheSubmitKeepsTheNewHours()
    {
        // The read the screen sends on opening answers only after the refund: its figures
        // are from before it, and the student keeps the hours the refund left.
        TestService::Reply before = TestService::envelope(QJsonObject{{u"total"_s, 20}, {u"process"_s, 15}});
        before.hold = true;
        f->service->script(EditLessonHourLogic::statPath, before);
        EditLessonHourPage *page = open(f->student(u"m1"_s, u"小明"_s, 20, 15));
        QVERIFY(page);
        QTRY_COMPARE(f->service->heldCount(), 1);
        retype(hours(page), u"10"_s);
        click(child<QPushButton>(page, u"editLessonHourTabRefund"_s));
        EditLessonHourConfirmDialog::setNextAnswerForTesting(true);
        click(child<QPushButton>(page, u"editLessonHourConfirm"_s));
        QTRY_VERIFY(result.has_value());
        f->service->releaseHeld();
        QTRY_COMPARE(f->service->heldCount(), 0);
        QTest::qWait(100);
        QCOMPARE(result->value<SharedMember>()->total, 10.0);
        QCOMPARE(f->members->student(u"m1"_s)->total, 10.0);
    }

    void confirmationIsRefusedWithoutUsableHoursOrAmount()
    {
        EditLessonHourPage *page = open(f->student(u"m1"_s, u"小明"_s, 20, 15));
        QVERIFY(page);
        retype(hours(page), QString());
        click(child<QPushButton>(page, u"editLessonHourConfirm"_s));
        QCOMPARE(f->overlay->events.last(), u"toast:请输入续费课时"_s);
        retype(hours(page), u"5"_s);
        retype(amount(page), u"5."_s);
        click(child<QPushButton>(page, u"editLessonHourConfirm"_s));
        QCOMPARE(f->overlay->events.last(), u"toast:请输入 0 至 99999.99 的续费金额"_s);
        QCOMPARE(EditLessonHourConfirmDialog::shownForTesting().size(), 0);
        // The real dialog: Escape sends nothing and keeps the inputs.
        retype(amount(page), u"500"_s);
        click(child<QPushButton>(page, u"editLessonHourConfirm"_s));
        ModalSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = ModalSheet::current(f->window.get())));
        QCOMPARE(text(sheet, u"editLessonHourConfirmTitle"_s), u"确认续费"_s);
        QCOMPARE(text(sheet, u"editLessonHourConfirmValue1"_s), u"10 节"_s);
        QCOMPARE(text(sheet, u"editLessonHourConfirmValue2"_s), LessonHoursUi::dialogAmount(u"500"_s));
        click(child<QPushButton>(sheet, u"editLessonHourConfirmCancel"_s));
        QTRY_VERIFY(!ModalSheet::current(f->window.get()));
        QCOMPARE(f->service->countOf(EditLessonHourLogic::submitPath), 0);
        QCOMPARE(hours(page)->text(), u"5"_s);
    }

    // No fee typed: the confirmation has no amount line, never the label with a bare unit after it.
    void noFeeTypedLeavesTheAmountLineOut_data()
    {
        QTest::addColumn<bool>("refund");
        QTest::newRow("renewal") << false;
        QTest::newRow("refund") << true;
    }
    void noFeeTypedLeavesTheAmountLineOut()
    {
        QFETCH(bool, refund);
        EditLessonHourPage *page = open(f->student(u"m1"_s, u"小明"_s, 20, 15));
        QVERIFY(page);
        retype(hours(page), u"5"_s);
        retype(amount(page), QString());
        if (refund)
            click(child<QPushButton>(page, u"editLessonHourTabRefund"_s));
        EditLessonHourConfirmDialog::setNextAnswerForTesting(std::nullopt);
        click(child<QPushButton>(page, u"editLessonHourConfirm"_s));
        const auto shown = EditLessonHourConfirmDialog::shownForTesting();
        QCOMPARE(shown.size(), 1);
        using Row = std::pair<QString, QString>;
        QCOMPARE(shown[0].rows, (QList<Row>{{refund ? u"退费课时"_s : u"续费课时"_s, u"5 节"_s},
                                            {u"操作后剩余"_s, refund ? u"0 节"_s : u"10 节"_s}}));
    }

    // Opens the form for the student, types the hours, picks the tab and confirms.
    // before runs once the form has read its figures.
    EditLessonHourPage *confirm(const SharedMember &member, bool refund, const std::function<void()> &before = {})
    {
        result.reset();
        const int reads = f->service->countOf(EditLessonHourLogic::statPath);
        EditLessonHourPage *page = open(member);
        if (!page || !QTest::qWaitFor([&] { return f->service->countOf(EditLessonHourLogic::statPath) > reads; },
                                      TestEnv::stateWaitMs))
            return nullptr;
        if (before)
            before();
        retype(hours(page), u"5"_s);
        if (refund)
            click(child<QPushButton>(page, u"editLessonHourTabRefund"_s));
        EditLessonHourConfirmDialog::setNextAnswerForTesting(true);
        click(child<QPushButton>(page, u"editLessonHourConfirm"_s));
        return page;
    }
    static void renewalAndRefundRows()
    {
        QTest::addColumn<bool>("refund");
        QTest::newRow("renewal") << false;
        QTest::newRow("refund") << true;
    }
    // The plain and success toasts shown; the failures are looked at by name (a read of an
    // earlier test's page may still fail into this one's overlay).
    QStringList shown() const
    {
        QStringList toasts;
        for (const QString &event : f->overlay->events)
            if (event.startsWith(u"toast:"_s) || event.startsWith(u"success:"_s))
                toasts << event;
        return toasts;
    }

    // A renewal or refund whose answer is lost, found made by the form's own read-back, is
    // settled there: nothing about it is said again later, and the next one of the student goes
    // at once, never "still being confirmed".
    void aChangeFoundByItsReadBackIsSettledThere_data() { renewalAndRefundRows(); }
    void aChangeFoundByItsReadBackIsSettledThere()
    {
        QFETCH(bool, refund);
        const SharedMember member = f->student(u"m1"_s, u"小明"_s, 20, 15);
        WriteKeys::instance().setServiceHonoursKeys(true);
        UnsettledWrites::instance().setPauseForTesting(600000);
        TestService::Reply late;
        late.hold = true;
        f->service->answerLate(EditLessonHourLogic::submitPath, late);
        {
            ShortAnswerLimit shortLimit(*f->service, EditLessonHourLogic::submitPath, 500);
            QVERIFY(confirm(member, refund));
            QTRY_VERIFY(result.has_value());
        }
        const QString saved = refund ? u"退费成功"_s : u"续费成功"_s;
        QCOMPARE(shown(), (QStringList{u"toast:"_s + L()->errorOutcomeUnconfirmed(), u"toast:"_s + saved}));
        QVERIFY(UnsettledWrites::instance().isEmpty());

        // Asking at once now would find nothing left to say.
        UnsettledWrites::instance().setPauseForTesting(100);
        f->overlay->events.clear();
        QVERIFY(confirm(member, refund));
        QTRY_VERIFY(result.has_value());
        QCOMPARE(shown(), QStringList{u"toast:"_s + saved});
        QVERIFY(!f->overlay->errors().contains(L()->writeStillConfirming()));
        QCOMPARE(f->service->countOf(EditLessonHourLogic::submitPath), 2);
        QCOMPARE(f->members->student(u"m1"_s)->total, refund ? 10.0 : 30.0);
    }

    // A frozen service: the write's limit passes, and the form says at once that the result is
    // not confirmed, while it reads the figures back; it does not hold the window meanwhile.
    void aFrozenServiceSaysUnconfirmedAtTheLimit_data() { renewalAndRefundRows(); }
    void aFrozenServiceSaysUnconfirmedAtTheLimit()
    {
        QFETCH(bool, refund);
        const SharedMember member = f->student(u"m1"_s, u"小明"_s, 20, 15);
        UnsettledWrites::instance().setPauseForTesting(600000);
        TestService::Reply frozen;
        frozen.hold = true;
        f->service->answerLate(EditLessonHourLogic::submitPath, frozen);
        EditLessonHourPage *page = nullptr;
        {
            ShortAnswerLimit shortLimit(*f->service, EditLessonHourLogic::submitPath, 500);
            // The read-back is held too, with the figures from before.
            page = confirm(member, refund, [this] {
                TestService::Reply stillFrozen = TestService::envelope(QJsonObject{{u"total"_s, 20}, {u"process"_s, 15}});
                stillFrozen.hold = true;
                f->service->script(EditLessonHourLogic::statPath, stillFrozen);
            });
            QVERIFY(page);
            QTRY_VERIFY(f->overlay->events.contains(u"toast:"_s + L()->errorOutcomeUnconfirmed()));
        }
        // The figures' read is still owed; the submit's answer no more, its wait over.
        QTRY_COMPARE(f->service->heldCount(EditLessonHourLogic::statPath), 1);
        QVERIFY(!f->overlay->isLoading());
        QVERIFY(!result.has_value());
        // Pressed again while the figures are still being read: not sent, and said why.
        EditLessonHourConfirmDialog::setNextAnswerForTesting(true);
        click(child<QPushButton>(page, u"editLessonHourConfirm"_s));
        QTRY_VERIFY(f->overlay->events.contains(u"toast:"_s + L()->errorOutcomeChecking()));
        QCOMPARE(f->service->countOf(EditLessonHourLogic::submitPath), 1);
        f->service->releaseHeld();
        QTRY_COMPARE(f->service->heldCount(), 0);
        // The scripted figures are from before the change: not found yet, and the form stays.
        QTRY_VERIFY(f->overlay->events.contains(u"toast:"_s + L()->errorOutcomeNotFoundYet()));
        QVERIFY(!result.has_value());
        QCOMPARE(f->service->countOf(EditLessonHourLogic::submitPath), 1);
        // The same form confirmed again is the same write: the service applies it once.
        EditLessonHourConfirmDialog::setNextAnswerForTesting(true);
        click(child<QPushButton>(page, u"editLessonHourConfirm"_s));
        QTRY_VERIFY(result.has_value());
        const QStringList keys = f->service->keysSentTo(EditLessonHourLogic::submitPath);
        QCOMPARE(keys.size(), 2);
        QCOMPARE(keys.first(), keys.last());
        QCOMPARE(f->members->student(u"m1"_s)->total, refund ? 15.0 : 25.0);
        QVERIFY(UnsettledWrites::instance().isEmpty());
    }

    // Its answer lost, the form says 确认中… while the app asks the service with the submit's
    // key, sends no other hours meanwhile, and leaving it says the change is kept. Made, it
    // closes as saved, even when the hours moved elsewhere meanwhile so the figures alone
    // cannot tell; refused, it stays with what was typed and the service's reason, and
    // confirming again is a new submit.
    void aFormFollowsItsSettlement_data()
    {
        QTest::addColumn<bool>("refund");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<double>("movedMeanwhile");
        QTest::addColumn<QString>("fee");
        QTest::newRow("renewal, made") << false << true << 0.0 << u"800"_s;
        QTest::newRow("refund, made while the hours moved elsewhere") << true << true << 3.0 << u"800"_s;
        QTest::newRow("renewal, refused") << false << false << 0.0 << u"800"_s;
        // No fee typed, none is named.
        QTest::newRow("renewal with no fee, refused") << false << false << 0.0 << QString();
    }
    void aFormFollowsItsSettlement()
    {
        QFETCH(bool, refund);
        QFETCH(bool, applied);
        QFETCH(double, movedMeanwhile);
        QFETCH(QString, fee);
        const SharedMember member = f->student(u"m1"_s, u"小明"_s, 20, 15);
        WriteKeys::instance().setServiceHonoursKeys(true);
        UnsettledWrites::instance().setPauseForTesting(600000);
        TestService::Reply late;
        late.hold = true;
        f->service->script(EditLessonHourLogic::submitPath, late);
        QPointer<EditLessonHourPage> page;
        {
            ShortAnswerLimit shortLimit(*f->service, EditLessonHourLogic::submitPath, 500);
            page = confirm(member, refund,
                           [this, fee] { retype(amount(panelPage<EditLessonHourPage>(*f->window)), fee); });
            QVERIFY(page);
            QTRY_VERIFY(f->overlay->events.contains(u"toast:"_s + L()->errorOutcomeNotFoundYet()));
        }
        auto *confirming = child<QLabel>(page, u"editLessonHourConfirming"_s);
        QVERIFY(confirming);
        QTRY_VERIFY(confirming->isVisibleTo(page));
        QCOMPARE(confirming->text(), L()->writeConfirming());

        QTest::keyClick(hours(page), Qt::Key_Escape);
        ModalSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = ModalSheet::current(f->window.get())));
        QCOMPARE(text(sheet, u"appDialogTitle"_s), L()->formUnsettledTitle());
        click(child<QPushButton>(sheet, u"appDialogCancel"_s));
        QTRY_VERIFY(!ModalSheet::current(f->window.get()));
        QVERIFY(page && !page->isClosed());

        // Other hours while the first may still land could be a second payment.
        retype(hours(page), u"6"_s);
        EditLessonHourConfirmDialog::setNextAnswerForTesting(true);
        click(child<QPushButton>(page, u"editLessonHourConfirm"_s));
        QTRY_VERIFY(f->overlay->events.contains(u"toast:"_s + L()->writeStillConfirming()));
        QCOMPARE(f->service->countOf(EditLessonHourLogic::submitPath), 1);
        retype(hours(page), u"5"_s);

        f->members->student(u"m1"_s)->total += movedMeanwhile;
        if (!applied)
            f->service->script(EditLessonHourLogic::submitPath, TestService::failure(5000, u"服务繁忙"_s));
        UnsettledWrites::instance().setPauseForTesting(100);
        QTRY_VERIFY(UnsettledWrites::instance().isEmpty());
        const double expected = 20 + movedMeanwhile + (refund ? -5 : 5);
        const QString saved = refund ? u"退费成功"_s : u"续费成功"_s;
        if (applied) {
            QTRY_VERIFY(result.has_value());
            QCOMPARE(result->value<SharedMember>()->total, expected);
            QVERIFY(f->overlay->events.contains(u"toast:"_s + saved));
            QCOMPARE(f->members->student(u"m1"_s)->total, expected);
            return;
        }
        // The notice names the submit, in the form's words, and gives the service's reason.
        QTRY_VERIFY(f->overlay->errors().contains(L()->writeSettledRefusedNamed(
            L()->writeSettledWhy(u"续费 · 小明 · 5 课时"_s + (fee.isEmpty() ? QString() : u" · "_s + L()->lessonHourDialogAmountValue(fee)),
                                 u"服务繁忙"_s))));
        QTRY_VERIFY(!confirming->isVisibleTo(page));
        QVERIFY(page && !page->isClosed());
        QCOMPARE(hours(page)->text(), u"5"_s);
        QCOMPARE(amount(page)->text(), fee);
        QCOMPARE(f->members->student(u"m1"_s)->total, 20.0);
        // Refused, leaving asks about the input again.
        QTest::keyClick(hours(page), Qt::Key_Escape);
        QTRY_VERIFY((sheet = ModalSheet::current(f->window.get())));
        QCOMPARE(text(sheet, u"appDialogTitle"_s), L()->formDiscardTitle());
        click(child<QPushButton>(sheet, u"appDialogCancel"_s));
        QTRY_VERIFY(!ModalSheet::current(f->window.get()));

        EditLessonHourConfirmDialog::setNextAnswerForTesting(true);
        click(child<QPushButton>(page, u"editLessonHourConfirm"_s));
        QTRY_VERIFY(result.has_value());
        QCOMPARE(f->members->student(u"m1"_s)->total, expected);
        const QStringList keys = f->service->keysSentTo(EditLessonHourLogic::submitPath);
        QCOMPARE(keys.size(), 3);
        QCOMPARE(keys.at(1), keys.first());
        QVERIFY(keys.last() != keys.first());
        // Nothing said the refused submit might still land.
        QCOMPARE(f->overlay->events.count(u"toast:"_s + L()->errorOutcomeNotFoundYet()), 1);
    }

    // The same renewal made again from a form opened anew while the first is being confirmed:
    // the same change, so the form says 确认中… at once and follows it, never "not made" after a
    // wait; made, it closes as saved, and the service holds one renewal.
    void theSameRenewalAgainWhileConfirmingFollowsIt()
    {
        const SharedMember member = f->student(u"m1"_s, u"小明"_s, 20, 15);
        WriteKeys::instance().setServiceHonoursKeys(true);
        UnsettledWrites::instance().setPauseForTesting(600000);
        TestService::Reply late;
        late.hold = true;
        // Not made yet: the form's read-back does not find it.
        f->service->script(EditLessonHourLogic::submitPath, late);
        QPointer<EditLessonHourPage> first;
        {
            ShortAnswerLimit shortLimit(*f->service, EditLessonHourLogic::submitPath, 500);
            first = confirm(member, false);
            QVERIFY(first);
            QTRY_VERIFY(f->overlay->events.contains(u"toast:"_s + L()->errorOutcomeNotFoundYet()));
            QVERIFY(child<QLabel>(first, u"editLessonHourConfirming"_s)->isVisibleTo(first));
        }
        first->close();
        QTRY_VERIFY(!panelPage<EditLessonHourPage>(*f->window));
        f->overlay->events.clear();

        QPointer<EditLessonHourPage> again = confirm(member, false);
        QVERIFY(again);
        auto *confirming = child<QLabel>(again, u"editLessonHourConfirming"_s);
        QTRY_VERIFY(confirming->isVisibleTo(again));
        QCOMPARE(confirming->text(), L()->writeConfirming());
        QVERIFY(!f->overlay->isLoading());
        QVERIFY(!f->overlay->events.contains(u"toast:"_s + L()->writeStillConfirming()));
        QVERIFY(!f->overlay->errors().contains(L()->writeStillConfirming()));
        QCOMPARE(f->service->countOf(EditLessonHourLogic::submitPath), 1);

        UnsettledWrites::instance().setPauseForTesting(100);
        QTRY_VERIFY(UnsettledWrites::instance().isEmpty());
        QTRY_VERIFY(!again || again->isClosed());
        QVERIFY(f->overlay->events.contains(u"toast:"_s + L()->lessonHourRenewSuccess()));
        QCOMPARE(f->members->student(u"m1"_s)->total, 25.0);
        QCOMPARE(f->service->countOf(EditLessonHourLogic::submitPath), 2);
    }

    void theRecordsLinkSharesTheStudentAndItsDeletionShowsHere()
    {
        SharedMember member = f->student(u"m1"_s, u"小明"_s, 20, 15);
        f->members->addPayment(f->payment(u"m1"_s, 10, 2000));
        EditLessonHourPage *page = open(member);
        QVERIFY(page);
        QTRY_COMPARE(f->service->countOf(EditLessonHourLogic::statPath), 1);
        click(child<QPushButton>(page, u"editLessonHourRecords"_s));
        PaymentRecordPage *records = nullptr;
        QTRY_VERIFY((records = panelPage<PaymentRecordPage>(*f->window)));
        QCOMPARE(records->logic()->member().get(), member.get());
        QTRY_COMPARE(records->logic()->records().size(), 1);
        PaymentRecordDeleteDialog::setNextAnswerForTesting(true);
        TestEnv::await(records->confirmDelete(*records->logic()->records()[0].id));
        QCOMPARE(member->total, 10.0);
        records->close();
        QTRY_VERIFY(!panelPage<PaymentRecordPage>(*f->window));
        QTRY_COMPARE(text(page, u"editLessonHourFigures"_s), u"总课时 10 · 剩余 "_s);
        QCOMPARE(text(page, u"editLessonHourRemaining"_s), u"-5.0"_s);
    }
};

} // namespace EditLessonHourPageTests
using EditLessonHourPageTests::TestEditLessonHourPage;

KESTROVA_TEST_MAIN(TestEditLessonHourPage)
#include "tst_edit_lesson_hour_page.moc"
