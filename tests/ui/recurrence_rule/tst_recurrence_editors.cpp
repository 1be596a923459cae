// The three repeat editors driven as a tutor would: they change the caller's properties in
// place, Done gives those properties back and the back arrow nothing.
#include "test_registry.h"
#include "ui/dialog/choice_row.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/recurrence_rule/custom_recurrence_end_logic.h"
#include "ui/recurrence_rule/custom_recurrence_end_page.h"
#include "ui/recurrence_rule/custom_recurrence_interval_page.h"
#include "ui/recurrence_rule/custom_recurrence_rule.h"
#include "ui/routers/navigator.h"
#include "test_env.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <ctime>

using Props = std::shared_ptr<RecurrenceProperties>;
// Drives the rule, end and interval pages with real clicks and key presses on widgets found by
// object name. Each test hands a page a shared properties object, acts on it, then compares that
// object, the texts on screen and often the recurrence rule string made from it. show() places the
// page in the test window and listens for its closing, so closedWith holds the properties after
// Done and stays null after the back arrow. A fresh window is made for each test and takes its
// page with it when it goes. The time zone is fixed once at the start, because an end date is
// written into the rule in UTC.
Q_DECLARE_METATYPE(Props)

namespace {
// Fridays and the 28th and 30th of a month, at 09:00 to 10:00.
QDateTime recurrenceEditorsLessonStart(QDate day)
{
    return QDateTime(day, QTime(9, 0));
}

// Values go in unchecked, so a test can pass an empty weekday list or an interval of 0 and see
// what the page makes of them.
Props weekly(QList<CalendarWeekDay> days = {}, int interval = 1)
{
    auto props = std::make_shared<RecurrenceProperties>();
    props->recurrenceType = RecurrenceType::weekly;
    props->weekDays = days;
    props->interval = interval;
    return props;
}

// Uses a one-hour lesson on the given day, so that tests compare the whole rule as one string and
// catch parts left over from an earlier choice.
QString ruleOf(const RecurrenceProperties &props, QDate day)
{
    return props.toRule(
        recurrenceEditorsLessonStart(day), recurrenceEditorsLessonStart(day).addSecs(3600));
}
} // namespace

// Qt Test calls init() before and cleanup() after each test function, and for each row of a
// matching _data function, so rows do not see each other's pages or properties.
class TestRecurrenceEditors : public QObject {
    Q_OBJECT

