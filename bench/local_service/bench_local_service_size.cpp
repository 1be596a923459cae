// The local service at a real practice's size (2,008 students, 20,000 finished lessons with a
// student each, 5,000 payments, 305 leads) against the demo practice: a page's read, a renewal,
// a lesson's finish and the other changes a tutor makes most (a lesson added, edited, deleted,
// a sign-in changed, a student added, edited or deleted, a series added, split or deleted, an
// occurrence moved, materialised or deleted, a lead added) must cost about the same whatever the
// size. Both practices also hold 36 students with ten finished lessons each, deleted in turn.
// Both practices run in this process, answered as the gateway asks them, their store
// writing to disk.
#include "bench_ratio.h"
#include "practice_in_process.h"
#include "sized_practice_seed.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

namespace {

constexpr int studentCount = 2008;
constexpr int lessonCount = 20000;
constexpr int paymentCount = 5000;
constexpr int leadCount = 305;
// Students deleted in turn, one a call, in both practices: ten finished lessons each, as a
// student of the big practice has.
constexpr int leaverLessons = 10;
constexpr int rounds = 11;
constexpr int callsPerRound = 3;
// One for each finish: the warm-up's and the rounds'.
constexpr int finishable = (rounds + 1) * callsPerRound;
constexpr int leavers = finishable;

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "bench_local_service_size: %s\n", what);
    std::exit(1);
}

struct Sized {
    QTemporaryDir folder;
    PracticeInProcess practice{folder.path()};
    QStringList lessons; // unfinished, one student's state each: "lessonId stateId"
    int finished = 0;
    int renewals = 0;
    // Lessons added by the timetable's add, deleted in turn.
    QStringList added;
    int deleted = 0;
    int changes = 0;
    // Series added by the timetable's add, each first occurrence's start: moved, materialised,
    // an occurrence deleted, split and deleted in turn, one call each.
    QList<std::pair<QString, qint64>> series;
    int moved = 0;
    int materialised = 0;
    int occurrencesDeleted = 0;
    int split = 0;
    int seriesDeleted = 0;
    int leaversDeleted = 0;
};

// Seeds the practice with the students "5000".."5000+students-1", the finished lessons with one
// of them each, the payments and the leads, and the unfinished lessons the finishes use.
void seed(Sized &sized, int students, int lessons, int payments, int leads)
{
    QRandomGenerator random(95);
    const QDateTime now = QDateTime::currentDateTime();
    const LocalStore::Saved saved = sized.practice.practice().change([&](const LocalStore::Fakes &fakes) {
        SizedPracticeSeed{students, lessons, payments, leads}.fill(fakes, random, now);
        for (int i = 0; i < finishable; ++i)
            sized.lessons << SizedPracticeSeed::addLesson(fakes, now.addDays(-1).addSecs(60 * i), false, QStringLiteral("5000"),
                                                          QStringLiteral("学员0"), false);
        const QString schedule = fakes.lessons.defaultScheduleId();
        for (int i = 0; i < leavers; ++i) {
            const QString leaver = QString::number(9000 + i);
            fakes.members.addStudent({leaver, QStringLiteral("学员%1").arg(leaver), QRgb(0xFF3B82F6), 20, 10});
            for (int lesson = 0; lesson < leaverLessons; ++lesson) {
                QJsonObject finished = FakeLessonApi::single(now.addDays(-7 * (lesson + 1)).addSecs(60 * i), 60, QStringLiteral("钢琴课"));
                finished.insert(QStringLiteral("states"), 1);
                fakes.lessons.addMemberState(fakes.lessons.addLesson(schedule, finished),
                                             FakeLessonApi::memberState(leaver, QStringLiteral("学员%1").arg(leaver), 0xFF3B82F6, true));
            }
        }
    });
    if (saved == LocalStore::Saved::failed || saved == LocalStore::Saved::refused)
        fail("a practice could not be seeded");
}

void read(Sized &sized)
{
    const QJsonObject reply = sized.practice.call(QStringLiteral("member/getLessonStat"), {{QStringLiteral("memberId"), QStringLiteral("5000")}});
    if (reply.value(u"code").toInt(-1) != 0)
        fail("a read was refused");
}

void renew(Sized &sized)
{
    const QString key = QStringLiteral("renew-%1").arg(sized.renewals++);
    const QJsonObject reply = sized.practice.call(
        QStringLiteral("paymentRecord/submit"),
        {{QStringLiteral("memberId"), QStringLiteral("5000")}, {QStringLiteral("price"), QStringLiteral("600")}, {QStringLiteral("lessonHour"), 10}}, key);
    if (reply.value(u"code").toInt(-1) != 0)
        fail("a renewal was refused");
}

