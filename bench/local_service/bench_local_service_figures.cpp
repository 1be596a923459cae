// The local service's figure reads after a change: a read costs what the change did, not what
// the practice holds. At a real practice's size (2,008 students, 20,000 finished lessons with a
// student each, 5,000 payments, 305 leads) the student list and the students' statistics right
// after a renewal against the same read with nothing changed (processor time of the thread); at
// ten times that size the student list right after a write (wall time, against a second), and
// the slowest of 100 student adds against their median (processor time, the wall time beside
// it). The writes that name what they change (a note, rest times, a timetable, a payment
// deleted, a plan, a booking confirmed, the booking setting, a lesson added or finished) against
// a renewal at the real size (wall time: 5 times a renewal's, or 20 ms) and against 100 ms at ten
// times it; the statistics right after a new lesson, a finish and a note against the unchanged
// read at both sizes. The practices run in this process, answered as the gateway asks them,
// their store writing to disk.
#include "bench_ratio.h"
#include "practice_in_process.h"
#include "sized_practice_seed.h"

#include "fake_student_lesson_api.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <iterator>

namespace {

constexpr int rounds = 21;
constexpr int adds = 100;
constexpr int bigReads = 5;
constexpr int bigStatistics = 11;

[[noreturn]] void failFigures(const char *what)
{
    std::fprintf(stderr, "bench_local_service_figures: %s\n", what);
    std::exit(1);
}

struct FiguresSized {
    QTemporaryDir folder;
    PracticeInProcess practice{folder.path()};
    int writes = 0;
    QString schedule;
    // The lessons waiting to be booked, the last lesson added and its student's state, the
    // last plan sold.
    QStringList bookings;
    QString lesson;
    QString state;
    qint64 plan = 0;
    QString payment;
};

constexpr int bookingsSeeded = 40;

void seedFigures(FiguresSized &sized, int scale)
{
    if (!sized.practice.start())
        failFigures("a practice did not start");
    QRandomGenerator random(95);
    const QDateTime now = QDateTime::currentDateTime();
    const LocalStore::Saved saved = sized.practice.practice().change([&](const LocalStore::Fakes &fakes) {
        SizedPracticeSeed{2000 * scale, 20000 * scale, 5000 * scale, 305 * scale}.fill(fakes, random, now);
        sized.schedule = fakes.lessons.defaultScheduleId();
        for (int i = 0; i < bookingsSeeded; ++i) {
            const QString lessonId = fakes.lessons.nextLessonId();
            QJsonObject booking = FakeStudentLessonApi::booking(lessonId, now.addDays(1 + i % 14).addSecs(3600 * (i % 8)), 60, 1,
                                                                QStringLiteral("学员%1").arg(i));
            booking.insert(QStringLiteral("memberId"), QString::number(5000 + i));
            // As the demo's bookings carry it, which the store's forms follow.
            booking.insert(QStringLiteral("memberColor"), QString::number(0xFF3B82F6));
            fakes.studentLessons.bookings().append(booking);
            sized.bookings << lessonId;
        }
    });
    if (saved != LocalStore::Saved::written)
        failFigures("a practice could not be seeded");
}

QJsonObject checked(FiguresSized &sized, const QString &path, const QJsonObject &body, const QString &key, const char *what)
{
    const QJsonObject reply = sized.practice.call(path, body, key);
    if (reply.value(u"code").toInt(-1) != 0)
        failFigures(what);
    return reply;
}

// A renewal of a student of the seed: his hour price moves, and with it his attendance's worth.
void renewFigures(FiguresSized &sized)
{
    sized.payment = QString::number(checked(sized, QStringLiteral("paymentRecord/submit"),
            {{QStringLiteral("memberId"), QString::number(5000 + sized.writes % 40)},
             {QStringLiteral("price"), QString::number(500 + sized.writes % 7 * 50)},
             {QStringLiteral("lessonHour"), 10}},
            QStringLiteral("renew-%1").arg(sized.writes), "a renewal was refused").value(u"data").toInteger());
    ++sized.writes;
}

void addStudentFigures(FiguresSized &sized)
{
    checked(sized, QStringLiteral("member/addMemberV2"),
            {{QStringLiteral("name"), QStringLiteral("新学员%1").arg(sized.writes)},
             {QStringLiteral("color"), qint64(0xFF3B82F6)},
             {QStringLiteral("mobile"), QStringLiteral("13900000000")},
             {QStringLiteral("tags"), QJsonArray()}},
            QStringLiteral("add-%1").arg(sized.writes), "a student was not added");
    ++sized.writes;
}

void readStudents(FiguresSized &sized)
{
    if (sized.practice.call(QStringLiteral("member/getMembersV2"), {}).value(u"data").toArray().isEmpty())
        failFigures("the student list was empty");
}

// The students' hours of the last thirty days, as the statistics page reads them.
void readStatistics(FiguresSized &sized)
{
    const QDate today = QDate::currentDate();
    const QJsonObject month{{QStringLiteral("startDatetime"), today.addDays(-30).startOfDay().toMSecsSinceEpoch()},
                            {QStringLiteral("endDatetime"), today.addDays(1).startOfDay().toMSecsSinceEpoch() - 1}};
    if (sized.practice.call(QStringLiteral("statistics/getAllMemberStatistics"), month).value(u"data").toArray().isEmpty())
        failFigures("the students' statistics were empty");
}

// The writes timed besides the renewal, each ending in a check that it was made.
struct TimedWrite {
    const char *name;
    void (*write)(FiguresSized &);
    // What it needs, made untimed before it.
    void (*before)(FiguresSized &) = nullptr;
};

QString keyOf(FiguresSized &sized)
{
    return QStringLiteral("write-%1").arg(sized.writes++);
}

void newLesson(FiguresSized &sized)
{
    const QDateTime start(QDate::currentDate(), QTime(7, 0));
    const QString student = QString::number(5000 + sized.writes % 40);
    sized.lesson = checked(sized, QStringLiteral("lessonV3/addLesson"),
                           {{QStringLiteral("title"), QStringLiteral("钢琴课")},
                            {QStringLiteral("startTime"), start.toMSecsSinceEpoch()},
                            {QStringLiteral("endTime"), start.addSecs(3600).toMSecsSinceEpoch()},
                            {QStringLiteral("color"), qint64(0xFF01A1EF)},
                            {QStringLiteral("type"), 0},
                            {QStringLiteral("states"), 0},
                            {QStringLiteral("lessonHour"), 1},
                            {QStringLiteral("memberIds"), QJsonArray{student}}},
                           keyOf(sized), "a lesson was not added")
                       .value(u"data").toObject().value(u"id").toString();
    sized.state = sized.practice.call(QStringLiteral("lessonState/getLessonMemberStateV3"), {{QStringLiteral("lessonId"), sized.lesson}})
                      .value(u"data").toArray().at(0).toObject().value(u"id").toString();
    if (sized.lesson.isEmpty() || sized.state.isEmpty())
        failFigures("a lesson added had no student");
}

void finishLesson(FiguresSized &sized)
{
    checked(sized, QStringLiteral("lessonV3/finish"),
            {{QStringLiteral("lessonId"), sized.lesson},
             {QStringLiteral("lessonMemberList"), QJsonArray{QJsonObject{{QStringLiteral("id"), sized.state},
                                                                         {QStringLiteral("state"), 1},
                                                                         {QStringLiteral("reduceHour"), 1},
                                                                         {QStringLiteral("billingType"), 0}}}}},
            keyOf(sized), "a lesson was not finished");
}

void saveNote(FiguresSized &sized)
{
    checked(sized, QStringLiteral("lesson/note/save"),
            {{QStringLiteral("lessonId"), sized.lesson},
             {QStringLiteral("content"), QStringLiteral("音阶练习 %1").arg(sized.writes)},
             {QStringLiteral("homework"), QStringLiteral("每天二十分钟")},
             {QStringLiteral("nextPlan"), QStringLiteral("新曲目")},
             {QStringLiteral("privateMemo"), QString()}},
            keyOf(sized), "a note was not saved");
}

void giveFeedback(FiguresSized &sized)
{
    checked(sized, QStringLiteral("lesson/note/feedback"),
            {{QStringLiteral("lessonId"), sized.lesson},
             {QStringLiteral("memberId"), QStringLiteral("5000")},
             {QStringLiteral("rating"), 1 + sized.writes % 5},
             {QStringLiteral("comment"), QStringLiteral("很认真")}},
            keyOf(sized), "a feedback was not saved");
}

void saveRestTimes(FiguresSized &sized)
{
    checked(sized, QStringLiteral("teacherRestTime/saveAll"),
            {{QStringLiteral("items"), QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("rest-demo")},
                                                              {QStringLiteral("weekday"), 3},
                                                              {QStringLiteral("startMinute"), 600 + sized.writes % 60},
                                                              {QStringLiteral("endMinute"), 780}}}}},
            keyOf(sized), "the rest times were not saved");
}

