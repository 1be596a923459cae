// A demo student whose stored record a start of the local service left out (her name made a
// number), and whom lessons still name with the figures their states were stored with: no read
// gives her figures, and a finish neither takes nor stores any for her.
#include "test_registry.h"
#include "local_store.h"
#include "practice_in_process.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// 张子涵 of the demo practice.
const QString leftOutId = u"3"_s;

// Needs the practice stopped. True only when exactly one row changed, since an UPDATE that matches
// no row still succeeds in SQLite and would leave her record intact.
bool makeHerNameANumber(const QString &folder)
{
    bool changed = false;
    {
        // The connection and its query live in this inner block so that both are destroyed before
        // removeDatabase below; Qt warns that a connection is still in use if a handle to it
        // remains.
        QSqlDatabase stored = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"spoil"_s);
        stored.setDatabaseName(QDir(folder).filePath(u"practice.db"_s));
        if (stored.open()) {
            QSqlQuery query(stored);
            changed = query.exec(u"UPDATE records SET json = json_set(json, '$.name', 5) WHERE family = 'students' AND id = '%1'"_s
                                     .arg(leftOutId))
                && query.numRowsAffected() == 1;
            query.finish();
            stored.close();
        }
    }
    QSqlDatabase::removeDatabase(u"spoil"_s);
    return changed;
}

// The stored states of each lesson that names her, by lesson id.
QHash<QString, QJsonArray> lessonsNamingHer(const QString &folder)
{
    // Read from the database rather than asked of the service, so it shows what is kept for her
    // even where the answers hold it back. The whole array of a lesson is kept, the other
    // students' states included, because the tests need their number and their ids.
    QHash<QString, QJsonArray> found;
    const QJsonObject states = LocalStore::readStored(folder).value(u"lessons").toObject().value(u"memberStates").toObject();
    for (auto it = states.begin(); it != states.end(); ++it)
        for (const QJsonValue &state : it.value().toArray())
            if (state.toObject().value(u"memberId").toString() == leftOutId)
                found.insert(it.key(), it.value().toArray());
    return found;
}

// Gives the first state of that member, or an empty object when none names him, which hasFigures
// then counts as having no figures.
QJsonObject entryOf(const QJsonArray &states, const QString &memberId)
{
    for (const QJsonValue &state : states)
        if (state.toObject().value(u"memberId").toString() == memberId)
            return state.toObject();
    return {};
}

// Goes by the presence of either key, not its value: a "total" of 0 or null still counts as a
// figure given.
bool hasFigures(const QJsonObject &state)
{
    return state.contains(u"total") || state.contains(u"process");
}
} // namespace

class TestLocalServiceLeftOut : public QObject {
    Q_OBJECT
private:
    // Declared before the practice so that it is destroyed after it: the directory must outlast
    // the service that keeps its database there.
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<PracticeInProcess> practice;
    QString token;

