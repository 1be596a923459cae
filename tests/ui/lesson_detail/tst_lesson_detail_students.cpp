// The students of a lesson through the detail's controller, over the loopback service:
// adding from the picker, removing with the refund, saving one student's attendance, and the
// scope asked first on an occurrence of a series.
#include "test_registry.h"
#include "bus_recorder.h"
#include "core/bean/member/member_hour_update.h"
#include "core/eventbus/event_names.h"
#include "lesson_detail_fixture.h"
#include "ui/dialog/app_dialog.h"
#include "ui/dialog/select_update_scope_dialog.h"
#include "ui/lesson/add_lesson/student_picker.h"
#include "ui/lesson/lesson_detail/lesson_detail_page.h"
#include "ui/member/member_list_page.h"
#include "ui/lesson/lesson_detail/lesson_detail_logic.h"

#include <QJsonArray>
#include <QPushButton>

// Lets QTest::addColumn and QFETCH carry an optional scope as a column of its own type. The data
// of onASeriesTheScopeComesFirst needs it, because an empty optional there stands for a dialog
// left without a choice.
Q_DECLARE_METATYPE(std::optional<Scope>)
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Builds a student as the picker would hand it back. The default colour and figures are those the
// tests register for m5 with the service, so picked(u"m5"_s, name) agrees with the service's
// record without naming them again.
Member picked(const QString &id, const QString &name, QRgb color = 0xFF8B1FA9, double total = 10, double process = 2)
{
    Member member(name);
    member.id = id;
    // fromRgba reads the alpha byte too, which the plain QColor(QRgb) constructor would ignore.
    member.color = QColor::fromRgba(color);
    member.total = total;
    member.process = process;
    return member;
}
} // namespace

// Each test and each data row runs against its own fixture and controller. A test stores a lesson
// with the loopback service, opens a LessonDetailLogic on it, sets the answers the picker and
// dialogs will give, and awaits one operation. It then compares up to four places: the request
// body, the controller's member states, the service's own records and the messages on the overlay.
// Changes of a student's hours are also read from the event bus.
class TestLessonDetailStudents : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<LessonDetailFixture> f;
    std::unique_ptr<LessonDetailLogic> logic;
    // One entry for each event received, and each entry is that event's list of updates, so
    // first().first() is the first student of the first event. It is declared ahead of the
    // recorder that fills it and is therefore destroyed after it.
    QList<QList<MemberHourUpdate>> hourEvents;
    // Held in an optional so that init can start a recorder and cleanup can end it around each
    // test.
    std::optional<BusRecorder<QList<MemberHourUpdate>>> hourRecorder;

    // Loads the controller with the same arguments that the page route is pushed with, and waits
    // until the load is over. It has to run before state() or an operation is used, since logic is
    // null until then.
    void open(const QString &lessonId, std::optional<QDateTime> selected = std::nullopt)
    {
        const QVariantMap arguments = LessonService::detailArguments(lessonId, selected);
        logic = std::make_unique<LessonDetailLogic>();
        TestEnv::await(logic->init(arguments));
        QCOMPARE(logic->loadState(), LoadState::State_Success);
    }
    // A finished single lesson of 1.5 hours with one signed-in and one absent student.
    QString finishedLesson(double signedHours = 1.5)
    {
        // The lesson is built as an ordinary 90-minute single one and then marked finished. Its
        // 1.5 lesson hours are also the reduceHour expected when students are added to it.
        QJsonObject lesson = FakeLessonApi::single(LessonDetailFixture::afternoon(), 90, u"钢琴课"_s);
        lesson.insert(u"states"_s, 1);
        lesson.insert(u"lessonHour"_s, 1.5);
        const QString id = f->add(lesson);
        // The order of enrolment fixes the indexes used throughout: m1, signed in, is state(0) and
        // m2, absent, is state(1). Only m1's hours follow the parameter; m2 stays at 1.5.
        f->enrol(id, {u"m1"_s, u"小明"_s, 0xFF4CAF50, 20.0, 6.0}, true, signedHours);
        f->enrol(id, {u"m2"_s, u"小红"_s, 0xFFD20100, 8.0, 1.0}, false, 1.5);
        return id;
    }
    // Hands out a reference into the controller's present list. A test that needs the values from
    // before an operation copies the entry first.
    const LessonMemberStateEntity &state(int index) const { return logic->memberStates()->at(index); }
    // A weekly series with one student, opened at its second occurrence.
    QString openSeries()
    {
        const QString id = f->add(FakeLessonApi::series(LessonDetailFixture::afternoon(), 90,
                                                        u"FREQ=WEEKLY;INTERVAL=1;BYDAY=WE"_s, u"口语课"_s));
        f->enrol(id, {u"m1"_s, u"小明"_s, 0xFF4CAF50, 20.0, 6.0});
        // The rule repeats every week, so the first start moved by 7 days is the start of the
        // second occurrence.
        open(id, LessonDetailFixture::afternoon().addDays(7));
        return id;
    }