    template <class T>
    T *find(const QString &name)
    {
        // Searches only inside the page last given to show(). The name is logged on a miss because
        // most callers use the result directly.
        auto *found = page->findChild<T *>(name);
        if (!found)
            qWarning() << "no widget" << name;
        return found;
    }
    template <class T>
    T *inSheet(const QString &name)
    {
        // A sheet is found through the window and not through the page, so find() is not used for
        // its buttons. The result is null while no sheet is open.
        ModalSheet *sheet = ModalSheet::current(window.get());
        return sheet ? sheet->findChild<T *>(name) : nullptr;
    }
    void click(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }
    void clickName(const QString &name) { click(find<QWidget>(name)); }
    void typeInto(const QString &name, const QString &text)
    {
        // Selecting all and pressing Backspace clears the old text first, so an empty new text
        // still counts as an edit. The rest arrives key by key: "1200" passes through 1, 12 and
        // 120, and the page reacts to each.
        auto *field = find<QLineEdit>(name);
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
    // The label's name is the box's name plus "Text", so "ruleSummary" reads the label
    // "ruleSummaryText".
    QString summary(const QString &box) { return find<QLabel>(box + QStringLiteral("Text"))->text(); }

    // Opens a page over the test window and records how it closes.
    void show(RecurrencePage *newPage)
    {
        page = newPage;
        // Cleared for each page, so a null value after closing means that this page gave nothing
        // back.
        closedWith.reset();
        connect(page, &Page::closed, this, [this](const QVariant &result) {
            closedWith = RecurrencePage::resultProperties(result);
        });
        // The window becomes the page's owner and deletes it in cleanup(). Changing the parent
        // hides a widget, so show() has to come after this.
        page->setParent(window.get());
        page->resize(window->size());
        page->show();
    }
    void back() { clickName(QStringLiteral("appBarBack")); }
    void done() { clickName(QStringLiteral("recurrenceDone")); }

private Q_SLOTS:
    void initTestCase()
    {
        // The expected UNTIL values rest on this zone, which is eight hours ahead of UTC: 13 June
        // 2024 ends there at 23:59:59, which is 20240613T155959Z. tzset() makes the C library read
        // the new value, so both calls come before any test works with local times.
        qputenv("TZ", "Asia/Shanghai");
        tzset();
    }
    void init()
    {
        window = std::make_unique<QWidget>();
        window->resize(1000, 700);
        window->show();
        window->activateWindow();
        // Keyboard focus takes effect only in an active window, and typeInto() relies on
        // setFocus().
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    void cleanup()
    {
        // Deletes the page too, as the window is its parent.
        window.reset();
        page = nullptr;
    }

    // --- custom rule ---

    void ruleMonthlyWeekOption_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<int>("week");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("summary");
        // 30 May 2024 is a Thursday in the month's last week; 28 May a Tuesday in the fourth.
        QTest::newRow("30th") << QDate(2024, 5, 30) << -1 << QStringLiteral("每月 最后一周 的 周四")
                              << QStringLiteral("FREQ=MONTHLY;INTERVAL=1;BYDAY=TH;BYSETPOS=-1")
                              << QStringLiteral("每 1 月 的 最后一周的周四 重复");
        // The 28th counts as week 4, in line with (28 - 1) / 7 + 1 = 4, although it is also May's
        // last Tuesday. The 30th would come out as 5 and is expected as -1 instead.
        QTest::newRow("28th") << QDate(2024, 5, 28) << 4 << QStringLiteral("每月 第4周 的 周二")
                              << QStringLiteral("FREQ=MONTHLY;INTERVAL=1;BYDAY=TU;BYSETPOS=4")
                              << QStringLiteral("每 1 月 的 第4周的周二 重复");
        // The 7th is the last day that still belongs to week 1: (7 - 1) / 7 + 1 = 1, while the 8th
        // would give 2.
        QTest::newRow("7th") << QDate(2024, 5, 7) << 1 << QStringLiteral("每月 第1周 的 周二")
                             << QStringLiteral("FREQ=MONTHLY;INTERVAL=1;BYDAY=TU;BYSETPOS=1")
                             << QStringLiteral("每 1 月 的 第1周的周二 重复");
    }
    void ruleMonthlyWeekOption()
    {
        QFETCH(QDate, start);
        QFETCH(int, week);
        QFETCH(QString, option);
        QFETCH(QString, rule);
        QFETCH(QString, summary);
        auto props = std::make_shared<RecurrenceProperties>();
        props->recurrenceType = RecurrenceType::monthly;
        show(new CustomRecurrenceRule(start, props));
        // Monthly properties without a week open on the same day of every month.
        QVERIFY(find<ChoiceRow>(QStringLiteral("ruleMonthlyDay"))->isChecked());
        // Opening the page has already written the start's day into the properties; no click was
        // needed.
        QCOMPARE(props->dayOfMonth, start.day());
        QCOMPARE(find<ChoiceRow>(QStringLiteral("ruleMonthlyWeek"))->text(), option);

        clickName(QStringLiteral("ruleMonthlyWeek"));
        // The click stores the week and the weekday together. Qt numbers weekdays from Monday as
        // 1, so the Thursday row expects 4.
        QCOMPARE(props->week, week);
        QCOMPARE(props->dayOfWeek, start.dayOfWeek());
        // BYDAY names the weekday and BYSETPOS picks one of its dates in the month. In May 2024
        // the Thursdays are the 2nd, 9th, 16th, 23rd and 30th, so -1 picks the 30th.
        QCOMPARE(ruleOf(*props, start), rule);
        // The local variable summary hides the helper of the same name, hence the explicit this.
        QCOMPARE(this->summary(QStringLiteral("ruleSummary")), summary);

        // Moving on to the last day must replace the week choice: the rule below has BYMONTHDAY=-1
        // and no BYDAY or BYSETPOS left.
        clickName(QStringLiteral("ruleMonthlyLast"));
        QCOMPARE(ruleOf(*props, start), QStringLiteral("FREQ=MONTHLY;INTERVAL=1;BYMONTHDAY=-1"));
        QCOMPARE(this->summary(QStringLiteral("ruleSummary")), QStringLiteral("每 1 月 的 最后一天 重复"));
    }

    void ruleWeekdaysKeepTheirOrderAndOneStays()
    {
        const QDate friday(2024, 5, 31);
        Props props = weekly();
        show(new CustomRecurrenceRule(friday, props));
        // No weekdays given: the start's weekday alone, written in at once.
        QCOMPARE(props->weekDays, QList<CalendarWeekDay>{CalendarWeekDay::friday});

        // Monday is added after Friday. The label and the summary list the days in the order they
        // were chosen, while the rule string puts them in week order as MO,FR.
        clickName(QStringLiteral("ruleWeekday1"));
        QCOMPARE(find<QLabel>(QStringLiteral("ruleSelectedDays"))->text(), QStringLiteral("周五、周一 已选"));
        QCOMPARE(summary(QStringLiteral("ruleSummary")), QStringLiteral("每 1 周 的 周五、周一 重复"));
        QCOMPARE(ruleOf(*props, friday), QStringLiteral("FREQ=WEEKLY;INTERVAL=1;BYDAY=MO,FR"));

        // A click on a day that is already chosen takes it out, as long as another one remains.
        clickName(QStringLiteral("ruleWeekday5"));
        QCOMPARE(props->weekDays, QList<CalendarWeekDay>{CalendarWeekDay::monday});
        // The only chosen weekday stays chosen.
        clickName(QStringLiteral("ruleWeekday1"));
        QCOMPARE(props->weekDays, QList<CalendarWeekDay>{CalendarWeekDay::monday});
        QVERIFY(find<QPushButton>(QStringLiteral("ruleWeekday1"))->property("selected").toBool());

        done();
        QVERIFY(closedWith);
        // Compares addresses: Done returns the very object the caller passed in, not a copy with
        // equal values.
        QCOMPARE(closedWith.get(), props.get());
    }

    void ruleIntervalField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("interval");
        // The interval is held between 1 and 999, so 1200 ends at 999, and an empty field or 0
        // ends at 1.
        QTest::newRow("1200") << QStringLiteral("1200") << 999;
        QTest::newRow("empty") << QString() << 1;
        QTest::newRow("0") << QStringLiteral("0") << 1;
        QTest::newRow("12") << QStringLiteral("12") << 12;
        // Twenty nines do not fit in a 64-bit integer. The value must still count as too large and
        // give 999, not fall back to 1 like unreadable text.
        QTest::newRow("a long run of digits") << QStringLiteral("99999999999999999999") << 999;
        // The field refuses the letter, so only the 5 reaches it and the interval is 5.
        QTest::newRow("letters are not taken") << QStringLiteral("a5") << 5;
    }
    void ruleIntervalField()
    {
        QFETCH(QString, typed);
        QFETCH(int, interval);
        const QDate friday(2024, 5, 31);
        Props props = weekly({CalendarWeekDay::friday}, 0);
        show(new CustomRecurrenceRule(friday, props));
        // Interval 0 opens at 1, written in at once.
        QCOMPARE(find<QLineEdit>(QStringLiteral("ruleIntervalField"))->text(), QStringLiteral("1"));
        QCOMPARE(props->interval, 1);

        typeInto(QStringLiteral("ruleIntervalField"), typed);
        // The limit applies to the stored interval alone. After "1200" the properties hold 999
        // while the field still reads 1200.
        QCOMPARE(props->interval, interval);
        // The field keeps what was typed (digits only).
        QCOMPARE(find<QLineEdit>(QStringLiteral("ruleIntervalField"))->text(),
                 typed == QStringLiteral("a5") ? QStringLiteral("5") : typed);
        QCOMPARE(summary(QStringLiteral("ruleSummary")),
                 QStringLiteral("每 %1 周 的 周五 重复").arg(interval));
    }

