// The finish page's controller over the loopback service: the figures and plans it loads,
// the billing it proposes, the insufficient-hours guard, the finish request and what it
// writes back to the lesson detail's records.
#include "test_registry.h"
#include "bus_recorder.h"
#include "core/app/lesson_prefs.h"
#include "core/bean/member/active_subscription.h"
#include "core/bean/member/member_hour_update.h"
#include "core/eventbus/event_names.h"
#include "lesson_detail_fixture.h"
#include "ui/lesson/finish_lesson/finish_lesson_logic.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;


namespace {
// Builds the record the lesson detail would hand over. State, billing type, subscription and
// reason are left unset, so whatever the tests later find there was filled in by the controller.
// The member id is optional so that a student without one can be built.
LessonMemberStateEntity finishLessonLogicRecord(const QString &stateId, const std::optional<QString> &memberId,
                               const QString &name, double total, double process, double reduceHour)
{
    LessonMemberStateEntity student;
    student.id = stateId;
    student.memberId = memberId;
    student.name = name;
    student.total = total;
    student.process = process;
    student.reduceHour = reduceHour;
    // The colour travels as decimal text, here "4283215696", not as hex.
    student.color = QString::number(0xFF4CAF50u);
    return student;
}

// A day of May 2024, the month the test plans cover. Days outside 1 to 31 give an invalid QDate.
QDate finishLessonLogicDay(int d) { return QDate(2024, 5, d); }
} // namespace