void finish(Sized &sized)
{
    if (sized.finished >= sized.lessons.size())
        fail("no lesson is left to finish");
    const QStringList ids = sized.lessons.at(sized.finished).split(u' ');
    const QString key = QStringLiteral("finish-%1").arg(sized.finished++);
    const QJsonObject member{{QStringLiteral("id"), ids.at(1)}, {QStringLiteral("state"), 1},
                             {QStringLiteral("reduceHour"), 1}, {QStringLiteral("billingType"), 0}};
    const QJsonObject reply = sized.practice.call(
        QStringLiteral("lessonV3/finish"), {{QStringLiteral("lessonId"), ids.at(0)}, {QStringLiteral("lessonMemberList"), QJsonArray{member}}},
        key);
    if (reply.value(u"code").toInt(-1) != 0)
        fail("a finish was refused");
}

// A change under a key of its own: fails the run unless answered with code 0.
QJsonObject change(Sized &sized, const QString &path, const QJsonObject &body, const char *what)
{
    const QString key = QStringLiteral("change-%1").arg(sized.changes++);
    const QJsonObject reply = sized.practice.call(path, body, key);
    if (reply.value(u"code").toInt(-1) != 0)
        fail(what);
    return reply;
}

// The timetable's add of an hour's lesson with the student "5000": a single lesson (type 0) or
// a series (type 3, with its rule).
QJsonObject lessonBody(const QDateTime &start, int type)
{
    return {{QStringLiteral("title"), QStringLiteral("钢琴课")},
            {QStringLiteral("startTime"), start.toMSecsSinceEpoch()},
            {QStringLiteral("endTime"), start.addSecs(3600).toMSecsSinceEpoch()},
            {QStringLiteral("color"), qint64(0xFF01A1EF)},
            {QStringLiteral("type"), type},
            {QStringLiteral("states"), 0},
            {QStringLiteral("lessonHour"), 1},
            {QStringLiteral("memberIds"), QJsonArray{QStringLiteral("5000")}}};
}

void addLesson(Sized &sized)
{
    const QDateTime start = QDateTime::currentDateTime().addDays(3).addSecs(60 * sized.changes);
    const QJsonObject reply = change(sized, QStringLiteral("lessonV3/addLesson"), lessonBody(start, 0), "a lesson was not added");
    sized.added << reply.value(u"data").toObject().value(u"id").toString();
}

void editLesson(Sized &sized)
{
    const QString lessonId = sized.lessons.at(sized.changes % sized.lessons.size()).split(u' ').at(0);
    change(sized, QStringLiteral("lesson/updateLessonV2"),
           {{QStringLiteral("id"), lessonId}, {QStringLiteral("title"), QStringLiteral("钢琴课 %1").arg(sized.changes)}},
           "a lesson was not edited");
}

void deleteLesson(Sized &sized)
{
    if (sized.deleted >= sized.added.size())
        fail("no added lesson is left to delete");
    change(sized, QStringLiteral("lessonV3/deleteLesson"), {{QStringLiteral("lessonId"), sized.added.at(sized.deleted++)}},
           "a lesson was not deleted");
}

// The student of a finished lesson signed in and out in turn: his hours move with it.
void signIn(Sized &sized)
{
    const QString stateId = sized.lessons.at(0).split(u' ').at(1);
    change(sized, QStringLiteral("lessonState/updateV2"),
           {{QStringLiteral("id"), stateId}, {QStringLiteral("state"), sized.changes % 2}, {QStringLiteral("reduceHour"), 1}},
           "a sign-in was not changed");
}

void addStudent(Sized &sized)
{
    change(sized, QStringLiteral("member/addMemberV2"),
           {{QStringLiteral("name"), QStringLiteral("新学员%1").arg(sized.changes)},
            {QStringLiteral("color"), qint64(0xFF3B82F6)},
            {QStringLiteral("mobile"), QStringLiteral("13900000000")},
            {QStringLiteral("tags"), QJsonArray()}},
           "a student was not added");
}

void editStudent(Sized &sized)
{
    change(sized, QStringLiteral("member/updateMember"),
           {{QStringLiteral("id"), QStringLiteral("5000")},
            {QStringLiteral("name"), QStringLiteral("学员0 %1").arg(sized.changes)},
            {QStringLiteral("color"), qint64(0xFF3B82F6)},
            {QStringLiteral("mobile"), QStringLiteral("13900000000")},
            {QStringLiteral("address"), QStringLiteral("海淀")},
            {QStringLiteral("tags"), QJsonArray()}},
           "a student was not edited");
}

