// Start-up against the least a Qt Widgets program does: the app (bench_first_paint_app, as
// main() starts it), signed out, on the agreement page and on the home page, against
// bench_first_paint_baseline (Qt Widgets only: one Chinese label in the app's font families
// and size). Every run is a fresh process, the kinds alternate round by round, and each
// figure is the median of the rounds' app / baseline ratios: the processor time the process used until its
// first frame was flushed (waiting for a busy machine does not inflate it; the time on the
// clock is printed beside it), and its peak resident memory a second after that frame. Runs
// on the offscreen platform and, when DISPLAY is set, on xcb too.
#include "bench_ratio.h"
#include "core/app/flavor.h"
#include "core/app/frame_prefs.h"
#include "core/app/window_geometry.h"
#include "core/l10n/app_localizations.h"
#include "core/util/shared_util.h"
#include "first_paint_probe.h"
#include "ui/theme/app_typography.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <map>

namespace {

struct ChildRun {
    double processMs = 0;
    double wallMs = 0;
    double peakMiB = 0;
};

struct ChildKind {
    QString program;
    QStringList arguments;
    QString configHome;
};

ChildRun runChild(const ChildKind &kind, const QString &platform)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), kind.configHome);
    // Nothing listens there: a request fails at once instead of reaching a real service.
    environment.insert(QStringLiteral("KESTROVA_API_BASE"),
        QStringLiteral("http://127.0.0.1:9/kestrova-api/api/"));
    child.setProcessEnvironment(environment);
    const double startedAt = FirstPaintProbe::clockMs(CLOCK_MONOTONIC);
    child.start(kind.program, kind.arguments);
    if (!child.waitForFinished(60'000) || child.exitCode() != 0) {
        std::fprintf(stderr, "%s %s on %s failed: %s\n", qPrintable(kind.program),
            qPrintable(kind.arguments.join(u' ')), qPrintable(platform),
            child.readAllStandardError().constData());
        std::exit(1);
    }
    const QList<QByteArray> fields =
        child.readAllStandardOutput().trimmed().split('\n').last().split(' ');
    if (fields.size() != 3) {
        std::fprintf(stderr, "%s printed no figures\n", qPrintable(kind.program));
        std::exit(1);
    }
    return { fields[0].toDouble(), fields[1].toDouble() - startedAt,
        fields[2].toDouble() / 1024.0 };
}

void printLoad(const char *when)
{
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    const QByteArray load =
        loadavg.open(QIODevice::ReadOnly) ? loadavg.readAll().trimmed() : QByteArray("?");
    std::printf("machine load %s: %s (%d processors)\n", when, load.constData(),
        QThread::idealThreadCount());
    std::fflush(stdout);
}

QString sizeText(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

std::vector<double> field(const std::vector<ChildRun> &runs, double ChildRun::*member)
{
    std::vector<double> values;
    for (const ChildRun &run : runs)
        values.push_back(run.*member);
    return values;
}

// The median of the rounds' own ratios: the runs of one round follow each other within
// seconds, so a load that drifts over the minute moves both sides of each ratio alike.
double roundRatio(const std::vector<ChildRun> &app, const std::vector<ChildRun> &baseline,
    double ChildRun::*member)
{
    std::vector<double> ratios;
    for (std::size_t round = 0; round < app.size() && round < baseline.size(); ++round)
        ratios.push_back(app[round].*member / baseline[round].*member);
    return BenchRatio::median(ratios);
}

void printFigure(const QByteArray &name, double ratio)
{
    std::printf("ratio %s %.2f %.2f\n", name.constData(), ratio, 1.5);
    std::fflush(stdout);
}

void measure(const std::map<QString, ChildKind> &kinds, const QString &platform, int rounds)
{
    const QString baselineName = QStringLiteral("baseline");
    std::map<QString, std::vector<ChildRun>> runs;
    std::vector<QString> order;
    for (const auto &[name, kind] : kinds)
        order.push_back(name);
    for (int round = 0; round < rounds; ++round) {
        // Each kind takes each place in the round in turn.
        for (std::size_t step = 0; step < order.size(); ++step) {
            const QString &name = order[(step + std::size_t(round)) % order.size()];
            runs[name].push_back(runChild(kinds.at(name), platform));
        }
    }
    const QByteArray suffix =
        platform == QStringLiteral("offscreen") ? QByteArray() : '_' + platform.toLatin1();
    const std::vector<ChildRun> &baseline = runs[baselineName];
    const double baselineMs = BenchRatio::median(field(baseline, &ChildRun::processMs));
    const double baselineWall = BenchRatio::median(field(baseline, &ChildRun::wallMs));
    for (const char *page : { "agreement", "home" }) {
        const std::vector<ChildRun> &app = runs[QString::fromLatin1(page)];
        const QByteArray name = "first_paint_" + QByteArray(page) + suffix;
        std::printf("%s: on the clock %.1f ms, baseline %.1f ms (not the figure)\n", name.constData(),
            BenchRatio::median(field(app, &ChildRun::wallMs)), baselineWall);
        std::printf("%s: project %.1f ms, baseline %.1f ms of processor time (medians); the "
                    "figure is the median of the %d rounds' ratios\n",
            name.constData(), BenchRatio::median(field(app, &ChildRun::processMs)), baselineMs,
            rounds);
        printFigure(name, roundRatio(app, baseline, &ChildRun::processMs));
    }
    const QByteArray rssName = "rss_home" + suffix;
    const double appMiB = BenchRatio::median(field(runs[QStringLiteral("home")], &ChildRun::peakMiB));
    const double baselineMiB = BenchRatio::median(field(baseline, &ChildRun::peakMiB));
    std::printf("%s: project %.1f MiB, baseline %.1f MiB, peak resident a second after the "
                "first frame (medians of %d rounds)\n",
        rssName.constData(), appMiB, baselineMiB, rounds);
    printFigure(rssName, roundRatio(runs[QStringLiteral("home")], baseline, &ChildRun::peakMiB));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir agreementHome;
    QTemporaryDir signedOutHome;
    {
        // The tutor has agreed before: the app opens on the home page, signed out.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(signedOutHome.path()));
        QCoreApplication::setOrganizationName(QStringLiteral("Kestrova"));
        QCoreApplication::setApplicationName(QStringLiteral("Kestrova"));
        SharedUtil::instance().saveBoolean(FramePrefs::isAgreePrivacy, true);
    }
    // The families and size the app installs for its language.
    const QString language =
        lookupAppLocalizations(appLocale(Flavor::current(), QLocale::system()))->localeName();
    const QStringList baselineArguments { AppTypography::familyStack(language).join(u','),
        QString::number(AppTypography::defaultPixelSize), sizeText(WindowGeometry::defaultSize),
        sizeText(WindowGeometry::minimumSize) };
    const QString appProgram = QStringLiteral(KESTROVA_FIRST_PAINT_APP);
    const std::map<QString, ChildKind> kinds {
        { QStringLiteral("baseline"),
            { QStringLiteral(KESTROVA_FIRST_PAINT_BASELINE), baselineArguments,
                agreementHome.path() } },
        { QStringLiteral("agreement"),
            { appProgram, { QStringLiteral("agreementPage") }, agreementHome.path() } },
        { QStringLiteral("home"),
            { appProgram, { QStringLiteral("homePage") }, signedOutHome.path() } },
    };

    const int rounds = 11;
    printLoad("before");
    measure(kinds, QStringLiteral("offscreen"), rounds);
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        measure(kinds, QStringLiteral("xcb"), rounds);
    else
        std::printf("DISPLAY not set: no figures on xcb\n");
    printLoad("after");
    return 0;
}
