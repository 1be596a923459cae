// Opens a lesson's detail over an in-process test service and taps its note row, for looking
// at the note by hand and taking screenshots:
//   tests_ui lesson_note_demo [dark] [typing|error|none]
#include "test_registry.h"
#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/http/request_client.h"
#include "core/service/new_lesson_date_source.h"
#include "core/service/storage_service.h"
#include "fake_device_api.h"
#include "fake_lesson_api.h"
#include "fake_note_api.h"
#include "test_env.h"
#include "test_service.h"
#include "ui/lesson/lesson_detail/lesson_detail_page.h"
#include "ui/lesson/lesson_detail/lesson_section_tile.h"
#include "ui/lesson/lesson_note/lesson_note_logic.h"
#include "ui/lesson/lesson_note/lesson_note_page.h"
#include "ui/lesson/lesson_note/note_feedback_row.h"
#include "ui/lesson/lesson_note/note_text_field.h"
#include "ui/routers/app_routes.h"
#include "ui/routers/desktop_side_panel.h"
#include "ui/routers/navigator.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/toast_overlay.h"

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>

// Builds the whole app around an in-process service, in the order the parts depend on each other:
// service, fakes, address, stored token, lesson data, scripted reply, window, route. The page is
// pushed last, so its first requests find everything in place. A poll timer then does the tapping.
// The command-line words are matched in any position and can be combined, such as dark typing.
int lessonNoteDemo(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    AppTypography::install(app, QStringLiteral("zh"));
    AppTheme::apply(app, args.contains(QStringLiteral("dark")));

    TestService service;
    service.start();
    FakeDeviceApi devices(service);
    FakeLessonApi lessons(service, devices);
    FakeNoteApi notes(service, devices);
    RequestClient::instance().setBaseAddressForTesting(service.baseUrl());
    qputenv("KESTROVA_API_BASE", service.baseUrl().toUtf8());
    auto storage = TestEnv::putFreshStorage();
    // Waits for the write to finish, so the session token is already stored when the first page
    // sends a request.
    TestEnv::await(storage->setString(FramePrefs::userToken,
                                      devices.addSession(QStringLiteral("本机"), QStringLiteral("linux"), 0)));
    ServiceLocator::instance().put(std::make_shared<NewLessonDateSource>());

    QJsonObject lesson = FakeLessonApi::single(QDateTime(QDate(2024, 5, 15), QTime(15, 0)), 90,
                                               QStringLiteral("王小明 李思琪 钢琴"));
    const QString id = lessons.addLesson(lessons.defaultScheduleId(), lesson);
    lessons.addMemberState(id, FakeLessonApi::memberState(QStringLiteral("1"), QStringLiteral("王小明"), 0xFF4CAF50));
    lessons.addMemberState(id, FakeLessonApi::memberState(QStringLiteral("2"), QStringLiteral("李思琪"), 0xFFE47C73));
    // With none, the lesson and its two students still exist, but nothing is stored for the note,
    // so it opens blank.
    if (!args.contains(QStringLiteral("none"))) {
        notes.setTexts(id, {{QStringLiteral("content"), QStringLiteral("复习C大调音阶，学习《小星星》变奏前两段，注意左右手的配合。")},
                            {QStringLiteral("homework"), QStringLiteral("每天练习音阶10分钟。")},
                            {QStringLiteral("privateMemo"), QStringLiteral("家长希望下月参加考级。")}});
        // Only student 1 has feedback, so the page shows one rated row and one unrated row.
        notes.setFeedback(id, {QStringLiteral("1"), 4, QStringLiteral("进步明显，节奏稳定")});
        notes.addMedia(id, {{QStringLiteral("mediaType"), 0}, {QStringLiteral("auditStatus"), 1}});
        // Type 1 is a video, and status 0 means it is still in review, the state in which the note
        // keeps refreshing itself.
        notes.addMedia(id, {{QStringLiteral("mediaType"), 1}, {QStringLiteral("durationSeconds"), 24},
                            {QStringLiteral("auditStatus"), 0}});
        notes.addMedia(id, {{QStringLiteral("mediaType"), 0}, {QStringLiteral("auditStatus"), 2}});
    }
    // A scripted reply answers one request and then gives way to the fake, so the first load fails
    // with status 500 and a later reload would succeed.
    if (args.contains(QStringLiteral("error")))
        service.script(LessonNoteLogic::notePath, TestService::raw(500, "down"));

    QWidget window;
    auto *stack = new QStackedWidget(&window);
    auto *navigator = new Navigator(RouteGet::getPages(), stack, &window);
    // The navigator is handed to the window, so the shared pointer gets an empty deleter: when the
    // locator drops its entry, the navigator must not be deleted through it.
    ServiceLocator::instance().put<RouteNavigator>(std::shared_ptr<RouteNavigator>(navigator, [](RouteNavigator *) {}));
    window.setGeometry(app.primaryScreen()->geometry());
    // The stack is in no layout, so it is sized by hand, after the window has its own geometry.
    stack->resize(window.size());
    AppTheme::setLook(&window, Look::page);
    window.show();
    ToastOverlay::install(&window);
    navigator->push(RouteGet::lessonDetailPage, {{QStringLiteral("lessonId"), id}});

    QTemporaryDir files;
    auto *poll = new QTimer(&app);
    bool noteOpened = false;
    // Works in two stages over repeated ticks: first it finds the detail panel and clicks its note
    // row, later it finds the note panel and waits for its load to end. The captures by reference
    // hold because exec() below runs inside this function.
    QObject::connect(poll, &QTimer::timeout, &app, [&] {
        for (auto *panel : window.findChildren<DesktopSidePanel *>()) {
            if (auto *note = qobject_cast<LessonNotePage *>(panel->page())) {
                // Leaves the timer running, so the next tick looks again. A failed load ends the
                // wait as well, which lets the error option get past this point.
                if (note->logic()->isLoading())
                    return;
                poll->stop();
                if (args.contains(QStringLiteral("typing"))) {
                    auto item = std::make_shared<LessonNoteMediaItem>();
                    item->section = QStringLiteral("homework");
                    item->localPath = files.filePath(QStringLiteral("missing.jpg"));
                    note->logic()->addLocalMediaForTesting(item);
                    if (auto *plan = note->findChild<NoteTextField *>(QStringLiteral("noteField_next_plan")))
                        plan->setPlainText(QStringLiteral("变奏第三段"));
                    if (auto *row = note->findChild<NoteFeedbackRow *>())
                        row->commentField()->setFocus();
                }
                return;
            }
            if (auto *detail = qobject_cast<LessonDetailPage *>(panel->page()); detail && !noteOpened)
                if (auto *row = detail->findChild<LessonSectionTile *>(QStringLiteral("lessonNoteRow"))) {
                    // Once: the detail stays under the note, and the poll runs on.
                    noteOpened = true;
                    Q_EMIT row->clicked();
                    // Leaves at once, since the click may add a panel that the list being walked
                    // does not hold.
                    return;
                }
        }
    });
    poll->start(200);
    return app.exec();
}

KESTROVA_TEST_CUSTOM_MAIN(lessonNoteDemo)
