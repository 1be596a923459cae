// The note controller against the loopback service: loading, the legacy note, a failed load
// that must never be saved over the stored note, saving with feedback in order, a series'
// occurrence, leaving, and the media (review refresh, deletion, upload errors).
#include "test_registry.h"
#include "test_env.h"
#include "note_fixture.h"
#include "core/bean/member/member.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

// Lets the dialog's answer, including no answer at all, be a test data column in
// leavingWithChangesAsks().
Q_DECLARE_METATYPE(std::optional<NoteLeaveChoice>)

using namespace Qt::StringLiterals;
using Section = LessonNoteLogic::Section;

// Drives one controller per case against a fresh fixture. Most cases prepare the notes fake or
// script a reply, call open(), act on the controller, and then check both sides: the controller's
// own state, and what the service logged or the fake stored. A reply set with script() is used
// once, after which the fake answers again; several cases rely on this to fail first and succeed
// on the second try.
class TestLessonNoteLogic : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<NoteFixture> f;
    std::unique_ptr<LessonNoteLogic> logic;

    // Starts a new controller and spins the event loop until its load has ended. A null return
    // means the wait timed out, not that the load failed: a failed load also ends loading, and
    // loadState() tells the two apart. The pointer stays owned by the logic member and is valid
    // until the next open() or cleanup().
    LessonNoteLogic *open(const QVariantMap &arguments)
    {
        logic = std::make_unique<LessonNoteLogic>();
        logic->onInit(arguments);
        if (!QTest::qWaitFor([this] { return !logic->isLoading(); }, TestEnv::stateWaitMs))
            return nullptr;
        return logic.get();
    }
    // Gives feedback row 0 to m1 and row 1 to m2; the tests address rows by these positions.
    static QList<LessonMemberStateEntity> twoStudents()
    {
        return {NoteFixture::student(u"m1"_s, u"小明"_s), NoteFixture::student(u"m2"_s, u"小红"_s)};
    }
    // Returns the JSON bodies in the order they arrived. Uploads are sent as forms instead, so
    // their fields are read with FakeNoteApi::formFields().
    QList<QJsonObject> bodiesTo(const QString &path) const
    {
        QList<QJsonObject> bodies;
        for (const TestService::Request &request : f->service->requestsTo(path))
            bodies << request.json().toObject();
        return bodies;
    }

