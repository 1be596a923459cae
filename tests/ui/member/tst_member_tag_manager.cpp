// The student-tag manager over the loopback service: the library with its counts, the
// editor sheet, adding, editing and deleting, a tag's students and the result it closes with.
#include "test_registry.h"
#include "member_screen_fixture.h"
#include "core/util/member_tag_utils.h"
#include "ui/dialog/app_dialog.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/member/member_list_page.h"
#include "ui/member/member_tag_editor_sheet.h"
#include "ui/member/member_tag_manager.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;
using TestEnv::await;

// The tests drive the manager as a page on the fixture's navigator. Each writing step is checked
// at both ends, the fake server's tag list and the rows on the page, and closing the page hands
// over a result that the tests read from the closed signal.
class TestMemberTagManager : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<MemberScreenFixture> f;
    QPointer<MemberTagManager> manager;
    QVariant result;
    // Needed beside the result: closing without a change gives an invalid value, which looks the
    // same as a page that has not closed.
    bool closed = false;

    // The signal is connected before the page is pushed, so no closing can be missed. Tags,
    // students and the stored copy have to be set up before this call, since the page loads on
    // opening.
    void open()
    {
        manager = new MemberTagManager;
        connect(manager, &Page::closed, this, [this](const QVariant &value) {
            result = value;
            closed = true;
        });
        f->navigator->pushPage(manager);
    }
    // Gives an empty text while the row does not exist, so it can be retried during a load that
    // replaces the rows.
    QString countText(const QString &tagId) const
    {
        QWidget *row = manager->findChild<QWidget *>(u"memberTagRow_"_s + tagId);
        return row ? row->findChild<QLabel *>(u"memberTagCount"_s)->text() : QString();
    }
    // Finds the editor in the window's current sheet and gives nullptr when none is open. Call it
    // again for each opening, because each sheet brings its own fields.
    MemberTagEditorSheet *editor() const
    {
        ModalSheet *sheet = ModalSheet::current(f->window.get());
        return sheet ? sheet->findChild<MemberTagEditorSheet *>() : nullptr;
    }
    // The labels in the server's order, so a comparison covers both the names and their sequence.
    QStringList serverLabels() const
    {
        QStringList labels;
        for (const FakeMemberApi::Tag &tag : f->members->tags())
            labels << tag.label;
        return labels;
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<MemberScreenFixture>();
        await(f->storage->setString(MemberPrefs::memberTagsCache, QString()));
        // The same test object serves all the tests, so what the last page handed over has to be
        // cleared here.
        result = {};
        closed = false;
        AppDialog::resetForTesting();
    }
    void cleanup() { f.reset(); }

    // The copy shows at once; the server's library and the counts follow.
    void showsTheLibraryWithItsCounts()
    {
        const QString trial = f->members->addTag({{}, u"试听"_s, u"green"_s});
        const QString single = f->members->addTag({{}, u"一对一"_s, u"blue"_s});
        f->add(u"1"_s, u"Anna"_s, 1, 0, {trial});
        f->add(u"2"_s, u"Ben"_s, 1, 0, {trial, single});
        f->add(u"3"_s, u"Cara"_s, 1, 0);
        // The stored copy holds a tag the server does not know, which makes it possible to tell
        // the two sources apart.
        await(f->storage->setString(MemberPrefs::memberTagsCache, uR"([{"id":"old","label":"旧"}])"_s));
        open();
        // No waiting here: the event loop has not been given a turn for an answer, so this row can
        // come from the stored copy alone.
        QVERIFY(manager->findChild<QWidget *>(u"memberTagRow_old"_s));
        // Anna and Ben carry the first tag, Ben alone the second. Cara has none and must not be
        // counted anywhere.
        QTRY_COMPARE(countText(trial), u"2 位学员"_s);
        QCOMPARE(countText(single), u"1 位学员"_s);
        QVERIFY(!manager->findChild<QWidget *>(u"memberTagRow_old"_s));
        // The total counts the tags, 2, not the 3 students.
        QCOMPARE(manager->findChild<QLabel *>(u"memberTagTotal"_s)->text(), u"2"_s);
        const TestService::Request request = f->service->requestsTo(u"member/getMembersV2"_s).constFirst();
        QVERIFY(!request.hasHeader(u"deviceId"_s));

        // Leaving without a change gives nothing.
        QTest::mouseClick(manager->findChild<QPushButton *>(u"memberTagDone"_s), Qt::LeftButton);
        QVERIFY(closed);
        QVERIFY(!result.isValid());
    }

    // A tag added and deleted again in one visit is in neither the tags nor the added ids.
    void addsEditsAndDeletes()
    {
        const QString kept = f->members->addTag({{}, u"试听"_s, u"green"_s});
        open();
        QTRY_VERIFY(manager->findChild<QWidget *>(u"memberTagRow_"_s + kept));

        QTest::mouseClick(manager->findChild<QPushButton *>(u"memberTagCreate"_s), Qt::LeftButton);
        QTRY_VERIFY(editor());
        auto *name = editor()->findChild<QLineEdit *>(u"memberTagName"_s);
        auto *save = editor()->findChild<QPushButton *>(u"memberTagSave"_s);
        QVERIFY(name->hasFocus());
        // Blanks alone are no name, so saving stays disabled. The name inserted next lands behind
        // them, and the preview shows it without the blanks on either side.
        QTest::keyClicks(name, u"   "_s);
        QVERIFY(!save->isEnabled());
        name->insert(u"少儿 "_s);
        QVERIFY(save->isEnabled());
        QCOMPARE(editor()->findChild<QLabel *>(u"memberTagPreview"_s)->text(), u"少儿"_s);
        QTest::mouseClick(editor()->findChild<QWidget *>(u"memberTagSwatch_amber"_s), Qt::LeftButton);
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_COMPARE(serverLabels(), (QStringList{u"试听"_s, u"少儿"_s}));
        // The id is given by the server, so it is read from there; the new tag stands at the end
        // of the list.
        const QString added = f->members->tags().last().id;
        QCOMPARE(f->members->tags().last().colorKey, u"amber"_s);
        QTRY_VERIFY(manager->findChild<QWidget *>(u"memberTagRow_"_s + added));
        QCOMPARE(f->overlay->events.first(), u"loading:保存中..."_s);

        // Editing keeps the id and the order.
        QTest::mouseClick(manager->findChild<QWidget *>(u"memberTagRow_"_s + kept)->findChild<QPushButton *>(u"memberTagEdit"_s),
                          Qt::LeftButton);
        QTRY_VERIFY(editor());
        // The field is looked up anew, as the earlier pointer belonged to the sheet of the tag
        // just created.
        name = editor()->findChild<QLineEdit *>(u"memberTagName"_s);
        QCOMPARE(name->text(), u"试听"_s);
        name->selectAll();
        name->insert(u"体验课"_s);
        // Return in the name field saves just as the button does.
        QTest::keyClick(name, Qt::Key_Return);
        QTRY_COMPARE(serverLabels(), (QStringList{u"体验课"_s, u"少儿"_s}));
        QCOMPARE(f->members->tags().first().id, kept);

        AppDialog::setNextAnswerForTesting(true);
        QTest::mouseClick(manager->findChild<QWidget *>(u"memberTagRow_"_s + added)->findChild<QPushButton *>(u"memberTagDelete"_s),
                          Qt::LeftButton);
        QTRY_COMPARE(serverLabels(), (QStringList{u"体验课"_s}));
        QCOMPARE(AppDialog::shownForTesting().last().content, u"确认删除「少儿」？\n已设置该标签的学员将同时移除此标签。"_s);
        QCOMPARE(AppDialog::shownForTesting().last().type, AppDialogType::danger);
        QTRY_VERIFY(!manager->findChild<QWidget *>(u"memberTagRow_"_s + added));

        // The back button must hand over the changes too, not just the one that finishes the page.
        QTest::mouseClick(manager->findChild<QPushButton *>(u"appBarBack"_s), Qt::LeftButton);
        QVERIFY(closed);
        const auto handed = result.value<MemberTagManagerResult>();
        // What remains is the edited tag. The added id has been taken out again, so the caller is
        // not told of a tag that no longer exists.
        QCOMPARE(handed.tags.size(), 1);
        QCOMPARE(handed.tags.first().label, u"体验课"_s);
        QVERIFY(handed.addedTagIds.isEmpty());
    }

    // The limit counts what a reader sees as characters. The emoji takes 5 UTF-16 units, so seven
    // characters and the emoji are 12 units, and a plain maxLength of 8 would have refused it. The
    // ninth character is dropped.
    void theNameTakesEightCharacters()
    {
        MemberTagEditorSheet sheet(std::nullopt);
        auto *name = sheet.findChild<QLineEdit *>(u"memberTagName"_s);
        name->insert(u"一二三四五六七"_s);
        name->insert(u"👩‍🎓"_s); // one character of several code points
        QCOMPARE(name->text(), u"一二三四五六七👩‍🎓"_s);
        name->insert(u"九"_s);
        QCOMPARE(name->text(), u"一二三四五六七👩‍🎓"_s);
    }

    void aFailedWriteShowsItsMessageAndChangesNothing()
    {
        const QString kept = f->members->addTag({{}, u"试听"_s, u"green"_s});
        open();
        QTRY_VERIFY(manager->findChild<QWidget *>(u"memberTagRow_"_s + kept));
        f->service->script(u"member/tag/delete"_s, TestService::failure(7, u"网络异常，请重试"_s));
        AppDialog::setNextAnswerForTesting(true);
        QTest::mouseClick(manager->findChild<QWidget *>(u"memberTagRow_"_s + kept)->findChild<QPushButton *>(u"memberTagDelete"_s),
                          Qt::LeftButton);
        QTRY_COMPARE(f->overlay->errors(), (QStringList{u"网络异常，请重试"_s}));
        QVERIFY(manager->findChild<QWidget *>(u"memberTagRow_"_s + kept));
        // The stored copy still has the tag as well: a refused deletion may touch neither the rows
        // nor the copy.
        QCOMPARE(MemberTagUtils::cached().size(), 1);

        // Not confirmed: nothing is sent.
        AppDialog::setNextAnswerForTesting(false);
        // The refused deletion above is in the log; clearing it makes the count of 0 speak for the
        // second click alone.
        f->service->clearLog();
        QTest::mouseClick(manager->findChild<QWidget *>(u"memberTagRow_"_s + kept)->findChild<QPushButton *>(u"memberTagDelete"_s),
                          Qt::LeftButton);
        QTest::qWait(50);
        QCOMPARE(f->service->countOf(u"member/tag/delete"_s), 0);
        QTest::keyClick(manager, Qt::Key_Escape);
        QVERIFY(closed);
        // A write that failed is no change, so closing hands over nothing, just as after a visit
        // without any action.
        QVERIFY(!result.isValid());
    }

    // A row opens the tag's students with its chip on; coming back counts again.
    void aRowOpensTheTagsStudents()
    {
        const QString trial = f->members->addTag({{}, u"试听"_s, u"green"_s});
        f->add(u"1"_s, u"Anna"_s, 1, 0, {trial});
        f->add(u"2"_s, u"Ben"_s, 1, 0);
        open();
        QTRY_COMPARE(countText(trial), u"1 位学员"_s);
        QWidget *row = manager->findChild<QWidget *>(u"memberTagRow_"_s + trial);
        // Clicks the middle of the row itself, not its edit or delete button, each of which has an
        // action of its own.
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 2, row->height() / 2));
        MemberListPage *list = nullptr;
        QTRY_VERIFY((list = qobject_cast<MemberListPage *>(f->navigator->currentPage())));
        QCOMPARE(list->logic()->mode(), MemberListLogic::Mode::tagMembers);
        QCOMPARE(list->logic()->tagFilter(), std::optional<QString>(trial));
        // Ben gets the tag on the server only, behind the back of both pages, so the count can
        // reach 2 through a new request alone.
        f->members->student(u"2"_s)->tags = {trial};
        // Taken before the list closes. The list may have asked for members itself, so the test
        // looks for an increase and not for a fixed number.
        const int counted = f->service->countOf(u"member/getMembersV2"_s);
        list->close();
        QTRY_VERIFY(f->service->countOf(u"member/getMembersV2"_s) > counted);
        QTRY_COMPARE(countText(trial), u"2 位学员"_s);
    }
};

KESTROVA_TEST_MAIN(TestMemberTagManager)
#include "tst_member_tag_manager.moc"