void deleteStudent(Sized &sized)
{
    if (sized.leaversDeleted >= leavers)
        fail("no student is left to delete");
    change(sized, QStringLiteral("member/deleteMemberById"), {{QStringLiteral("memberId"), QString::number(9000 + sized.leaversDeleted++)}},
           "a student was not deleted");
}

// A weekly series with one student, from tomorrow on.
void addSeries(Sized &sized)
{
    const QDateTime start = QDateTime(QDate::currentDate().addDays(1), QTime(8, 0)).addSecs(60 * sized.changes);
    QJsonObject body = lessonBody(start, 3);
    body.insert(QStringLiteral("recurrenceRule"), QStringLiteral("FREQ=WEEKLY"));
    const QJsonObject reply = change(sized, QStringLiteral("lessonV3/addLesson"), body, "a series was not added");
    sized.series.append({reply.value(u"data").toObject().value(u"id").toString(), start.toMSecsSinceEpoch()});
}

// The next added series and the start of its occurrence so many weeks on.
std::pair<QString, qint64> seriesAt(Sized &sized, int &used, int weeks)
{
    if (used >= sized.series.size())
        fail("no added series is left");
    const auto &[id, start] = sized.series.at(used++);
    return {id, QDateTime::fromMSecsSinceEpoch(start).addDays(7 * weeks).toMSecsSinceEpoch()};
}

// An occurrence moved half an hour later, or deleted (kept in the series' place as a deleted one).
void exceptOccurrence(Sized &sized, int &used, int weeks, bool deleted)
{
    const auto [id, start] = seriesAt(sized, used, weeks);
    QJsonObject occurrence{{QStringLiteral("startTime"), start + 30 * 60 * 1000}, {QStringLiteral("endTime"), start + 90 * 60 * 1000}};
    if (deleted)
        occurrence.insert(QStringLiteral("states"), 4);
    change(sized, QStringLiteral("lesson/exceptDatetimeCreateNewLesson"),
           {{QStringLiteral("recurrentLessonId"), id}, {QStringLiteral("needExceptDatetime"), start}, {QStringLiteral("newLesson"), occurrence}},
           "an occurrence was not changed");
}

void moveOccurrence(Sized &sized)
{
    exceptOccurrence(sized, sized.moved, 1, false);
}

void deleteOccurrence(Sized &sized)
{
    exceptOccurrence(sized, sized.occurrencesDeleted, 2, true);
}

void materialiseOccurrence(Sized &sized)
{
    const auto [id, start] = seriesAt(sized, sized.materialised, 3);
    change(sized, QStringLiteral("lessonV3/update"),
           {{QStringLiteral("id"), id}, {QStringLiteral("scope"), 0}, {QStringLiteral("selectedTime"), start}},
           "an occurrence was not materialised");
}

// This and the following occurrences from the fifth week on: a new series an hour later.
void splitSeries(Sized &sized)
{
    const auto [id, start] = seriesAt(sized, sized.split, 4);
    const QDateTime from = QDateTime::fromMSecsSinceEpoch(start).addSecs(3600);
    change(sized, QStringLiteral("lessonV3/updateLoopLessonTodayAfter"),
           {{QStringLiteral("updateLessonRule"), QStringLiteral("FREQ=WEEKLY")},
            {QStringLiteral("updateLessonLessonId"), id},
            {QStringLiteral("recurrenceEndDate"), QDateTime(from.date().addDays(-1), QTime(23, 59, 59)).toMSecsSinceEpoch()},
            {QStringLiteral("lesson"), QJsonObject{{QStringLiteral("title"), QStringLiteral("钢琴课")},
                                                   {QStringLiteral("startTime"), from.toMSecsSinceEpoch()},
                                                   {QStringLiteral("endTime"), from.addSecs(3600).toMSecsSinceEpoch()},
                                                   {QStringLiteral("recurrenceRule"), QStringLiteral("FREQ=WEEKLY")},
                                                   {QStringLiteral("type"), 3},
                                                   {QStringLiteral("states"), 0},
                                                   {QStringLiteral("lessonHour"), 1}}}},
           "a series was not split");
}

// The series as the calls before left it, with its three changed occurrences.
void deleteSeries(Sized &sized)
{
    const QString id = seriesAt(sized, sized.seriesDeleted, 0).first;
    change(sized, QStringLiteral("lesson/deleteLesson"), {{QStringLiteral("lessonId"), id}, {QStringLiteral("scope"), 2}},
           "a series was not deleted");
}

