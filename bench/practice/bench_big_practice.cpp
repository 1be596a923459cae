// The app on a big practice: 2,000 students, 20,000 lessons over two years (4,500 in the last
// 90 days, each with one student's attendance), 5,000 payments and 2,000 recruiting leads,
// seeded into the loopback service, which answers on a thread of its own. The real main window
// is started signed in, and each event the window's thread handles is timed by the thread's
// processor time against one 16 ms frame:
// - first_student_saved: the longest event from 保存 on the first student added after the start
//   until the page has closed (the second student's is printed beside);
// - waiting_paints: the paint events of the whole window per paint of the loading spinner while
//   a save waits on the service, once its card says so (1 when the spinner alone repaints).
// The leads list and a custom period are timed in the real window on X (bench/window).
#include "bench_ratio.h"
#include "big_practice.h"
#include "service_thread.h"
#include "timed_application.h"

#include "core/app/app_paths.h"
#include "core/app/frame_prefs.h"
#include "core/http/request_client.h"
#include "core/util/local_zone.h"
#include "fake_practice_backend.h"
#include "memory_secure_store.h"
#include "test_env.h"
#include "ui/app/app_startup.h"
#include "ui/app/main_window.h"
#include "ui/home/home_navigation.h"
#include "ui/member/add_member_page.h"
#include "ui/member/member_list_view.h"
#include "ui/routers/navigator.h"
#include "ui/widgets/spinner.h"
#include "ui/widgets/toast_overlay.h"

#include <QLineEdit>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
constexpr double frameMs = 16.0;
constexpr int studentCount = BigPractice::studentCount;
constexpr int lessonCount = BigPractice::lessonCount;
constexpr int lessonsInPeriod = BigPractice::lessonsInPeriod;
constexpr int paymentCount = BigPractice::paymentCount;
constexpr int leadCount = BigPractice::leadCount;
constexpr int periodDays = BigPractice::periodDays;

// Every paint event of the application's widgets, counted while it is installed.
class PaintCounter : public QObject {
public:
    PaintCounter() { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    QHash<const QObject *, int> paints;
    int total() const
    {
        int sum = 0;
        for (const int count : paints)
            sum += count;
        return sum;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints[watched];
        return false;
    }
};

struct Window {
    std::unique_ptr<MainWindow> main;
    Navigator *navigator = nullptr;

