/*
 * Checks what a user meets at start: the language of a date sheet, the font behind mixed text,
 * what Enter presses, and the page shown while the app is being built. The tests share one
 * QApplication, so a look set by one of them outlives it. Those that depend on the look therefore
 * call prepareLook with their own flavour and locale, and do so before making the widgets they
 * examine. The services in the ServiceLocator are shared as well and are cleared after each test.
 */
#include "test_registry.h"
#include "core/app/app_paths.h"
#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/l10n/app_localizations.h"
#include "memory_secure_store.h"
#include "test_env.h"
#include "ui/app/app_startup.h"
#include "ui/app/keyboard_activation.h"
#include "ui/app/main_window.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/dialog/picker_sheet.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_typography.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCalendarWidget>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QRawFont>
#include <QSettings>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using TestEnv::await;

class TestStartupLook : public QObject {
    Q_OBJECT

    QApplication &app() { return *qobject_cast<QApplication *>(QCoreApplication::instance()); }

private Q_SLOTS:
    // QtTest runs this after each data row too, even a failed one, so the services of one row do
    // not reach the next. A window made in the test is a local and is already gone by then.
    void cleanup() { ServiceLocator::instance().clear(); }

    // The window is made after the look, as at start: a date sheet opened from it speaks
    // the application's language even on a C-locale system.
    void dateSheetSpeaksTheAppLanguage_data()
    {
        QTest::addColumn<AppFlavor>("flavor");
        QTest::addColumn<QLocale>("system");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("monday");
        // The china flavour speaks Chinese whatever the system's locale is, hence the same words
        // on C and on en_US. The global one follows the system: December on en_US, 12月 on ja_JP.
        QTest::newRow("china on C") << AppFlavor::china << QLocale::c() << QStringLiteral("十二月") << QStringLiteral("周一");
        QTest::newRow("china on en_US") << AppFlavor::china << QLocale(QLocale::English, QLocale::UnitedStates) << QStringLiteral("十二月") << QStringLiteral("周一");
        QTest::newRow("global on en_US") << AppFlavor::global << QLocale(QLocale::English, QLocale::UnitedStates) << QStringLiteral("December") << QStringLiteral("Mon");
        QTest::newRow("global on ja_JP") << AppFlavor::global << QLocale(QLocale::Japanese, QLocale::Japan) << QStringLiteral("12月") << QStringLiteral("月");
    }
    void dateSheetSpeaksTheAppLanguage()
    {
        QFETCH(AppFlavor, flavor);
        QFETCH(QLocale, system);
        QFETCH(QString, month);
        QFETCH(QString, monday);
        // Puts the default back to C for every row, so that a right answer cannot be left over
        // from the locale of an earlier one.
        QLocale::setDefault(QLocale::c());
        AppStartup::prepareLook(app(), flavor, system);
        TestEnv::putFreshStorage();
        MainWindow window;
        window.show();
        // The sheet is already open when this returns, as the lookup below relies on. The answer
        // is awaited only after Escape, because nothing would give one before that.
        auto picked = PickerSheet::showDatePickerSheet(&window, QDateTime(QDate(2026, 12, 14), QTime(9, 0)),
                                                       QStringLiteral("日期"));
        auto *calendar = ModalSheet::current(&window)->findChild<QCalendarWidget *>(QStringLiteral("datePickerCalendar"));
        QVERIFY(calendar);
        // The qt_calendar_ names are those QCalendarWidget gives its own inner widgets, so they
        // come from Qt and not from the picker.
        QCOMPARE(calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"))->text(), month);
        auto *view = calendar->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
        // Row 0 of the calendar's model holds the day names. Its first cell being Monday checks
        // the start of the week as well as the language: en_US by itself would begin on Sunday.
        QCOMPARE(view->model()->data(view->model()->index(0, 0)).toString(), monday);
        QTest::keyClick(ModalSheet::current(&window), Qt::Key_Escape);
        // Leaving by Escape ends the wait with no date, not with the one the sheet was opened on.
        QCOMPARE(await(std::move(picked)), std::nullopt);
    }

    void oneFamilyStackPerTextLanguage()
    {
        const QStringList zh = AppTypography::familyStack(QStringLiteral("zh"));
        QCOMPARE(zh.first(), QStringLiteral("Noto Sans CJK SC"));
        // English leads with the same family as Chinese and has no Latin face put before it.
        QCOMPARE(AppTypography::familyStack(QStringLiteral("en")).first(), QStringLiteral("Noto Sans CJK SC"));
        QCOMPARE(AppTypography::familyStack(QStringLiteral("zh_Hant")).first(), QStringLiteral("Noto Sans CJK TC"));
        QCOMPARE(AppTypography::familyStack(QStringLiteral("ja")).first(), QStringLiteral("Noto Sans CJK JP"));
        QCOMPARE(AppTypography::familyStack(QStringLiteral("ko")).first(), QStringLiteral("Noto Sans CJK KR"));
        QCOMPARE(zh.size(), 4);

        // Latin letters and digits come from the same face as the Chinese ones: one baseline.
        AppStartup::prepareLook(app(), AppFlavor::china, QLocale::c());
        QLabel line(QStringLiteral("王小明 138 1234"));
        // QFontInfo tells the family really matched, not the one asked for, so this also needs the
        // font to be installed.
        QCOMPARE(QFontInfo(line.font()).family(), QStringLiteral("Noto Sans CJK SC"));
        // A QRawFont is one physical face without fallback. A label would quietly borrow a missing
        // glyph from another font, while supportsCharacter below fails for it.
        const QRawFont raw = QRawFont::fromFont(line.font());
        for (QChar ch : line.text())
            QVERIFY2(raw.supportsCharacter(ch), qPrintable(QString(ch)));
    }

    void enterPressesTheFocusedButtonOnly()
    {
        KeyboardActivation::install(app());
        QWidget window;
        auto *first = new QPushButton(QStringLiteral("一"), &window);
        auto *second = new QPushButton(QStringLiteral("二"), &window);
        auto *field = new QLineEdit(&window);
        (new QVBoxLayout(&window))->addWidget(first);
        window.layout()->addWidget(second);
        window.layout()->addWidget(field);
        window.show();
        QApplication::setActiveWindow(&window);
        QSignalSpy firstClicks(first, &QPushButton::clicked);
        QSignalSpy secondClicks(second, &QPushButton::clicked);
        second->setFocus();
        QTest::keyClick(second, Qt::Key_Return);
        // The click may follow the key a moment later, so the count is awaited.
        QTRY_COMPARE(secondClicks.count(), 1);
        // The keypad's Enter is a key code of its own, apart from Return, and has to press the
        // button too.
        QTest::keyClick(second, Qt::Key_Enter, Qt::KeypadModifier);
        QTRY_COMPARE(secondClicks.count(), 2);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        // There is no signal to wait for when nothing should happen, so a late click is given time
        // to arrive before the counts are compared.
        QTest::qWait(150);
        QCOMPARE(firstClicks.count(), 0);
        QCOMPARE(secondClicks.count(), 2);

        // A click presses a button without moving the keyboard (and its ring) there; Tab does.
        field->setFocus();
        QTest::mouseClick(first, Qt::LeftButton);
        QCOMPARE(firstClicks.count(), 1);
        QCOMPARE(QApplication::focusWidget(), field);
        first->setFocus(Qt::TabFocusReason);
        // setFocus() in code works whatever a button's focus policy is. The real Tab landing on
        // the second button is what shows that buttons are still reached by keyboard.
        QTest::keyClick(first, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), second);
    }