void renameTimetable(FiguresSized &sized)
{
    checked(sized, QStringLiteral("schedule/update"),
            {{QStringLiteral("id"), sized.schedule}, {QStringLiteral("name"), QStringLiteral("课表%1").arg(sized.writes)}},
            keyOf(sized), "the timetable was not renamed");
}

void saveBookingSetting(FiguresSized &sized)
{
    checked(sized, QStringLiteral("teacherBookingSetting/save"),
            {{QStringLiteral("id"), QStringLiteral("booking-demo")},
             {QStringLiteral("bookingEnabled"), 1},
             {QStringLiteral("bookingMinAdvanceMinutes"), 60 + sized.writes % 60},
             {QStringLiteral("scheduleStartMinute"), 8 * 60},
             {QStringLiteral("scheduleEndMinute"), 21 * 60}},
            keyOf(sized), "the booking setting was not saved");
}

// The renewal made before it, untimed.
void deletePayment(FiguresSized &sized)
{
    if (!checked(sized, QStringLiteral("paymentRecord/deleteById"), {{QStringLiteral("id"), sized.payment}}, keyOf(sized),
                 "a payment was not deleted")
             .value(u"data").toBool())
        failFigures("the payment to delete was not there");
}

void confirmBooking(FiguresSized &sized)
{
    if (sized.bookings.isEmpty())
        failFigures("no booking was left to confirm");
    checked(sized, QStringLiteral("lesson/booking/confirm"), {{QStringLiteral("lessonId"), sized.bookings.takeFirst()}},
            keyOf(sized), "a booking was not confirmed");
}

