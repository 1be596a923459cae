// The test service's side of students' hours and plans, over real HTTP: the figures and the
// active plan the client reads, and what finishing a lesson does to them.
#include "test_registry.h"
#include "lesson_detail_fixture.h"

#include <QJsonArray>
#include <QTest>

using namespace Qt::StringLiterals;

// Lets a whole plan travel as a test-data column through QVariant. It has to stand at global
// scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(FakeMemberApi::Subscription)

namespace {
// The reply's data; undefined when the service refused.
QJsonValue post(const QString &path, const QJsonObject &body)
{
    RequestClient::PostOptions options;
    options.data = body;
    // A copy to move from, as the caller's path is const.
    QString target = path;
    try {
        // An empty result and an ApiException both end as Undefined, so a caller can tell a
        // refusal from a reply such as true. Chained reads on Undefined give an empty object, an
        // empty array or 0 instead of failing.
        return TestEnv::await(RequestClient::instance().post(std::move(target), std::move(options)))
            .value_or(QJsonValue::Undefined);
    } catch (const ApiException &) {
        return QJsonValue::Undefined;
    }
}

// Asks for the student's plan as of a lesson's start, sent as milliseconds since the epoch in
// text. An empty reply becomes an empty object; unlike in post(), an ApiException goes through to
// the test.
QJsonObject activeOn(const QString &memberId, const QDateTime &lessonStart)
{
    RequestClient::GetOptions options;
    options.queryParameters = {{u"memberId"_s, memberId},
                               {u"lessonStartTime"_s, QString::number(lessonStart.toMSecsSinceEpoch())}};
    QString path = u"memberSubscription/active"_s;
    return TestEnv::await(RequestClient::instance().get(std::move(path), std::move(options)))
        .value_or(QJsonValue::Undefined)
        .toObject();
}

// Monday 13 May 2024 to Sunday 19 May is the lesson's week.
QDate memberHoursServiceDay(int d) { return QDate(2024, 5, d); }
} // namespace

// Each test seeds students, plans and lessons directly in the fixture's fakes, then sends requests
// through RequestClient and checks the reply or the fakes' new state. Seeding has to come before
// the request that reads it.
class TestMemberHoursService : public QObject {
    Q_OBJECT
private:
    // Rebuilt by init() before each test function and each data row, so hours deducted or plans
    // added in one never reach the next.
    std::unique_ptr<LessonDetailFixture> f;

private Q_SLOTS:
    void init() { f = std::make_unique<LessonDetailFixture>(); }
    void cleanup() { f.reset(); }

    void figuresComeFromTheStudentsOwnHours()
    {
        // The last two numbers are the total and the process, the figures read back below as 10
        // and 2.5.
        f->members->addStudent({u"m1"_s, u"小明"_s, 0xFF4CAF50, 10, 2.5});
        f->members->addStudent({u"m2"_s, u"小红"_s, 0xFFD20100, 4, 4});
        const QJsonObject batch = post(u"member/getLessonStatBatch"_s,
                                       {{u"memberIds"_s, QJsonArray{u"m1"_s, u"gone"_s, u"m2"_s}}}).toObject();
        // The unknown id "gone" is left out of the reply rather than failing the batch. keys() is
        // sorted, so this says nothing about the order of the request.
        QCOMPARE(batch.keys(), (QStringList{u"m1"_s, u"m2"_s}));
        QCOMPARE(batch[u"m1"_s].toObject()[u"process"_s].toDouble(), 2.5);
        QCOMPARE(post(u"member/getLessonStat"_s, {{u"memberId"_s, u"m2"_s}}).toObject()[u"total"_s].toDouble(), 4.0);

        // The lesson's states carry the student's figures, not the ones they were added with.
        const QString lesson = f->add(FakeLessonApi::single(LessonDetailFixture::afternoon(), 60, u"钢琴"_s));
        // No hours are given here, so the 10 and 2.5 checked below can only come from the student
        // added above.
        f->lessons->addMemberState(lesson, FakeLessonApi::memberState(u"m1"_s, u"小明"_s, 0xFF4CAF50));
        const QJsonArray states = post(u"lessonState/getLessonMemberStateV3"_s, {{u"lessonId"_s, lesson}}).toArray();
        QCOMPARE(states[0].toObject()[u"total"_s].toDouble(), 10.0);
        QCOMPARE(states[0].toObject()[u"process"_s].toDouble(), 2.5);
    }

