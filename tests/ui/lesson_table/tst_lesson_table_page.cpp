/*
 * Drives the timetable page as a user would, with mouse clicks and key strokes, and checks what it
 * then shows, which page it opens and what it asked of a scripted service. Tests that need the
 * page build their own PageFixture, put lessons, settings and first replies in place, and then
 * call show(), which starts the first load; a reply for a later week is scripted after that. The
 * day taken as today is `wednesday`, 15 May 2024, so expected titles and dates are fixed. Results
 * that arrive through the event loop are awaited with the QTRY macros, while a plain QCOMPARE
 * straight after a step demands that the change be immediate. A few tests go below the page, to
 * the logic object or to static helpers.
 */
#include "test_registry.h"
#include "test_env.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "core/service/ab_test_service.h"
#include "core/http/pending_replies.h"
#include "lesson_table_page_fixture.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/lesson_table/add_lesson_button.h"
#include "ui/lesson_table/lesson_item_widget.h"
#include "ui/lesson_table/lesson_table_app_bar.h"
#include "ui/lesson_table/month_full_screen_list_widget.h"
#include "ui/lesson_table/pending_booking_banner.h"
#include "ui/lesson_table/timetable_title_button.h"
#include "ui/ai_schedule/ai_schedule_conversation.h"
#include "ui/ai_schedule/ai_schedule_page.h"
#include "ui/home/home_navigation.h"
#include "ui/widgets/load_state_layout.h"
#include "ui/widgets/side_drawer.h"
#include "ui/widgets/tap_area.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"

#include <QAccessible>
#include <QCalendarWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableView>

using TestEnv::await;

