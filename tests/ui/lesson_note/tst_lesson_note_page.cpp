// The note screen opened from the lesson detail's note row over the loopback service: what the
// tutor sees while loading, after a failure and for a note with feedback and media, and how
// typing, stars, phrases, thumbnails and leaving behave.
#include "test_registry.h"
#include "test_env.h"
#include "note_fixture.h"
#include "ui/lesson/lesson_detail/lesson_detail_logic.h"
#include "ui/lesson/lesson_detail/lesson_detail_page.h"
#include "ui/lesson/lesson_detail/lesson_section_tile.h"
#include "ui/lesson/lesson_note/lesson_note_page.h"
#include "ui/lesson/lesson_note/note_feedback_row.h"
#include "ui/lesson/lesson_note/note_media_strip.h"
#include "ui/lesson/lesson_note/note_media_thumb.h"
#include "ui/lesson/lesson_note/note_text_field.h"
#include "ui/lesson/lesson_note/rating_star.h"
#include "core/service/media_image_loader.h"
#include "ui/member/member_detail_page.h"
#include "ui/routers/app_routes.h"
#include "ui/routers/desktop_side_panel.h"
#include "ui/routers/navigator.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

using namespace Qt::StringLiterals;

// Each test opens a LessonNotePage in a real window through a Navigator and compares three things:
// the widgets shown, the state in the page's logic, and the requests or stored notes on the
// NoteFixture side. Replies and stored data are set on the fixture before the page opens, since
// the page loads as it is pushed. Tests get the page from open(), or by clicking the lesson
// detail's note row and searching the side panels. Loads, saves and closes finish in the event
// loop, so their results are awaited with QTRY macros, not read at once.
class TestLessonNotePage : public QObject {
    Q_OBJECT
private:
    // Answers the page's requests, so it is created first in init() and released last in
    // cleanup().
    std::unique_ptr<NoteFixture> f;
    std::unique_ptr<QWidget> window;
    // Not owned here, and replaced by the next init(). Between cleanup() and that init() the
    // pointer must not be used.
    Navigator *navigator = nullptr;
    // Tasks returned by push(), whose results no test awaits; they are held until cleanup(). QCoro
    // tasks can be moved but not copied, hence the shared pointers inside a QList.
    QList<std::shared_ptr<QCoro::Task<QVariant>>> pending;

