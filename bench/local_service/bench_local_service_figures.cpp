// The local service's figure reads after a change: a read costs what the change did, not what
// the practice holds. At a real practice's size (2,008 students, 20,000 finished lessons with a
// student each, 5,000 payments, 305 leads) the student list and the students' statistics right
// after a renewal against the same read with nothing changed (processor time of the thread); at
// ten times that size the student list right after a write (wall time, against a second), and
// the slowest of 100 student adds against their median (processor time, the wall time beside
// it). The practices run in this process, answered as the gateway asks them, their store writing
// to disk.
#include "bench_ratio.h"
#include "practice_in_process.h"
#include "sized_practice_seed.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

namespace {

constexpr int rounds = 21;
constexpr int adds = 100;
constexpr int bigReads = 5;

[[noreturn]] void failFigures(const char *what)
{
    std::fprintf(stderr, "bench_local_service_figures: %s\n", what);
    std::exit(1);
}

struct FiguresSized {
    QTemporaryDir folder;
    PracticeInProcess practice{folder.path()};
    int writes = 0;
};

void seedFigures(FiguresSized &sized, int scale)
{
    if (!sized.practice.start())
        failFigures("a practice did not start");
    QRandomGenerator random(95);
    const QDateTime now = QDateTime::currentDateTime();
    const LocalStore::Saved saved = sized.practice.practice().change([&](const LocalStore::Fakes &fakes) {
        SizedPracticeSeed{2000 * scale, 20000 * scale, 5000 * scale, 305 * scale}.fill(fakes, random, now);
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
    checked(sized, QStringLiteral("paymentRecord/submit"),
            {{QStringLiteral("memberId"), QString::number(5000 + sized.writes % 40)},
             {QStringLiteral("price"), QString::number(500 + sized.writes % 7 * 50)},
             {QStringLiteral("lessonHour"), 10}},
            QStringLiteral("renew-%1").arg(sized.writes), "a renewal was refused");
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

int figuresRecorded = 0;

// The read right after a renewal against the same read with nothing changed, round by round.
void afterRenewal(const char *name, FiguresSized &sized, void (*read)(FiguresSized &))
{
    std::vector<double> changed, unchanged;
    renewFigures(sized);
    read(sized);
    for (int round = 0; round < rounds; ++round) {
        unchanged.push_back(BenchRatio::timeMs([&] { read(sized); }));
        renewFigures(sized);
        changed.push_back(BenchRatio::timeMs([&] { read(sized); }));
    }
    BenchRatio::report(name, BenchRatio::median(changed), BenchRatio::median(unchanged), 2, rounds);
    ++figuresRecorded;
}

double wallMs(const std::function<void()> &work)
{
    QElapsedTimer wall;
    wall.start();
    work();
    return double(wall.nsecsElapsed()) / 1e6;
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

    QFile loadavg(QStringLiteral("/proc/loadavg"));
    const QByteArray load = loadavg.open(QIODevice::ReadOnly) ? loadavg.readAll().trimmed() : QByteArray("?");
    std::printf("machine load: %s (%d processors)\n", load.constData(), QThread::idealThreadCount());
    if (figuresRecorded != 4)
        failFigures("not every figure was recorded");
    return 0;
}
