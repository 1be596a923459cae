// Shows the home window's timetable over an in-process test service, signed in, for looking
// at it by hand and taking screenshots:
//   tests_ui lesson_table_demo [dark] [month] [sheet] [narrow] [note] [view=N] [signedout] [down]
// month: the month view; sheet: the month view's day sheet for today; note: this week's first
// lesson tapped, then its detail's note row; view=N: the stored view number; signedout: no
// session; down: every lesson load fails. The application's own routes open from the
// timetable.
#include "test_registry.h"
#include "core/app/clock.h"
#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/app/timetable_prefs.h"
#include "core/http/request_client.h"
#include "core/service/new_lesson_date_source.h"
#include "core/service/storage_service.h"
#include "core/service/user_state_service.h"
#include "fake_account_api.h"
#include "fake_device_api.h"
#include "fake_lesson_api.h"
#include "fake_note_api.h"
#include "fake_practice_api.h"
#include "test_env.h"
#include "test_service.h"
#include "ui/app/app_startup.h"
#include "ui/app/main_window.h"
#include "ui/home/home_page.h"
#include "ui/lesson/lesson_detail/lesson_detail_page.h"
#include "ui/lesson/lesson_detail/lesson_section_tile.h"
#include "ui/lesson_table/lesson_table_logic.h"
#include "ui/routers/app_routes.h"
#include "ui/routers/desktop_side_panel.h"
#include "ui/routers/navigator.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/toast_overlay.h"

#include <QApplication>
#include <QTimer>

namespace {
// Builds a full application window against an in-process service and leaves it running until it is
// closed. addLessons() fills the timetable relative to today, so the current week has content on
// whatever day the demo is started. lessonTableDemo() then sets up in a fixed order: the fakes and
// the base address, the stored settings, the services in the locator, and last the window that
// reads them all. The "sheet" and "note" options act after the window is shown, through timers
// that imitate a tap on the calendar.
void addLessons(FakeLessonApi &timetable)
{
    const QDate today = QDate::currentDate();
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so a Wednesday goes back 1 - 3 = -2 days
    // and a Monday stays put.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    // Days are counted from this week's Monday as 0, and negative ones reach into earlier weeks:
    // -13 is the Tuesday of the week before last.
    auto at = [&monday](int day, int hour, int minute = 0) { return QDateTime(monday.addDays(day), QTime(hour, minute)); };
    const QString main = timetable.defaultScheduleId();
    QJsonObject piano = FakeLessonApi::single(at(0, 9), 60, QStringLiteral("王小明 钢琴"));
    // Tags are separated by commas and their fields by colons. The second tag leaves its last
    // field empty, to show one without it.
    piano.insert(QStringLiteral("tags"), QStringLiteral("琴:#F59E0B:#FFFFFF:music,请假:#EF4444:#FFFFFF:"));
    const QString pianoId = timetable.addLesson(main, piano);
    timetable.addMemberState(pianoId, FakeLessonApi::memberState(QStringLiteral("m-1"), QStringLiteral("王小明"), 0xFFEF4444));
    timetable.addMemberState(pianoId, FakeLessonApi::memberState(QStringLiteral("m-2"), QStringLiteral("Emily Thompson"), 0xFF3B82F6, false, 1.5));
    QJsonObject done = FakeLessonApi::single(at(1, 10), 90, QStringLiteral("Maths with Emily Thompson"));
    done.insert(QStringLiteral("states"), 1);
    // The literal is too large for int and therefore unsigned, which QJsonValue cannot take
    // without ambiguity. The cast to qint64 settles that and keeps the value positive.
    done.insert(QStringLiteral("color"), qint64(0xFF16A34A));
    const QString doneId = timetable.addLesson(main, done);
    // Signed in, so deleting the finished lesson lists what each gets back.
    timetable.addMemberState(doneId, FakeLessonApi::memberState(QStringLiteral("m-2"), QStringLiteral("Emily Thompson"), 0xFF3B82F6, true, 1.5));
    timetable.addMemberState(doneId, FakeLessonApi::memberState(QStringLiteral("m-3"), QStringLiteral("李思琪"), 0xFFE47C73, true, 1.0));
    timetable.addLesson(main, FakeLessonApi::single(at(3, 15), 90, QStringLiteral("李华 数学")));
    // The rule names Tuesday and Friday, and the start is itself a Tuesday, so it is the first
    // occurrence. Starting two weeks back gives the series a past as well.
    const QString speaking = timetable.addLesson(main, FakeLessonApi::series(
        at(-13, 18), 60, QStringLiteral("FREQ=WEEKLY;INTERVAL=1;BYDAY=TU,FR"), QStringLiteral("英语口语")));
    // This week's Tuesday occurrence is taken out and put back as a changed one on Thursday at
    // 19:00. The excluded time has to be the occurrence's own start, 18:00.
    timetable.exclude(speaking, at(1, 18));
    timetable.addLesson(main, FakeLessonApi::changedOccurrence(speaking, at(3, 19), 60, QStringLiteral("英语口语")));
    QJsonObject chess = FakeLessonApi::single(at(2, 8), 45, QStringLiteral("国际象棋"));
    chess.insert(QStringLiteral("tags"), QStringLiteral("棋:#7C3AED:#FFFFFF:chess"));
    chess.insert(QStringLiteral("color"), qint64(0xFFDB2777));
    timetable.addLesson(main, chess);
    timetable.restTimes().append({{QStringLiteral("id"), QStringLiteral("rest-1")},
                                  {QStringLiteral("weekday"), 3},
                                  {QStringLiteral("startMinute"), 12 * 60},
                                  {QStringLiteral("endMinute"), 13 * 60 + 30}});
}
} // namespace

