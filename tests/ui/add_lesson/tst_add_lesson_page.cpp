// The new-lesson page driven as a tutor would, offscreen, against the loopback service: pick
// students, edit rows, save, and find the lesson on the server and in the shared cache.
#include "test_registry.h"
#include "ui/app/focus_visibility.h"
#include "core/app/clock.h"
#include "core/app/constants.h"
#include "core/app/flavor.h"
#include "core/app/frame_prefs.h"
#include "core/app/lesson_prefs.h"
#include "core/app/service_locator.h"
#include "core/app/timetable_prefs.h"
#include "core/http/request_client.h"
#include "core/l10n/app_localizations.h"
#include "core/util/recurrence_rule_utils.h"
#include "core/service/loading_overlay.h"
#include "core/service/new_lesson_date_source.h"
#include "core/service/storage_service.h"
#include "core/service/user_state_service.h"
#include "fake_device_api.h"
#include "fake_lesson_api.h"
#include "fake_practice_api.h"
#include "recording_overlay.h"
#include "short_answer_limit.h"
#include "test_env.h"
#include "test_service.h"
#include "ui/dialog/app_dialog.h"
#include "ui/dialog/calendar_color_picker.h"
#include "ui/dialog/lesson_conflict_dialog.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/lesson/add_lesson/add_lesson_logic.h"
#include "ui/lesson/add_lesson/add_lesson_page.h"
#include "ui/lesson/add_lesson/lesson_form_row.h"
#include "ui/lesson/add_lesson/base_add_lesson_page.h"
#include "ui/lesson/add_lesson/base_add_lesson_page_state.h"
#include "ui/widgets/lesson_guide.h"
#include "ui/lesson/add_lesson/student_chip.h"
#include "ui/lesson/add_lesson/student_picker.h"
#include "ui/member/member_list_page.h"
#include "ui/member/member_list_view.h"
#include <QPushButton>
#include "ui/routers/app_routes.h"
#include "ui/routers/navigator.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/widgets/check_row_delegate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <ctime>

using TestEnv::await;

namespace {
// The date matters as much as the time: the weekly rule texts (周三) and the BYDAY=WE series further
// down hold only because this day is a Wednesday.
const QDateTime slot(QDate(2024, 5, 1), QTime(14, 3, 20)); // a Wednesday; opens at 14:05
// The start the page is expected to show and send for the slot above. Expected bodies, cached
// lessons and overlapping lessons are built from it, so the two constants have to change together.
const QDateTime lessonStart(QDate(2024, 5, 1), QTime(14, 5));

// The colour is given with its alpha byte (0xFF for opaque), and fromRgba keeps that byte. The
// saved body is later compared with the same 32-bit number, so a colour given without alpha would
// not match.
Member addLessonPageStudent(const QString &id, const QString &name, QRgb color)
{
    Member member(name);
    member.id = id;
    member.color = QColor::fromRgba(color);
    return member;
}

// Gives the key names in a fixed order, so that comparing two lists finds a missing key as well as
// an unexpected one.
QStringList sortedKeys(const QJsonObject &object)
{
    QStringList keys = object.keys();
    keys.sort();
    return keys;
}

// The keys an add request carries whatever the kind of lesson: a field that does not apply is sent
// as null and not left out. The lambda runs once at start-up, and the list is sorted so that it
// compares directly with sortedKeys.
const QStringList bodyKeys = [] {
    QStringList keys{QStringLiteral("startTime"), QStringLiteral("endTime"), QStringLiteral("recurrenceId"),
                     QStringLiteral("note"), QStringLiteral("color"), QStringLiteral("memberIds"),
                     QStringLiteral("title"), QStringLiteral("states"), QStringLiteral("lessonHour"),
                     QStringLiteral("type"), QStringLiteral("recurrenceRule"),
                     QStringLiteral("recurrenceEndDate"), QStringLiteral("scheduleId"),
                     QStringLiteral("reminderMinutes")};
    keys.sort();
    return keys;
}();
} // namespace

// Drives the page through its widgets, found by object name. Each test opens a page, sets the
// answers that the picker and dialogs are to give, clicks, and then checks three places: the
// request the service got, the lessons the fake service stores, and the shared cache. A successful
// save closes the page, which the tests see when the page pointer turns null. init() builds a new
// service, storage, window and cache for each test and each data row, so nothing carries over
// between them.
class TestAddLessonPage : public QObject {
    Q_OBJECT

