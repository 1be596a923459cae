// The new-lesson forms without a server: the rounded start, the sections' rules, the
// students and titles of the tabs, and the lesson each form builds.
#include "test_registry.h"
#include "core/app/constants.h"
#include "core/app/flavor.h"
#include "core/app/service_locator.h"
#include "core/app/timetable_prefs.h"
#include "core/service/loading_overlay.h"
#include "core/service/storage_service.h"
#include "recording_overlay.h"
#include "test_env.h"
#include "ui/lesson/add_lesson/add_lesson_logic.h"
#include "ui/lesson/add_lesson/add_multiple_lesson_page_state.h"
#include "ui/lesson/add_lesson/add_single_lesson_page_state.h"

#include <QTest>
#include <ctime>

using TestEnv::await;

namespace {
Member addLessonFormStudent(const QString &id, const QString &name, QRgb color = 0xFF4CAF50)
{
    Member member(name);
    member.id = id;
    member.color = QColor::fromRgba(color);
    return member;
}

// A Wednesday afternoon.
const QDateTime start(QDate(2024, 5, 1), QTime(14, 5));
} // namespace

// Each test builds its forms directly and drives them through a page state, with no widgets. What
// the forms tell the user goes to the recording overlay, whose events the tests compare word for
// word.
class TestAddLessonForm : public QObject {
    Q_OBJECT

    std::shared_ptr<LessonForm> form(int type) { return std::make_shared<LessonForm>(start, type); }

private Q_SLOTS:
    void initTestCase()
    {
        // The C library rereads TZ only at tzset(), so both calls come before any test works with
        // local times.
        qputenv("TZ", "Asia/Shanghai");
        tzset();
    }
    void init()
    {
        // init() runs before each data row too, so an interval stored by one row cannot reach the
        // next.
        storage = TestEnv::putFreshStorage();
        overlay = std::make_shared<RecordingOverlay>();
        ServiceLocator::instance().put<LoadingOverlay>(overlay);
    }
    void cleanup() { ServiceLocator::instance().clear(); }

    void startIsRoundedUpToFiveMinutes_data()
    {
        QTest::addColumn<QDateTime>("selected");
        QTest::addColumn<QDateTime>("expected");
        const QDate day(2024, 5, 1);
        // Seconds are dropped before rounding: 10:58:30 counts as minute 58 and goes up to 11:00,
        // while 10:55:40 counts as 55, already a multiple of five, and stays.
        QTest::newRow("10:58:30") << QDateTime(day, QTime(10, 58, 30)) << QDateTime(day, QTime(11, 0));
        QTest::newRow("10:02") << QDateTime(day, QTime(10, 2)) << QDateTime(day, QTime(10, 5));
        QTest::newRow("10:55:40 stays") << QDateTime(day, QTime(10, 55, 40)) << QDateTime(day, QTime(10, 55));
        // Rounding up passes midnight here, so the date has to move along with the time.
        QTest::newRow("23:57 next day") << QDateTime(day, QTime(23, 57)) << QDateTime(day.addDays(1), QTime(0, 0));
    }
    void startIsRoundedUpToFiveMinutes()
    {
        QFETCH(QDateTime, selected);
        QFETCH(QDateTime, expected);
        AddLessonLogic logic(selected, std::nullopt);
        QCOMPARE(logic.startDateTime(), expected);
        // Each tab has a form of its own, and a form's type equals the index of its tab.
        // Reordering the tabs or renumbering the types breaks this.
        for (int tab = 0; tab < AddLessonLogic::tabCount; ++tab) {
            QCOMPARE(logic.form(tab)->startDateTime, expected);
            QCOMPARE(logic.form(tab)->type, tab);
        }
    }

