// The first web page of a run, over a page of a loopback service answering on a thread of its
// own. Every event of the window's thread is timed by the thread's processor time from the
// page's opening until its content shows. The web engine's own start (one event, which Qt runs
// on the window's thread, once a process) is printed with the memory the page added; the figure
// is the longest of the other events, the bar and spinner shown before the engine started and
// the page's load after it, against one 16 ms frame. One sample a run: the engine starts once.
#include "timed_application.h"
#include "service_thread.h"

#include "test_service.h"
#include "ui/theme/app_theme.h"
#include "ui/web/web_view_page.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/spinner.h"

#include <QFile>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {
constexpr double frameMs = 16.0;

// The process's resident memory in MiB.
double benchWebResidentMb()
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    TimedApplication::quietLog();
    TimedApplication app(argc, argv);
    AppTheme::apply(app, false);

    ServiceThread thread;
    std::unique_ptr<TestService> service;
    thread.run([&] {
        service = std::make_unique<TestService>();
        if (!service->start())
            qFatal("the test service cannot listen");
        service->on(QStringLiteral("web/privacy.html"), [](const auto &) {
            return TestService::raw(200,
                                    QStringLiteral("<!doctype html><html><head><title>隐私政策</title></head>"
                                                   "<body><h1>隐私政策</h1><p>我们如何收集和使用你的信息。</p></body></html>")
                                        .toUtf8(),
                                    "text/html; charset=utf-8");
        });
    });
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/web/privacy.html").arg(service->port()));

    // The window the page opens over, already shown as the app's would be: the first bar of a
    // process costs its fonts and style once, which is not the web page's.
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    column->addWidget(new AppBar(QStringLiteral("设置"), &window));
    column->addWidget(new Spinner(20, 3, &window));
    column->addStretch(1);
    window.resize(1280, 800);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        qFatal("the window is not shown");
    QTest::qWait(200);

    const double before = benchWebResidentMb();
    std::unique_ptr<WebViewPage> page;
    app.reset();
    app.keepAll = true;
    app.recording = true;
    QTimer::singleShot(0, &app, [&page, &url] {
        page = std::make_unique<WebViewPage>(url, QStringLiteral("隐私政策"));
        page->resize(1280, 800);
        page->show();
    });
    const bool shown = QTest::qWaitFor(
        [&page] { return page && page->engine() && page->engine()->pageTitle() == QStringLiteral("隐私政策"); }, 60000);
    QTest::qWait(200);
    app.recording = false;
    const double after = benchWebResidentMb();
    if (!shown || app.events == 0) {
        std::fprintf(stderr, "the first web page never showed, or no event was timed\n");
        return 1;
    }
    // The engine starts in the call the page queues after its bar's first paint.
    double engineMs = -1;
    double engineWallMs = 0;
    double longestMs = 0;
    QString longestWhat;
    for (const TimedApplication::Timed &event : app.all) {
        if (event.what == QLatin1String("43 to WebViewPage") && engineMs < 0) {
            engineMs = event.ms;
            engineWallMs = event.wallMs;
            continue;
        }
        if (event.ms > longestMs) {
            longestMs = event.ms;
            longestWhat = event.what;
        }
    }
    if (qEnvironmentVariableIsSet("BENCH_WEB_LIST")) {
        for (const TimedApplication::Timed &event : app.all)
            if (event.ms > 5 || event.wallMs > 20)
                std::printf("  %.1f ms (%.1f wall) %s\n", event.ms, event.wallMs, qPrintable(event.what));
    }
    if (engineMs < 0) {
        std::fprintf(stderr, "the engine's start was not timed\n");
        return 1;
    }
    std::printf("first web page: the engine's start %.1f ms (%.1f ms of wall time), the longest other event "
                "%.2f ms (%s), %d events, resident memory +%.0f MiB; load %s\n",
                engineMs, engineWallMs, longestMs, qPrintable(longestWhat), app.events, after - before,
                qPrintable(TimedApplication::loadAverage()));
    std::printf("ratio web_first_page %.2f 3.00\n", longestMs / frameMs);
    std::fflush(stdout);
    page.reset();
    thread.run([&] { service.reset(); });
    return 0;
}