    void ruleUnitSheetAndBack()
    {
        const QDate start(2024, 5, 14);
        Props props = weekly({CalendarWeekDay::tuesday});
        show(new CustomRecurrenceRule(start, props));
        QVERIFY(find<QWidget>(QStringLiteral("ruleWeekdayCard"))->isVisible());

        clickName(QStringLiteral("ruleUnitBox"));
        auto *month = inSheet<QPushButton>(QStringLiteral("recurrenceUnitMonth"));
        QVERIFY(month);
        click(month);
        // Waits with a time limit, since the page may get the sheet's answer only after the click
        // has returned and events have run.
        QTRY_COMPARE(props->recurrenceType, RecurrenceType::monthly);
        QVERIFY(!ModalSheet::current(window.get()));
        // The change to months takes its day from the start date, 14 May, without a further
        // choice.
        QCOMPARE(props->dayOfMonth, 14);
        QCOMPARE(summary(QStringLiteral("ruleSummary")), QStringLiteral("每 1 月 的 第 14 天 重复"));
        QVERIFY(!find<QWidget>(QStringLiteral("ruleWeekdayCard"))->isVisible());
        QVERIFY(find<QWidget>(QStringLiteral("ruleMonthlyCard"))->isVisible());

        // Closing the sheet another way changes nothing.
        clickName(QStringLiteral("ruleUnitBox"));
        click(inSheet<QPushButton>(QStringLiteral("recurrenceUnitCancel")));
        QVERIFY(!ModalSheet::current(window.get()));
        // Lets an answer still waiting in the event queue arrive, so that the next check would
        // notice a change made by Cancel.
        QCoreApplication::processEvents();
        QCOMPARE(props->recurrenceType, RecurrenceType::monthly);

        back();
        QVERIFY(page->isClosed());
        QVERIFY(!closedWith);
        // The back arrow returns no properties, yet the edits stay, because the page writes
        // straight into the caller's object. A caller that wants to discard them needs its own
        // copy.
        QCOMPARE(ruleOf(*props, start), QStringLiteral("FREQ=MONTHLY;INTERVAL=1;BYMONTHDAY=14"));
    }

