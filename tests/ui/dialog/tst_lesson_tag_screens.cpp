// The lesson tag sheet, the tag manager and the tag editor, clicked and typed through as a
// tutor would, over a fresh preference store.
#include "test_registry.h"
#include "core/app/service_locator.h"
#include "core/service/storage_service.h"
#include "core/util/lesson_tag_utils.h"
#include "recording_overlay.h"
#include "test_env.h"
#include "ui/dialog/app_dialog.h"
#include "ui/dialog/lesson_tag_editor.h"
#include "ui/dialog/lesson_tag_editor_logic.h"
#include "ui/dialog/lesson_tag_manager.h"
#include "ui/dialog/lesson_tag_manager_logic.h"
#include "ui/dialog/lesson_tag_picker.h"
#include "ui/dialog/lesson_tag_picker_logic.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/routers/desktop_side_panel.h"
#include "ui/routers/navigator.h"
#include "ui/routers/route_table.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QTextBoundaryFinder>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

using namespace Qt::StringLiterals;
using TestEnv::await;

namespace {
// Order, textColor and isDefault stay as LessonTag starts them, so a test that depends on those
// fields sets them itself or lets the code under test assign them.
LessonTag tag(QString id, std::optional<QString> label, QString color = u"#2563EB"_s,
              std::optional<QString> icon = std::nullopt)
{
    LessonTag t;
    t.id = std::move(id);
    t.label = std::move(label);
    t.color = std::move(color);
    t.icon = std::move(icon);
    return t;
}

// Types text a character at a time, as a keyboard or an input method would.
void type(QWidget *widget, const QString &text)
{
    // Splitting by grapheme sends "😀", which is two UTF-16 units, as one key press. Splitting by
    // QChar would send two halves of a surrogate pair, and the name field could not count them as
    // one character.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // For "ab" the finder stops at 1 and then 2, giving "a" and "b", and then returns -1. An empty
    // text sends no events.
    while (finder.toNextBoundary() != -1) {
        const QString piece = text.mid(start, finder.position() - start);
        start = finder.position();
        // The character travels in the event's text, which is what a line edit inserts, so the key
        // code can stay unknown. sendEvent delivers at once and to this widget, whether or not it
        // has the focus.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, piece);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, piece);
        QApplication::sendEvent(widget, &release);
    }
}

QStringList ids(const QList<LessonTag> &tags)
{
    QStringList result;
    for (const LessonTag &t : tags)
        result << t.id;
    return result;
}
} // namespace