private Q_SLOTS:
    // Runs before each data row as well as before each plain test. The recorder listens before a
    // controller exists, so no event of the test is missed.
    void init()
    {
        f = std::make_unique<LessonDetailFixture>();
        hourEvents.clear();
        hourRecorder.emplace(Events::lessonMemberHoursUpdated, hourEvents);
    }
    // Takes things down against the order of their making: the recorder first, then the
    // controller, and the fixture with its service last, because the controller sends its requests
    // there.
    void cleanup()
    {
        hourRecorder.reset();
        // The prepared answers and the lists of shown dialogs are static, so without these resets
        // they would carry over into the next test.
        StudentPicker::resetForTesting();
        AppDialog::resetForTesting();
        SelectUpdateScopeDialog::resetForTesting();
        logic.reset();
        f.reset();
    }

    // The finished lesson already holds m1 and m2. Picking m1, m5 and m6 must therefore post m5
    // and m6 alone, while picking m1 or nobody must post nothing.
    void addingPostsOnlyTheNewStudents_data()
    {
        QTest::addColumn<QStringList>("pickedIds");
        QTest::addColumn<QStringList>("posted");
        QTest::newRow("two new after a present one") << QStringList{u"m1"_s, u"m5"_s, u"m6"_s}
                                                     << QStringList{u"m5"_s, u"m6"_s};
        QTest::newRow("only present ones") << QStringList{u"m1"_s} << QStringList();
        QTest::newRow("nothing picked") << QStringList() << QStringList();
    }
    void addingPostsOnlyTheNewStudents()
    {
        QFETCH(QStringList, pickedIds);
        QFETCH(QStringList, posted);
        const QString id = finishedLesson();
        // The figures given here for m5 and m6 come back in the picked members below, and those of
        // m6 (4 and 0) are looked for again in the last entry of the list.
        f->members->addStudent({u"m5"_s, u"小刚"_s, 0xFF8B1FA9, 10.0, 2.0});
        f->members->addStudent({u"m6"_s, u"小丽"_s, 0xFF3D4FB5, 4.0, 0.0});
        open(id);
        QList<Member> answer;
        // Each picked id gets the name, colour and figures that belong to it. For m1 the figures
        // are of no account, since a student already in the lesson is dropped before anything is
        // posted.
        for (const QString &memberId : pickedIds)
            answer.append(picked(memberId, memberId == u"m5"_s ? u"小刚"_s : memberId == u"m6"_s ? u"小丽"_s : u"小明"_s,
                                 memberId == u"m6"_s ? 0xFF3D4FB5 : 0xFF8B1FA9, memberId == u"m6"_s ? 4 : 10,
                                 memberId == u"m6"_s ? 0 : 2));
        // The answer has to be in place before the call, because await returns only once
        // addStudent has run to its end.
        StudentPicker::setNextAnswerForTesting(answer);
        TestEnv::await(logic->addStudent());

        const auto shown = StudentPicker::shownForTesting();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().mode, StudentPicker::Mode::several);
        // Both present students are handed to the picker as preselected, in lesson order and
        // whatever their attendance. The extra parentheses keep the comma of the list from
        // splitting the macro's arguments.
        QCOMPARE(shown.first().preselectedIds, (QStringList{u"m1"_s, u"m2"_s}));
        // With nobody new the operation ends quietly: no request, no message of success or
        // failure, and still two students.
        if (posted.isEmpty()) {
            // mid(1) drops the first character of the path, since the service counts this request
            // under the path without it. The paths for deleting and updating are used whole.
            QCOMPARE(f->service->countOf(LessonDetailLogic::addStatePath.mid(1)), 0);
            QCOMPARE(f->overlay->events, QStringList());
            QCOMPARE(logic->memberStates()->size(), 2);
            return;
        }
        const QJsonObject body = f->service->lastBody(LessonDetailLogic::addStatePath.mid(1));
        QCOMPARE(body.value(u"lessonId"_s).toString(), id);
        QCOMPARE(body.value(u"reduceHour"_s).toDouble(), 1.5);
        QCOMPARE(body.value(u"memberIdList"_s).toArray(), QJsonArray::fromStringList(posted));
        // Two students were there and two are new; the new ones follow at the end in the order
        // they were picked, m5 at 2 and m6 at 3.
        QCOMPARE(logic->memberStates()->size(), 4);
        QCOMPARE(state(2).memberId, std::optional<QString>(u"m5"_s));
        QCOMPARE(state(3).name, std::optional<QString>(u"小丽"_s));
        // An entry keeps its colour as the decimal text of the ARGB value, here "4282208181" for
        // 0xFF3D4FB5, and not as hexadecimal.
        QCOMPARE(state(3).color, std::optional<QString>(QString::number(0xFF3D4FB5u)));
        QCOMPARE(state(3).total, std::optional<double>(4));
        QCOMPARE(state(3).process, std::optional<double>(0));
        // A student added to a finished lesson starts as not signed in.
        QVERIFY(!state(3).state);
        // The service's own record has four as well, so the addition is not merely shown by the
        // controller.
        QCOMPARE(f->lessons->memberStates(id).size(), 4);
        QCOMPARE(f->overlay->events.last(), u"success:添加学员成功"_s);
    }

    // The real list: opened from the detail's side panel it shows as a panel over it, and
    // leaving it adds nobody.
    void thePickerShowsOverTheDetailPanel()
    {
        // No picker answer is prepared here, so addStudent opens the real list in the window's
        // navigator.
        const QString id = finishedLesson();
        QWidget window;
        window.resize(1000, 700);
        Navigator *navigator = LessonService::navigatorIn(window);
        window.show();
        navigator->push(u"/lessonDetailPage"_s, LessonService::detailArguments(id));
        QTRY_VERIFY(LessonWindow::panelPage<LessonDetailPage>(window));
        // This controller is separate from the one behind the page in the panel. The page only
        // provides the panel that the list has to cover.
        open(id);
        // The task is kept and not awaited yet: it stays suspended while the list is open, and the
        // test goes on to click in that list.
        auto adding = std::make_shared<QCoro::Task<void>>(logic->addStudent());
        MemberListPage *list = nullptr;
        // The assignment sits inside the condition so that each retry looks for the list again;
        // once the check passes, the pointer is set for the lines below.
        QTRY_VERIFY((list = LessonWindow::panelPage<MemberListPage>(window)) && list->isVisible());
        QCOMPARE(list->logic()->mode(), MemberListLogic::Mode::pickSeveral);
        QTest::mouseClick(list->findChild<QWidget *>(u"memberListBar"_s)->findChild<QPushButton *>(u"appBarBack"_s),
                          Qt::LeftButton);
        // The back button has ended the picker without an answer, so the suspended task can now
        // finish, and no student may have been posted.
        TestEnv::await(std::move(*adding));
        QCOMPARE(f->service->countOf(LessonDetailLogic::addStatePath.mid(1)), 0);
    }

    // The hours in the question carry one decimal even when whole, so 1 is written 1.0. A
    // signed-in student with 0.0 hours taken is still asked about.
    void removingASignedInStudentAsksFirstAndGivesTheHoursBack_data()
    {
        QTest::addColumn<double>("hours");
        QTest::addColumn<QString>("shown");
        QTest::newRow("1.5 hours") << 1.5 << u"1.5"_s;
        QTest::newRow("1 hour") << 1.0 << u"1.0"_s;
        QTest::newRow("no hours") << 0.0 << u"0.0"_s;
    }
    void removingASignedInStudentAsksFirstAndGivesTheHoursBack()
    {
        QFETCH(double, hours);
        QFETCH(QString, shown);
        const QString id = finishedLesson(hours);
        open(id);
        // The yes is set beforehand, as the question comes up in the middle of the awaited call.
        AppDialog::setNextAnswerForTesting(true);
        TestEnv::await(logic->deleteStudent(state(0)));

        const auto asked = AppDialog::shownForTesting();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().title, u"提示"_s);
        QCOMPARE(asked.first().content, u"小明本节课已扣%1课时，删除后，课时将被恢复，是否继续？"_s.arg(shown));
        QCOMPARE(asked.first().confirmText, std::optional<QString>(u"删除"_s));
        const QJsonObject body = f->service->lastBody(LessonDetailLogic::deleteStatePath);
        QCOMPARE(body.value(u"state"_s), QJsonValue(true));
        QCOMPARE(body.value(u"memberId"_s), QJsonValue(u"m1"_s));
        // The request names the hours that were taken from this student, which the service then
        // returns: with 1.5 taken, the 6.0 used hours of m1 go back to 4.5.
        QCOMPARE(body.value(u"reduceHour"_s).toDouble(), hours);
        QCOMPARE(logic->memberStates()->size(), 1);
        QCOMPARE(f->lessons->memberStates(id).size(), 1);
        // The service gives the hours back by its own record.
        QCOMPARE(f->members->student(u"m1"_s)->process, 6.0 - hours);
        // One event goes out in each row, also in the one where no hours come back.
        QCOMPARE(hourEvents.size(), 1);
        QCOMPARE(hourEvents.first().first().memberId, u"m1"_s);
        QCOMPARE(f->overlay->events.last(), u"success:删除学员成功"_s);
    }

    // The used hours in the event are the entry's own less the refund, held at zero: 1.0 less 1.5
    // would be -0.5, and 0.0 is sent. The total of 20.0 is untouched by a refund.
    void theHourEventNeverGoesBelowZero()
    {
        const QString id = finishedLesson(1.5);
        open(id);
        // A copy is changed, as the controller's list is read-only here. The service still has 6.0
        // used hours for m1, so the 0.0 below can only come from the entry passed in.
        LessonMemberStateEntity entry = state(0);
        entry.process = 1.0;
        AppDialog::setNextAnswerForTesting(true);
        TestEnv::await(logic->deleteStudent(entry));
        QCOMPARE(hourEvents.size(), 1);
        QCOMPARE(hourEvents.first().first().process, 0.0);
        QCOMPARE(hourEvents.first().first().total, 20.0);
    }

    // m2 is enrolled with 1.5 hours but was absent, so nothing was taken from her and there is
    // nothing to ask about or give back. Her record stays at 1.0 used.
    void anAbsentStudentGoesWithoutQuestionOrEvent()
    {
        const QString id = finishedLesson();
        open(id);
        TestEnv::await(logic->deleteStudent(state(1)));
        QCOMPARE(AppDialog::shownForTesting().size(), 0);
        QCOMPARE(f->service->lastBody(LessonDetailLogic::deleteStatePath).value(u"state"_s), QJsonValue(false));
        QCOMPARE(logic->memberStates()->size(), 1);
        QCOMPARE(hourEvents.size(), 0);
        QCOMPARE(f->members->student(u"m2"_s)->process, 1.0);
    }

    // Two ways to end without a removal: the tutor says no to the question about m1, and the
    // service answers false for m2. The second needs no prepared dialog answer, because an absent
    // student is removed without a question.
    void cancellingTheQuestionOrARefusalChangesNothing()
    {
        const QString id = finishedLesson();
        open(id);
        AppDialog::setNextAnswerForTesting(false);
        TestEnv::await(logic->deleteStudent(state(0)));
        QCOMPARE(f->service->countOf(LessonDetailLogic::deleteStatePath), 0);

        f->service->script(LessonDetailLogic::deleteStatePath, TestService::envelope(false));
        TestEnv::await(logic->deleteStudent(state(1)));
        QCOMPARE(logic->memberStates()->size(), 2);
        // Exactly one error is expected after both attempts, which also shows that declining the
        // question raised none.
        QCOMPARE(f->overlay->errors(), QStringList{u"删除学员失败"_s});
    }

    // All rows change m2, the absent student. JSON object keys come back sorted by name, so the
    // expected lists are written in that order. An empty reason still sends a request, but it
    // carries the id alone.
    void anUpdateSendsOnlyTheChangedValues_data()
    {
        QTest::addColumn<int>("student");
        // An invalid QVariant means the argument is left out, which is different from a valid one
        // holding an empty string.
        QTest::addColumn<QVariant>("hours");
        QTest::addColumn<QVariant>("signState");
        QTest::addColumn<QVariant>("reason");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("only a reason") << 1 << QVariant() << QVariant() << QVariant(u"其他"_s)
                                       << QStringList{u"id"_s, u"reason"_s};
        QTest::newRow("an empty reason") << 1 << QVariant() << QVariant() << QVariant(u""_s) << QStringList{u"id"_s};
        QTest::newRow("hours and sign-in") << 1 << QVariant(2.0) << QVariant(true) << QVariant()
                                           << QStringList{u"id"_s, u"reduceHour"_s, u"state"_s};
    }
    void anUpdateSendsOnlyTheChangedValues()
    {
        QFETCH(int, student);
        QFETCH(QVariant, hours);
        QFETCH(QVariant, signState);
        QFETCH(QVariant, reason);
        QFETCH(QStringList, keys);
        const QString id = finishedLesson();
        open(id);
        // Copied, because the entry in the list is replaced or changed by the update and the old
        // reason is needed for comparison.
        const LessonMemberStateEntity before = state(student);
        TestEnv::await(logic->updateLessonStudent(
            before, hours.isValid() ? std::optional(hours.toDouble()) : std::nullopt,
            signState.isValid() ? std::optional(signState.toBool()) : std::nullopt,
            reason.isValid() ? std::optional(reason.toString()) : std::nullopt));

        const QJsonObject body = f->service->lastBody(LessonDetailLogic::updateStatePath);
        QCOMPARE(body.keys(), keys);
        QCOMPARE(body.value(u"id"_s).toString(), *before.id);
        // Only the row with hours and sign-in has a sign state, so its values can be written out:
        // 2.0 hours on top of the 1.0 that m2 had used make 3.0.
        if (signState.isValid()) {
            QCOMPARE(body.value(u"state"_s), QJsonValue(true));
            QVERIFY(state(student).state);
            QCOMPARE(state(student).reduceHour, std::optional<double>(2.0));
            // The service took the hours of the newly signed-in student.
            QCOMPARE(f->members->student(u"m2"_s)->process, 3.0);
            QCOMPARE(state(student).process, std::optional<double>(3.0));
        } else {
            // An empty reason leaves the stored one as it was; any other text replaces it.
            QCOMPARE(state(student).reason, reason.toString().isEmpty() ? before.reason : std::optional(reason.toString()));
        }
        // The figures go out even when only the reason changed.
        QCOMPARE(hourEvents.size(), 1);
        QCOMPARE(hourEvents.first().first().memberId, u"m2"_s);
        QCOMPARE(f->overlay->events.last(), u"toast:更新学员成功"_s);
    }

    // The reply has the last word over the local entry. The call changes only the hours of m1, yet
    // he ends up absent because the reply says state 0, given as a number and not as a boolean.
    // His used hours become the 4.5 of the reply, where adjusting 6.0 for half an hour less would
    // have made 5.5.
    void aReplyStateOfZeroMarksTheStudentAbsent()
    {
        const QString id = finishedLesson();
        open(id);
        f->service->script(LessonDetailLogic::updateStatePath,
                           TestService::envelope(QJsonObject{{u"state"_s, 0}, {u"process"_s, 4.5}}));
        TestEnv::await(logic->updateLessonStudent(state(0), 1.0, std::nullopt, std::nullopt));
        QVERIFY(!state(0).state);
        QCOMPARE(state(0).process, std::optional<double>(4.5));
    }

    // When the service reports an error, its own message is shown to the tutor, the entry stays
    // absent and no hours event goes out.
    void aFailedUpdateChangesNothing()
    {
        const QString id = finishedLesson();
        open(id);
        f->service->script(LessonDetailLogic::updateStatePath, TestService::failure(1, u"服务器错误"_s));
        TestEnv::await(logic->updateLessonStudent(state(1), std::nullopt, true, std::nullopt));
        QVERIFY(!state(1).state);
        QCOMPARE(hourEvents.size(), 0);
        QCOMPARE(f->overlay->errors(), QStringList{u"服务器错误"_s});
    }

    // The empty optional is the dialog closed without a choice; the other two rows are the answers
    // it can give here.
    void onASeriesTheScopeComesFirst_data()
    {
        QTest::addColumn<std::optional<Scope>>("scope");
        QTest::newRow("cancelled") << std::optional<Scope>();
        QTest::newRow("this occurrence") << std::optional<Scope>(Scope::current);
        QTest::newRow("the whole series") << std::optional<Scope>(Scope::series);
    }
    void onASeriesTheScopeComesFirst()
    {
        QFETCH(std::optional<Scope>, scope);
        const QString seriesId = openSeries();
        f->members->addStudent({u"m5"_s, u"小刚"_s, 0xFF8B1FA9, 10.0, 2.0});
        // The picker has an answer ready in the cancelled row too. If nothing is posted there, it
        // is the missing scope that stopped it and not a lack of students.
        StudentPicker::setNextAnswerForTesting(QList<Member>{picked(u"m5"_s, u"小刚"_s)});
        SelectUpdateScopeDialog::setNextAnswerForTesting(scope);
        TestEnv::await(logic->addStudent());

        QCOMPARE(SelectUpdateScopeDialog::shownForTesting(), QList<bool>{true});
        // Choosing one occurrence first turns it into a lesson of its own through this update
        // call, so the count tells whether that took place.
        const int materialised = f->service->countOf(u"lessonV3/update"_s);
        const int added = f->service->countOf(LessonDetailLogic::addStatePath.mid(1));
        if (!scope) {
            QCOMPARE(materialised + added, 0);
            return;
        }
        QCOMPARE(added, 1);
        const QString lessonId = f->service->lastBody(LessonDetailLogic::addStatePath.mid(1)).value(u"lessonId"_s).toString();
        // For the whole series the student goes straight to the series' id with no update call.
        // For one occurrence the update with scope 0 comes first, the student is posted to the id
        // of the lesson it made, and the controller now shows that lesson.
        if (*scope == Scope::series) {
            QCOMPARE(materialised, 0);
            QCOMPARE(lessonId, seriesId);
        } else {
            QCOMPARE(materialised, 1);
            QCOMPARE(f->service->lastBody(u"lessonV3/update"_s).value(u"scope"_s).toInt(), 0);
            QVERIFY(lessonId != seriesId);
            QCOMPARE(logic->curLesson()->id, std::optional<QString>(lessonId));
        }
        // The new lesson's own student and the added one.
        QCOMPARE(logic->memberStates()->size(), 2);
        QCOMPARE(f->overlay->events.last(), u"success:添加学员成功"_s);
    }

    // Whichever operation was asked for, it must stop when the occurrence cannot be made into its
    // own lesson. Each has its own failure message, and the path is the one on which no request
    // may arrive.
    void aFailedMaterialisationSendsNothingForTheStudent_data()
    {
        QTest::addColumn<int>("operation"); // 0 add, 1 remove, 2 update
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        QTest::newRow("add") << 0 << LessonDetailLogic::addStatePath.mid(1) << u"添加学员失败"_s;
        QTest::newRow("remove") << 1 << LessonDetailLogic::deleteStatePath << u"删除学员失败"_s;
        QTest::newRow("update") << 2 << LessonDetailLogic::updateStatePath << u"修改学员状态失败"_s;
    }
    void aFailedMaterialisationSendsNothingForTheStudent()
    {
        QFETCH(int, operation);
        QFETCH(QString, path);
        QFETCH(QString, message);
        openSeries();
        // The service does answer, but with a false result instead of a new lesson, so the failure
        // has to be read from the content of the reply.
        f->service->script(u"lessonV3/update"_s, TestService::envelope(QJsonObject{{u"result"_s, false}}));
        SelectUpdateScopeDialog::setNextAnswerForTesting(Scope::current);
        if (operation == 0) {
            StudentPicker::setNextAnswerForTesting(QList<Member>{picked(u"m5"_s, u"小刚"_s)});
            TestEnv::await(logic->addStudent());
        } else if (operation == 1) {
            TestEnv::await(logic->deleteStudent(state(0)));
        } else {
            TestEnv::await(logic->updateLessonStudent(state(0), 2.0, std::nullopt, std::nullopt));
        }
        // The update was tried once and the student's own request never followed it.
        QCOMPARE(f->service->countOf(u"lessonV3/update"_s), 1);
        QCOMPARE(f->service->countOf(path), 0);
        QCOMPARE(f->overlay->errors(), QStringList{message});
    }

    // Removing a student from one occurrence must touch the entry in the new lesson and leave the
    // series alone. The new lesson has entries with ids of their own, so the matching one is found
    // by the member id, m1.
    void onASeriesTheStudentIsTheNewLessonsOne()
    {
        openSeries();
        // No removal question on a series: the scope dialog stands for it.
        SelectUpdateScopeDialog::setNextAnswerForTesting(Scope::current);
        // Kept as a copy, since the controller's list is empty after the removal while the ids of
        // the series are still needed below.
        const LessonMemberStateEntity seriesState = state(0);
        TestEnv::await(logic->deleteStudent(seriesState));
        QCOMPARE(AppDialog::shownForTesting().size(), 0);
        const QJsonObject body = f->service->lastBody(LessonDetailLogic::deleteStatePath);
        QVERIFY(body.value(u"id"_s).toString() != *seriesState.id);
        QCOMPARE(body.value(u"memberId"_s), QJsonValue(u"m1"_s));
        QCOMPARE(logic->memberStates()->size(), 0);
        // The series still has its student; only the separate lesson lost him.
        QCOMPARE(f->lessons->memberStates(*seriesState.lessonId).size(), 1);
    }

    // An entry with member id m9 stands for a student whom the new lesson does not contain. With
    // no matching entry there is no id to delete by, so the removal reports failure and sends
    // nothing.
    void aStudentMissingFromTheNewLessonIsNotSent()
    {
        openSeries();
        LessonMemberStateEntity stranger = state(0);
        stranger.memberId = u"m9"_s;
        SelectUpdateScopeDialog::setNextAnswerForTesting(Scope::current);
        TestEnv::await(logic->deleteStudent(stranger));
        QCOMPARE(f->service->countOf(LessonDetailLogic::deleteStatePath), 0);
        QCOMPARE(f->overlay->errors(), QStringList{u"删除学员失败"_s});
    }

    // The same missing student as in the removal above, but an update ends without a message. The
    // occurrence has by then been made into its own lesson, as the count of one shows.
    void anUpdateOnASeriesStopsSilentlyWithoutTheStudent()
    {
        openSeries();
        LessonMemberStateEntity stranger = state(0);
        stranger.memberId = u"m9"_s;
        SelectUpdateScopeDialog::setNextAnswerForTesting(Scope::current);
        TestEnv::await(logic->updateLessonStudent(stranger, 2.0, std::nullopt, std::nullopt));
        QCOMPARE(f->service->countOf(u"lessonV3/update"_s), 1);
        QCOMPARE(f->service->countOf(LessonDetailLogic::updateStatePath), 0);
        QCOMPARE(f->overlay->errors(), QStringList());
    }

    // The results are measured against m2's entry: 1.5 hours, absent, no reason. Equal values send
    // nothing, and 3.0 hours are ignored when the flag for updating hours is false. An empty
    // reason is not null and so counts as a change, but the request then holds only the id.
    void theSheetsResultCallsOnlyWhatChanged_data()
    {
        QTest::addColumn<QVariantMap>("result");
        QTest::addColumn<QStringList>("keys"); // empty: nothing sent
        // Builds the map that the student sheet closes with when it is confirmed, where the
        // operation is 1.
        const auto map = [](bool should, double hours, bool sign, QVariant reason) {
            return QVariantMap{{u"operation"_s, 1}, {u"shouldUpdateDeductedHours"_s, should},
                               {u"deductedHours"_s, hours}, {u"signState"_s, sign}, {u"reason"_s, reason}};
        };
        QTest::newRow("unchanged") << map(true, 1.5, false, QVariant()) << QStringList();
        QTest::newRow("hours while billed by plan") << map(false, 3.0, false, QVariant()) << QStringList();
        QTest::newRow("hours") << map(true, 2.5, false, QVariant()) << QStringList{u"id"_s, u"reduceHour"_s};
        QTest::newRow("a reason") << map(true, 1.5, false, u"请假"_s) << QStringList{u"id"_s, u"reason"_s};
        QTest::newRow("an empty reason") << map(true, 1.5, false, u""_s) << QStringList{u"id"_s};
    }
    void theSheetsResultCallsOnlyWhatChanged()
    {
        QFETCH(QVariantMap, result);
        QFETCH(QStringList, keys);
        const QString id = finishedLesson();
        open(id);
        TestEnv::await(logic->applyStudentSheetResult(state(1), result));
        const int sent = f->service->countOf(LessonDetailLogic::updateStatePath);
        // An empty list of keys means that no request may go out at all, which is not the same as
        // a request with the id alone.
        QCOMPARE(sent, keys.isEmpty() ? 0 : 1);
        if (!keys.isEmpty())
            QCOMPARE(f->service->lastBody(LessonDetailLogic::updateStatePath).keys(), keys);
    }
};

KESTROVA_TEST_MAIN(TestLessonDetailStudents)
#include "tst_lesson_detail_students.moc"
