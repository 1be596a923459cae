// The subscription half of the student's page over the loopback service, on a fixed day
// (2024-05-10): the plan it shows, the switch, opening, renewing, pausing and resuming.
#include "test_registry.h"
#include "member_screen_fixture.h"
#include "core/app/clock.h"
#include "core/app/flavor.h"
#include "ui/dialog/app_dialog.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/member/member_billing_switch.h"
#include "ui/member/member_detail_page.h"
#include "ui/theme/app_theme_colors.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;
using TestEnv::await;

namespace {
// Every day count below is measured from this date: a plan ending 05/31 has 31 - 10 = 21 days
// left. The page's clock and the fake server are both set to it, so the two agree on which plan is
// current.
const QDate subscriptionTestToday(2024, 5, 10);

// Builds a plan for student 7, the id that init() adds and show() opens. Status 1 is a plan
// switched on; the data rows pass 0 for one switched off. Limit, price and period stay at the
// fake's defaults unless a test sets them.
FakeMemberApi::Subscription subscriptionTestPlan(const QDate &start, const QDate &end, int status = 1)
{
    FakeMemberApi::Subscription plan;
    plan.memberId = u"7"_s;
    plan.startDate = start;
    plan.endDate = end;
    plan.status = status;
    return plan;
}
} // namespace