    // --- end page ---

    void endOpensOnNeverAndTakesDefaults()
    {
        const QDate start(2024, 5, 14);
        Props props = weekly({CalendarWeekDay::tuesday});
        show(new CustomRecurrenceEndPage(start, props));
        QVERIFY(find<ChoiceRow>(QStringLiteral("endNever"))->isChecked());
        QCOMPARE(find<QLineEdit>(QStringLiteral("endCountField"))->text(), QStringLiteral("10"));
        QCOMPARE(summary(QStringLiteral("endSummary")), QStringLiteral("无限重复，直到手动停止"));

        clickName(QStringLiteral("endOnDate"));
        QCOMPARE(props->recurrenceRange, RecurrenceRange::endDate);
        // The default end lies 30 days after the start: 17 days from 14 May to the 31st, and 13
        // more into June.
        QCOMPARE(props->endDate, QDate(2024, 6, 13));
        QCOMPARE(find<QPushButton>(QStringLiteral("endDateChip"))->text(), QStringLiteral("2024/06/13"));
        QCOMPARE(summary(QStringLiteral("endSummary")), QStringLiteral("截止于 2024年6月13日"));
        // The series runs to the end of that day, local time.
        QCOMPARE(ruleOf(*props, start),
                 QStringLiteral("FREQ=WEEKLY;INTERVAL=1;BYDAY=TU;UNTIL=20240613T155959Z"));

        // Back after choosing keeps the choice; nothing comes back.
        back();
        QVERIFY(!closedWith);
        QCOMPARE(props->recurrenceRange, RecurrenceRange::endDate);
    }

