// The pending booking requests through their route against the loopback service: reading a
// booking, the cards, confirming into a schedule, declining with a reason, failures, a
// double click, and what the timetable and the other screens are told.
#include "test_registry.h"
#include "test_env.h"
#include "student_lessons_fixture.h"
#include "bus_recorder.h"
#include "core/app/clock.h"
#include "core/app/flavor.h"
#include "core/bean/lesson/booking_item.h"
#include "core/eventbus/event_names.h"
#include "core/json/json_convert_error.h"
#include "core/l10n/app_localizations.h"
#include "core/service/booking_service.h"
#include "core/service/user_state_service.h"
#include "ui/booking/booking_card.h"
#include "ui/booking/booking_dialogs.h"
#include "ui/booking/booking_list_page.h"
#include "ui/booking/booking_logic.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/lesson_table/lesson_table_logic.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/widgets/refresh_list.h"
#include "ui/widgets/tap_area.h"

#include <QPlainTextEdit>

using namespace Qt::StringLiterals;

// A namespace of its own keeps the fixture's names out of the other files of the batch.
namespace BookingListPageTests {
using LessonWindow::click;
using StudentLessonsUi::child;
using StudentLessonsUi::text;

namespace {
// A fixed Wednesday in local time; the expected date text in readingABooking depends on it.
QDateTime bookingStart()
{
    return QDateTime(QDate(2024, 5, 15), QTime(15, 0));
}
} // namespace

// Drives the booking page as a user would: a test fills the service's bookings, opens the page by
// its route, clicks the cards, and compares the cards left with the requests the service received
// and the events and messages sent out. Every test starts from its own fixture, so request counts
// begin anew. Interface wording is compared outside the global flavor, while names, ids and counts
// are compared in both. Decisions are asynchronous, so a test waits for the card to go before it
// looks up the cards again.
class TestBookingListPage : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<StudentLessonsFixture> f;
    // Holds the unfinished push of the page under test. Being declared after the fixture, it is
    // also destroyed before it.
    std::unique_ptr<QCoro::Task<QVariant>> pending;

    // Returns null when the page doesn't settle in time, so callers check the result before using
    // it.
    BookingListPage *open()
    {
        pending = std::make_unique<QCoro::Task<QVariant>>(f->navigator->push(u"/BookingListPage"_s));
        BookingListPage *page = nullptr;
        if (!QTest::qWaitFor([&] {
                page = f->window->findChild<BookingListPage *>();
                // The schedules are waited for too, because a confirm click behaves differently
                // with one schedule than with two.
                return page && !page->logic()->isLoading() && f->service->countOf(u"schedule/list"_s) > 0;
            }, TestEnv::stateWaitMs))
            return nullptr;
        // A request is counted when it arrives, even while its reply is still held, so the
        // schedule reply gets a little more time here.
        QTest::qWait(20);
        return page;
    }
    // Looked up afresh on each call: a decided booking loses its card, so indexes and pointers
    // from before a decision no longer fit.
    static QList<BookingCard *> cards(BookingListPage *page) { return page->findChildren<BookingCard *>(); }
    void addBookings()
    {
        // The three bookings differ where the card has a case to choose: colour as decimal text
        // (4280391411 is 0xFF2196F3), colour as hexadecimal text, and neither colour nor title,
        // which calls for the fallbacks.
        QJsonObject first = FakeStudentLessonApi::booking(u"b1"_s, bookingStart(), 90, 1.5, u"王小明"_s, u"钢琴课"_s);
        first.insert(u"memberColor"_s, u"4280391411"_s);
        QJsonObject second = FakeStudentLessonApi::booking(u"b2"_s, bookingStart().addDays(1), 120, 2, u"李思琪"_s);
        second.insert(u"memberColor"_s, u"0xFFE91E63"_s);
        second.insert(u"memberId"_s, u"m2"_s);
        QJsonObject third = FakeStudentLessonApi::booking(u"b3"_s, bookingStart().addDays(2), 60, 1, u""_s);
        third.remove(u"memberColor"_s);
        third.remove(u"title"_s);
        f->studentLessons->bookings() = QJsonArray{first, second, third};
    }
    // Clicks the decline button of a booking and gives the reason dialog that opens.
    BookingRejectDialog *openRejectDialog(BookingCard *card)
    {
        click(card->rejectButton());
        BookingRejectDialog *dialog = nullptr;
        (void)QTest::qWaitFor([&] {
            // Another sheet, or none at all, gives null and the wait goes on. After a timeout the
            // null dialog itself tells the caller, which is why the wait's own result is dropped.
            ModalSheet *sheet = ModalSheet::current(f->window.get());
            dialog = sheet ? qobject_cast<BookingRejectDialog *>(sheet->panel()) : nullptr;
            return dialog != nullptr;
        }, TestEnv::stateWaitMs);
        return dialog;
    }

private Q_SLOTS:
    void init() { f = std::make_unique<StudentLessonsFixture>(); }
    void cleanup()
    {
        // The task goes before the fixture that owns the window and navigator it was started on.
        pending.reset();
        f.reset();
    }

