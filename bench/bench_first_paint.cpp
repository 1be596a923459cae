// Time from the start of the process to its first painted window: the app's own start-up,
// signed out, on the agreement page and on the home page, against a minimal Qt Widgets window
// with one Chinese label in the theme's font made and shown the same way. Each run is a fresh
// process of this program (so each pays for finding and loading its fonts); the parent
// alternates the kinds and compares medians. A run counts the processor time its process used,
// which waiting for a busy machine does not inflate.
#include "bench_ratio.h"
#include "core/app/environment_config.h"
#include "core/app/frame_prefs.h"
#include "core/util/local_zone.h"
#include "core/util/shared_util.h"
#include "memory_secure_store.h"
#include "ui/app/app_scroll_behavior.h"
#include "ui/app/app_startup.h"
#include "ui/app/main_window.h"
#include "ui/theme/app_typography.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <ctime>
#include <map>

namespace {

double processMs()
{
    timespec used {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return double(used.tv_sec) * 1e3 + double(used.tv_nsec) / 1e6;
}

// Ends the process once the page of that name (or the window, for an empty name) has first
// been painted, printing the time it took.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QString page)
        : m_page(std::move(page))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen && shows(watched)) {
            m_seen = true;
            // After this paint and the flush that follows it.
            QTimer::singleShot(0, qApp, [] {
                std::printf("%.3f\n", processMs());
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    bool shows(QObject *watched) const
    {
        for (QObject *object = watched; object; object = object->parent()) {
            if (m_page.isEmpty() ? object->isWidgetType() : object->objectName() == m_page)
                return true;
        }
        return false;
    }

    QString m_page;
    bool m_seen = false;
};

QCoro::Task<void> startApp(MainWindow &window)
{
    co_await AppStartup::buildApp(window, std::make_unique<MemorySecureStore>());
}

// The app as main() starts it, with an in-memory keychain, until the page is painted.
int runApp(int argc, char *argv[], const QString &page)
{
    LocalZone::pinProcessZone();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kestrova"));
    QApplication::setApplicationName(QStringLiteral("Kestrova"));
    AppScrollBehavior::install(app);
    EnvironmentConfig::initialize();
    AppStartup::prepareLook(app);
    MainWindow window;
    AppStartup::restoreWindowSize(window);
    FirstPaint watch(page);
    window.showStarting();
    window.show();
    auto started = startApp(window);
    return app.exec();
}

int runMinimal(int argc, char *argv[])
{
    LocalZone::pinProcessZone();
    QApplication app(argc, argv);
    AppTypography::install(app, QStringLiteral("zh"));
    QWidget window;
    (new QVBoxLayout(&window))->addWidget(new QLabel(QStringLiteral("欢迎使用"), &window));
    window.resize(1280, 800);
    FirstPaint watch({});
    window.show();
    return app.exec();
}

// One fresh process of the given kind; its time in milliseconds.
double timeChild(const QString &kind, const QString &configHome)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    environment.insert(QStringLiteral("KESTROVA_API_BASE"),
        QStringLiteral("http://127.0.0.1:9/kestrova-api/api/"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--child"), kind });
    if (!child.waitForFinished(60'000) || child.exitCode() != 0) {
        std::fprintf(stderr, "%s run failed: %s\n", qPrintable(kind),
            child.readAllStandardError().constData());
        std::exit(1);
    }
    const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
    return lines.last().toDouble();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0) {
        if (qstrcmp(argv[2], "minimal") == 0)
            return runMinimal(argc, argv);
        return runApp(argc, argv,
            qstrcmp(argv[2], "home") == 0 ? QStringLiteral("homePage")
                                          : QStringLiteral("agreementPage"));
    }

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
    const std::map<QString, QString> homes { { QStringLiteral("minimal"), agreementHome.path() },
        { QStringLiteral("agreement"), agreementHome.path() },
        { QStringLiteral("home"), signedOutHome.path() } };
    std::map<QString, std::vector<double>> times;
    const int rounds = 11;
    for (int round = 0; round < rounds; ++round) {
        for (const auto &[kind, home] : homes)
            times[kind].push_back(timeChild(kind, home));
    }
    const double minimal = BenchRatio::median(times[QStringLiteral("minimal")]);
    BenchRatio::report("first_paint_agreement",
        BenchRatio::median(times[QStringLiteral("agreement")]), minimal, 1.5, rounds);
    BenchRatio::report(
        "first_paint_home", BenchRatio::median(times[QStringLiteral("home")]), minimal, 1.5, rounds);
    return 0;
}
