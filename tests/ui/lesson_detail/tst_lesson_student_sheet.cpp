// The per-student sheet of the lesson detail: its figures and plan from the loopback
// service, the hours it lets the tutor set, the billing choice, the attendance and absence
// reason of a finished lesson, and the result it closes with.
#include "test_registry.h"
#include "look_scope.h"
#include "core/app/clock.h"
#include "core/util/hour_text.h"
#include "lesson_detail_fixture.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/lesson/lesson_detail/lesson_detail_logic.h"
#include "ui/lesson/lesson_detail/lesson_student_detail_bottom_sheet.h"
#include "ui/lesson/lesson_detail/lesson_student_detail_logic.h"
#include "ui/lesson/lesson_detail/lesson_student_sheet_parts.h"
#include "ui/member/member_detail_page.h"
#include "ui/routers/app_routes.h"
#include "ui/routers/desktop_side_panel.h"
#include "ui/routers/navigator.h"
#include "ui/theme/app_theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
namespace StudentSheetParts = LessonStudentSheetParts;

namespace {
// Wednesday 15 May 2024.
const QDate lessonDay(2024, 5, 15);

// The record as the lesson holds it: 12.0 hours in total, 2.0 used and 1.0 to take. The service
// knows the same student with 20.0 and 5.0, so a figure on the sheet tells which of the two it
// came from.
LessonMemberStateEntity student(std::optional<QString> memberId = u"m1"_s, bool signedIn = false,
                                std::optional<QString> reason = std::nullopt)
{
    LessonMemberStateEntity state;
    state.id = u"state-1"_s;
    state.memberId = std::move(memberId);
    state.name = u"王小明"_s;
    // The colour is stored as the decimal text of the ARGB value, the form in which the lesson's
    // entries carry it.
    state.color = QString::number(0xFF4CAF50u);
    state.state = signedIn;
    state.total = 12.0;
    state.process = 2.0;
    state.reduceHour = 1.0;
    state.reason = std::move(reason);
    return state;
}

// Asks whether the widget would be seen once its window is. A missing widget counts as not shown,
// so the tests need not care whether a part was hidden or never made.
bool shows(QWidget *widget)
{
    return widget && widget->isVisibleTo(widget->window());
}
} // namespace

