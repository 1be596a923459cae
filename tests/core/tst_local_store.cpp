// The local service's store at a grown practice: a start reads back what was stored and writes
// nothing; a change writes, and builds and compares, only the records it changed.
#include "test_registry.h"
#include "local_store.h"
#include "log_checkpoints.h"
#include "practice_in_process.h"

#include "core/app/clock.h"
#include "core/util/recurrence_expander.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct Grown {
    // Lessons still to finish, a student each ("5000"): "lessonId stateId".
    QStringList unfinished;
    qint64 planId = 0;
    // A weekly series of "5000" and "5002" from eight weeks ago, with a changed occurrence two
    // weeks ago (finished, "5000" signed in) and one in two weeks ("5002").
    QString seriesId;
    QDateTime seriesStart;
};

// Students "5000".., finished lessons with a student each (signed in or not, some by half
// hours), payments, a plan already used, leads, and a few lessons left to finish.
Grown grow(LocalPractice &practice, int students, int lessons)
{
    Grown grown;
    const QDateTime now = QDateTime::currentDateTime();
    const LocalStore::Saved saved = practice.change([&](const LocalStore::Fakes &fakes) {
        for (int i = 0; i < students; ++i)
            fakes.members.addStudent({QString::number(5000 + i), u"学员%1"_s.arg(i), QRgb(0xFF3B82F6 + i), 40, i % 7 * 0.5});
        FakeMemberApi::Subscription plan;
        plan.memberId = u"5000"_s;
        plan.startDate = now.date().addMonths(-1);
        plan.endDate = now.date().addMonths(1);
        plan.price = 1200.5;
        plan.uses = {now.date().addDays(-3)};
        grown.planId = fakes.members.addSubscription(plan);
        const QString schedule = fakes.lessons.defaultScheduleId();
        const auto addLesson = [&](int index, bool done, int student) -> QString {
            QJsonObject lesson = FakeLessonApi::single(now.addDays(-1 - index % 300).addSecs(3600 * (7 + index % 13)), 60,
                                                       u"钢琴课 %1"_s.arg(student));
            lesson.insert(u"states"_s, done ? 1 : 0);
            lesson.insert(u"lessonHour"_s, index % 2 ? 1.5 : 1.0);
            const QString id = fakes.lessons.addLesson(schedule, lesson);
            const QString stateId = fakes.lessons.addMemberState(
                id, FakeLessonApi::memberState(QString::number(5000 + student), u"学员%1"_s.arg(student), 0xFF3B82F6,
                                               done && index % 3 != 0, index % 2 ? 1.5 : 1.0));
            return id + u' ' + stateId;
        };
        for (int i = 0; i < lessons; ++i)
            addLesson(i, true, i % students);
        for (int i = 0; i < 3; ++i)
            grown.unfinished << addLesson(i, false, 0);
        grown.seriesStart = QDateTime(now.date().addDays(-56), QTime(18, 0));
        grown.seriesId = fakes.lessons.addLesson(schedule, FakeLessonApi::series(grown.seriesStart, 60, u"FREQ=WEEKLY"_s, u"合奏课"_s));
        for (const int student : {0, 2})
            fakes.lessons.addMemberState(grown.seriesId, FakeLessonApi::memberState(QString::number(5000 + student),
                                                                                    u"学员%1"_s.arg(student), 0xFF3B82F6));
        QJsonObject past = FakeLessonApi::changedOccurrence(grown.seriesId, grown.seriesStart.addDays(42), 60, u"合奏课"_s);
        past.insert(u"states"_s, 1);
        fakes.lessons.exclude(grown.seriesId, grown.seriesStart.addDays(42));
        fakes.lessons.addMemberState(fakes.lessons.addLesson(schedule, past),
                                     FakeLessonApi::memberState(u"5000"_s, u"学员0"_s, 0xFF3B82F6, true));
        fakes.lessons.exclude(grown.seriesId, grown.seriesStart.addDays(70));
        fakes.lessons.addMemberState(
            fakes.lessons.addLesson(schedule, FakeLessonApi::changedOccurrence(grown.seriesId, grown.seriesStart.addDays(70).addSecs(3600),
                                                                               60, u"合奏课"_s)),
            FakeLessonApi::memberState(u"5002"_s, u"学员2"_s, 0xFF3B82F6));
        for (int i = 0; i < lessons / 4; ++i)
            fakes.members.addPayment({0, QString::number(5000 + i % students),
                                      now.addDays(-i).toString(u"yyyy-MM-dd HH:mm:ss"_s), 10.0, 600.25, {}});
        for (int i = 0; i < students / 4; ++i)
            fakes.recruit.addLead({{u"name"_s, u"家长%1"_s.arg(i)}, {u"phone"_s, u"138%1"_s.arg(10000000 + i)},
                                   {u"status"_s, i % 6}, {u"source"_s, 1}, {u"createTime"_s, now.toMSecsSinceEpoch()}});
    });
    if (saved == LocalStore::Saved::failed)
        grown.unfinished.clear();
    return grown;
}

// The stored state, its addresses (which follow the service to its port) without the port.
QJsonObject storedPractice(const QString &folder)
{
    QJsonObject state = LocalStore::readStored(folder);
    const QByteArray base = state.take(u"baseUrl").toString().toUtf8();
    return QJsonDocument::fromJson(QJsonDocument(state).toJson().replace(base, "base/")).object();
}

int renew(PracticeInProcess &practice, const QString &key)
{
    return practice
        .call(u"paymentRecord/submit"_s, {{u"memberId"_s, u"5000"_s}, {u"price"_s, u"600.5"_s}, {u"lessonHour"_s, 2.5}}, key)
        .value(u"code")
        .toInt(-1);
}

enum class Finish { signedIn, byPlan, absent };

int finish(PracticeInProcess &practice, const Grown &grown, int index, Finish how, const QString &key)
{
    const QStringList ids = grown.unfinished.at(index).split(u' ');
    QJsonObject member{{u"id"_s, ids.at(1)}, {u"state"_s, how == Finish::absent ? 0 : 1}, {u"reduceHour"_s, 1.5},
                       {u"billingType"_s, how == Finish::byPlan ? 1 : 0}};
    if (how == Finish::byPlan)
        member.insert(u"subscriptionId"_s, grown.planId);
    return practice
        .call(u"lessonV3/finish"_s, {{u"lessonId"_s, ids.at(0)}, {u"lessonMemberList"_s, QJsonArray{member}}}, key)
        .value(u"code")
        .toInt(-1);
}

