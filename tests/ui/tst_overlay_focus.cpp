// A sheet or a drawer that closes hands the keyboard back to the field that had it when it
// opened; a drawer is gone once it has slid out.
#include "test_registry.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/login/login_agreement_dialog.h"
#include "test_env.h"
#include "ui/widgets/side_drawer.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>

using Close = std::function<void()>;
using Open = std::function<Close(QWidget *window)>;
// QtTest keeps table columns and fetched values as QVariant, so the std::function type has to be a
// known meta-type for addColumn<Open> and QFETCH to carry it.
Q_DECLARE_METATYPE(Open)

class TestOverlayFocus : public QObject {
    Q_OBJECT
private:
    // Owns the field as its child. After cleanup() the raw field pointer dangles until the next
    // init() sets it again.
    std::unique_ptr<QWidget> window;
    QLineEdit *field = nullptr;

    // Opens the overlay over the window and moves the keyboard into it.
    static Close openSheet(QWidget *window)
    {
        auto *panel = new QLineEdit;
        auto *sheet = new ModalSheet(window, panel);
        panel->setFocus();
        // The closure holds a bare pointer, so it may run only while the sheet exists; the test
        // calls it once, straight after opening.
        return [sheet] { sheet->dismiss(); };
    }
    static Close openDrawer(QWidget *window)
    {
        auto *content = new QLineEdit;
        auto *drawer = new SideDrawer(window, content, 300);
        content->setFocus();
        return [drawer] { drawer->closeDrawer(); };
    }

private Q_SLOTS:
    void init()
    {
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        field = new QLineEdit(window.get());
        window->show();
        // QApplication::focusWidget() stays null while no window of the program is active, so
        // activation is awaited before the field takes the keyboard.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        field->setFocus();
        QCOMPARE(QApplication::focusWidget(), field);
    }
    void cleanup() { window.reset(); }

    void closingGivesTheKeyboardBack_data()
    {
        QTest::addColumn<Open>("open");
        QTest::newRow("sheet") << Open(&openSheet);
        QTest::newRow("drawer") << Open(&openDrawer);
    }
    void closingGivesTheKeyboardBack()
    {
        QFETCH(Open, open);
        const Close close = open(window.get());
        // Without this check an overlay that never took the keyboard would pass the test, the
        // field having kept it throughout.
        QVERIFY(QApplication::focusWidget() != field);
        close();
        // Compared with no wait: the focus has to be back when close() returns, not when an
        // animation ends.
        QCOMPARE(QApplication::focusWidget(), field);
    }

    // The sign-in agreement: the keyboard is on "agree" as it opens, Tab never reaches what is
    // behind the scrim, and Enter agrees.
    void sheetKeepsTheKeyboardAndEnterConfirms()
    {
        auto *behind = new QPushButton(QStringLiteral("behind"), window.get());
        behind->show();
        auto answer = LoginAgreementDialog::ask(window.get());
        ModalSheet *sheet = ModalSheet::current(window.get());
        QVERIFY(sheet);
        auto *agree = sheet->findChild<QPushButton *>(QStringLiteral("loginAgree"));
        QCOMPARE(QApplication::focusWidget(), agree);
        QSet<QWidget *> visited;
        // An even press sends Tab twice and an odd one Backtab then Tab, so on a plain ring the
        // focus moves on by two, then by none. The check after each pair sees stops 2, 2, 4, 4, 6,
        // 6, 8, 8 from the start.
        for (int press = 0; press < 8; ++press) {
            QTest::keyClick(QApplication::focusWidget(), press % 2 ? Qt::Key_Backtab : Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *now = QApplication::focusWidget();
            QVERIFY(now && sheet->isAncestorOf(now));
            visited.insert(now);
        }
        // Guards against a focus stuck on one widget, which would also count as staying inside the
        // sheet. A ring of two stops would fail here, since moving by two lands on the same one.
        QVERIFY(visited.size() >= 2);
        // The presses above may have left the keyboard on another widget of the sheet.
        agree->setFocus();
        QTest::keyClick(agree, Qt::Key_Return);
        QCOMPARE(TestEnv::await(std::move(answer)), std::optional<bool>(true));
    }

    void drawerGoesOnceSlidOut()
    {
        // QPointer turns null when the drawer is destroyed, which is how the end of the slide is
        // seen here.
        QPointer<SideDrawer> drawer = new SideDrawer(window.get(), new QWidget, 300);
        QTest::qWait(SideDrawer::durationMs / 2);
        drawer->closeDrawer();
        // Closing must not delete the drawer at once: it is still there when closeDrawer()
        // returns.
        QVERIFY(drawer);
        QTRY_VERIFY_WITH_TIMEOUT(!drawer, SideDrawer::durationMs * 4);
    }
};

KESTROVA_TEST_MAIN(TestOverlayFocus)
#include "tst_overlay_focus.moc"