    // Hands the request straight to the practice and returns the whole answer, "code" and "data"
    // together. A body that is no JSON object comes back as an empty object, so callers choose the
    // default of "code" to fail their check: -1 where 0 is expected, 0 where a refusal is.
    QJsonObject ask(const QString &path, const QJsonObject &body, const QUrlQuery &query = {})
    {
        TestService::Request request;
        request.method = u"POST"_s;
        request.path = path;
        request.query = query;
        request.headers = {{u"token"_s, token}, {u"content-type"_s, u"application/json"_s}};
        request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        return QJsonDocument::fromJson(practice->practice().answer(request).body).object();
    }
    // Each lesson's students as the two reads of them answer.
    QList<QPair<QString, QJsonArray>> readsOf(const QString &lessonId)
    {
        // The two reads differ in both directions: this one takes the lesson id from the query and
        // nests the states inside "data", the other takes it from the body and answers with the
        // array as "data" itself.
        const QJsonObject detail = ask(u"lessonV3/detail"_s, {}, QUrlQuery{{u"lessonId"_s, lessonId}});
        const QJsonObject states = ask(u"lessonState/getLessonMemberStateV3"_s, {{u"lessonId"_s, lessonId}});
        return {{u"lessonV3/detail"_s, detail.value(u"data").toObject().value(u"lessonMemberStateEntities").toArray()},
                {u"lessonState/getLessonMemberStateV3"_s, states.value(u"data").toArray()}};
    }

private Q_SLOTS:
    void init()
    {
        // The first start stores the demo practice, the stop frees its database for the change,
        // and the second start meets the spoiled record. The message is checked next, because
        // without the record left out the tests would prove nothing.
        folder = std::make_unique<QTemporaryDir>();
        practice = std::make_unique<PracticeInProcess>(folder->path());
        QVERIFY(practice->start());
        practice->stop();
        QVERIFY(makeHerNameANumber(folder->path()));
        QVERIFY(practice->start());
        QVERIFY2(practice->message().contains(u"left out"_s) && practice->message().contains(u"students/"_s + leftOutId),
                 qPrintable(practice->message()));
        // The session is taken from what is stored, and its token goes with the requests ask()
        // sends.
        token = LocalStore::readStored(folder->path()).value(u"devices"_s).toObject().value(u"sessions"_s).toArray()
                    .first().toObject().value(u"token"_s).toString();
        QVERIFY(!token.isEmpty());
    }
    void cleanup()
    {
        // The practice goes first, while its folder still exists.
        practice.reset();
        folder.reset();
    }