// The changes a tutor makes most, each after what it needs: the lesson it changes finished
// first, for those that move a finished lesson's hours or plan uses.
enum class Change {
    renewal,
    finishSignedIn,
    finishByPlan,
    finishAbsent,
    lessonAdd,
    lessonEdit,
    lessonDelete,
    finishedLessonDelete,
    signIn,
    signOut,
    planSignOut,
    stateAdd,
    stateRemove,
    studentAdd,
    studentEdit,
    studentDelete,
    studentWithPlanDelete,
    seriesAdd,
    occurrenceMove,
    occurrenceDelete,
    occurrenceMaterialise,
    seriesTag,
    seriesSplit,
    seriesSplitFromToday,
    seriesEnd,
    seriesDelete,
};

// What a change needs done first; false when it could not be.
bool prepare(PracticeInProcess &practice, const Grown &grown, Change change)
{
    switch (change) {
    case Change::finishedLessonDelete:
    case Change::signOut:
    case Change::stateRemove:
        return finish(practice, grown, 0, Finish::signedIn, u"key-before"_s) == 0;
    case Change::planSignOut:
        return finish(practice, grown, 0, Finish::byPlan, u"key-before"_s) == 0;
    default:
        return true;
    }
}

int make(PracticeInProcess &practice, const Grown &grown, Change change, const QString &key)
{
    const QStringList ids = grown.unfinished.at(0).split(u' ');
    const auto call = [&](const QString &path, const QJsonObject &body) {
        return practice.call(path, body, key).value(u"code").toInt(-1);
    };
    // The same body at a repeat, so that its key answers it.
    const QDateTime start(QDate::currentDate().addDays(2), QTime(10, 0));
    switch (change) {
    case Change::renewal:
        return renew(practice, key);
    case Change::finishSignedIn:
        return finish(practice, grown, 0, Finish::signedIn, key);
    case Change::finishByPlan:
        return finish(practice, grown, 0, Finish::byPlan, key);
    case Change::finishAbsent:
        return finish(practice, grown, 0, Finish::absent, key);
    case Change::lessonAdd:
        return call(u"lessonV3/addLesson"_s, {{u"title"_s, u"钢琴课"_s},
                                              {u"startTime"_s, start.toMSecsSinceEpoch()},
                                              {u"endTime"_s, start.addSecs(3600).toMSecsSinceEpoch()},
                                              {u"type"_s, 0},
                                              {u"states"_s, 0},
                                              {u"lessonHour"_s, 1.5},
                                              {u"memberIds"_s, QJsonArray{u"5000"_s, u"5001"_s}}});
    case Change::lessonEdit:
        return call(u"lesson/updateLessonV2"_s,
                    {{u"id"_s, ids.at(0)}, {u"title"_s, u"试听课"_s}, {u"startTime"_s, start.toMSecsSinceEpoch()},
                     {u"endTime"_s, start.addSecs(2700).toMSecsSinceEpoch()}});
    case Change::lessonDelete:
    case Change::finishedLessonDelete:
        return call(u"lessonV3/deleteLesson"_s, {{u"lessonId"_s, ids.at(0)}});
    case Change::signIn:
        return call(u"lessonState/updateV2"_s, {{u"id"_s, ids.at(1)}, {u"state"_s, 1}, {u"reduceHour"_s, 2}});
    case Change::signOut:
    case Change::planSignOut:
        return call(u"lessonState/updateV2"_s, {{u"id"_s, ids.at(1)}, {u"state"_s, 0}, {u"reason"_s, u"请假"_s}});
    case Change::stateAdd:
        return call(u"lessonState/add"_s, {{u"lessonId"_s, ids.at(0)}, {u"reduceHour"_s, 1}, {u"memberIdList"_s, QJsonArray{u"5003"_s}}});
    case Change::stateRemove:
        return call(u"lessonState/deleteV2"_s, {{u"id"_s, ids.at(1)}, {u"state"_s, 1}, {u"memberId"_s, u"5000"_s}});
    case Change::studentAdd:
        return call(u"member/addMemberV2"_s, {{u"name"_s, u"新学员"_s}, {u"mobile"_s, u"13900000000"_s}, {u"tags"_s, QJsonArray()}});
    case Change::studentEdit:
        return call(u"member/updateMember"_s, {{u"id"_s, u"5002"_s}, {u"name"_s, u"学员二"_s}, {u"address"_s, u"海淀"_s}});
    case Change::studentDelete:
        return call(u"member/deleteMemberById"_s, {{u"memberId"_s, u"5001"_s}});
    case Change::studentWithPlanDelete:
        return call(u"member/deleteMemberById"_s, {{u"memberId"_s, u"5000"_s}});
    default:
        break;
    }
    // The series' occurrence next week, and the end of the series' part before it.
    const QDateTime next = grown.seriesStart.addDays(63);
    const qint64 dayBefore = QDateTime(next.date().addDays(-1), QTime(23, 59, 59)).toMSecsSinceEpoch();
    const QJsonObject newSeries{{u"title"_s, u"合奏课"_s},
                                {u"startTime"_s, next.toMSecsSinceEpoch()},
                                {u"endTime"_s, next.addSecs(5400).toMSecsSinceEpoch()},
                                {u"recurrenceRule"_s, u"FREQ=WEEKLY"_s},
                                {u"type"_s, 3},
                                {u"states"_s, 0},
                                {u"lessonHour"_s, 1.5}};
    switch (change) {
    case Change::seriesAdd: {
        QJsonObject series = newSeries;
        series.insert(u"memberIds"_s, QJsonArray{u"5000"_s});
        return call(u"lessonV3/addLesson"_s, series);
    }
    case Change::occurrenceMove:
    case Change::occurrenceDelete: {
        QJsonObject occurrence{{u"startTime"_s, next.addSecs(1800).toMSecsSinceEpoch()},
                               {u"endTime"_s, next.addSecs(5400).toMSecsSinceEpoch()}};
        if (change == Change::occurrenceDelete)
            occurrence.insert(u"states"_s, 4);
        return call(u"lesson/exceptDatetimeCreateNewLesson"_s, {{u"recurrentLessonId"_s, grown.seriesId},
                                                                {u"needExceptDatetime"_s, next.toMSecsSinceEpoch()},
                                                                {u"newLesson"_s, occurrence}});
    }
    case Change::occurrenceMaterialise:
        return call(u"lessonV3/update"_s, {{u"id"_s, grown.seriesId}, {u"scope"_s, 0}, {u"selectedTime"_s, next.toMSecsSinceEpoch()}});
    case Change::seriesTag:
        return call(u"lessonV3/update"_s, {{u"id"_s, grown.seriesId}, {u"scope"_s, 2}, {u"tags"_s, u"合奏"_s}});
    case Change::seriesSplit:
        return call(u"lessonV3/update"_s, {{u"id"_s, grown.seriesId},
                                           {u"scope"_s, 1},
                                           {u"selectedTime"_s, next.toMSecsSinceEpoch()},
                                           {u"originLessonRecurrenceRule"_s, u"FREQ=WEEKLY"_s},
                                           {u"originLessonRecurrenceEndDate"_s, dayBefore}});
    case Change::seriesSplitFromToday:
        return call(u"lessonV3/updateLoopLessonTodayAfter"_s, {{u"updateLessonRule"_s, u"FREQ=WEEKLY"_s},
                                                               {u"updateLessonLessonId"_s, grown.seriesId},
                                                               {u"recurrenceEndDate"_s, dayBefore},
                                                               {u"lesson"_s, newSeries}});
    case Change::seriesEnd:
        return call(u"lesson/deleteLesson"_s,
                    {{u"lessonId"_s, grown.seriesId}, {u"lessonRule"_s, u"FREQ=WEEKLY"_s}, {u"recurrenceEndData"_s, dayBefore}, {u"scope"_s, 1}});
    case Change::seriesDelete:
        return call(u"lesson/deleteLesson"_s, {{u"lessonId"_s, grown.seriesId}, {u"scope"_s, 2}});
    default:
        break;
    }
    return -1;
}