// Most tests place the sheet directly in a plain window over the loopback service and read its
// labels by object name. The later ones go through the detail page instead, to follow a click on a
// chip as far as the service's record. What the tutor chose leaves the sheet as a result map,
// taken from confirm(), from the finished signal or from the task that show() returns.
class TestLessonStudentSheet : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<LessonDetailFixture> f;
    std::unique_ptr<QWidget> window;
    // Nine in the morning of the lesson day, so that the days left of a plan do not depend on the
    // real date. A time set by a test stays in force for those that run after it.
    FixedClock clock{QDateTime(lessonDay, QTime(9, 0)).toMSecsSinceEpoch()};

    // Puts the sheet up as the lesson detail would, for a lesson starting at 15:00 on the lesson
    // day, but with the fixed clock. The return value is the sheet itself and not the ModalSheet
    // around it.
    LessonStudentDetailBottomSheet *open(const LessonMemberStateEntity &entry, bool finished)
    {
        auto *sheet = new LessonStudentDetailBottomSheet(
            entry, finished, QDateTime(lessonDay, QTime(15, 0)).toMSecsSinceEpoch(), clock);
        new ModalSheet(window.get(), sheet);
        return sheet;
    }
    // Gives null when there is no child of that type and name; shows() accepts that, but a direct
    // call on the result does not.
    template <class T>
    static T *part(QWidget *root, const QString &name)
    {
        return root->findChild<T *>(name);
    }
    // A missing label yields a marker text, so a comparison fails legibly instead of reading
    // through a null pointer.
    static QString text(QWidget *root, const QString &name)
    {
        auto *label = root->findChild<QLabel *>(name);
        return label ? label->text() : u"<absent>"_s;
    }
    // The lesson's detail opened in the window (its result in *detail), and the sheet its
    // student chip opens; none when either did not show.
    LessonStudentDetailBottomSheet *sheetFromDetail(const QString &lessonId, std::optional<QCoro::Task<QVariant>> &detail)
    {
        Navigator *navigator = LessonService::navigatorIn(*window);
        // The task of the pushed page is handed to the caller, because it ends only when the page
        // closes and has to be kept while the test works on the sheet.
        detail.emplace(navigator->push(RouteGet::lessonDetailPage, {{u"lessonId"_s, lessonId}}));
        auto *panel = window->findChild<DesktopSidePanel *>();
        QWidget *chip = nullptr;
        // The panel is looked up once, straight after the push, while the chip is waited for, as
        // it appears only after the lesson has been loaded.
        if (!panel || !QTest::qWaitFor([&] { return (chip = panel->page()->findChild<QWidget *>(u"lessonStudentChip"_s)); },
                                       TestEnv::stateWaitMs))
            return nullptr;
        // Clicks near the left edge at mid-height, where the chip itself takes the click and not
        // its close mark.
        QTest::mouseClick(chip, Qt::LeftButton, {}, QPoint(10, chip->height() / 2));
        if (!QTest::qWaitFor([this] { return ModalSheet::current(window.get()) != nullptr; }, TestEnv::stateWaitMs))
            return nullptr;
        // The cast gives null if some other kind of sheet is open, which the callers catch with
        // their check of the returned pointer.
        return qobject_cast<LessonStudentDetailBottomSheet *>(ModalSheet::current(window.get())->panel());
    }
    // Gives m1 a plan from 1 to 25 May. The uses alternate between the lesson day and the day
    // before, Wednesday the 15th and Tuesday the 14th, so all of them fall in the same week and
    // count against a weekly limit.
    void addPlan(int limitType, int limitCount, int used)
    {
        FakeMemberApi::Subscription plan;
        plan.memberId = u"m1"_s;
        plan.startDate = QDate(2024, 5, 1);
        plan.endDate = lessonDay.addDays(10);
        plan.limitType = limitType;
        plan.limitCount = limitCount;
        for (int i = 0; i < used; ++i)
            plan.uses.append(lessonDay.addDays(-(i % 2)));
        f->members->addSubscription(plan);
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<LessonDetailFixture>();
        f->members->addStudent({u"m1"_s, u"王小明"_s, 0xFF4CAF50, 20.0, 5.0});
        window = std::make_unique<QWidget>();
        window->resize(1200, 800);
        window->show();
    }
    // The window goes first, since the sheets and pages in it work with the service that the
    // fixture holds.
    void cleanup()
    {
        window.reset();
        f.reset();
    }

    // At least one decimal is written even for whole hours, and more where they are needed. The
    // sum of 0.1 and 0.2 is not exactly 0.3 in a double, so the text has to be rounded before its
    // trailing digits are dropped.
    void hoursAreWrittenWithTheirFraction_data()
    {
        QTest::addColumn<double>("hours");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 2.0 << u"2.0"_s;
        QTest::newRow("zero") << 0.0 << u"0.0"_s;
        QTest::newRow("half") << 1.5 << u"1.5"_s;
        QTest::newRow("quarter") << 0.25 << u"0.25"_s;
        QTest::newRow("a difference") << 14.0 - 1.1 << u"12.9"_s;
        QTest::newRow("a sum") << 0.1 + 0.2 << u"0.3"_s;
        QTest::newRow("below zero") << 1.0 - 2.5 << u"-1.5"_s;
    }
    void hoursAreWrittenWithTheirFraction()
    {
        QFETCH(double, hours);
        QFETCH(QString, text);
        QCOMPARE(HourText::withFraction(hours), text);
    }

    // The reply with the figures is held back, so the state before the answer can be examined for
    // as long as the test needs. During that time the three figures are dashes and the line on
    // what remains is hidden, although the record has figures of its own.
    void theFiguresShowDashesUntilTheServiceAnswers()
    {
        TestService::Reply held = TestService::envelope(QJsonObject{{u"total"_s, 20.0}, {u"process"_s, 5.0}});
        held.hold = true;
        f->service->script(LessonStudentDetailLogic::statPath, held);
        LessonStudentDetailBottomSheet *sheet = open(student(), false);
        // Waits until the request has reached the service; only then is there a reply to hold and
        // later to release.
        QTRY_COMPARE(f->service->heldCount(), 1);
        for (const QString &name : {u"statTotal"_s, u"statDone"_s, u"statRemain"_s})
            QCOMPARE(text(sheet, name), u"--"_s);
        QVERIFY(!shows(part<QLabel>(sheet, u"afterRemain"_s)));

        f->service->releaseHeld();
        QTRY_COMPARE(text(sheet, u"statTotal"_s), u"20.0"_s);
        QCOMPARE(text(sheet, u"statDone"_s), u"5.0"_s);
        QCOMPARE(text(sheet, u"statRemain"_s), u"15.0"_s);
        QVERIFY(shows(part<QLabel>(sheet, u"afterRemain"_s)));
        // The service's 20.0 less 5.0 leave 15.0, and the 1.0 hour of this lesson brings that to
        // 14.0.
        QCOMPARE(text(sheet, u"afterRemain"_s), u"扣除后剩余 14.0"_s);
        const auto stats = f->service->requestsTo(LessonStudentDetailLogic::statPath);
        QCOMPARE(stats.first().json().toObject(), (QJsonObject{{u"memberId"_s, u"m1"_s}}));
        const auto plans = f->service->requestsTo(LessonStudentDetailLogic::activeSubscriptionPath);
        QCOMPARE(plans.size(), 1);
        // The plan is asked for by the start of the lesson, 15:00, and not by the current time of
        // 9:00.
        QCOMPARE(plans.first().query.queryItemValue(u"lessonStartTime"_s),
                 QString::number(QDateTime(lessonDay, QTime(15, 0)).toMSecsSinceEpoch()));
    }

    // The reply has no total, so the 12.0 of the lesson's record stays while the used hours change
    // to 7.0. Each figure is taken over by itself.
    void aReplyWithoutTotalKeepsTheRecordsTotal()
    {
        f->service->script(LessonStudentDetailLogic::statPath,
                           TestService::envelope(QJsonObject{{u"process"_s, 7.0}}));
        LessonStudentDetailBottomSheet *sheet = open(student(), true);
        QTRY_COMPARE(text(sheet, u"statDone"_s), u"7.0"_s);
        QCOMPARE(text(sheet, u"statTotal"_s), u"12.0"_s);
        // A finished lesson asks for no plan.
        QCOMPARE(f->service->countOf(LessonStudentDetailLogic::activeSubscriptionPath), 0);
    }

    // Without a member id there is nothing to ask for, so the record's own figures stand at once:
    // 12.0 in total and 10.0 left. A click on the profile leads nowhere.
    void aStudentWithoutIdAsksNothingAndHasNoProfile()
    {
        LessonService::navigatorIn(*window);
        LessonStudentDetailBottomSheet *sheet = open(student(std::nullopt), false);
        QCOMPARE(text(sheet, u"statTotal"_s), u"12.0"_s);
        QCOMPARE(text(sheet, u"statRemain"_s), u"10.0"_s);
        QTest::mouseClick(part<QWidget>(sheet, u"studentProfile"_s), Qt::LeftButton);
        // An absence cannot be waited for, so this leaves a short time in which an unwanted
        // request or page would turn up.
        QTest::qWait(20);
        QCOMPARE(f->service->requests().size(), 0);
        QVERIFY(!window->findChild<MemberDetailPage *>());
    }

    // The weekly limit is 5. After 4 uses one is left and the bar turns amber; after 3 uses two
    // are left and it keeps its ordinary colour.
    void aPlanWithinItsLimitBillsTheLessonAndShowsWhatIsLeft_data()
    {
        QTest::addColumn<int>("used");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("amber");
        QTest::newRow("one left") << 4 << u"本周还可 1 次"_s << true;
        QTest::newRow("two left") << 3 << u"本周还可 2 次"_s << false;
    }
    void aPlanWithinItsLimitBillsTheLessonAndShowsWhatIsLeft()
    {
        QFETCH(int, used);
        QFETCH(QString, caption);
        QFETCH(bool, amber);
        addPlan(2, 5, used);
        LessonStudentDetailBottomSheet *sheet = open(student(), false);
        QTRY_VERIFY(shows(part<QWidget>(sheet, u"subscriptionActiveCard"_s)));
        // A plan that still has room is chosen without a click, although the record did not ask
        // for it. The hour cards are hidden as long as the plan pays.
        QCOMPARE(sheet->logic()->billingType(), 1);
        QVERIFY(shows(part<QWidget>(sheet, u"billingToggle"_s)));
        QVERIFY(shows(part<QWidget>(sheet, u"subscriptionHint"_s)));
        QVERIFY(!shows(part<QWidget>(sheet, u"deductCard"_s)));
        QCOMPARE(text(sheet, u"limitCaption"_s), caption);
        QCOMPARE(text(sheet, u"subscriptionUsed"_s), u"%1 / 5 次"_s.arg(used));
        // From 15 to 25 May are 10 days, counted from the clock's day.
        QCOMPARE(text(sheet, u"subscriptionDays"_s), u"10 天"_s);
        QCOMPARE(text(sheet, u"subscriptionEnd"_s), u"05/25"_s);
        auto *bar = part<StudentSheetParts::LimitBar>(sheet, u"limitProgress"_s);
        QCOMPARE(bar->share(), used / 5.0);
        QCOMPARE(bar->fill() == QColor::fromRgba(StudentSheetParts::LimitBar::amber), amber);
        QCOMPARE(text(sheet, u"finishInfo"_s), u"完成上课时将按所选方式计费扣课时"_s);

        // The result is read from the logic directly, which leaves the sheet open for the second
        // half of the test.
        const QVariantMap result = sheet->logic()->confirm();
        QCOMPARE(result.value(u"shouldUpdateDeductedHours"_s), QVariant(false));
        // An unfinished lesson gives no reason and the record's attendance.
        QVERIFY(result.value(u"reason"_s).isNull());
        QCOMPARE(result.value(u"signState"_s), QVariant(false));
        // Switching to lesson hours brings the hour cards back.
        auto *toggle = part<StudentSheetParts::BillingToggle>(sheet, u"billingToggle"_s);
        // Segment 0 stands for lesson hours and segment 1 for the plan, the same numbers as the
        // billing type.
        QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->segmentRect(0).center().toPoint());
        QCOMPARE(sheet->logic()->billingType(), 0);
        QVERIFY(shows(part<QWidget>(sheet, u"deductCard"_s)));
        QCOMPARE(sheet->logic()->confirm().value(u"shouldUpdateDeductedHours"_s), QVariant(true));
    }

    // The offsets are days from the lesson day. A plan ending today has 0 days left. One that
    // ended on the 17th, seen on the 20th, shows no count at all and no negative number, yet still
    // covers the lesson on the 15th.
    void theDaysLeftCountFromToday_data()
    {
        QTest::addColumn<int>("todayOffset"); // from the lesson day
        QTest::addColumn<int>("endOffset");
        QTest::addColumn<QString>("days");
        QTest::newRow("ends today") << 0 << 0 << u"0 天"_s;
        QTest::newRow("ended before today") << 5 << 2 << u"<absent>"_s;
    }
    void theDaysLeftCountFromToday()
    {
        QFETCH(int, todayOffset);
        QFETCH(int, endOffset);
        QFETCH(QString, days);
        // The clock has to be set before the sheet is opened, as the days are worked out from it.
        clock.set(QDateTime(lessonDay.addDays(todayOffset), QTime(9, 0)).toMSecsSinceEpoch());
        // No limit is set on this plan, so the card says that uses are unlimited and no progress
        // bar is created.
        FakeMemberApi::Subscription plan;
        plan.memberId = u"m1"_s;
        plan.startDate = QDate(2024, 5, 1);
        plan.endDate = lessonDay.addDays(endOffset);
        f->members->addSubscription(plan);
        LessonStudentDetailBottomSheet *sheet = open(student(), false);
        QTRY_VERIFY(shows(part<QWidget>(sheet, u"subscriptionActiveCard"_s)));
        QCOMPARE(text(sheet, u"subscriptionDays"_s), days);
        QCOMPARE(text(sheet, u"subscriptionUnlimited"_s), u"订阅期内不限次数"_s);
        QVERIFY(!sheet->findChild<StudentSheetParts::LimitBar *>());
    }

    // With 5 of 5 uses spent the sheet falls back to lesson hours. The choice between the two is
    // still offered, but a click on the plan's segment changes nothing.
    void aPlanAtItsLimitBillsHoursAndCannotBeChosen()
    {
        addPlan(2, 5, 5);
        LessonStudentDetailBottomSheet *sheet = open(student(), false);
        QTRY_VERIFY(shows(part<QWidget>(sheet, u"limitReachedCard"_s)));
        QCOMPARE(sheet->logic()->billingType(), 0);
        QVERIFY(shows(part<QWidget>(sheet, u"deductCard"_s)));
        auto *toggle = part<StudentSheetParts::BillingToggle>(sheet, u"billingToggle"_s);
        QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->segmentRect(1).center().toPoint());
        QCOMPARE(sheet->logic()->billingType(), 0);
    }

    // The record says that a plan pays, but the service knows of none. The billing type is kept, a
    // simple card stands in for the plan's details, and there is no choice to switch.
    void withoutAPlanTheRecordsBillingStays()
    {
        LessonMemberStateEntity entry = student();
        entry.billingType = 1;
        LessonStudentDetailBottomSheet *sheet = open(entry, false);
        QTRY_COMPARE(f->service->countOf(LessonStudentDetailLogic::activeSubscriptionPath), 1);
        // The count above only shows that the request arrived; this gives the sheet time to take
        // in the answer.
        QTest::qWait(20);
        QVERIFY(shows(part<QWidget>(sheet, u"subscriptionSimpleCard"_s)));
        QVERIFY(!shows(part<QWidget>(sheet, u"billingToggle"_s)));
        QCOMPARE(text(sheet, u"finishInfo"_s), u"完成上课时将按以下设置扣课时"_s);
    }

    // The field and the two buttons work on the same number of hours. An emptied field counts as
    // 0.0, and the minus button is then no longer offered.
    void theHoursFieldTakesDigitsWithOnePoint()
    {
        LessonStudentDetailBottomSheet *sheet = open(student(), false);
        auto *field = part<QLineEdit>(sheet, u"hoursField"_s);
        auto *minus = part<StudentSheetParts::StepperButton>(sheet, u"hoursMinus"_s);
        QCOMPARE(field->text(), u"1.0"_s);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(sheet->logic()->deductHours(), 0.0);
        QVERIFY(!minus->isOffered());
        // The minus sign and the second point are refused key by key while the digits go through,
        // so what remains of -1.5.2 is 1.52.
        QTest::keyClicks(field, u"-1.5.2"_s);
        QCOMPARE(field->text(), u"1.52"_s);
        field->clear();
        QTest::keyClicks(field, u"0.5"_s);
        QCOMPARE(sheet->logic()->deductHours(), 0.5);
        QVERIFY(minus->isOffered());
        // A step is one whole hour. From 0.5 it would lead to -0.5, so the value stays and the
        // tutor is told why, even though the button is offered.
        QTest::mouseClick(minus, Qt::LeftButton);
        QCOMPARE(f->overlay->events.last(), u"toast:不能小于0"_s);
        QCOMPARE(sheet->logic()->deductHours(), 0.5);
        QTest::mouseClick(part<StudentSheetParts::StepperButton>(sheet, u"hoursPlus"_s), Qt::LeftButton);
        QCOMPARE(field->text(), u"1.5"_s);
        QTest::mouseClick(part<StudentSheetParts::StepperButton>(sheet, u"hoursPlus"_s), Qt::LeftButton);
        QCOMPARE(field->text(), u"2.5"_s);
        // Two steps down from 2.5 pass 1.5 and end at 0.5, so the fraction that was typed survives
        // the steps.
        QTest::mouseClick(minus, Qt::LeftButton);
        QTest::mouseClick(minus, Qt::LeftButton);
        QCOMPARE(field->text(), u"0.5"_s);
    }

    // Chips 0 and 1 both give the plain word for leave and ignore a remark. Chips 3 and 4 give the
    // trimmed remark or, without one, the word for other. When the sheet opens, a stored text that
    // is not the word for leave selects chip 4 and comes back unchanged. With no chip the reason
    // is an empty string and not null.
    void anAbsentStudentsReasonIsComposedFromChipAndRemark_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("chip");       // tapped after opening; -1 none
        QTest::addColumn<QString>("remark"); // typed after opening; empty: untouched
        QTest::addColumn<int>("selected");   // the chip selected at opening; -1 none
        QTest::addColumn<QVariant>("reason");
        QTest::newRow("stored 旷课 round-trips") << u"旷课"_s << -1 << QString() << 4 << QVariant(u"旷课"_s);
        QTest::newRow("stored leave") << u"请假"_s << -1 << QString() << 0 << QVariant(u"请假"_s);
        QTest::newRow("a leave chip drops the remark") << QString() << 1 << u"感冒"_s << -1 << QVariant(u"请假"_s);
        QTest::newRow("other with a remark") << QString() << 4 << u"  发烧 "_s << -1 << QVariant(u"发烧"_s);
        QTest::newRow("weather without remark") << QString() << 3 << QString() << -1 << QVariant(u"其他"_s);
        QTest::newRow("no chip") << QString() << -1 << QString() << -1 << QVariant(u""_s);
        QTest::newRow("stored free text") << u"家里有事"_s << -1 << QString() << 4 << QVariant(u"家里有事"_s);
    }
    void anAbsentStudentsReasonIsComposedFromChipAndRemark()
    {
        QFETCH(QString, stored);
        QFETCH(int, chip);
        QFETCH(QString, remark);
        QFETCH(int, selected);
        QFETCH(QVariant, reason);
        // An empty column stands for a record without a reason, which is passed as an empty
        // optional and not as an empty text.
        LessonStudentDetailBottomSheet *sheet =
            open(student(u"m1"_s, false, stored.isEmpty() ? std::nullopt : std::optional(stored)), true);
        QVERIFY(shows(part<QWidget>(sheet, u"reasonSection"_s)));
        QVERIFY(!shows(part<QWidget>(sheet, u"deductCard"_s)));
        // Checks all five chips, so besides the expected one being selected no other may be; with
        // -1 none is.
        for (int index = 0; index < 5; ++index)
            QCOMPARE(part<StudentSheetParts::ReasonChip>(sheet, u"reasonChip%1"_s.arg(index))->isSelected(), index == selected);
        if (chip >= 0)
            QTest::mouseClick(part<StudentSheetParts::ReasonChip>(sheet, u"reasonChip%1"_s.arg(chip)), Qt::LeftButton);
        // Typed as an input method commits it: key clicks carry ASCII only.
        if (!remark.isEmpty())
            part<QLineEdit>(sheet, u"remarkField"_s)->insert(remark);
        QCOMPARE(part<QPushButton>(sheet, u"studentSheetConfirm"_s)->text(), u"确认缺勤"_s);

        QVariantMap result;
        // The result is taken from the signal that closes the sheet, so the test covers the button
        // as well as the text that was composed.
        connect(sheet, &LessonStudentDetailBottomSheet::finished, this, [&result](const QVariantMap &r) { result = r; });
        QTest::mouseClick(part<QPushButton>(sheet, u"studentSheetConfirm"_s), Qt::LeftButton);
        QCOMPARE(result.value(u"operation"_s), QVariant(1));
        QCOMPARE(result.value(u"signState"_s), QVariant(false));
        QCOMPARE(result.value(u"reason"_s), reason);
    }

    // The record holds an absence with a reason. Signing the student in hides the reasons, brings
    // back the hours, and the result gives a null reason although the old one is still on the
    // record.
    void signingInHidesTheReasonsAndGivesNoReason()
    {
        LessonStudentDetailBottomSheet *sheet = open(student(u"m1"_s, false, u"请假"_s), true);
        auto *sign = part<StudentSheetParts::SignSwitch>(sheet, u"signSwitch"_s);
        QCOMPARE(text(sheet, u"statusTitle"_s), u"未签到"_s);
        // A quarter of the width lies in the middle of the switch's left half, the side that signs
        // in.
        QTest::mouseClick(sign, Qt::LeftButton, {}, QPoint(sign->width() / 4, sign->height() / 2));
        QCOMPARE(text(sheet, u"statusTitle"_s), u"已签到"_s);
        QVERIFY(!shows(part<QWidget>(sheet, u"reasonSection"_s)));
        QVERIFY(shows(part<QWidget>(sheet, u"deductCard"_s)));
        QCOMPARE(part<QPushButton>(sheet, u"studentSheetConfirm"_s)->text(), u"保存"_s);
        const QVariantMap result = sheet->logic()->confirm();
        QCOMPARE(result.value(u"signState"_s), QVariant(true));
        QVERIFY(result.value(u"reason"_s).isNull());
    }

    // Removing closes the sheet with operation 0 and nothing else in the map. Cancelling gives no
    // map at all, so the caller can tell it from a confirmed sheet without changes.
    void removeAndCancelCloseTheSheet()
    {
        // The task is started before the click and awaited after it, since it ends only when the
        // sheet closes.
        auto task = LessonStudentDetailBottomSheet::show(window.get(), student(), false, 0);
        QTRY_VERIFY(ModalSheet::current(window.get()));
        QWidget *panel = ModalSheet::current(window.get())->panel();
        QTest::mouseClick(part<QWidget>(panel, u"studentSheetRemove"_s), Qt::LeftButton);
        QCOMPARE(TestEnv::await(std::move(task)), std::optional<QVariantMap>(QVariantMap{{u"operation"_s, 0}}));

        auto cancelled = LessonStudentDetailBottomSheet::show(window.get(), student(), false, 0);
        QTRY_VERIFY(ModalSheet::current(window.get()));
        QTest::mouseClick(part<QPushButton>(ModalSheet::current(window.get())->panel(), u"studentSheetCancel"_s),
                          Qt::LeftButton);
        QCOMPARE(TestEnv::await(std::move(cancelled)), std::nullopt);
    }

    // Follows one change all the way: the chip opens the sheet, plus raises the hours by one, and
    // confirming closes the sheet and makes the detail send the update. The request holds the
    // changed hours and the id, and the service's record ends at 2.0.
    void aChipOfTheDetailOpensTheSheetAndItsChangeIsSaved()
    {
        const QString id = f->add(FakeLessonApi::single(QDateTime(lessonDay, QTime(15, 0)), 90, u"钢琴课"_s));
        f->lessons->addMemberState(id, FakeLessonApi::memberState(u"m1"_s, u"王小明"_s, 0xFF4CAF50));
        std::optional<QCoro::Task<QVariant>> detail;
        LessonStudentDetailBottomSheet *sheet = sheetFromDetail(id, detail);
        QVERIFY(sheet);
        QVERIFY(sheet->isVisible());
        // Fits the window with room around it.
        QVERIFY(window->rect().adjusted(16, 16, -16, -16).contains(sheet->geometry()));
        // Waits for the service's figures before clicking, so the answer does not arrive in the
        // middle of the change.
        QTRY_COMPARE(text(sheet, u"statTotal"_s), u"20.0"_s);
        QTest::mouseClick(part<StudentSheetParts::StepperButton>(sheet, u"hoursPlus"_s), Qt::LeftButton);
        QTest::mouseClick(part<QPushButton>(sheet, u"studentSheetConfirm"_s), Qt::LeftButton);
        QTRY_COMPARE(f->service->countOf(LessonDetailLogic::updateStatePath), 1);
        const QJsonObject body = f->service->requestsTo(LessonDetailLogic::updateStatePath).first().json().toObject();
        QCOMPARE(body.keys(), (QStringList{u"id"_s, u"reduceHour"_s}));
        QCOMPARE(body.value(u"reduceHour"_s).toDouble(), 2.0);
        QTRY_COMPARE(f->lessons->memberStates(id).first().value(u"reduceHour"_s).toDouble(), 2.0);
    }

    // A student the service no longer serves (left out of its list, her record unreadable) whom
    // the lesson still names, her state stored with figures of its own: her figures are not
    // known, so the sheet shows dashes and sums nothing from them, also after her figures' read
    // failed.
    void aStudentTheServiceNoLongerServesShowsNoFigures()
    {
        const QString id = f->add(FakeLessonApi::single(QDateTime(lessonDay, QTime(15, 0)), 90, u"钢琴课"_s));
        const QJsonObject gone = FakeLessonApi::memberState(u"gone"_s, u"李小红"_s, 0xFF4CAF50);
        // Makes sure of the premise: the stored entry does have figures, so the dashes below are a
        // decision of the sheet and not a lack of data.
        QVERIFY(gone.contains(u"total"_s) && gone.contains(u"process"_s));
        f->lessons->addMemberState(id, gone);
        std::optional<QCoro::Task<QVariant>> detail;
        LessonStudentDetailBottomSheet *sheet = sheetFromDetail(id, detail);
        QVERIFY(sheet);
        QTRY_COMPARE(f->service->countOf(LessonStudentDetailLogic::statPath), 1);
        // The line on what remains is hidden until the read has ended, so its appearance marks the
        // moment from which the dashes are final.
        QTRY_VERIFY(shows(part<QLabel>(sheet, u"afterRemain"_s)));
        for (const QString &name : {u"statTotal"_s, u"statDone"_s, u"statRemain"_s})
            QCOMPARE(text(sheet, name), u"--"_s);
        QCOMPARE(text(sheet, u"afterRemain"_s), u"扣除后剩余 --"_s);
        // The hours to take are hers to choose still; what would be left stays unknown.
        QTest::mouseClick(part<StudentSheetParts::StepperButton>(sheet, u"hoursPlus"_s), Qt::LeftButton);
        QCOMPARE(text(sheet, u"afterRemain"_s), u"扣除后剩余 --"_s);
        QCOMPARE(text(sheet, u"statRemain"_s), u"--"_s);
    }

    // The close mark works from the detail itself, without the sheet. No dialog answer is
    // prepared, so the request going out also shows that no question stood in the way.
    void theChipsCloseMarkRemovesTheStudent()
    {
        Navigator *navigator = LessonService::navigatorIn(*window);
        const QString id = f->add(FakeLessonApi::single(QDateTime(lessonDay, QTime(15, 0)), 90, u"钢琴课"_s));
        f->lessons->addMemberState(id, FakeLessonApi::memberState(u"m1"_s, u"王小明"_s, 0xFF4CAF50));
        auto detail = navigator->push(RouteGet::lessonDetailPage, {{u"lessonId"_s, id}});
        auto *panel = window->findChild<DesktopSidePanel *>();
        QWidget *remove = nullptr;
        // The chips appear only after the lesson has loaded, so each retry looks for the close
        // mark again and keeps the pointer once it is found.
        QTRY_VERIFY((remove = panel->page()->findChild<QWidget *>(u"studentRemove"_s)));
        QTest::mouseClick(remove, Qt::LeftButton);
        QTRY_COMPARE(f->service->countOf(LessonDetailLogic::deleteStatePath), 1);
        // Waited for separately, as the service has counted the request before the page has taken
        // in the reply.
        QTRY_VERIFY(!panel->page()->findChild<QWidget *>(u"lessonStudentChip"_s));
        QCOMPARE(f->lessons->memberStates(id).size(), 0);
    }

    // Leaving for the profile closes the sheet with no result, just as cancelling does, so the
    // lesson is not changed. The page that opens gets its id, name and colour from the lesson's
    // entry, with the colour text turned back into a colour.
    void theProfileClosesTheSheetAndOpensTheStudent()
    {
        LessonService::navigatorIn(*window);
        auto task = LessonStudentDetailBottomSheet::show(window.get(), student(), false, 0);
        QTRY_VERIFY(ModalSheet::current(window.get()));
        QTest::mouseClick(part<QWidget>(ModalSheet::current(window.get())->panel(), u"studentProfile"_s),
                          Qt::LeftButton);
        QCOMPARE(TestEnv::await(std::move(task)), std::nullopt);
        auto *page = window->findChild<MemberDetailPage *>();
        QVERIFY(page);
        QCOMPARE(page->member().id, std::optional<QString>(u"m1"_s));
        QCOMPARE(page->member().name, u"王小明"_s);
        QCOMPARE(page->member().color, QColor::fromRgba(0xFF4CAF50));
    }

    // The confirm button's icon is drawn in the ink of its own text: dark on the warn fill of
    // an absence, as on the primary fill of a save, in either theme.
    void theConfirmIconTakesTheInkOfItsText_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("absent");
        QTest::newRow("light, absence") << false << true;
        QTest::newRow("light, save") << false << false;
        QTest::newRow("dark, absence") << true << true;
        QTest::newRow("dark, save") << true << false;
    }
    void theConfirmIconTakesTheInkOfItsText()
    {
        QFETCH(bool, dark);
        QFETCH(bool, absent);
        // Held in a variable so that the theme lasts for the whole test, and taken before the
        // sheet is made so that the sheet is built in it.
        const auto look = lookForScope(dark);
        LessonStudentDetailBottomSheet *sheet = open(student(u"m1"_s, !absent), true);
        auto *confirm = part<QPushButton>(sheet, u"studentSheetConfirm"_s);
        QCOMPARE(confirm->text(), absent ? u"确认缺勤"_s : u"保存"_s);
        // The style is applied to a widget at the latest when it is first shown; asking for it
        // here makes sure that the palette read below is the final one.
        confirm->ensurePolished();
        const QColor text = confirm->palette().color(QPalette::ButtonText);
        const QImage icon = confirm->icon().pixmap(confirm->iconSize()).toImage().convertToFormat(QImage::Format_ARGB32);
        QColor ink;
        // Looks for the most opaque pixel, because the edges of the drawing are blended and would
        // give a weaker colour. The check for a valid colour lets the first pixel in: an unset
        // QColor reports full opacity, which no pixel could exceed.
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x)
                if (icon.pixelColor(x, y).alpha() > ink.alpha() || !ink.isValid())
                    ink = icon.pixelColor(x, y);
        // An icon that was empty or drawn only faintly would fail here, before its colour is
        // judged.
        QVERIFY(ink.alpha() > 200);
        // The differences of the three channels are added up; a sum below 12 leaves room for
        // rounding in the rendering but not for a different ink.
        const int apart = qAbs(ink.red() - text.red()) + qAbs(ink.green() - text.green())
                          + qAbs(ink.blue() - text.blue());
        QVERIFY2(apart < 12, qPrintable(ink.name() + u" beside "_s + text.name()));
    }
};

KESTROVA_TEST_MAIN(TestLessonStudentSheet)
#include "tst_lesson_student_sheet.moc"
