// The local service's store at a grown practice: a start reads back what was stored and writes
// nothing; a change writes, and builds and compares, only the records it changed.
#include "test_registry.h"
#include "local_store.h"
#include "practice_in_process.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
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
        QTest::addColumn<int>("call");
        QTest::addColumn<int>("rows");
        // The payment, its student's total and the counter of payment ids.
        QTest::newRow("renewal") << -1 << 3;
        // The lesson, its students' states, and the student's hours or the plan's uses.
        QTest::newRow("finish signed in") << int(Finish::signedIn) << 3;
        QTest::newRow("finish by plan") << int(Finish::byPlan) << 3;
        QTest::newRow("finish absent") << int(Finish::absent) << 2;
    }
    void aChangeWritesOnlyTheRecordsItChanged()
    {
        QFETCH(int, call);
        QFETCH(int, rows);
        QTemporaryDir folder;
        PracticeInProcess practice(folder.path());
        QVERIFY(practice.start());
        const Grown grown = grow(practice.practice(), 40, 400);
        QVERIFY(!grown.unfinished.isEmpty());
        const LocalStore &store = practice.practice().store();
        const qint64 written = store.rowsWritten();
        const qint64 compared = store.recordsCompared();
        QCOMPARE(call < 0 ? renew(practice, u"key"_s) : finish(practice, grown, 0, Finish(call), u"key"_s), 0);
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
        QCOMPARE(call < 0 ? renew(practice, u"key"_s) : finish(practice, grown, 0, Finish(call), u"key"_s), 0);
        QCOMPARE(practice.practice().store().rowsWritten(), 0);
        QCOMPARE(storedPractice(folder.path()), before);
    }

    // A tracked change that cannot be stored is refused and undone, the records it named with
    // it; sent again once it can be, it applies once.
    void aTrackedChangeThatCannotBeStoredIsUndone()
    {
        QTemporaryDir folder;
        PracticeInProcess practice(folder.path());
        QVERIFY(practice.start());
        const Grown grown = grow(practice.practice(), 20, 60);
        QVERIFY(!grown.unfinished.isEmpty());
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
            QCOMPARE(finish(practice, grown, 0, Finish::signedIn, u"key"_s), 500);
            QSqlQuery(db).exec(u"ROLLBACK"_s);
            db.close();
        }
        QSqlDatabase::removeDatabase(u"hold"_s);
        QCOMPARE(figures(), before);
        QCOMPARE(storedPractice(folder.path()), stored);

        QCOMPARE(finish(practice, grown, 0, Finish::signedIn, u"key"_s), 0);
        QCOMPARE(figures().value(u"process").toDouble(), before.value(u"process").toDouble() + 1.5);
        QCOMPARE(practice.practice().change([](const LocalStore::Fakes &) {}), LocalStore::Saved::unchanged);
        QCOMPARE(finish(practice, grown, 0, Finish::signedIn, u"key"_s), 0);
        QCOMPARE(figures().value(u"process").toDouble(), before.value(u"process").toDouble() + 1.5);
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestLocalStore)
#include "tst_local_store.moc"