// Qt Test runs init() before and cleanup() after each test function and each data row, so no
// controller, lesson or recorded event carries over. A test first puts students and plans on the
// fake, then calls open(), which loads the controller from them; adding them after open() would be
// too late for the figures and billing proposals.
class TestFinishLessonLogic : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<LessonDetailFixture> f;
    std::unique_ptr<FinishLessonLogic> logic;
    // The list the controller is given, shared through its pointer. Reading it here shows what the
    // controller wrote back to the detail, as opposed to the edits it holds in students().
    SharedMemberStates own;
    QString lessonId;
    // One inner list per hours event received, so the outer size counts events and the inner size
    // counts the students reported.
    QList<QList<MemberHourUpdate>> hourEvents;
    // Optional so that listening can start in init() and end in cleanup(), while the object itself
    // lives as long as the test class.
    std::optional<BusRecorder<QList<MemberHourUpdate>>> hourRecorder;

    // A lesson on the fake with these students' states, their hours on the fake, and the
    // controller opened on them.
    void open(const QList<LessonMemberStateEntity> &students, bool isFinish = false,
              const QString &id = u"use-the-lesson"_s)
    {
        lessonId = f->add(FakeLessonApi::single(LessonDetailFixture::afternoon(), 60, u"钢琴"_s));
        own = std::make_shared<QList<LessonMemberStateEntity>>();
        for (LessonMemberStateEntity student : students) {
            // A record without a member id or name goes to the fake with an empty string in its
            // place.
            QJsonObject state = FakeLessonApi::memberState(student.memberId.value_or(QString()),
                                                           student.name.value_or(QString()), 0);
            // Replaces the id in the generated state, so the fake's record and the one given to
            // the controller name the same state.
            state.insert(u"id"_s, student.id.value_or(QString()));
            f->lessons->addMemberState(lessonId, state);
            own->append(student);
        }
        logic = std::make_unique<FinishLessonLogic>();
        // The variant carries the shared pointer, not a copy of the list; the write-back checks on
        // own depend on that.
        QVariantMap arguments{{u"lessonMemberStateEntities"_s, QVariant::fromValue(own)},
                              {u"isFinish"_s, isFinish},
                              {u"lessonStartTime"_s, LessonDetailFixture::afternoon().toMSecsSinceEpoch()}};
        // The default text is a marker for the lesson just created, whose id isn't known until
        // this call. Another value, even an empty one, is passed on as it is.
        arguments.insert(u"lessonId"_s, id == u"use-the-lesson"_s ? lessonId : id);
        // Waits for loading to end, so a test may read the students and the request counts as soon
        // as open() returns.
        TestEnv::await(logic->initData(arguments));
    }
    // The id doubles as the name. The hours remaining are total minus process, so 12 and 2 leave
    // 10.
    void addStudent(const QString &id, double total, double process)
    {
        f->members->addStudent({id, id, 0xFF4CAF50, total, process});
    }
    // Adds a plan running from 1 to 31 May and returns its id, which the controller and the
    // requests carry as text. A limit of 0 means no limit; with a limit, used entries on 14 May
    // count towards it, so limit 2 with used 2 is a plan that has reached its limit.
    qint64 addPlan(const QString &memberId, int limit = 0, int used = 0, bool paused = false)
    {
        FakeMemberApi::Subscription plan;
        plan.memberId = memberId;
        plan.startDate = finishLessonLogicDay(1);
        plan.endDate = finishLessonLogicDay(31);
        plan.limitType = limit ? 2 : 0;
        plan.limitCount = limit;
        for (int i = 0; i < used; ++i)
            plan.uses.append(finishLessonLogicDay(14));
        plan.paused = paused;
        return f->members->addSubscription(plan);
    }
    // The student entries of the latest finish request. With no request posted it gives an empty
    // array, so a size check fails cleanly instead of reading from an empty list.
    QJsonArray sentItems() const
    {
        const QList<TestService::Request> posts = f->service->requestsTo(u"lessonV3/finish"_s);
        return posts.isEmpty() ? QJsonArray() : posts.last().json().toObject()[u"lessonMemberList"_s].toArray();
    }
    // Waits for the setting to be stored, so the finish that follows can't run against the old
    // value.
    void allowShortHours(bool allow) { TestEnv::await(f->storage->setBool(LessonPrefs::allowFinishWhenInsufficientHours, allow)); }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<LessonDetailFixture>();
        hourEvents.clear();
        hourRecorder.emplace(Events::lessonMemberHoursUpdated, hourEvents);
    }
    // Takes things down in the reverse order of their making: the recorder stops first, then the
    // controller goes while the service and storage in the fixture still exist.
    void cleanup()
    {
        hourRecorder.reset();
        logic.reset();
        f.reset();
    }

    // Four students cover the cases of loading for editing: a has no plan, b has a plan with one
    // use left (2 allowed, 1 used), c has a plan that is used up (2 of 2), and the last has no
    // member id and so can't be looked up.
    void editModeSignsEveryoneInRefreshesFiguresAndProposesBilling()
    {
        addStudent(u"a"_s, 12, 2);
        addStudent(u"b"_s, 8, 1);
        addStudent(u"c"_s, 6, 0);
        const qint64 planB = addPlan(u"b"_s, 2, 1);
        addPlan(u"c"_s, 2, 2);
        // Brings its own figures, 3 and 1, which must survive the refresh.
        LessonMemberStateEntity withoutId = finishLessonLogicRecord(u"s4"_s, std::nullopt, u"无号"_s, 3, 1, 1);
        LessonMemberStateEntity byPlanBefore = finishLessonLogicRecord(u"s3"_s, u"c"_s, u"c"_s, 0, 0, 1);
        // The record arrives already billed by plan, so the proposal has to overturn an earlier
        // choice, not just fill a gap.
        byPlanBefore.billingType = 1;
        open({finishLessonLogicRecord(u"s1"_s, u"a"_s, u"a"_s, 0, 0, 1), finishLessonLogicRecord(u"s2"_s, u"b"_s, u"b"_s, 0, 0, 1), byPlanBefore,
              withoutId});

        const QList<LessonMemberStateEntity> &students = logic->students();
        // The records came in not signed in; opening for editing signs them in, including the one
        // without an id.
        for (const LessonMemberStateEntity &student : students)
            QVERIFY(student.state);
        // The record said 0 and 0; the 12 and 2 come from the service.
        QCOMPARE(students[0].total.value_or(-1), 12.0);
        QCOMPARE(students[0].process.value_or(-1), 2.0);
        QCOMPARE(students[3].total.value_or(-1), 3.0); // no figures asked for it
        // Passes for an unset type as well as for 0, since both mean lesson hours.
        QCOMPARE(students[0].billingType.value_or(0), 0);
        QCOMPARE(students[1].billingType.value_or(-1), 1);
        QCOMPARE(students[1].subscriptionId.value_or(QString()), QString::number(planB));
        // A plan at its limit is proposed as lesson hours.
        QCOMPARE(students[2].billingType.value_or(-1), 0);
        QVERIFY(students[2].activeSubscription && students[2].activeSubscription->limitReached);

        // The figures are fetched in one request for the whole class, and the student without an
        // id is left out of it.
        QCOMPARE(f->service->countOf(FinishLessonLogic::statBatchPath), 1);
        QCOMPARE(f->service->requestsTo(FinishLessonLogic::statBatchPath).first().json().toObject()[u"memberIds"_s],
                 QJsonValue(QJsonArray{u"a"_s, u"b"_s, u"c"_s}));
        // Plans are asked for student by student, one request for each of the three ids, with the
        // lesson's start in milliseconds.
        const QList<TestService::Request> plans = f->service->requestsTo(FinishLessonLogic::activeSubscriptionPath);
        QCOMPARE(plans.size(), 3);
        QCOMPARE(plans.first().query.queryItemValue(u"lessonStartTime"_s),
                 QString::number(LessonDetailFixture::afternoon().toMSecsSinceEpoch()));
        // The detail's own records got the refreshed figures, not the edits.
        QCOMPARE((*own)[0].total.value_or(-1), 12.0);
        // Student b is proposed for plan billing in the controller, but that stays in its own copy
        // until a finish succeeds.
        QVERIFY(!(*own)[1].billingType);
        QCOMPARE((*own)[0].state, false);
    }

    // Follows one student of each kind through a finish: a pays 1.5 hours, b is covered by a plan
    // without a limit, c is absent. The same outcome is then checked in the request, on the
    // service, in the hours event, in the closing result and in the detail's own records.
    void aFinishPostsEveryStudentDeductsOnTheServerAndWritesBack()
    {
        addStudent(u"a"_s, 10, 5);
        addStudent(u"b"_s, 10, 1);
        addStudent(u"c"_s, 10, 2);
        const qint64 planB = addPlan(u"b"_s);
        open({finishLessonLogicRecord(u"s1"_s, u"a"_s, u"小明"_s, 0, 0, 1), finishLessonLogicRecord(u"s2"_s, u"b"_s, u"小红"_s, 0, 0, 1),
              finishLessonLogicRecord(u"s3"_s, u"c"_s, u"小刚"_s, 0, 0, 1)});
        logic->setReduceHour(0, 1.5);
        // Signing a student out also gives the default reason, without a call to setReason().
        logic->onChangeItemValue(2, false);
        QCOMPARE(logic->students()[2].reason.value_or(QString()), u"请假"_s);
        // The spy must exist before the finish, which emits the signal while it is awaited.
        QSignalSpy closes(logic.get(), &FinishLessonLogic::closeRequested);
        TestEnv::await(logic->finishSchedule());

        const QJsonArray items = sentItems();
        QCOMPARE(items.size(), 3);
        const QJsonObject a = items[0].toObject();
        // QJsonObject::keys() returns sorted keys, so this pins the exact set of fields: an added
        // or a dropped one fails.
        QCOMPARE(a.keys(), (QStringList{u"billingType"_s, u"id"_s, u"memberId"_s, u"process"_s, u"reason"_s,
                                        u"reduceHour"_s, u"state"_s, u"subscriptionId"_s}));
        QCOMPARE(a[u"state"_s], QJsonValue(1));
        QCOMPARE(a[u"reduceHour"_s].toDouble(), 1.5);
        // The process sent is the figure before the deduction. The service adds the 1.5 itself;
        // sending 6.5 would count the hours twice.
        QCOMPARE(a[u"process"_s].toDouble(), 5.0);
        // Checks for a null that is present; a missing key would read as undefined and fail.
        QVERIFY(a[u"subscriptionId"_s].isNull());
        const QJsonObject b = items[1].toObject();
        // The record asked for 1 hour, but the plan pays, so 0 is sent.
        QCOMPARE(b[u"reduceHour"_s].toDouble(), 0.0);
        QCOMPARE(b[u"billingType"_s], QJsonValue(1));
        QCOMPARE(b[u"subscriptionId"_s], QJsonValue(QString::number(planB)));
        QCOMPARE(items[2].toObject()[u"state"_s], QJsonValue(0));
        QCOMPARE(items[2].toObject()[u"reason"_s], QJsonValue(u"请假"_s));

        // 5 used plus 1.5 taken gives 6.5. The plan student and the absent one stay at 1 and 2.
        QCOMPARE(f->members->student(u"a"_s)->process, 6.5);
        QCOMPARE(f->members->student(u"b"_s)->process, 1.0);
        QCOMPARE(f->members->student(u"c"_s)->process, 2.0);
        // What the plan student pays with is one use of the plan.
        QCOMPARE(f->members->subscription(planB)->uses.size(), 1);

        // One event covers the whole class, including the students whose hours did not change.
        QCOMPARE(hourEvents.size(), 1);
        QCOMPARE(hourEvents[0].size(), 3);
        QCOMPARE(hourEvents[0][0].process, 6.5);
        QCOMPARE(hourEvents[0][1].process, 1.0);
        QCOMPARE(hourEvents[0][2].process, 2.0);
        QCOMPARE(closes.size(), 1);
        const auto result = closes[0][0].value<QList<LessonMemberStateEntity>>();
        QCOMPARE(result.size(), 3);
        // The detail's own records now hold the final values.
        QCOMPARE((*own)[0].process.value_or(-1), 6.5);
        QCOMPARE((*own)[0].reduceHour.value_or(-1), 1.5);
        QCOMPARE((*own)[0].state, true);
        QCOMPARE((*own)[1].billingType.value_or(-1), 1);
        QCOMPARE((*own)[2].state, false);
        QCOMPARE((*own)[2].reason.value_or(QString()), u"请假"_s);
        QCOMPARE(result[0].process.value_or(-1), 6.5);
    }

    // Each row lists pairs of hours remaining and hours to take. In "two short", s0 has 1 for 2,
    // s1 has 5 for 1 and s2 has 0 for 0.5, so s0 and s2 are named.
    void theInsufficientHoursGuard_data()
    {
        QTest::addColumn<bool>("allow");
        QTest::addColumn<QList<double>>("remainingAndReduce"); // pairs
        QTest::addColumn<QString>("blockedNames");
        QTest::newRow("exactly enough") << false << QList<double>{2, 2} << QString();
        // In doubles 10 - 2.1 is 7.9, and 10 - 7.9 is 2.0999999999999996, a hair under 2.1. A
        // plain comparison would block this student, so the guard has to tolerate rounding.
        QTest::newRow("exactly enough, inexactly") << false << QList<double>{2.1, 2.1} << QString();
        QTest::newRow("half short") << false << QList<double>{2, 2.5} << u"s0"_s;
        QTest::newRow("two short") << false << QList<double>{1, 2, 5, 1, 0, 0.5} << u"s0、s2"_s;
        QTest::newRow("allowed") << true << QList<double>{0, 3} << QString();
    }
    void theInsufficientHoursGuard()
    {
        QFETCH(bool, allow);
        QFETCH(QList<double>, remainingAndReduce);
        QFETCH(QString, blockedNames);
        allowShortHours(allow);
        QList<LessonMemberStateEntity> students;
        // Steps by two and stops before an incomplete pair; i / 2 numbers the students s0, s1 and
        // so on.
        for (int i = 0; i + 1 < remainingAndReduce.size(); i += 2) {
            const QString id = u"s"_s + QString::number(i / 2);
            // The total is fixed at 10 and the process is worked back from the hours wanted, so 2
            // remaining is stored as 10 and 8.
            addStudent(id, 10, 10 - remainingAndReduce[i]);
            students.append(finishLessonLogicRecord(id, id, id, 0, 0, remainingAndReduce[i + 1]));
        }
        open(students);
        TestEnv::await(logic->finishSchedule());
        if (blockedNames.isEmpty()) {
            QCOMPARE(f->service->countOf(u"lessonV3/finish"_s), 1);
        } else {
            // The guard acts before the request, so nothing has been deducted when it blocks.
            QCOMPARE(f->service->countOf(u"lessonV3/finish"_s), 0);
            // The short students are gathered into one message, their names joined by "、", instead
            // of stopping at the first.
            QCOMPARE(f->overlay->errors(),
                     QStringList{blockedNames + u" 课时不足，无法完成课程\n请先续费或在设置中开启「课时不足时允许完成课程」"_s});
        }
    }

    // Both students have 0 hours left against 3 to take. Neither counts as short, because a is
    // marked absent and b is paid for by a plan, even though the setting forbids short hours.
    void planAndAbsentStudentsNeverBlock()
    {
        allowShortHours(false);
        addStudent(u"a"_s, 1, 1);
        addStudent(u"b"_s, 1, 1);
        addPlan(u"b"_s);
        open({finishLessonLogicRecord(u"sa"_s, u"a"_s, u"a"_s, 0, 0, 3), finishLessonLogicRecord(u"sb"_s, u"b"_s, u"b"_s, 0, 0, 3)});
        QCOMPARE(logic->students()[1].billingType.value_or(-1), 1);
        logic->onChangeItemValue(0, false);
        TestEnv::await(logic->finishSchedule());
        QCOMPARE(f->service->countOf(u"lessonV3/finish"_s), 1);
        QVERIFY(f->overlay->errors().isEmpty());
    }

    // An envelope holding false and one holding null both count as failure and give the general
    // toast; a refusal with a message shows that message as an error.
    void aRefusedOrUnansweredFinishKeepsTheEdits_data()
    {
        QTest::addColumn<TestService::Reply>("reply");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("false") << TestService::envelope(false) << QStringList{u"toast:操作失败，请稍后再试"_s};
        QTest::newRow("no data") << TestService::envelope(QJsonValue()) << QStringList{u"toast:操作失败，请稍后再试"_s};
        QTest::newRow("refused") << TestService::failure(1, u"服务器错误"_s) << QStringList{u"error:服务器错误"_s};
    }
    void aRefusedOrUnansweredFinishKeepsTheEdits()
    {
        QFETCH(TestService::Reply, reply);
        QFETCH(QStringList, shown);
        addStudent(u"a"_s, 10, 5);
        open({finishLessonLogicRecord(u"s1"_s, u"a"_s, u"a"_s, 0, 0, 1)});
        logic->setReduceHour(0, 2);
        f->service->script(u"lessonV3/finish"_s, reply);
        QSignalSpy closes(logic.get(), &FinishLessonLogic::closeRequested);
        // Drops what loading showed, so the comparison below sees the messages of the finish
        // alone.
        f->overlay->events.clear();
        TestEnv::await(logic->finishSchedule());
        QStringList messages = f->overlay->events;
        // The loading indicator and its dismissal come with any request and say nothing about the
        // outcome.
        messages.removeIf([](const QString &e) { return e.startsWith(u"loading:"_s) || e == u"dismiss"_s; });
        QCOMPARE(messages, shown);
        QCOMPARE(closes.size(), 0);
        QVERIFY(hourEvents.isEmpty());
        // The edit of 2 hours is kept for another try, the process is still 5, and the detail's
        // record keeps its original 1, because write-back waits for success.
        QCOMPARE(logic->students()[0].reduceHour.value_or(-1), 2.0);
        QCOMPARE(logic->students()[0].process.value_or(-1), 5.0);
        QCOMPARE((*own)[0].reduceHour.value_or(-1), 1.0);
    }

    void anEmptyLessonIdClosesAtOnce()
    {
        addStudent(u"a"_s, 10, 5);
        logic = std::make_unique<FinishLessonLogic>();
        // Built by hand instead of through open(), because the close comes during initData() and
        // the spy has to be listening by then.
        QSignalSpy closes(logic.get(), &FinishLessonLogic::closeRequested);
        TestEnv::await(logic->initData({{u"lessonMemberStateEntities"_s,
                                         QVariant::fromValue(QList<LessonMemberStateEntity>{
                                             finishLessonLogicRecord(u"s1"_s, u"a"_s, u"a"_s, 0, 0, 1)})}}));
        QCOMPARE(closes.size(), 1);
        // An invalid variant tells the opener that nothing was finished, unlike the list of
        // records a finish gives.
        QVERIFY(!closes[0][0].isValid());
        QCOMPARE(f->overlay->events, QStringList{u"toast:参数错误"_s});
        QCOMPARE(f->service->countOf(FinishLessonLogic::statBatchPath), 0);
    }

    // For a finished lesson the figures are refreshed (process 5 becomes 6), but the sign-in state
    // is left as recorded, plans aren't asked for, and finishSchedule() sends nothing.
    void viewModeOnlyRefreshesFigures()
    {
        addStudent(u"a"_s, 10, 6);
        addPlan(u"a"_s);
        LessonMemberStateEntity finished = finishLessonLogicRecord(u"s1"_s, u"a"_s, u"a"_s, 10, 5, 1);
        finished.billingType = 1;
        open({finished}, /*isFinish=*/true);
        QCOMPARE(logic->students()[0].state, false);
        QCOMPARE(logic->students()[0].process.value_or(-1), 6.0);
        QCOMPARE(f->service->countOf(FinishLessonLogic::activeSubscriptionPath), 0);
        TestEnv::await(logic->finishSchedule());
        QCOMPARE(f->service->countOf(u"lessonV3/finish"_s), 0);
    }

    // With no ids to ask about, neither lookup is sent. The finish still publishes its hours
    // event, with an empty list, so listeners must accept one.
    void studentsWithoutIdsAskNothingAndReportNothing()
    {
        open({finishLessonLogicRecord(u"s1"_s, std::nullopt, u"a"_s, 5, 1, 1)});
        QCOMPARE(f->service->countOf(FinishLessonLogic::statBatchPath), 0);
        QCOMPARE(f->service->countOf(FinishLessonLogic::activeSubscriptionPath), 0);
        TestEnv::await(logic->finishSchedule());
        QCOMPARE(hourEvents.size(), 1);
        QVERIFY(hourEvents[0].isEmpty());
    }

    void switchingToAPlanThatCannotPay_data()
    {
        QTest::addColumn<int>("plan"); // 0 none, 1 paused, 2 at its limit
        QTest::addColumn<QString>("message");
        QTest::newRow("none") << 0 << u"toast:该学员无有效订阅"_s;
        QTest::newRow("paused") << 1 << u"toast:该学员订阅停卡中，请使用课时"_s;
        QTest::newRow("limit") << 2 << u"toast:订阅次数已达上限，请使用课时"_s;
    }
    void switchingToAPlanThatCannotPay()
    {
        QFETCH(int, plan);
        QFETCH(QString, message);
        addStudent(u"a"_s, 10, 0);
        if (plan == 1)
            addPlan(u"a"_s, 0, 0, /*paused=*/true);
        else if (plan == 2)
            addPlan(u"a"_s, 1, 1);
        open({finishLessonLogicRecord(u"s1"_s, u"a"_s, u"a"_s, 0, 0, 1)});
        // Clears the events of loading, so the exact comparison below holds the answer to the
        // switch alone.
        f->overlay->events.clear();
        logic->switchBilling(0, 1);
        QCOMPARE(f->overlay->events, QStringList{message});
        // The refused switch leaves the student on lesson hours.
        QCOMPARE(logic->students()[0].billingType.value_or(0), 0);
    }

    // Both records belong to the same member but are separate states, so each is signed in and out
    // on its own.
    void signingInAgainClearsTheReason()
    {
        addStudent(u"a"_s, 10, 0);
        open({finishLessonLogicRecord(u"s1"_s, u"a"_s, u"a"_s, 0, 0, 1), finishLessonLogicRecord(u"s2"_s, u"a"_s, u"b"_s, 0, 0, 1)});
        logic->onChangeItemValue(0, false);
        // Overwrites the default reason, so the next step clears a reason chosen by hand.
        logic->setReason(0, u"旷课"_s);
        logic->onChangeItemValue(0, true);
        QVERIFY(!logic->students()[0].reason);
        logic->onChangeItemValue(1, false);
        // Signing in everyone must clear reasons just as signing in a single student does.
        logic->markAllSigned();
        QVERIFY(logic->students()[1].state);
        QVERIFY(!logic->students()[1].reason);
        QCOMPARE(logic->signedInCount(), 2);
    }
};

KESTROVA_TEST_MAIN(TestFinishLessonLogic)
#include "tst_finish_lesson_logic.moc"