QJsonObject planBody(FiguresSized &sized, int months)
{
    return {{QStringLiteral("memberId"), QString::number(5000 + sized.writes % 40)},
            {QStringLiteral("periodType"), 1},
            {QStringLiteral("startDate"), QDate::currentDate().toString(Qt::ISODate)},
            {QStringLiteral("endDate"), QDate::currentDate().addMonths(months).toString(Qt::ISODate)},
            {QStringLiteral("limitType"), 0},
            {QStringLiteral("limitCount"), 0},
            {QStringLiteral("price"), 300}};
}

void addPlan(FiguresSized &sized)
{
    sized.plan = checked(sized, QStringLiteral("memberSubscription/add"), planBody(sized, 1), keyOf(sized), "a plan was not sold")
                     .value(u"data").toObject().value(u"id").toInteger();
}

void updatePlan(FiguresSized &sized)
{
    QJsonObject body = planBody(sized, 2);
    body.insert(QStringLiteral("id"), sized.plan);
    checked(sized, QStringLiteral("memberSubscription/update"), body, keyOf(sized), "a plan was not changed");
}

void pausePlan(FiguresSized &sized)
{
    checked(sized, QStringLiteral("memberSubscription/pause"),
            {{QStringLiteral("subscriptionId"), sized.plan},
             {QStringLiteral("startDate"), QDate::currentDate().addDays(1).toString(Qt::ISODate)},
             {QStringLiteral("endDate"), QDate::currentDate().addDays(3).toString(Qt::ISODate)}},
            keyOf(sized), "a plan was not paused");
}

void resumePlan(FiguresSized &sized)
{
    checked(sized, QStringLiteral("memberSubscription/resume"), {{QStringLiteral("subscriptionId"), sized.plan}}, keyOf(sized),
            "a plan was not resumed");
}

int figuresRecorded = 0;