    void readingABooking_data()
    {
        // Each row lists changes to one standard booking, where a JSON null means the key is
        // removed. Colours are qint64 because 0xFF2196F3 is 4280391411, beyond a signed 32-bit
        // integer.
        QTest::addColumn<QJsonObject>("changes");
        QTest::addColumn<qint64>("color");
        QTest::addColumn<QString>("hours");
        QTest::newRow("decimal colour text") << QJsonObject{{u"memberColor"_s, u"4280391411"_s}} << qint64(0xFF2196F3)
                                             << u"1"_s;
        QTest::newRow("hexadecimal colour text") << QJsonObject{{u"memberColor"_s, u"0xFF2196F3"_s}}
                                                 << qint64(0xFF2196F3) << u"1"_s;
        QTest::newRow("no colour, half hours") << QJsonObject{{u"memberColor"_s, QJsonValue()}, {u"lessonHour"_s, 1.5}}
                                               << qint64(-1) << u"1.5"_s;
        // This row leaves the colour alone, so the colour expected is the one the fake booking has
        // by default.
        QTest::newRow("two hours as text, times as text")
            << QJsonObject{{u"lessonHour"_s, u"2"_s},
                           {u"startTime"_s, QString::number(bookingStart().toMSecsSinceEpoch())}}
            << qint64(0xFF2196F3) << u"2"_s;
    }
    void readingABooking()
    {
        QFETCH(QJsonObject, changes);
        QFETCH(qint64, color);
        QFETCH(QString, hours);
        QJsonObject map = FakeStudentLessonApi::booking(u"b1"_s, bookingStart(), 90, 1, u"王小明"_s);
        for (auto it = changes.begin(); it != changes.end(); ++it) {
            if (it.value().isNull())
                map.remove(it.key());
            else
                map.insert(it.key(), it.value());
        }
        const BookingItem item = BookingItem::fromMap(map);
        // -1 stands for "no colour"; it can't clash with a real value, since 32-bit ARGB values
        // read as qint64 are not negative.
        QCOMPARE(item.memberColor.value_or(-1), color);
        QCOMPARE(item.hoursText(), hours);
        QCOMPARE(item.startTime, bookingStart());
        QCOMPARE(item.endTime, bookingStart().addSecs(90 * 60));
        // 90 minutes from 15:00 end at 16:30, and the day is written once for both times.
        if (!Flavor::isGlobal())
            QCOMPARE(item.timeStr(), u"2024年5月15日周三  15:00 - 16:30"_s);
    }