    void start(FakeDeviceApi &devices, ServiceThread &thread)
    {
        QSettings(AppPaths::preferencesFile(), QSettings::IniFormat).setValue(FramePrefs::isAgreePrivacy, true);
        auto secure = std::make_unique<MemorySecureStore>();
        const QString token = QStringLiteral("legacy-token");
        thread.run([&] { devices.addLegacyToken(token); });
        secure->entries.insert(FramePrefs::userToken, token);
        main = std::make_unique<MainWindow>();
        main->resize(1280, 800);
        navigator = TestEnv::await(AppStartup::buildApp(*main, std::move(secure)));
        main->show();
        if (!QTest::qWaitForWindowExposed(main.get()))
            qFatal("the window was not shown");
        if (!QTest::qWaitFor([this] { return main->findChild<HomeNavigation *>() != nullptr; }, 60000))
            qFatal("the home page did not open");
    }
    ToastOverlay *overlay() const { return main->findChild<ToastOverlay *>(); }
    template <typename T = QWidget> T *onTop(const QString &name) const
    {
        Page *page = navigator->topPage();
        return page ? page->findChild<T *>(name) : nullptr;
    }
    void openStudents()
    {
        auto *rail = main->findChild<HomeNavigation *>();
        QTest::mouseClick(rail, Qt::LeftButton, {}, rail->itemRect(2).center());
        auto list = [this] { return main->findChild<MemberListView *>(QStringLiteral("memberList")); };
        if (!QTest::qWaitFor([&] { return list() && list()->isVisible() && list()->memberModel()->rowCount() > 0; }, 120000))
            qFatal("the students did not show");
    }
    // The add page, opened from the students tab, with a name typed.
    void openAddPage(const QString &name)
    {
        if (!QTest::qWaitFor([this] { return !overlay()->isLoading() && onTop(QStringLiteral("memberAddButton")); }, 60000))
            qFatal("the students tab is not on top");
        QTest::mouseClick(onTop(QStringLiteral("memberAddButton")), Qt::LeftButton);
        if (!QTest::qWaitFor([this] { return qobject_cast<AddMemberPage *>(navigator->topPage()) != nullptr; }, 60000))
            qFatal("the add page did not open");
        QTest::qWait(400);
        QTest::sendKeyEvent(QTest::Click, onTop<QLineEdit>(QStringLiteral("addMemberName")), Qt::Key_unknown, name,
                            Qt::NoModifier);
    }
    bool saved() const { return !qobject_cast<AddMemberPage *>(navigator->topPage()) && !overlay()->isLoading(); }
};

double saveStudent(TimedApplication &app, Window &window, const QString &name, QString &where)
{
    window.openAddPage(name);
    const double longest = app.timeUntil(
        [&window] { QTest::mouseClick(window.onTop(QStringLiteral("addMemberSave")), Qt::LeftButton); },
        [&window] { return window.saved(); }, "a student's save");
    where = app.longestWhat;
    return longest;
}
} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, home.filePath(QString::fromLatin1(name)).toUtf8());
    LocalZone::pinProcessZone();
    TimedApplication::quietLog();
    TimedApplication app(argc, argv);
    AppStartup::prepareLook(app);

    const QDateTime now = QDateTime::currentDateTime();
    ServiceThread thread;
    std::unique_ptr<BigPractice> backend;
    thread.run([&] {
        backend = std::make_unique<BigPractice>();
        backend->seed(now);
    });
    qputenv("KESTROVA_API_BASE", backend->service.baseUrl().toUtf8());
    RequestClient::instance().setBaseAddressForTesting(backend->service.baseUrl());
    std::printf("practice: %d students, %d lessons (%d in the last %d days), %d payments, %d leads; load %s\n",
                studentCount, lessonCount, lessonsInPeriod, periodDays, paymentCount, leadCount,
                qPrintable(TimedApplication::loadAverage()));

    Window window;
    window.start(*backend->devices, thread);
    window.openStudents();
    QString firstWhere;
    QString secondWhere;
    const double first = saveStudent(app, window, QStringLiteral("李雷"), firstWhere);
    const double second = saveStudent(app, window, QStringLiteral("韩梅梅"), secondWhere);
    std::printf("first_student_saved: first %.2f ms (%s), second %.2f ms (%s)\n", first, qPrintable(firstWhere),
                second, qPrintable(secondWhere));

    // A save the service holds: every paint of the window against the spinner's own.
    window.openAddPage(QStringLiteral("张伟"));
    thread.run([&] {
        TestService::Reply held;
        held.hold = true;
        backend->service.answerLate(QStringLiteral("member/addMemberV2"), held);
    });
    QTest::mouseClick(window.onTop(QStringLiteral("addMemberSave")), Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return window.overlay()->isLoading(); }, 60000))
        qFatal("the save did not wait");
    // Counted once the card says it is still waiting, after which nothing but the spinner changes.
    if (!QTest::qWaitFor([&] { return !window.overlay()->waitingText().isEmpty(); }, 60000))
        qFatal("the card did not say it waits");
    auto *spinner = window.overlay()->findChild<Spinner *>();
    double waitingPaints = 0;
    {
        PaintCounter count;
        if (!QTest::qWaitFor([&] { return count.paints.value(spinner) >= 5; }, 60000))
            qFatal("the spinner did not turn");
        count.paints.clear();
        if (!QTest::qWaitFor([&] { return count.paints.value(spinner) >= 60; }, 60000))
            qFatal("the spinner did not turn");
        waitingPaints = double(count.total()) / count.paints.value(spinner);
        std::printf("waiting_paints: %d paint events of %lld widgets for %d of the spinner\n", count.total(),
                    qlonglong(count.paints.size()), count.paints.value(spinner));
    }
    thread.run([&] { backend->service.releaseHeld(); });
    if (!QTest::qWaitFor([&] { return window.saved(); }, 60000))
        qFatal("the held save did not end");

    std::printf("ratio first_student_saved %.2f 3.00\n", first / frameMs);
    std::printf("ratio waiting_paints %.2f 1.00\n", waitingPaints);
    std::fflush(stdout);
    window.main.reset();
    ServiceLocator::instance().clear();
    thread.run([&] { backend.reset(); });
    return 0;
}