    // Rows for the test of the same name. The lesson is on Wednesday the 15th, and each row
    // changes a weekly plan valid from the 1st to the 31st to move one condition at a time.
    void theActivePlanIsThatOfTheLessonsDay_data()
    {
        QTest::addColumn<FakeMemberApi::Subscription>("plan");
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("used");
        QTest::addColumn<bool>("limitReached");
        QTest::addColumn<bool>("paused");

        FakeMemberApi::Subscription weekly;
        weekly.memberId = u"m1"_s;
        weekly.startDate = memberHoursServiceDay(1);
        weekly.endDate = memberHoursServiceDay(31);
        // With this type, uses are counted within the lesson's week; the last row's type 0 counts
        // them all.
        weekly.limitType = 2;
        weekly.limitCount = 2;
        // Only the 13th falls in the week, so 1 of 2 is used and the limit isn't reached.
        weekly.uses = {memberHoursServiceDay(12), memberHoursServiceDay(13)}; // Sunday before the week, Monday of it
        QTest::newRow("one use this week") << weekly << true << 1 << 1 << false << false;
        // The 19th is after the lesson but still in its week: the 13th and the 19th make 2, which
        // equals limitCount. The plan stays active all the same; a reached limit is reported apart
        // from active.
        weekly.uses.append(memberHoursServiceDay(19));
        QTest::newRow("limit reached on Sunday") << weekly << true << 1 << 2 << true << false;
        // Copied after the second use was added, so the uses are cleared to get 0. The pause lasts
        // past the lesson, to the 20th, and turns active off while state stays 1.
        FakeMemberApi::Subscription paused = weekly;
        paused.uses.clear();
        paused.paused = true;
        paused.resumeDate = memberHoursServiceDay(20);
        QTest::newRow("paused") << paused << false << 1 << 0 << false << true;
        FakeMemberApi::Subscription later = weekly;
        // One day after the lesson, hence state 3. The week's uses are still counted, so used is 2
        // and the limit reads as reached even on an inactive plan.
        later.startDate = memberHoursServiceDay(16);
        QTest::newRow("starts the next day") << later << false << 3 << 2 << true << false;
        FakeMemberApi::Subscription ended = weekly;
        // The last valid day is the 14th, one before the lesson, hence state 4.
        ended.endDate = memberHoursServiceDay(14);
        QTest::newRow("ended the day before") << ended << false << 4 << 2 << true << false;
        FakeMemberApi::Subscription off = weekly;
        off.status = 0;
        // Without a limit the 12th counts too, giving 3 uses, and limitReached stays false
        // although limitCount is still 2.
        off.limitType = 0;
        QTest::newRow("switched off, no limit") << off << false << 0 << 3 << false << false;
    }
    void theActivePlanIsThatOfTheLessonsDay()
    {
        QFETCH(FakeMemberApi::Subscription, plan);
        const qint64 id = f->members->addSubscription(plan);
        const QJsonObject reply = activeOn(u"m1"_s, LessonDetailFixture::afternoon());
        // Checked for every row: an inactive plan is still returned with its id, and only the
        // flags tell that it doesn't apply.
        QCOMPARE(reply[u"subscriptionId"_s].toInteger(), id);
        QTEST(reply[u"active"_s].toBool(), "active");
        QTEST(reply[u"state"_s].toInt(), "state");
        QTEST(reply[u"usedCount"_s].toInt(), "used");
        QTEST(reply[u"limitReached"_s].toBool(), "limitReached");
        QTEST(reply[u"paused"_s].toBool(), "paused");
        QCOMPARE(reply[u"startDate"_s].toString(), plan.startDate.toString(u"yyyy-MM-dd"_s));
    }

    void aStudentWithoutPlanHasNone()
    {
        RequestClient::GetOptions options;
        // Sent by hand, without a lesson time, because activeOn() would turn both a missing reply
        // and a null one into an empty object.
        options.queryParameters = {{u"memberId"_s, u"m9"_s}};
        QString path = u"memberSubscription/active"_s;
        const auto reply = TestEnv::await(RequestClient::instance().get(std::move(path), std::move(options)));
        QVERIFY(!reply || reply->isNull());
    }