    void aBookingWithoutATimeOrHoursCannotBeRead()
    {
        // The map is built anew for each key, so exactly one required value is absent at a time
        // and the exception can be put down to it.
        for (const QString &key : {u"startTime"_s, u"endTime"_s, u"lessonHour"_s}) {
            QJsonObject map = FakeStudentLessonApi::booking(u"b1"_s, bookingStart(), 90, 1, u"王小明"_s);
            map.remove(key);
            QVERIFY_THROWS_EXCEPTION(JsonConvertError, BookingItem::fromMap(map));
        }
        // A title, unlike the times and hours, may be absent: the localized booking title takes
        // its place.
        QJsonObject untitled = FakeStudentLessonApi::booking(u"b1"_s, bookingStart(), 90, 1, u"王小明"_s);
        untitled.remove(u"title"_s);
        QCOMPARE(BookingItem::fromMap(untitled).title, L()->bookingTitle());
    }

    void cardsShowTheBookings()
    {
        addBookings();
        BookingListPage *page = open();
        QVERIFY(page);
        const auto shown = cards(page);
        QCOMPARE(shown.size(), 3);
        // The decimal and the hexadecimal text must both arrive as opaque colours; the third
        // booking has none and takes the theme's primary colour.
        QCOMPARE(shown[0]->memberColor(), QColor::fromRgba(0xFF2196F3));
        QCOMPARE(shown[1]->memberColor(), QColor::fromRgba(0xFFE91E63));
        QCOMPARE(shown[2]->memberColor(), AppThemeColors::current().primary);
        QCOMPARE(text(shown[0], u"bookingMemberName"_s), u"王小明"_s);
        QCOMPARE(text(shown[0], u"bookingLessonTitle"_s), u"钢琴课"_s);
        // The expected text comes from the same BookingItem code, so this checks that the card
        // shows its own booking's time. The wording is pinned down in readingABooking.
        QCOMPARE(text(shown[0], u"bookingTime"_s),
                 BookingItem::fromMap(f->studentLessons->bookings().at(0).toObject()).timeStr());
        if (!Flavor::isGlobal()) {
            QCOMPARE(text(page, u"appBarTitle"_s), u"预约管理"_s);
            QCOMPARE(text(shown[0], u"bookingBadge"_s), u"待确认"_s);
            QCOMPARE(text(shown[0], u"bookingHours"_s), u"消耗 1.5 课时"_s);
            QCOMPARE(text(shown[1], u"bookingHours"_s), u"消耗 2 课时"_s);
            QCOMPARE(text(shown[2], u"bookingLessonTitle"_s), u"预约管理"_s);
            QCOMPARE(shown[0]->rejectButton()->text(), u"拒绝"_s);
            QCOMPARE(shown[0]->confirmButton()->text(), u"确认"_s);
        }
    }

    void confirmingWithOneScheduleSendsNone()
    {
        addBookings();
        QList<QVariant> told;
        // The list is declared before the recorder that fills it, so it outlives the recorder.
        BusRecorder<QVariant> recorder(Events::refreshBookingCount, told);
        BookingListPage *page = open();
        QVERIFY(page);
        // The middle card is chosen so that sending the first or last booking's id instead of the
        // clicked one would show.
        click(cards(page)[1]->confirmButton());
        QTRY_COMPARE(cards(page).size(), 2);
        QCOMPARE(f->service->countOf(BookingService::confirmPath), 1);
        // The whole key set is compared: a scheduleId sent along, even an empty one, would fail
        // here.
        QCOMPARE(keysOf(f->service->lastBody(BookingService::confirmPath)), QStringList{u"lessonId"_s});
        QCOMPARE(f->service->lastBody(BookingService::confirmPath).value(u"lessonId"_s).toString(), u"b2"_s);
        QCOMPARE(told.size(), 1);
        if (!Flavor::isGlobal())
            QCOMPARE(f->overlay->events.last(), u"success:已确认预约"_s);
        // The service keeps it: a lesson of the default schedule with the student, and one
        // booking fewer to count.
        QVERIFY(f->lessons->lesson(u"b2"_s));
        QCOMPARE(f->lessons->memberStates(u"b2"_s).size(), 1);
        QCOMPARE(f->studentLessons->bookings().size(), 2);
        // The last one leaves the empty state, without a refresh.
        click(cards(page)[0]->confirmButton());
        // Each confirmation is waited for before the next click, since the buttons of a card are
        // disabled while its decision is on the way.
        QTRY_COMPARE(cards(page).size(), 1);
        click(cards(page)[0]->confirmButton());
        QTRY_COMPARE(page->currentBody()->objectName(), u"bookingEmpty"_s);
        QVERIFY(!page->list()->refreshButton()->isVisible());
        if (!Flavor::isGlobal())
            QCOMPARE(text(page, u"bookingEmptyText"_s), u"暂无待确认预约"_s);
        // Three decisions, three events: opening the page adds none.
        QCOMPARE(told.size(), 3);
    }