// Runs a statement on a stopped practice's database: the rows it changed, -1 when it failed.
int alterStored(const QString &folder, const QString &statement)
{
    int rows = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"alter"_s);
        db.setDatabaseName(QDir(folder).filePath(u"practice.db"_s));
        QSqlQuery query(db);
        if (db.open() && query.exec(statement))
            rows = query.numRowsAffected();
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(u"alter"_s);
    return rows;
}

// A student added and a damaged write key's answer: the student's id, or empty.
QString addStudent(PracticeInProcess &practice, const QString &name, const QString &key)
{
    const QJsonValue id = practice.call(u"member/addMemberV2"_s, {{u"name"_s, name}}, key).value(u"data").toObject().value(u"id");
    return id.isString() ? id.toString() : id.isDouble() ? QString::number(id.toInteger()) : QString();
}

// Makes the student's stored name a number and the key's kept answer unreadable.
bool damage(const QString &folder, const QString &studentId, const QString &key)
{
    return alterStored(folder, u"UPDATE records SET json = json_set(json, '$.name', 5) WHERE family = 'students' AND id = '%1'"_s.arg(studentId)) == 1
           && (key.isEmpty()
               || alterStored(folder, u"UPDATE kept_answers SET json = replace(json, '\"status\":200', '\"status\":\"两百\"') "
                                      "WHERE key LIKE '%%1%'"_s.arg(key)) == 1);
}

// The stored practice of a database file that is not in a practice's folder (a copy aside).
QJsonObject storedIn(const QString &file, QList<QJsonObject> *kept = nullptr)
{
    QTemporaryDir copy;
    if (!QFile::copy(file, copy.filePath(u"practice.db"_s)))
        return {};
    return LocalStore::readStored(copy.path(), kept);
}

bool holdsStudent(const QJsonObject &stored, const QString &id)
{
    for (const QJsonValue &student : stored.value(u"members").toObject().value(u"students").toArray())
        if (student.toObject().value(u"id").toString() == id)
            return true;
    return false;
}
} // namespace

class TestLocalStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // What the database holds reads back as what was stored: a start writes none of its rows.
    void aStartWritesNothingOfAStoredPractice()
    {
        QTemporaryDir folder;
        PracticeInProcess practice(folder.path());
        QVERIFY(practice.start());
        const Grown grown = grow(practice.practice(), 40, 200);
        QVERIFY(!grown.unfinished.isEmpty());
        QCOMPARE(renew(practice, u"key-renew"_s), 0);
        QCOMPARE(finish(practice, grown, 0, Finish::signedIn, u"key-finish"_s), 0);
        QCOMPARE(finish(practice, grown, 1, Finish::byPlan, u"key-plan"_s), 0);
        const QJsonObject before = storedPractice(folder.path());
        const QJsonObject period{{u"startDatetime"_s, 0}, {u"endDatetime"_s, double(QDateTime::currentMSecsSinceEpoch())}};
        const QJsonObject figures = practice.call(u"statistics/getStatisticsDataV3"_s, period);
        QVERIFY(!figures.value(u"data").toObject().isEmpty());

        QVERIFY(practice.start());
        QCOMPARE(practice.practice().store().rowsWritten(), 0);
        // The figures are not stored: counted again from the records when first read.
        QCOMPARE(practice.call(u"statistics/getStatisticsDataV3"_s, period), figures);
        QCOMPARE(storedPractice(folder.path()), before);
        // The practice read back compares equal to the rows it was read from.
        QCOMPARE(practice.practice().change([](const LocalStore::Fakes &) {}), LocalStore::Saved::unchanged);
        // Nor does the first change after it rewrite what it did not change.
        QCOMPARE(renew(practice, u"key-renew-again"_s), 0);
        QCOMPARE(practice.practice().store().rowsWritten(), 3);
    }

    // A change writes the rows of the records it changed, and builds and compares hardly more;
    // nothing it changed is missed: a whole comparison after it finds nothing to write, and a
    // start reads it back as the practice answered it.
    void aChangeWritesOnlyTheRecordsItChanged_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<int>("rows");
        // The payment, its student's total and the counter of payment ids.
        QTest::newRow("renewal") << Change::renewal << 3;
        // The lesson, its students' states, and the student's hours or the plan's uses.
        QTest::newRow("finish signed in") << Change::finishSignedIn << 3;
        QTest::newRow("finish by plan") << Change::finishByPlan << 3;
        QTest::newRow("finish absent") << Change::finishAbsent << 2;
        // The lesson, its students' states and the counter of lesson ids.
        QTest::newRow("lesson added") << Change::lessonAdd << 3;
        QTest::newRow("lesson edited") << Change::lessonEdit << 1;
        // The lesson and its states taken out; a finished one gives the student's hours back.
        QTest::newRow("lesson deleted") << Change::lessonDelete << 2;
        QTest::newRow("finished lesson deleted") << Change::finishedLessonDelete << 3;
        // The states (a new one with the counter of ids), and on a finished lesson the hours
        // or the plan's use the sign-in moves.
        QTest::newRow("signed in before the finish") << Change::signIn << 1;
        QTest::newRow("signed out after the finish") << Change::signOut << 2;
        QTest::newRow("signed out of a plan") << Change::planSignOut << 2;
        QTest::newRow("student added to a lesson") << Change::stateAdd << 2;
        QTest::newRow("student taken off a finished lesson") << Change::stateRemove << 2;
        // The student, and for a new one the counter of student ids.
        QTest::newRow("student added") << Change::studentAdd << 2;
        QTest::newRow("student edited") << Change::studentEdit << 1;
        // The student, his plans, and his states marked on each of his lessons (ten; the
        // student with a plan is also on the unfinished lessons and the series).
        QTest::newRow("student deleted") << Change::studentDelete << 11;
        QTest::newRow("student with a plan deleted") << Change::studentWithPlanDelete << 17;
        // A series as a lesson.
        QTest::newRow("series added") << Change::seriesAdd << 3;
        // The new occurrence, its students' states (none for a deleted one) and the lessons'
        // counters and exclusions.
        QTest::newRow("occurrence moved") << Change::occurrenceMove << 3;
        QTest::newRow("occurrence deleted") << Change::occurrenceDelete << 2;
        QTest::newRow("occurrence materialised") << Change::occurrenceMaterialise << 3;
        QTest::newRow("series tagged") << Change::seriesTag << 1;
        // The series, the new one and its states, the occurrence handed over to it, and the
        // counters and exclusions.
        QTest::newRow("series split") << Change::seriesSplit << 5;
        QTest::newRow("series split from a day") << Change::seriesSplitFromToday << 5;
        QTest::newRow("series ended") << Change::seriesEnd << 1;
        // The series and its two occurrences with their states, the hours the finished one
        // gives back, and the exclusions.
        QTest::newRow("series deleted") << Change::seriesDelete << 8;
    }
    void aChangeWritesOnlyTheRecordsItChanged()
    {
        QFETCH(Change, change);
        QFETCH(int, rows);
        QTemporaryDir folder;
        PracticeInProcess practice(folder.path());
        QVERIFY(practice.start());
        const Grown grown = grow(practice.practice(), 40, 400);
        QVERIFY(!grown.unfinished.isEmpty());
        QVERIFY(prepare(practice, grown, change));
        // Made on a practice read back, as the service mostly runs.
        QVERIFY(practice.start());
        const LocalStore &store = practice.practice().store();
        const qint64 written = store.rowsWritten();
        const qint64 compared = store.recordsCompared();
        QCOMPARE(make(practice, grown, change, u"key"_s), 0);
        QCOMPARE(store.rowsWritten() - written, rows);
        // Its records and the rows of the counters of their parts, never the practice's.
        QVERIFY2(store.recordsCompared() - compared <= rows + 2, qPrintable(QString::number(store.recordsCompared() - compared)));

        const QJsonObject figures = practice.call(u"member/getLessonStat"_s, {{u"memberId"_s, u"5000"_s}}).value(u"data").toObject();
        QCOMPARE(practice.practice().change([](const LocalStore::Fakes &) {}), LocalStore::Saved::unchanged);
        const QJsonObject before = storedPractice(folder.path());
        QVERIFY(practice.start());
        QCOMPARE(storedPractice(folder.path()), before);
        QCOMPARE(practice.call(u"member/getLessonStat"_s, {{u"memberId"_s, u"5000"_s}}).value(u"data").toObject(), figures);
        // A repeat is answered from the kept answer, and applies nothing again.
        QCOMPARE(make(practice, grown, change, u"key"_s), 0);
        QCOMPARE(practice.practice().store().rowsWritten(), 0);
        QCOMPARE(storedPractice(folder.path()), before);
    }

    // New students land between others by their ids; once a gap is used up the students around
    // it move apart, a few rows rewritten, not the whole list, and what is stored still reads
    // back in order.
    void studentsAddedInARowKeepTheirOrder()
    {
        QTemporaryDir folder;
        PracticeInProcess practice(folder.path());
        QVERIFY(practice.start());
        QVERIFY(!grow(practice.practice(), 400, 40).unfinished.isEmpty());
        const qsizetype before = LocalStore::readStored(folder.path()).value(u"members").toObject().value(u"students").toArray().size();
        QVERIFY(before > 400);
        // Ids "100" to "108" go one after the other between "10" and "11".
        qint64 most = 0;
        for (int i = 0; i < 100; ++i) {
            const qint64 written = practice.practice().store().rowsWritten();
            QCOMPARE(practice.call(u"member/addMemberV2"_s, {{u"name"_s, u"新学员%1"_s.arg(i)}}, u"key-%1"_s.arg(i))
                         .value(u"code")
                         .toInt(-1),
                     0);
            most = std::max(most, practice.practice().store().rowsWritten() - written);
        }
        QVERIFY2(most < before / 10, qPrintable(QString::number(most)));
        QCOMPARE(practice.practice().change([](const LocalStore::Fakes &) {}), LocalStore::Saved::unchanged);
        const QJsonArray students = LocalStore::readStored(folder.path()).value(u"members").toObject().value(u"students").toArray();
        QCOMPARE(students.size(), before + 100);
        QStringList ids;
        for (const QJsonValue &student : students)
            ids << student.toObject().value(u"id").toString();
        QStringList sorted = ids;
        sorted.sort();
        QCOMPARE(ids, sorted);
    }

    // The log of writes reaches the database file itself as writes go on, copied beside them:
    // the file alone, as a copy taken without its log would be, holds the earlier changes.
    void theLogOfWritesIsCopiedIntoTheDatabaseAsWritesGoOn()
    {
        QTemporaryDir folder;
        PracticeInProcess practice(folder.path());
        QVERIFY(practice.start());
        for (int i = 0; i < 3; ++i)
            QCOMPARE(practice.call(u"member/addMemberV2"_s, {{u"name"_s, u"抄入学员%1"_s.arg(i)}}, u"log-%1"_s.arg(i))
                         .value(u"code")
                         .toInt(-1),
                     0);
        // Waits for these adds in the file, not for any checkpoint: on a slow machine the first
        // one is the start's own, made before the adds were sent.
        const auto inTheFileAlone = [&folder] {
            QTemporaryDir copy;
            if (!QFile::copy(folder.filePath(u"practice.db"_s), copy.filePath(u"practice.db"_s)))
                return false;
            const QString stored = QString::fromUtf8(QJsonDocument(LocalStore::readStored(copy.path())).toJson());
            return stored.contains(u"抄入学员0"_s) && stored.contains(u"抄入学员1"_s) && stored.contains(u"抄入学员2"_s);
        };
        QTRY_VERIFY_WITH_TIMEOUT(inTheFileAlone(), 30000);
    }

    // Beside a commit a checkpoint made the commit's flush wait for its own: the log is copied
    // once the writes pause, and writes that never pause have theirs copied after so many.
    void theLogIsCopiedWhenTheWritesPauseOrAfterSoManyCommits()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(u"log.db"_s);
        const auto removeDatabase = qScopeGuard([] { QSqlDatabase::removeDatabase(u"log-checkpoints"_s); });
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"log-checkpoints"_s);
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery query(db);
        for (const QString &statement : {u"PRAGMA journal_mode=WAL"_s, u"PRAGMA wal_autocheckpoint=0"_s,
                                         u"CREATE TABLE rows(text TEXT)"_s})
            QVERIFY(query.exec(statement));
        const auto rowsInTheFileAlone = [&] {
            QTemporaryDir copy;
            QFile::copy(file, copy.filePath(u"alone.db"_s));
            QSqlDatabase alone = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"log-checkpoints-alone"_s);
            alone.setDatabaseName(copy.filePath(u"alone.db"_s));
            int rows = -1;
            if (alone.open()) {
                QSqlQuery count(alone);
                rows = count.exec(u"SELECT count(*) FROM rows"_s) && count.next() ? count.value(0).toInt() : 0;
                alone.close();
            }
            alone = {};
            QSqlDatabase::removeDatabase(u"log-checkpoints-alone"_s);
            return rows;
        };
        {
            // Writes that never pause: copied at the fifth commit, not before.
            LogCheckpoints checkpoints(file, {std::chrono::hours(1), 5});
            for (int i = 0; i < 4; ++i) {
                QVERIFY(query.exec(u"INSERT INTO rows VALUES ('a')"_s));
                checkpoints.committed();
            }
            QTest::qWait(300);
            QCOMPARE(checkpoints.done(), 0);
            QVERIFY(query.exec(u"INSERT INTO rows VALUES ('a')"_s));
            checkpoints.committed();
            QTRY_COMPARE(checkpoints.done(), 1);
            QCOMPARE(rowsInTheFileAlone(), 5);
        }
        {
            // A pause: copied after it, and no more without commits. (A loaded machine may pause
            // between these commits too.)
            LogCheckpoints checkpoints(file, {std::chrono::milliseconds(100), 1000});
            for (int i = 0; i < 3; ++i) {
                QVERIFY(query.exec(u"INSERT INTO rows VALUES ('b')"_s));
                checkpoints.committed();
            }
            QTRY_VERIFY(checkpoints.caughtUp());
            QCOMPARE(rowsInTheFileAlone(), 8);
            const int done = checkpoints.done();
            QVERIFY(done >= 1 && done <= 3);
            QTest::qWait(300);
            QCOMPARE(checkpoints.done(), done);
        }
        query.finish();
        db.close();
    }

    // Each write path's change outlives a restart: whatever it changed, whether it names its
    // records or the store compares the parts its path can touch, is in the database.
    void eachChangeOutlivesARestart_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        // A text of the change, in the stored practice once it is stored.
        QTest::addColumn<QString>("stored");
        QTest::newRow("timetable added") << u"schedule/create"_s << QJsonObject{{u"name"_s, u"周末课表"_s}} << u"周末课表"_s;
        QTest::newRow("rest times") << u"teacherRestTime/saveAll"_s
                                    << QJsonObject{{u"items"_s, QJsonArray{QJsonObject{{u"title"_s, u"午休时间"_s}}}}} << u"午休时间"_s;
        QTest::newRow("booking setting") << u"teacherBookingSetting/save"_s << QJsonObject{{u"notice"_s, u"提前一天预约"_s}}
                                         << u"提前一天预约"_s;
        QTest::newRow("lesson added") << u"lessonV3/addLesson"_s
                                      << QJsonObject{{u"title"_s, u"新加的课"_s},
                                                     {u"startTime"_s, 1790000000000.0},
                                                     {u"endTime"_s, 1790003600000.0},
                                                     {u"lessonHour"_s, 1},
                                                     {u"memberIds"_s, QJsonArray{u"5001"_s}}}
                                      << u"新加的课"_s;
        QTest::newRow("student added") << u"member/addMemberV2"_s << QJsonObject{{u"name"_s, u"新来的学员"_s}} << u"新来的学员"_s;
        QTest::newRow("student tag") << u"member/tag/add"_s << QJsonObject{{u"label"_s, u"钢琴组"_s}} << u"钢琴组"_s;
        QTest::newRow("renewal") << u"paymentRecord/submit"_s
                                 << QJsonObject{{u"memberId"_s, u"5001"_s}, {u"price"_s, u"300"_s}, {u"lessonHour"_s, 2}, {u"remark"_s, u"续费备注"_s}}
                                 << u"续费备注"_s;
        QTest::newRow("plan") << u"memberSubscription/add"_s
                              << QJsonObject{{u"memberId"_s, u"5001"_s}, {u"periodType"_s, 1}, {u"startDate"_s, u"2026-05-01"_s},
                                             {u"endDate"_s, u"2026-06-01"_s}, {u"price"_s, 800}, {u"remark"_s, u"月卡备注"_s}}
                              << u"月卡备注"_s;
        QTest::newRow("lead") << u"recruit/lead/add"_s << QJsonObject{{u"name"_s, u"新家长"_s}, {u"phone"_s, u"13900001234"_s}}
                              << u"新家长"_s;
        QTest::newRow("note") << u"lesson/note/save"_s << QJsonObject{{u"homework"_s, u"练音阶"_s}} << u"练音阶"_s;
        QTest::newRow("nickname") << u"user/updateUsername"_s << QJsonObject{{u"username"_s, u"新名字"_s}} << u"新名字"_s;
    }
    void eachChangeOutlivesARestart()
    {
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        QFETCH(QString, stored);
        QTemporaryDir folder;
        PracticeInProcess practice(folder.path());
        QVERIFY(practice.start());
        const Grown grown = grow(practice.practice(), 10, 20);
        QVERIFY(!grown.unfinished.isEmpty());
        if (path == u"lesson/note/save")
            body.insert(u"lessonId"_s, grown.unfinished.at(0).section(u' ', 0, 0));
        const auto storedText = [&folder] { return QString::fromUtf8(QJsonDocument(storedPractice(folder.path())).toJson()); };
        QVERIFY(!storedText().contains(stored));

        QCOMPARE(practice.call(path, body, u"key"_s).value(u"code").toInt(-1), 0);
        // All it changed was stored: a comparison of the whole practice finds nothing to write.
        QCOMPARE(practice.practice().change([](const LocalStore::Fakes &) {}), LocalStore::Saved::unchanged);
        QVERIFY(practice.start());
        QVERIFY(storedText().contains(stored));
        QVERIFY2(practice.message().isEmpty(), qPrintable(practice.message()));
    }

    // The rows of a change and its kept answer are stored together: a fault writing either
    // leaves neither, and the change, undone, applies once when sent again.
    void aFaultBetweenAChangesRowsAndItsKeptAnswerLeavesNeither_data()
    {
        QTest::addColumn<Change>("change");
        // The table whose writing fails.
        QTest::addColumn<QString>("table");
        for (const QString &table : {u"records"_s, u"kept_answers"_s}) {
            QTest::addRow("renewal, %s", qPrintable(table)) << Change::renewal << table;
            QTest::addRow("student added, %s", qPrintable(table)) << Change::studentAdd << table;
        }
    }
    void aFaultBetweenAChangesRowsAndItsKeptAnswerLeavesNeither()
    {
        QFETCH(Change, change);
        QFETCH(QString, table);
        QTemporaryDir folder;
        PracticeInProcess practice(folder.path());
        QVERIFY(practice.start());
        const Grown grown = grow(practice.practice(), 20, 40);
        QVERIFY(!grown.unfinished.isEmpty());
        const QJsonObject before = storedPractice(folder.path());
        const auto keptKeys = [&folder] {
            QList<QJsonObject> kept;
            LocalStore::readStored(folder.path(), &kept);
            QStringList keys;
            for (const QJsonObject &entry : std::as_const(kept))
                keys << entry.value(u"key").toString();
            return keys;
        };
        const auto fault = [&folder](const QString &statement) {
            bool done = false;
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"fault"_s);
                db.setDatabaseName(QDir(folder.path()).filePath(u"practice.db"_s));
                done = db.open() && QSqlQuery(db).exec(statement);
                db.close();
            }
            QSqlDatabase::removeDatabase(u"fault"_s);
            return done;
        };
        QVERIFY(fault(u"CREATE TRIGGER fault BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s.arg(table)));
        QCOMPARE(make(practice, grown, change, u"key"_s), 500);
        QCOMPARE(storedPractice(folder.path()), before);
        QVERIFY(!keptKeys().contains(u"key"_s));

        QVERIFY(fault(u"DROP TRIGGER fault"_s));
        QCOMPARE(make(practice, grown, change, u"key"_s), 0);
        QVERIFY(keptKeys().contains(u"key"_s));
        const QJsonObject applied = storedPractice(folder.path());
        QVERIFY(applied != before);
        QVERIFY(practice.start());
        QCOMPARE(make(practice, grown, change, u"key"_s), 0);
        QCOMPARE(storedPractice(folder.path()), applied);
    }

    // A tracked change that cannot be stored is refused and undone, the records it named with
    // it; sent again once it can be, it applies once.
    void aTrackedChangeThatCannotBeStoredIsUndone_data()
    {
        QTest::addColumn<Change>("change");
        // What it moves the student "5000"'s hours by.
        QTest::addColumn<double>("process");
        QTest::newRow("finish") << Change::finishSignedIn << 1.5;
        QTest::newRow("finished lesson deleted") << Change::finishedLessonDelete << -1.5;
        QTest::newRow("student added") << Change::studentAdd << 0.0;
        // Undone, its lookups are made again from what is stored.
        QTest::newRow("series deleted") << Change::seriesDelete << -1.0;
        QTest::newRow("student deleted") << Change::studentDelete << 0.0;
    }
    void aTrackedChangeThatCannotBeStoredIsUndone()
    {
        QFETCH(Change, change);
        QFETCH(double, process);
        QTemporaryDir folder;
        PracticeInProcess practice(folder.path());
        QVERIFY(practice.start());
        const Grown grown = grow(practice.practice(), 20, 60);
        QVERIFY(!grown.unfinished.isEmpty());
        QVERIFY(prepare(practice, grown, change));
        const auto figures = [&practice] {
            return practice.call(u"member/getLessonStat"_s, {{u"memberId"_s, u"5000"_s}}).value(u"data").toObject();
        };
        const QJsonObject before = figures();
        const QJsonObject stored = storedPractice(folder.path());
        {
            // Another writer holds the database.
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"hold"_s);
            db.setDatabaseName(QDir(folder.path()).filePath(u"practice.db"_s));
            QVERIFY(db.open() && QSqlQuery(db).exec(u"BEGIN IMMEDIATE"_s));
            QCOMPARE(make(practice, grown, change, u"key"_s), 500);
            QSqlQuery(db).exec(u"ROLLBACK"_s);
            db.close();
        }
        QSqlDatabase::removeDatabase(u"hold"_s);
        QCOMPARE(figures(), before);
        QCOMPARE(storedPractice(folder.path()), stored);
        // What the service holds is what is stored.
        QCOMPARE(practice.practice().change([](const LocalStore::Fakes &) {}), LocalStore::Saved::unchanged);

        QCOMPARE(make(practice, grown, change, u"key"_s), 0);
        QCOMPARE(figures().value(u"process").toDouble(), before.value(u"process").toDouble() + process);
        QCOMPARE(practice.practice().change([](const LocalStore::Fakes &) {}), LocalStore::Saved::unchanged);
        const QJsonObject applied = storedPractice(folder.path());
        QCOMPARE(make(practice, grown, change, u"key"_s), 0);
        QCOMPARE(figures().value(u"process").toDouble(), before.value(u"process").toDouble() + process);
        QCOMPARE(storedPractice(folder.path()), applied);
    }

    // A start that would leave something out but cannot keep its copy of the database first stops
    // with one line saying so (the room needed, what it would leave out) and changes nothing: no
    // byte of practice.db, no file left, never the demo in its place. With room, the next start
    // leaves it out and copies as usual.
    void aCopyThatCannotBeMadeStopsTheStartAndChangesNothing_data()
    {
        QTest::addColumn<bool>("record");
        QTest::addColumn<bool>("answer");
        QTest::newRow("a record of the wrong type") << true << false;
        QTest::newRow("a damaged kept answer") << false << true;
    }
    void aCopyThatCannotBeMadeStopsTheStartAndChangesNothing()
    {
        QFETCH(bool, record);
        QFETCH(bool, answer);
        QTemporaryDir folder;
        PracticeInProcess practice(folder.path());
        QVERIFY(practice.start());
        const QString id = addStudent(practice, u"无处留档"_s, u"full-key"_s);
        QVERIFY(!id.isEmpty());
        practice.stop();
        if (record)
            QVERIFY(damage(folder.path(), id, answer ? u"full-key"_s : QString()));
        else
            QVERIFY(alterStored(folder.path(), u"UPDATE kept_answers SET json = '{' WHERE key LIKE '%full-key%'"_s) == 1);
        const QDir dir(folder.path());
        const QStringList files = dir.entryList(QDir::Files);
        QFile db(dir.filePath(u"practice.db"_s));
        QVERIFY(db.open(QIODevice::ReadOnly));
        const QByteArray bytes = db.readAll();
        db.close();

        const auto room = qScopeGuard([] { LocalStore::setCopyRoomForTesting(-1); });
        LocalStore::setCopyRoomForTesting(4096);
        QVERIFY(!practice.start());
        const QString said = practice.message();
        QVERIFY2(!said.contains(u'\n') && said.contains(u"no room"_s) && said.contains(u"it needs "_s)
                     && said.contains(record ? u"students/"_s + id : u"full-key"_s),
                 qPrintable(said));
        practice.stop();
        QVERIFY(db.open(QIODevice::ReadOnly));
        QVERIFY(db.readAll() == bytes);
        db.close();
        QCOMPARE(dir.entryList(QDir::Files), files);

        LocalStore::setCopyRoomForTesting(-1);
        QVERIFY(practice.start());
        QVERIFY2(practice.message().contains(record ? u"left out: "_s : u"damaged kept answers"_s), qPrintable(practice.message()));
        QCOMPARE(holdsStudent(LocalStore::readStored(folder.path()), id), !record);
        const QStringList copies = dir.entryList({u"practice.db.broken-*"_s});
        QCOMPARE(copies.size(), 1);
        QVERIFY(practice.message().contains(copies.first()));
        QVERIFY(holdsStudent(storedIn(dir.filePath(copies.first())), id));
    }

    // A database the disk will not let the start open (its shared memory file cannot grow, as on
    // a full disk) is no damaged practice: the start stops and says so, and sets nothing aside.
    void aDatabaseTheDiskKeepsFromOpeningIsLeftAsItIs()
    {
        QTemporaryDir folder;
        PracticeInProcess practice(folder.path());
        QVERIFY(practice.start());
        QVERIFY(!addStudent(practice, u"磁盘故障之前"_s, u"disk-key"_s).isEmpty());
        practice.stop();
        const QDir dir(folder.path());
        QFile db(dir.filePath(u"practice.db"_s));
        QVERIFY(db.open(QIODevice::ReadOnly));
        const QByteArray bytes = db.readAll();
        db.close();
        QVERIFY(QFile::link(u"/dev/full"_s, dir.filePath(u"practice.db-shm"_s)));

        QVERIFY(!practice.start());
        QVERIFY2(practice.message().contains(u"fault of the disk"_s), qPrintable(practice.message()));
        practice.stop();
        QVERIFY(db.open(QIODevice::ReadOnly));
        QVERIFY(db.readAll() == bytes);
        db.close();
        QCOMPARE(dir.entryList({u"*.broken-*"_s}, QDir::AllEntries), QStringList());

        QVERIFY(QFile::remove(dir.filePath(u"practice.db-shm"_s)));
        QVERIFY(practice.start());
        QVERIFY2(practice.message().isEmpty(), qPrintable(practice.message()));
        QVERIFY(QJsonDocument(LocalStore::readStored(folder.path())).toJson().contains("磁盘故障之前"));
    }

    // A copy aside takes a name nothing has, the taken ones left as they are and "-2" the first
    // free one, and a start makes one copy whatever it leaves out.
    void copiesAsideTakeFreeNamesOnePerStart()
    {
        QTemporaryDir folder;
        const QDateTime now(QDate(2026, 12, 18), QTime(10, 0, 5));
        FixedClock clock(now.toMSecsSinceEpoch());
        PracticeInProcess practice(folder.path(), clock);
        QVERIFY(practice.start());
        const QString first = addStudent(practice, u"第一位"_s, u"first-key"_s);
        const QString second = addStudent(practice, u"第二位"_s, u"second-key"_s);
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        practice.stop();
        const QDir dir(folder.path());
        const QString taken = u"practice.db.broken-"_s + now.toString(u"yyyyMMdd-HHmmss"_s);
        {
            QFile file(dir.filePath(taken));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("someone else's") > 0);
        }
        QVERIFY(damage(folder.path(), first, u"first-key"_s));
        QVERIFY(practice.start());
        QCOMPARE(dir.entryList({u"practice.db.broken-*"_s}), (QStringList{taken, taken + u"-2"_s}));
        QVERIFY2(practice.message().count(taken + u"-2"_s) == 1, qPrintable(practice.message()));
        QList<QJsonObject> kept;
        QVERIFY(holdsStudent(storedIn(dir.filePath(taken + u"-2"_s), &kept), first));
        QVERIFY(std::any_of(kept.cbegin(), kept.cend(), [](const QJsonObject &entry) { return entry.value(u"key").toString().contains(u"first-key"_s); }));
        practice.stop();

        // Within the same second.
        QVERIFY(damage(folder.path(), second, {}));
        QVERIFY(practice.start());
        QCOMPARE(dir.entryList({u"practice.db.broken-*"_s}), (QStringList{taken, taken + u"-2"_s, taken + u"-3"_s}));
        QFile file(dir.filePath(taken));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("someone else's"));
        QVERIFY(holdsStudent(storedIn(dir.filePath(taken + u"-2"_s)), first));
        QVERIFY(!holdsStudent(storedIn(dir.filePath(taken + u"-3"_s)), first));
        QVERIFY(holdsStudent(storedIn(dir.filePath(taken + u"-3"_s)), second));
    }

    // A schedule's name of the wrong type gives way to what a new schedule gets: the default
    // schedule's own name, another's none, as schedule/create names one sent without a name.
    void aScheduleNameOfTheWrongTypeGivesWayToANewSchedules_data()
    {
        QTest::addColumn<bool>("isDefault");
        QTest::addColumn<QString>("name");
        QTest::newRow("the default schedule") << true << u"默认课程表"_s;
        QTest::newRow("another schedule") << false << QString();
    }
    void aScheduleNameOfTheWrongTypeGivesWayToANewSchedules()
    {
        QFETCH(bool, isDefault);
        QFETCH(QString, name);
        QTemporaryDir folder;
        PracticeInProcess practice(folder.path());
        QVERIFY(practice.start());
        practice.stop();
        const QJsonObject lessons = LocalStore::readStored(folder.path()).value(u"lessons").toObject();
        const QJsonArray schedules = lessons.value(u"schedules").toArray();
        qsizetype index = -1;
        for (qsizetype at = 0; at < schedules.size(); ++at)
            if ((schedules.at(at).toObject().value(u"id") == lessons.value(u"defaultScheduleId")) == isDefault)
                index = at;
        QVERIFY(index >= 0);
        const QString id = schedules.at(index).toObject().value(u"id").toString();
        const qsizetype held = lessons.value(u"lessons").toObject().value(id).toArray().size();
        QVERIFY(held > 0);
        QCOMPARE(alterStored(folder.path(), u"UPDATE records SET json = json_set(json, '$.schedules[%1].name', 5) "
                                            "WHERE family = 'parts' AND id = 'lessons'"_s.arg(index)),
                 1);

        QVERIFY(practice.start());
        QVERIFY2(practice.message().contains(u"schedules[%1].name"_s.arg(index)), qPrintable(practice.message()));
        const QJsonObject now = LocalStore::readStored(folder.path()).value(u"lessons").toObject();
        const QJsonObject schedule = now.value(u"schedules").toArray().at(index).toObject();
        QCOMPARE(schedule.value(u"id").toString(), id);
        QVERIFY(schedule.value(u"name").isString());
        QCOMPARE(schedule.value(u"name").toString(), name);
        QCOMPARE(now.value(u"lessons").toObject().value(id).toArray().size(), held);
    }

    // Whatever weekday the demo is first started on, no generated lesson lands on another of the
    // same student (any schedule, a series' occurrences included), and each student's used hours
    // are what his finished lessons took, each counted once.
    void theDemoNeverBooksAStudentTwice_data()
    {
        QTest::addColumn<QDate>("day");
        // 14 December 2026 is a Monday.
        for (int offset = 0; offset < 7; ++offset) {
            const QDate day = QDate(2026, 12, 14).addDays(offset);
            QTest::newRow(qPrintable(QLocale::c().dayName(day.dayOfWeek()))) << day;
        }
    }
    void theDemoNeverBooksAStudentTwice()
    {
        QFETCH(QDate, day);
        QTemporaryDir folder;
        FixedClock clock(QDateTime(day, QTime(8, 0)).toMSecsSinceEpoch());
        PracticeInProcess practice(folder.path(), clock);
        QVERIFY(practice.start());
        const QJsonObject stored = LocalStore::readStored(folder.path());
        const QJsonObject lessons = stored.value(u"lessons").toObject();
        const QJsonObject states = lessons.value(u"memberStates").toObject();
        const QJsonObject exclusions = lessons.value(u"exclusions").toObject();
        QHash<QString, QList<std::pair<QDateTime, QDateTime>>> taught;
        QHash<QString, double> took;
        const QJsonObject bySchedule = lessons.value(u"lessons").toObject();
        for (const QJsonValue &list : bySchedule) {
            for (const QJsonValue &value : list.toArray()) {
                const QJsonObject lesson = value.toObject();
                const QString id = lesson.value(u"id").toString();
                const QDateTime start = QDateTime::fromMSecsSinceEpoch(lesson.value(u"startTime").toInteger());
                const qint64 length = lesson.value(u"endTime").toInteger() - lesson.value(u"startTime").toInteger();
                QList<QDateTime> starts{start};
                if (const QString rule = lesson.value(u"recurrenceRule").toString(); !rule.isEmpty()) {
                    QList<QDateTime> excluded;
                    for (const QJsonValue &at : exclusions.value(id).toArray())
                        excluded << QDateTime::fromMSecsSinceEpoch(at.toInteger());
                    starts = RecurrenceExpander::occurrences(rule, start, QDateTime(day.addYears(-1), QTime()),
                                                             QDateTime(day.addDays(28), QTime()), excluded);
                }
                for (const QJsonValue &entry : states.value(id).toArray()) {
                    const QJsonObject state = entry.toObject();
                    const QString student = state.value(u"memberId").toString();
                    for (const QDateTime &at : std::as_const(starts))
                        taught[student].append({at, at.addMSecs(length)});
                    if (lesson.value(u"states").toInt() == 1 && state.value(u"state").toBool()
                        && state.value(u"billingType").toInt() == 0)
                        took[student] += state.value(u"reduceHour").toDouble();
                }
            }
        }
        QVERIFY(taught.value(u"1"_s).size() > 5);
        for (auto it = taught.begin(); it != taught.end(); ++it) {
            std::sort(it->begin(), it->end());
            for (qsizetype at = 1; at < it->size(); ++at)
                QVERIFY2(it->at(at - 1).second <= it->at(at).first,
                         qPrintable(u"student %1 twice at %2"_s.arg(it.key(), it->at(at).first.toString(Qt::ISODate))));
        }
        const QJsonArray students = stored.value(u"members").toObject().value(u"students").toArray();
        QCOMPARE(students.size(), 8);
        for (const QJsonValue &value : students) {
            const QJsonObject student = value.toObject();
            QVERIFY2(qFuzzyCompare(1 + student.value(u"process").toDouble(), 1 + took.value(student.value(u"id").toString())),
                     qPrintable(u"student %1 used %2 h, his lessons took %3 h"_s.arg(student.value(u"id").toString())
                                    .arg(student.value(u"process").toDouble())
                                    .arg(took.value(student.value(u"id").toString()))));
        }
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestLocalStore)
#include "tst_local_store.moc"