    // Three ways through one finish request: a is signed in and pays in hours, b is signed in and
    // uses a plan, c is absent. The lesson, its member states and the plan must exist first, as
    // the request refers to them by id.
    void finishingDeductsSignedInHoursAndUsesAPlanOnce()
    {
        f->members->addStudent({u"a"_s, u"小明"_s, 0xFF4CAF50, 10, 5});
        f->members->addStudent({u"b"_s, u"小红"_s, 0xFFD20100, 10, 1});
        f->members->addStudent({u"c"_s, u"小刚"_s, 0xFF3D4FB5, 10, 2});
        FakeMemberApi::Subscription plan;
        plan.memberId = u"b"_s;
        plan.startDate = memberHoursServiceDay(1);
        plan.endDate = memberHoursServiceDay(31);
        const qint64 planId = f->members->addSubscription(plan);
        const QString lesson = f->add(FakeLessonApi::single(LessonDetailFixture::afternoon(), 60, u"钢琴"_s));
        const QString a = f->lessons->addMemberState(lesson, FakeLessonApi::memberState(u"a"_s, u"小明"_s, 0));
        const QString b = f->lessons->addMemberState(lesson, FakeLessonApi::memberState(u"b"_s, u"小红"_s, 0));
        const QString c = f->lessons->addMemberState(lesson, FakeLessonApi::memberState(u"c"_s, u"小刚"_s, 0));
        // Builds one entry of the list. A reason is sent only for state 0, and the plan id goes as
        // text, or null when hours are billed.
        auto item = [](const QString &id, int state, double hours, int billing, const QJsonValue &plan) {
            // A stale process: the service must not take it.
            return QJsonObject{{u"id"_s, id}, {u"state"_s, state}, {u"reason"_s, state ? QJsonValue() : u"请假"_s},
                               {u"reduceHour"_s, hours}, {u"process"_s, 0}, {u"billingType"_s, billing},
                               {u"subscriptionId"_s, plan}};
        };
        const QJsonObject body{{u"lessonId"_s, lesson},
                               {u"lessonMemberList"_s,
                                QJsonArray{item(a, 1, 1.5, 0, QJsonValue()),
                                           item(b, 1, 0, 1, QString::number(planId)),
                                           item(c, 0, 1, 0, QJsonValue())}}};
        QCOMPARE(post(u"/lessonV3/finish"_s, body), QJsonValue(true));
        // 5 + 1.5 hours. The 0 sent as process would have given 1.5.
        QCOMPARE(f->members->student(u"a"_s)->process, 6.5);
        QCOMPARE(f->members->student(u"b"_s)->process, 1.0);
        // c's entry asks for 1 hour, but state 0 means not signed in, so nothing is added to the
        // 2.
        QCOMPARE(f->members->student(u"c"_s)->process, 2.0);
        // One use, dated with the lesson's day.
        QCOMPARE(f->members->subscription(planId)->uses, QList<QDate>{memberHoursServiceDay(15)});
        QCOMPARE(f->lessons->lesson(lesson)->value(u"states"_s).toInt(), 1);
        // In the order they were added: a is 0, b is 1, c is 2.
        const QList<QJsonObject> states = f->lessons->memberStates(lesson);
        QCOMPARE(states[2][u"state"_s].toBool(), false);
        QCOMPARE(states[2][u"reason"_s].toString(), u"请假"_s);
        QCOMPARE(states[1][u"subscriptionId"_s].toString(), QString::number(planId));

        // A second post is refused and changes nothing.
        QVERIFY(post(u"/lessonV3/finish"_s, body).isUndefined());
        // Applied twice, the 1.5 hours would have made it 8.
        QCOMPARE(f->members->student(u"a"_s)->process, 6.5);
    }

    // The member list is optional: the lesson still ends up finished, while its student keeps the
    // 5 hours, since no entry says who was signed in or what to deduct.
    void finishingWithoutAListDeductsNothing()
    {
        f->members->addStudent({u"a"_s, u"小明"_s, 0xFF4CAF50, 10, 5});
        const QString lesson = f->add(FakeLessonApi::single(LessonDetailFixture::afternoon(), 60, u"钢琴"_s));
        f->lessons->addMemberState(lesson, FakeLessonApi::memberState(u"a"_s, u"小明"_s, 0));
        QCOMPARE(post(u"/lessonV3/finish"_s, {{u"lessonId"_s, lesson}}), QJsonValue(true));
        QCOMPARE(f->members->student(u"a"_s)->process, 5.0);
        QCOMPARE(f->lessons->lesson(lesson)->value(u"states"_s).toInt(), 1);
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestMemberHoursService)
#include "tst_member_hours_service.moc"