    void durationFollowsTheTimetableInterval_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("minutes");
        // 0 stands for nothing stored: the test then skips the write, and the default of 60
        // minutes applies.
        QTest::newRow("none") << 0 << 60;
        QTest::newRow("90") << 90 << 90;
        // A stored number that is not one of the offered intervals is ignored, not rounded to a
        // near one, so 50 gives 60.
        QTest::newRow("no such option") << 50 << 60;
    }
    void durationFollowsTheTimetableInterval()
    {
        QFETCH(int, stored);
        QFETCH(int, minutes);
        // Stored and awaited before the form is built, so that the form and its state can find it.
        if (stored)
            await(storage->setInt(TimetablePrefs::timeInterval, stored));
        auto lesson = form(LessonForm::temporary);
        BaseAddLessonPageState logic(lesson);
        QCOMPARE(lesson->durationBean.minutes, minutes);
        // For the 90 row this is 14:05 plus 5400 seconds, so 15:35.
        QCOMPARE(lesson->generateLesson()->endTime, start.addSecs(minutes * 60));
    }

    void hoursStepByHalvesWithinBounds()
    {
        auto lesson = form(LessonForm::single);
        BaseAddLessonPageState logic(lesson);
        // A form starts at 1.0 hour and a step is 0.5, so two steps down reach 0 and the third has
        // to stay there. The 25 steps up would come to 12.5 and stop at the upper bound of 10.
        logic.stepLessonHour(false);
        logic.stepLessonHour(false);
        QCOMPARE(lesson->lessonHour, 0.0);
        logic.stepLessonHour(false);
        QCOMPARE(lesson->lessonHour, 0.0);
        for (int step = 0; step < 25; ++step)
            logic.stepLessonHour(true);
        QCOMPARE(lesson->lessonHour, 10.0);
    }

    void dateResetsTheRuleAndTimeKeepsIt()
    {
        auto lesson = form(LessonForm::single);
        BaseAddLessonPageState logic(lesson);
        // The rule comes from the start date: 1 May 2024 is a Wednesday, so the first rule is
        // weekly on Wednesday.
        QCOMPARE(lesson->recurrenceProperties->recurrenceType, RecurrenceType::weekly);
        QCOMPARE(lesson->recurrenceProperties->weekDays, QList{CalendarWeekDay::wednesday});
        // Preset 3 repeats monthly on the start's day of the month, here the 1st.
        logic.choosePreset(3);
        QCOMPARE(lesson->recurrenceProperties->recurrenceType, RecurrenceType::monthly);
        QCOMPARE(lesson->recurrenceProperties->dayOfMonth, 1);

        // Only the clock time changes, so the monthly rule chosen above has to survive.
        logic.setTime(QTime(9, 30));
        QCOMPARE(lesson->recurrenceProperties->recurrenceType, RecurrenceType::monthly);
        QCOMPARE(lesson->startDateTime, QDateTime(start.date(), QTime(9, 30)));

        // A new date throws away even a custom choice: the preset goes back to 2, weekly, on the
        // new date's weekday. 3 May 2024 is a Friday, and the 9:30 set before stays.
        logic.choosePreset(BaseAddLessonPageState::customPreset);
        logic.setDate(QDate(2024, 5, 3));
        QCOMPARE(logic.chosenPreset(), 2);
        QCOMPARE(lesson->recurrenceProperties->recurrenceType, RecurrenceType::weekly);
        QCOMPARE(lesson->recurrenceProperties->weekDays, QList{CalendarWeekDay::friday});
        QCOMPARE(lesson->startDateTime, QDateTime(QDate(2024, 5, 3), QTime(9, 30)));
    }

    void colourPickedByPalettePosition()
    {
        auto lesson = form(LessonForm::single);
        BaseAddLessonPageState logic(lesson);
        // Two picks in a row: the later one decides both the colour and its name.
        logic.pickColorPosition(0);
        logic.pickColorPosition(5);
        QCOMPARE(lesson->color.rgba(), QRgb(0xFF01A1EF));
        QCOMPARE(logic.colorName(), Constants::colorNames().at(5));
        // A colour set directly, not from the palette, is reported as position 0 instead of as an
        // invalid index.
        lesson->color = QColor::fromRgba(0xFF123456);
        QCOMPARE(logic.colorPosition(), 0);
    }

    void generatedTitles_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("title");
        // The names are joined with commas and cut to six characters, the comma included, and only
        // a cut title gets the dots. "Anna,Bo" has seven, so it becomes "Anna,B" plus dots, while
        // "Anna,B" has exactly six and stays. In the emoji row, "Ann😀" is four, the comma the
        // fifth and the teacher the sixth, so "Bo" is cut away.
        QTest::newRow("cut after six") << QStringList{QStringLiteral("Anna"), QStringLiteral("Bo")}
                                       << QStringLiteral("Anna,B...");
        QTest::newRow("short stays") << QStringList{QStringLiteral("小明"), QStringLiteral("小红")}
                                     << QStringLiteral("小明,小红");
        QTest::newRow("six exactly") << QStringList{QStringLiteral("Anna"), QStringLiteral("B")}
                                     << QStringLiteral("Anna,B");
        // An emoji of two UTF-16 units (and one built of several) counts as one character.
        QTest::newRow("emoji whole") << QStringList{QStringLiteral("Ann😀"), QStringLiteral("👩‍🏫Bo")}
                                     << QStringLiteral("Ann😀,👩‍🏫...");
        QTest::newRow("none") << QStringList{} << QString();
    }
    void generatedTitles()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, title);
        QList<Member> members;
        for (const QString &name : names)
            members << addLessonFormStudent(name, name);
        QCOMPARE(AddMultipleLessonPageState::generateTitle(members), title);
    }

    // The title has two modes. Until it is edited, each change of students rewrites it from their
    // names; once edited, such a change touches only the ids.
    void severalStudentsTitleFollowsNamesUntilTyped()
    {
        auto lesson = form(LessonForm::multiple);
        AddMultipleLessonPageState logic(lesson);
        const Member anna = addLessonFormStudent(QStringLiteral("1"), QStringLiteral("Anna"));
        const Member bo = addLessonFormStudent(QStringLiteral("2"), QStringLiteral("Bo"));
        logic.setMembers({anna});
        QCOMPARE(lesson->title, QStringLiteral("Anna"));
        QCOMPARE(lesson->memberIds, QStringLiteral("1"));

        // Typing marks the title as edited, so adding Bo below changes memberIds and leaves the
        // title alone.
        logic.typeTitle(QStringLiteral("钢琴课"));
        logic.setMembers({anna, bo});
        QCOMPARE(lesson->title, QStringLiteral("钢琴课"));
        QCOMPARE(lesson->memberIds, QStringLiteral("1,2"));

        // Ends the edited mode and rebuilds the title at once from the present students, without
        // waiting for the next change.
        logic.useStudentNames();
        QVERIFY(!logic.isTitleEdited());
        QCOMPARE(lesson->title, QStringLiteral("Anna,B..."));

        // Removed from the end, so Anna is still at index 0 for the next call.
        logic.removeMemberAt(1);
        QCOMPARE(lesson->title, QStringLiteral("Anna"));
        logic.removeMemberAt(0);
        QCOMPARE(lesson->title, QString());
        // With no student left the ids are unset, not an empty text, while the title of this form
        // is an empty text.
        QVERIFY(!lesson->memberIds);

        // Clearing counts as an edit: the title is set but empty, and the names do not come back
        // by themselves.
        logic.clearTitle();
        QVERIFY(logic.isTitleEdited());
        QVERIFY(lesson->title && lesson->title->isEmpty());
    }

    void removingTheOneStudentKeepsTheColour()
    {
        auto lesson = form(LessonForm::single);
        AddSingleLessonPageState logic(lesson);
        // Choosing the student fills the title, the ids and the lesson's colour from that one
        // member.
        logic.setSingleMember(addLessonFormStudent(QStringLiteral("7"), QStringLiteral("王小明"), 0xFFE47C73));
        QCOMPARE(lesson->title, QStringLiteral("王小明"));
        QCOMPARE(lesson->memberIds, QStringLiteral("7"));
        logic.removeSingleMember();
        // Unlike in the several-student form, the title becomes unset here, and only the colour
        // outlives the student.
        QVERIFY(!lesson->title);
        QVERIFY(!lesson->memberIds);
        QCOMPARE(lesson->color.rgba(), QRgb(0xFFE47C73));
    }

    void lessonsTheFormsBuild()
    {
        // One-student and several-student forms need a student; a temporary lesson none.
        for (int type : {LessonForm::single, LessonForm::multiple})
            QVERIFY(!form(type)->generateLesson());
        // One toast for each of the two refused forms, in order.
        QCOMPARE(overlay->events, (QStringList{QStringLiteral("toast:请选择学员"),
                                               QStringLiteral("toast:请选择学员")}));
        // 7 is none of the form types, and such a form builds no lesson.
        QVERIFY(!form(7)->generateLesson());

        auto temporary = form(LessonForm::temporary);
        // Sets the title to an empty text, which is not the same as leaving it unset; the body has
        // to carry it as a string.
        temporary->title = QString();
        const std::optional<NewLessonEntity> lesson = temporary->generateLesson();
        QVERIFY(lesson);
        const QJsonObject body = lesson->convertJsonV2();
        QCOMPARE(body.value(u"lessonHour").toDouble(), 1.0);
        // isNull() is false for a missing key, so this and the recurrenceRule check also prove
        // that the keys are sent, with null as their value.
        QVERIFY(body.value(u"memberIds").isNull());
        // The fallback tells the cases apart: a null or missing title would read as "absent", and
        // only a real empty string passes.
        QCOMPARE(body.value(u"title").toString(QStringLiteral("absent")), QString());
        QVERIFY(body.value(u"recurrenceRule").isNull());
    }

    void repeatingLessonCarriesItsRuleAndEnd()
    {
        auto lesson = form(LessonForm::temporary);
        BaseAddLessonPageState logic(lesson);
        logic.setRepeat(true);
        // No range has been set yet, so the rule runs on without an end and the lesson carries no
        // end date.
        std::optional<NewLessonEntity> open = lesson->generateLesson();
        QVERIFY(open);
        QVERIFY(open->recurrenceRule->startsWith(QStringLiteral("FREQ=WEEKLY")));
        QVERIFY(!open->recurrenceEndData);

        lesson->recurrenceProperties->recurrenceRange = RecurrenceRange::count;
        lesson->recurrenceProperties->recurrenceCount = 3;
        const std::optional<NewLessonEntity> counted = lesson->generateLesson();
        // The count includes the first lesson: three weekly ones from 1 May fall on the 1st, 8th
        // and 15th, so the end is 15 May at the start's own time.
        QCOMPARE(counted->recurrenceEndData, QDateTime(QDate(2024, 5, 15), QTime(14, 5)));
        QVERIFY(overlay->events.isEmpty());
    }

    void brokenRuleIsNeverSent()
    {
        auto lesson = form(LessonForm::temporary);
        BaseAddLessonPageState logic(lesson);
        logic.setRepeat(true);
        // A weekly rule on no weekday cannot be written.
        lesson->recurrenceProperties->weekDays.clear();
        // A rule that cannot be written stops the whole lesson; it is not sent as a single one
        // instead. The error is shown, and the form keeps its repeat switch on.
        QVERIFY(!lesson->generateLesson());
        QCOMPARE(overlay->errors(), QStringList{QStringLiteral("循环规则生成失败!请检查时间安排是否正确")});
        QVERIFY(lesson->isRecurrence);
    }

    void reminderAsksOnlyForAReminder()
    {
        auto lesson = form(LessonForm::single);
        BaseAddLessonPageState logic(lesson);
        await(logic.chooseReminder(30));
        QCOMPARE(lesson->reminderMinutes, 30);
        QCOMPARE(logic.reminderLabel(), QStringLiteral("提前30分钟"));
        // Reminders cannot arrive in the global edition: a warning, and the choice stays.
        const QStringList warned{QStringLiteral("toast:未开启系统通知，可能收不到 App 通知提醒")};
        QCOMPARE(overlay->events, Flavor::isGlobal() ? warned : QStringList());
        // Emptied so that the last check sees only what removing the reminder causes, which is no
        // warning in either edition.
        overlay->events.clear();
        await(logic.chooseReminder(std::nullopt));
        QVERIFY(!lesson->reminderMinutes);
        QCOMPARE(logic.reminderLabel(), QStringLiteral("不提醒"));
        QVERIFY(overlay->events.isEmpty());
    }

private:
    // Replaced by init() before each test; the tests use them to store values and to read what was
    // shown.
    std::shared_ptr<StorageService> storage;
    std::shared_ptr<RecordingOverlay> overlay;
};

KESTROVA_TEST_MAIN(TestAddLessonForm)
#include "tst_add_lesson_form.moc"
