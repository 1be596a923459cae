// A sheet or a drawer that closes hands the keyboard back to the field that had it when it
// opened; a drawer is gone once it has slid out.
#include "test_registry.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/widgets/side_drawer.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <functional>

using Close = std::function<void()>;
using Open = std::function<Close(QWidget *window)>;
Q_DECLARE_METATYPE(Open)

class TestOverlayFocus : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QWidget> window;
    QLineEdit *field = nullptr;

    // Opens the overlay over the window and moves the keyboard into it.
    static Close openSheet(QWidget *window)
    {
        auto *panel = new QLineEdit;
        auto *sheet = new ModalSheet(window, panel);
        panel->setFocus();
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
        QVERIFY(QApplication::focusWidget() != field);
        close();
        QCOMPARE(QApplication::focusWidget(), field);
    }

    void drawerGoesOnceSlidOut()
    {
        QPointer<SideDrawer> drawer = new SideDrawer(window.get(), new QWidget, 300);
        QTest::qWait(SideDrawer::durationMs / 2);
        drawer->closeDrawer();
        QVERIFY(drawer);
        QTRY_VERIFY_WITH_TIMEOUT(!drawer, SideDrawer::durationMs * 4);
    }
};

KESTROVA_TEST_MAIN(TestOverlayFocus)
#include "tst_overlay_focus.moc"