    // Searches the side panels afresh on each call and skips those with another page, such as the
    // lesson detail lying under the note. Returns null while no panel holds a note.
    LessonNotePage *notePage() const
    {
        for (auto *panel : window->findChildren<DesktopSidePanel *>())
            if (auto *page = qobject_cast<LessonNotePage *>(panel->page()))
                return page;
        return nullptr;
    }
    // Pushes the route without awaiting its result, then runs the event loop until the logic stops
    // loading. A failed load counts as finished too, so the error tests also get their page. The
    // result is null when push() has not put up a panel by the time it returns, or when loading
    // outlasts the wait, so callers verify it first.
    LessonNotePage *open(const QVariantMap &arguments)
    {
        pending << std::make_shared<QCoro::Task<QVariant>>(navigator->push(RouteGet::lessonNotePage, arguments));
        LessonNotePage *page = notePage();
        if (page && !QTest::qWaitFor([page] { return !page->logic()->isLoading(); }, TestEnv::stateWaitMs))
            return nullptr;
        return page;
    }
    // Looks at whether the widget or a parent below the window is hidden. A null widget gives
    // false, so a negated check passes for a widget that is missing as well as for one that is
    // hidden.
    static bool shows(QWidget *widget) { return widget && widget->isVisibleTo(widget->window()); }
    // Finds the title by its wording, as either of two texts may stand in the bar. The marker
    // returned when neither is there makes a failed comparison readable.
    static QString barTitle(QWidget *page)
    {
        for (auto *label : page->findChildren<QLabel *>())
            if (label->text() == u"添加笔记"_s || label->text() == u"修改笔记"_s)
                return label->text();
        return u"<none>"_s;
    }
    // Null when the page has built no such field, as in the error view. The keys are the same ones
    // the stored note texts use, such as "content" or "homework".
    static NoteTextField *field(QWidget *page, const QString &key)
    {
        return page->findChild<NoteTextField *>(u"noteField_"_s + key);
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<NoteFixture>();
        window = std::make_unique<QWidget>();
        auto *stack = new QStackedWidget(window.get());
        navigator = new Navigator(RouteGet::getPages(), stack, window.get());
        // The empty deleter keeps the locator from deleting a navigator it does not own.
        ServiceLocator::instance().put<RouteNavigator>(std::shared_ptr<RouteNavigator>(navigator, [](RouteNavigator *) {}));
        window->resize(1200, 800);
        // The stack sits in no layout, so it does not follow the window and has to be sized by
        // hand.
        stack->resize(window->size());
        window->show();
        window->activateWindow();
        // Keyboard focus works only in an active window, and the tests for typing and phrase chips
        // depend on focus.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    // The window goes first, so the pages in it are destroyed while the tasks and the service they
    // use still exist.
    void cleanup()
    {
        window.reset();
        pending.clear();
        f.reset();
    }

    void theDetailsNoteRowOpensTheNoteOfItsLesson()
    {
        QJsonObject lesson = FakeLessonApi::single(QDateTime(QDate(2024, 5, 15), QTime(15, 0)), 90, u"钢琴课"_s);
        lesson.insert(u"note"_s, u"旧的笔记"_s);
        const QString id = f->lessons->addLesson(f->lessons->defaultScheduleId(), lesson);
        f->lessons->addMemberState(id, FakeLessonApi::memberState(u"m1"_s, u"小明"_s, 0xFF4CAF50));
        // Null data stands for a lesson with no saved note, so the content checked below can only
        // come from the lesson's own "note" value. Holding the reply keeps the page in its loading
        // state long enough to be looked at.
        TestService::Reply held = TestService::envelope(QJsonValue::Null);
        held.hold = true;
        f->service->script(LessonNoteLogic::notePath, held);
        pending << std::make_shared<QCoro::Task<QVariant>>(navigator->push(RouteGet::lessonDetailPage, {{u"lessonId"_s, id}}));
        auto *detail = qobject_cast<LessonDetailPage *>(window->findChild<DesktopSidePanel *>()->page());
        QTRY_VERIFY(detail->findChild<LessonSectionTile *>(u"lessonNoteRow"_s));
        QTest::mouseClick(detail->findChild<LessonSectionTile *>(u"lessonNoteRow"_s), Qt::LeftButton);
        QTRY_VERIFY(notePage());
        LessonNotePage *page = notePage();
        QVERIFY(shows(page->findChild<QWidget *>(u"loadStateLoading"_s)));
        // The request arrives through the event loop. Until one reply is held, there may be no
        // logged request to read and nothing to release.
        QTRY_COMPARE(f->service->heldCount(), 1);
        QCOMPARE(f->service->requestsTo(LessonNoteLogic::notePath).first().query.queryItemValue(u"lessonId"_s), id);
        f->service->releaseHeld();
        QTRY_VERIFY(!page->logic()->isLoading());
        QCOMPARE(page->findChild<QLabel *>(u"noteLessonTitle"_s)->text(), u"钢琴课"_s);
        // The end is the start plus the length: 15:00 and 90 minutes give 16:30, shown as 04:30 in
        // the afternoon.
        QCOMPARE(page->findChild<QLabel *>(u"noteLessonTime"_s)->text(), u"2024年5月15日周三 · 下午 03:00 ～ 04:30"_s);
        QCOMPARE(field(page, u"content"_s)->toPlainText(), u"旧的笔记"_s);
        QCOMPARE(page->findChildren<NoteFeedbackRow *>().size(), 1);
        // Filling the field from the older note must not count as an edit, or leaving an untouched
        // page would ask about saving.
        QVERIFY(!page->logic()->isDirty());
    }

    // The series starts on Wednesday 1 May 2024 and repeats weekly, so 14 days later is its third
    // occurrence. Saving a note there must create a separate lesson that names the series in
    // recurrenceId, leaving the series itself without the note.
    void aSeriesOccurrencesNoteGoesToALessonOfItsOwn()
    {
        const QDateTime first(QDate(2024, 5, 1), QTime(18, 0));
        const QString series = f->lessons->addLesson(
            f->lessons->defaultScheduleId(), FakeLessonApi::series(first, 60, u"FREQ=WEEKLY;INTERVAL=1;BYDAY=WE"_s, u"英语口语"_s));
        f->lessons->addMemberState(series, FakeLessonApi::memberState(u"m1"_s, u"Emily"_s, 0xFF8B1FA9));
        pending << std::make_shared<QCoro::Task<QVariant>>(navigator->push(
            RouteGet::lessonDetailPage, {{u"lessonId"_s, series}, {u"selectedDateTime"_s, first.addDays(14)}}));
        auto *detail = qobject_cast<LessonDetailPage *>(window->findChild<DesktopSidePanel *>()->page());
        QTRY_VERIFY(detail->findChild<LessonSectionTile *>(u"lessonNoteRow"_s));
        QTest::mouseClick(detail->findChild<LessonSectionTile *>(u"lessonNoteRow"_s), Qt::LeftButton);
        QTRY_VERIFY(notePage() && !notePage()->logic()->isLoading());
        LessonNotePage *page = notePage();
        // The occurrence has no lesson of its own yet, so there is no saved note to ask for.
        QCOMPARE(f->service->countOf(LessonNoteLogic::notePath), 0);
        field(page, u"content"_s)->setFocus();
        field(page, u"content"_s)->insertPlainText(u"口语练习"_s);
        QPointer<LessonNotePage> guard(page);
        QTest::mouseClick(page->findChild<QPushButton *>(u"noteDone"_s), Qt::LeftButton);
        // A closed page may already be deleted. The QPointer turns null in that case, so either
        // outcome counts as closed and no dangling pointer is read.
        QTRY_VERIFY(!guard || guard->isClosed());
        // The id is taken from the body of the save request, because the new lesson's id is not
        // known beforehand.
        const QString saved = f->service->requestsTo(LessonNoteLogic::savePath).first().json()[u"lessonId"_s].toString();
        QVERIFY(saved != series);
        QCOMPARE(f->lessons->lesson(saved)->value(u"recurrenceId"_s).toString(), series);
        QCOMPARE(f->notes->note(saved)->texts.value(u"content"_s).toString(), u"口语练习"_s);
        // The one student gets a feedback entry although no star or comment was given.
        QCOMPARE(f->notes->note(saved)->feedbacks.size(), 1);
        // The detail now shows the occurrence's own lesson.
        QCOMPARE(detail->logic()->curLesson()->id, saved);
    }

    void typingMarksTheNoteChangedAndCountsUtf16Units()
    {
        LessonNotePage *page = open(NoteFixture::arguments(u"L1"_s, {NoteFixture::student(u"m1"_s, u"小明"_s)}));
        QVERIFY(page);
        auto *done = page->findChild<QPushButton *>(u"noteDone"_s);
        QCOMPARE(barTitle(page), u"添加笔记"_s);
        // The done button's role follows the same change as the title: subdued while nothing is
        // edited, strong after the first character.
        QCOMPARE(done->property("role").toString(), u"textSub"_s);
        NoteTextField *homework = field(page, u"homework"_s);
        homework->setFocus();
        homework->insertPlainText(u"练"_s);
        QCOMPARE(barTitle(page), u"修改笔记"_s);
        QCOMPARE(done->property("role").toString(), u"textStrong"_s);
        QCOMPARE(page->logic()->text(LessonNoteLogic::Section::homework), u"练"_s);

        // Counters: red from nine tenths of the limit.
        NoteTextField *memo = field(page, u"private_memo"_s);
        // Nine tenths of 500 is 450, so 449 is the last length with a muted counter and 450 the
        // first with a red one.
        memo->setPlainText(QString(449, u'a'));
        auto *memoCounter = memo->findChild<QLabel *>(u"noteCounter"_s);
        QCOMPARE(memoCounter->text(), u"449/500"_s);
        QCOMPARE(memoCounter->property("tone").toString(), u"mute"_s);
        memo->setPlainText(QString(450, u'a'));
        QCOMPARE(memoCounter->property("tone").toString(), u"danger"_s);
        // The same rule at a limit of 300: the warning starts at 270, not at 269.
        homework->setPlainText(QString(269, u'b'));
        QVERIFY(!homework->counterWarns());
        homework->setPlainText(QString(270, u'b'));
        QVERIFY(homework->counterWarns());
        // Typing stops at the limit; a surrogate pair counts twice.
        homework->setPlainText(QString(299, u'b'));
        // setPlainText() leaves the cursor at the start, so it is moved for the next input to be
        // appended.
        homework->moveCursor(QTextCursor::End);
        // The emoji takes two UTF-16 units and would bring 299 to 301. It is refused whole instead
        // of being cut in half, so the length stays 299.
        homework->insertPlainText(u"😀"_s);
        QCOMPARE(homework->toPlainText().size(), 299);
        // A single unit still fits and fills the field to exactly 300; the next key is then
        // dropped.
        QTest::keyClicks(homework, u"c"_s);
        QCOMPARE(homework->findChild<QLabel *>(u"noteCounter"_s)->text(), u"300/300"_s);
        QTest::keyClicks(homework, u"d"_s);
        QCOMPARE(homework->toPlainText().size(), 300);
    }

    void feedbackRowsShowStarsPhrasesAndInitials()
    {
        // Only the first student has feedback stored, so the second row covers the case without
        // any. It has to be set before open(), which loads the note.
        f->notes->setFeedback(u"L1"_s, {u"m1"_s, 3, u"认真听讲"_s});
        LessonNotePage *page = open(NoteFixture::arguments(
            u"L1"_s, {NoteFixture::student(u"m1"_s, u"小明"_s), NoteFixture::student(u"m2"_s, QString())}));
        QVERIFY(page);
        const auto rows = page->findChildren<NoteFeedbackRow *>();
        QCOMPARE(rows.size(), 2);
        QVERIFY(shows(page->findChild<QPushButton *>(u"noteBindButton"_s)));
        // An empty name has no initial to show, so the avatar falls back to a question mark.
        QCOMPARE(rows.at(1)->findChild<QWidget *>(u"noteFeedbackAvatar"_s)->accessibleName(), u"?"_s);
        // "去绑定" opens the first student's page over the note.
        QTest::mouseClick(page->findChild<QPushButton *>(u"noteBindButton"_s), Qt::LeftButton);
        MemberDetailPage *student = nullptr;
        for (auto *panel : window->findChildren<DesktopSidePanel *>())
            if (auto *member = qobject_cast<MemberDetailPage *>(panel->page()))
                student = member;
        QVERIFY(student);
        QCOMPARE(student->member().name, u"小明"_s);
        QCOMPARE(student->member().id, u"m1"_s);
        // The student's page lies over the note and is closed before the rows below are clicked.
        student->close();
        QCOMPARE(rows.at(0)->shownRating(), 3);
        // Index 2 is the third star, which is the current rating of 3; clicking the current rating
        // again clears it to 0. Index 4 then sets 5.
        QTest::mouseClick(rows.at(0)->stars().at(2), Qt::LeftButton);
        QCOMPARE(rows.at(0)->shownRating(), 0);
        QVERIFY(!rows.at(0)->stars().at(0)->isLit());
        QTest::mouseClick(rows.at(0)->stars().at(4), Qt::LeftButton);
        QCOMPARE(rows.at(0)->shownRating(), 5);

        QLineEdit *comment = rows.at(0)->commentField();
        QVERIFY(!shows(rows.at(0)->phraseChips()));
        comment->setFocus();
        QTRY_VERIFY(shows(rows.at(0)->phraseChips()));
        // Set after focusing, because the phrase goes in at the cursor. From position 2 of a
        // four-character comment, a four-character phrase lands in the middle and leaves the
        // cursor at 2 + 4 = 6.
        comment->setCursorPosition(2);
        QPushButton *chip = rows.at(0)->phraseChips()->findChildren<QPushButton *>().at(2);
        QCOMPARE(chip->text(), u"继续保持"_s);
        QTest::mouseClick(chip, Qt::LeftButton);
        QCOMPARE(comment->text(), u"认真继续保持听讲"_s);
        QCOMPARE(comment->cursorPosition(), 6);
        // The chip must not take the focus: the chips hide once the comment field loses it, as the
        // last lines of this test show.
        QVERIFY(comment->hasFocus());
        QCOMPARE(page->logic()->feedbacks().at(0).comment, u"认真继续保持听讲"_s);
        rows.at(1)->commentField()->setFocus();
        QTRY_VERIFY(!shows(rows.at(0)->phraseChips()));
    }

    // The bind tip appears even without students, but its button is left out, since there is no
    // student whose page it could open.
    void aLessonWithoutStudentsHasNoRows()
    {
        LessonNotePage *page = open(NoteFixture::arguments(u"L1"_s, {}));
        QVERIFY(page);
        QVERIFY(shows(page->findChild<QLabel *>(u"noteNoStudents"_s)));
        QCOMPARE(page->findChild<QLabel *>(u"noteNoStudents"_s)->text(), u"暂无上课学员"_s);
        QVERIFY(shows(page->findChild<QWidget *>(u"noteBindTip"_s)));
        QVERIFY(!page->findChild<QPushButton *>(u"noteBindButton"_s));
        QTest::mouseClick(page->findChild<QPushButton *>(u"noteBindClose"_s), Qt::LeftButton);
        QVERIFY(!shows(page->findChild<QWidget *>(u"noteBindTip"_s)));
    }

    void thumbnailsShowTheirState()
    {
        // Items without a section land in the content strip. The marks tell the audit states
        // apart: 0 is shown as under review, 2 as rejected, and 1 gets no mark. A video also gets
        // its length, here 12 seconds.
        f->notes->addMedia(u"L1"_s, {{u"mediaType"_s, 1}, {u"durationSeconds"_s, 12}, {u"auditStatus"_s, 0}});
        f->notes->addMedia(u"L1"_s, {{u"mediaType"_s, 0}, {u"auditStatus"_s, 2}});
        f->notes->addMedia(u"L1"_s, {{u"section"_s, u"homework"_s}, {u"mediaType"_s, 0}, {u"auditStatus"_s, 1}});
        f->notes->addMedia(u"L1"_s, {{u"section"_s, u"homework"_s}, {u"mediaType"_s, 0}, {u"auditStatus"_s, 1},
                                     {u"mediaUrl"_s, u"file:///etc/passwd"_s}});
        LessonNotePage *page = open(NoteFixture::arguments(u"L1"_s, {}));
        QVERIFY(page);
        // Added straight to the logic after loading, so it is known only to the page and not to
        // the service. It starts out as a failed upload and carries the retry mark.
        page->logic()->addLocalMediaForTesting(f->localItem(u"private_memo"_s, 0));
        const auto content = page->findChild<NoteMediaStrip *>(u"noteMediaStrip_content"_s)->thumbs();
        QCOMPARE(content.size(), 2);
        QCOMPARE(content.at(0)->marks(), (QStringList{u"12秒视频"_s, u"审核中"_s}));
        QCOMPARE(content.at(1)->marks(), QStringList{u"未通过"_s});
        const auto homework = page->findChild<NoteMediaStrip *>(u"noteMediaStrip_homework"_s)->thumbs();
        QCOMPARE(homework.size(), 2);
        QCOMPARE(homework.at(0)->marks(), QStringList());
        // Waiting for the first picture gives loading time to happen before the second thumb,
        // whose address is a file, is checked for having none.
        QTRY_VERIFY(homework.at(0)->showsPicture());
        QVERIFY(!homework.at(1)->showsPicture());
        QVERIFY(!shows(page->findChild<NoteMediaStrip *>(u"noteMediaStrip_next_plan"_s)));
        // The thumb found here is used again after the upload, so the strip has to keep the same
        // widget while the item's status changes.
        const auto memo = page->findChild<NoteMediaStrip *>(u"noteMediaStrip_private_memo"_s)->thumbs();
        QCOMPARE(memo.first()->marks(), QStringList{u"重试"_s});
        // A tap on the failed item uploads it again.
        QTest::mouseClick(memo.first(), Qt::LeftButton);
        QTRY_COMPARE(f->service->countOf(u"lesson/note/media/upload"_s), 1);
        QTRY_VERIFY(!page->logic()->isUploading());
        QCOMPARE(memo.first()->item()->uploadStatus, LessonNoteMediaItem::UploadStatus::uploaded);

        // A long press asks before removing.
        AppDialog::setNextAnswerForTesting(false);
        // The button stays down while the event loop runs, which is what makes this a long press.
        // The dialog has to appear before the release, and its answer was set beforehand because
        // it is asked during the wait.
        QTest::mousePress(content.at(1), Qt::LeftButton);
        QTRY_COMPARE(AppDialog::shownForTesting().size(), 1);
        QTest::mouseRelease(content.at(1), Qt::LeftButton);
        QCOMPARE(AppDialog::shownForTesting().first().title, u"删除这张附件？"_s);
    }

    void onlyWebAddressesAreFetched_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("fetched");
        QTest::newRow("https") << u"https://cdn.example.com/a.jpg"_s << true;
        QTest::newRow("http") << u"http://cdn.example.com/a.jpg"_s << true;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("custom scheme") << u"qrc:/images/a.png"_s << false;
        QTest::newRow("no scheme") << u"/tmp/a.png"_s << false;
        QTest::newRow("data") << u"data:image/png;base64,AAAA"_s << false;
    }
    // The scheme alone decides: http and https pass, while any other scheme, or a bare path, is
    // refused. This calls the loader's check directly and needs no page.
    void onlyWebAddressesAreFetched()
    {
        QFETCH(QString, address);
        QFETCH(bool, fetched);
        QCOMPARE(MediaImageLoader::isFetchable(address), fetched);
    }