class TestLessonTagScreens : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> window;
    // The stack is a child of the window, so this pointer dangles once cleanup() has reset the
    // window, until init() sets it again.
    QStackedWidget *stack = nullptr;
    Navigator *navigator = nullptr;
    // Shared with the service locator: the screens report to the same object whose events a test
    // reads back.
    std::shared_ptr<RecordingOverlay> overlay;

    // The picker is handed the lesson's tags alone and reads the catalogue from the store, so a
    // test calls this before it builds the picker or its logic.
    void storeCatalogue(const QList<LessonTag> &tags) { LessonTagUtils::saveUserTags(tags); }
    // An open confirmation dialog counts as the current sheet too, so inSheet() then searches the
    // dialog and not the sheet that was there before.
    ModalSheet *sheet() { return ModalSheet::current(window.get()); }
    template <class T>
    T *inSheet(const QString &name)
    {
        // Gives null both when no sheet is open and when the name is not found. click() turns that
        // null into a test failure.
        return sheet() ? sheet()->findChild<T *>(name) : nullptr;
    }
    static void click(QWidget *widget)
    {
        // Stops a null widget from being dereferenced on the next line. A failed QVERIFY normally
        // returns from this helper alone, so the calling test runs on to its next statement.
        QVERIFY(widget);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
    // The page on top: the newest side panel's, else the stack's.
    template <class T>
    T *top()
    {
        // Walking the children backwards meets the newest panel first. Panels whose page is closed
        // or of another type are skipped, so the result is the newest open T among the panels,
        // even with another kind of page above it.
        const auto panels = window->findChildren<DesktopSidePanel *>(QString(), Qt::FindDirectChildrenOnly);
        for (auto it = panels.crbegin(); it != panels.crend(); ++it)
            if (auto *page = qobject_cast<T *>((*it)->page()); page && !page->isClosed())
                return page;
        // Null when the stack's current page is not a T, which is why callers verify the result
        // before using it.
        return qobject_cast<T *>(navigator->currentPage());
    }

private Q_SLOTS:
    void init()
    {
        // Qt Test runs init() before each test function and each data row, so no catalogue saved
        // by one case reaches the next. The services are registered before a test opens any screen
        // that looks them up.
        TestEnv::putFreshStorage();
        overlay = std::make_shared<RecordingOverlay>();
        ServiceLocator::instance().put<LoadingOverlay>(overlay);
        window = std::make_unique<QWidget>();
        stack = new QStackedWidget(window.get());
        navigator = new Navigator(RouteTable(), stack, window.get());
        // The deleter does nothing because the locator must not own the navigator: clearing the
        // locator would otherwise delete an object that was handed the window as well.
        ServiceLocator::instance().put<RouteNavigator>(
            std::shared_ptr<RouteNavigator>(navigator, [](RouteNavigator *) {}));
        window->resize(1000, 700);
        stack->resize(window->size());
        // isVisible() is true only for widgets whose ancestors are shown, so the visibility checks
        // below depend on this call.
        window->show();
    }
    void cleanup()
    {
        // Preset answers and recorded dialogs outlive a window, so they are reset here. The window
        // goes before the locator is cleared, so pages destroyed with it still find their
        // services.
        AppDialog::resetForTesting();
        window.reset();
        ServiceLocator::instance().clear();
    }

    void pickerPreselectsByNameAndReturnsCatalogueTagsInCatalogueOrder()
    {
        // Default catalogue: leave, absent, adjust, safe. The lesson carries leave as decoded
        // from its tag string, plus a tag the catalogue does not know.
        const QList<LessonTag> current = LessonTagUtils::fromTagString(u"假:#94B8D4:#2C5F7A:,外:#000000:#FFFFFF:"_s);
        // show() returns a pending result while the sheet stays open. The test therefore clicks
        // first and awaits last; awaiting here would wait for a choice nobody makes.
        auto pending = LessonTagPicker::show(window.get(), current);
        QVERIFY(sheet());
        auto *confirm = inSheet<QPushButton>(u"lessonTagPickerConfirm"_s);
        // Two tags were handed in but one is counted: 假 matches the catalogue, 外 does not.
        QCOMPARE(confirm->text(), u"确定 (1)"_s);
        QVERIFY(inSheet<QAbstractButton>(u"lessonTagChip_leave"_s)->isChecked());
        QCOMPARE(inSheet<QWidget>(u"lessonTagPickerSelected"_s)->findChildren<QWidget *>(u"lessonTagSelectedBadge"_s).size(), 1);

        // Tapped in reverse order, returned in catalogue order; the unknown tag is gone.
        click(inSheet<QWidget>(u"lessonTagChip_safe"_s));
        click(inSheet<QWidget>(u"lessonTagChip_absent"_s));
        QCOMPARE(confirm->text(), u"确定 (3)"_s);
        click(confirm);
        const auto picked = await(std::move(pending));
        QVERIFY(picked);
        QCOMPARE(ids(*picked), (QStringList{u"leave"_s, u"absent"_s, u"safe"_s}));
        // The tag string has no field for this flag, so finding it set shows that the picker
        // returns the catalogue's entry and not the decoded tag.
        QVERIFY(picked->at(0).isDefault);
    }

    void pickerSelectionRules_data()
    {
        QTest::addColumn<QList<LessonTag>>("catalogue");
        QTest::addColumn<QList<LessonTag>>("current");
        QTest::addColumn<QStringList>("selected");
        const QList<LessonTag> twins{tag(u"a1"_s, u"数"_s), tag(u"a2"_s, u"数"_s)};
        // The current tag's id "数" equals neither a1 nor a2, so the name decides. Both twins carry
        // it, and the first in catalogue order wins.
        QTest::newRow("same name: only the first") << twins << QList<LessonTag>{tag(u"数"_s, u"数"_s)}
                                                   << QStringList{u"a1"_s};
        // The id a2 matches although the name "x" does not, so a differing name does not stop a
        // match by id.
        QTest::newRow("by id") << twins << QList<LessonTag>{tag(u"a2"_s, u"x"_s)} << QStringList{u"a2"_s};
        // With no label on either side the icon name stands in for the name: "fire" links the
        // current tag to catalogue entry f despite different ids and colours.
        QTest::newRow("icon as name") << QList<LessonTag>{tag(u"f"_s, std::nullopt, u"#DC3030"_s, u"fire"_s)}
                                      << QList<LessonTag>{tag(u"fire"_s, std::nullopt, u"#000000"_s, u"fire"_s)}
                                      << QStringList{u"f"_s};
        // A catalogue stored as empty must stay empty. If the defaults were put back, the leave
        // tag would match and be selected.
        QTest::newRow("empty catalogue") << QList<LessonTag>{} << QList<LessonTag>{tag(u"leave"_s, u"假"_s)}
                                         << QStringList{};
    }
    void pickerSelectionRules()
    {
        QFETCH(QList<LessonTag>, catalogue);
        QFETCH(QList<LessonTag>, current);
        QFETCH(QStringList, selected);
        storeCatalogue(catalogue);
        LessonTagPickerLogic logic(current);
        QCOMPARE(ids(logic.selectedTags()), selected);
    }

    void pickerCancelAndEmptyConfirm()
    {
        auto cancelled = LessonTagPicker::show(window.get(), LessonTagUtils::defaultTags().mid(0, 1));
        click(inSheet<QWidget>(u"lessonTagPickerCancel"_s));
        // Cancelling gives no value at all, while confirming an empty choice below gives a list
        // with nothing in it. A caller needs the difference to tell "keep the tags" from "remove
        // them all".
        QVERIFY(!await(std::move(cancelled)));

        auto cleared = LessonTagPicker::show(window.get(), LessonTagUtils::defaultTags().mid(0, 1));
        click(inSheet<QWidget>(u"lessonTagChip_leave"_s));
        QVERIFY(!inSheet<QWidget>(u"lessonTagPickerSelected"_s)->isVisible());
        click(inSheet<QWidget>(u"lessonTagPickerConfirm"_s));
        const auto picked = await(std::move(cleared));
        QVERIFY(picked);
        QVERIFY(picked->isEmpty());
    }

    void pickerStaysWithinSeventyPercentOfTheWindow()
    {
        QList<LessonTag> many;
        for (int index = 0; index < 40; ++index)
            many << tag(u"t%1"_s.arg(index), u"%1"_s.arg(index));
        storeCatalogue(many);
        auto pending = LessonTagPicker::show(window.get(), {});
        QWidget *panel = sheet()->panel();
        // For the 700 high window the panel may take about 490 at most. The next check asks for
        // more than 350, so a panel that collapsed instead of filling its share would fail too.
        QVERIFY(panel->height() <= int(window->height() * 0.7));
        QVERIFY(panel->height() > window->height() / 2);
        sheet()->dismiss();
        QVERIFY(!await(std::move(pending)));
    }

    void aTagDeletedInTheManagerLeavesThePickersChoice()
    {
        auto pending = LessonTagPicker::show(window.get(), LessonTagUtils::defaultTags().mid(0, 2));
        auto *confirm = inSheet<QPushButton>(u"lessonTagPickerConfirm"_s);
        QCOMPARE(confirm->text(), u"确定 (2)"_s);
        // Kept because the sheet is hidden, not closed, while the manager is open. The same sheet,
        // and the confirm button found above, are used again afterwards.
        ModalSheet *pickerSheet = sheet();
        click(inSheet<QWidget>(u"lessonTagPickerManage"_s));
        auto *manager = top<LessonTagManager>();
        QVERIFY(manager);
        QVERIFY(!pickerSheet->isVisible());
        QCOMPARE(manager->findChild<QLabel *>(u"lessonTagManagerCount"_s)->text(), u"4"_s);

        // Must come before the click on delete, which opens the confirmation that takes this
        // answer.
        AppDialog::setNextAnswerForTesting(true);
        click(manager->findChild<QWidget *>(u"lessonTagRow0"_s)->findChild<QWidget *>(u"lessonTagRowDelete"_s));
        QTRY_COMPARE(manager->logic()->totalCount(), 3);
        QCOMPARE(AppDialog::shownForTesting().value(0).content, u"确认删除「假」？"_s);
        QCOMPARE(manager->findChild<QLabel *>(u"lessonTagManagerCount"_s)->text(), u"3"_s);
        // The back arrow saves like "done".
        click(manager->findChild<QWidget *>(u"appBarBack"_s));

        QTRY_VERIFY(pickerSheet->isVisible());
        // Leave and absent were chosen. Deleting leave takes it out of the choice as well as out
        // of the chips, so the count falls from 2 to 1.
        QCOMPARE(confirm->text(), u"确定 (1)"_s);
        QVERIFY(!inSheet<QWidget>(u"lessonTagChip_leave"_s));
        QCOMPARE(ids(LessonTagUtils::loadUserTags()), (QStringList{u"absent"_s, u"adjust"_s, u"safe"_s}));
        click(confirm);
        QCOMPARE(ids(*await(std::move(pending))), QStringList{u"absent"_s});
    }

    // Deleting the tag of the row whose button has the keyboard takes that button away: the
    // keyboard stays in the manager, so Escape still leaves it.
    void escapeStillLeavesTheManagerAfterADelete()
    {
        // Keyboard focus is given to widgets of the active window, so the focus checks below mean
        // nothing until activation has happened.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        auto closed = LessonTagManager::open();
        // Guarded, because leaving the page may destroy it. The last check accepts either a null
        // pointer or a page that reports itself closed.
        QPointer<LessonTagManager> manager = top<LessonTagManager>();
        QVERIFY(manager);
        auto *remove = manager->findChild<QWidget *>(u"lessonTagRow0"_s)->findChild<QPushButton *>(u"lessonTagRowDelete"_s);
        remove->setFocus(Qt::TabFocusReason);
        QTest::keyClick(remove, Qt::Key_Space);
        // No answer is preset here, so the real dialog opens and takes the focus. That is the
        // situation in which the focus could be lost.
        QTRY_VERIFY(inSheet<QPushButton>(u"appDialogConfirm"_s));
        click(inSheet<QPushButton>(u"appDialogConfirm"_s));
        QTRY_COMPARE(manager->logic()->totalCount(), 3);
        QTRY_VERIFY(QApplication::focusWidget() && manager->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!manager || manager->isClosed());
        await(std::move(closed));
    }

    void managerNumbersNewTagsAndKeepsAnEmptyCatalogue()
    {
        LessonTagManagerLogic logic;
        logic.removeTag(u"absent"_s);
        logic.addTag(tag(u"new1"_s, u"琴"_s));
        // A new tag's order is the number of tags before it, not the highest order plus one: leave
        // 0, adjust 2 and safe 3 remain, so the new tag also gets 3. Orders can therefore repeat.
        QCOMPARE(logic.tags().last().order, 3);
        QCOMPARE(logic.tags().at(2).order, 3); // "safe" keeps its order
        for (const QString &id : {u"leave"_s, u"adjust"_s, u"safe"_s, u"new1"_s})
            logic.removeTag(id);
        // finish() writes the list to the store. Loading it again must give an empty list, not the
        // default tags.
        logic.finish();
        QVERIFY(LessonTagUtils::loadUserTags().isEmpty());
    }

    void editorAddsATagThroughTheManager()
    {
        auto *manager = new LessonTagManager;
        auto closed = navigator->pushPageForResult(manager);
        click(manager->findChild<QWidget *>(u"lessonTagManagerAdd"_s));
        auto *editor = top<LessonTagEditor>();
        QVERIFY(editor);
        type(editor->nameField(), u"钢琴"_s);
        click(editor->findChild<QWidget *>(u"lessonTagEditorTab1"_s));
        click(editor->findChild<QWidget *>(u"lessonTagIcon_music"_s));
        click(editor->findChild<QWidget *>(u"lessonTagColor_16A34A"_s));
        click(editor->findChild<QWidget *>(u"lessonTagEditorSave"_s));
        QTRY_COMPARE(manager->logic()->totalCount(), 5);
        // The name was typed before the switch to the icon tab and is still saved, so a tag made
        // on that tab can carry both a label and an icon.
        const LessonTag added = manager->logic()->tags().last();
        QCOMPARE(added.label, u"钢琴"_s);
        QCOMPARE(added.icon, u"music"_s);
        QCOMPARE(added.color, u"#16A34A"_s);
        // Four default tags come before it, so its order is 4.
        QCOMPARE(added.order, 4);
        QCOMPARE(added.id.size(), 8);
        click(manager->findChild<QWidget *>(u"lessonTagManagerDone"_s));
        QCOMPARE(await(std::move(closed)).toBool(), true);
        QCOMPARE(LessonTagUtils::loadUserTags().size(), 5);
    }

    void editorNameFieldRefusesWhatATagStringCannotCarry()
    {
        LessonTagEditor editor(std::nullopt);
        QLineEdit *name = editor.nameField();
        // In a tag string commas separate tags and colons separate a tag's fields, so either one
        // inside a name would break decoding. The field drops them and keeps the rest.
        type(name, u"a,b:c"_s);
        QCOMPARE(name->text(), u"abc"_s);
        // The limit is four characters as a reader sees them: "abc" and the emoji fill it, so both
        // "e" and "f" are refused, although the text already holds five UTF-16 units.
        type(name, u"😀ef"_s); // the emoji counts as one; "f" would be a fifth
        QCOMPARE(name->text(), u"abc😀"_s);
        QCOMPARE(editor.logic()->name(), u"abc😀"_s);
    }

    void editorSaveRules()
    {
        // Spaces only on the text tab: refused with the hint, nothing given back.
        LessonTagEditorLogic spaces(std::nullopt);
        spaces.setName(u"  "_s);
        QVERIFY(!spaces.save());
        // Changing tab is not enough: with no icon chosen and a blank name there is still nothing
        // to save.
        spaces.setTabIndex(LessonTagEditorLogic::iconTab);
        QVERIFY(!spaces.save());
        spaces.selectIcon(u"star"_s);
        const auto iconOnly = spaces.save();
        // The blank name is saved as no label at all, not as an empty or spaced one.
        QVERIFY(iconOnly && !iconOnly->label && iconOnly->icon == u"star"_s);

        // The default leave tag keeps its id, flag and order; the text tab drops an icon.
        LessonTag leave = LessonTagUtils::defaultTags().first();
        leave.icon = u"heart"_s;
        LessonTagEditorLogic edit(leave);
        // A tag that has an icon opens on the icon tab, so the test has to switch to the text tab
        // before saving to have the icon dropped.
        QCOMPARE(edit.tabIndex(), int(LessonTagEditorLogic::iconTab));
        edit.setTabIndex(LessonTagEditorLogic::textTab);
        const auto saved = edit.save();
        QVERIFY(saved);
        QCOMPARE(saved->id, u"leave"_s);
        QVERIFY(saved->isDefault);
        QCOMPARE(saved->textColor, u"#FFFFFF"_s);
        QCOMPARE(saved->color, u"#94B8D4"_s); // outside the palette, kept untouched
        QVERIFY(!saved->icon);

        // An unknown icon text stays, and the preview falls back to the name.
        LessonTagEditorLogic odd(tag(u"o"_s, u"奇"_s, u"#2563EB"_s, u"rocket"_s));
        QVERIFY(!odd.previewIcon());
        QCOMPARE(odd.previewText(), u"奇"_s);
        QCOMPARE(odd.save()->icon, u"rocket"_s);
    }

    void editorShowsTheHintWhenNothingIsGiven()
    {
        auto *editor = new LessonTagEditor(std::nullopt);
        auto closed = navigator->pushPageForResult(editor);
        type(editor->nameField(), u"   "_s);
        click(editor->findChild<QWidget *>(u"lessonTagEditorSave"_s));
        // The whole list is compared, so a second toast or any other recorded overlay event would
        // fail as well.
        QCOMPARE(overlay->events, QStringList{u"toast:请输入标签名称或选择图标"_s});
        QVERIFY(!editor->isClosed());
        click(editor->findChild<QWidget *>(u"appBarBack"_s));
        // Unlike the manager's back arrow, the editor's discards: the result is an invalid
        // QVariant, which the opener can tell from a saved tag.
        QVERIFY(!await(std::move(closed)).isValid());
    }
};

KESTROVA_TEST_MAIN(TestLessonTagScreens)
#include "tst_lesson_tag_screens.moc"
