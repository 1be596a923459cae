#pragma once

#include "heartbeat.h"

#include "ui/app/main_window.h"
#include "ui/calendar/time_slot_view.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/home/home_navigation.h"
#include "ui/member/member_detail_page.h"
#include "ui/member/member_list_view.h"
#include "ui/routers/desktop_side_panel.h"
#include "ui/routers/navigator.h"
#include "ui/routers/page.h"
#include "window_takes_input.h"
#include "ui/widgets/toast_overlay.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <cstdlib>

// Drives the real window as a tutor does: clicks where the window shows a control, once it takes
// input, and waits in the window thread's own event loop, under the heartbeat.
struct WindowTutor {
    enum Tab { timetable = 0, statistics = 1, students = 2, mine = 3 };

    MainWindow *window = nullptr;
    Navigator *navigator = nullptr;
    Heartbeat *beat = nullptr;

    [[noreturn]] static void fail(const char *what)
    {
        std::fprintf(stderr, "window bench: %s\n", what);
        std::fflush(stdout);
        std::_Exit(1);
    }
    void waitFor(const std::function<bool()> &done, const char *what) const
    {
        if (!beat->waitUntil(done))
            fail(what);
    }

    Page *top() const { return navigator ? navigator->topPage() : nullptr; }
    template <typename T = QWidget> T *onTop(const QString &name) const
    {
        Page *page = top();
        return page ? page->findChild<T *>(name) : nullptr;
    }
    ToastOverlay *overlay() const { return window->findChild<ToastOverlay *>(); }

    // No spinner over the window, no panel still sliding, and a click on the page on top reaches it.
    bool takesInput() const
    {
        return overlay() && !overlay()->isLoading() && windowTakesInput(window, top());
    }

    // The student's page, from the card on the students tab (shown already), once it takes input.
    Page *openStudentPage(const QString &student)
    {
        MemberListView *list = nullptr;
        waitFor(
            [&] {
                list = window->findChild<MemberListView *>(QStringLiteral("memberList"));
                return list && list->isVisible() && list->memberModel()->cardRow(student) >= 0 && takesInput();
            },
            "the students did not show");
        const QModelIndex card = list->memberModel()->index(list->memberModel()->cardRow(student));
        list->scrollTo(card);
        click(list->viewport(), "the student's card", MemberCardDelegate::cardRect(list->visualRect(card)).center());
        waitFor([&] { return qobject_cast<MemberDetailPage *>(top()) && takesInput(); },
                "the student's page did not open");
        return top();
    }
    // The renewal panel, from 续费 on the student's page, once it takes input.
    void openRenewal(Page *studentPage)
    {
        click(onTop(QStringLiteral("memberDetailRenew")), "续费");
        waitFor([&] { return top() != studentPage && onTop(QStringLiteral("editLessonHourConfirm")) && takesInput(); },
                "the renewal panel did not open");
    }
    // On the renewal panel: a quick choice of hours and 2000 as the amount.
    void fillRenewal()
    {
        click(onTop(QStringLiteral("editLessonHourQuick1")), "a quick choice of hours");
        auto *amount = onTop<QLineEdit>(QStringLiteral("editLessonHourAmount"));
        click(amount, "the amount");
        amount->selectAll();
        type(amount, QStringLiteral("2000"));
    }
    // The renewal's 确认, until its confirmation sheet shows: the sheet's 确定.
    QPushButton *confirmRenewal()
    {
        click(onTop(QStringLiteral("editLessonHourConfirm")), "the renewal's 确认");
        QPushButton *ok = nullptr;
        waitFor(
            [&] {
                ModalSheet *sheet = ModalSheet::current(window);
                ok = sheet ? sheet->findChild<QPushButton *>(QStringLiteral("editLessonHourConfirmOk")) : nullptr;
                return ok && ok->isVisible();
            },
            "the confirmation sheet did not open");
        return ok;
    }
    // A click through the window at the point given in the target's coordinates (its centre by default).
    void click(QWidget *target, const char *what, QPoint at = {})
    {
        if (!target)
            fail(what);
        const QPointer<QWidget> aim(target);
        const QPoint local = at.isNull() ? target->rect().center() : at;
        auto shown = [&] {
            QWidget *under = aim ? window->childAt(aim->mapTo(window, local)) : nullptr;
            return under && (under == aim || aim->isAncestorOf(under));
        };
        waitFor(shown, what);
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, aim->mapTo(window, local));
    }
    // The same for the control of that name on the page on top, found again at each look: a page
    // that builds its content again (read anew on coming back) replaces it.
    void clickOnTop(const QString &name, const char *what)
    {
        QPointer<QWidget> aim;
        waitFor(
            [&] {
                aim = onTop(name);
                QWidget *under = aim ? window->childAt(aim->mapTo(window, aim->rect().center())) : nullptr;
                return under && (under == aim || aim->isAncestorOf(under));
            },
            what);
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, aim->mapTo(window, aim->rect().center()));
    }
    void openTab(Tab tab)
    {
        auto *rail = window->findChild<HomeNavigation *>();
        if (!rail)
            fail("no navigation rail");
        click(rail, "the navigation rail", rail->itemRect(int(tab)).center());
    }
    // Typing as the keyboard does, Chinese included.
    static void type(QWidget *target, const QString &text)
    {
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, text, Qt::NoModifier);
    }
    TimeSlotView *week() const
    {
        for (TimeSlotView *view : window->findChildren<TimeSlotView *>()) {
            if (view->isVisible())
                return view;
        }
        return nullptr;
    }
};

// Notes whether the week view painted while what it shows held.
class WeekPaints : public QObject {
public:
    explicit WeekPaints(std::function<bool(const TimeSlotView &)> shows) : m_shows(std::move(shows))
    {
        qApp->installEventFilter(this);
    }
    ~WeekPaints() override { qApp->removeEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!painted && event->type() == QEvent::Paint) {
            // A pane still painting its strips shows what it showed before.
            if (auto *view = qobject_cast<TimeSlotView *>(watched); view && !view->isPaintingStrips() && m_shows(*view))
                painted = true;
        }
        return false;
    }

private:
    std::function<bool(const TimeSlotView &)> m_shows;
};