namespace {
// Sends a press and a release at a point in the widget's own coordinates. The event goes straight
// to the given widget, so the caller has to name the one that handles it, such as f.slots() for a
// tap on the week's grid.
void lessonTablePageClick(QWidget *widget, const QPoint &point)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, point);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot named with the ending _data fills the rows
// that its namesake reads with QFETCH. The class is declared in a source file, so its moc output
// has to be included after it, at the end.
class TestLessonTablePage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Started with the service unreachable: the load error and its retry, never a free week.
    void aFailedLoadShowsTheErrorWithARetry()
    {
        PageFixture f;
        // Scripted before show(), because showing the page sends the first request. The reply is
        // used up by that one load, which is why each later failure needs a script of its own.
        f.service->script(NewLessonDateSource::firstLoadPath, TestService::raw(502, "<html>bad gateway</html>"));
        f.show();
        LoadStateLayout *body = f.page->calendarBody();
        // The failure comes back through the event loop, so the state is awaited. The checks after
        // it can be immediate, since the error view and the hidden calendar belong to the same
        // state.
        QTRY_COMPARE(body->state(), LoadState::State_Error);
        QVERIFY(!f.calendar()->isVisible());
        auto *retry = body->findChild<QPushButton *>(QStringLiteral("loadStateRetry"));
        QVERIFY(retry && retry->isVisible());
        QCOMPARE(retry->text(), QStringLiteral("重试"));

        // The error stays in sight with its message, and the add button does not float over it.
        QVERIFY(body->findChild<QWidget *>(QStringLiteral("loadStateError"))->isVisible());
        QVERIFY(!body->findChild<QLabel *>(QStringLiteral("loadStateErrorText"))->text().isEmpty());
        QVERIFY(!f.page->addButton()->isVisible());

        // A retry that fails again shows a spinner while it runs, never a free week, and
        // then the error again.
        TestService::Reply slowFailure = TestService::raw(502, "<html>bad gateway</html>");
        // A held reply stays open until releaseHeld(), which gives the test time to look at the
        // loading state. Without it the second failure could arrive before the spinner was
        // checked.
        slowFailure.hold = true;
        f.service->script(NewLessonDateSource::firstLoadPath, slowFailure);
        lessonTablePageClick(retry, retry->rect().center());
        // No waiting here: the click itself must switch the body to loading, before the request
        // has even reached the service.
        QCOMPARE(body->state(), LoadState::State_Loading);
        QVERIFY(!f.calendar()->isVisible());
        // Once the request is known to be waiting at the service, the state is looked at again.
        // This catches a page that shows the spinner for a moment and then falls back to the empty
        // week while the answer is still out.
        QTRY_COMPARE(f.service->heldCount(NewLessonDateSource::firstLoadPath), 1);
        QCOMPARE(body->state(), LoadState::State_Loading);
        QVERIFY(!f.calendar()->isVisible());
        f.service->releaseHeld();
        QTRY_COMPARE(body->state(), LoadState::State_Error);
        QVERIFY(retry->isVisible());

        // The lesson is added only now and no further failure is scripted, so the third load
        // succeeds. Finding exactly one lesson in the cache then proves that it came from this
        // retry and not from an earlier load.
        f.lessons->addLesson(f.lessons->defaultScheduleId(), FakeLessonApi::single(at(wednesday, 10), 60, QStringLiteral("数学")));
        lessonTablePageClick(retry, retry->rect().center());
        QTRY_COMPARE(body->state(), LoadState::State_Success);
        QVERIFY(f.calendar()->isVisible());
        QTRY_COMPARE(f.cache->lessons().size(), 1);
    }

    // Behind the error page the week stays the one it failed on: the keys, back to today and
    // the date picker wait, and 重试 loads that week and shows it.
    void theErrorPageHoldsTheWeekItFailedOn()
    {
        PageFixture f;
        f.lessons->addLesson(f.lessons->defaultScheduleId(), FakeLessonApi::single(at(wednesday, 10), 60, QStringLiteral("数学")));
        f.show();
        // Scripted after show(), so the first week loads normally. Paging asks through the range
        // path and not the first-load path, so this reply meets the request for the next week.
        f.service->script(NewLessonDateSource::rangeLoadPath, TestService::raw(502, "<html>bad gateway</html>"));
        f.page->setFocus();
        QTest::keyClick(f.page, Qt::Key_Right);
        LoadStateLayout *body = f.page->calendarBody();
        QTRY_COMPARE(body->state(), LoadState::State_Error);
        CalendarController *controller = f.logic->calendarController();
        // One week on from 15 May is 22 May. The failed week is therefore 20 to 26 May, and the
        // display date must stay on the 22nd through everything tried below.
        const QDate failedOn = wednesday.addDays(7);
        QCOMPARE(controller->displayDate().date(), failedOn);

        auto *title = f.page->appBar()->findChild<TimetableTitleButton *>(QStringLiteral("lessonTableTitle"));
        auto *today = f.page->findChild<QWidget *>(QStringLiteral("lessonTableToday"));
        // Disabled widgets are half of the guard. The keys go to the page itself and not to these
        // buttons, so they are tried separately.
        QVERIFY(!title->isEnabled() && !today->isEnabled());
        f.page->setFocus();
        // The sequence cannot cancel itself out. If the arrows worked, right, right, left would
        // end on 29 May; if T worked, the date would end on 15 May. Either one differs from the 22
        // May expected below.
        for (Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Left, Qt::Key_T})
            QTest::keyClick(f.page, key);
        lessonTablePageClick(today, today->rect().center());
        lessonTablePageClick(title, title->rect().center());
        // Nothing is supposed to happen, so there is no state to wait for. The short pause lets a
        // sheet or a load that was wrongly started come up before the checks.
        QTest::qWait(50);
        QVERIFY(!ModalSheet::current(&f.window));
        QCOMPARE(controller->displayDate().date(), failedOn);
        // Still the single request from show(). The failed week was asked for on the range path,
        // so a second one here would mean that a key or a click had set off a reload.
        QCOMPARE(f.service->countOf(NewLessonDateSource::firstLoadPath), 1);

        auto *retry = body->findChild<QPushButton *>(QStringLiteral("loadStateRetry"));
        lessonTablePageClick(retry, retry->rect().center());
        QTRY_COMPARE(body->state(), LoadState::State_Success);
        QVERIFY(title->isEnabled() && today->isEnabled());
        // The retry goes through the first-load path but must ask for the week that failed. Its
        // start is the Monday, 22 May less two days, so 20 May; a retry that fell back to today's
        // week would ask from 13 May.
        const QJsonObject asked = f.service->lastBody(NewLessonDateSource::firstLoadPath);
        QCOMPARE(QDateTime::fromMSecsSinceEpoch(asked.value(QStringLiteral("startTime")).toInteger()).date(),
                 failedOn.addDays(-2));
        QTRY_VERIFY(f.calendar()->visibleDates().contains(failedOn));
        QCOMPARE(f.page->appBar()->title(), QStringLiteral("2024年5月"));

        // Loaded again, the week moves as before.
        f.page->setFocus();
        // T is now accepted again and leads back to 15 May, the week holding the one lesson added
        // at the start.
        QTest::keyClick(f.page, Qt::Key_T);
        QCOMPARE(controller->displayDate().date(), wednesday);
        QTRY_COMPARE(f.cache->lessons().size(), 1);
    }

    // A failed week, at the start or paged to, is said once: by the error view, which names
    // the days that failed now that the grid and its day headers are gone; no toast over it.
    void aFailedWeekIsSaidOnceNamingItsDays_data()
    {
        // The flag chooses which of the two loads fails, and the text is the whole error label:
        // the days of the week, the general message, and the server's own message on the third
        // line.
        QTest::addColumn<bool>("paged");
        QTest::addColumn<QString>("said");
        QTest::newRow("first week") << false << QStringLiteral("2024年5月13日 至 5月19日\n加载失败，请重试\n服务器繁忙，请稍后重试");
        QTest::newRow("next week") << true << QStringLiteral("2024年5月20日 至 5月26日\n加载失败，请重试\n服务器繁忙，请稍后重试");
    }
    void aFailedWeekIsSaidOnceNamingItsDays()
    {
        QFETCH(bool, paged);
        QFETCH(QString, said);
        PageFixture f;
        const TestService::Reply busy = TestService::failure(500, QStringLiteral("服务器繁忙，请稍后重试"));
        // The two cases fail at different moments. The first week's reply has to be waiting before
        // show(), while the next week's is scripted after it, so that the first week loads and the
        // Right key runs into the failure.
        if (!paged)
            f.service->script(NewLessonDateSource::firstLoadPath, busy);
        f.show();
        if (paged) {
            f.service->script(NewLessonDateSource::rangeLoadPath, busy);
            f.page->setFocus();
            QTest::keyClick(f.page, Qt::Key_Right);
        }
        LoadStateLayout *body = f.page->calendarBody();
        QTRY_COMPARE(body->state(), LoadState::State_Error);
        // The error state can be reached while other requests are still open. Waiting for them all
        // to end means that a toast raised late would already be in the overlay's records when
        // those are checked.
        QTRY_VERIFY(!PendingReplies::anyRunning());
        auto *text = body->findChild<QLabel *>(QStringLiteral("loadStateErrorText"));
        QVERIFY(text->isVisible());
        QCOMPARE(text->text(), said);
        // Checked in two ways: no error was reported to the overlay, and the server's message does
        // not turn up in its other events either, in case it was shown as some other kind of
        // notice.
        QCOMPARE(f.overlay->errors(), QStringList());
        QVERIFY(!f.overlay->events.join(u'|').contains(QStringLiteral("服务器繁忙")));
    }

    // Signed out, the timetable asks for the sign-in instead of showing an empty grid; signing
    // in brings the calendar back, signing out the prompt.
    void signedOutShowsTheSignInPrompt()
    {
        PageFixture f(/*signedIn=*/false);
        f.show(QSize(960, 640));
        LoadStateLayout *body = f.page->calendarBody();
        // Compared without waiting, since the signed-out state does not depend on an answer from
        // the service. The page must start with the prompt and not pass through an empty grid
        // first.
        QCOMPARE(body->state(), LoadState::State_Empty);
        auto *prompt = f.page->findChild<QWidget *>(QStringLiteral("lessonTableSignIn"));
        QVERIFY(prompt && prompt->isVisible());
        QVERIFY(!f.calendar()->isVisible());
        QVERIFY(!f.page->addButton()->isVisible());
        auto *hint = prompt->findChild<QLabel *>(QStringLiteral("lessonTableSignInHint"));
        QCOMPARE(hint->text(), QStringLiteral("登录后查看和安排您的课程"));
        auto *button = prompt->findChild<QPushButton *>(QStringLiteral("lessonTableSignInButton"));
        QCOMPARE(button->text(), QStringLiteral("登录 / 注册"));
        // Whole and in the body: neither is cut by the window.
        QVERIFY(body->rect().contains(QRect(button->mapTo(body, QPoint(0, 0)), button->size())));
        // A label narrower than its text would cut it, so the width is measured against the
        // advance of the full sentence in the label's own font.
        QVERIFY(hint->width() >= hint->fontMetrics().horizontalAdvance(hint->text()));

        bool signedIn = false;
        // The hook tells the test when the sign-in flow has run to its end. It is set before the
        // button is clicked, so it is in place when the login page closes.
        ServiceLocator::instance().find<UserStateService>()->setAfterLoginHook([&signedIn] { signedIn = true; });
        lessonTablePageClick(button, button->rect().center());
        QTRY_VERIFY(!f.opened.isEmpty());
        QCOMPARE(f.opened.last().first, QStringLiteral("/NewLoginPage"));
        // The order follows a real sign-in: the user state changes first, then the event is sent,
        // and then the login page closes with true as its result. Listeners to the event may read
        // the user state, so it has to be right by then.
        f.signIn();
        EventBus::bus().emit(Events::onLogin);
        f.routes->currentPage()->close(true);
        QTRY_VERIFY(signedIn);
        QTRY_COMPARE(body->state(), LoadState::State_Success);
        QVERIFY(f.calendar()->isVisible());

        // Same order as for signing in: the state is changed before the event tells the page about
        // it.
        f.signOut();
        EventBus::bus().emit(Events::onLogout);
        QTRY_COMPARE(body->state(), LoadState::State_Empty);
        QVERIFY(prompt->isVisible());
    }

    // "No date selected" under the month reads as a hint in the muted tone, not as an alarm.
    void monthHintIsNeutral()
    {
        PageFixture f;
        f.show();
        const MonthViewSettings &month = f.calendar()->monthViewSettings();
        // A default QColor is invalid, which here stands for no background set. A valid colour of
        // any shade would put a coloured block behind the hint.
        QVERIFY(!month.agendaPlaceholderBackground.isValid());
        QCOMPARE(month.agendaPlaceholderColor, AppThemeColors::of(f.page).textMute);
    }

    // Taps on a lesson and on free time lead to different pages: a lesson opens the detail route
    // with its id and start, while free time opens the new-lesson page with the time and the
    // schedule.
    void tapsOpenTheLessonOrTheNewLessonPage()
    {
        PageFixture f;
        // Seeds the lessons before the page is shown. On Wednesday there is a single lesson at
        // 10:00 and an occurrence of a series at 16:00, whose ids are kept in table.single and
        // table.series.
        const Timetable table(f);
        // The interval is stored, and the write awaited, before show(), so that the page starts
        // with half-hour slots. The tap at 14:30 further down relies on this to hit a slot that
        // begins at 14:30.
        await(f.storage->setInt(TimetablePrefs::timeInterval, 30));
        f.show();
        QCOMPARE(f.page->appBar()->title(), QStringLiteral("2024年5月"));

        // The tap lands 20 minutes into the lesson, at 10:20, yet the route must carry 10:00. This
        // tells the lesson's start apart from the time under the pointer.
        lessonTablePageClick(f.slots(), f.slotPoint(wednesday, 10, 20));
        QCOMPARE(f.opened.size(), 1);
        QCOMPARE(f.opened.last().first, LessonTableLogic::lessonDetailRoute);
        QCOMPARE(f.opened.last().second.value(QStringLiteral("lessonId")).toString(), table.single);
        QCOMPARE(f.opened.last().second.value(QStringLiteral("selectedDateTime")).toDateTime(), at(wednesday, 10));
        // The detail page is closed before the next tap, so that the timetable is the current page
        // again.
        f.routes->currentPage()->close();

        // An occurrence opens its series at the occurrence's own start.
        lessonTablePageClick(f.slots(), f.slotPoint(wednesday, 16, 20));
        QCOMPARE(f.opened.size(), 2);
        QCOMPARE(f.opened.last().second.value(QStringLiteral("lessonId")).toString(), table.series);
        QCOMPARE(f.opened.last().second.value(QStringLiteral("selectedDateTime")).toDateTime(), at(wednesday, 16));
        f.routes->currentPage()->close();

        // Free time between the two lessons. The new-lesson page is seen through addPage() and
        // does not count in f.opened, which therefore stays at two.
        lessonTablePageClick(f.slots(), f.slotPoint(wednesday, 14, 30));
        QVERIFY(f.addPage());
        QCOMPARE(f.addPage()->first, at(wednesday, 14, 30));
        QCOMPARE(f.addPage()->second, std::optional<QString>(f.lessons->defaultScheduleId()));
        QCOMPARE(f.opened.size(), 2);
        // The tapped slot's outline goes with the page, so it never lingers like a focus ring.
        QCOMPARE(f.logic->calendarController()->selectedDate(), at(wednesday, 14, 30));
        f.routes->currentPage()->close();
        // The selection is given up when the page closes, not when it opens: it still held 14:30 a
        // moment ago. An invalid date is what "nothing selected" looks like.
        QTRY_VERIFY(!f.logic->calendarController()->selectedDate().isValid());

        // The month's list then is of today, the day its highlight marks, never "no date selected".
        f.logic->switchLessonTableView(CalendarViewType::Month);
        QCOMPARE(f.logic->calendarController()->selectedDate().date(), wednesday);
    }

    // Tab runs along the bar from left to right, then into the week and through its lessons in
    // time order, each stop with a ring; Enter or Space opens the lesson the ring is on.
    void theKeyboardReachesAndOpensTheLessons()
    {
        PageFixture f;
        const Timetable table(f);
        // An occurrence before a single lesson of its day: the keys go by time, not by kind.
        f.lessons->addLesson(f.lessons->defaultScheduleId(),
                             FakeLessonApi::series(at(wednesday, 8), 60, QStringLiteral("FREQ=WEEKLY"),
                                                   QStringLiteral("英语")));
        f.show();
        HomeNavigation *rail = f.home->navigation();
        // Starting on the rail gives the walk a known place to begin and to end. TabFocusReason
        // matters, because focus rings and key stops depend on how the focus arrived.
        rail->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(rail->hasFocus());
        // The rail may keep the focus for several Tabs while they move among its own entries, so
        // Tab is pressed until the focus leaves it. The limit of ten keeps a rail that never lets
        // go from hanging the test.
        for (int i = 0; i < 10 && rail->hasFocus(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QStringList stops;
        // Writes down where the focus is, then presses Tab. With four stops in the bar, a possible
        // banner, three lessons and the rail, a full round is at most nine stops, so twelve passes
        // are enough and a focus that gets stuck shows up in the list.
        for (int i = 0; i < 12; ++i) {
            QWidget *focused = QApplication::focusWidget();
            QVERIFY(focused);
            if (auto *area = qobject_cast<TapArea *>(focused)) {
                QVERIFY2(area->showsFocusRing(), qPrintable(focused->objectName()));
                stops << focused->objectName();
            } else if (focused == f.slots()) {
                // The week is one widget with several stops inside it, so the focus widget stays
                // the same from lesson to lesson. The index from keyStopShown() tells them apart,
                // and a value below zero would mean that no lesson has the ring.
                QVERIFY(f.slots()->keyStopShown() >= 0);
                stops << f.slots()->keyStops().at(f.slots()->keyStopShown()).details.appointments.first().subject;
            } else {
                stops << focused->objectName();
            }
            // Checked after the stop has been recorded, so the rail's own name closes the list and
            // proves that the focus came all the way round.
            if (focused == rail)
                break;
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        QStringList expected{QStringLiteral("lessonTableMenu"), QStringLiteral("lessonTableTitle"),
                             QStringLiteral("lessonTableToday"), QStringLiteral("lessonTableShare")};
        // The banner appears once its count has arrived, which may or may not be before the walk,
        // so the expected list follows what is visible. The other stops are fixed.
        if (f.page->banner()->isVisible())
            expected << QStringLiteral("pendingBookingBanner");
        // Then round to the rail: nothing else of the page takes a stop in the week view.
        expected << QStringLiteral("英语") << QStringLiteral("钢琴") << QStringLiteral("数学")
                 << QStringLiteral("homeNavigation");
        QCOMPARE(stops, expected);

        // Shift+Tab comes back through the lessons from the last; Enter opens one as a click does.
        QTest::keyClick(rail, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), f.slots());
        // The three stops are numbered by time, 0 for 08:00, 1 for 10:00 and 2 for 16:00. Entering
        // backwards lands on 2, and the next Shift+Tab moves to 1, the single lesson.
        QCOMPARE(f.slots()->keyStopShown(), 2);
        QTest::keyClick(f.slots(), Qt::Key_Backtab);
        QCOMPARE(f.slots()->keyStopShown(), 1);
        // The ring is drawn over the lesson's block, on its top edge's middle.
        auto ringShownOn = [&f](int stop) {
            const QRect block = f.slots()->keyStops().at(stop).rect;
            const QColor shown = f.slots()->grab().toImage().pixelColor(block.center().x(), block.top() - 3);
            const QColor ring = AppTheme::focusRing(false);
            return qAbs(shown.red() - ring.red()) + qAbs(shown.green() - ring.green())
                       + qAbs(shown.blue() - ring.blue()) < 60;
        };
        QVERIFY(ringShownOn(1));
        // The counter-check on the lesson without the focus. If the grid's own colour happened to
        // be close to the ring's, this would fail instead of letting the check before it pass for
        // nothing.
        QVERIFY(!ringShownOn(2));
        QTest::keyClick(f.slots(), Qt::Key_Return);
        QCOMPARE(f.opened.size(), 1);
        QCOMPARE(f.opened.last().first, LessonTableLogic::lessonDetailRoute);
        QCOMPARE(f.opened.last().second.value(QStringLiteral("lessonId")).toString(), table.single);
        QCOMPARE(f.opened.last().second.value(QStringLiteral("selectedDateTime")).toDateTime(), at(wednesday, 10));
        f.routes->currentPage()->close();

        // An occurrence opens at its own start. (The closed page gave the keyboard back to the
        // timetable; Shift+Tab comes in again from outside.)
        QTRY_VERIFY(f.slots() && f.slots()->isVisible());
        // Focus has to be dropped first, since setting it on a widget that already has it would
        // not send a new focus event. The Backtab reason then picks the last stop, the occurrence
        // at 16:00.
        f.slots()->clearFocus();
        f.slots()->setFocus(Qt::BacktabFocusReason);
        QCOMPARE(f.slots()->keyStopShown(), 2);
        QTest::keyClick(f.slots(), Qt::Key_Space);
        QCOMPARE(f.opened.size(), 2);
        QCOMPARE(f.opened.last().second.value(QStringLiteral("lessonId")).toString(), table.series);
        QCOMPARE(f.opened.last().second.value(QStringLiteral("selectedDateTime")).toDateTime(), at(wednesday, 16));
        f.routes->currentPage()->close();

        // A click takes the ring off; the keys bring it back.
        QTRY_VERIFY(f.slots() && f.slots()->isVisible());
        f.slots()->setFocus(Qt::TabFocusReason);
        // Press and release are sent separately, so that the ring can be checked in between: it
        // must go on the press already, before a completed click does anything else. The time,
        // 13:00, is free, so no lesson is hit.
        QTest::mousePress(f.slots(), Qt::LeftButton, {}, f.slotPoint(wednesday, 13, 0));
        QCOMPARE(f.slots()->keyStopShown(), -1);
        QTest::mouseRelease(f.slots(), Qt::LeftButton, {}, f.slotPoint(wednesday, 13, 0));
    }

    // In the month, Tab walks the chosen day's lessons in its list below the weeks.
    void theKeyboardOpensTheMonthsLessons()
    {
        PageFixture f;
        const Timetable table(f);
        f.show();
        f.logic->switchLessonTableView(CalendarViewType::Month);
        QTRY_VERIFY(f.month() && f.month()->isVisible());
        // The lessons are those of Wednesday at 10:00 and at 16:00. The list is awaited because it
        // fills after the view has changed.
        QTRY_COMPARE(f.month()->keyStops().size(), 2);
        f.month()->setFocus(Qt::TabFocusReason);
        QCOMPARE(f.month()->keyStopShown(), 0);
        QTest::keyClick(f.month(), Qt::Key_Tab);
        QCOMPARE(f.month()->keyStopShown(), 1);
        // The Enter key of the number pad, which Qt reports as Key_Enter with the keypad modifier,
        // unlike Key_Return used in the week. Both must open the lesson.
        QTest::keyClick(f.month(), Qt::Key_Enter, Qt::KeypadModifier);
        QTRY_COMPARE(f.opened.size(), 1);
        QCOMPARE(f.opened.last().second.value(QStringLiteral("lessonId")).toString(), table.series);
        QCOMPARE(f.opened.last().second.value(QStringLiteral("selectedDateTime")).toDateTime(), at(wednesday, 16));
    }

    // The header names a day and no time, so the new-lesson page gets the start of that day,
    // 00:00.
    void dayHeaderTapOpensTheNewLessonPageAtMidnight()
    {
        PageFixture f;
        f.show();
        f.logic->switchLessonTableView(CalendarViewType::Day);
        QTRY_VERIFY(f.slots() && f.calendar()->visibleDates().size() == 1);
        const TimeSlotFrame frame = f.slots()->frame();
        // Aims at the header strip above the hours: 10 pixels in from the left edge of the first
        // column and at half the header's height. The day view has one column, so index 0 is the
        // shown day.
        lessonTablePageClick(f.slots(), QPointF(frame.dayLeft(0) + 10, frame.headerHeight / 2).toPoint());
        QVERIFY(f.addPage());
        QCOMPARE(f.addPage()->first, at(wednesday, 0));
    }

    // Right and Left move the calendar by a week, and the month in the title is that of the middle
    // day, not of the first or last. The weeks reached are 20 to 26 May, 27 May to 2 June, and 3
    // to 9 June, with middles 23 May, 30 May and 6 June.
    void keysPageTheCalendarAndTheTitleFollowsTheMiddleDay()
    {
        PageFixture f;
        f.show();
        f.page->setFocus();
        CalendarController *controller = f.logic->calendarController();
        const QString may = QStringLiteral("2024年5月");
        // 27 May - 2 June: the middle day is still in May.
        for (int week = 1; week <= 2; ++week) {
            QTest::keyClick(f.page, Qt::Key_Right);
            QCOMPARE(controller->displayDate().date(), wednesday.addDays(7 * week));
            // The title is meant to stay the same, and a comparison made at once would pass even
            // if it changed a moment later. The pause gives an update time to arrive.
            QTest::qWait(20);
            QCOMPARE(f.page->appBar()->title(), may);
        }
        QTest::keyClick(f.page, Qt::Key_Right);
        QTRY_COMPARE(f.page->appBar()->title(), QStringLiteral("2024年6月"));
        QTest::keyClick(f.page, Qt::Key_Left);
        QTRY_COMPARE(f.page->appBar()->title(), may);

        // Scrolling leaves the date the timetable is at.
        QTest::keyClick(f.page, Qt::Key_N);
        QVERIFY(f.addPage());
        // N uses the clock's time although the calendar has been paged two weeks on. Paging
        // changes the display date and leaves the current date alone, and new lessons start from
        // the latter.
        QCOMPARE(f.addPage()->first, f.clock.now());
        f.routes->currentPage()->close();
        QTRY_VERIFY(f.page->isVisible());

        f.page->setFocus();
        QTest::keyClick(f.page, Qt::Key_T);
        QCOMPARE(controller->displayDate().date(), wednesday);
        // The buttons name their keys.
        QCOMPARE(f.page->findChild<QWidget *>(QStringLiteral("lessonTableToday"))->toolTip(),
                 QStringLiteral("回到今天 (T)"));
    }

    // Covers both ends of the picker: Cancel leaves the dates alone, and Done moves the display
    // date, the selected date and the current date together.
    void titleOpensTheDatePickerAtTheTimetablesDate()
    {
        PageFixture f;
        f.show();
        f.page->setFocus();
        // Scrolled away: the picker still starts where the timetable is.
        QTest::keyClick(f.page, Qt::Key_Right);
        auto *title = f.page->appBar()->findChild<TimetableTitleButton *>(QStringLiteral("lessonTableTitle"));
        // Clicks the title and waits for the sheet to come up. It returns null on a timeout
        // instead of using QVERIFY, whose bare return would not compile in a lambda that returns a
        // pointer; the caller does the verifying.
        const auto openPicker = [&]() -> QCalendarWidget * {
            lessonTablePageClick(title, title->rect().center());
            ModalSheet *sheet = nullptr;
            if (!QTest::qWaitFor([&] { return (sheet = ModalSheet::current(&f.window)) != nullptr; },
                                 TestEnv::stateWaitMs))
                return nullptr;
            return sheet->findChild<QCalendarWidget *>(QStringLiteral("datePickerCalendar"));
        };
        QCalendarWidget *picker = openPicker();
        QVERIFY(picker);
        QCOMPARE(picker->selectedDate(), wednesday);
        QCOMPARE(picker->minimumDate(), QDate(1900, 1, 1));
        QCOMPARE(picker->maximumDate(), QDate(2100, 1, 1));
        auto *sheet = ModalSheet::current(&f.window);
        picker->setSelectedDate(QDate(2031, 8, 20));
        lessonTablePageClick(sheet->findChild<QPushButton *>(QStringLiteral("pickerCancel")), QPoint(5, 5));
        QTRY_VERIFY(!ModalSheet::current(&f.window));
        CalendarController *controller = f.logic->calendarController();
        // The two dates now differ and both must survive the Cancel: the display date one week on,
        // from the Right key, and the current date still at 15 May.
        QCOMPARE(controller->displayDate().date(), wednesday.addDays(7));
        QCOMPARE(f.logic->currentDate().date(), wednesday);

        picker = openPicker();
        QVERIFY(picker);
        const QDate chosen(2031, 8, 20);
        picker->setSelectedDate(chosen);
        // Setting the date in code does not send clicked, the signal a real click on a day would
        // give, so it is sent by hand before Done is pressed.
        Q_EMIT picker->clicked(chosen);
        lessonTablePageClick(ModalSheet::current(&f.window)->findChild<QPushButton *>(QStringLiteral("pickerDone")), QPoint(5, 5));
        QTRY_COMPARE(f.page->appBar()->title(), QStringLiteral("2031年8月"));
        QCOMPARE(controller->displayDate().date(), chosen);
        QCOMPARE(controller->selectedDate().date(), chosen);
        // Unlike paging, picking a day also moves the current date. That is why N below starts a
        // lesson on 20 August 2031 and not today.
        QCOMPARE(f.logic->currentDate().date(), chosen);
        QTRY_VERIFY(f.calendar()->visibleDates().contains(chosen));
        // A new lesson starts on the picked day.
        f.page->setFocus();
        QTest::keyClick(f.page, Qt::Key_N);
        QTRY_VERIFY(f.addPage());
        QCOMPARE(f.addPage()->first.date(), chosen);
    }

    // Arrows only move over the days; Enter or Space takes the focused day as a click does.
    void datePickerTakesTheFocusedDayByKey_data()
    {
        // The key is kept as an int so that 0 can stand for pressing none. The date is the one the
        // timetable must show after Done: 5 June when the focused day was taken, 15 May when the
        // arrows were used alone.
        QTest::addColumn<int>("key");
        QTest::addColumn<QDate>("shown");
        const QDate threeWeeksOn = wednesday.addDays(21);
        QTest::newRow("return") << int(Qt::Key_Return) << threeWeeksOn;
        QTest::newRow("enter") << int(Qt::Key_Enter) << threeWeeksOn;
        QTest::newRow("space") << int(Qt::Key_Space) << threeWeeksOn;
        QTest::newRow("arrows alone") << 0 << wednesday;
    }
    void datePickerTakesTheFocusedDayByKey()
    {
        QFETCH(int, key);
        QFETCH(QDate, shown);
        PageFixture f;
        f.show();
        auto *title = f.page->appBar()->findChild<TimetableTitleButton *>(QStringLiteral("lessonTableTitle"));
        lessonTablePageClick(title, title->rect().center());
        ModalSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = ModalSheet::current(&f.window)));
        // This is the object name that Qt gives to the table of days inside QCalendarWidget. The
        // keys have to go to that table, as it is the part that holds the focus.
        auto *grid = sheet->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
        QVERIFY(grid);
        grid->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(grid->hasFocus());
        // One row of the grid is one week, so three steps down lead from 15 May to 5 June.
        // Crossing into another month makes the outcome visible in the title as well.
        for (int week = 0; week < 3; ++week)
            QTest::keyClick(grid, Qt::Key_Down);
        if (key == Qt::Key_Enter)
            QTest::keyClick(grid, Qt::Key_Enter, Qt::KeypadModifier);
        else if (key)
            QTest::keyClick(grid, Qt::Key(key));
        QVERIFY(ModalSheet::current(&f.window)); // taking a day is not closing
        lessonTablePageClick(sheet->findChild<QPushButton *>(QStringLiteral("pickerDone")), QPoint(5, 5));
        QTRY_VERIFY(!ModalSheet::current(&f.window));
        // Done is pressed in every row, so the title alone shows whether a key took the day: June
        // for the three keys, May for the arrows alone.
        QTRY_COMPARE(f.page->appBar()->title(), QStringLiteral("2024年%1月").arg(shown.month()));
        QCOMPARE(f.logic->calendarController()->displayDate().date(), shown);
    }

    // Escape closes the top sheet, then the schedule drawer, wherever the focus is, the home
    // rail beside them included, and the focus goes back to where it was before each opened.
    void escapeOnTheRailClosesTheDrawer()
    {
        PageFixture f;
        f.show();
        auto *menu = f.page->appBar()->findChild<QWidget *>(QStringLiteral("lessonTableMenu"));
        menu->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(menu->hasFocus());
        QTest::keyClick(menu, Qt::Key_Space);
        SideDrawer *drawer = SideDrawer::current(&f.window);
        QVERIFY(drawer);
        HomeNavigation *rail = f.home->navigation();
        // The test needs the navigation standing beside the page as a rail, since it puts the
        // focus there while the drawer is open.
        QVERIFY(rail->isRail());

        // A sheet over the drawer goes first, and gives the focus back into the drawer.
        auto *create = drawer->findChild<QPushButton *>(QStringLiteral("createScheduleButton"));
        create->setFocus(Qt::TabFocusReason);
        QTest::keyClick(create, Qt::Key_Space);
        QTRY_VERIFY(ModalSheet::current(&f.window));
        // The focus is moved out of both the sheet and the drawer, so the Escape that follows is
        // received by a widget that belongs to neither.
        rail->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(rail->hasFocus());
        QTest::keyClick(rail, Qt::Key_Escape);
        QTRY_VERIFY(!ModalSheet::current(&f.window));
        // One Escape closes one layer. If the key were handled by the sheet and then by the drawer
        // too, the drawer would already be closing here.
        QVERIFY(!drawer->isClosing());
        QCOMPARE(QApplication::focusWidget(), create);

        rail->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(rail->hasFocus());
        QTest::keyClick(rail, Qt::Key_Escape);
        // isClosing() is true at once, while the drawer itself is still there until its closing
        // has finished. The focus is compared after that, when it has been handed back to the menu
        // button.
        QVERIFY(drawer->isClosing());
        QTRY_VERIFY(!SideDrawer::current(&f.window));
        QCOMPARE(QApplication::focusWidget(), menu);
        // The keys sent to the rail must not have switched the home page to another tab.
        QCOMPARE(f.home->currentIndex(), 0);
    }

    // Checks what a screen reader gets from the week: a rest band reads its own text, or a general
    // word when it has none, and a lesson reads its subject and times.
    void restBandsAndLessonsReadTheirNames()
    {
        PageFixture f;
        const Timetable table(f);
        // Weekday 3 is Wednesday, and the times are minutes from midnight, so this band runs from
        // 720 to 780, which is 12:00 to 13:00.
        f.lessons->restTimes() << QJsonObject{{QStringLiteral("id"), QStringLiteral("r3")},
                                              {QStringLiteral("weekday"), 3},
                                              {QStringLiteral("startMinute"), 12 * 60},
                                              {QStringLiteral("endMinute"), 13 * 60}};
        f.show();
        QTRY_COMPARE(f.logic->restTimeRegions().size(), 1);
        // A copy of the loaded band moved two hours on, to 14:00 to 15:00, with its text removed.
        // Handing both straight to the calendar allows a nameless band to be tested beside a named
        // one.
        TimeRegion untitled = f.logic->restTimeRegions().first();
        untitled.start = untitled.start.addSecs(2 * 3600);
        untitled.end = untitled.end.addSecs(2 * 3600);
        untitled.text.clear();
        f.calendar()->setTimeRegions({f.logic->restTimeRegions().first(), untitled});

        QAccessibleInterface *pane = QAccessible::queryAccessibleInterface(f.slots());
        QStringList bands;
        QStringList lessons;
        // The children are sorted by role: static text for the bands, buttons for the lessons. The
        // order within each list is the order in which the pane offers them.
        for (int i = 0; i < pane->childCount(); ++i) {
            QAccessibleInterface *child = pane->child(i);
            if (child->role() == QAccessible::StaticText)
                bands << child->text(QAccessible::Name);
            else if (child->role() == QAccessible::Button)
                lessons << child->text(QAccessible::Name);
        }
        QCOMPARE(bands, (QStringList{QStringLiteral("休息时间"), QStringLiteral("休息")}));
        QVERIFY(lessons.contains(QStringLiteral("钢琴 10:00-11:00")));
        // Found where it is drawn.
        const QPoint band = f.slotPoint(wednesday, 14, 30);
        // childAt() takes screen coordinates, so the point in the grid is mapped first. 14:30 lies
        // in the middle of the nameless band.
        QAccessibleInterface *found = pane->childAt(f.slots()->mapToGlobal(band).x(), f.slots()->mapToGlobal(band).y());
        QVERIFY(found);
        QCOMPARE(found->text(QAccessible::Name), QStringLiteral("休息"));
        // Looking up by place and by index must agree. The bands come before the lessons, so the
        // last band sits just ahead of them: with 2 bands and 3 lessons there are 5 children, and
        // its index is 5 - 3 - 1 = 1.
        QCOMPARE(pane->indexOfChild(found), pane->childCount() - int(lessons.size()) - 1);
    }

    void restBandHasOneShadeWhicheverWayTheWeekCame_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    // The rest band's translucent ground is laid once: on the first paint, on another week and
    // on the first week again after a trip there.
    void restBandHasOneShadeWhicheverWayTheWeekCame()
    {
        QFETCH(bool, dark);
        PageFixture f;
        AppTheme::apply(*qApp, dark);
        // The theme belongs to the whole application, so a guard sets the light one again. It also
        // runs when a failed check returns early, which keeps a dark row from colouring the tests
        // after it.
        const auto light = qScopeGuard([] { AppTheme::apply(*qApp, false); });
        f.lessons->restTimes() << QJsonObject{{QStringLiteral("id"), QStringLiteral("r1")},
                                              {QStringLiteral("weekday"), 1},
                                              {QStringLiteral("startMinute"), 12 * 60},
                                              {QStringLiteral("endMinute"), 13 * 60}};
        f.show();
        QTRY_COMPARE(f.logic->restTimeRegions().size(), 1);
        const QDate monday = wednesday.addDays(-2);
        // Reads the colour of the band on the given day. It first waits until painting and loading
        // have settled, since a half-painted week would give a false shade, and returns an invalid
        // colour if that does not happen in time.
        const auto shade = [&f](const QDate &day) {
            QCoreApplication::sendPostedEvents();
            if (!QTest::qWaitFor([&f] { return !f.slots()->isPaintingStrips() && !f.calendar()->isLoading(); }))
                return QColor();
            const QImage shown = f.slots()->grab().toImage();
            const TimeSlotFrame frame = f.slots()->frame();
            const int column = int(f.calendar()->visibleDates().indexOf(day));
            // Near the band's left edge, clear of its label.
            const QPointF ground(frame.dayLeft(column) + 4, frame.yForMinute(12 * 60 + 30));
            // The grabbed image is in device pixels while the frame is in logical ones, so the
            // point is scaled: at a ratio of 2, a point at (100, 300) is read at (200, 600).
            return shown.pixelColor((ground * shown.devicePixelRatio()).toPoint());
        };
        const QColor once = shade(monday);
        QVERIFY(once.isValid());
        // Makes sure that a band was really hit. Were the sample plain surface, the comparisons
        // below would agree with each other without testing anything.
        QVERIFY(once != (dark ? AppThemeColors::dark() : AppThemeColors::light()).surface);

        f.page->setFocus();
        auto *slide = f.calendar()->findChild<QWidget *>(QStringLiteral("calendarSlide"));
        QTest::keyClick(f.page, Qt::Key_Right);
        // The slide is a separate widget shown while the weeks move. Grabbing before it has gone
        // would catch the change halfway.
        QTRY_VERIFY(!slide->isVisible());
        f.waitForLessons();
        // The next Monday has the same weekly band. A translucent colour laid twice would come out
        // stronger than the first reading, so equal names mean that it was painted once.
        QCOMPARE(shade(monday.addDays(7)).name(), once.name());
        QTest::keyClick(f.page, Qt::Key_Left);
        QTRY_VERIFY(!slide->isVisible());
        f.waitForLessons();
        QCOMPARE(shade(monday).name(), once.name());
    }

    void titleFollowsTheMiddleVisibleDay_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("title");
        // For a week the middle day decides: from 27 May the fourth of seven days is 30 May, and
        // from 3 June it is 6 June. The schedule view goes by the top of its list instead: of 43
        // days from 20 December the middle is 10 January, and the title still has to say December.
        const int week = int(CalendarViewType::Week);
        const int schedule = int(CalendarViewType::Schedule);
        QTest::newRow("ends in June, middle in May") << week << QDate(2024, 5, 27) << 7 << QStringLiteral("2024年5月");
        QTest::newRow("middle in June") << week << QDate(2024, 6, 3) << 7 << QStringLiteral("2024年6月");
        // A tall list: December's last rows above January's picture and rows.
        QTest::newRow("schedule, December's rows on top")
            << schedule << QDate(2026, 12, 20) << 43 << QStringLiteral("2026年12月");
        QTest::newRow("schedule, scrolled into January")
            << schedule << QDate(2027, 1, 1) << 31 << QStringLiteral("2027年1月");
    }
    void titleFollowsTheMiddleVisibleDay()
    {
        QFETCH(int, view);
        QFETCH(QDate, first);
        QFETCH(int, days);
        QFETCH(QString, title);
        // No page is needed here, so the smaller fixture with just the logic is used. onInit() has
        // to be called by hand, before the view is switched.
        LessonTableFixture f;
        f.logic->onInit();
        f.logic->switchLessonTableView(CalendarViewType(view));
        QList<QDate> shown;
        for (int day = 0; day < days; ++day)
            shown << first.addDays(day);
        // Reports the visible days as the calendar does when it slides, which allows exact ranges,
        // such as the 43 days of a tall schedule list, without depending on a window's size.
        f.logic->onSlideCalendarView(shown);
        QCOMPARE(f.logic->headerDateText(), title);
        // A slide changes the title and nothing about the current date, which stays at the clock's
        // time.
        QCOMPARE(f.logic->currentDate(), f.clock.now());
    }

    // The list behind the banner may change the number of pending bookings, so the count is asked
    // for again when that list is closed, and not when it is opened.
    void bannerShowsPendingBookingsAndReloadsAfterTheList()
    {
        PageFixture f;
        f.show();
        PendingBookingBanner *banner = f.page->banner();
        QTRY_VERIFY(banner->isVisible());
        QCOMPARE(banner->message(), QStringLiteral("您有 3 个待确认预约"));
        // The count of requests so far is taken as the base, so the test does not depend on how
        // many the start of the page needed.
        const int asked = f.service->countOf(LessonTableLogic::bookingCountPath);
        lessonTablePageClick(banner, banner->rect().center());
        QCOMPARE(f.opened.last().first, LessonTableLogic::bookingListRoute);
        QCOMPARE(f.service->countOf(LessonTableLogic::bookingCountPath), asked);
        f.routes->currentPage()->close();
        QTRY_COMPARE(f.service->countOf(LessonTableLogic::bookingCountPath), asked + 1);

        // With nothing pending the banner hides itself and does not show a zero.
        banner->setCount(0);
        QVERIFY(!banner->isVisible());
    }

    // The rows sit on both sides of the limit: 99 is the last number written out, and from 100 on
    // the text is "99+".
    void bannerCount_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << 1 << QStringLiteral("1");
        QTest::newRow("99") << 99 << QStringLiteral("99");
        QTest::newRow("100") << 100 << QStringLiteral("99+");
        QTest::newRow("120") << 120 << QStringLiteral("99+");
    }
    void bannerCount()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(PendingBookingBanner::countText(count), text);
    }

    // The button follows the view: hidden in the day view, shown in the month and the schedule,
    // until the setting turns it on for the day view as well.
    void addButtonShowsInMonthAndScheduleOrWithTheSetting()
    {
        PageFixture f;
        f.show();
        AddLessonButton *add = f.page->addButton();
        f.logic->switchLessonTableView(CalendarViewType::Day);
        QVERIFY(!add->isVisible());
        f.logic->switchLessonTableView(CalendarViewType::Month);
        QVERIFY(add->isVisible());
        f.logic->switchLessonTableView(CalendarViewType::Schedule);
        QVERIFY(add->isVisible());
        // The setting is applied while the schedule is shown, so the switch back to the day view
        // has to take it into account.
        f.logic->applyLessonTableSetting({{QStringLiteral("showAddButton"), true}});
        f.logic->switchLessonTableView(CalendarViewType::Day);
        QVERIFY(add->isVisible());
        // Inside the calendar, clear of the window's edge.
        QVERIFY(f.page->calendarBody()->geometry().contains(add->geometry()));

        lessonTablePageClick(add, add->rect().center());
        QVERIFY(f.addPage());
        QCOMPARE(f.addPage()->first, f.clock.now());
    }

    // Both conditions must hold: a Simplified Chinese locale and exactly variant_a. The rows break
    // one at a time, so a check that looked at just the locale or just the variant would fail one
    // of them.
    void assistantEntry_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<bool>("shown");
        QTest::newRow("zh, variant_a") << "zh_CN" << "variant_a" << true;
        QTest::newRow("zh, control") << "zh_CN" << "control" << false;
        QTest::newRow("zh, other variant") << "zh_CN" << "variant_b" << false;
        QTest::newRow("zh_Hant") << "zh_Hant_TW" << "variant_a" << false;
        QTest::newRow("zh_HK") << "zh_HK" << "variant_a" << false;
        QTest::newRow("en") << "en_US" << "variant_a" << false;
    }
    void assistantEntry()
    {
        QFETCH(QString, locale);
        QFETCH(QString, variant);
        QFETCH(bool, shown);
        PageFixture f;
        auto abTest = std::make_shared<AbTestService>(*f.storage);
        // The service, the variant and the locale are set up before show(), so that they are in
        // place when the page decides about its entry.
        ServiceLocator::instance().put(abTest);
        await(abTest->overrideVariant(LessonTableLogic::aiScheduleExperiment, variant));
        // The spy is connected before the page is shown; an exposure tracked during show() would
        // otherwise be missed.
        QSignalSpy exposures(abTest.get(), &AbTestService::exposureTracked);
        // A default-constructed QLocale is a copy of the current default, which the guard puts
        // back however the test ends.
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        const auto restore = qScopeGuard([before] { QLocale::setDefault(before); });
        f.show();
        QWidget *entry = f.page->appBar()->assistantEntry();
        // The entry may be a null pointer when it is not offered, so absent and hidden both count
        // as not shown.
        QCOMPARE(entry && entry->isVisible(), shown);
        if (shown) {
            // Tab takes it where it stands: after the title, before back-to-today.
            auto *title = f.page->appBar()->findChild<QWidget *>(QStringLiteral("lessonTableTitle"));
            title->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(title->hasFocus());
            QTest::keyClick(title, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), entry);
            QTest::keyClick(entry, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("lessonTableToday"));
            // Exactly one exposure, even though the focus has passed over the entry in the
            // meantime.
            QTRY_COMPARE(exposures.size(), 1);
            f.logic->refreshRequested(LessonTableLogic::aiScheduleEntryId);
            // Fetched again after the refresh, since the bar may have replaced the widget and the
            // earlier pointer must not be used any more.
            entry = f.page->appBar()->assistantEntry();
            QVERIFY(entry);
            lessonTablePageClick(entry, entry->rect().center());
            QTRY_COMPARE(f.topName(), QStringLiteral("aiSchedulePage"));
            auto *assistant = qobject_cast<AiSchedulePage *>(f.routes->currentPage());
            QVERIFY(assistant);
            // The assistant has to work on the schedule the timetable shows, so its conversation
            // is checked for the default schedule's id.
            QCOMPARE(assistant->conversation().currentScheduleId(), f.lessons->defaultScheduleId());
        }
        // The locator is shared by the whole program. Without this, tests that run later would
        // still find the service with its overridden variant.
        ServiceLocator::instance().remove<AbTestService>();
    }

    // Chinese is accepted by script and not by language alone. Qt fills in the script from the
    // region, so zh_TW and zh_MO count as Traditional without naming it, while plain zh and zh_SG
    // count as Simplified.
    void supportsLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("supported");
        QTest::newRow("zh") << "zh" << true;
        QTest::newRow("zh_CN") << "zh_CN" << true;
        QTest::newRow("zh_SG") << "zh_SG" << true;
        QTest::newRow("zh_Hant") << "zh_Hant" << false;
        QTest::newRow("zh_TW") << "zh_TW" << false;
        QTest::newRow("zh_MO") << "zh_MO" << false;
        QTest::newRow("en_US") << "en_US" << false;
        QTest::newRow("ja") << "ja_JP" << false;
    }
    void supportsLocale()
    {
        QFETCH(QString, locale);
        QFETCH(bool, supported);
        QCOMPARE(AiSchedulePage::supportsLocale(QLocale(locale)), supported);
    }
};

KESTROVA_TEST_MAIN(TestLessonTablePage)
#include "tst_lesson_table_page.moc"