    // A keychain prompt may keep the secure store waiting: the window is already on screen and
    // shows that it is starting until the first page replaces the starting page.
    void windowShowsStartingUntilTheFirstPage()
    {
        // Settings saved by an earlier run or test would otherwise be read at this start.
        QFile::remove(AppPaths::preferencesFile());
        AppStartup::prepareLook(app(), AppFlavor::china, QLocale::c());
        MainWindow window;
        window.showStarting();
        window.show();
        QWidget *starting = window.pageStack()->currentWidget();
        QCOMPARE(starting->objectName(), QStringLiteral("startingPage"));
        QTRY_VERIFY(starting->findChild<QWidget *>(QStringLiteral("startingSpinner"))->isVisible());
        // An in-memory store stands in for the system's keychain, so no prompt can hold up the
        // test; buildApp takes ownership of it.
        await(AppStartup::buildApp(window, std::make_unique<MemorySecureStore>()));
        // A count of one shows that the starting page was taken out of the stack and not just
        // covered. Its pointer is not used from here on, since the page may be deleted.
        QTRY_COMPARE(window.pageStack()->count(), 1);
        QVERIFY(window.pageStack()->currentWidget()->objectName() != QStringLiteral("startingPage"));
    }
};

KESTROVA_TEST_MAIN(TestStartupLook)
#include "tst_startup_look.moc"