int lessonTableDemo(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    AppStartup::prepareLook(app);
    AppTheme::apply(app, args.contains(QStringLiteral("dark")));

    TestService service;
    if (!service.start())
        return 1;
    // The fakes hold on to the service, so they are declared after it and destroyed before it.
    FakeDeviceApi devices(service);
    FakeAccountApi account(service, devices);
    FakePracticeApi practice(service, devices);
    practice.data() = FakePracticeApi::demo();
    FakeLessonApi timetable(service, devices);
    addLessons(timetable);
    // Set before the data source and the window exist, so that their requests go to the local
    // service.
    RequestClient::instance().setBaseAddressForTesting(service.baseUrl());
    // The first lesson's note: its texts, a student's feedback and a picture.
    FakeNoteApi notes(service, devices);
    // Taken to be Monday's piano lesson, which addLessons() adds first. The feedback below names
    // "m-1", one of that lesson's students, so adding another lesson before it would separate the
    // two.
    const QString firstLesson = timetable.lessonsIn(timetable.defaultScheduleId()).first().value(QStringLiteral("id")).toString();
    notes.setTexts(firstLesson, {{QStringLiteral("content"), QStringLiteral("复习C大调音阶，学习《小星星》变奏前两段。")},
                                 {QStringLiteral("homework"), QStringLiteral("每天练习音阶10分钟。")}});
    notes.setFeedback(firstLesson, {QStringLiteral("m-1"), 4, QStringLiteral("进步明显")});
    notes.addMedia(firstLesson, {{QStringLiteral("mediaType"), 0}, {QStringLiteral("auditStatus"), 1}});

    // Starts from fresh storage, so the view settings depend only on the arguments.
    auto storage = TestEnv::putFreshStorage();
    // The session is created in either case. When signed out, its token is just not stored, so the
    // application finds none.
    const QString token = devices.addSession(QStringLiteral("本机"), QStringLiteral("linux"), 0);
    if (!args.contains(QStringLiteral("signedout")))
        TestEnv::await(storage->setString(FramePrefs::userToken, token));
    if (args.contains(QStringLiteral("down"))) {
        // A scripted reply answers one request, so enough are queued on both load paths to outlast
        // scrolling and retries: 50 each.
        for (int i = 0; i < 50; ++i) {
            service.script(NewLessonDateSource::firstLoadPath, TestService::raw(502, "<html>bad gateway</html>"));
            service.script(NewLessonDateSource::rangeLoadPath, TestService::raw(502, "<html>bad gateway</html>"));
        }
    }
    // Reads what follows the five characters of "view=", so "view=2" stores 2. Text that is not a
    // number becomes 0.
    for (const QString &arg : args)
        if (arg.startsWith(QStringLiteral("view=")))
            TestEnv::await(storage->setInt(TimetablePrefs::curTableViewKey, arg.mid(5).toInt()));
    // Runs after "view=N" and so wins over it when both are given. The sheet needs the month view
    // and therefore implies it.
    if (args.contains(QStringLiteral("month")) || args.contains(QStringLiteral("sheet")))
        TestEnv::await(storage->setInt(TimetablePrefs::curTableViewKey, int(CalendarViewType::Month)));
    if (args.contains(QStringLiteral("sheet")))
        TestEnv::await(storage->setInt(TimetablePrefs::monthViewStyle, 1));
    auto &locator = ServiceLocator::instance();
    // Registered before the home page is built, because the timetable looks these services up
    // through the locator.
    locator.put(std::make_shared<NewLessonDateSource>());
    locator.put(std::make_shared<UserStateService>(*storage, Clock::system()));

    MainWindow window;
    auto *navigator = new Navigator(RouteGet::getPages(), window.pageStack(), &window);
    // The locator only lends the navigator out; with the empty deleter, clearing the locator at
    // the end does not delete it.
    locator.put<RouteNavigator>(std::shared_ptr<RouteNavigator>(navigator, [](RouteNavigator *) {}));
    ToastOverlay::install(&window);
    navigator->replaceAllWith(new HomePage(Clock::system()));
    window.resize(args.contains(QStringLiteral("narrow")) ? QSize(960, 640) : QSize(1280, 800));
    window.show();
    if (args.contains(QStringLiteral("sheet"))) {
        // The delay leaves time for the first load. The appointments are read when the timer
        // fires, so a slower load would give a sheet without them.
        QTimer::singleShot(1500, &window, [] {
            CalendarTapDetails tap;
            tap.date = QDateTime(QDate::currentDate(), QTime(0, 0));
            for (const Appointment &a : NewLessonDateSource::to()->visibleAppointments(tap.date.date(), tap.date.date()))
                tap.appointments << a;
            LessonTableLogic::to()->onClickCalendarView(tap);
        });
    }
    if (args.contains(QStringLiteral("note"))) {
        QTimer::singleShot(1500, &window, [] {
            const QDate monday = QDate::currentDate().addDays(1 - QDate::currentDate().dayOfWeek());
            CalendarTapDetails tap;
            tap.target = CalendarTapDetails::Target::Appointment;
            // Monday at 9:00 is the start of the piano lesson, the only one addLessons() puts on
            // that day, so it is the one the tap opens.
            tap.date = QDateTime(monday, QTime(9, 0));
            for (const Appointment &a : NewLessonDateSource::to()->visibleAppointments(monday, monday))
                tap.appointments << a;
            LessonTableLogic::to()->onClickCalendarView(tap);
        });
        // The detail page and its note row appear only some time after the tap, so the panels are
        // searched every 300 ms until the row is there.
        auto *poll = new QTimer(&window);
        QObject::connect(poll, &QTimer::timeout, &window, [&window, poll] {
            for (auto *panel : window.findChildren<DesktopSidePanel *>())
                if (auto *detail = qobject_cast<LessonDetailPage *>(panel->page()))
                    if (auto *row = detail->findChild<LessonSectionTile *>(QStringLiteral("lessonNoteRow"))) {
                        // Stopped before the click, so that a later timeout cannot open the note a
                        // second time.
                        poll->stop();
                        Q_EMIT row->clicked();
                    }
        });
        poll->start(300);
    }
    const int code = app.exec();
    // Lets go of the registered services while the storage and the test service they refer to are
    // still alive.
    locator.clear();
    return code;
}

KESTROVA_TEST_CUSTOM_MAIN(lessonTableDemo)
