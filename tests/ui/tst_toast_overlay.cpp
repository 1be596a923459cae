// The loading overlay ends with the operation that showed it, whatever way that ends, and
// never ends another's.
#include "test_registry.h"
#include "core/app/service_locator.h"
#include "core/http/write_description.h"
#include "core/l10n/app_localizations.h"
#include "core/service/lesson_change_words.h"
#include "ui/routers/desktop_side_panel.h"
#include "ui/routers/page.h"
#include "look_scope.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/widgets/spinner.h"
#include "ui/widgets/toast_overlay.h"

#include <QLabel>
#include <QLineEdit>
#include <QTextLayout>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Counts the presses that reach it.
class ToastOverlayPressTarget : public QWidget {
public:
    using QWidget::QWidget;
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};
} // namespace

class TestToastOverlay : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QWidget> window;
    ToastOverlay *overlay = nullptr;
    QPointer<Page> onTop;

private Q_SLOTS:
    void init()
    {
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        onTop = new Page(window.get());
        overlay = ToastOverlay::install(window.get());
        overlay->setTopPageLookup([this] { return onTop.data(); });
        window->show();
    }
    void cleanup()
    {
        window.reset();
        ServiceLocator::instance().clear();
    }

    void aToastEndsTheLoading_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("success") << 0;
        QTest::newRow("error") << 1;
        QTest::newRow("plain") << 2;
    }
    void aToastEndsTheLoading()
    {
        QFETCH(int, kind);
        overlay->showLoading(u"保存中..."_s);
        QVERIFY(overlay->isLoading());
        kind == 0 ? overlay->showSuccess(u"已保存"_s) : kind == 1 ? overlay->showError(u"失败"_s) : overlay->showToast(u"好"_s);
        QVERIFY(!overlay->isLoading());
        QVERIFY(!overlay->toastText().isEmpty());
    }

    // The overlay outlives a switch of look: its spinner takes the new card's ink.
    void theLoadingSpinnerFollowsASwitchOfLook()
    {
        const auto look = lookForScope(true);
        overlay->showLoading(u"保存中..."_s);
        auto *spinner = window->findChild<QWidget *>(u"loadingCard"_s)->findChild<Spinner *>();
        QVERIFY(spinner);
        QCOMPARE(spinner->color(), AppThemeColors::dark().surface);
    }

    // The spinner turns over a picture of what is under it (so that nothing under it repaints
    // each frame): the window shows the card's own colour in the spinner's corner.
    void theLoadingSpinnerTurnsOverTheCard()
    {
        overlay->showLoading(u"保存中..."_s);
        auto *spinner = window->findChild<QWidget *>(u"loadingCard"_s)->findChild<Spinner *>();
        QTRY_VERIFY(spinner->testAttribute(Qt::WA_OpaquePaintEvent));
        const QImage shown = window->grab().toImage();
        QCOMPARE(shown.pixelColor(spinner->mapTo(window.get(), QPoint(1, 1))),
                 shown.pixelColor(spinner->mapTo(window.get(), QPoint(-4, 1))));
    }

    // Progress changes the text of the same loading; the scope still ends it.
    void aScopeEndsItsLoadingAfterItsTextChanged()
    {
        {
            LoadingScope upload(u"上传中 0%"_s);
            upload.setText(u"上传中 50%"_s);
            QCOMPARE(overlay->loadingText(), u"上传中 50%"_s);
            QVERIFY(overlay->isLoading());
        }
        QVERIFY(!overlay->isLoading());
    }

    // Two requests in a row: the first one's toast and its end leave the second's spinner.
    void aScopeLeavesTheNextLoadingAlone()
    {
        auto first = std::make_unique<LoadingScope>(u"删除中..."_s);
        overlay->showError(u"删除失败"_s);
        LoadingScope second(u"保存中..."_s);
        first.reset();
        QVERIFY(overlay->isLoading());
        QCOMPARE(overlay->loadingText(), u"保存中..."_s);
    }

    // The page the request ran for closes: the spinner goes with it, and the request's later
    // failure is not shown over the page left; the next operation's failure is.
    void aClosedPageTakesItsLoadingAndItsFailure()
    {
        LoadingScope loading(u"保存中..."_s);
        onTop->close();
        QVERIFY(!overlay->isLoading());
        overlay->showError(u"保存失败"_s);
        QCOMPARE(overlay->toastText(), QString());
        overlay->showLoading(u"加载中..."_s);
        overlay->showError(u"加载失败"_s);
        QCOMPARE(overlay->toastText(), u"加载失败"_s);
    }

    // Another page closing leaves the loading of the page on top.
    void anotherPageClosingLeavesTheLoading()
    {
        auto *below = new Page(window.get());
        overlay->showLoading(u"保存中..."_s);
        below->close();
        QVERIFY(overlay->isLoading());
        overlay->dismiss();
    }

    // A click or drag begun under the loading reaches nothing beneath, and the card says it was
    // not made; the next loading starts without that line.
    void aGestureUnderTheLoadingIsRefusedInWords()
    {
        auto *target = new ToastOverlayPressTarget(window.get());
        target->setGeometry(100, 100, 300, 200);
        target->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QPoint inside = target->geometry().center();
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, inside);
        QTRY_COMPARE(target->presses, 1);

        overlay->showLoading(u"加载中…"_s);
        QCOMPARE(overlay->refusedText(), QString());
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, inside);
        QTest::mouseMove(window->windowHandle(), inside + QPoint(80, 40));
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, inside + QPoint(80, 40));
        QCOMPARE(target->presses, 1);
        QCOMPARE(overlay->refusedText(), L()->commonBusyGestureRefused());
        QVERIFY(overlay->isLoading());
        overlay->dismiss();
        overlay->showLoading(u"加载中…"_s);
        QCOMPARE(overlay->refusedText(), QString());
        overlay->dismiss();
    }

    void longerTextsStayLonger()
    {
        QCOMPARE(ToastOverlay::toastDuration(u"已保存"_s), ToastOverlay::toastDurationMs);
        const int twoLines = ToastOverlay::toastDuration(u"网络连接失败，请检查网络后重试。已保存到：/home/tutor/Documents/晴舟"_s);
        QVERIFY(twoLines > ToastOverlay::toastDurationMs);
        QCOMPARE(ToastOverlay::toastDuration(QString(500, u'字')), ToastOverlay::toastLongestMs);
    }

    // A settlement's words long enough to wrap, at the narrow window, whatever the title's
    // length: no line starts or ends inside a day ("12月19日 周六") or a time ("16:35"), and
    // Chinese elsewhere still wraps between characters.
    void aToastBreaksNeitherADayNorATime()
    {
        window->resize(960, 640);
        const QDateTime thursday(QDate(2026, 12, 17), QTime(15, 0));
        const QDateTime saturday(QDate(2026, 12, 19), QTime(16, 35));
        const QStringList pieces{WriteDescription::day(thursday.date()), WriteDescription::time(thursday),
                                 WriteDescription::day(saturday.date()), WriteDescription::time(saturday)};
        auto *label = window->findChild<QLabel *>(u"toastText"_s);
        QVERIFY(label);
        int wrapped = 0;
        bool wrappedInsideWords = false;
        for (int length = 1; length <= 48; ++length) {
            const QString title = QString(length, u'课');
            const QString text = L()->writeSettledAppliedNamed(
                LessonChangeWords::moved({title, {u"张子涵"_s, u"陈一诺"_s}, thursday}, saturday));
            overlay->showSuccess(text);
            QTRY_VERIFY(label->isVisible());
            QCOMPARE(label->text(), text);
            // The lines as the label lays its words out in its width.
            QTextLayout layout(text, label->font());
            QTextOption option;
            option.setWrapMode(QTextOption::WordWrap);
            layout.setTextOption(option);
            QList<int> breaks;
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(label->contentsRect().width());
                if (line.textStart() > 0)
                    breaks.append(line.textStart());
            }
            layout.endLayout();
            QCOMPARE(layout.lineCount() * label->fontMetrics().lineSpacing() <= label->height() + 1, true);
            wrapped += breaks.isEmpty() ? 0 : 1;
            for (const QString &piece : pieces) {
                const int start = int(text.indexOf(piece));
                QVERIFY2(start >= 0, qPrintable(piece));
                for (const int at : std::as_const(breaks)) {
                    QVERIFY2(at <= start || at >= start + piece.size(),
                             qPrintable(u"%1 | %2"_s.arg(text.left(at), text.mid(at))));
                    // A title of one character repeated breaks between two of them.
                    wrappedInsideWords = wrappedInsideWords || (text.at(at - 1) == u'课' && text.at(at) == u'课');
                }
            }
        }
        // The check looked at toasts of two lines and more, breaking inside Chinese words too.
        QVERIFY(wrapped > 10);
        QVERIFY(wrappedInsideWords);
    }

    // With a side panel open a toast lies wholly beside it, centred on the page left, never
    // across the panel's edge; a long text wraps to fit there.
    void aToastLiesBesideAnOpenSidePanel_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("text");
        // A text that fits the page left stays on one line.
        QTest::addColumn<bool>("oneLine");
        QTest::newRow("960x640") << QSize(960, 640) << u"笔记已保存"_s << true;
        QTest::newRow("960x640 sentence") << QSize(960, 640) << u"服务器繁忙，请稍后重试"_s << true;
        QTest::newRow("1280x800") << QSize(1280, 800) << u"笔记已保存"_s << true;
        QTest::newRow("960x640 long") << QSize(960, 640) << QString(80, u'存') << false;
        QTest::newRow("960x640 button") << QSize(960, 640) << u"已保存到：/home/tutor/Documents/课表.xlsx"_s << false;
    }
    void aToastLiesBesideAnOpenSidePanel()
    {
        QFETCH(QSize, size);
        QFETCH(QString, text);
        QFETCH(bool, oneLine);
        window->resize(size);
        auto *panel = new DesktopSidePanel(new Page, window.get());
        QVERIFY(panel->isWide());
        if (text.startsWith(u"已保存到"_s))
            overlay->showToastWithAction(text, u"打开文件夹"_s, [] {});
        else
            overlay->showSuccess(text);
        auto *toast = window->findChild<QWidget *>(u"toast"_s);
        QTRY_VERIFY(toast->isVisible());
        const QRect side = panel->panelGeometry();
        const QRect page(0, 0, side.left(), size.height());
        QVERIFY2(page.contains(toast->geometry()), qPrintable(u"%1,%2 %3x%4"_s.arg(toast->x()).arg(toast->y())
                                                                  .arg(toast->width()).arg(toast->height())));
        QVERIFY(qAbs(toast->geometry().center().x() - page.center().x()) <= 1);
        auto *label = toast->findChild<QLabel *>(u"toastText"_s);
        QVERIFY(label);
        if (oneLine)
            QVERIFY2(label->height() < 2 * label->fontMetrics().lineSpacing(), qPrintable(u"%1 px high"_s.arg(label->height())));
    }

    // A toast showing moves beside a panel opened under it; once the panel closes, or where
    // the panel takes the whole (narrow) window, a toast is centred on the window.
    void aToastFollowsThePanels()
    {
        window->resize(960, 640);
        auto *toast = window->findChild<QWidget *>(u"toast"_s);
        overlay->showToast(u"已保存"_s);
        QTRY_VERIFY(toast->isVisible());
        QVERIFY(qAbs(toast->geometry().center().x() - 480) <= 1);

        auto *page = new Page;
        auto *panel = new DesktopSidePanel(page, window.get());
        QTRY_VERIFY(toast->geometry().right() < panel->panelGeometry().left());
        QVERIFY(window->children().indexOf(toast) > window->children().indexOf(panel));

        page->close();
        overlay->showToast(u"已删除"_s);
        QVERIFY(qAbs(toast->geometry().center().x() - 480) <= 1);

        window->resize(800, 600);
        auto *narrow = new DesktopSidePanel(new Page, window.get());
        QVERIFY(!narrow->isWide());
        overlay->showToast(u"已保存"_s);
        QVERIFY(qAbs(toast->geometry().center().x() - 400) <= 1);
    }

    // Nothing under a toast reads through it: its ground is its own colour, in either look,
    // over a ground of its text's colour.
    void aToastHidesWhatLiesUnderIt_data() { addLightAndDarkRows(); }
    void aToastHidesWhatLiesUnderIt()
    {
        QFETCH(bool, dark);
        const auto look = lookForScope(dark);
        const AppThemeColors &colors = dark ? AppThemeColors::dark() : AppThemeColors::light();
        auto *under = new QWidget(window.get());
        under->setGeometry(window->rect());
        under->setStyleSheet(u"background: %1;"_s.arg(colors.surface.name()));
        under->setAttribute(Qt::WA_StyledBackground);
        under->show();
        overlay->showToast(u"课程笔记"_s);
        auto *toast = window->findChild<QWidget *>(u"toast"_s);
        QTRY_VERIFY(toast->isVisible());
        toast->raise();
        const QImage shown = window->grab().toImage();
        // Left of the text, half-way down: clear of the rounded corners.
        const QPoint ground = toast->geometry().topLeft() + QPoint(6, toast->height() / 2);
        QCOMPARE(shown.pixelColor(ground).name(), colors.textPrimary.name());
    }

    // Only a toast with a button takes clicks; the button runs its action once and closes it,
    // and the next plain toast has none.
    void aToastWithAButton()
    {
        int opened = 0;
        overlay->showLoading(u"导出中..."_s);
        overlay->showToastWithAction(u"已保存到：/home/a.xlsx"_s, u"打开文件夹"_s, [&opened] { ++opened; });
        QVERIFY(!overlay->isLoading());
        QPushButton *button = overlay->toastAction();
        QTRY_VERIFY(button->isVisible());
        QCOMPARE(button->text(), u"打开文件夹"_s);
        QVERIFY(!button->parentWidget()->testAttribute(Qt::WA_TransparentForMouseEvents));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(opened, 1);
        QVERIFY(overlay->toastText().isEmpty());

        overlay->showToast(u"好"_s);
        QVERIFY(!button->isVisible());
        QVERIFY(button->parentWidget()->testAttribute(Qt::WA_TransparentForMouseEvents));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(opened, 1);
    }

    // The button is the next Tab stop from where the keyboard was, holds the toast while it
    // has the keyboard, and hands the keyboard back when pressed or dismissed with Escape.
    void aToastButtonByKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expectedRuns");
        QTest::newRow("space presses") << int(Qt::Key_Space) << 1;
        QTest::newRow("escape dismisses") << int(Qt::Key_Escape) << 0;
    }
    void aToastButtonByKeyboard()
    {
        QFETCH(int, key);
        QFETCH(int, expectedRuns);
        auto *first = new QLineEdit(onTop);
        auto *second = new QLineEdit(onTop);
        second->move(0, 40);
        first->show();
        second->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        first->setFocus();
        QTRY_VERIFY(first->hasFocus());

        int runs = 0;
        overlay->showToastWithAction(u"已保存到：/home/a.xlsx"_s, u"打开文件夹"_s, [&runs] { ++runs; });
        QVERIFY(first->hasFocus());
        QTest::keyClick(first, Qt::Key_Tab);
        QPushButton *button = overlay->toastAction();
        QTRY_VERIFY(button->hasFocus());

        QTest::keyClick(button, Qt::Key(key));
        QCOMPARE(runs, expectedRuns);
        QVERIFY(overlay->toastText().isEmpty());
        QTRY_VERIFY(first->hasFocus());
    }
};

KESTROVA_TEST_MAIN(TestToastOverlay)
#include "tst_toast_overlay.moc"