// The read right after a change against the same read with nothing changed, round by round
// (before: what the change needs, made and read before the unchanged read).
void afterChange(const char *name, FiguresSized &sized, void (*change)(FiguresSized &), void (*read)(FiguresSized &),
                 double target, int times = rounds, void (*before)(FiguresSized &) = nullptr)
{
    std::vector<double> changed, unchanged;
    if (before)
        before(sized);
    change(sized);
    read(sized);
    for (int round = 0; round < times; ++round) {
        if (before) {
            before(sized);
            read(sized);
        }
        unchanged.push_back(BenchRatio::timeMs([&] { read(sized); }));
        change(sized);
        changed.push_back(BenchRatio::timeMs([&] { read(sized); }));
    }
    BenchRatio::report(name, BenchRatio::median(changed), BenchRatio::median(unchanged), target, times);
    ++figuresRecorded;
}

void afterRenewal(const char *name, FiguresSized &sized, void (*read)(FiguresSized &))
{
    afterChange(name, sized, renewFigures, read, 2);
}

// The statistics right after a lesson added, a lesson finished and a note saved.
void statisticsAfterLessons(FiguresSized &sized, int times, const char *newLessonName, const char *finishName,
                            const char *noteName)
{
    afterChange(newLessonName, sized, newLesson, readStatistics, 1.5, times);
    afterChange(finishName, sized, finishLesson, readStatistics, 1.5, times, newLesson);
    afterChange(noteName, sized, saveNote, readStatistics, 1.5, times);
}

const TimedWrite timedWrites[] = {
    {"a lesson added", newLesson},
    {"a note saved", saveNote},
    {"a feedback given", giveFeedback},
    {"a lesson finished", finishLesson},
    {"rest times saved", saveRestTimes},
    {"a timetable renamed", renameTimetable},
    {"the booking setting saved", saveBookingSetting},
    {"a payment deleted", deletePayment, renewFigures},
    {"a booking confirmed", confirmBooking},
    {"a plan sold", addPlan},
    {"a plan changed", updatePlan},
    {"a plan paused", pausePlan},
    {"a plan resumed", resumePlan},
    // Last: what the others are held against.
    {"a renewal", renewFigures},
};
constexpr std::size_t writeKinds = std::size(timedWrites);

double wallMs(const std::function<void()> &work)
{
    QElapsedTimer wall;
    wall.start();
    work();
    return double(wall.nsecsElapsed()) / 1e6;
}

// Each write's wall time (what the app waits for), one of each a round after an untimed round.
std::vector<std::vector<double>> timeWrites(FiguresSized &sized, int times)
{
    std::vector<std::vector<double>> taken(writeKinds);
    for (int round = -1; round < times; ++round) {
        for (std::size_t kind = 0; kind < writeKinds; ++kind) {
            if (timedWrites[kind].before)
                timedWrites[kind].before(sized);
            const double ms = wallMs([&] { timedWrites[kind].write(sized); });
            if (round >= 0)
                taken[kind].push_back(ms);
        }
    }
    return taken;
}

