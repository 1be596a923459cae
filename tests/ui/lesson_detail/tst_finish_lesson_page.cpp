// The finish page through its route against the loopback service: what the tutor sees of
// each student, and what clicks on it do.
#include "test_registry.h"
#include "test_env.h"
#include "lesson_detail_fixture.h"
#include "core/bean/member/member.h"
#include "ui/edit_lesson_hour/edit_lesson_hour_confirm_dialog.h"
#include "ui/edit_lesson_hour/edit_lesson_hour_logic.h"
#include "ui/edit_lesson_hour/edit_lesson_hour_page.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/dialog/select_un_sign_reason_dialog.h"
#include "ui/lesson/finish_lesson/finish_lesson_logic.h"
#include "ui/lesson/finish_lesson/finish_lesson_page.h"
#include "ui/lesson/finish_lesson/finish_lesson_pieces.h"
#include "ui/lesson/finish_lesson/finish_student_card.h"
#include "ui/lesson/finish_lesson/hours_input_dialog.h"
#include "ui/routers/app_routes.h"
#include "ui/routers/navigator.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/widgets/elided_label.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using LessonWindow::click;
using LessonWindow::panelPage;

namespace {
// Total and process are left unset, so the figures a card shows can come from the service alone.
// Member id and name are set in every case, which open() relies on.
LessonMemberStateEntity finishLessonPageRecord(const QString &memberId, const QString &name, double reduceHour)
{
    LessonMemberStateEntity student;
    student.id = u"state-"_s + memberId;
    student.memberId = memberId;
    student.name = name;
    student.reduceHour = reduceHour;
    student.color = QString::number(0xFF3D4FB5u);
    return student;
}

// Finds a named child at any depth. A null root gives null, so a lookup inside a card that isn't
// there can be chained without a check.
template <class T>
T *in(QWidget *root, const QString &name)
{
    return root ? root->findChild<T *>(name) : nullptr;
}

// A missing label reads as "<absent>", which makes a comparison fail with a readable text instead
// of crashing.
QString label(QWidget *root, const QString &name)
{
    auto *found = in<QLabel>(root, name);
    return found ? found->text() : u"<absent>"_s;
}
} // namespace