// Each test puts plans into the fake server, opens the page, works it through widgets found by
// object name, and then checks three sides: what the page shows, what request the service logged,
// and what the fake server holds afterwards. Scripted replies stand in for the fake's own answer
// where a test needs a failure or a delay.
class TestMemberSubscription : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<MemberScreenFixture> f;
    // Ten in the morning local time on the test day. The page gets this clock on opening, so
    // results do not depend on the day the tests run.
    FixedClock clock{QDateTime(subscriptionTestToday, QTime(10, 0)).toMSecsSinceEpoch()};
    // Turns null by itself when the page is deleted, which is what lets find() answer nullptr
    // instead of reaching into a dead page.
    QPointer<MemberDetailPage> page;

    // Opens the page and waits until it has settled. Plans and scripted replies for the first load
    // must be in place before this call. A failed check in here returns from this helper only; the
    // calling test still runs on.
    void show()
    {
        auto member = std::make_shared<Member>(u"王小明"_s);
        member->id = u"7"_s;
        page = MemberDetailPage::open(member, clock);
        QVERIFY(page);
        // Both loads answered: the figures and the plan's look.
        QTRY_VERIFY(!page->isLoading());
        // Exactly one request for the active plan on opening. anAddWithoutDataIsNoSuccess() builds
        // on this number: a count still at 1 later means that no reload took place.
        QTRY_COMPARE(f->service->countOf(u"memberSubscription/active"_s), 1);
        // The count proves that the request arrived, not that its answer has been applied, so the
        // event loop gets a little time to rebuild the half.
        QTest::qWait(50);
    }
    // Searches from the window rather than the page, so that sheets and the date picker lying over
    // the page are found as well. The result may be replaced by the next rebuild: look it up again
    // after anything that loads.
    template <class T> T *find(const QString &name) const
    {
        return page ? page->window()->findChild<T *>(name) : nullptr;
    }
    QString text(const QString &name) const
    {
        auto *label = find<QLabel>(name);
        return label ? label->text() : u"<none>"_s;
    }
    MemberBillingSwitch *billingSwitch() const { return find<MemberBillingSwitch>(u"memberBillingSwitch"_s); }
    // Segment 0 is the hours half, 1 the subscription half. The click goes to the middle of the
    // rectangle the switch itself reports, so it does not depend on the layout's measures.
    void tapHalf(int segment)
    {
        MemberBillingSwitch *toggle = billingSwitch();
        QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->halfRect(segment).center().toPoint());
    }
    // Pairs the n-th label with the n-th value and joins them with a space, as in "剩余 21 天". The
    // order is that of the child widgets, so the tests also fix the order in which the columns are
    // created.
    QStringList columns() const
    {
        QStringList found;
        const auto labels = page->findChildren<QLabel *>(u"memberSubscriptionColumnLabel"_s);
        const auto values = page->findChildren<QLabel *>(u"memberSubscriptionColumnValue"_s);
        for (qsizetype i = 0; i < labels.size() && i < values.size(); ++i)
            found << labels[i]->text() + u' ' + values[i]->text();
        return found;
    }
    // Waits for the button to exist and be visible, not for it to be enabled. Tests that care
    // about the enabled state check it themselves.
    void click(const QString &name)
    {
        // The half is rebuilt whenever a load answers and shows on the event loop's next pass:
        // look again on every try, or a rebuild during the wait leaves a deleted button here.
        QPushButton *button = nullptr;
        // The macro evaluates the whole expression again on each try, assignment included, so the
        // button clicked is the one found last.
        QTRY_VERIFY((button = find<QPushButton>(name)) && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Replaces the field's content. The text goes through the field's own input handling instead
    // of setText(), so filters take effect: "1a2.3.4" typed as a price ends up as 12.34.
    void type(const QString &name, const QString &value)
    {
        auto *field = find<QLineEdit>(name);
        QVERIFY(field);
        field->selectAll();
        // Clears the field explicitly because an empty value types nothing afterwards and would
        // otherwise leave the old text standing.
        QTest::keyClick(field, Qt::Key_Backspace);
        // Key clicks carry Latin-1 only; other text arrives as an input method would put it.
        if (std::all_of(value.cbegin(), value.cend(), [](QChar c) { return c.unicode() < 128; }))
            QTest::keyClicks(field, value);
        else
            field->insert(value);
    }
    // Picks a day in the date picker the field opens.
    void pickDay(const QString &field, const QDate &day, const QDate &first, const QDate &last)
    {
        // The picker is one of the window's overlays; first and last are the bounds it must offer,
        // checked before a day is chosen.
        click(field);
        QCalendarWidget *calendar = nullptr;
        QTRY_VERIFY((calendar = find<QCalendarWidget>(u"datePickerCalendar"_s)));
        QCOMPARE(calendar->minimumDate(), first);
        QCOMPARE(calendar->maximumDate(), last);
        // setSelectedDate() does not emit clicked(), which comes from a real mouse click, so the
        // signal is sent by hand for the listeners that wait for it.
        calendar->setSelectedDate(day);
        Q_EMIT calendar->clicked(day);
        click(u"pickerDone"_s);
        // Waits until the picker is gone; otherwise a pickDay() following at once could find this
        // old calendar and check its bounds.
        QTRY_VERIFY(!find<QCalendarWidget>(u"datePickerCalendar"_s));
    }
    // The date buttons carry the day as their text, in the form 2024-05-10. There is no null
    // check, so the sheet with this field must already be open.
    QString dateOf(const QString &field) const { return find<QPushButton>(field)->text(); }

private Q_SLOTS:
    // Runs before each test function and before each data row, so no plan, script or logged
    // request carries over from one row to the next.
    void init()
    {
        f = std::make_unique<MemberScreenFixture>();
        await(f->storage->setString(MemberPrefs::memberTagsCache, QString()));
        // Recorded dialogs and the prepared answer are static, so a new fixture does not clear
        // them. pausesAndResumes() expects exactly one dialog shown and needs this reset.
        AppDialog::resetForTesting();
        // The fake server decides by this day which plan is active; it has to match the page's
        // clock.
        f->members->setToday(subscriptionTestToday);
        // Ten lessons, two of them used: hence the "剩 8" that showsThePlan() expects under the
        // hours half.
        f->add(u"7"_s, u"王小明"_s, 10, 2);
    }
    void cleanup()
    {
        // The page goes first, while the fixture it was opened on still exists. If it is already
        // gone, the pointer is null and the delete does nothing.
        delete page;
        f.reset();
    }

    // Which plan is shown and how: the active one, else the list by priority and end.
    void showsThePlan_data()
    {
        QTest::addColumn<QList<FakeMemberApi::Subscription>>("plans");
        QTest::addColumn<int>("activeReply"); // 0 the fake's, 1 a plan without id, 2 HTTP 500
        // The half the page opens on by itself: 1 when a plan is in force, 0 when it has not
        // begun, has ended or does not exist.
        QTest::addColumn<int>("segment");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("columns");
        // The text of the card's button. Just "停卡" can be pressed; in the other states the button
        // merely repeats the status.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QColor>("fill");

        const AppThemeColors &c = AppThemeColors::current();
        FakeMemberApi::Subscription weekly = subscriptionTestPlan({2024, 5, 1}, {2024, 5, 31});
        weekly.limitType = 2;
        weekly.limitCount = 2;
        // 10 May 2024 is a Friday, so 7 May lies in its week and 3 May in the week before. One use
        // of two counts, which gives "1 / 2" and a progress of 0.5.
        weekly.uses = {QDate(2024, 5, 7), QDate(2024, 5, 3)}; // this week, and the one before
        QTest::newRow("active, weekly limit")
            << QList{weekly} << 0 << 1 << u"生效中"_s << u"订阅生效中"_s
            << QStringList{u"有效期至 05/31"_s, u"剩余 21 天"_s, u"本周已用 1 / 2 次"_s} << u"停卡"_s << c.primary;
        // The end day belongs to the plan: with 0 days left it is still in force and can still be
        // paused.
        QTest::newRow("ending today")
            << QList{subscriptionTestPlan({2024, 5, 1}, {2024, 5, 10})} << 0 << 1 << u"生效中"_s << u"订阅生效中"_s
            << QStringList{u"有效期至 05/10"_s, u"剩余 0 天"_s} << u"停卡"_s << c.primary;
        // The days left run from today, not from the plan's start: 21 to the end of May plus 30 in
        // June make 51.
        QTest::newRow("not started")
            << QList{subscriptionTestPlan({2024, 6, 1}, {2024, 6, 30})} << 0 << 0 << u"待生效"_s << u"待生效"_s
            << QStringList{u"开始日期 06/01"_s, u"有效期至 06/30"_s, u"剩余 51 天"_s} << u"待生效"_s << c.success;
        QTest::newRow("ended")
            << QList{subscriptionTestPlan({2024, 4, 1}, {2024, 4, 30})} << 0 << 0 << u"已过期"_s << u"已过期"_s
            << QStringList{u"有效期至 04/30"_s} << u"已过期"_s << c.textSub;
        // All three plans cover 10 May. The ends are 1 June, 1 July and 20 May, so the second
        // wins, with 21 + 30 + 1 = 52 days. The reply says active but names no plan, which sends
        // the page to the list.
        QTest::newRow("no id in the active reply: the later end of two current")
            << QList{subscriptionTestPlan({2024, 5, 1}, {2024, 6, 1}), subscriptionTestPlan({2024, 5, 5}, {2024, 7, 1}),
                     subscriptionTestPlan({2024, 5, 2}, {2024, 5, 20})}
            << 1 << 1 << u"生效中"_s << u"订阅生效中"_s << QStringList{u"有效期至 07/01"_s, u"剩余 52 天"_s}
            << u"停卡"_s << c.primary;
        // The switched-off plan covers today and ends much later, yet the ended one is shown: the
        // status outranks the dates.
        QTest::newRow("active call failing: switched off only last")
            << QList{subscriptionTestPlan({2024, 5, 1}, {2024, 12, 31}, 0), subscriptionTestPlan({2024, 3, 1}, {2024, 3, 31})}
            << 2 << 0 << u"已过期"_s << u"已过期"_s << QStringList{u"有效期至 03/31"_s} << u"已过期"_s << c.textSub;
        // The ended plan comes first in the list, so taking the first entry would fail here. 21 +
        // 2 gives the 23 days left.
        QTest::newRow("active call failing: not started before ended")
            << QList{subscriptionTestPlan({2024, 4, 1}, {2024, 4, 30}), subscriptionTestPlan({2024, 6, 1}, {2024, 6, 2})}
            << 2 << 0 << u"待生效"_s << u"待生效"_s
            << QStringList{u"开始日期 06/01"_s, u"有效期至 06/02"_s, u"剩余 23 天"_s} << u"待生效"_s << c.success;
        // An empty status marks the row without a plan. showsThePlan() then checks the empty half
        // and returns before it reads columns, action and colour.
        QTest::newRow("none") << QList<FakeMemberApi::Subscription>{} << 0 << 0 << u"未开通"_s << QString()
                              << QStringList{} << QString() << QColor();
    }
    void showsThePlan()
    {
        QFETCH(QList<FakeMemberApi::Subscription>, plans);
        QFETCH(int, activeReply);
        QFETCH(int, segment);
        QFETCH(QString, subtitle);
        QFETCH(QString, status);
        QFETCH(QStringList, columns);
        QFETCH(QString, action);
        QFETCH(QColor, fill);
        for (const FakeMemberApi::Subscription &plan : plans)
            f->members->addSubscription(plan);
        // Reply 0 scripts nothing, so the fake answers from the plans just added. The other two
        // make the active call useless, each in its own way, and the plan must come from the list.
        if (activeReply == 1)
            f->service->script(u"memberSubscription/active"_s,
                               TestService::envelope(QJsonObject{{u"active"_s, true}, {u"state"_s, 1}}));
        else if (activeReply == 2)
            f->service->script(u"memberSubscription/active"_s, TestService::raw(500, "x"));
        show();
        // Retries because the list may answer after show() has returned; the checks that follow
        // rely on the plan having arrived.
        QTRY_COMPARE(billingSwitch()->subtitle(1), subtitle);
        QCOMPARE(page->billingSegment(), segment);
        QCOMPARE(billingSwitch()->subtitle(0), u"剩 8"_s);
        // Holds for the HTTP 500 rows too: a failing active call is covered by the list and shows
        // the user no error.
        QCOMPARE(f->overlay->errors(), QStringList());
        // When the page opened on the hours, the subscription half has to be brought up before its
        // card can be checked.
        if (segment == 0) {
            tapHalf(1);
            QCOMPARE(page->billingSegment(), 1);
        }
        QVERIFY(!find<QWidget>(u"memberDetailHoursHalf"_s)->isVisible());
        if (status.isEmpty()) {
            QVERIFY(find<QWidget>(u"memberSubscriptionEmpty"_s));
            QCOMPARE(find<QPushButton>(u"memberSubscriptionOpen"_s)->text(), u"开通订阅"_s);
            return;
        }
        QCOMPARE(text(u"memberSubscriptionStatus"_s), status);
        // The fetched list hides the method of the same name, hence the explicit this.
        QCOMPARE(this->columns(), columns);
        QCOMPARE(find<QPushButton>(u"memberSubscriptionAction"_s)->text(), action);
        QCOMPARE(find<QPushButton>(u"memberSubscriptionAction"_s)->isEnabled(), action == u"停卡"_s);
        QCOMPARE(find<QWidget>(u"memberSubscriptionCard"_s)->property("fill").value<QColor>(), fill);
        // last() needs a non-empty list; the one row without columns has returned above. Just the
        // weekly row has a usage column, and with it a progress.
        if (columns.last().startsWith(u"本周"_s))
            QCOMPARE(find<QWidget>(u"memberSubscriptionCard"_s)->property("progress").toDouble(), 0.5);
    }

    // Once the user has chosen a half, a plan arriving later does not take it over.
    void theUsersHalfStays()
    {
        f->members->addSubscription(subscriptionTestPlan({2024, 5, 1}, {2024, 5, 31}));
        // The reply is the fake's own answer, merely held back until releaseHeld(), so what
        // arrives late is a real active plan.
        TestService::Reply held = TestService::envelope(f->members->activeOn(u"7"_s, subscriptionTestToday));
        held.hold = true;
        f->service->script(u"memberSubscription/active"_s, held);
        auto member = std::make_shared<Member>(u"王小明"_s);
        member->id = u"7"_s;
        // Opens the page directly because show() waits for the loads to be answered, and here one
        // of them is being held.
        page = MemberDetailPage::open(member, clock);
        QTRY_COMPARE(f->service->countOf(u"memberSubscription/active"_s), 1);
        // Two taps end on the half the page started with. That is the point: segment 0 is now the
        // user's choice, whereas an untouched page would move to 1 once this plan arrived.
        tapHalf(1);
        tapHalf(0);
        QCOMPARE(page->billingSegment(), 0);
        f->service->releaseHeld();
        // The new subtitle shows that the late plan has been applied; without this wait the
        // segment check could pass before anything had happened.
        QTRY_COMPARE(billingSwitch()->subtitle(1), u"生效中"_s);
        QCOMPARE(page->billingSegment(), 0);
        QVERIFY(find<QWidget>(u"memberDetailHoursHalf"_s)->isVisible());
    }

    // From an empty page through the sheet to the stored plan. It compares the whole request body,
    // including the ids and dates that sendsWhatWasTyped() leaves out.
    void opensAYearlyPlan()
    {
        show();
        tapHalf(1);
        click(u"memberSubscriptionOpen"_s);
        QTRY_COMPARE(text(u"memberSubscriptionSheetTitle"_s), u"开通订阅套餐"_s);
        // The sheet starts with one month: from 10 May to 9 June, the day before the same date a
        // month on. The end is derived from the start, so its button is disabled.
        QCOMPARE(dateOf(u"memberSubscriptionEnd"_s), u"2024-06-09"_s);
        QVERIFY(!find<QPushButton>(u"memberSubscriptionEnd"_s)->isEnabled());
        click(u"memberSubscriptionPeriod4"_s);
        QCOMPARE(dateOf(u"memberSubscriptionStart"_s), u"2024-05-10"_s);
        // A year by the same rule: 10 May 2024 to 9 May 2025, both days included.
        QCOMPARE(dateOf(u"memberSubscriptionEnd"_s), u"2025-05-09"_s);
        // Without a limit there is nothing to count, so the field stays hidden until a limit is
        // chosen.
        QVERIFY(!find<QWidget>(u"memberSubscriptionCount"_s)->isVisible());
        click(u"memberSubscriptionLimit2"_s);
        QCOMPARE(text(u"memberSubscriptionPerPeriod"_s), u"每周最多"_s);
        type(u"memberSubscriptionCount"_s, u"3"_s);
        type(u"memberSubscriptionRemark"_s, u"   "_s);
        click(u"memberSubscriptionConfirm"_s);
        QTRY_COMPARE(f->overlay->events.last(), u"success:已开通"_s);
        const QJsonObject body = f->service->lastBody(u"memberSubscription/add"_s);
        // A whole-object comparison also catches extra keys: the untouched price must be absent,
        // while a remark of blanks is sent as null.
        QCOMPARE(body, (QJsonObject{{u"memberId"_s, u"7"_s}, {u"periodType"_s, 4}, {u"startDate"_s, u"2024-05-10"_s},
                                    {u"endDate"_s, u"2025-05-09"_s}, {u"limitType"_s, 2}, {u"limitCount"_s, 3},
                                    {u"remark"_s, QJsonValue::Null}}));
        // The sheet closes and the page shows what the server now holds.
        QTRY_VERIFY(!find<QWidget>(u"memberSubscriptionSheet"_s));
        QTRY_COMPARE(text(u"memberSubscriptionStatus"_s), u"订阅生效中"_s);
        QCOMPARE(text(u"memberSubscriptionPeriod"_s), u"包年"_s);
        QCOMPARE(columns().constFirst(), u"有效期至 05/09"_s);
    }

    // What the counts, prices and remarks typed become in the request.
    void sendsWhatWasTyped_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QJsonObject>("expected"); // empty: nothing sent
        // The remark loses its outer blanks and the price goes out as a number, not as text.
        QTest::newRow("weekly 3, price 120")
            << 2 << u"3"_s << u"120"_s << u" 续费 "_s
            << QJsonObject{{u"limitType"_s, 2}, {u"limitCount"_s, 3}, {u"price"_s, 120.0}, {u"remark"_s, u"续费"_s}};
        // "2.5" is no whole number and is sent as 0, neither cut to 2 nor read as 25.
        QTest::newRow("a fraction counts 0")
            << 2 << u"2.5"_s << QString() << QString()
            << QJsonObject{{u"limitType"_s, 2}, {u"limitCount"_s, 0}, {u"remark"_s, QJsonValue::Null}};
        QTest::newRow("no count") << 3 << QString() << u"99.5"_s << QString()
                                  << QJsonObject{{u"limitType"_s, 3}, {u"limitCount"_s, 0}, {u"price"_s, 99.5},
                                                 {u"remark"_s, QJsonValue::Null}};
        // The 5 is typed while another limit is chosen; switching to unlimited must send 0
        // whatever the field still holds.
        QTest::newRow("unlimited ignores the count")
            << 0 << u"5"_s << QString() << QString()
            << QJsonObject{{u"limitType"_s, 0}, {u"limitCount"_s, 0}, {u"remark"_s, QJsonValue::Null}};
        // Unlike an empty price, which is left out of the request, a price that cannot be read
        // stops the sending altogether.
        QTest::newRow("a lone point is no price") << 0 << QString() << u"."_s << QString() << QJsonObject();
        // The letter and the second point are dropped while typing: 1, 2, point, 3, 4 remain,
        // which is 12.34.
        QTest::newRow("letters are filtered") << 0 << QString() << u"1a2.3.4"_s << QString()
                                              << QJsonObject{{u"limitType"_s, 0}, {u"limitCount"_s, 0},
                                                             {u"price"_s, 12.34}, {u"remark"_s, QJsonValue::Null}};
    }
    void sendsWhatWasTyped()
    {
        QFETCH(int, limit);
        QFETCH(QString, count);
        QFETCH(QString, price);
        QFETCH(QString, remark);
        QFETCH(QJsonObject, expected);
        show();
        tapHalf(1);
        click(u"memberSubscriptionOpen"_s);
        // The count is typed while a limit is chosen, then the limit changes.
        click(u"memberSubscriptionLimit1"_s);
        type(u"memberSubscriptionCount"_s, count);
        click(u"memberSubscriptionLimit%1"_s.arg(limit));
        type(u"memberSubscriptionPrice"_s, price);
        type(u"memberSubscriptionRemark"_s, remark);
        click(u"memberSubscriptionConfirm"_s);
        if (expected.isEmpty()) {
            QTRY_COMPARE(f->overlay->events.last(), u"toast:请检查输入信息"_s);
            // Leaves time for a request sent by mistake to arrive, so that the count of 0 means
            // something.
            QTest::qWait(100);
            QCOMPARE(f->service->countOf(u"memberSubscription/add"_s), 0);
            QVERIFY(find<QWidget>(u"memberSubscriptionSheet"_s));
            QCOMPARE(find<QLineEdit>(u"memberSubscriptionPrice"_s)->text(), price);
            return;
        }
        QTRY_COMPARE(f->service->countOf(u"memberSubscription/add"_s), 1);
        QJsonObject body = f->service->lastBody(u"memberSubscription/add"_s);
        // These four are the same in each row and are covered by opensAYearlyPlan(). The rest is
        // compared as a whole, so a price that should be missing is noticed.
        for (const QString &key : {u"memberId"_s, u"periodType"_s, u"startDate"_s, u"endDate"_s})
            body.remove(key);
        QCOMPARE(body, expected);
    }

    // A custom period keeps the end it had; its end may be the start's day, not a day earlier.
    void customPeriodDates()
    {
        show();
        tapHalf(1);
        click(u"memberSubscriptionOpen"_s);
        click(u"memberSubscriptionPeriod2"_s);
        // Three months from 10 May less a day. It differs from the one-month default, so the next
        // check can tell a kept end from a reset one.
        QCOMPARE(dateOf(u"memberSubscriptionEnd"_s), u"2024-08-09"_s);
        click(u"memberSubscriptionPeriod9"_s);
        QCOMPARE(dateOf(u"memberSubscriptionEnd"_s), u"2024-08-09"_s);
        QVERIFY(find<QPushButton>(u"memberSubscriptionEnd"_s)->isEnabled());
        // The picker itself allows a day before the start, since its bounds are 2020 to 2100; the
        // order of the two dates is checked on confirming.
        pickDay(u"memberSubscriptionEnd"_s, {2024, 5, 9}, {2020, 1, 1}, {2100, 1, 1});
        click(u"memberSubscriptionConfirm"_s);
        QTRY_COMPARE(f->overlay->events.last(), u"toast:结束日期不能早于开始日期"_s);
        QCOMPARE(f->service->countOf(u"memberSubscription/add"_s), 0);
        pickDay(u"memberSubscriptionEnd"_s, {2024, 5, 10}, {2020, 1, 1}, {2100, 1, 1});
        // A month-based period again counts from the start.
        click(u"memberSubscriptionPeriod1"_s);
        // The day picked by hand is dropped and the end derived anew: one month from 10 May gives
        // 9 June.
        QCOMPARE(dateOf(u"memberSubscriptionEnd"_s), u"2024-06-09"_s);
        click(u"memberSubscriptionPeriod9"_s);
        // In a custom period the start moves alone. A derived end would have become 19 June; this
        // one stays at 9 June.
        pickDay(u"memberSubscriptionStart"_s, {2024, 5, 20}, {2020, 1, 1}, {2100, 1, 1});
        QCOMPARE(dateOf(u"memberSubscriptionEnd"_s), u"2024-06-09"_s);
        pickDay(u"memberSubscriptionEnd"_s, {2024, 5, 20}, {2020, 1, 1}, {2100, 1, 1});
        click(u"memberSubscriptionConfirm"_s);
        QTRY_COMPARE(f->service->countOf(u"memberSubscription/add"_s), 1);
        const QJsonObject body = f->service->lastBody(u"memberSubscription/add"_s);
        QCOMPARE(body[u"periodType"_s].toInt(), 9);
        QCOMPARE(body[u"startDate"_s].toString(), u"2024-05-20"_s);
        QCOMPARE(body[u"endDate"_s].toString(), u"2024-05-20"_s);
    }

    // Renewing takes over period, limit, price and count, and starts today.
    void renewsAPlan()
    {
        // The plan still has 21 days to run. The new period starts today all the same, so those
        // days are not added to the new end.
        FakeMemberApi::Subscription yearly = subscriptionTestPlan({2023, 6, 1}, {2024, 5, 31});
        yearly.periodType = 4;
        yearly.price = 199;
        yearly.limitType = 3;
        yearly.limitCount = 4;
        const qint64 id = f->members->addSubscription(yearly);
        show();
        // No tap on the switch is needed: with a plan in force the page opens on the subscription
        // half.
        click(u"memberSubscriptionManage"_s);
        QTRY_COMPARE(text(u"memberSubscriptionSheetTitle"_s), u"续费 / 修改订阅"_s);
        QVERIFY(find<QPushButton>(u"memberSubscriptionPeriod4"_s)->property("selected").toBool());
        QCOMPARE(dateOf(u"memberSubscriptionStart"_s), u"2024-05-10"_s);
        QCOMPARE(dateOf(u"memberSubscriptionEnd"_s), u"2025-05-09"_s);
        QCOMPARE(find<QLineEdit>(u"memberSubscriptionPrice"_s)->text(), u"199.0"_s);
        QCOMPARE(find<QLineEdit>(u"memberSubscriptionCount"_s)->text(), u"4"_s);
        QCOMPARE(find<QPushButton>(u"memberSubscriptionConfirm"_s)->text(), u"确认续费"_s);
        click(u"memberSubscriptionConfirm"_s);
        QTRY_COMPARE(f->overlay->events.last(), u"success:已续费"_s);
        const QJsonObject body = f->service->lastBody(u"memberSubscription/update"_s);
        // The id must go out as a JSON number, not as a string; isDouble() is true for numbers of
        // either kind, and toInteger() then compares the exact value.
        QVERIFY(body[u"id"_s].isDouble());
        QCOMPARE(body[u"id"_s].toInteger(), id);
        QCOMPARE(body[u"limitCount"_s].toInt(), 4);
        QCOMPARE(body[u"price"_s].toDouble(), 199.0);
        QTRY_COMPARE(columns().constFirst(), u"有效期至 05/09"_s);
        // The plan with the old id carries the new end, so renewing changed it in place.
        QCOMPARE(f->members->subscription(id)->endDate, QDate(2025, 5, 9));
    }

    // A week's pause moves the end later; resuming today takes the week back.
    void pausesAndResumes()
    {
        const qint64 id = f->members->addSubscription(subscriptionTestPlan({2024, 5, 1}, {2024, 5, 31}));
        show();
        click(u"memberSubscriptionAction"_s);
        QTRY_COMPARE(text(u"memberPauseSheetTitle"_s), u"订阅停卡"_s);
        QCOMPARE(dateOf(u"memberPauseStart"_s), u"2024-05-10"_s);
        // The sheet proposes a week with both ends counted: 10 to 16 May is 7 days.
        QCOMPARE(dateOf(u"memberPauseEnd"_s), u"2024-05-16"_s);
        QCOMPARE(text(u"memberPauseSummary"_s), u"共停卡 7 天，到期日将自动顺延"_s);
        // The end may not pass the plan's; a start after the end takes the end with it.
        pickDay(u"memberPauseStart"_s, {2024, 5, 20}, {2024, 5, 9}, {2024, 5, 31});
        QCOMPARE(dateOf(u"memberPauseEnd"_s), u"2024-05-20"_s);
        QCOMPARE(text(u"memberPauseSummary"_s), u"共停卡 1 天，到期日将自动顺延"_s);
        pickDay(u"memberPauseStart"_s, {2024, 5, 10}, {2024, 5, 9}, {2024, 5, 31});
        pickDay(u"memberPauseEnd"_s, {2024, 5, 9}, {2024, 5, 9}, {2024, 5, 31});
        // An end before the start counts as 0 days, not as a negative number, and the confirm
        // below is refused without a request.
        QCOMPARE(text(u"memberPauseSummary"_s), u"共停卡 0 天，到期日将自动顺延"_s);
        click(u"memberPauseConfirm"_s);
        QTRY_COMPARE(f->overlay->events.last(), u"toast:结束日期不能早于开始日期"_s);
        QCOMPARE(f->service->countOf(u"memberSubscription/pause"_s), 0);
        pickDay(u"memberPauseEnd"_s, {2024, 5, 16}, {2024, 5, 9}, {2024, 5, 31});
        click(u"memberPauseConfirm"_s);
        QTRY_COMPARE(f->overlay->events.last(), u"success:已停卡"_s);
        const QJsonObject body = f->service->lastBody(u"memberSubscription/pause"_s);
        QVERIFY(body[u"subscriptionId"_s].isDouble());
        QCOMPARE(body, (QJsonObject{{u"subscriptionId"_s, id}, {u"startDate"_s, u"2024-05-10"_s},
                                    {u"endDate"_s, u"2024-05-16"_s}, {u"remark"_s, QJsonValue::Null}}));
        // The server moves the end by the length of the pause: 31 May plus 7 days is 7 June.
        QCOMPARE(f->members->subscription(id)->endDate, QDate(2024, 6, 7));
        QTRY_COMPARE(text(u"memberSubscriptionStatus"_s), u"订阅停卡中"_s);
        // Lessons resume the day after the pause, 17 May, and the days left grow from 21 to 28.
        // The pause begins today, so the card changes its status at once.
        QCOMPARE(columns(), (QStringList{u"有效期至 06/07"_s, u"恢复日期 05/17"_s, u"剩余 28 天"_s}));
        QCOMPARE(billingSwitch()->subtitle(1), u"停卡中"_s);
        QCOMPARE(find<QWidget>(u"memberSubscriptionCard"_s)->property("fill").value<QColor>(),
                 AppThemeColors::current().warn);

        QCOMPARE(find<QPushButton>(u"memberSubscriptionAction"_s)->text(), u"提前复卡"_s);
        // First the dialog is declined, and no request may follow. The answer is set before the
        // click because the dialog takes it as soon as it is shown.
        AppDialog::setNextAnswerForTesting(false);
        click(u"memberSubscriptionAction"_s);
        QTRY_COMPARE(AppDialog::shownForTesting().size(), 1);
        QCOMPARE(AppDialog::shownForTesting().constLast().title, u"提前复卡"_s);
        QCOMPARE(AppDialog::shownForTesting().constLast().confirmText.value_or(QString()), u"确认复卡"_s);
        QTest::qWait(50);
        QCOMPARE(f->service->countOf(u"memberSubscription/resume"_s), 0);
        AppDialog::setNextAnswerForTesting(true);
        click(u"memberSubscriptionAction"_s);
        QTRY_COMPARE(f->overlay->events.last(), u"success:已复卡"_s);
        QCOMPARE(f->service->lastBody(u"memberSubscription/resume"_s), (QJsonObject{{u"subscriptionId"_s, id}}));
        QTRY_COMPARE(text(u"memberSubscriptionStatus"_s), u"订阅生效中"_s);
        // Resumed on the day the pause began, so all 7 days are taken back: from 7 June to 31 May.
        QCOMPARE(f->members->subscription(id)->endDate, QDate(2024, 5, 31));
    }

    // On the plan's last day the pause is that one day.
    void pausesOnTheLastDay()
    {
        // A week from today would pass the plan's end, so the proposal is cut to 10 May alone, and
        // the end moves by one day to 11 May.
        const qint64 id = f->members->addSubscription(subscriptionTestPlan({2024, 4, 11}, subscriptionTestToday));
        show();
        click(u"memberSubscriptionAction"_s);
        QTRY_COMPARE(text(u"memberPauseSummary"_s), u"共停卡 1 天，到期日将自动顺延"_s);
        QCOMPARE(dateOf(u"memberPauseStart"_s), u"2024-05-10"_s);
        QCOMPARE(dateOf(u"memberPauseEnd"_s), u"2024-05-10"_s);
        click(u"memberPauseConfirm"_s);
        QTRY_COMPARE(f->overlay->events.last(), u"success:已停卡"_s);
        QCOMPARE(f->members->subscription(id)->endDate, QDate(2024, 5, 11));
    }

    // An add answered without the plan is no success: no toast, the sheet stays, no reload.
    void anAddWithoutDataIsNoSuccess()
    {
        show();
        tapHalf(1);
        click(u"memberSubscriptionOpen"_s);
        // The answer is a success by its envelope but carries null where the plan should be.
        f->service->script(u"memberSubscription/add"_s, TestService::envelope(QJsonValue::Null));
        click(u"memberSubscriptionConfirm"_s);
        QTRY_COMPARE(f->service->countOf(u"memberSubscription/add"_s), 1);
        QTest::qWait(100);
        QVERIFY(!f->overlay->events.contains(u"success:已开通"_s));
        QVERIFY(find<QWidget>(u"memberSubscriptionSheet"_s));
        // Still the one request from show(): a reload would have made it 2.
        QCOMPARE(f->service->countOf(u"memberSubscription/active"_s), 1);
    }

    // A refused pause keeps the sheet and what was typed.
    void aRefusalKeepsTheSheet()
    {
        f->members->addSubscription(subscriptionTestPlan({2024, 5, 1}, {2024, 5, 31}));
        show();
        click(u"memberSubscriptionAction"_s);
        type(u"memberPauseRemark"_s, u"出差"_s);
        // Scripted after the sheet is open; the text of the refusal is what the user must see as
        // the error.
        f->service->script(u"memberSubscription/pause"_s, TestService::failure(1, u"停卡次数已用完"_s));
        click(u"memberPauseConfirm"_s);
        QTRY_COMPARE(f->overlay->errors(), QStringList{u"停卡次数已用完"_s});
        // The remark did reach the server, so the sheet keeps its text after a real attempt, not
        // because nothing was sent.
        QCOMPARE(f->service->lastBody(u"memberSubscription/pause"_s)[u"remark"_s].toString(), u"出差"_s);
        QVERIFY(find<QWidget>(u"memberPauseSheet"_s));
        QCOMPARE(find<QLineEdit>(u"memberPauseRemark"_s)->text(), u"出差"_s);
        QCOMPARE(text(u"memberSubscriptionStatus"_s), u"订阅生效中"_s);
    }

    // Only a JSON true binds, and only in the china flavour.
    void readsTheBoundFlag_data()
    {
        QTest::addColumn<QJsonValue>("bound");
        QTest::addColumn<bool>("expected");
        // The expected value follows the flavour of the build, so the row holds in both: a JSON
        // true binds in one and is ignored in the other.
        QTest::newRow("true") << QJsonValue(true) << !Flavor::isGlobal();
        QTest::newRow("text") << QJsonValue(u"true"_s) << false;
        QTest::newRow("one") << QJsonValue(1) << false;
        QTest::newRow("null") << QJsonValue() << false;
    }
    void readsTheBoundFlag()
    {
        QFETCH(QJsonValue, bound);
        QFETCH(bool, expected);
        // Replaces the whole detail reply, so the lesson figures are repeated beside the flag
        // under test.
        f->service->script(u"member/getDetail"_s, TestService::envelope(QJsonObject{
                                                      {u"total"_s, 10}, {u"process"_s, 2}, {u"bound"_s, bound}}));
        show();
        QCOMPARE(page->isBound(), expected);
    }
};

KESTROVA_TEST_MAIN(TestMemberSubscription)
#include "tst_member_subscription.moc"
