#pragma once

// The application as a tutor starts it: the real main window (its own loading overlay,
// navigator and side panels) over the loopback service, signed in to a practice the fakes
// keep. Tests drive it with clicks and keys and check what the window shows.
#include "core/app/app_paths.h"
#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/http/request_client.h"
#include "fake_practice_backend.h"
#include "memory_secure_store.h"
#include "test_env.h"
#include "ui/app/app_startup.h"
#include "ui/app/focus_visibility.h"
#include "ui/app/popup_placement.h"
#include "ui/app/keyboard_activation.h"
#include "ui/app/main_window.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/home/home_navigation.h"
#include "ui/member/member_detail_page.h"
#include "ui/member/member_list_view.h"
#include "ui/routers/desktop_side_panel.h"
#include "ui/routers/navigator.h"
#include "ui/routers/page.h"
#include "window_takes_input.h"
#include "ui/widgets/toast_overlay.h"

#include <QAbstractButton>
#include <QPointer>
#include <QPushButton>
#include <QApplication>
#include <QSettings>
#include <QTest>

struct AssembledApp : FakePracticeBackend {
    enum Tab { timetable = 0, statistics = 1, students = 2, mine = 3 };

    std::unique_ptr<MainWindow> window;
    Navigator *navigator = nullptr;
    // Every toast shown since the start, in order.
    QStringList toasts;

    AssembledApp()
    {
        qputenv("KESTROVA_API_BASE", service.baseUrl().toUtf8());
        RequestClient::instance().setBaseAddressForTesting(service.baseUrl());
    }

    ~AssembledApp()
    {
        window.reset();
        ServiceLocator::instance().clear();
    }

    // Starts as a tutor signed in before device sessions came (the start moves the session to
    // this device), with the terms agreed to, and waits for the home page.
    void start(QSize size = QSize(1280, 800))
    {
        // The application-wide behaviours the program installs first.
        static const bool behaviours = [] {
            KeyboardActivation::install(*qApp);
            FocusVisibility::install(*qApp);
            PopupPlacement::install(*qApp);
            return true;
        }();
        Q_UNUSED(behaviours);
        QSettings(AppPaths::preferencesFile(), QSettings::IniFormat).setValue(FramePrefs::isAgreePrivacy, true);
        auto secure = std::make_unique<MemorySecureStore>();
        const QString token = QStringLiteral("legacy-token");
        devices->addLegacyToken(token);
        secure->entries.insert(FramePrefs::userToken, token);
        window = std::make_unique<MainWindow>();
        window->resize(size);
        navigator = TestEnv::await(AppStartup::buildApp(*window, std::move(secure)));
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qFatal("the window was not shown");
        QApplication::setActiveWindow(window.get());
        QObject::connect(overlay(), &ToastOverlay::toastShown, overlay(), [this](const QString &text) { toasts << text; });
        if (!QTest::qWaitFor([this] { return window->findChild<HomeNavigation *>() != nullptr; }, TestEnv::stateWaitMs))
            qFatal("the home page did not open");
    }

    ToastOverlay *overlay() const { return window->findChild<ToastOverlay *>(); }
    bool loading() const { return overlay()->isLoading(); }
    // The last toast shown, whether it still shows or has gone (on a busy machine it may go
    // before a test looks).
    QString lastToast() const { return toasts.isEmpty() ? QString() : toasts.constLast(); }
    Page *top() const { return navigator->topPage(); }

    void openTab(Tab tab)
    {
        auto *rail = window->findChild<HomeNavigation *>();
        QTest::mouseClick(rail, Qt::LeftButton, {}, rail->itemRect(int(tab)).center());
    }

    // The named widget on the page on top; nothing while another page is on top.
    template <typename T = QWidget>
    T *onTop(const QString &name) const
    {
        Page *page = top();
        return page ? page->findChild<T *>(name) : nullptr;
    }

    // Typing as the keyboard does, Chinese included (QTest::keyClicks takes ASCII only).
    static void type(QWidget *target, const QString &text)
    {
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, text, Qt::NoModifier);
    }

    // A click where the tutor would click: through the window, to whatever is on top there.
    void clickThroughWindow(QWidget *target)
    {
        QTRY_VERIFY(takesInput());
        // Where the window shows the target: a layout still pending has it elsewhere.
        const QPointer<QWidget> aim(target);
        auto at = [&] { return aim->mapTo(window.get(), aim->rect().center()); };
        auto shown = [&] {
            QWidget *under = aim ? window->childAt(at()) : nullptr;
            return under && (under == aim || aim->isAncestorOf(under));
        };
        QTRY_VERIFY2(shown(), "the target is not where the window shows it");
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at());
    }

    MemberListView *studentList() const { return window->findChild<MemberListView *>(QStringLiteral("memberList")); }
    // The student's card in the students tab, once it shows.
    QModelIndex card(const QString &id) const
    {
        MemberListView *view = studentList();
        if (!view || !view->isVisible())
            return {};
        const int row = view->memberModel()->cardRow(id);
        return row < 0 ? QModelIndex() : view->memberModel()->index(row);
    }
    // From the students tab, the student's page.
    void openStudent(const QString &id)
    {
        QTRY_VERIFY(card(id).isValid());
        studentList()->scrollTo(card(id));
        QTest::mouseClick(studentList()->viewport(), Qt::LeftButton, {},
                          MemberCardDelegate::cardRect(studentList()->visualRect(card(id))).center());
        QTRY_VERIFY(qobject_cast<MemberDetailPage *>(top()));
        QTRY_VERIFY(takesInput());
    }
    // On the renewal page just opened over `under`: the refund tab when asked, then 确认 and its
    // confirmation, back to `under`.
    void saveHourChange(Page *under, bool refund)
    {
        QTRY_VERIFY(top() != under && onTop(QStringLiteral("editLessonHourConfirm")));
        QTRY_VERIFY(takesInput());
        if (refund)
            clickThroughWindow(onTop(QStringLiteral("editLessonHourTabRefund")));
        clickThroughWindow(onTop(QStringLiteral("editLessonHourConfirm")));
        QTRY_VERIFY(ModalSheet::current(window.get()));
        QTest::mouseClick(
            ModalSheet::current(window.get())->findChild<QPushButton *>(QStringLiteral("editLessonHourConfirmOk")),
            Qt::LeftButton);
        QTRY_COMPARE(top(), under);
    }
    // The open dialog's confirming button.
    void confirmDialog()
    {
        ModalSheet *sheet = ModalSheet::current(window.get());
        QVERIFY(sheet);
        auto *confirm = sheet->findChild<QPushButton *>(QStringLiteral("appDialogConfirm"));
        QVERIFY(confirm);
        QTest::mouseClick(confirm, Qt::LeftButton);
    }

    // Whether the window takes input now: no spinner over it, no panel still sliding, and a
    // click on the page on top reaches it.
    bool takesInput() const
    {
        return !loading() && windowTakesInput(window.get(), top());
    }
};