    void endCount_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("count");
        // A typed 0 gives 1, unlike a stored 0, which becomes 10 when the count row is chosen.
        QTest::newRow("0") << QStringLiteral("0") << 1;
        QTest::newRow("5000") << QStringLiteral("5000") << 999;
        QTest::newRow("empty") << QString() << 1;
        QTest::newRow("25") << QStringLiteral("25") << 25;
    }
    void endCount()
    {
        QFETCH(QString, typed);
        QFETCH(int, count);
        const QDate start(2024, 5, 14);
        Props props = weekly({CalendarWeekDay::tuesday});
        props->recurrenceCount = 0;
        show(new CustomRecurrenceEndPage(start, props));
        // A count of 0 becomes 10 when the count rule is chosen.
        clickName(QStringLiteral("endAfterCount"));
        QCOMPARE(props->recurrenceRange, RecurrenceRange::count);
        QCOMPARE(props->recurrenceCount, 10);

        // Going back to "never" first shows that typing in the count field is enough to choose the
        // count rule again.
        clickName(QStringLiteral("endNever"));
        typeInto(QStringLiteral("endCountField"), typed);
        QVERIFY(find<ChoiceRow>(QStringLiteral("endAfterCount"))->isChecked());
        QCOMPARE(props->recurrenceRange, RecurrenceRange::count);
        QCOMPARE(props->recurrenceCount, count);
        // As with the interval, the field keeps the typed text while the limited number goes into
        // the properties, the summary and the rule.
        QCOMPARE(find<QLineEdit>(QStringLiteral("endCountField"))->text(), typed);
        QCOMPARE(summary(QStringLiteral("endSummary")), QStringLiteral("重复 %1 次后结束").arg(count));
        QCOMPARE(ruleOf(*props, start),
                 QStringLiteral("FREQ=WEEKLY;INTERVAL=1;BYDAY=TU;COUNT=%1").arg(count));

        done();
        QCOMPARE(closedWith.get(), props.get());
    }

    void endDatePicker_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("shown");
        QTest::addColumn<QDate>("last");
        QTest::newRow("usual") << QDate(2024, 5, 14) << QDate(2024, 6, 13) << QDate(2050, 1, 1);
        // Thirty days later would lie past the picker's last date.
        QTest::newRow("late start") << QDate(2049, 12, 20) << QDate(2050, 1, 1) << QDate(2050, 1, 1);
        // The picker's last date moves along with a start beyond it. Its lowest and highest dates
        // are then both 1 March 2050, which leaves one day to choose instead of a reversed range.
        QTest::newRow("start after the last date") << QDate(2050, 3, 1) << QDate(2050, 3, 1)
                                                   << QDate(2050, 3, 1);
    }
    void endDatePicker()
    {
        QFETCH(QDate, start);
        QFETCH(QDate, shown);
        QFETCH(QDate, last);
        Props props = weekly({CalendarWeekDay::tuesday});
        show(new CustomRecurrenceEndPage(start, props));
        clickName(QStringLiteral("endOnDate"));
        // The default is cut at the picker's last date: 20 December 2049 plus 30 days would be 19
        // January 2050, so 1 January is stored.
        QCOMPARE(props->endDate, shown);

        clickName(QStringLiteral("endDateChip"));
        auto *calendar = inSheet<QCalendarWidget>(QStringLiteral("datePickerCalendar"));
        QVERIFY(calendar);
        QCOMPARE(calendar->minimumDate(), start);
        QCOMPARE(calendar->maximumDate(), last);
        QCOMPARE(calendar->selectedDate(), shown);
        // The calendar's signal is sent directly, which spares the test from finding the day's
        // cell on screen. The start is the earliest day allowed, so this also checks that the
        // series may end on the day it begins.
        Q_EMIT calendar->clicked(start);
        click(inSheet<QPushButton>(QStringLiteral("pickerDone")));
        // The picked date reaches the properties after the sheet's Done, possibly a few events
        // later, so the check waits for it.
        QTRY_COMPARE(props->endDate, start);
        QCOMPARE(find<QPushButton>(QStringLiteral("endDateChip"))->text(),
                 start.toString(QStringLiteral("yyyy/MM/dd")));
    }

    void endPickedTimeOfDayIsDropped()
    {
        Props props = weekly({CalendarWeekDay::tuesday});
        // Works on the logic object alone, with no page or window involved.
        CustomRecurrenceEndLogic logic(QDate(2024, 5, 14), props);
        logic.pickEndDate(QDateTime(QDate(2024, 7, 2), QTime(15, 30)));
        // Picking a date also selects the end-date rule, so the caller need not set the rule
        // first.
        QCOMPARE(logic.rule(), CustomRecurrenceEndLogic::EndRule::endDate);
        QCOMPARE(props->endDate, QDate(2024, 7, 2));
        QCOMPARE(logic.selectedDate(), QDate(2024, 7, 2));
    }

    // --- interval page ---

    void intervalYearlyOpensOnMonth()
    {
        auto props = std::make_shared<RecurrenceProperties>();
        props->recurrenceType = RecurrenceType::yearly;
        props->interval = 0;
        show(new CustomRecurrenceIntervalPage(props));
        // The page has no choice for years and shows months instead. Its units are numbered, with
        // 1 for weeks and 2 for months.
        QVERIFY(find<QPushButton>(QStringLiteral("intervalUnit2"))->property("selected").toBool());
        QCOMPARE(find<QLabel>(QStringLiteral("intervalValue"))->text(), QStringLiteral("1"));
        // The stored 0 is shown as 1, the lowest interval, so there is nothing left to subtract.
        QVERIFY(!find<QPushButton>(QStringLiteral("intervalMinus"))->isEnabled());
        QVERIFY(find<QPushButton>(QStringLiteral("intervalPlus"))->isEnabled());
        // Opening writes nothing.
        QCOMPARE(props->recurrenceType, RecurrenceType::yearly);
        QCOMPARE(props->interval, 0);

        // Done writes what the page shows, so yearly turns into monthly and 0 into 1. The rule
        // page differs here: it corrects an interval of 0 as soon as it opens.
        done();
        QCOMPARE(closedWith.get(), props.get());
        QCOMPARE(props->recurrenceType, RecurrenceType::monthly);
        QCOMPARE(props->interval, 1);
    }

    void intervalStepperEnds()
    {
        // One step below the upper limit, so a single click reaches 999 and switches the plus
        // button off. One step down must switch it on again.
        Props props = weekly({CalendarWeekDay::tuesday}, 998);
        show(new CustomRecurrenceIntervalPage(props));
        auto *plus = find<QPushButton>(QStringLiteral("intervalPlus"));
        click(plus);
        QCOMPARE(props->interval, 999);
        QVERIFY(!plus->isEnabled());
        click(find<QPushButton>(QStringLiteral("intervalMinus")));
        QCOMPARE(props->interval, 998);
        QVERIFY(plus->isEnabled());
    }

    void intervalChipsAndBack()
    {
        // An interval of 7 matches none of the chips for 1 to 4, so no chip may look selected.
        Props props = weekly({CalendarWeekDay::tuesday}, 7);
        props->recurrenceType = RecurrenceType::daily;
        show(new CustomRecurrenceIntervalPage(props));
        for (int n = 1; n <= 4; ++n)
            QVERIFY(!find<QPushButton>(QStringLiteral("intervalChip%1").arg(n))->property("selected").toBool());
        QCOMPARE(find<QPushButton>(QStringLiteral("intervalChip3"))->text(), QStringLiteral("每3天"));

        clickName(QStringLiteral("intervalChip3"));
        QCOMPARE(props->interval, 3);
        QVERIFY(find<QPushButton>(QStringLiteral("intervalChip3"))->property("selected").toBool());
        QCOMPARE(summary(QStringLiteral("intervalSummary")), QStringLiteral("每 3 天 重复一次"));

        // Changing the unit keeps the interval of 3 and only rewords the chips, from days to
        // weeks.
        clickName(QStringLiteral("intervalUnit1"));
        QCOMPARE(props->recurrenceType, RecurrenceType::weekly);
        QCOMPARE(find<QPushButton>(QStringLiteral("intervalChip3"))->text(), QStringLiteral("每3周"));
        back();
        QVERIFY(!closedWith);
        QCOMPARE(props->recurrenceType, RecurrenceType::weekly);
        QCOMPARE(props->interval, 3);
    }

    // Pushed through the window's navigator, Done gives back the caller's own object.
    void pushedForResult()
    {
        QStackedWidget stack(window.get());
        // The route table can be empty because the page is handed over directly and not looked up
        // by name. The navigator is declared after the stack it uses, so it is destroyed first.
        Navigator navigator(RouteTable(), &stack);
        Props props = weekly({CalendarWeekDay::tuesday});
        auto *interval = new CustomRecurrenceIntervalPage(props);
        auto pending = RecurrencePage::open(&navigator, interval);
        // The page is current as soon as open() returns; only its result is still to come.
        QCOMPARE(navigator.currentPage(), interval);
        // Clicked without the helpers, which search the page set by show(), and this test does not
        // call show().
        QTest::mouseClick(interval->findChild<QPushButton *>(QStringLiteral("recurrenceDone")), Qt::LeftButton);
        const Props result = TestEnv::await(std::move(pending));
        QCOMPARE(result.get(), props.get());
    }

private:
    std::unique_ptr<QWidget> window;
    // Owned by the window and not by this pointer, which turns null by itself when the page is
    // deleted.
    QPointer<RecurrencePage> page;
    Props closedWith;
};

KESTROVA_TEST_MAIN(TestRecurrenceEditors)
#include "tst_recurrence_editors.moc"