void printWrites(const std::vector<std::vector<double>> &taken, const char *scale)
{
    for (std::size_t kind = 0; kind < writeKinds; ++kind)
        std::printf("  %s: wall time %.2f ms median, %.2f ms slowest of %zu at %s\n", timedWrites[kind].name,
                    BenchRatio::median(taken[kind]), *std::max_element(taken[kind].cbegin(), taken[kind].cend()),
                    taken[kind].size(), scale);
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QElapsedTimer seeding;
    seeding.start();
    FiguresSized real;
    seedFigures(real, 1);
    std::printf("seeded 2,008 students in %.1f s\n", double(seeding.elapsed()) / 1000);
    std::fflush(stdout);
    afterRenewal("local_service_figures_student_list_after_renewal", real, readStudents);
    afterRenewal("local_service_figures_statistics_after_renewal", real, readStatistics);
    statisticsAfterLessons(real, rounds, "local_service_figures_statistics_after_new_lesson",
                           "local_service_figures_statistics_after_finish", "local_service_figures_statistics_after_note");
    {
        // Each against 5 times a renewal, or 20 ms when that is more: the slowest's median.
        const std::vector<std::vector<double>> taken = timeWrites(real, rounds);
        printWrites(taken, "2,008 students");
        const double renewal = BenchRatio::median(taken.back());
        double slowest = 0;
        for (std::size_t kind = 0; kind + 1 < writeKinds; ++kind)
            slowest = std::max(slowest, BenchRatio::median(taken[kind]));
        std::printf("local_service_figures_writes_against_renewal: slowest %.2f ms, a renewal %.2f ms, median of %d\n", slowest,
                    renewal, rounds);
        std::printf("ratio local_service_figures_writes_against_renewal %.2f 5.00\n", slowest / std::max(renewal, 4.0));
        ++figuresRecorded;
    }
    real.practice.stop();

    seeding.restart();
    FiguresSized big;
    seedFigures(big, 10);
    // Read back by a start, as the service's would be, and counted once in full, as the first
    // figure read after a start does.
    big.practice.stop();
    if (!big.practice.start())
        failFigures("the big practice did not start again");
    readStatistics(big);
    std::printf("seeded 20,008 students in %.1f s\n", double(seeding.elapsed()) / 1000);
    std::fflush(stdout);

    // The first writes after a start read the store's pages from the disk (the first two
    // timed took twice the others): a warm-up.
    for (int warmUp = 0; warmUp < 3; ++warmUp)
        addStudentFigures(big);
    std::vector<double> addCpu, addWall;
    for (int add = 0; add < adds; ++add) {
        double cpu = 0;
        addWall.push_back(wallMs([&] { cpu = BenchRatio::timeMs([&] { addStudentFigures(big); }); }));
        addCpu.push_back(cpu);
    }
    // The adds that took more than three times the median, for a look at what they waited on.
    for (int add = 0; add < adds; ++add)
        if (addCpu[add] > 3 * BenchRatio::median(addCpu) || addWall[add] > 3 * BenchRatio::median(addWall))
            std::printf("student add %d of %d: %.2f ms processor time, %.2f ms wall time\n", add + 1, adds, addCpu[add], addWall[add]);
    const double slowestCpu = *std::max_element(addCpu.cbegin(), addCpu.cend());
    const double slowestWall = *std::max_element(addWall.cbegin(), addWall.cend());
    std::printf("local_service_figures_student_add_slowest: wall time %.2f ms slowest, %.2f ms median of %d adds at 20,008 students\n",
                slowestWall, BenchRatio::median(addWall), adds);
    BenchRatio::report("local_service_figures_student_add_slowest", slowestCpu, BenchRatio::median(addCpu), 3, adds);
    ++figuresRecorded;

    // The student list right after a renewal and right after a student added: the slower's
    // median, in seconds against one.
    std::vector<double> afterRenewalMs, afterAddMs;
    for (int round = 0; round < bigReads; ++round) {
        renewFigures(big);
        afterRenewalMs.push_back(wallMs([&] { readStudents(big); }));
        addStudentFigures(big);
        afterAddMs.push_back(wallMs([&] { readStudents(big); }));
    }
    const double slower = std::max(BenchRatio::median(afterRenewalMs), BenchRatio::median(afterAddMs));
    std::printf("local_service_figures_student_list_after_write_tenfold: wall time %.1f ms after a renewal, %.1f ms after a "
                "student added, median of %d at 20,008 students\n",
                BenchRatio::median(afterRenewalMs), BenchRatio::median(afterAddMs), bigReads);
    std::printf("ratio local_service_figures_student_list_after_write_tenfold %.2f 1.00\n", slower / 1000);
    ++figuresRecorded;

    // More rounds than the other reads here: at this size the unchanged read itself varies by a
    // third on a busy machine.
    statisticsAfterLessons(big, bigStatistics, "local_service_figures_statistics_after_new_lesson_tenfold",
                           "local_service_figures_statistics_after_finish_tenfold",
                           "local_service_figures_statistics_after_note_tenfold");
    {
        // Each under 100 ms: the slowest's median against it.
        const std::vector<std::vector<double>> taken = timeWrites(big, bigReads);
        printWrites(taken, "20,008 students");
        double slowest = 0;
        for (std::size_t kind = 0; kind < writeKinds; ++kind)
            slowest = std::max(slowest, BenchRatio::median(taken[kind]));
        std::printf("ratio local_service_figures_writes_tenfold %.2f 1.00\n", slowest / 100);
        ++figuresRecorded;
    }

    QFile loadavg(QStringLiteral("/proc/loadavg"));
    const QByteArray load = loadavg.open(QIODevice::ReadOnly) ? loadavg.readAll().trimmed() : QByteArray("?");
    std::printf("machine load: %s (%d processors)\n", load.constData(), QThread::idealThreadCount());
    if (figuresRecorded != 12)
        failFigures("not every figure was recorded");
    return 0;
}