// Each test puts students on the fake service, opens the page through the navigator and clicks its
// widgets by object name. Clicks change the controller, and the cards are redrawn afterwards, so
// card contents are mostly read with QTRY macros and cards are looked up again after a change
// instead of being held.
class TestFinishLessonPage : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<LessonDetailFixture> f;
    std::unique_ptr<QWidget> window;
    // Not owned: it is obtained from the window in init() and replaced there for the next test.
    Navigator *navigator = nullptr;
    // Keeps the coroutine that awaits the page's answer, so it is still there when the page
    // closes.
    std::unique_ptr<QCoro::Task<QVariant>> pending;
    // Empty until the page answers. That differs from holding an invalid variant, which means the
    // page closed without a result.
    std::optional<QVariant> result;

    // Pushes the page and waits until its controller has loaded. Returns null if no page came up
    // or loading outlasts the wait, so callers verify the pointer before using it.
    FinishLessonPage *open(const QList<LessonMemberStateEntity> &students, bool isFinish = false)
    {
        const QString lessonId = f->add(FakeLessonApi::single(LessonDetailFixture::afternoon(), 60, u"钢琴"_s));
        for (const LessonMemberStateEntity &student : students) {
            // Reads the optionals without a check, so a record passed in must have a member id, a
            // name and a state id. An empty name is fine.
            QJsonObject state = FakeLessonApi::memberState(*student.memberId, *student.name, 0);
            state.insert(u"id"_s, *student.id);
            f->lessons->addMemberState(lessonId, state);
        }
        QVariantMap arguments{{u"lessonId"_s, lessonId},
                              {u"lessonMemberStateEntities"_s, QVariant::fromValue(students)},
                              {u"isFinish"_s, isFinish},
                              {u"lessonStartTime"_s, LessonDetailFixture::afternoon().toMSecsSinceEpoch()}};
        // The push doesn't finish until the page closes, so its task is stored and not awaited
        // here.
        pending = std::make_unique<QCoro::Task<QVariant>>(watch(navigator->push(RouteGet::finishLessonPage, arguments)));
        auto *page = current();
        if (page && !QTest::qWaitFor([page] { return !page->logic()->isLoading(); }, TestEnv::stateWaitMs))
            return nullptr;
        // The cards of the last redraw.
        QCoreApplication::processEvents();
        return page;
    }
    // Copies the page's answer into result, where a test can wait for it. The task is taken by
    // value and so lives in this coroutine's own frame.
    QCoro::Task<QVariant> watch(QCoro::Task<QVariant> task)
    {
        QVariant value = co_await std::move(task);
        result = value;
        co_return value;
    }
    FinishLessonPage *current() const { return panelPage<FinishLessonPage>(*window); }
    // Finds a card by its index property, not by its place among the children, whose order need
    // not match the list.
    static QWidget *card(FinishLessonPage *page, int index)
    {
        const auto cards = page->findChildren<FinishStudentCard *>();
        for (FinishStudentCard *c : cards)
            if (c->property("cardIndex").toInt() == index)
                return c;
        return nullptr;
    }
    // Asks whether the widget would show once its window does, so hidden parents count but the
    // window's own state doesn't. A missing widget counts as not shown.
    static bool shows(QWidget *widget) { return widget && widget->isVisibleTo(widget->window()); }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<LessonDetailFixture>();
        window = std::make_unique<QWidget>();
        window->resize(960, 640);
        navigator = LessonService::navigatorIn(*window);
        window->show();
        result.reset();
    }
    void cleanup()
    {
        // Prepared dialog answers and the log of shown dialogs outlive a test object, so they are
        // cleared here to keep them out of the next test.
        SelectUnSignReasonDialog::resetForTesting();
        HoursInputDialog::resetForTesting();
        // The window goes first because closing it makes the page answer. The task and the fixture
        // must still exist while that answer is delivered on the next turn.
        window.reset();
        // A page closed with its window answers its opener one turn later.
        QCoreApplication::processEvents();
        pending.reset();
        result.reset();
        f.reset();
    }

    // Three students cover the kinds of card: a is short (0.5 left, 1 to take), b has a plan with
    // one of two uses spent, and c has no name.
    void eachStudentShowsHoursBillingAndCounts()
    {
        f->members->addStudent({u"a"_s, u"小明"_s, 0, 10, 9.5});
        f->members->addStudent({u"b"_s, u"小红"_s, 0, 20, 2});
        f->members->addStudent({u"c"_s, QString(), 0, 20, 4});
        FakeMemberApi::Subscription plan;
        plan.memberId = u"b"_s;
        plan.startDate = QDate(2024, 5, 1);
        plan.endDate = QDate(2024, 5, 31);
        plan.limitType = 2;
        plan.limitCount = 2;
        plan.uses = {QDate(2024, 5, 13)};
        f->members->addSubscription(plan);
        FinishLessonPage *page = open({finishLessonPageRecord(u"a"_s, u"小明"_s, 1), finishLessonPageRecord(u"b"_s, u"小红"_s, 1),
                                       finishLessonPageRecord(u"c"_s, QString(), 1)});
        QVERIFY(page);
        QCOMPARE(label(page, u"finishLessonTitle"_s), u"学员上课状态"_s);
        QCOMPARE(label(page, u"finishLessonSubtitle"_s), u"共 3 位学员"_s);
        QCOMPARE(label(page, u"finishSignedCount"_s), u"已签到 3"_s);
        // Just a counts as low; b is on a plan and c has 16 hours left.
        QCOMPARE(label(page, u"finishLowCount"_s), u"课时不足 1"_s);

        QWidget *low = card(page, 0);
        QCOMPARE(label(low, u"finishStudentHours"_s), u"共 10 · 剩余 0.5"_s);
        // 10 less 9.5 leaves 0.5, and taking 1 gives -0.5. The figure is shown below zero, not cut
        // off at 0.
        QCOMPARE(label(low, u"finishAfterRemain"_s), u"扣除后剩余 -0.5"_s);
        QVERIFY(shows(in<QLabel>(low, u"finishHoursLow"_s)));
        QVERIFY(shows(in<QPushButton>(low, u"finishRecharge"_s)));
        QCOMPARE(label(low, u"finishNoSubscription"_s), u"无有效订阅 · 按课时计费"_s);

        QWidget *byPlan = card(page, 1);
        QVERIFY(in<FinishLessonPieces::BillingSegment>(byPlan, u"finishBillingSubscription"_s)
                    ->isChosen());
        // A plan student has no hours to set, so the stepper isn't built at all.
        QVERIFY(!in<QWidget>(byPlan, u"finishHoursValue"_s));
        const auto bandTexts = in<QWidget>(byPlan, u"finishSubscriptionBand"_s)->findChildren<QLabel *>();
        QCOMPARE(bandTexts.first()->text(), u"包月 · 有效至 05/31 · 本周已用 1/2 次"_s);

        QWidget *nameless = card(page, 2);
        // The label may shorten what it displays, so the full text is compared.
        QCOMPARE(in<ElidedLabel>(nameless, u"finishStudentName"_s)->fullText(), u"未设置姓名"_s);
        QCOMPARE(nameless->findChild<FinishLessonPieces::Initial *>()->text(), u"?"_s);

        // Switching the plan student to hours brings the stepper.
        click(in<FinishLessonPieces::BillingSegment>(card(page, 1), u"finishBillingHours"_s));
        // The card is rebuilt after the switch, so it is fetched again on each try.
        QTRY_VERIFY(in<QWidget>(card(page, 1), u"finishHoursValue"_s));
        QCOMPARE(page->logic()->students()[1].billingType.value_or(-1), 0);
    }

    // A student the service no longer serves, whom the lesson still names: her figures are not
    // known, so her card shows dashes, sums nothing from them and counts her neither short nor
    // low.
    void aStudentTheServiceNoLongerServesShowsNoFigures()
    {
        // The service knows a alone; the second student exists just in the lesson's records.
        f->members->addStudent({u"a"_s, u"小明"_s, 0, 10, 9.5});
        FinishLessonPage *page = open({finishLessonPageRecord(u"a"_s, u"小明"_s, 1),
                                       finishLessonPageRecord(u"gone"_s, u"李小红"_s, 1)});
        QVERIFY(page);
        // Both ids go out in one request, and the missing student doesn't cause another.
        QCOMPARE(f->service->countOf(FinishLessonLogic::statBatchPath), 1);
        QCOMPARE(label(page, u"finishLowCount"_s), u"课时不足 1"_s);
        QCOMPARE(label(card(page, 0), u"finishStudentHours"_s), u"共 10 · 剩余 0.5"_s);
        QWidget *gone = card(page, 1);
        QCOMPARE(label(gone, u"finishStudentHours"_s), u"共 -- · 剩余 --"_s);
        QCOMPARE(label(gone, u"finishAfterRemain"_s), u"扣除后剩余 --"_s);
        // With unknown figures there is nothing to call low; treating them as 0 would mark her
        // short.
        QVERIFY(!in<QLabel>(gone, u"finishHoursLow"_s));
        // The hours to take can still be changed, from 1 to 2, while what would be left stays a
        // dash.
        click(in<FinishLessonPieces::StepperButton>(gone, u"finishHoursPlus"_s));
        QTRY_COMPARE(page->logic()->students()[1].reduceHour.value_or(-1), 2.0);
        QTRY_COMPARE(label(card(page, 1), u"finishAfterRemain"_s), u"扣除后剩余 --"_s);
    }

    // The display rounds to one decimal but the controller keeps the exact value. Entering 1.25
    // shows 1.3, and one step down gives 0.25, shown as 0.3. Stepping from the displayed 1.3 would
    // have given 0.3 instead.
    void theStepperAndTheDialogWorkFromTheExactHours()
    {
        f->members->addStudent({u"a"_s, u"小明"_s, 0, 20, 4});
        FinishLessonPage *page = open({finishLessonPageRecord(u"a"_s, u"小明"_s, 1)});
        QVERIFY(page);
        // The answer has to be set before the click, which opens the dialog and takes it.
        HoursInputDialog::setNextAnswerForTesting(u"1.25"_s);
        click(in<FinishLessonPieces::HoursBox>(card(page, 0), u"finishHoursValue"_s));
        QTRY_COMPARE(in<FinishLessonPieces::HoursBox>(card(page, 0), u"finishHoursValue"_s)->text(),
            u"1.3"_s);
        // The log holds the text each dialog opened with; here that is the record's 1, not the
        // answer typed.
        QCOMPARE(HoursInputDialog::shownForTesting(), QStringList{u"1"_s});
        click(in<FinishLessonPieces::StepperButton>(card(page, 0), u"finishHoursMinus"_s));
        QCOMPARE(page->logic()->students()[0].reduceHour.value_or(-1), 0.25);
        QTRY_COMPARE(in<FinishLessonPieces::HoursBox>(card(page, 0), u"finishHoursValue"_s)->text(),
            u"0.3"_s);
        click(in<FinishLessonPieces::StepperButton>(card(page, 0), u"finishHoursMinus"_s));
        // A step down from 0.25 stops at 0 and doesn't reach -0.75.
        QCOMPARE(page->logic()->students()[0].reduceHour.value_or(-1), 0.0);
        click(in<FinishLessonPieces::StepperButton>(card(page, 0), u"finishHoursPlus"_s));
        // The step up then starts from that 0 and gives 1, not 1.25.
        QCOMPARE(page->logic()->students()[0].reduceHour.value_or(-1), 1.0);

        // The dialog opens with the exact figure; unusable entries change nothing.
        page->logic()->setReduceHour(0, 1.25);
        // An empty entry and a lone point hold no number, so the 1.25 has to stay.
        for (const QString &typed : {QString(), u"."_s}) {
            HoursInputDialog::setNextAnswerForTesting(typed);
            click(in<FinishLessonPieces::HoursBox>(card(page, 0), u"finishHoursValue"_s));
        }
        // One dialog from the start of the test and two from the loop. Entry 1 is the first of the
        // loop, opened with the exact 1.25.
        QTRY_COMPARE(HoursInputDialog::shownForTesting().size(), 3);
        QCOMPARE(HoursInputDialog::shownForTesting().at(1), u"1.25"_s);
        QCOMPARE(page->logic()->students()[0].reduceHour.value_or(-1), 1.25);
        // 20 less 4 leaves 16, and 16 less 1.25 is 14.75, shown as 14.8.
        QTRY_COMPARE(label(card(page, 0), u"finishAfterRemain"_s), u"扣除后剩余 14.8"_s);
    }

    // Covers two ways into the field. Typed keys are judged one at a time: from "2a.5.1" the
    // letter and the second point are refused, leaving 2.51. Text that arrives whole is cut at the
    // first character that breaks the number, so "2.5.1" becomes 2.5.
    void theHoursFieldKeepsOnlyANumber()
    {
        HoursInputDialog dialog(u"1.25"_s);
        QLineEdit *field = dialog.field();
        QCOMPARE(field->text(), u"1.25"_s);
        field->clear();
        QTest::keyClicks(field, u"2a.5.1"_s);
        QCOMPARE(field->text(), u"2.51"_s);
        // A letter typed in front would cut off the rest: refused.
        field->setCursorPosition(0);
        QTest::keyClicks(field, u"x"_s);
        QCOMPARE(field->text(), u"2.51"_s);
        field->selectAll();
        // Replaces the selection in one go, as a paste would.
        field->insert(u"2.5.1"_s);
        // Emitted by hand so that the field's check runs on the inserted text.
        Q_EMIT field->textEdited(field->text());
        QCOMPARE(field->text(), u"2.5"_s);
    }

    void absentStudentsGetAReasonAndMarkingAllSignsThemIn()
    {
        f->members->addStudent({u"a"_s, u"小明"_s, 0, 20, 4});
        f->members->addStudent({u"b"_s, u"小红"_s, 0, 20, 4});
        FinishLessonPage *page = open({finishLessonPageRecord(u"a"_s, u"小明"_s, 1), finishLessonPageRecord(u"b"_s, u"小红"_s, 1)});
        QVERIFY(page);
        // The box starts ticked, since opening for editing signs everyone in, so this click marks
        // the student absent.
        click(in<QCheckBox>(card(page, 1), u"finishStudentSigned"_s));
        QCOMPARE(label(page, u"finishSignedCount"_s), u"已签到 1"_s);
        // The default reason appears on the card without the reason dialog having been opened.
        QTRY_COMPARE(label(card(page, 1), u"finishAbsenceReason"_s), u"请假"_s);
        QCOMPARE(in<FinishLessonPieces::Badge>(card(page, 1), u"finishStudentBadge"_s)->text(),
            u"未签到"_s);
        SelectUnSignReasonDialog::setNextAnswerForTesting(u"旷课"_s);
        click(in<FinishLessonPieces::Band>(card(page, 1), u"finishAbsenceRow"_s));
        QTRY_COMPARE(label(card(page, 1), u"finishAbsenceReason"_s), u"旷课"_s);
        // The dialog was opened once, by the click on the row, and started from the reason already
        // set.
        QCOMPARE(SelectUnSignReasonDialog::shownForTesting(), QStringList{u"请假"_s});

        click(in<QPushButton>(page, u"finishMarkAll"_s));
        QCOMPARE(label(page, u"finishSignedCount"_s), u"已签到 2"_s);
        // Marking all clears the reason in the record too, not just the row on the card.
        QVERIFY(!page->logic()->students()[1].reason);
    }

    void confirmingClosesWithTheRecords()
    {
        f->members->addStudent({u"a"_s, u"小明"_s, 0, 20, 4});
        FinishLessonPage *page = open({finishLessonPageRecord(u"a"_s, u"小明"_s, 1.5)});
        QVERIFY(page);
        click(in<QPushButton>(page, u"finishConfirm"_s));
        // The answer arrives after the finish request has been served and the page has closed,
        // hence the wait.
        QTRY_VERIFY(result.has_value());
        const auto records = result->value<QList<LessonMemberStateEntity>>();
        QCOMPARE(records.size(), 1);
        // 4 used plus 1.5 taken gives 5.5, both in the records handed back and on the service.
        QCOMPARE(records[0].process.value_or(-1), 5.5);
        QCOMPARE(f->members->student(u"a"_s)->process, 5.5);
    }

    // Opens the hours page twice from the card: once to leave it with no change, and once to
    // renew, which must update the figures here without reloading the page.
    void rechargeTakesTheFiguresTheHoursPageGivesBack()
    {
        f->members->addStudent({u"a"_s, u"小明"_s, 0, 10, 9});
        FinishLessonPage *page = open({finishLessonPageRecord(u"a"_s, u"小明"_s, 1)});
        QVERIFY(page);
        click(in<QPushButton>(card(page, 0), u"finishRecharge"_s));
        EditLessonHourPage *hours = nullptr;
        // The assignment sits inside the retried condition, so hours is set on the try that finds
        // the page. The extra parentheses mark the assignment as intended.
        QTRY_VERIFY((hours = panelPage<EditLessonHourPage>(*window)));
        // The hours page shows the student the finish page passed.
        QCOMPARE(hours->logic()->member()->id, std::optional<QString>(u"a"_s));
        QCOMPARE(hours->logic()->member()->name, u"小明"_s);
        // Left by its back arrow: nothing changes.
        click(hours->findChild<QPushButton *>(u"appBarBack"_s));
        // Waits for the page to be gone; otherwise the next search could find the old one.
        QTRY_VERIFY(!panelPage<EditLessonHourPage>(*window));
        QCOMPARE(page->logic()->students()[0].total.value_or(-1), 10.0);
        // A renewal of 20 hours gives the student back with the new figures.
        click(in<QPushButton>(card(page, 0), u"finishRecharge"_s));
        QTRY_VERIFY((hours = panelPage<EditLessonHourPage>(*window)));
        auto *field = hours->findChild<QLineEdit *>(u"editLessonHourHours"_s);
        QVERIFY(field);
        // Selects the present content so that the typed 20 replaces it and isn't added to it.
        field->selectAll();
        QTest::keyClicks(field, u"20"_s);
        // Prepared before the click, since confirming asks through this dialog.
        EditLessonHourConfirmDialog::setNextAnswerForTesting(true);
        click(hours->findChild<QPushButton *>(u"editLessonHourConfirm"_s));
        QTRY_VERIFY(!panelPage<EditLessonHourPage>(*window));
        // Cleared here because cleanup() resets just the other two dialogs.
        EditLessonHourConfirmDialog::resetForTesting();
        // 10 plus the 20 bought gives 30. With 9 used, the card then shows 21 remaining.
        QCOMPARE(f->members->student(u"a"_s)->total, 30.0);
        QTRY_COMPARE(page->logic()->students()[0].total.value_or(-1), 30.0);
        QTRY_COMPARE(label(card(page, 0), u"finishStudentHours"_s), u"共 30 · 剩余 21"_s);
    }

    // The tone follows the hours left after the deduction: below 0 is danger, 0 up to and
    // including 3 is warn, and more than that is sub. The rows sit at the edges: 1 - 2 = -1, 4 - 1
    // = 3, 2 - 2 = 0 and 4 - 0.5 = 3.5.
    void theHoursLeftAreColouredByHowFewRemain_data()
    {
        QTest::addColumn<double>("remaining");
        QTest::addColumn<double>("reduce");
        QTest::addColumn<QString>("colour"); // danger, warn or sub
        QTest::newRow("below zero") << 1.0 << 2.0 << u"danger"_s;
        QTest::newRow("three left") << 4.0 << 1.0 << u"warn"_s;
        QTest::newRow("none left") << 2.0 << 2.0 << u"warn"_s;
        QTest::newRow("three and a half") << 4.0 << 0.5 << u"sub"_s;
    }
    // Builds one card by itself, with no page or service request, so the figures must be set on
    // the record directly.
    void theHoursLeftAreColouredByHowFewRemain()
    {
        QFETCH(double, remaining);
        QFETCH(double, reduce);
        QFETCH(QString, colour);
        LessonMemberStateEntity student = finishLessonPageRecord(u"a"_s, u"小明"_s, reduce);
        student.state = true;
        student.total = 10;
        // Works the process back from a total of 10, so 4 remaining is stored as 6 used.
        student.process = 10 - remaining;
        FinishStudentCard card(student, /*editMode=*/true);
        auto *after = card.findChild<QLabel *>(u"finishAfterRemain"_s);
        QVERIFY(after);
        // Reads the tone name the card puts on the label, so the check doesn't depend on the
        // theme's actual colours.
        QCOMPARE(after->property("tone").toString(), colour);
    }

    // For a finished lesson the editing controls are gone and the card states what was taken.
    void viewModeShowsTheSettlementOnly()
    {
        f->members->addStudent({u"a"_s, u"小明"_s, 0, 20, 4});
        LessonMemberStateEntity finished = finishLessonPageRecord(u"a"_s, u"小明"_s, 1.5);
        finished.state = true;
        finished.billingType = 1;
        FinishLessonPage *page = open({finished}, /*isFinish=*/true);
        QVERIFY(page);
        // Confirm and mark all may exist but must not be visible, whereas the controls on the
        // cards must not be created at all.
        QVERIFY(!shows(in<QPushButton>(page, u"finishConfirm"_s)));
        QVERIFY(!shows(in<QPushButton>(page, u"finishMarkAll"_s)));
        QVERIFY(!in<QCheckBox>(page, u"finishStudentSigned"_s));
        QVERIFY(!in<QWidget>(page, u"finishBillingToggle"_s));
        QCOMPARE(label(card(page, 0), u"finishDeducted"_s), u"扣除 1.5 课时"_s);
        // In this mode the label carries the 1.5 hours taken, not the 16 remaining.
        QCOMPARE(label(card(page, 0), u"finishAfterRemain"_s), u"1.5 课时"_s);
        QVERIFY(!in<QWidget>(page, u"finishHoursValue"_s));
    }

    void anEmptyLessonIdLeavesAtOnce()
    {
        // Pushed directly because open() would supply a lesson id and then wait for a page that is
        // already closing.
        pending = std::make_unique<QCoro::Task<QVariant>>(watch(navigator->push(RouteGet::finishLessonPage, {})));
        QTRY_VERIFY(result.has_value());
        // The page has answered, but with an invalid variant: closed with nothing finished.
        QVERIFY(!result->isValid());
        QCOMPARE(f->overlay->events, QStringList{u"toast:参数错误"_s});
    }
};

KESTROVA_TEST_MAIN(TestFinishLessonPage)
#include "tst_finish_lesson_page.moc"