private Q_SLOTS:
    void init() { f = std::make_unique<NoteFixture>(); }
    void cleanup()
    {
        // The controller goes first, because its refresh timer and pending calls still need the
        // service and the locator entries that the fixture removes.
        logic.reset();
        f.reset();
    }

    void loadsTextsFeedbackOfTheLessonsStudentsAndMedia()
    {
        f->notes->setTexts(u"L1"_s, {{u"content"_s, u"音阶"_s}, {u"homework"_s, u"练习"_s}, {u"privateMemo"_s, u"家长"_s}});
        f->notes->setFeedback(u"L1"_s, {u"m2"_s, 2, u"先前"_s});
        f->notes->setFeedback(u"L1"_s, {u"stranger"_s, 5, u"不在本课"_s});
        f->notes->addMedia(u"L1"_s, {{u"mediaType"_s, 0}, {u"auditStatus"_s, 1}});
        f->notes->addMedia(u"L1"_s, {{u"section"_s, u"homework"_s}, {u"mediaType"_s, 1}, {u"auditStatus"_s, 2}});
        // A later entry for the same student wins.
        f->service->script(LessonNoteLogic::notePath, [] {
            // The null nextPlan has to be read as an empty text, not as a malformed reply.
            QJsonObject note{{u"content"_s, u"音阶"_s}, {u"homework"_s, u"练习"_s}, {u"nextPlan"_s, QJsonValue::Null},
                             {u"privateMemo"_s, u"家长"_s}, {u"mediaEnabled"_s, false}};
            // Student m2 appears twice, with rating 2 and then 4, so row 1 must end at 4. The
            // stranger is not among the lesson's students and gets no row. Student m1 is absent
            // from the reply and keeps a row with rating 0 and no comment.
            note.insert(u"feedbacks"_s, QJsonArray{QJsonObject{{u"memberId"_s, u"m2"_s}, {u"rating"_s, 2}, {u"comment"_s, u"先前"_s}},
                                                   QJsonObject{{u"memberId"_s, u"stranger"_s}, {u"rating"_s, 5}},
                                                   QJsonObject{{u"memberId"_s, u"m2"_s}, {u"rating"_s, 4}, {u"comment"_s, u"很好"_s}}});
            // Of three entries the plain string is skipped, which leaves two items. Item a names
            // no section and is counted under content, while b goes to homework.
            note.insert(u"media"_s, QJsonArray{QJsonObject{{u"id"_s, u"a"_s}, {u"mediaType"_s, 0}}, u"not a map"_s,
                                               QJsonObject{{u"id"_s, u"b"_s}, {u"section"_s, u"homework"_s}, {u"mediaType"_s, 1}}});
            return TestService::envelope(note);
        }());
        QVERIFY(open(NoteFixture::arguments(u"L1"_s, twoStudents(), u"旧笔记"_s)));
        QCOMPARE(f->service->requestsTo(LessonNoteLogic::notePath).first().query.queryItemValue(u"lessonId"_s), u"L1"_s);
        QCOMPARE(logic->loadState(), LoadState::State_Success);
        QCOMPARE(logic->text(Section::content), u"音阶"_s);
        QCOMPARE(logic->text(Section::nextPlan), QString());
        QCOMPARE(logic->title(), u"修改笔记"_s);
        QVERIFY(!logic->isDirty());
        QVERIFY(!logic->mediaEnabled());
        // The rows come from the students passed in, not from the reply, so there are two although
        // the reply holds three feedback entries.
        QCOMPARE(logic->feedbacks().size(), 2);
        QCOMPARE(logic->feedbacks().at(0).rating, 0);
        QCOMPARE(logic->feedbacks().at(0).comment, QString());
        QCOMPARE(logic->feedbacks().at(1).rating, 4);
        QCOMPARE(logic->feedbacks().at(1).comment, u"很好"_s);
        // The record's decimal ARGB becomes the row's hexadecimal colour.
        QCOMPARE(logic->feedbacks().at(0).argb(), QRgb(0xFF4CAF50));
        QCOMPARE(logic->mediaItems().size(), 2);
        QCOMPARE(logic->mediaFor(u"content"_s).size(), 1);
        QCOMPARE(logic->mediaFor(u"homework"_s).first()->id, u"b"_s);
    }

    void theLegacyNoteStandsInOnlyForAnEmptyContent_data()
    {
        QTest::addColumn<QJsonValue>("reply");
        QTest::addColumn<QString>("content");
        // An empty content and a reply without a note both fall back to the legacy text; a content
        // of its own wins over it.
        QTest::newRow("empty content") << QJsonValue(QJsonObject{{u"content"_s, u""_s}}) << u"旧笔记"_s;
        QTest::newRow("no note yet") << QJsonValue(QJsonValue::Null) << u"旧笔记"_s;
        QTest::newRow("own content") << QJsonValue(QJsonObject{{u"content"_s, u"新内容"_s}}) << u"新内容"_s;
    }
    void theLegacyNoteStandsInOnlyForAnEmptyContent()
    {
        QFETCH(QJsonValue, reply);
        QFETCH(QString, content);
        f->service->script(LessonNoteLogic::notePath, TestService::envelope(reply));
        QVERIFY(open(NoteFixture::arguments(u"L1"_s, twoStudents(), u"旧笔记"_s)));
        QCOMPARE(logic->text(Section::content), content);
        // The legacy text counts as the starting state, not as an edit, so opening such a note and
        // leaving it again raises no question.
        QVERIFY(!logic->isDirty());
        QCOMPARE(logic->feedbacks().size(), 2);
    }

    // A failed load shows the error and can never be saved over what the server holds.
    void aFailedLoadIsNeitherEditableNorSaved_data()
    {
        QTest::addColumn<TestService::Reply>("reply");
        QTest::newRow("server error") << TestService::raw(500, "oops");
        QTest::newRow("refused") << TestService::failure(1, u"服务器错误"_s);
        // From here on the service reports success but a field has the wrong type: a string for a
        // list, text for a rating, a number for a text. Each has to fail the whole load, because
        // reading it as empty would let a later save wipe the stored value.
        QTest::newRow("feedbacks not a list") << TestService::envelope(QJsonObject{{u"feedbacks"_s, u"x"_s}});
        QTest::newRow("rating as text")
            << TestService::envelope(QJsonObject{{u"feedbacks"_s, QJsonArray{QJsonObject{{u"memberId"_s, u"m1"_s}, {u"rating"_s, u"5"_s}}}}});
        QTest::newRow("content as number") << TestService::envelope(QJsonObject{{u"content"_s, 3}});
    }
    void aFailedLoadIsNeitherEditableNorSaved()
    {
        QFETCH(TestService::Reply, reply);
        // Stored in the fake before the load fails, so that the last check can prove this text was
        // left untouched.
        f->notes->setTexts(u"L1"_s, {{u"content"_s, u"保存过的"_s}});
        f->service->script(LessonNoteLogic::notePath, reply);
        QVERIFY(open(NoteFixture::arguments(u"L1"_s, twoStudents(), u"旧笔记"_s)));
        QCOMPARE(logic->loadState(), LoadState::State_Error);
        // Edits after a failed load are dropped: neither the text nor the rating makes the note
        // dirty. That is also why leaving further down asks nothing.
        logic->setText(Section::content, u"x"_s);
        logic->setRating(0, 3);
        QVERIFY(!logic->isDirty());
        QVERIFY(!TestEnv::await(logic->save()));
        QVERIFY(TestEnv::await(logic->onWillPop()));
        QCOMPARE(NoteUnsavedDialog::askedForTesting(), 0);
        QSignalSpy closes(logic.get(), &LessonNoteLogic::closeRequested);
        // With nothing loaded, finishing just closes the page: one close signal, and no request to
        // either the save or the feedback path.
        TestEnv::await(logic->onDone());
        QCOMPARE(closes.size(), 1);
        QCOMPARE(f->service->countOf(LessonNoteLogic::savePath) + f->service->countOf(LessonNoteLogic::feedbackPath), 0);
        QCOMPARE(f->notes->note(u"L1"_s)->texts.value(u"content"_s).toString(), u"保存过的"_s);
    }

    void savingPostsTheNoteThenEveryRowInOrder()
    {
        QList<LessonMemberStateEntity> students = twoStudents();
        // Placed between the two others, so the rows are m1, the student without an id, and m2.
        // Rating row 2 below therefore reaches m2, and the skipped row sits in the middle, where a
        // wrong index would show up.
        students.insert(1, NoteFixture::student(QString(), u"无编号"_s));
        QVERIFY(open(NoteFixture::arguments(u"L1"_s, students)));
        QCOMPARE(logic->title(), u"添加笔记"_s);
        logic->setText(Section::homework, u"  练习  "_s);
        QVERIFY(logic->isDirty());
        // The title follows the current texts, so it changes from adding to editing with the first
        // entry, before anything is saved.
        QCOMPARE(logic->title(), u"修改笔记"_s);
        logic->setRating(2, 5);
        QSignalSpy closes(logic.get(), &LessonNoteLogic::closeRequested);
        TestEnv::await(logic->onDone());
        QCOMPARE(closes.size(), 1);
        QVERIFY(!logic->isDirty());
        const QList<QJsonObject> saved = bodiesTo(LessonNoteLogic::savePath);
        QCOMPARE(saved.size(), 1);
        // Compares the whole body, so it also proves that the three untouched texts are sent as
        // empty strings rather than left out, and that the blanks around the homework text are not
        // trimmed.
        QCOMPARE(saved.first(), (QJsonObject{{u"lessonId"_s, u"L1"_s}, {u"content"_s, u""_s}, {u"homework"_s, u"  练习  "_s},
                                             {u"nextPlan"_s, u""_s}, {u"privateMemo"_s, u""_s}}));
        // The nameless-id row is skipped; an unrated row without comment is still sent.
        const QList<QJsonObject> feedbacks = bodiesTo(LessonNoteLogic::feedbackPath);
        QCOMPARE(feedbacks.size(), 2);
        QCOMPARE(feedbacks.at(0), (QJsonObject{{u"lessonId"_s, u"L1"_s}, {u"memberId"_s, u"m1"_s}, {u"rating"_s, 0}, {u"comment"_s, u""_s}}));
        QCOMPARE(feedbacks.at(1).value(u"memberId"_s).toString(), u"m2"_s);
        QCOMPARE(feedbacks.at(1).value(u"rating"_s).toInt(), 5);
        // Request 0 is the load made by open(), so the save is number 1 and the first feedback
        // number 2. The note has to go out before its feedbacks.
        const QStringList order{f->service->requests().at(1).path, f->service->requests().at(2).path};
        QCOMPARE(order, (QStringList{LessonNoteLogic::savePath, LessonNoteLogic::feedbackPath}));
        QCOMPARE(f->overlay->events.last(), u"success:保存成功"_s);
    }

    void theThirdOfFiveFeedbacksFailingStopsTheRest()
    {
        QList<LessonMemberStateEntity> students;
        for (int i = 1; i <= 5; ++i)
            students << NoteFixture::student(u"m%1"_s.arg(i), u"学员%1"_s.arg(i));
        QVERIFY(open(NoteFixture::arguments(u"L1"_s, students)));
        // Gives the rows ratings 1 to 5, so each of the five students has a change to send.
        for (int row = 0; row < 5; ++row)
            logic->setRating(row, row + 1);
        int posts = 0;
        // Unlike script(), this handler answers each post to the path. It refuses the third and
        // writes the others into the fake, so the stored feedbacks show how far the save got.
        f->service->on(LessonNoteLogic::feedbackPath, [this, &posts](const TestService::Request &request) {
            if (++posts == 3)
                return TestService::failure(1, u"服务器错误"_s);
            const QJsonObject body = request.json().toObject();
            f->notes->setFeedback(body.value(u"lessonId"_s).toString(),
                                  {body.value(u"memberId"_s).toString(), body.value(u"rating"_s).toInt(), QString()});
            return TestService::envelope(QJsonValue::Null);
        });
        QSignalSpy closes(logic.get(), &LessonNoteLogic::closeRequested);
        TestEnv::await(logic->onDone());
        QCOMPARE(closes.size(), 0);
        // Rows go out one at a time and the first refusal ends the run, so m4 and m5 are not sent.
        // The two already stored stay stored; nothing is rolled back.
        QCOMPARE(posts, 3);
        QCOMPARE(f->notes->note(u"L1"_s)->feedbacks.size(), 2);
        // The note stays dirty and is no longer saving, so the user can press save again with the
        // edits intact.
        QVERIFY(logic->isDirty());
        QVERIFY(!logic->isSaving());
        QCOMPARE(f->overlay->errors(), QStringList{u"保存失败，请重试"_s});
    }

    void aSeriesOccurrenceLoadsNothingAndSavesToItsOwnLesson()
    {
        int prepared = 0;
        QVariantMap arguments = NoteFixture::arguments(u"series-1"_s, twoStudents(), u"旧笔记"_s);
        arguments.insert(u"isPatternLesson"_s, true);
        // The callback turns the series into a concrete lesson at save time and returns that
        // lesson's id. It counts its calls, because a second call during the same save could
        // create a second occurrence.
        arguments.insert(u"prepareOccurrence"_s, QVariant::fromValue(PrepareOccurrence{[&prepared]() -> QCoro::Task<std::optional<QString>> {
            ++prepared;
            co_return u"occ-7"_s;
        }}));
        QVERIFY(open(arguments));
        // A series has no note of its own to load, so the load is skipped. The legacy note passed
        // in is ignored too, while the feedback rows are still built from the students.
        QCOMPARE(f->service->countOf(LessonNoteLogic::notePath), 0);
        QCOMPARE(logic->text(Section::content), QString());
        QCOMPARE(logic->feedbacks().size(), 2);
        logic->setText(Section::content, u"今天"_s);
        QVERIFY(TestEnv::await(logic->save()));
        QCOMPARE(prepared, 1);
        // The controller takes over the new id, and both the note and the feedback posts carry
        // occ-7 instead of series-1.
        QCOMPARE(logic->lessonId(), u"occ-7"_s);
        QCOMPARE(bodiesTo(LessonNoteLogic::savePath).first().value(u"lessonId"_s).toString(), u"occ-7"_s);
        QCOMPARE(bodiesTo(LessonNoteLogic::feedbackPath).first().value(u"lessonId"_s).toString(), u"occ-7"_s);
    }

    void anOccurrenceThatCannotBeMadeWritesNothing()
    {
        QVariantMap arguments = NoteFixture::arguments(u"series-1"_s, twoStudents());
        arguments.insert(u"isPatternLesson"_s, true);
        arguments.insert(u"prepareOccurrence"_s, QVariant::fromValue(PrepareOccurrence{[]() -> QCoro::Task<std::optional<QString>> {
            // An empty result means that no occurrence could be made. The save must then stop
            // before its first post, since the only id left is that of the series.
            co_return std::nullopt;
        }}));
        QVERIFY(open(arguments));
        logic->setText(Section::content, u"今天"_s);
        QVERIFY(!TestEnv::await(logic->save()));
        // Covers the whole log, not just the save path: a series does not load either, so not one
        // request may appear.
        QCOMPARE(f->service->requests().size(), 0);
        QCOMPARE(f->overlay->errors(), QStringList{u"保存失败，请重试"_s});
        QVERIFY(logic->isDirty());
    }

    void ratingsAndPhrases()
    {
        QVERIFY(open(NoteFixture::arguments(u"L1"_s, twoStudents())));
        logic->setRating(0, 3);
        // Choosing the rating a row already has clears it, so 3 followed by 3 gives 0. A different
        // value replaces the old one, so 5 followed by 3 gives 3.
        logic->setRating(0, 3);
        QCOMPARE(logic->feedbacks().at(0).rating, 0);
        logic->setRating(0, 5);
        logic->setRating(0, 3);
        QCOMPARE(logic->feedbacks().at(0).rating, 3);
        QVERIFY(logic->isDirty());

        logic->setComment(1, u"认真听讲"_s);
        // The last argument is the cursor position and the result is where the cursor belongs
        // afterwards. The phrase has four characters and goes in after the second, so the result
        // is 2 + 4 = 6.
        QCOMPARE(logic->insertFeedbackPhrase(1, u"继续保持"_s, 2), 6);
        QCOMPARE(logic->feedbacks().at(1).comment, u"认真继续保持听讲"_s);
        // A position of -1 stands for no cursor and puts the phrase at the end.
        logic->insertFeedbackPhrase(1, u"！"_s, -1);
        QCOMPARE(logic->feedbacks().at(1).comment, u"认真继续保持听讲！"_s);
        QCOMPARE(LessonNoteLogic::feedbackPhrases().size(), 10);
        QCOMPARE(LessonNoteLogic::feedbackPhrases().first(), u"表现良好"_s);
    }

    void leavingWithChangesAsks_data()
    {
        QTest::addColumn<std::optional<NoteLeaveChoice>>("choice");
        QTest::addColumn<bool>("leaves");
        QTest::addColumn<int>("saves");
        QTest::newRow("cancel") << std::optional(NoteLeaveChoice::cancel) << false << 0;
        // Closing the dialog without a choice counts as cancel: the page stays and nothing is
        // saved.
        QTest::newRow("dismissed") << std::optional<NoteLeaveChoice>() << false << 0;
        QTest::newRow("discard") << std::optional(NoteLeaveChoice::discard) << true << 0;
        QTest::newRow("save") << std::optional(NoteLeaveChoice::save) << true << 1;
    }
    void leavingWithChangesAsks()
    {
        QFETCH(std::optional<NoteLeaveChoice>, choice);
        QFETCH(bool, leaves);
        QFETCH(int, saves);
        QVERIFY(open(NoteFixture::arguments(u"L1"_s, twoStudents())));
        // Before any edit, leaving is allowed without a question, which the zero count confirms.
        // The same controller is then edited and asked again.
        QVERIFY(TestEnv::await(logic->onWillPop()));
        QCOMPARE(NoteUnsavedDialog::askedForTesting(), 0);
        logic->setText(Section::privateMemo, u"备忘"_s);
        // Has to be set before onWillPop(), because the dialog takes its answer from here instead
        // of waiting for a user.
        NoteUnsavedDialog::setNextAnswerForTesting(choice);
        QCOMPARE(TestEnv::await(logic->onWillPop()), leaves);
        QCOMPARE(NoteUnsavedDialog::askedForTesting(), 1);
        QCOMPARE(f->service->countOf(LessonNoteLogic::savePath), saves);
    }

    void aVideoInReviewRefreshesQuietlyUntilReviewed()
    {
        const QString video = f->notes->addMedia(u"L1"_s, {{u"section"_s, u"homework"_s}, {u"mediaType"_s, 1}, {u"auditStatus"_s, 0}});
        logic = std::make_unique<LessonNoteLogic>();
        // The shorter interval has to be in place before onInit() starts the load that leads to
        // the timer, so this case builds the controller itself rather than through open().
        logic->setAuditIntervalForTesting(50);
        logic->onInit(NoteFixture::arguments(u"L1"_s, twoStudents()));
        QTRY_VERIFY(!logic->isLoading());
        QVERIFY(logic->auditTimerActive());
        // A failed local item stays beside the server's list.
        const LessonNoteLogic::MediaRef local = f->localItem(u"content"_s, 0);
        logic->addLocalMediaForTesting(local);
        // Forgets the first load, so the count below holds only refreshes. Waiting for two shows
        // that the refresh repeats and does not fire just once.
        f->service->clearLog();
        QTRY_VERIFY(f->service->countOf(LessonNoteLogic::notePath) >= 2);
        QVERIFY(logic->auditTimerActive());
        f->notes->setAuditStatus(video, 1);
        // With the video reviewed, nothing is left to wait for, and the refresh that learns this
        // also stops the timer.
        QTRY_VERIFY(!logic->auditTimerActive());
        QCOMPARE(logic->mediaItems().size(), 2);
        // Compares the pointer itself: a refresh replaces the server's items but keeps this same
        // local object, which the test still holds.
        QVERIFY(logic->mediaItems().contains(local));
        QCOMPARE(logic->mediaFor(u"homework"_s).first()->auditStatus, 1);
        QVERIFY(f->toasts().isEmpty());

        // Taken after the timer has stopped, so the one further load can only come from the app
        // being resumed.
        const int before = f->service->countOf(LessonNoteLogic::notePath);
        AppLifecycle::instance().notify(AppLifecycleState::resumed);
        QTRY_COMPARE(f->service->countOf(LessonNoteLogic::notePath), before + 1);
    }

    void deletingAMediaItemAsksFirst()
    {
        const QString picture = f->notes->addMedia(u"L1"_s, {{u"mediaType"_s, 0}, {u"auditStatus"_s, 1}});
        f->notes->addMedia(u"L1"_s, {{u"mediaType"_s, 0}, {u"auditStatus"_s, 1}});
        QVERIFY(open(NoteFixture::arguments(u"L1"_s, twoStudents())));
        const LessonNoteLogic::MediaRef first = logic->mediaItems().first();

        // Three rounds on the same item: declined, accepted but refused by the service, and
        // accepted with success. The declined round must not reach the service.
        AppDialog::setNextAnswerForTesting(false);
        TestEnv::await(logic->deleteMedia(first));
        QCOMPARE(AppDialog::shownForTesting().last().title, u"删除这张附件？"_s);
        QCOMPARE(f->service->countOf(LessonNoteLogic::mediaDeletePath), 0);

        f->service->script(LessonNoteLogic::mediaDeletePath, TestService::failure(1, u"服务器错误"_s));
        AppDialog::setNextAnswerForTesting(true);
        TestEnv::await(logic->deleteMedia(first));
        QCOMPARE(f->overlay->errors(), QStringList{u"删除失败"_s});
        // The item leaves the list only once the service has agreed, so a refused deletion keeps
        // both pictures.
        QCOMPARE(logic->mediaItems().size(), 2);

        AppDialog::setNextAnswerForTesting(true);
        TestEnv::await(logic->deleteMedia(first));
        // The refused attempt is in the log as well, so the last body is the one that counts.
        QCOMPARE(bodiesTo(LessonNoteLogic::mediaDeletePath).last(),
                 (QJsonObject{{u"lessonId"_s, u"L1"_s}, {u"mediaId"_s, picture}}));
        QCOMPARE(logic->mediaItems().size(), 1);
        QCOMPARE(f->notes->note(u"L1"_s)->media.size(), 1);
    }

    void aRetriedUploadKeepsItsRequestIdAndIsStored()
    {
        QVERIFY(open(NoteFixture::arguments(u"L1"_s, twoStudents())));
        // Media sections use the spelling next_plan, while the note's text for the same section is
        // keyed nextPlan.
        const LessonNoteLogic::MediaRef item = f->localItem(u"next_plan"_s, 1);
        logic->addLocalMediaForTesting(item);
        const QString requestId = item->clientRequestId;
        // The id is a random UUID written without braces: 36 characters in groups of 8-4-4-4-12.
        // Index 14 is the first character of the third group and holds the version, 4.
        QCOMPARE(requestId.size(), 36);
        QCOMPARE(requestId.at(14), u'4');
        f->service->script(u"lesson/note/media/upload"_s, TestService::failure(1, u"服务器忙"_s));
        TestEnv::await(logic->retryMedia(item));
        QCOMPARE(item->uploadStatus, LessonNoteMediaItem::UploadStatus::failed);
        QCOMPARE(f->overlay->errors(), QStringList{u"服务器忙"_s});
        // The scripted refusal is used up, so this second attempt reaches the fake and is stored.
        TestEnv::await(logic->retryMedia(item));
        QCOMPARE(item->uploadStatus, LessonNoteMediaItem::UploadStatus::uploaded);
        QCOMPARE(item->uploadProgress, 1.0);
        QVERIFY(item->id);
        // A freshly uploaded video starts in review, so the refresh timer has to be running from
        // here on.
        QCOMPARE(item->auditStatus, 0);
        QVERIFY(logic->auditTimerActive());
        QVERIFY(!logic->isUploading());
        const QList<TestService::Request> uploads = f->service->requestsTo(u"lesson/note/media/upload"_s);
        QCOMPARE(uploads.size(), 2);
        for (const TestService::Request &upload : uploads) {
            const QHash<QString, QByteArray> fields = FakeNoteApi::formFields(upload);
            // Both attempts carry the same request id, which lets a service recognise the second
            // as a repeat of the first. The form fields arrive as bytes, so they are compared as
            // UTF-8.
            QCOMPARE(fields.value(u"clientRequestId"_s), requestId.toUtf8());
            QCOMPARE(fields.value(u"section"_s), QByteArray("next_plan"));
            QCOMPARE(fields.value(u"mediaType"_s), QByteArray("1"));
            QCOMPARE(fields.value(u"lessonId"_s), QByteArray("L1"));
        }
    }

    void uploadFailuresAreExplained_data()
    {
        QTest::addColumn<TestService::Reply>("reply");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("newRequestId");
        // The prefix in the second column tells an error from a plain toast. A refusal's own
        // message is shown for code 7, but code 8 is replaced by a fixed text, and an empty
        // message or a reply that is not JSON falls back to a general one. Only code 7 gives the
        // item a new request id.
        QTest::newRow("413") << TestService::raw(413, "too large") << u"error:文件过大或网关限制，请压缩后重试"_s << false;
        QTest::newRow("reselect") << TestService::failure(7, u"请重新选择"_s) << u"toast:请重新选择"_s << true;
        QTest::newRow("duration") << TestService::failure(8, u"视频时长需在1到60秒之间"_s) << u"toast:视频需为 1–60 秒的 MP4/MOV"_s << false;
        QTest::newRow("no message") << TestService::failure(9, QString()) << u"error:无法读取所选文件"_s << false;
        QTest::newRow("not json") << TestService::raw(200, "<html>") << u"error:无法读取所选文件"_s << false;
    }
    void uploadFailuresAreExplained()
    {
        QFETCH(TestService::Reply, reply);
        QFETCH(QString, shown);
        QFETCH(bool, newRequestId);
        QVERIFY(open(NoteFixture::arguments(u"L1"_s, twoStudents())));
        const LessonNoteLogic::MediaRef item = f->localItem(u"content"_s, 0);
        logic->addLocalMediaForTesting(item);
        const QString requestId = item->clientRequestId;
        f->service->script(u"lesson/note/media/upload"_s, reply);
        TestEnv::await(logic->retryMedia(item));
        QCOMPARE(item->uploadStatus, LessonNoteMediaItem::UploadStatus::failed);
        QCOMPARE(f->toasts(), QStringList{shown});
        // Compares two booleans, so rows that expect the old id fail if it changes, and the
        // reselect row fails if it does not.
        QCOMPARE(item->clientRequestId != requestId, newRequestId);
    }

    void anUploadTimingOutMayHaveArrived()
    {
        QVERIFY(open(NoteFixture::arguments(u"L1"_s, twoStudents())));
        logic->uploader().setTimeoutsForTesting({2000, 2000, 200, false});
        const LessonNoteLogic::MediaRef item = f->localItem(u"content"_s, 0);
        logic->addLocalMediaForTesting(item);
        TestService::Reply late = TestService::envelope(QJsonObject{});
        // Holds the reply back, so the client gives up waiting although the request has already
        // reached the service.
        late.hold = true;
        f->service->script(u"lesson/note/media/upload"_s, late);
        const int loads = f->service->countOf(LessonNoteLogic::notePath);
        TestEnv::await(logic->retryMedia(item));
        // Shown as a toast and not as an error, since the outcome is unknown: the file may well be
        // stored.
        QCOMPARE(f->toasts(), QStringList{u"toast:可能已上传，请下拉刷新"_s});
        // The controller reloads by itself to find out, one load more than was counted before the
        // upload. The local item has to survive that reload, because the service does not list it.
        QTRY_COMPARE(f->service->countOf(LessonNoteLogic::notePath), loads + 1);
        QVERIFY(logic->mediaItems().contains(item));
    }

    void theTipAndTheFirstStudent()
    {
        QVERIFY(open(NoteFixture::arguments(u"L1"_s, twoStudents())));
        QVERIFY(logic->showBindTip());
        std::optional<Member> opened;
        // Takes the place of opening the member page, so the test sees which member would be shown
        // without needing a navigator.
        logic->setMemberOpenerForTesting([&opened](const Member &member) { opened = member; });
        logic->goToFirstStudentDetail();
        QVERIFY(opened);
        QCOMPARE(opened->name, u"小明"_s);
        QCOMPARE(opened->id, u"m1"_s);
        // The colour went in as decimal text and has to come back as the same ARGB value.
        QCOMPARE(opened->color.rgba(), QRgb(0xFF4CAF50));
        logic->dismissBindTip();
        QVERIFY(!logic->showBindTip());
        QVERIFY(f->storage->getBool(LessonNoteLogic::bindTipDismissedKey));
        // A second controller over the same storage, which shows that the dismissal is read back
        // and not just remembered by the first one.
        LessonNoteLogic again;
        again.onInit(NoteFixture::arguments(u"L1"_s, {}));
        QVERIFY(!again.showBindTip());
        QTRY_VERIFY(!again.isLoading());
        // There are no students and no opener is set here, so the call has nothing to open and
        // must simply return.
        again.goToFirstStudentDetail();
    }

    void rowColours_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRgb>("argb");
        // Six digits have no alpha and get FF, so 16A34A becomes FF16A34A. Eight digits keep their
        // own, here 80, and the leading # may be absent. Text that is not hexadecimal gives the
        // default colour FF2563EB.
        QTest::newRow("six digits") << u"#16A34A"_s << QRgb(0xFF16A34A);
        QTest::newRow("eight digits") << u"8016A34A"_s << QRgb(0x8016A34A);
        QTest::newRow("not hexadecimal") << u"green"_s << QRgb(0xFF2563EB);
    }
    void rowColours()
    {
        QFETCH(QString, text);
        QFETCH(QRgb, argb);
        QCOMPARE(StudentFeedbackState::argbOf(text), argb);
    }
};

KESTROVA_TEST_MAIN(TestLessonNoteLogic)
#include "tst_lesson_note_logic.moc"
