// The local service's start and its import of an older service's state.json at ten times a real
// practice's size (20,080 students, 200,000 finished lessons with a student each, 50,000
// payments, 3,050 leads) against the real one's: reading a practice back must cost about ten
// times as much, not the square of it. Processor time of the thread, which waiting on a busy
// disk does not inflate.
#include "bench_ratio.h"
#include "practice_in_process.h"
#include "sized_practice_seed.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

constexpr int rounds = 3;
// About ten times, with room for the sorting, the hashes growing and the allocator at ten
// times the size (a flat profile, no step that grows with the square).
constexpr double target = 15;

[[noreturn]] void failStart(const char *what)
{
    std::fprintf(stderr, "bench_local_service_start: %s\n", what);
    std::exit(1);
}

struct StartSized {
    QTemporaryDir stored;
    // state.json alone, as an older service left the same practice.
    QTemporaryDir legacy;
    QByteArray legacyState;
};

void seedStart(StartSized &sized, int scale)
{
    PracticeInProcess practice(sized.stored.path());
    if (!practice.start())
        failStart("a practice did not start");
    QRandomGenerator random(95);
    const QDateTime now = QDateTime::currentDateTime();
    const LocalStore::Saved saved = practice.practice().change([&](const LocalStore::Fakes &fakes) {
        SizedPracticeSeed{2008 * scale, 20000 * scale, 5000 * scale, 305 * scale}.fill(fakes, random, now);
    });
    if (saved != LocalStore::Saved::written)
        failStart("a practice could not be seeded");
    practice.stop();
    sized.legacyState = QJsonDocument(LocalStore::readStored(sized.stored.path())).toJson(QJsonDocument::Compact);
}

// A start of the service on the folder, as main() makes it: its processor time.
double startOn(const QString &folder, bool importing)
{
    const double before = BenchRatio::threadMs();
    LocalPractice practice(LocalPractice::Kind::demo, folder, QStringLiteral("10001"), QString::fromLatin1(DemoPractice::mobile));
    QString message;
    if (practice.open(false, &message) != LocalStore::Loaded::restored || !message.isEmpty())
        failStart(qPrintable(QStringLiteral("a practice was not read back: ") + message));
    if (!importing && practice.store().rowsWritten() != 0)
        failStart("a start rewrote stored rows");
    return BenchRatio::threadMs() - before;
}

double startMs(StartSized &sized)
{
    return startOn(sized.stored.path(), false);
}

double importMs(StartSized &sized)
{
    const QDir folder(sized.legacy.path());
    for (const QString &name : folder.entryList(QDir::Files))
        QFile::remove(folder.filePath(name));
    QFile state(folder.filePath(QStringLiteral("state.json")));
    if (!state.open(QIODevice::WriteOnly) || state.write(sized.legacyState) != sized.legacyState.size())
        failStart("state.json could not be written");
    state.close();
    return startOn(folder.path(), true);
}

int startRecorded = 0;

void compareSizes(const char *name, StartSized &big, StartSized &real, double (*start)(StartSized &))
{
    std::vector<double> bigMs, realMs;
    for (int round = 0; round < rounds; ++round) {
        realMs.push_back(start(real));
        bigMs.push_back(start(big));
    }
    std::printf("%s: %.0f ms at 20,080 students, %.0f ms at 2,008\n", name, BenchRatio::median(bigMs), BenchRatio::median(realMs));
    BenchRatio::report(name, BenchRatio::median(bigMs), BenchRatio::median(realMs), target, rounds);
    ++startRecorded;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    StartSized big;
    StartSized real;
    QElapsedTimer seeding;
    seeding.start();
    seedStart(real, 1);
    seedStart(big, 10);
    std::printf("seeded in %.1f s\n", double(seeding.elapsed()) / 1000);
    std::fflush(stdout);
    compareSizes("local_service_start_tenfold", big, real, startMs);
    compareSizes("local_service_import_tenfold", big, real, importMs);
    if (startRecorded != 2)
        failStart("a figure was not recorded");
    return 0;
}