    void aFailedLoadShowsTheErrorAndLeavesWithoutAsking()
    {
        // Scripted before open() so that the page's first load receives it.
        f->service->script(LessonNoteLogic::notePath, TestService::raw(500, "down"));
        LessonNotePage *page = open(NoteFixture::arguments(u"L1"_s, {NoteFixture::student(u"m1"_s, u"小明"_s)}));
        QVERIFY(page);
        QVERIFY(shows(page->findChild<QWidget *>(u"loadStateError"_s)));
        QVERIFY(!page->findChild<NoteTextField *>());
        QTest::keyClick(page, Qt::Key_Escape);
        // Read right after the key press with no wait, so closing has to happen at once and the
        // page must still exist at this point.
        QVERIFY(page->isClosed());
        QCOMPARE(NoteUnsavedDialog::askedForTesting(), 0);
    }

    // The scripted failure is used up by the first request. The retry therefore reaches the stored
    // note and has to replace the error view with filled fields.
    void aFailedLoadIsRetriedFromTheErrorView()
    {
        f->notes->setTexts(u"L1"_s, {{u"content"_s, u"复习音阶"_s}});
        f->service->script(LessonNoteLogic::notePath, TestService::raw(500, "down"));
        LessonNotePage *page = open(NoteFixture::arguments(u"L1"_s, {}));
        QVERIFY(page);
        auto *retry = page->findChild<QPushButton *>(u"loadStateRetry"_s);
        QVERIFY(shows(retry));
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_VERIFY(field(page, u"content"_s));
        QCOMPARE(field(page, u"content"_s)->toPlainText(), u"复习音阶"_s);
        QVERIFY(!shows(page->findChild<QWidget *>(u"loadStateError"_s)));
    }

