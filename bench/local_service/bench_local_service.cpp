// A write and a read of the local service with 10,000 kept answers, against the same on a
// service that keeps none: a request must cost the same however many it keeps. Both are the
// demo practice in this process, answered as the gateway asks it (its store writing to disk);
// the kept answers are one real keyed write's answer stored under 10,000 keys, read back by a
// start, so that the practices are alike but for them.
#include "bench_ratio.h"
#include "kept_answers.h"
#include "practice_in_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

namespace {

constexpr int keptCount = 10'000;
constexpr int callsPerRound = 10;
constexpr int rounds = 21;

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "bench_local_service: %s\n", what);
    std::exit(1);
}

// The kept answer of the key "fill" again under keptCount other keys, in the store's database.
bool fillKeptAnswers(const QString &folder)
{
    bool filled = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(QDir(folder).filePath(QStringLiteral("practice.db")));
        QSqlQuery query(db);
        if (db.open() && query.exec(QStringLiteral("SELECT at, json FROM kept_answers WHERE key = 'fill'")) && query.next()) {
            const qint64 at = query.value(0).toLongLong();
            const QString json = query.value(1).toString();
            query.finish();
            filled = db.transaction();
            query.prepare(QStringLiteral("INSERT INTO kept_answers(key, at, json) VALUES (?, ?, ?)"));
            for (int index = 0; filled && index < keptCount; ++index) {
                const QString key = QStringLiteral("kept-%1").arg(index);
                query.addBindValue(key);
                query.addBindValue(at);
                query.addBindValue(QString(json).replace(QStringLiteral("\"fill\""), u'"' + key + u'"'));
                filled = query.exec();
            }
            filled = filled && db.commit();
        }
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    return filled;
}

struct Figure {
    double cpuMs;
    double wallMs;
};

Figure timed(const std::function<void()> &work)
{
    QElapsedTimer wall;
    wall.start();
    const double cpu = BenchRatio::timeMs(work);
    return {cpu, double(wall.nsecsElapsed()) / 1e6};
}

// Alternates the two round by round; the figure is the processor time's ratio of medians,
// the wall time printed beside it.
void compare(const char *name, const std::function<void()> &many, const std::function<void()> &none)
{
    many();
    none();
    std::vector<double> manyCpu, noneCpu, manyWall, noneWall;
    for (int round = 0; round < rounds; ++round) {
        const Figure baseline = timed(none);
        const Figure project = timed(many);
        noneCpu.push_back(baseline.cpuMs);
        noneWall.push_back(baseline.wallMs);
        manyCpu.push_back(project.cpuMs);
        manyWall.push_back(project.wallMs);
    }
    std::printf("%s: wall time %.3f ms with %d kept answers, %.3f ms with none, per %d calls\n", name,
                BenchRatio::median(manyWall), keptCount, BenchRatio::median(noneWall), callsPerRound);
    BenchRatio::report(name, BenchRatio::median(manyCpu), BenchRatio::median(noneCpu), 1.5, rounds);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir manyFolder;
    QTemporaryDir noneFolder;
    PracticeInProcess many(manyFolder.path());
    PracticeInProcess none(noneFolder.path());
    if (!many.start() || !none.start() || many.rename(QStringLiteral("老师"), QStringLiteral("fill")) != 0
        || none.rename(QStringLiteral("老师"), QStringLiteral("fill")) != 0)
        fail("the practices did not start");
    many.stop();
    if (!fillKeptAnswers(manyFolder.path()) || !many.start() || !none.start())
        fail("the kept answers could not be stored");
    if (many.practice().keptAnswers().size() < keptCount || none.practice().keptAnswers().size() > 1)
        fail("the kept answers did not load");

    int written = 0;
    const auto writes = [&written](PracticeInProcess &practice) {
        return [&practice, &written] {
            for (int call = 0; call < callsPerRound; ++call, ++written)
                if (practice.rename(written % 2 ? QStringLiteral("王老师") : QStringLiteral("李老师"),
                                    QStringLiteral("write-%1").arg(written)) != 0)
                    fail("a write was refused");
        };
    };
    compare("local_service_write", writes(many), writes(none));
    const auto reads = [](PracticeInProcess &practice) {
        return [&practice] {
            for (int call = 0; call < callsPerRound; ++call)
                if (practice.name().isEmpty())
                    fail("a read was refused");
        };
    };
    compare("local_service_read", reads(many), reads(none));

    QFile loadavg(QStringLiteral("/proc/loadavg"));
    const QByteArray load = loadavg.open(QIODevice::ReadOnly) ? loadavg.readAll().trimmed() : QByteArray("?");
    std::printf("machine load: %s (%d processors)\n", load.constData(), QThread::idealThreadCount());
    return 0;
}
