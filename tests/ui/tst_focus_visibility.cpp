// Focus rings follow the keyboard, including the rules a widget's own style sheet draws; a
// sheet's grip shows only where the sheet sits at the window's foot.
#include "test_registry.h"
#include "ui/app/focus_visibility.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/focus_ring.h"
#include "ui/widgets/sheet_parts.h"
#include "ui/widgets/toggle_switch.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

class TestFocusVisibility : public QObject {
    Q_OBJECT
private:
    static QColor leftEdge(QPushButton *button)
    {
        return button->grab().toImage().pixelColor(0, button->height() / 2);
    }

private Q_SLOTS:
    void initTestCase() { FocusVisibility::install(*qobject_cast<QApplication *>(QCoreApplication::instance())); }

    void aWidgetsOwnRingShowsForTheKeyboardOnly()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *field = new QLineEdit(&window);
        auto *button = new QPushButton(QStringLiteral("确定"), &window);
        button->setStyleSheet(QStringLiteral("QPushButton { background: #ffffff; border: 2px solid #ffffff; }"
                                             "QPushButton[focusVisible=\"true\"]:focus { border: 2px solid #ff0000; }"));
        auto *combo = new QComboBox(&window);
        combo->addItems({QStringLiteral("一"), QStringLiteral("二")});
        layout->addWidget(field);
        layout->addWidget(button);
        layout->addWidget(combo);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));

        field->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(field, Qt::Key_Tab);
        QTRY_VERIFY(button->hasFocus());
        QCOMPARE(leftEdge(button), QColor(Qt::red));
        QTest::keyClick(button, Qt::Key_Tab);
        QTRY_VERIFY(combo->hasFocus());
        QVERIFY(combo->property("focusVisible").toBool());

        // The focus a click gives brings no ring, and a click on the button that has the
        // keyboard's ring takes it off though the focus stays.
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(button->hasFocus());
        QCOMPARE(leftEdge(button), QColor(Qt::white));
        QTest::keyClick(button, Qt::Key_Backtab);
        QTest::keyClick(field, Qt::Key_Tab);
        QTRY_VERIFY(button->hasFocus());
        QCOMPARE(leftEdge(button), QColor(Qt::red));
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(button->hasFocus());
        QCOMPARE(leftEdge(button), QColor(Qt::white));
    }

    // A button clicked that goes busy (disabled) or away hands the focus on with Tab's reason;
    // with the mouse used last that is no keyboard move, so no ring on the next stop (the back
    // button after an export). After a key it is.
    void focusHandedOnAfterAClickShowsNoRing()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *busy = new QPushButton(QStringLiteral("导出"), &window);
        auto *back = new QPushButton(QStringLiteral("返回"), &window);
        auto *other = new QPushButton(QStringLiteral("打印"), &window);
        layout->addWidget(busy);
        layout->addWidget(back);
        layout->addWidget(other);
        QObject::connect(busy, &QPushButton::clicked, busy, [busy] { busy->setEnabled(false); });
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QTest::mouseClick(busy, Qt::LeftButton);
        QTRY_VERIFY(back->hasFocus());
        QVERIFY(!back->property("focusVisible").toBool());

        busy->setEnabled(true);
        busy->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(busy, Qt::Key_Space);
        QTRY_VERIFY(back->hasFocus());
        QVERIFY(back->property("focusVisible").toBool());
    }

    // A custom-drawn control rings the same way: the switch draws its ring in the theme's
    // focus colour only after Tab.
    void aDrawnControlRingsForTheKeyboardOnly()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *field = new QLineEdit(&window);
        auto *toggle = new ToggleSwitch(&window);
        layout->addWidget(field);
        layout->addWidget(toggle);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const QColor ring = AppTheme::focusRing(AppTheme::isDark());
        const auto ringed = [&] {
            const QImage image = toggle->grab().toImage();
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixelColor(x, y) == ring)
                        return true;
            return false;
        };

        // Twice, so it is off again: on, its track is filled in the ring's colour.
        QTest::mouseClick(toggle, Qt::LeftButton);
        QTest::mouseClick(toggle, Qt::LeftButton);
        QTRY_VERIFY(toggle->hasFocus());
        QVERIFY(!FocusRing::shown(toggle));
        QVERIFY(!ringed());
        field->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(field, Qt::Key_Tab);
        QTRY_VERIFY(toggle->hasFocus());
        QVERIFY(FocusRing::shown(toggle));
        QVERIFY(ringed());
    }

    void aGripShowsOnlyAtTheWindowsFoot()
    {
        QWidget window;
        window.resize(800, 600);
        window.show();
        auto *panel = new QWidget;
        auto *column = new QVBoxLayout(panel);
        QWidget *grip = SheetParts::handle(panel);
        column->addWidget(grip);
        column->addWidget(new QPushButton(QStringLiteral("取消"), panel));
        auto *sheet = new ModalSheet(&window, panel);
        QTRY_VERIFY(sheet->isVisible());
        QVERIFY(!grip->isVisible());
        sheet->setPlacement(ModalSheet::Placement::bottom);
        QVERIFY(grip->isVisible());
        sheet->setPlacement(ModalSheet::Placement::centred);
        QVERIFY(!grip->isVisible());
        sheet->dismiss();
    }
};

KESTROVA_TEST_MAIN(TestFocusVisibility)
#include "tst_focus_visibility.moc"