    // A slow save shows its work and takes no second save.
    void aSlowSaveShowsItsWorkAndSavesOnce()
    {
        LessonNotePage *page = open(NoteFixture::arguments(u"L1"_s, {}));
        QVERIFY(page);
        field(page, u"content"_s)->setFocus();
        field(page, u"content"_s)->insertPlainText(u"今天"_s);
        TestService::Reply held = TestService::envelope(true);
        held.hold = true;
        f->service->script(LessonNoteLogic::savePath, held);
        auto *done = page->findChild<QPushButton *>(u"noteDone"_s);
        QTest::mouseClick(done, Qt::LeftButton);
        // The first save must be waiting at the service before the next click. Otherwise the
        // repeat would not be tested against a save under way.
        QTRY_COMPARE(f->service->heldCount(), 1);
        QVERIFY(f->overlay->events.contains(u"loading:保存中..."_s));
        // Both ways to finish, the button and the Return key, are tried while the reply is held.
        // The single save counted at the end shows that neither sent another.
        QTest::mouseClick(done, Qt::LeftButton);
        QTest::keyClick(page, Qt::Key_Return);
        QPointer<LessonNotePage> guard(page);
        f->service->releaseHeld();
        QTRY_VERIFY(!guard || guard->isClosed());
        QCOMPARE(f->service->countOf(LessonNoteLogic::savePath), 1);
        // Equal counts mean that each loading overlay was also taken down.
        QCOMPARE(f->overlay->events.filter(u"loading:"_s).size(), f->overlay->events.filter(u"dismiss"_s).size());
    }