    template <class T = QWidget>
    T *find(const QString &name, QWidget *in = nullptr)
    {
        // Without a container the search starts at the open page. With no page open the root is
        // null, and the result is a null pointer with a warning instead of a crash.
        QWidget *root = in ? in : static_cast<QWidget *>(page.data());
        T *found = root ? root->findChild<T *>(name) : nullptr;
        // A later QVERIFY in click() only reports that "widget" was null, so the name is logged
        // here.
        if (!found)
            qWarning() << "no widget" << name;
        return found;
    }
    // The named widget inside the tab shown.
    template <class T = QWidget>
    T *inTab(const QString &name)
    {
        // Tabs reuse object names, lessonTitleField for one, so a search from the whole page could
        // return the widget of a hidden tab. The page must be open, since it is dereferenced here.
        return find<T>(name, page->tab(page->logic()->currentTab()));
    }
    void click(QWidget *widget)
    {
        // A failed check returns from this helper only. The calling test is marked as failed but
        // goes on with its next line.
        QVERIFY(widget);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
    void openPage(std::optional<QString> scheduleId)
    {
        // With std::nullopt no timetable is named by the caller. The group test and the temporary
        // test show the two outcomes: a null scheduleId in the body, or the id held by the shared
        // cache.
        page = AddLessonPage::open(slot, false, scheduleId);
        QVERIFY(page);
        QTRY_VERIFY(page->isVisible());
    }
    // Types as a keyboard would, one character per key press (QTest::keyClicks takes Latin-1).
    static void type(QWidget *field, const QString &text)
    {
        // The events go straight to the field one by one, so its length limit acts on each
        // character as it would for a user. A QChar is one UTF-16 unit, so a character that needs
        // two units would arrive as two presses; the texts used here have none.
        for (const QChar character : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
            QApplication::sendEvent(field, &press);
        }
    }
    // Only presses the button. The request and its answer need the event loop, so callers wait
    // with QTRY_ checks for the page to close, for a request or for a message.
    void save() { click(find(QStringLiteral("addLessonSave"))); }
    // Counts what reached the service, so a save refused inside the app leaves the number
    // unchanged.
    int addRequests() const { return service->countOf(AddLessonLogic::addLessonPath); }
    QJsonObject lastBody() const
    {
        // last() needs a non-empty list, so call this only after a save is known to have reached
        // the service, for example once the page has closed.
        return service->requestsTo(AddLessonLogic::addLessonPath).last().json().toObject();
    }
    // Looks a lesson up by id in the cache shared with the page, and gives null when it is not
    // there, which lets a plain QVERIFY on the result fail.
    LessonRef cached(const QString &id) const
    {
        for (const LessonRef &lesson : cache->lessons())
            if (lesson->id == id)
                return lesson;
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // As the program does: a ring only where the keyboard put the focus.
        FocusVisibility::install(*qobject_cast<QApplication *>(QCoreApplication::instance()));
        // Pins the local zone, so that 14:05 is written the same way and maps to the same epoch
        // milliseconds on each machine. tzset() makes the C library read the changed variable.
        qputenv("TZ", "Asia/Shanghai");
        tzset();
    }
    void init()
    {
        // The service has to be running before the rest is built: the fake APIs are constructed on
        // it, and the client is pointed at its base URL.
        service = std::make_unique<TestService>();
        QVERIFY(service->start());
        devices = std::make_unique<FakeDeviceApi>(*service);
        lessons = std::make_unique<FakeLessonApi>(*service, *devices);
        practice = std::make_unique<FakePracticeApi>(*service, *devices);
        practice->data() = FakePracticeApi::demo();
        RequestClient::instance().setBaseAddressForTesting(service->baseUrl());
        storage = TestEnv::putFreshStorage();
        // A session token in storage is what makes the app signed in. Without it a save sends
        // nothing, which refusedSavesKeepEveryInput uses by removing the token.
        await(storage->setString(FramePrefs::userToken,
                                 devices->addSession(QStringLiteral("本机"), QStringLiteral("linux"), 0)));

        window = std::make_unique<QWidget>();
        window->resize(1000, 720);
        auto *stack = new QStackedWidget(window.get());
        // The window has no layout, so the stack is sized by hand. A test that resizes the window
        // has to resize the stack too.
        stack->resize(window->size());
        RouteTable routes = RouteGet::getPages();
        // An empty page answers the lesson detail route here and records its arguments, so tests
        // can check which lesson and which date were asked for.
        routes.add(RouteGet::lessonDetailPage, [this](const QVariant &args) {
            openedDetails << args.toMap();
            auto *detail = new Page;
            // Closed again at once: the test only needs to know what it was opened with.
            QTimer::singleShot(0, detail, [detail] { detail->close(); });
            return detail;
        });
        navigator = std::make_shared<Navigator>(routes, stack);
        auto &locator = ServiceLocator::instance();
        // Registered under the interface type, while the test keeps the concrete Navigator for
        // pushPage() and currentPage().
        locator.put<RouteNavigator>(std::shared_ptr<RouteNavigator>(navigator));
        // The assignment keeps the recording type for the test, and the same object goes into the
        // locator as a plain LoadingOverlay.
        locator.put<LoadingOverlay>(overlay = std::make_shared<RecordingOverlay>());
        locator.put(std::make_shared<UserStateService>(*storage, clock));
        // The test holds the very object that is registered, so it can put lessons in before the
        // page opens and read what a save added.
        cache = std::make_shared<NewLessonDateSource>();
        locator.put(cache);
        window->show();
        // Prepared answers and the lists of what was shown are reached through static functions
        // and outlive a test. Resetting them keeps an unused answer from being taken by the next
        // test and lets the size checks count from zero.
        StudentPicker::resetForTesting();
        LessonConflictDialog::resetForTesting();
        AppDialog::resetForTesting();
        CalendarColorPicker::resetForTesting();
        openedDetails.clear();
    }
    void cleanup()
    {
        // A test may have switched to the dark look, which belongs to the whole application, so
        // the light one is put back first.
        AppTheme::apply(*qApp, false);
        // Only the pointer is cleared here. After a failed test the page may still be open, and
        // then it goes together with the window that contains it.
        page.clear();
        window.reset();
        navigator.reset();
        ServiceLocator::instance().clear();
        cache.reset();
        // The fakes were built on the service, and two of them on the device fake as well, so they
        // are released in the reverse order of their construction: devices after lessons and
        // practice, and the service last.
        practice.reset();
        lessons.reset();
        devices.reset();
        service.reset();
    }

    void oneStudentLessonIsAddedAndShownAtOnce()
    {
        // A timetable made for this test, so that finding its id in the body and the lesson in it
        // shows that the page used the id it was opened with.
        const QString evening = lessons->addSchedule(QStringLiteral("晚班"));
        openPage(evening);
        QCOMPARE(find<QLabel>(QStringLiteral("appBarTitle"))->text(), QStringLiteral("添加课程"));
        // The global flavour writes times in the text language's own way.
        QCOMPARE(inTab<LessonFormRow>(QStringLiteral("lessonTimeRow"))->value(),
                 Flavor::isGlobal() ? QStringLiteral("14:05") : QStringLiteral("下午 2:05"));

        // The answer must be set before the click, because the picker takes it when it is asked to
        // open. The same order holds for the other setNextAnswerForTesting calls.
        StudentPicker::setNextAnswerForTesting(QList{addLessonPageStudent(QStringLiteral("s1"), QStringLiteral("王小明"), 0xFFE47C73)});
        click(inTab(QStringLiteral("lessonStudentRow")));
        QTRY_VERIFY(inTab<StudentChip>(QStringLiteral("studentChip")));
        QCOMPARE(StudentPicker::shownForTesting().size(), 1);
        QCOMPARE(StudentPicker::shownForTesting().first().mode, StudentPicker::Mode::one);
        QCOMPARE(inTab<StudentChip>(QStringLiteral("studentChip"))->name(), QStringLiteral("王小明"));

        // One press adds half an hour of lesson credit: the count starts at 1 and becomes 1.5. It
        // does not change the length, as the end time below is still one hour after the start.
        click(inTab(QStringLiteral("lessonHourPlus")));
        QCOMPARE(inTab<QLabel>(QStringLiteral("lessonHourValue"))->text(), QStringLiteral("1.5 课时"));
        save();
        // The page pointer is a QPointer, so it turns null only once the page object is destroyed.
        // This is how the tests tell that a save or a close went through.
        QTRY_VERIFY(page.isNull());

        const QJsonObject body = lastBody();
        QCOMPARE(sortedKeys(body), bodyKeys);
        QCOMPARE(body.value(u"startTime").toInteger(), lessonStart.toMSecsSinceEpoch());
        // Nothing chose a length, so the default of 60 minutes applies: 14:05 plus 3600 seconds is
        // 15:05.
        QCOMPARE(body.value(u"endTime").toInteger(), lessonStart.addSecs(3600).toMSecsSinceEpoch());
        QCOMPARE(body.value(u"memberIds").toArray(), QJsonArray{QStringLiteral("s1")});
        // On this tab no title was typed, and the lesson takes the student's name and colour.
        QCOMPARE(body.value(u"title").toString(), QStringLiteral("王小明"));
        // The colour travels as an unsigned number, 4293164147 for 0xFFE47C73. It does not fit a
        // signed 32-bit integer, hence the 64-bit comparison.
        QCOMPARE(body.value(u"color").toInteger(), qint64(0xFFE47C73));
        QCOMPARE(body.value(u"lessonHour").toDouble(), 1.5);
        QCOMPARE(body.value(u"scheduleId").toString(), evening);
        // isNull() is true for a key that is present with a JSON null, but false for a missing
        // key, which reads as undefined.
        QVERIFY(body.value(u"recurrenceRule").isNull());
        QVERIFY(body.value(u"reminderMinutes").isNull());

        // The id is taken from the service's own store. Finding it in the cache shows that the
        // page cached the lesson under the id the service gave it.
        const QString id = lessons->lessonsIn(evening).first().value(u"id").toString();
        const LessonRef lesson = cached(id);
        QVERIFY(lesson);
        QCOMPARE(lesson->startTime, lessonStart);
        // A timetable was named when the page opened, so the notice about the default one must not
        // appear.
        QVERIFY(AppDialog::shownForTesting().isEmpty());
        // Comparing the whole filtered list also checks that the message came exactly once.
        QCOMPARE(overlay->events.filter(QStringLiteral("success:")),
                 QStringList{Flavor::isGlobal() ? QStringLiteral("success:排课成功\n2024年5月1日周三 · 14:05 ～ 15:05")
                                                : QStringLiteral("success:排课成功\n2024年05月01日 周三 · 下午 02:05 ～ 15:05")});
    }

    void groupLessonWithoutScheduleGoesToTheDefaultOne()
    {
        // Answers the notice that appears after the save. It is set this early only because
        // nothing before it in this test opens an AppDialog.
        AppDialog::setNextAnswerForTesting(true);
        openPage(std::nullopt);
        click(find(QStringLiteral("addLessonTab1")));
        const Member anna = addLessonPageStudent(QStringLiteral("s1"), QStringLiteral("Anna"), 0xFF4CAF50);
        const Member bo = addLessonPageStudent(QStringLiteral("s2"), QStringLiteral("Bo"), 0xFF3D4FB5);
        StudentPicker::setNextAnswerForTesting(QList{anna});
        click(inTab(QStringLiteral("addStudentChip")));
        QTRY_COMPARE(inTab<QLineEdit>(QStringLiteral("lessonTitleField"))->text(), QStringLiteral("Anna"));

        // Typed titles stay when students are added; the names come back on request.
        auto *field = inTab<QLineEdit>(QStringLiteral("lessonTitleField"));
        // Selecting the text makes the first typed character replace the suggested "Anna" instead
        // of being added to it.
        field->setFocus();
        field->selectAll();
        type(field, QStringLiteral("合奏"));
        // The answer holds Anna again next to Bo, and the count becomes 2 and not 3, so a student
        // who was already chosen is not added twice.
        StudentPicker::setNextAnswerForTesting(QList{anna, bo});
        click(inTab(QStringLiteral("addStudentChip")));
        QTRY_COMPARE(inTab<QLabel>(QStringLiteral("lessonStudentCount"))->text(), QStringLiteral("共 2 位"));
        QCOMPARE(StudentPicker::shownForTesting().last().mode, StudentPicker::Mode::several);
        QCOMPARE(StudentPicker::shownForTesting().last().preselectedIds, QStringList{QStringLiteral("s1")});
        QCOMPARE(field->text(), QStringLiteral("合奏"));
        click(inTab(QStringLiteral("lessonUseStudentNames")));
        // "Anna,Bo" comes out as its first six characters and three dots, nine characters in all,
        // which is why the counter reads 9/8. The limit of eight stops typing but not this text,
        // and the save below sends it whole.
        QCOMPARE(field->text(), QStringLiteral("Anna,B..."));
        QCOMPARE(inTab<QLabel>(QStringLiteral("lessonTitleCounter"))->text(), QStringLiteral("9/8"));

        save();
        QTRY_VERIFY(page.isNull());
        const QJsonObject body = lastBody();
        QCOMPARE(sortedKeys(body), bodyKeys);
        QCOMPARE(body.value(u"memberIds").toArray(), (QJsonArray{QStringLiteral("s1"), QStringLiteral("s2")}));
        QCOMPARE(body.value(u"title").toString(), QStringLiteral("Anna,B..."));
        // The page leaves the choice of timetable to the service by sending null, and the lesson
        // is then found in the service's default one.
        QVERIFY(body.value(u"scheduleId").isNull());
        QCOMPARE(AppDialog::shownForTesting().size(), 1);
        QCOMPARE(AppDialog::shownForTesting().first().title, QStringLiteral("已添加到默认课表"));
        QVERIFY(!AppDialog::shownForTesting().first().barrierDismissible);
        // The notice stands in for the usual success message, so the tutor is not told twice.
        QVERIFY(overlay->events.filter(QStringLiteral("success:")).isEmpty());
        const QList<QJsonObject> stored = lessons->lessonsIn(lessons->defaultScheduleId());
        QCOMPARE(stored.size(), 1);
        QVERIFY(cached(stored.first().value(u"id").toString()));
        // The service made both students' entries in the new lesson.
        QStringList enrolled;
        for (const QJsonObject &state : lessons->memberStates(stored.first().value(u"id").toString()))
            enrolled << state.value(u"memberId").toString();
        QCOMPARE(enrolled, (QStringList{QStringLiteral("s1"), QStringLiteral("s2")}));
    }

    void temporaryRepeatingLessonSkipsTheConflictCheck()
    {
        // This is the difference from the group test: the cache now names a timetable, and the
        // page, opened without one, sends that id instead of null.
        cache->setScheduleId(lessons->defaultScheduleId());
        auto busy = std::make_shared<NewLessonEntity>();
        busy->id = QStringLiteral("L9");
        busy->startTime = lessonStart;
        // Busy from 14:05 to 14:35, inside the new lesson's 14:05 to 15:05, so a conflict check
        // would have something to report.
        busy->endTime = lessonStart.addSecs(1800);
        cache->addLesson(busy);
        openPage(std::nullopt);
        click(find(QStringLiteral("addLessonTab2")));
        click(inTab(QStringLiteral("lessonRepeatSwitch")));
        // Rows that appear after a switch are waited for, since they may not be visible in the
        // same turn of the event loop.
        QTRY_VERIFY(inTab(QStringLiteral("lessonRuleRow"))->isVisible());
        QCOMPARE(inTab<LessonFormRow>(QStringLiteral("lessonRuleRow"))->value(), QStringLiteral("每 1 周 的 周三 重复"));
        save();
        QTRY_VERIFY(page.isNull());
        QVERIFY(LessonConflictDialog::shownForTesting().isEmpty());
        const QJsonObject body = lastBody();
        QCOMPARE(body.value(u"scheduleId").toString(), lessons->defaultScheduleId());
        QVERIFY(body.value(u"recurrenceRule").toString().startsWith(QStringLiteral("FREQ=WEEKLY")));
        QVERIFY(body.value(u"recurrenceEndDate").isNull());
        // This tab has no students, which is sent as null and not as an empty array.
        QVERIFY(body.value(u"memberIds").isNull());
        QCOMPARE(body.value(u"lessonHour").toDouble(), 1.0);
        const QString id = lessons->lessonsIn(lessons->defaultScheduleId()).first().value(u"id").toString();
        // The cache keeps repeating lessons in a map by id as well, and the new series has to be
        // in it.
        QVERIFY(cache->recurrenceLessonMap().contains(id));
    }

    // A new series whose answer is lost is read back under a spinner: made, the page closes as
    // after a confirmed save; not found yet, it stays with its input, and saving again looks
    // first (finding it when it landed meanwhile), then sends the very same request. The
    // service and the timetable hold one series.
    void aSeriesWhoseAnswerIsLostIsReadBack_data()
    {
        QTest::addColumn<bool>("applied");
        // Read only when the first request was not applied, so no row sets both columns.
        QTest::addColumn<bool>("landsLater");
        QTest::newRow("made") << true << false;
        QTest::newRow("not found yet") << false << false;
        QTest::newRow("not found yet, lands before the retry") << false << true;
    }
    void aSeriesWhoseAnswerIsLostIsReadBack()
    {
        QFETCH(bool, applied);
        QFETCH(bool, landsLater);
        const QString schedule = lessons->defaultScheduleId();
        openPage(schedule);
        click(find(QStringLiteral("addLessonTab2")));
        click(inTab(QStringLiteral("lessonRepeatSwitch")));
        QTRY_VERIFY(inTab(QStringLiteral("lessonRuleRow"))->isVisible());
        // Late, and either applied at once or not at all (the service took longer than the app waits).
        TestService::Reply late = TestService::envelope(QJsonObject{{QStringLiteral("id"), QStringLiteral("stale")}});
        late.hold = true;
        if (applied)
            service->answerLate(AddLessonLogic::addLessonPath, late);
        else
            service->script(AddLessonLogic::addLessonPath, late);
        {
            // The limit is in force only within this block. The block ends when the read-back
            // spinner has been shown, so the retry further down runs without it.
            ShortAnswerLimit shortLimit(*service, AddLessonLogic::addLessonPath);
            save();
            QTRY_VERIFY(overlay->events.contains(QStringLiteral("loading:") + L()->errorOutcomeChecking()));
        }
        if (!applied) {
            QTRY_VERIFY(overlay->events.contains(QStringLiteral("toast:") + L()->errorOutcomeNotFoundYet()));
            QVERIFY(!page.isNull());
            QVERIFY(inTab(QStringLiteral("lessonRuleRow"))->isVisible());
            // The form has to leave its saving state, or the second save would not be accepted.
            QVERIFY(!page->logic()->isSaving());
            if (landsLater)
                QCOMPARE(service->answer(service->requestsTo(AddLessonLogic::addLessonPath).first()).status, 200);
            save();
        }
        QTRY_VERIFY(page.isNull());
        QCOMPARE(overlay->errors(), QStringList());
        QCOMPARE(overlay->events.filter(QStringLiteral("success:")).size(), 1);
        const QList<TestService::Request> sent = service->requestsTo(AddLessonLogic::addLessonPath);
        // Sent once more only when it had not landed (a landed one is logged as the service got it).
        QCOMPARE(sent.size(), applied ? 1 : 2);
        // Equal bodies mean that the retry repeats the first request and does not build a new one.
        QCOMPARE(sent.last().body, sent.first().body);
        const QList<QJsonObject> stored = lessons->lessonsIn(schedule);
        QCOMPARE(stored.size(), 1);
        const QString id = stored.first().value(u"id").toString();
        QVERIFY(cache->recurrenceLessonMap().contains(id));
        // Counts entries and does not only look for one, because a lesson added both by the
        // read-back and by the save would appear twice.
        QCOMPARE(std::count_if(cache->lessons().cbegin(), cache->lessons().cend(),
                               [&id](const LessonRef &lesson) { return lesson->id == id; }),
                 1);
    }

    void conflictsStopOrProceed()
    {
        auto series = std::make_shared<NewLessonEntity>();
        series->id = QStringLiteral("S1");
        // The series starts on 24 April, a week before the new lesson, so its stored times do not
        // overlap. Only its occurrence on 1 May, 14:05 to 15:05, does, and the check has to expand
        // the rule to find it.
        series->startTime = lessonStart.addDays(-7);
        series->endTime = series->startTime.addSecs(3600);
        series->recurrenceRule = QStringLiteral("FREQ=WEEKLY;BYDAY=WE");
        cache->addLesson(series);
        openPage(QStringLiteral("schedule-1"));
        StudentPicker::setNextAnswerForTesting(QList{addLessonPageStudent(QStringLiteral("s1"), QStringLiteral("王小明"), 0xFFE47C73)});
        click(inTab(QStringLiteral("lessonStudentRow")));

        // The real dialog: its row opens the series at the overlapping occurrence.
        save();
        ModalSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = ModalSheet::current(window.get())));
        click(sheet->findChild<QWidget *>(QStringLiteral("lessonConflictRow0")));
        QTRY_COMPARE(openedDetails.size(), 1);
        QCOMPARE(openedDetails.first().value(QStringLiteral("lessonId")).toString(), QStringLiteral("S1"));
        // The row passes the date of the overlapping occurrence, 1 May, and not the start of the
        // series, 24 April.
        QCOMPARE(openedDetails.first().value(QStringLiteral("selectedDateTime")).toDateTime(), lessonStart);
        // The detail page closes itself, and the sheet below is still there to be cancelled
        // through the same pointer.
        click(sheet->findChild<QWidget *>(QStringLiteral("lessonConflictCancel")));
        QTRY_VERIFY(!ModalSheet::current(window.get()));
        QCOMPARE(addRequests(), 0);
        QVERIFY(page);
        QVERIFY(inTab<StudentChip>(QStringLiteral("studentChip")));

