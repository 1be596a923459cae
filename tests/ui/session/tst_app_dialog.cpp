// The confirmation dialog as the user meets it: buttons, Escape, clicks beside it, looks.
#include "test_registry.h"
#include "core/l10n/app_localizations.h"
#include "test_env.h"
#include "ui/dialog/app_dialog.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using TestEnv::await;

// Opens confirmation dialogs over one shared main window and checks how they end, how they look
// and what they say. AppDialog::show() puts the dialog up at once and returns a pending answer, so
// a test first inspects or clicks the open sheet and then waits for that answer. The answer is
// true for the confirm button, false for cancel and empty when the dialog is closed without
// either. The theme is applied before the first test because the colour checks read painted
// pixels. One test places a bare panel in a sheet, and the last one uses a queued answer that
// opens no dialog.
Q_DECLARE_METATYPE(AppDialogType)

class TestAppDialog : public QObject {
    Q_OBJECT

    ModalSheet *sheet() { return ModalSheet::current(&window); }
    // Gives null when no sheet is open or the sheet has no such button, which lets a test check
    // that a button is absent.
    QPushButton *button(const char *name)
    {
        return sheet() ? sheet()->findChild<QPushButton *>(QString::fromLatin1(name)) : nullptr;
    }
    // Needs an open sheet that holds the named label, so callers check sheet() first.
    QString label(const char *name)
    {
        return sheet()->findChild<QLabel *>(QString::fromLatin1(name))->text();
    }
    QColor fillOf(QPushButton *button)
    {
        // A point inside the rounded corner's reach but left of the centred label.
        QWidget *card = sheet()->panel();
        // The point is moved into the card's coordinates because the whole card is painted into
        // the image. Reading a pixel tests the colour that the style sheet really draws, which the
        // button's palette need not show.
        const QPoint at = button->mapTo(card, QPoint(10, button->height() / 2));
        return card->grab().toImage().pixelColor(at);
    }

private Q_SLOTS:
    // The buttons' looks live in the theme's style sheet.
    void initTestCase() { AppTheme::apply(*qApp, false); }
    void init()
    {
        // Leaves free space around the centred panel, so that a click near the window's corner
        // lands beside it.
        window.resize(900, 640);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    // Runs after every row, a failed one too, since the dialog's test settings are static and
    // would otherwise reach the next test.
    void cleanup() { AppDialog::resetForTesting(); }

    void howItCloses_data()
    {
        QTest::addColumn<bool>("dismissible");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QVariant>("answer"); // invalid: no value

        QTest::newRow("confirm") << true << "confirm" << QVariant(true);
        QTest::newRow("cancel") << true << "cancel" << QVariant(false);
        QTest::newRow("escape") << true << "escape" << QVariant();
        QTest::newRow("beside") << true << "beside" << QVariant();
        // Escape closes every dialog; only a click beside one that is not dismissible is ignored.
        QTest::newRow("escape, not dismissible") << false << "escape" << QVariant();
        // The click beside has no effect here, so the test goes on to press confirm, and that is
        // where the answer true comes from.
        QTest::newRow("beside, not dismissible") << false << "beside" << QVariant(true);
    }

    void howItCloses()
    {
        QFETCH(bool, dismissible);
        QFETCH(QString, action);
        auto pending = AppDialog::show({.content = QStringLiteral("确定退出当前设备吗？"),
                                        .title = QStringLiteral("退出设备"),
                                        .type = AppDialogType::confirm,
                                        .cancelText = QStringLiteral("取消"),
                                        .confirmText = QStringLiteral("退出"),
                                        .barrierDismissible = dismissible});
        // The sheet is already there before anything waits for the answer.
        QVERIFY(sheet());
        QCOMPARE(label("appDialogTitle"), QStringLiteral("退出设备"));
        QCOMPARE(button("appDialogConfirm")->text(), QStringLiteral("退出"));
        // The remaining case, "beside", clicks at (5, 5) in the sheet itself, in the corner
        // outside the panel.
        if (action == QLatin1String("confirm"))
            QTest::mouseClick(button("appDialogConfirm"), Qt::LeftButton);
        else if (action == QLatin1String("cancel"))
            QTest::mouseClick(button("appDialogCancel"), Qt::LeftButton);
        else if (action == QLatin1String("escape"))
            QTest::keyClick(sheet(), Qt::Key_Escape);
        else
            QTest::mouseClick(sheet(), Qt::LeftButton, {}, QPoint(5, 5));
        // The dialog must still be open at this point, and without the extra confirm click the
        // wait below would get no answer.
        if (!dismissible && action == QLatin1String("beside")) {
            // Only the buttons and Escape end it.
            QVERIFY(sheet());
            QTest::mouseClick(button("appDialogConfirm"), Qt::LeftButton);
        }
        const std::optional<bool> given = await(std::move(pending));
        QFETCH(QVariant, answer);
        // Compares first whether there is an answer at all, so that a dialog closed by Escape is
        // not mistaken for one answered with false.
        QCOMPARE(given.has_value(), answer.isValid());
        if (given)
            QCOMPARE(*given, answer.toBool());
        QVERIFY(!sheet());
    }

    void looksByKind_data()
    {
        QTest::addColumn<AppDialogType>("type");
        QTest::addColumn<QString>("confirmFill");
        QTest::addColumn<QString>("cancelFill");
        // The safe answer plain; the action filled, red where it destroys.
        QTest::newRow("info") << AppDialogType::info << "primary" << "surface2";
        QTest::newRow("confirm") << AppDialogType::confirm << "primary" << "surface2";
        QTest::newRow("danger") << AppDialogType::danger << "danger" << "surface2";
    }

    void looksByKind()
    {
        QFETCH(AppDialogType, type);
        QFETCH(QString, confirmFill);
        QFETCH(QString, cancelFill);
        const AppThemeColors &c = AppThemeColors::current();
        // The rows carry colour names, which are looked up in the current theme here. Every name
        // other than "primary" and "danger" gives surface2.
        auto colour = [&c](const QString &name) {
            return name == QLatin1String("primary") ? c.primary
                   : name == QLatin1String("danger") ? c.danger
                                                     : c.surface2;
        };
        // The cancel text is what makes the cancel button appear, and the fill check below needs
        // that button.
        auto pending = AppDialog::show({.content = QStringLiteral("内容"), .title = QStringLiteral("标题"),
                                        .type = type, .cancelText = QStringLiteral("取消")});
        QCOMPARE(fillOf(button("appDialogConfirm")), colour(confirmFill));
        QCOMPARE(fillOf(button("appDialogCancel")), colour(cancelFill));
        // The danger fill comes with its own text colour, which depends on whether the theme is
        // dark.
        if (type == AppDialogType::danger)
            QCOMPARE(button("appDialogConfirm")->palette().color(QPalette::ButtonText),
                     AppTheme::onDanger(AppTheme::isDark()));
        QTest::keyClick(sheet(), Qt::Key_Escape);
        QVERIFY(!await(std::move(pending)));
    }

    void oneFullWidthButtonWithTheDefaultText()
    {
        // Neither button text is given: the cancel button is then left out, and confirm takes its
        // text from the current language.
        auto pending = AppDialog::show({.content = QStringLiteral("新课程已放入默认课表"),
                                        .title = QStringLiteral("提示"),
                                        .barrierDismissible = false});
        QVERIFY(!button("appDialogCancel"));
        QPushButton *confirm = button("appDialogConfirm");
        QCOMPARE(confirm->text(), QStringLiteral("我知道了"));
        // The single button takes the panel's whole width but for 32 pixels.
        QCOMPARE(confirm->width(), sheet()->panel()->width() - 32);
        QTest::mouseClick(confirm, Qt::LeftButton);
        QCOMPARE(await(std::move(pending)), std::optional<bool>(true));

        // Changes the texts for the whole program, so a dialog opened from here on reads "Got it".
        updateGlobalL(lookupAppLocalizations(QLocale(QLocale::English, QLocale::UnitedStates)));
        auto english = AppDialog::show({.content = QStringLiteral("c"), .title = QStringLiteral("t")});
        QCOMPARE(button("appDialogConfirm")->text(), QStringLiteral("Got it"));
        // Drops the English texts again for the tests that follow, as cleanup() resets only the
        // dialog.
        updateGlobalL(nullptr);
        QTest::keyClick(sheet(), Qt::Key_Escape);
        QVERIFY(!await(std::move(english)));
    }

    // A panel whose fixed width is narrower than its hint sits in the middle on its real size.
    void sheetCentresThePanelOnItsRealSize()
    {
        auto *panel = new QWidget;
        panel->setFixedWidth(320);
        // Eighty wide characters cannot fit on one line of a 320 pixel panel, so the text wraps
        // and the panel's height depends on its width.
        auto *text = new QLabel(QString(80, QChar(0x5B57)), panel);
        text->setWordWrap(true);
        (new QVBoxLayout(panel))->addWidget(text);
        auto *sheet = new ModalSheet(&window, panel);
        // Read right after construction, with no events run in between, so the sheet has to place
        // its panel in the constructor.
        const QRect placed = panel->geometry();
        QCOMPARE(placed.width(), 320);
        // One pixel of difference is allowed because QRect::center() rounds to whole pixels.
        QVERIFY(qAbs(placed.center().x() - sheet->rect().center().x()) <= 1);
        QVERIFY(qAbs(placed.center().y() - sheet->rect().center().y()) <= 1);
        // The panel must be tall enough for the text wrapped at 320 - 18 = 302 pixels. A height
        // worked out for a wider panel would have fewer lines and cut the text off.
        QVERIFY(placed.height() >= text->heightForWidth(320 - 18));
        sheet->dismiss();
    }

    void queuedAnswersOpenNoDialog()
    {
        // The queued answer is used up by the next show(), which then answers without a sheet. The
        // request is still recorded, so a test can check what would have been asked.
        AppDialog::setNextAnswerForTesting(false);
        const auto answer = await(AppDialog::show({.content = QStringLiteral("c"), .title = QStringLiteral("登录提醒")}));
        QCOMPARE(answer, std::optional<bool>(false));
        QVERIFY(!sheet());
        QCOMPARE(AppDialog::shownForTesting().value(0).title, QStringLiteral("登录提醒"));
    }

private:
    // Shared by all tests, so each one has to close its sheet before it ends.
    QMainWindow window;
};

KESTROVA_TEST_MAIN(TestAppDialog)
#include "tst_app_dialog.moc"