void addLead(Sized &sized)
{
    change(sized, QStringLiteral("recruit/lead/add"),
           {{QStringLiteral("name"), QStringLiteral("家长 %1").arg(sized.changes)},
            {QStringLiteral("phone"), QStringLiteral("13700000000")},
            {QStringLiteral("subject"), QStringLiteral("钢琴")},
            {QStringLiteral("status"), 0}},
           "a lead was not added");
}

int recorded = 0;

// Alternates the two round by round; the figure is the processor time's ratio of medians, the
// wall time a call beside it (the absolute figure a page waits for). A change the store does
// not yet take record by record (figure false) prints its wall times only.
void compare(const char *name, Sized &big, Sized &demo, void (*call)(Sized &), bool figure = true)
{
    const auto calls = [call](Sized &sized) {
        return [&sized, call] {
            for (int index = 0; index < callsPerRound; ++index)
                call(sized);
        };
    };
    calls(big)();
    calls(demo)();
    std::vector<double> bigCpu, demoCpu, bigWall, demoWall;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer wall;
        wall.start();
        demoCpu.push_back(BenchRatio::timeMs(calls(demo)));
        demoWall.push_back(double(wall.nsecsElapsed()) / 1e6 / callsPerRound);
        wall.restart();
        bigCpu.push_back(BenchRatio::timeMs(calls(big)));
        bigWall.push_back(double(wall.nsecsElapsed()) / 1e6 / callsPerRound);
    }
    std::printf("%s: wall time %.2f ms a call at %d students, %.2f ms at the demo's size\n", name,
                BenchRatio::median(bigWall), studentCount, BenchRatio::median(demoWall));
    if (figure)
        BenchRatio::report(name, BenchRatio::median(bigCpu), BenchRatio::median(demoCpu), 1.5, rounds);
    std::fflush(stdout);
    ++recorded;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Sized big;
    Sized demo;
    if (!big.practice.start() || !demo.practice.start())
        fail("the practices did not start");
    QElapsedTimer seeding;
    seeding.start();
    seed(big, studentCount, lessonCount, paymentCount, leadCount);
    seed(demo, 1, 0, 0, 0);
    std::printf("seeded in %.1f s\n", double(seeding.elapsed()) / 1000);
    // A start reads the big practice back, as the service's next start would, and rewrites none
    // of it.
    big.practice.stop();
    {
        QElapsedTimer starting;
        starting.start();
        LocalPractice again(LocalPractice::Kind::demo, big.folder.path(), QStringLiteral("10001"),
                            QString::fromLatin1(DemoPractice::mobile));
        QString message;
        if (again.open(false, &message) != LocalStore::Loaded::restored)
            fail("the big practice was not read back");
        std::printf("a start read the big practice back in %lld ms\n", starting.elapsed());
        if (again.store().rowsWritten() != 0)
            fail("a start rewrote stored rows");
    }
    if (!big.practice.start())
        fail("the big practice did not start again");

    compare("local_service_size_read", big, demo, read);
    compare("local_service_size_renewal", big, demo, renew);
    compare("local_service_size_finish", big, demo, finish);
    compare("local_service_size_lesson_add", big, demo, addLesson);
    compare("local_service_size_lesson_edit", big, demo, editLesson);
    compare("local_service_size_lesson_delete", big, demo, deleteLesson);
    compare("local_service_size_sign_in", big, demo, signIn);
    compare("local_service_size_student_add", big, demo, addStudent);
    compare("local_service_size_student_edit", big, demo, editStudent);
    compare("local_service_size_student_delete", big, demo, deleteStudent);
    compare("local_service_size_series_add", big, demo, addSeries);
    compare("local_service_size_occurrence_move", big, demo, moveOccurrence);
    compare("local_service_size_occurrence_delete", big, demo, deleteOccurrence);
    compare("local_service_size_occurrence_materialise", big, demo, materialiseOccurrence);
    compare("local_service_size_series_split", big, demo, splitSeries);
    compare("local_service_size_series_delete", big, demo, deleteSeries);
    compare("local_service_size_lead_add", big, demo, addLead, false);

    QFile loadavg(QStringLiteral("/proc/loadavg"));
    const QByteArray load = loadavg.open(QIODevice::ReadOnly) ? loadavg.readAll().trimmed() : QByteArray("?");
    std::printf("machine load: %s (%d processors)\n", load.constData(), QThread::idealThreadCount());
    if (recorded != 17)
        fail("not every figure was recorded");
    return 0;
}