        // With both values true the save goes ahead, and the reminder about overlaps is switched
        // off in storage.
        LessonConflictDialog::setNextAnswerForTesting(LessonConflictResult{true, true});
        save();
        QTRY_VERIFY(page.isNull());
        QCOMPARE(addRequests(), 1);
        // The fallback is true, so this passes only if false was really stored.
        QVERIFY(!storage->getBool(LessonPrefs::alertLessonTimeRepeat, true));

        // From now on overlapping lessons are saved without asking.
        openPage(QStringLiteral("schedule-1"));
        // The temporary tab can be saved without picking a student, which keeps this last part
        // short.
        click(find(QStringLiteral("addLessonTab2")));
        save();
        QTRY_VERIFY(page.isNull());
        QCOMPARE(addRequests(), 2);
        QCOMPARE(LessonConflictDialog::shownForTesting().size(), 1);
    }

    void refusedSavesKeepEveryInput()
    {
        openPage(QStringLiteral("schedule-1"));
        click(find(QStringLiteral("addLessonTab1")));
        save();
        // Checked without waiting: the missing student is noticed during the click, before a
        // request could be made.
        QCOMPARE(overlay->events.last(), QStringLiteral("toast:请选择学员"));

        click(find(QStringLiteral("addLessonTab2")));
        auto *field = inTab<QLineEdit>(QStringLiteral("lessonTitleField"));
        field->setFocus();
        // Nine characters are typed and the field keeps eight, so the last one, 六, is refused.
        type(field, QStringLiteral("试听课一二三四五六"));
        QCOMPARE(field->text(), QStringLiteral("试听课一二三四五"));
        CalendarColorPicker::setNextAnswerForTesting(2);
        click(inTab(QStringLiteral("lessonColorRow")));
        QTRY_COMPARE(inTab<QLabel>(QStringLiteral("lessonColorName"))->text(), Constants::colorNames().at(2));

        // A scripted answer stands in for the fake service's normal one, so the request is counted
        // but no lesson is made.
        service->script(AddLessonLogic::addLessonPath, TestService::failure(500, QStringLiteral("服务繁忙")));
        save();
        QTRY_COMPARE(addRequests(), 1);
        QTRY_COMPARE(overlay->errors().size(), 1);
        // Also needed for the next step: a page that still counted as saving would not send the
        // second request.
        QVERIFY(!page->logic()->isSaving());

        // A reply without data may still have created the lesson: said, and nothing cached.
        service->script(AddLessonLogic::addLessonPath, TestService::envelope(QJsonValue::Null));
        save();
        QTRY_COMPARE(overlay->errors().size(), 2);
        QCOMPARE(overlay->errors().last(), QStringLiteral("操作失败，请重试"));
        QVERIFY(cache->lessons().isEmpty());
        QVERIFY(page);
        QCOMPARE(field->text(), QStringLiteral("试听课一二三四五"));
        QCOMPARE(page->logic()->form(LessonForm::temporary)->color, Constants::paletteColors().at(2));

        // Signed out, the save does nothing and says nothing.
        await(storage->remove(FramePrefs::userToken));
        overlay->events.clear();
        save();
        // That something does not happen cannot be waited for with QTRY_, so the event loop runs
        // for a short fixed time before the counts are checked.
        QTest::qWait(50);
        QCOMPARE(addRequests(), 2);
        QVERIFY(overlay->events.isEmpty());
        QVERIFY(page);

        // The close button asks before the typed title goes, then leaves without saving.
        AppDialog::resetForTesting();
        AppDialog::setNextAnswerForTesting(true);
        click(find(QStringLiteral("appBarBack")));
        QTRY_VERIFY(page.isNull());
        QCOMPARE(AppDialog::shownForTesting().size(), 1);
        QCOMPARE(AppDialog::shownForTesting().first().title, QStringLiteral("放弃已填写的内容？"));
        QCOMPARE(addRequests(), 2);
    }

    // Escape asks before anything chosen is thrown away, as it does for typed text (取消 keeps
    // the page); with nothing chosen it closes at once.
    void escapeAsksBeforeAChoiceIsLost_data()
    {
        // The first row is the control case: its empty string matches none of the branches, so
        // nothing in the form is changed before Escape.
        QTest::addColumn<QString>("choice");
        QTest::newRow("nothing") << QString();
        QTest::newRow("a student") << QStringLiteral("student");
        QTest::newRow("a length") << QStringLiteral("length");
        QTest::newRow("the hours") << QStringLiteral("hours");
    }
    void escapeAsksBeforeAChoiceIsLost()
    {
        QFETCH(QString, choice);
        openPage(std::nullopt);
        if (choice == u"student") {
            StudentPicker::setNextAnswerForTesting(QList{addLessonPageStudent(QStringLiteral("s1"), QStringLiteral("王小明"), 0xFFE47C73)});
            click(inTab(QStringLiteral("lessonStudentRow")));
            QTRY_VERIFY(inTab<StudentChip>(QStringLiteral("studentChip")));
        } else if (choice == u"length") {
            click(inTab(QStringLiteral("lessonDurationRow")));
            QTRY_VERIFY(ModalSheet::current(window.get()));
            // The sheet is not inside the page, so it is passed as the place to search.
            click(find<QPushButton>(QStringLiteral("durationChip90"), ModalSheet::current(window.get())));
            click(find<QPushButton>(QStringLiteral("pickerDone"), ModalSheet::current(window.get())));
            QTRY_COMPARE(page->logic()->form(LessonForm::single)->durationBean.minutes, 90);
        } else if (choice == u"hours") {
            click(inTab(QStringLiteral("lessonHourPlus")));
            QCOMPARE(page->logic()->form(LessonForm::single)->lessonHour, 1.5);
        }
        // Shows that the question below comes from the choice alone and not from typed text, which
        // is tracked separately.
        QVERIFY(!page->hasTypedInput());
        // The first Escape is answered with "stay". In the row without a choice no dialog takes
        // this answer, and init() clears it before the next row.
        AppDialog::setNextAnswerForTesting(false);
        QTest::keyClick(page.data(), Qt::Key_Escape);
        if (choice.isEmpty()) {
            QTRY_VERIFY(page.isNull());
            QVERIFY(AppDialog::shownForTesting().isEmpty());
            return;
        }
        QTRY_COMPARE(AppDialog::shownForTesting().size(), 1);
        QCOMPARE(AppDialog::shownForTesting().first().title, QStringLiteral("放弃已填写的内容？"));
        // Runs the events still queued, so that a close started by mistake gets its chance before
        // the page is checked.
        QCoreApplication::processEvents();
        QVERIFY(page);
        AppDialog::setNextAnswerForTesting(true);
        QTest::keyClick(page.data(), Qt::Key_Escape);
        QTRY_VERIFY(page.isNull());
        QCOMPARE(AppDialog::shownForTesting().size(), 2);
        QCOMPARE(addRequests(), 0);
    }

    // The tabs after the first are made when first shown, yet their forms start from the
    // tutor's stored length as the first one's does, and looking at them chooses nothing.
    void lookingAtTheOtherTabsChoosesNothing()
    {
        // Stored before the page opens, because the forms take their starting length from it.
        QVERIFY(await(storage->setInt(TimetablePrefs::timeInterval, 90)));
        openPage(std::nullopt);
        // Entry 3 of the duration list is the 90-minute one. The row's text is compared with its
        // label and the form with the number.
        const QString ninety = Constants::durationList().at(3).label;
        // Ends on tab 0, so the first tab is also checked after the other two have been made and
        // shown.
        for (int tab : {1, 2, 0}) {
            click(find(QStringLiteral("addLessonTab") + QString::number(tab)));
            QCOMPARE(inTab<LessonFormRow>(QStringLiteral("lessonDurationRow"))->value(), ninety);
            QCOMPARE(page->logic()->form(tab)->durationBean.minutes, 90);
        }
        // Closing without a question means that a length read from storage does not count as a
        // choice, although it differs from the usual 60 minutes.
        QTest::keyClick(page.data(), Qt::Key_Escape);
        QTRY_VERIFY(page.isNull());
        QVERIFY(AppDialog::shownForTesting().isEmpty());
    }

    // A tab made after its form was given a title, a colour and a repeat shows them (the title
    // counted) and saves them; a tab made earlier keeps what was typed in it while another shows.
    void aTabMadeLaterShowsTheTitleItsFormHolds()
    {
        openPage(QStringLiteral("schedule-1"));
        click(find(QStringLiteral("addLessonTab1")));
        auto *field = inTab<QLineEdit>(QStringLiteral("lessonTitleField"));
        QVERIFY(field);
        field->setFocus();
        type(field, QStringLiteral("钢琴"));
        // The state object exists before the tab's widgets do. The calls below change its form
        // only, and the tabMade() check confirms that they did not create the tab.
        BaseAddLessonPageState *later = page->state(LessonForm::temporary);
        later->typeTitle(QStringLiteral("试听课"));
        later->pickColorPosition(2);
        later->setRepeat(true);
        QVERIFY(!page->tabMade(LessonForm::temporary));

        click(find(QStringLiteral("addLessonTab2")));
        QVERIFY(page->tabMade(LessonForm::temporary));
        QCOMPARE(inTab<QLineEdit>(QStringLiteral("lessonTitleField"))->text(), QStringLiteral("试听课"));
        QCOMPARE(inTab<QLabel>(QStringLiteral("lessonTitleCounter"))->text(), QStringLiteral("3/8"));
        // isHidden() reads the widget's own flag, so the result does not depend on whether the
        // parents are on screen yet.
        QVERIFY(!inTab(QStringLiteral("lessonTitleClear"))->isHidden());
        QCOMPARE(inTab<QLabel>(QStringLiteral("lessonColorName"))->text(), Constants::colorNames().at(2));
        QTRY_VERIFY(inTab(QStringLiteral("lessonRuleRow"))->isVisible());
        click(find(QStringLiteral("addLessonTab1")));
        QCOMPARE(inTab<QLineEdit>(QStringLiteral("lessonTitleField"))->text(), QStringLiteral("钢琴"));

        click(find(QStringLiteral("addLessonTab2")));
        save();
        QTRY_COMPARE(addRequests(), 1);
        QCOMPARE(lastBody().value(u"title").toString(), QStringLiteral("试听课"));
        QVERIFY(!lastBody().value(u"recurrenceRule").toString().isEmpty());
        QTRY_VERIFY(page.isNull());
    }

    void pickerListsTheStudentsWithTheChosenOnesLocked()
    {
        MemberListPage *picker = nullptr;
        openSeveralPickerWithOneChosen(picker);
        // A failed check inside the helper returns from the helper only, and the picker may still
        // be null then. Going on would dereference it.
        if (QTest::currentTestFailed())
            return;
        const MemberListModel *model = picker->listView()->memberModel();
        QVERIFY(picker->logic()->isLocked(*model->row(model->cardRow(QStringLiteral("1"))).member));
        auto *done = picker->findChild<QPushButton *>(QStringLiteral("memberSelectDone"));
        QCOMPARE(done->text(), QStringLiteral("完成选择 (1)"));
        // The count stays at 1, so a student already in the lesson cannot be unticked from here.
        tapCard(picker, QStringLiteral("1")); // locked
        QCOMPARE(done->text(), QStringLiteral("完成选择 (1)"));
        tapCard(picker, QStringLiteral("2"));
        QCOMPARE(done->text(), QStringLiteral("完成选择 (2)"));
        click(done);
        QTRY_COMPARE(inTab<QLabel>(QStringLiteral("lessonStudentCount"))->text(), QStringLiteral("共 2 位"));
        // The form keeps the ids as one comma-separated string, the student chosen earlier first.
        QCOMPARE(page->logic()->form(LessonForm::multiple)->memberIds, QStringLiteral("1,2"));
    }

    // The list from the keyboard: Up/Down move over the cards (headings passed over), Space
    // and Enter tick the current card, which shows the focus ring while the keyboard drives.
    void pickerWorksFromTheKeyboard()
    {
        // Keyboard focus, and with it the ring, needs an active window.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        MemberListPage *picker = nullptr;
        openSeveralPickerWithOneChosen(picker);
        if (QTest::currentTestFailed())
            return;
        MemberListView *list = picker->listView();
        list->setFocus(Qt::TabFocusReason);
        // Captures the list pointer by reference because it is pointed at a second picker further
        // down. ringOn below copies the pointer and is used only with the first picker.
        auto key = [&list](Qt::Key k) { QTest::keyClick(list, k); };
        auto currentId = [&list] { return *list->memberModel()->row(list->currentIndex().row()).member->id; };
        auto ringOn = [list] {
            // Samples one pixel just inside the card's left edge at half its height, where the
            // ring is drawn when the row is current.
            const QRect card = MemberCardDelegate::cardRect(list->visualRect(list->currentIndex()));
            return list->viewport()->grab().toImage().pixelColor(card.left() + 1, card.center().y())
                   == AppTheme::focusRing(AppTheme::isDark());
        };
        key(Qt::Key_Down);
        QCOMPARE(currentId(), QStringLiteral("4")); // 陈一诺, under "C"
        QVERIFY(ringOn());
        key(Qt::Key_Space);
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        // The locked student, 陈一诺 ticked with Space and the next card ticked with Return make 3.
        QCOMPARE(picker->findChild<QPushButton *>(QStringLiteral("memberSelectDone"))->text(), QStringLiteral("完成选择 (3)"));
        // Key_Enter is the keypad key and Key_Return the main one. Both toggle the current card,
        // so the count goes back to 2.
        key(Qt::Key_Enter); // unticks again
        QCOMPARE(picker->findChild<QPushButton *>(QStringLiteral("memberSelectDone"))->text(), QStringLiteral("完成选择 (2)"));
        click(picker->findChild<QPushButton *>(QStringLiteral("memberSelectDone")));
        QTRY_COMPARE(inTab<QLabel>(QStringLiteral("lessonStudentCount"))->text(), QStringLiteral("共 2 位"));

        // With one student to pick, Enter picks the current card.
        click(find(QStringLiteral("addLessonTab0")));
        click(inTab(QStringLiteral("lessonStudentRow")));
        QTRY_VERIFY((picker = window->findChild<MemberListPage *>()));
        list = picker->listView();
        // The list is filled after the page appears, and Down would have no card to move to before
        // that.
        QTRY_VERIFY(list->memberModel()->rowCount() > 0);
        list->setFocus(Qt::TabFocusReason);
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        // Read before Return is pressed, because picking the student closes the picker and its
        // model goes with it.
        const QString name = list->memberModel()->row(list->currentIndex().row()).member->name;
        key(Qt::Key_Return);
        QTRY_VERIFY(inTab<StudentChip>(QStringLiteral("studentChip")));
        QCOMPARE(inTab<StudentChip>(QStringLiteral("studentChip"))->name(), name);
    }

    void repeatAndReminderRowsEditTheFormTheySave()
    {
        openPage(QStringLiteral("schedule-1"));
        click(find(QStringLiteral("addLessonTab2")));
        click(inTab(QStringLiteral("lessonRepeatSwitch")));
        // Reads a row's text anew at each call, so it can be used inside the QTRY_ checks, which
        // evaluate it again until it matches.
        auto rowValue = [this](const char *name) { return inTab<LessonFormRow>(QLatin1String(name))->value(); };

        // A preset from the list rewrites the rule the rows show.
        click(inTab(QStringLiteral("lessonRuleRow")));
        ModalSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = ModalSheet::current(window.get())));
        auto *daily = sheet->findChild<QAbstractButton *>(QStringLiteral("selectItem0"));
        QTest::mouseClick(daily, Qt::LeftButton, {}, QPoint(8, daily->height() / 2));
        // The weekly rule that the switch had set is replaced as a whole: the text no longer names
        // a weekday.
        QTRY_COMPARE(rowValue("lessonRuleRow"), QStringLiteral("每 1 天 重复"));

        // The interval editor changes the same rule; its back arrow keeps the change.
        click(inTab(QStringLiteral("lessonIntervalRow")));
        // The interval editor is a page of its own above the form, so its widgets are looked up
        // from the navigator's current page.
        QTRY_VERIFY(navigator->currentPage() != page);
        click(navigator->currentPage()->findChild<QWidget *>(QStringLiteral("intervalChip3")));
        click(navigator->currentPage()->findChild<QWidget *>(QStringLiteral("appBarBack")));
        QTRY_COMPARE(navigator->currentPage(), page.data());
        QCOMPARE(page->logic()->form(LessonForm::temporary)->recurrenceProperties->interval, 3);
        // The expected text is built from the form's own rule, so this checks that the row follows
        // the form and not one particular wording.
        QTRY_COMPARE(rowValue("lessonIntervalRow"), RecurrenceRuleUtils::getRecurrenceInterval(
                     *page->logic()->form(LessonForm::temporary)->recurrenceProperties));

        // A reminder shows its hint line; none hides it again.
        QVERIFY(inTab(QStringLiteral("lessonReminderHint"))->isHidden());
        click(inTab(QStringLiteral("lessonReminderRow")));
        QTRY_VERIFY((sheet = ModalSheet::current(window.get())));
        click(sheet->findChild<QWidget *>(QStringLiteral("reminderChoice30")));
        QTRY_COMPARE(rowValue("lessonReminderRow"), QStringLiteral("提前30分钟"));
        QVERIFY(!inTab(QStringLiteral("lessonReminderHint"))->isHidden());

        save();
        QTRY_VERIFY(page.isNull());
        const QJsonObject body = lastBody();
        QCOMPARE(body.value(u"reminderMinutes").toInt(), 30);
        QVERIFY(body.value(u"recurrenceRule").toString().contains(QStringLiteral("FREQ=DAILY")));
        // The preset and the interval came from two different editors, and both have to be in the
        // one rule that is sent.
        QVERIFY(body.value(u"recurrenceRule").toString().contains(QStringLiteral("INTERVAL=3")));
    }

    // At 960x640 the form runs under the save bar: the bar is a surface of its own, edged
    // above by a hairline, and the form ends at that edge, so nothing is cut off in the open.
    void theFormScrollsUnderAnEdgedSaveBar()
    {
        AppTheme::apply(*qApp, false);
        window->resize(960, 640);
        // The stack does not follow the window by itself, so the page would keep its old size
        // without this.
        window->findChild<QStackedWidget *>()->resize(window->size());
        openPage(std::nullopt);
        auto *bar = find(QStringLiteral("addLessonSaveBar"));
        QTRY_VERIFY(bar->isVisible() && bar->height() > 0);
        const QImage image = page->grab().toImage();
        const AppThemeColors &colors = AppThemeColors::of(page);
        // The first pixel row of the bar is the hairline, and four rows further down is the bar's
        // own fill.
        QCOMPARE(QColor(image.pixel(4, bar->y())), colors.border);
        QCOMPARE(QColor(image.pixel(4, bar->y() + 4)), colors.surface);
        QScrollArea *area = nullptr;
        // Each tab made has its own scroll area, so the one that is visible is taken.
        for (auto *candidate : page->findChildren<QScrollArea *>())
            if (candidate->isVisible())
                area = candidate;
        QVERIFY(area);
        // Guards the test itself: if the form fitted the window, nothing would scroll and the next
        // check would show little.
        QVERIFY(area->verticalScrollBar()->maximum() > 0);
        QCOMPARE(area->mapTo(page, QPoint(0, area->height())).y(), bar->y());

        // Reached by Tab, the pill shows the ring at its edge and its own fill inside: no
        // lighter focus rectangle.
        auto *save = find(QStringLiteral("addLessonSave"));
        QApplication::setActiveWindow(save->window());
        save->clearFocus();
        // The keys are in use, as a Tab press leaves them.
        QTest::keyClick(save->window(), Qt::Key_Shift);
        save->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(save->hasFocus());
        const QImage pill = save->grab().toImage();
        const int middle = save->width() / 2;
        QCOMPARE(QColor(pill.pixel(middle, 0)), AppTheme::focusRingOnPrimary());
        // Skips four rows at the top and bottom, where the ring and the edge are. The x position
        // is a sixth of the pill's width: at 240 pixels wide, middle is 120 and the sample is at
        // 40.
        for (int y = 4; y < save->height() - 4; y += 2) {
            const QColor inside = pill.pixel(middle / 3, y);
            QVERIFY2(inside == colors.primary, qPrintable(QString::number(y) + u' ' + inside.name()));
        }
    }

    // Tab goes round every tab's form, and each stop shows where the focus is: the stop looks
    // different focused than not, in both looks.
    void everyTabStopShowsTheFocus_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void everyTabStopShowsTheFocus()
    {
        QFETCH(bool, dark);
        AppTheme::apply(*qApp, dark);
        openPage(QStringLiteral("schedule-1"));
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        const auto look = [this](QWidget *stop) {
            // Takes three pixels more on each side, because a ring may be drawn outside the stop
            // itself. A stop of 100 by 40 gives an image of 106 by 46, taken from the window so
            // that the surroundings are in it.
            const QRect around = QRect(stop->mapTo(window.get(), QPoint()), stop->size()).adjusted(-3, -3, 3, 3);
            return window->grab(around).toImage();
        };
        for (int tab = 0; tab < 3; ++tab) {
            click(find(QStringLiteral("addLessonTab") + QString::number(tab)));
            QWidget *first = find(QStringLiteral("addLessonTab") + QString::number(tab));
            first->clearFocus();
            // The keys are in use, as a Tab press leaves them.
            QTest::keyClick(window.get(), Qt::Key_Shift);
            first->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(first->hasFocus());
            QStringList seen;
            QStringList ringless;
            bool round = false;
            // The bound of 40 steps ends the loop if Tab never comes back to the first stop. round
            // then stays false and the check after the loop fails.
            for (int step = 0; step < 40 && !round; ++step) {
                QWidget *stop = QApplication::focusWidget();
                QVERIFY(stop);
                const QString name = QString::fromLatin1(stop->metaObject()->className()) + u' ' + stop->objectName();
                // The first stop is also where the walk begins, so meeting it counts as a full
                // round only after step 0.
                if ((round = step > 0 && stop == first))
                    break;
                QVERIFY2(stop->isVisible(), qPrintable(name));
                const QImage focused = look(stop);
                // Both pictures are taken of the same stop, one with and one without the focus, so
                // the comparison does not depend on how a particular widget draws it.
                stop->clearFocus();
                QTRY_VERIFY(!stop->hasFocus());
                if (look(stop) == focused)
                    ringless << name;
                // The focus goes back with the Tab reason before the key is pressed, so that the
                // next step starts from this stop.
                stop->setFocus(Qt::TabFocusReason);
                QTRY_VERIFY(stop->hasFocus());
                seen << name;
                QTest::keyClick(stop, Qt::Key_Tab);
            }
            // More than four stops are required, so a round that skipped most of the form does not
            // pass.
            QVERIFY2(round && seen.size() > 4, qPrintable(seen.join(u", ")));
            // Stops without a visible focus are collected first, so one run names them together.
            QVERIFY2(ringless.isEmpty(), qPrintable(ringless.join(u", ") + QStringLiteral(" of ") + seen.join(u", ")));
        }
    }

    void tourPointsAtTheStudentRowThenTheSaveButton()
    {
        // Built directly and pushed by hand, because openPage() passes false for the guide.
        page = new AddLessonPage(slot, /*showGuide=*/true, std::nullopt);
        navigator->pushPage(page);
        LessonGuide *guide = nullptr;
        QTRY_VERIFY((guide = window->findChild<LessonGuide *>()));
        QCOMPARE(guide->stepText(), QStringLiteral("2，选择需要排课的学员"));
        QTest::mouseClick(guide, Qt::LeftButton);
        QCOMPARE(guide->stepIndex(), 1);
        QTest::mouseClick(guide, Qt::LeftButton);
        QTRY_VERIFY(!window->findChild<LessonGuide *>());
        // The clicks landed on the guide and did not go through to the save button it was pointing
        // at.
        QCOMPARE(addRequests(), 0);
    }

