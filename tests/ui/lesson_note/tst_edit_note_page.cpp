// The plain note editor: its title by the text it is given, refusing an empty text, and
// handing back blanks unchanged.
#include "test_registry.h"
#include "core/app/service_locator.h"
#include "test_env.h"
#include "ui/debug/debug_snack_bar.h"
#include "ui/edit_note/edit_note_logic.h"
#include "ui/edit_note/edit_note_page.h"
#include "ui/routers/app_routes.h"
#include "ui/routers/navigator.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

using namespace Qt::StringLiterals;

// Each case gets a new window and navigator. pushWith() hands back a task that finishes when the
// page closes, so a test acts on the page first and awaits the task last.
class TestEditNotePage : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QWidget> window;
    // Goes away with the window, so it must not be used between cleanup() and the next init().
    Navigator *navigator = nullptr;

    EditNotePage *current() const { return qobject_cast<EditNotePage *>(navigator->currentPage()); }

private Q_SLOTS:
    void init()
    {
        window = std::make_unique<QWidget>();
        auto *stack = new QStackedWidget(window.get());
        navigator = new Navigator(RouteGet::getPages(), stack, window.get());
        window->resize(960, 640);
        stack->resize(window->size());
        window->show();
        window->activateWindow();
        // Keyboard focus needs an active window, and the title test checks hasFocus().
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    void cleanup() { window.reset(); }

    void theTitleFollowsTheGivenText_data()
    {
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<QString>("title");
        QTest::newRow("none") << QVariant() << u"添加笔记"_s;
        // A missing text and an empty one both count as adding; the third row, with a real text,
        // is an edit.
        QTest::newRow("empty") << QVariant(QString()) << u"添加笔记"_s;
        QTest::newRow("a note") << QVariant(u"旧的"_s) << u"修改笔记"_s;
    }
    void theTitleFollowsTheGivenText()
    {
        QFETCH(QVariant, argument);
        QFETCH(QString, title);
        auto result = navigator->pushWith(RouteGet::editNotePage, argument);
        EditNotePage *page = current();
        QVERIFY(page);
        QCOMPARE(page->logic()->title(), title);
        // An invalid QVariant turns into an empty string, so one check serves all three rows.
        QCOMPARE(page->field()->toPlainText(), argument.toString());
        QTRY_VERIFY(page->field()->hasFocus());
        QTest::keyClick(page, Qt::Key_Escape);
        // Escape gives an invalid value, which a caller can tell apart from a saved text.
        QVERIFY(!TestEnv::await(std::move(result)).isValid());
    }

    void anEmptyTextIsRefusedAndBlanksAreKept()
    {
        auto result = navigator->pushWith(RouteGet::editNotePage, u"旧的"_s);
        EditNotePage *page = current();
        page->field()->clear();
        auto *save = page->findChild<QPushButton *>(u"editNoteSave"_s);
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(!page->isClosed());
        QCOMPARE(page->snackBar()->title(), u"提示"_s);
        QCOMPARE(page->snackBar()->message(), u"请输入笔记内容"_s);
        // The refusal left the page open, so the same task is still pending. Two blanks pass
        // because the check is for emptiness, without trimming.
        QTest::keyClicks(page->field(), u"  "_s);
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(TestEnv::await(std::move(result)).toString(), u"  "_s);
    }
};

KESTROVA_TEST_MAIN(TestEditNotePage)
#include "tst_edit_note_page.moc"