    void confirmingWithTwoSchedulesAsksWhichOne()
    {
        addBookings();
        // Added before the page opens, because the page asks for the schedules while it loads.
        const QString weekend = f->lessons->addSchedule(u"周末班"_s, 0xFFE91E63);
        BookingListPage *page = open();
        QVERIFY(page);
        // open() waits for the schedule request to arrive, not for its reply to be read, so the
        // two schedules are waited for here.
        QTRY_COMPARE(page->logic()->schedules().size(), 2);
        click(cards(page)[0]->confirmButton());
        ModalSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = ModalSheet::current(f->window.get())));
        auto *panel = qobject_cast<BookingScheduleSheet *>(sheet->panel());
        QVERIFY(panel);
        const auto rows = panel->findChildren<TapArea *>(u"bookingScheduleRow"_s);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(text(rows[0], u"bookingScheduleDefault"_s).isEmpty(), false);
        // text() gives "<absent>" when no such child exists, so the second row has no default
        // mark.
        QCOMPARE(text(rows[1], u"bookingScheduleDefault"_s), u"<absent>"_s);
        QCOMPARE(text(rows[1], u"bookingScheduleName"_s), u"周末班"_s);
        // Dismissed: nothing is sent.
        sheet->dismiss();
        // A request that must not happen can't be polled for: the count is 0 already and a QTRY
        // check would pass at once. A fixed wait gives a wrong request time to arrive.
        QTest::qWait(50);
        QCOMPARE(f->service->countOf(BookingService::confirmPath), 0);
        click(cards(page)[0]->confirmButton());
        QTRY_VERIFY((sheet = ModalSheet::current(f->window.get())));
        click(sheet->panel()->findChildren<TapArea *>(u"bookingScheduleRow"_s).at(1));
        QTRY_COMPARE(f->service->countOf(BookingService::confirmPath), 1);
        // The second row must send the id that addSchedule returned, and the lesson must then lie
        // in that schedule.
        QCOMPARE(f->service->lastBody(BookingService::confirmPath).value(u"scheduleId"_s).toString(), weekend);
        QTRY_COMPARE(cards(page).size(), 2);
        QCOMPARE(f->lessons->lessonsIn(weekend).size(), 1);
    }

    void decliningAsksAReason()
    {
        addBookings();
        QList<QVariant> told;
        BusRecorder<QVariant> recorder(Events::refreshBookingCount, told);
        BookingListPage *page = open();
        QVERIFY(page);
        BookingRejectDialog *dialog = openRejectDialog(cards(page)[0]);
        QVERIFY(dialog);
        if (!Flavor::isGlobal()) {
            QCOMPARE(dialog->field()->toPlainText(), u"时间不方便，可联系老师沟通其他时间"_s);
            QCOMPARE(text(dialog, u"bookingRejectPrompt"_s), u"请填写拒绝 王小明 预约申请的原因，学员会在预约结果通知中看到。"_s);
        }
        // Spaces only: refused in place, nothing sent.
        dialog->field()->setPlainText(u"   "_s);
        click(child<QPushButton>(dialog, u"bookingRejectSubmit"_s));
        QVERIFY(dialog->errorLabel()->isVisible());
        if (!Flavor::isGlobal())
            QCOMPARE(dialog->errorLabel()->text(), u"请填写拒绝原因"_s);
        QCOMPARE(f->service->countOf(BookingService::rejectPath), 0);
        dialog->field()->setFocus();
        // Typing into the refused text hides the error again, before the next submit.
        QTest::keyClicks(dialog->field(), u"ok"_s);
        QVERIFY(!dialog->errorLabel()->isVisible());
        // Fifty characters at most.
        dialog->field()->setPlainText(QString(60, u'字'));
        // The limit also holds for text set in one go, not just for typed keys: 60 characters are
        // cut to 50.
        QCOMPARE(dialog->field()->toPlainText().size(), 50);
        dialog->field()->setPlainText(u"  这周有事  "_s);
        click(child<QPushButton>(dialog, u"bookingRejectSubmit"_s));
        QTRY_COMPARE(f->service->countOf(BookingService::rejectPath), 1);
        const QJsonObject body = f->service->lastBody(BookingService::rejectPath);
        QCOMPARE(body.value(u"lessonId"_s).toString(), u"b1"_s);
        // The reason is sent without the spaces around it.
        QCOMPARE(body.value(u"reason"_s).toString(), u"这周有事"_s);
        QTRY_COMPARE(cards(page).size(), 2);
        // Declining sends the same refresh event as confirming, once.
        QCOMPARE(told.size(), 1);
        if (!Flavor::isGlobal())
            QCOMPARE(f->overlay->events.last(), u"success:已拒绝预约"_s);
        QCOMPARE(f->studentLessons->rejectReasons().value(u"b1"_s).toString(), u"这周有事"_s);
        // Cancelling sends nothing.
        dialog = openRejectDialog(cards(page)[0]);
        QVERIFY(dialog);
        click(child<QPushButton>(dialog, u"bookingRejectCancel"_s));
        QTRY_VERIFY(!ModalSheet::current(f->window.get()));
        QCOMPARE(f->service->countOf(BookingService::rejectPath), 1);
    }

    void failuresKeepTheBookings()
    {
        addBookings();
        BookingListPage *page = open();
        QVERIFY(page);
        // The service's own words differ from the message expected below: the user sees the
        // general text for a failed action.
        f->service->script(BookingService::confirmPath, TestService::failure(500, u"服务繁忙"_s));
        click(cards(page)[0]->confirmButton());
        QTRY_COMPARE(f->overlay->errors().size(), 1);
        // The buttons are disabled while the request runs; after a failure they must come back so
        // that the user can try again.
        QTRY_VERIFY(cards(page)[0]->confirmButton()->isEnabled());
        QCOMPARE(cards(page).size(), 3);
        if (!Flavor::isGlobal())
            QCOMPARE(f->overlay->errors().at(0), u"操作失败，请重试"_s);
        // One unreadable booking fails the whole load; the list shown stays.
        QJsonObject broken = FakeStudentLessonApi::booking(u"b9"_s, bookingStart(), 60, 1, u"坏的"_s);
        // Without a start time BookingItem::fromMap throws, so three good bookings and one broken
        // one give an error, not a list of three.
        broken.remove(u"startTime"_s);
        f->studentLessons->bookings().append(broken);
        page->setFocus();
        QTest::keyClick(page, Qt::Key_F5);
        QTRY_COMPARE(f->overlay->errors().size(), 2);
        // The error can show before the load is marked as finished, so the end of loading is
        // waited for before counting cards.
        QTRY_VERIFY(!page->logic()->isLoading());
        QCOMPARE(cards(page).size(), 3);
        if (!Flavor::isGlobal())
            QCOMPARE(f->overlay->errors().at(1), u"加载失败，请重试"_s);
        QTest::keyClick(page, Qt::Key_Escape);
        QVERIFY(page->isClosed());
    }

    // A first load that fails is no empty list: the error view with its retry, which loads.
    void aFailedFirstLoadIsNoEmptyList()
    {
        addBookings();
        f->service->script(BookingService::pendingPath, TestService::raw(500, "down"));
        // open() waits for loading to end, whether well or badly, so it returns the page after a
        // failed load too.
        BookingListPage *page = open();
        QVERIFY(page);
        QCOMPARE(page->currentBody()->objectName(), u"loadStateError"_s);
        QVERIFY(!page->findChild<QWidget *>(u"bookingEmpty"_s)->isVisible());
        // The first failure is told by the page's own error view and not by a message as well; a
        // failed reload over a shown list does send one.
        QCOMPARE(f->overlay->errors(), QStringList());
        // The scripted failure served the first request, so the retry gets the three real
        // bookings.
        click(page->findChild<QPushButton *>(u"loadStateRetry"_s));
        QTRY_COMPARE(cards(page).size(), 3);
        QCOMPARE(page->currentBody(), static_cast<QWidget *>(page->list()));
    }

    void aDoubleClickSendsOneDecision()
    {
        addBookings();
        BookingListPage *page = open();
        QVERIFY(page);
        TestService::Reply held = TestService::envelope(true);
        // Holding the reply keeps the decision on its way for as long as the checks below need.
        held.hold = true;
        f->service->script(BookingService::confirmPath, held);
        BookingCard *card = cards(page)[0];
        click(card->confirmButton());
        QTRY_COMPARE(f->service->heldCount(), 1);
        QVERIFY(!card->confirmButton()->isEnabled());
        QVERIFY(!card->rejectButton()->isEnabled());
        // Both calls go past the disabled buttons, straight to the page and to its logic, so the
        // guard against a second request can't rest on the buttons alone.
        page->onConfirm(u"b1"_s);
        page->logic()->confirm(u"b1"_s);
        QTest::qWait(50);
        QCOMPARE(f->service->countOf(BookingService::confirmPath), 1);
        f->service->releaseHeld();
        QTRY_COMPARE(cards(page).size(), 2);
    }

    void theTimetableIsToldWhenItIsThere()
    {
        addBookings();
        auto users = std::make_shared<UserStateService>(*f->storage, Clock::system());
        ServiceLocator::instance().put(users);
        auto table = std::make_shared<LessonTableLogic>(Clock::system());
        ServiceLocator::instance().put(table);
        table->loadPendingBookingCount();
        // The count starts from the service's three bookings. The two decisions below must lower
        // it without the test loading it again.
        QTRY_COMPARE(table->pendingBookingCount(), 3);
        BookingListPage *page = open();
        QVERIFY(page);
        click(cards(page)[0]->confirmButton());
        QTRY_COMPARE(cards(page).size(), 2);
        // Compared without waiting: when the card is seen to be gone, the timetable must know
        // already.
        QCOMPARE(table->pendingBookingCount(), 2);
        BookingRejectDialog *dialog = openRejectDialog(cards(page)[0]);
        QVERIFY(dialog);
        // The dialog opens with a reason filled in, so it can be submitted as it is.
        click(child<QPushButton>(dialog, u"bookingRejectSubmit"_s));
        QTRY_COMPARE(cards(page).size(), 1);
        QCOMPARE(table->pendingBookingCount(), 1);
        // The service counts what is left.
        table->loadPendingBookingCount();
        // The count is 1 before the reply too, so a polling check would prove nothing; the wait
        // lets the service's own count come in.
        QTest::qWait(100);
        QCOMPARE(table->pendingBookingCount(), 1);
        // Takes the timetable out of the shared locator so that later code doesn't find this
        // test's instance.
        ServiceLocator::instance().remove<LessonTableLogic>();
    }
};

} // namespace BookingListPageTests
using BookingListPageTests::TestBookingListPage;

KESTROVA_TEST_MAIN(TestBookingListPage)
#include "tst_booking_list_page.moc"