private:
    // The group tab's picker, opened a second time after one student was chosen: six rows,
    // the chosen one locked.
    void openSeveralPickerWithOneChosen(MemberListPage *&picker)
    {
        // The first opening takes a prepared answer and shows no list. The second has none
        // prepared, so the real picker page opens. Callers have to look at
        // QTest::currentTestFailed() before they use the pointer.
        openPage(QStringLiteral("schedule-1"));
        click(find(QStringLiteral("addLessonTab1")));
        StudentPicker::setNextAnswerForTesting(
            QList { addLessonPageStudent(QStringLiteral("1"), QStringLiteral("王小明"), 0xFF4CAF50) });
        click(inTab(QStringLiteral("addStudentChip")));
        QTRY_COMPARE(
            inTab<QLabel>(QStringLiteral("lessonStudentCount"))->text(), QStringLiteral("共 1 位"));

        click(inTab(QStringLiteral("addStudentChip")));
        QTRY_VERIFY((picker = window->findChild<MemberListPage *>()) && picker->isVisible());
        // The members arrive after the page is shown, so the rows are safe to address only once
        // the six are there.
        QTRY_COMPARE(picker->logic()->allMembers().size(), 6);
    }
    void tapCard(MemberListPage *picker, const QString &id)
    {
        MemberListView *list = picker->listView();
        const QModelIndex index = list->memberModel()->index(list->memberModel()->cardRow(id));
        // The row may lie outside the visible part, and a click only reaches it once it has been
        // scrolled into view.
        list->scrollTo(index);
        // Item views take mouse events on their viewport. The card's rectangle is used instead of
        // the whole row's, so the click lands on the card itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          MemberCardDelegate::cardRect(list->visualRect(index)).center());
    }

    // Nine in the morning of the lesson day, about five hours before the slot, whatever the real
    // date is.
    FixedClock clock{QDateTime(QDate(2024, 5, 1), QTime(9, 0)).toMSecsSinceEpoch()};
    // The fakes are declared after the service they were built on, so even without cleanup() they
    // would be destroyed before it.
    std::unique_ptr<TestService> service;
    std::unique_ptr<FakeDeviceApi> devices;
    std::unique_ptr<FakeLessonApi> lessons;
    std::unique_ptr<FakePracticeApi> practice;
    std::shared_ptr<StorageService> storage;
    std::shared_ptr<RecordingOverlay> overlay;
    std::shared_ptr<NewLessonDateSource> cache;
    std::shared_ptr<Navigator> navigator;
    std::unique_ptr<QWidget> window;
    // A QPointer because the page is destroyed when it closes. A plain pointer would dangle, and
    // the checks for a closed page would be impossible.
    QPointer<AddLessonPage> page;
    QList<QVariantMap> openedDetails;
};

KESTROVA_TEST_MAIN(TestAddLessonPage)
#include "tst_add_lesson_page.moc"