    void backWithChangesAsksAndCancelStays()
    {
        LessonNotePage *page = open(NoteFixture::arguments(u"L1"_s, {}));
        QVERIFY(page);
        field(page, u"content"_s)->setFocus();
        field(page, u"content"_s)->insertPlainText(u"今天"_s);
        // The answer is set before anything asks, because the question is answered without a
        // visible dialog. First cancel keeps the page, then save stores the text before the page
        // closes.
        NoteUnsavedDialog::setNextAnswerForTesting(NoteLeaveChoice::cancel);
        // A click beside the panel asks too.
        QVERIFY(!page->mayClose());
        QTRY_COMPARE(NoteUnsavedDialog::askedForTesting(), 1);
        QVERIFY(!page->isClosed());
        NoteUnsavedDialog::setNextAnswerForTesting(NoteLeaveChoice::save);
        QPointer<LessonNotePage> guard(page);
        QTest::keyClick(page, Qt::Key_Escape);
        QTRY_VERIFY(!guard || guard->isClosed());
        QCOMPARE(f->notes->note(u"L1"_s)->texts.value(u"content"_s).toString(), u"今天"_s);
    }

    void doneWithoutChangesClosesWithoutARequest()
    {
        LessonNotePage *page = open(NoteFixture::arguments(u"L1"_s, {}));
        QVERIFY(page);
        // Drops the requests made while loading, so the count of zero below covers only what the
        // done button causes.
        f->service->clearLog();
        QPointer<LessonNotePage> guard(page);
        QTest::mouseClick(page->findChild<QPushButton *>(u"noteDone"_s), Qt::LeftButton);
        QTRY_VERIFY(!guard || guard->isClosed());
        QCOMPARE(f->service->requests().size(), 0);
    }
};

// The .moc file has to be included after the class, because a class with Q_OBJECT is declared here
// in a source file and not in a header.
KESTROVA_TEST_MAIN(TestLessonNotePage)
#include "tst_lesson_note_page.moc"