    // Her stored states keep the figures they were stored with; no read of a lesson gives them,
    // while the students it serves come with theirs.
    void noReadOfALessonGivesHerFigures()
    {
        const QHash<QString, QJsonArray> stored = lessonsNamingHer(folder->path());
        // With no lesson naming her the loops would not run and the last count would hold as 0 ==
        // 0.
        QVERIFY(!stored.isEmpty());
        int looked = 0;
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            QVERIFY(hasFigures(entryOf(it.value(), leftOutId)));
            for (const auto &[path, states] : readsOf(it.key())) {
                // She stays listed in the lesson: her state is served without figures, not
                // dropped.
                QCOMPARE(states.size(), it.value().size());
                for (const QJsonValue &value : states) {
                    const QJsonObject state = value.toObject();
                    const bool hers = state.value(u"memberId").toString() == leftOutId;
                    // One comparison covers both cases: her state must have no figures, and
                    // another student's must have some.
                    QVERIFY2(hasFigures(state) != hers, qPrintable(path + u' ' + it.key() + u' '
                                                                   + QString::fromUtf8(QJsonDocument(state).toJson(QJsonDocument::Compact))));
                    // Adds 1 for a state of hers and 0 otherwise. With three lessons the two reads
                    // must show her 6 times, so an answer that lost her id cannot pass unnoticed.
                    looked += hers;
                }
            }
        }
        QCOMPARE(looked, 2 * stored.size());
    }

    // The reads of students' figures know nothing of her.
    void herFiguresAreNobodysToRead()
    {
        // Asked for together with a student who is served, she is skipped and the batch still
        // succeeds; asked for alone, below, she is refused.
        const QJsonObject batch = ask(u"member/getLessonStatBatch"_s, {{u"memberIds"_s, QJsonArray{leftOutId, u"4"_s}}});
        QCOMPARE(batch.value(u"code"_s).toInt(-1), 0);
        QCOMPARE(batch.value(u"data"_s).toObject().keys(), QStringList{u"4"_s});
        for (const QString &path : {u"member/getLessonStat"_s, u"member/getDetail"_s}) {
            const QJsonObject answer = ask(path, {{u"memberId"_s, leftOutId}});
            QVERIFY2(answer.value(u"code"_s).toInt(0) != 0 && !answer.value(u"data"_s).isObject(), qPrintable(path));
        }
    }

    // A finish that signs her in (her figures sent as the app sends unknown ones) deducts and
    // stores nothing of hers, and the lesson's reads still carry no figures for her; the other
    // student's hours go as usual.
    void aFinishNeitherTakesNorStoresFiguresForHer()
    {
        QString lessonId;
        QJsonArray before;
        const QHash<QString, QJsonArray> stored = lessonsNamingHer(folder->path());
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            const QJsonObject lesson = ask(u"lessonV3/detail"_s, {}, QUrlQuery{{u"lessonId"_s, it.key()}})
                                           .value(u"data"_s).toObject().value(u"lesson"_s).toObject();
            // Wants an unfinished single lesson with another student beside her, whose hours show
            // that the finish worked. The last match is taken; the order of a QHash is not fixed,
            // so the test may not rely on which lesson that is.
            if (lesson.value(u"states"_s).toInt() == 0 && lesson.value(u"recurrenceRule"_s).toString().isEmpty()
                && it.value().size() > 1) {
                lessonId = it.key();
                before = it.value();
            }
        }
        QVERIFY(!lessonId.isEmpty());
        const QJsonObject herBefore = entryOf(before, leftOutId);
        QString otherId;
        QJsonArray sent;
        for (const QJsonValue &value : before) {
            const QJsonObject state = value.toObject();
            const bool hers = state.value(u"memberId").toString() == leftOutId;
            if (!hers)
                otherId = state.value(u"memberId").toString();
            // Both are signed in for one hour, billed by hours; the two entries differ in
            // "process", null for her and the stored figure for the other.
            sent.append(QJsonObject{{u"id"_s, state.value(u"id"_s)},
                                    {u"memberId"_s, state.value(u"memberId"_s)},
                                    {u"state"_s, 1},
                                    {u"reduceHour"_s, 1.0},
                                    {u"billingType"_s, 0},
                                    {u"process"_s, hers ? QJsonValue() : QJsonValue(state.value(u"process"_s))}});
        }
        // A missing figure reads as -1 and fails the check below, instead of passing for 0 hours
        // used.
        const double otherUsed = ask(u"member/getDetail"_s, {{u"memberId"_s, otherId}}).value(u"data"_s).toObject()
                                     .value(u"process"_s).toDouble(-1);
        QVERIFY(otherUsed >= 0);

        // Writes go through call() with a key. A repeated key is answered from the kept answer and
        // applies nothing, so the change of hours further down has its own.
        const QJsonObject finished = practice->call(u"lessonV3/finish"_s, {{u"lessonId"_s, lessonId}, {u"lessonMemberList"_s, sent}},
                                                    u"finish-left-out"_s);
        QCOMPARE(finished.value(u"code"_s).toInt(-1), 0);

        const QJsonObject herAfter = entryOf(lessonsNamingHer(folder->path()).value(lessonId), leftOutId);
        // Shows that the finish did reach her state, so the unchanged figures below are not those
        // of a state it passed over.
        QCOMPARE(herAfter.value(u"state"_s).toBool(), true);
        // Compares the values as stored, so a figure that vanished would fail as surely as one
        // that changed.
        QCOMPARE(herAfter.value(u"total"_s), herBefore.value(u"total"_s));
        QCOMPARE(herAfter.value(u"process"_s), herBefore.value(u"process"_s));
        for (const auto &[path, states] : readsOf(lessonId)) {
            QVERIFY2(!hasFigures(entryOf(states, leftOutId)), qPrintable(path));
            QVERIFY2(hasFigures(entryOf(states, otherId)), qPrintable(path));
        }
        // Exactly the one hour sent for him: 4.5 used before must read 5.5 now.
        QCOMPARE(ask(u"member/getDetail"_s, {{u"memberId"_s, otherId}}).value(u"data"_s).toObject().value(u"process"_s).toDouble(),
                 otherUsed + 1.0);

        // Her hours changed on the finished lesson: the answer names none of her figures.
        const QJsonObject changed = practice->call(
            u"lessonState/updateV2"_s, {{u"id"_s, herAfter.value(u"id"_s)}, {u"reduceHour"_s, 2.0}}, u"hours-left-out"_s);
        // A refusal would carry no figures either, so success is checked first.
        QCOMPARE(changed.value(u"code"_s).toInt(-1), 0);
        QVERIFY(!hasFigures(changed.value(u"data"_s).toObject()));
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestLocalServiceLeftOut)
#include "tst_local_service_left_out.moc"
