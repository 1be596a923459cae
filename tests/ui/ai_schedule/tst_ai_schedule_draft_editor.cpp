// The draft editor sheet driven as a tutor would: rows open the shared pickers, saving hands
// over only what changed, and the sheet stays open and inert while the save runs.
#include "test_registry.h"
#include "ai_schedule_fixture.h"
#include "core/app/service_locator.h"
#include "core/util/async_event.h"
#include "core/util/date_time_util.h"
#include "test_env.h"
#include "ui/ai_schedule/ai_schedule_card_parts.h"
#include "ui/ai_schedule/ai_schedule_draft_editor.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/widgets/wheel_picker.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using AiScheduleFixture::labelText;
using AiScheduleFixture::ms;
using AiScheduleFixture::object;
using AiScheduleFixture::showIn;

namespace {
// A local time about two months before the fixed clock below, so a value taken from the clock
// instead of the draft shows up as a wrong date or time.
const QDateTime draftEditorStart(QDate(2026, 1, 5), QTime(10, 0));

// Builds the JSON of a complete one-student draft and lays the given fields over it, replacing
// keys of the same name. The default "{}" changes nothing, so a test names only the values it is
// about.
QJsonObject draftEditorJson(const QByteArray &fields = "{}")
{
    // The start goes in as a bare number of milliseconds, while the lesson hours are a string. The
    // editor hands an edited start back as a string, so the two forms are not interchangeable in
    // the expectations below.
    QJsonObject json = object(QStringLiteral(R"({"draftId": "d1", "status": "DRAFT", "title": "钢琴课",
        "members": [{"id": "m1", "name": "张三"}], "startTime": %1, "durationMinutes": 60,
        "lessonHour": "1.5", "reminderMinutes": 30})").arg(draftEditorStart.toMSecsSinceEpoch()).toUtf8());
    const QJsonObject extra = object(fields);
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        // JSON text cannot spell a missing key, and null would be a present value, so the string
        // "<absent>" stands for removal. For example {"startTime": "<absent>"} yields a draft with
        // no startTime key at all.
        if (it.value().isUndefined() || (it.value().isString() && it.value().toString() == QLatin1String("<absent>")))
            json.remove(it.key());
        else
            json.insert(it.key(), it.value());
    }
    return json;
}
} // namespace

// Each test opens an editor over a bare window, finds its widgets by object name, drives them with
// simulated input and then reads what reached the submit callback. The recorded updates, the gate
// and the cancel count are shared between the callbacks and the test body, and cleanup() resets
// them so that no test or data row sees another's values.
class TestAiScheduleDraftEditor : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> window;
    // The odd minute and the 45 seconds are deliberate test values: 14:27 is no five-minute step
    // and the seconds must vanish, so rounding and truncation can both be told from a plain copy
    // of the clock.
    FixedClock clock{QDateTime(QDate(2026, 3, 9), QTime(14, 27, 45)).toMSecsSinceEpoch()};
    // One entry for each run of the submit callback, an empty object when nothing changed. It is
    // not cleared between two editors opened in the same test, which is why those tests look at
    // last().
    QList<QJsonObject> submitted;
    // Null lets a save succeed at once. When a test sets it before saving, the callback hangs
    // until set() is called, and the value given there becomes the outcome of the save.
    std::shared_ptr<AsyncResult<bool>> gate;
    int cancels = 0;

    // Opens the sheet over the test window with recording callbacks and returns the editor inside
    // it. A test may call it twice; the lookups then have to go through the newly returned editor,
    // since both use the same object names.
    AiScheduleDraftEditor *open(const QJsonObject &json)
    {
        AiScheduleDraftEditor::Submit submit = [this](QJsonObject updates) -> QCoro::Task<bool> {
            // Recorded before any waiting, so a test can check what was sent while the save is
            // still pending.
            submitted << updates;
            if (!gate)
                co_return true;
            // The local copy lives in the coroutine frame and keeps the awaited object alive even
            // if cleanup() drops the gate meanwhile. A lambda's captures live in the closure and
            // not in the frame, so nothing after the wait goes through "this".
            const std::shared_ptr<AsyncResult<bool>> held = gate;
            co_return co_await held->wait();
        };
        ModalSheet *sheet = AiScheduleDraftEditor::open(window.get(), AiScheduleDraftV2::fromJson(json), submit,
                                                        [this] { ++cancels; }, clock);
        return qobject_cast<AiScheduleDraftEditor *>(sheet->panel());
    }
    // Searches all descendants by object name. Clicks need no more than a QWidget, hence the
    // default type. A missing name, or one of another type, gives null, and most callers
    // dereference the result unchecked, so renaming a widget in the editor crashes the test
    // instead of failing it.
    template <class T = QWidget>
    T *in(QWidget *root, const QString &name)
    {
        return root->findChild<T *>(name);
    }
    // The rows are buttons, so one lookup serves both to read the shown value through text() and
    // to click the row.
    QAbstractButton *rowOf(AiScheduleDraftEditor *editor, const char *name)
    {
        return in<QAbstractButton>(editor, QLatin1String(name));
    }
    // The sheet over the editor's (a picker).
    ModalSheet *topSheet() { return ModalSheet::current(window.get()); }
    // Types key by key, so the field's input filter sees each character as it would from a
    // keyboard. The explicit Backspace matters for an empty text: keyClicks() then sends nothing,
    // and a mere selection would leave the old value in place.
    void typeHours(AiScheduleDraftEditor *editor, const QString &text)
    {
        auto *field = in<QLineEdit>(editor, QStringLiteral("ai-edit-lesson-hour"));
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
    // Text as an input method commits it; the test keyboard only knows ASCII.
    static void commit(QLineEdit *field, const QString &text)
    {
        QInputMethodEvent event;
        event.setCommitString(text);
        // sendEvent() delivers before it returns and does not take ownership, so the event may
        // live on the stack; postEvent() would need one from the heap.
        QApplication::sendEvent(field, &event);
    }
    // Replaces the content in a single commit, which is what the Chinese titles need. Use
    // typeHours() where the filtering of single characters matters.
    static void retype(QLineEdit *field, const QString &text)
    {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        commit(field, text);
    }
    // Goes through a real click, so a disabled button swallows it. Callers read the recorded
    // updates straight afterwards without spinning the event loop, which means the editor has to
    // reach the submit callback before the click returns.
    void save(AiScheduleDraftEditor *editor)
    {
        QTest::mouseClick(in<QPushButton>(editor, QStringLiteral("ai-save-draft")), Qt::LeftButton);
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row, so every row
    // starts with new storage and a new window.
    void init()
    {
        TestEnv::putFreshStorage();
        window = std::make_unique<QWidget>();
        showIn(window.get(), QSize(960, 640), false);
    }
    // The window goes first, so the widgets under it are destroyed while the services and the gate
    // still exist.
    void cleanup()
    {
        window.reset();
        ServiceLocator::instance().clear();
        submitted.clear();
        gate.reset();
        cancels = 0;
    }

    void showsTheDraftsValues()
    {
        AiScheduleDraftEditor *editor = open(draftEditorJson());
        QCOMPARE(ModalSheet::current(window.get())->panel()->objectName(), QStringLiteral("ai-draft-editor"));
        QCOMPARE(in<QLineEdit>(editor, QStringLiteral("ai-edit-title"))->text(), QStringLiteral("钢琴课"));
        QCOMPARE(in<QLineEdit>(editor, QStringLiteral("ai-edit-title"))->maxLength(), 100);
        // The expected date and time come from the same formatters as the app's, so these two
        // lines pin which formatter and which moment the rows use, not the wording.
        QCOMPARE(rowOf(editor, "ai-edit-start-date")->text(), DateTimeUtil::formatLessonDateComma(draftEditorStart));
        QCOMPARE(rowOf(editor, "ai-edit-start-time")->text(), DateTimeUtil::formatLessonTime2(draftEditorStart));
        QCOMPARE(rowOf(editor, "ai-edit-duration")->text(), QStringLiteral("1小时"));
        QCOMPARE(rowOf(editor, "ai-edit-reminder")->text(), QStringLiteral("提前30分钟"));
        QCOMPARE(in<QLineEdit>(editor, QStringLiteral("ai-edit-lesson-hour"))->text(), QStringLiteral("1.5"));
        // With a single student the label speaks of the hours consumed; the two-student draft in
        // the next test gets the per-student wording.
        QCOMPARE(labelText(editor, QStringLiteral("aiEditLessonHourLabel")), QStringLiteral("消耗课时"));

        QTest::mouseClick(in<QPushButton>(editor, QStringLiteral("aiEditCancel")), Qt::LeftButton);
        QCOMPARE(cancels, 1);
        QVERIFY(ModalSheet::current(window.get())); // the caller closes it
    }

    void unsetValuesArePlaceholders()
    {
        // Three cases share one draft: start and duration are missing, 10 minutes is a reminder
        // outside the choices, and two students switch the lesson hour label.
        AiScheduleDraftEditor *editor = open(draftEditorJson(R"({"startTime": "<absent>", "durationMinutes": "<absent>",
            "reminderMinutes": 10, "members": [{"id": "a", "name": "甲"}, {"id": "b", "name": "乙"}]})"));
        QCOMPARE(rowOf(editor, "ai-edit-start-date")->text(), QStringLiteral("选择上课日期"));
        QCOMPARE(rowOf(editor, "ai-edit-start-time")->text(), QStringLiteral("选择上课时间"));
        QCOMPARE(rowOf(editor, "ai-edit-duration")->text(), QStringLiteral("选择课程时长"));
        // A reminder the list does not have reads as none, but as a set value.
        QCOMPARE(rowOf(editor, "ai-edit-reminder")->text(), QStringLiteral("不提醒"));
        QCOMPARE(labelText(editor, QStringLiteral("aiEditLessonHourLabel")), QStringLiteral("每位学员扣课时"));
        // Without a duration nothing is sent, and nothing is said.
        save(editor);
        QVERIFY(submitted.isEmpty());
        QVERIFY(labelText(editor, QStringLiteral("aiEditTitleError")).isEmpty());
        QVERIFY(labelText(editor, QStringLiteral("aiEditLessonHourError")).isEmpty());
    }

    // Pairs typed values with the exact object to be sent. Unchanged means equal after trimming
    // for the title and equal in value for the hours, so "1.50" against "1.5" sends nothing, while
    // a real change to the hours goes out as the typed string and not as a number.
    void savingHandsOverOnlyWhatChanged_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QJsonObject>("expected");
        QTest::newRow("nothing") << QStringLiteral("钢琴课") << QStringLiteral("1.5") << QJsonObject();
        QTest::newRow("spaces around the title") << QStringLiteral("  钢琴课 ") << QStringLiteral("1.5") << QJsonObject();
        QTest::newRow("same hours written longer") << QStringLiteral("钢琴课") << QStringLiteral("1.50") << QJsonObject();
        QTest::newRow("other hours as typed") << QStringLiteral("钢琴课") << QStringLiteral("2")
                                              << QJsonObject{{QStringLiteral("lessonHour"), QStringLiteral("2")}};
        QTest::newRow("new title, trimmed") << QStringLiteral(" 小提琴课 ") << QStringLiteral("1.5")
                                            << QJsonObject{{QStringLiteral("title"), QStringLiteral("小提琴课")}};
    }
    // Both fields are always retyped, so the difference has to come from comparing values and not
    // from whether a field was touched. The whole object is compared, so a superfluous key fails
    // too, and one submission is expected even when the object is empty.
    void savingHandsOverOnlyWhatChanged()
    {
        QFETCH(QString, title);
        QFETCH(QString, hours);
        QFETCH(QJsonObject, expected);
        AiScheduleDraftEditor *editor = open(draftEditorJson());
        retype(in<QLineEdit>(editor, QStringLiteral("ai-edit-title")), title);
        typeHours(editor, hours);
        save(editor);
        QCOMPARE(submitted.size(), 1);
        QCOMPARE(submitted.first(), expected);
        QVERIFY(ModalSheet::current(window.get())); // never closes itself
    }

    void lessonHoursAreChecked_data()
    {
        QTest::addColumn<QString>("draftHours");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        // Refused are a missing whole part, a point without decimals, zero in two spellings, a
        // value just over the limit, and an empty field.
        for (const char *refused : {".5", "1.", "0", "0.00", "100.01", ""})
            QTest::newRow(refused) << QStringLiteral("1.5") << QString::fromLatin1(refused) << false;
        // The largest and the smallest accepted value: 100 itself is still allowed, and 0.01 is
        // the least that two decimals can express above 0.
        for (const char *fine : {"100", "0.01"})
            QTest::newRow(fine) << QStringLiteral("1.5") << QString::fromLatin1(fine) << true;
        // The field keeps at most two decimals of what is typed; a draft's own value is checked.
        QTest::newRow("1.234 from the draft") << QStringLiteral("1.234") << QString() << false;
    }
    void lessonHoursAreChecked()
    {
        QFETCH(QString, draftHours);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        AiScheduleDraftEditor *editor = open(draftEditorJson(QStringLiteral(R"({"lessonHour": "%1"})").arg(draftHours).toUtf8()));
        // An empty typed value means two things. With the usual 1.5 draft it clears the field;
        // with any other draft the field is left alone. So "1.234" is checked as the draft brought
        // it, since typing it would lose the third decimal to the filter.
        if (!typed.isEmpty() || draftHours == QLatin1String("1.5"))
            typeHours(editor, typed);
        save(editor);
        // Refusal shows in two places at once: no call of the callback, and the message under the
        // field. An accepted value must leave that message empty.
        QCOMPARE(submitted.size(), accepted ? 1 : 0);
        QCOMPARE(labelText(editor, QStringLiteral("aiEditLessonHourError")),
                 accepted ? QString() : QStringLiteral("扣课时需大于 0，最多两位小数且不超过 100"));
    }

    void inputFilterKeepsTwoDecimals()
    {
        AiScheduleDraftEditor *editor = open(draftEditorJson());
        // Traced key by key: "1", "." and "2" stay, the second point is dropped, "3" stays as the
        // second decimal, and "4" and "a" are dropped, which leaves 1.23.
        typeHours(editor, QStringLiteral("1.2.34a"));
        auto *field = in<QLineEdit>(editor, QStringLiteral("ai-edit-lesson-hour"));
        QCOMPARE(field->text(), QStringLiteral("1.23"));
        // Digits of other scripts are no digits here.
        typeHours(editor, QStringLiteral("1"));
        // The fullwidth five counts as a decimal digit in Unicode, so a filter built on
        // QChar::isDigit() would let it in. It has to come through an input method event because
        // the simulated keyboard cannot type it.
        commit(field, QStringLiteral("５"));
        QCOMPARE(field->text(), QStringLiteral("1"));
    }

    void blankTitleIsRefused()
    {
        AiScheduleDraftEditor *editor = open(draftEditorJson());
        // Three spaces are not an empty field; they become one only by the trimming that also
        // applies when a title is sent.
        retype(in<QLineEdit>(editor, QStringLiteral("ai-edit-title")), QStringLiteral("   "));
        save(editor);
        QVERIFY(submitted.isEmpty());
        QCOMPARE(labelText(editor, QStringLiteral("aiEditTitleError")), QStringLiteral("课程标题不能为空"));
    }

    // Covers both directions of the change: from none to 30 minutes, which sends a number, and
    // from 30 minutes to none, which sends an explicit null. A missing key would mean that the
    // reminder was not changed.
    void reminderChoices()
    {
        AiScheduleDraftEditor *editor = open(draftEditorJson(R"({"reminderMinutes": "<absent>"})"));
        QCOMPARE(rowOf(editor, "ai-edit-reminder")->text(), QStringLiteral("不提醒"));
        QTest::mouseClick(rowOf(editor, "ai-edit-reminder"), Qt::LeftButton);
        QCOMPARE(topSheet()->panel()->objectName(), QStringLiteral("reminderSheet"));
        QVERIFY(topSheet()->panel()->findChild<QWidget *>(QStringLiteral("reminderSheetHint"))->isHidden());
        QTest::mouseClick(in(topSheet()->panel(), QStringLiteral("reminderChoice30")), Qt::LeftButton);
        // The choice travels from the picker back to the editor asynchronously, so the row is
        // polled while events run.
        QTRY_COMPARE(rowOf(editor, "ai-edit-reminder")->text(), QStringLiteral("提前30分钟"));
        save(editor);
        // The extra parentheses keep the preprocessor from splitting the braced initializer at its
        // commas into further macro arguments.
        QCOMPARE(submitted.last(), (QJsonObject{{QStringLiteral("reminderMinutes"), 30}}));

        editor = open(draftEditorJson());
        QTest::mouseClick(rowOf(editor, "ai-edit-reminder"), Qt::LeftButton);
        // The choices are named by their minutes, and 0 stands for no reminder.
        QTest::mouseClick(in(topSheet()->panel(), QStringLiteral("reminderChoice0")), Qt::LeftButton);
        QTRY_COMPARE(rowOf(editor, "ai-edit-reminder")->text(), QStringLiteral("不提醒"));
        save(editor);
        QCOMPARE(submitted.last(), (QJsonObject{{QStringLiteral("reminderMinutes"), QJsonValue::Null}}));
    }

    void durationPickerOpensOnTheDraftsValue()
    {
        AiScheduleDraftEditor *editor = open(draftEditorJson(R"({"durationMinutes": 50})"));
        QCOMPARE(rowOf(editor, "ai-edit-duration")->text(), QStringLiteral("50分钟"));
        QTest::mouseClick(rowOf(editor, "ai-edit-duration"), Qt::LeftButton);
        QCOMPARE(in<QLineEdit>(topSheet()->panel(), QStringLiteral("durationCustomField"))->text(), QStringLiteral("50"));
        // The sheet's bounds are 1 to 1440.
        auto *field = in<QLineEdit>(topSheet()->panel(), QStringLiteral("durationCustomField"));
        // The first key typed replaces the selection, so no Backspace is needed here.
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("1440"));
        QTest::mouseClick(in(topSheet()->panel(), QStringLiteral("pickerDone")), Qt::LeftButton);
        // Long durations are not turned into hours throughout: 60 minutes read as one hour above,
        // yet 1440 stays in minutes.
        QTRY_COMPARE(rowOf(editor, "ai-edit-duration")->text(), QStringLiteral("1440分钟"));
        save(editor);
        QCOMPARE(submitted.last(), (QJsonObject{{QStringLiteral("durationMinutes"), 1440}}));

        editor = open(draftEditorJson(R"({"durationMinutes": "<absent>"})"));
        QTest::mouseClick(rowOf(editor, "ai-edit-duration"), Qt::LeftButton);
        // A draft without a duration opens the picker with 60 minutes already marked.
        QVERIFY(in(topSheet()->panel(), QStringLiteral("durationChip60"))->property("selected").toBool());
    }

    // The expected hour and minute after rounding to the nearest step of five. 10:58 is 2 minutes
    // from 11:00 and 3 from 10:55, so the hour moves on; 10:57 is nearer to 10:55.
    void timePickerStartsOnTheNearestFiveMinutes_data()
    {
        QTest::addColumn<QTime>("start");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::newRow("10:58") << QTime(10, 58) << 11 << 0;
        QTest::newRow("10:57") << QTime(10, 57) << 10 << 55;
        QTest::newRow("10:53") << QTime(10, 53) << 10 << 55;
        // The seconds are dropped before rounding. 10:52 is 2 minutes from 10:50 and 3 from 10:55;
        // with the 59 seconds counted it would lie nearer to 10:55.
        QTest::newRow("10:52, seconds aside") << QTime(10, 52, 59) << 10 << 50;
        // Rounding past midnight wraps the wheels to 0:00 without moving the date, so the result
        // is the start of the same 5 January and not of the 6th.
        QTest::newRow("23:58") << QTime(23, 58) << 0 << 0;
    }
    void timePickerStartsOnTheNearestFiveMinutes()
    {
        QFETCH(QTime, start);
        QFETCH(int, hour);
        QFETCH(int, minute);
        const QDateTime startAt(QDate(2026, 1, 5), start);
        AiScheduleDraftEditor *editor = open(draftEditorJson(
            QStringLiteral(R"({"startTime": %1})").arg(startAt.toMSecsSinceEpoch()).toUtf8()));
        QTest::mouseClick(rowOf(editor, "ai-edit-start-time"), Qt::LeftButton);
        QCOMPARE(in<WheelPicker>(topSheet()->panel(), QStringLiteral("hourWheel"))->currentIndex(), hour);
        // The minute wheel holds one entry for each five minutes, so its index is the minute
        // divided by five: 55 is entry 11.
        QCOMPARE(in<WheelPicker>(topSheet()->panel(), QStringLiteral("minuteWheel"))->currentIndex(), minute / 5);
        QTest::mouseClick(in(topSheet()->panel(), QStringLiteral("pickerDone")), Qt::LeftButton);
        // Taking the offered time keeps the start's date.
        const QDateTime expected(QDate(2026, 1, 5), QTime(hour, minute));
        QTRY_COMPARE(rowOf(editor, "ai-edit-start-time")->text(), DateTimeUtil::formatLessonTime2(expected));
        QCOMPARE(rowOf(editor, "ai-edit-start-date")->text(), DateTimeUtil::formatLessonDateComma(expected));
        save(editor);
        // A changed start is sent as the milliseconds since the epoch written as a string, unlike
        // the number in the fixture's draft.
        QCOMPARE(submitted.last(), (QJsonObject{{QStringLiteral("startTime"),
                                                 QString::number(expected.toMSecsSinceEpoch())}}));
    }

    // With no start, whichever half the tutor picks, the other half comes from the clock. Picking
    // a date keeps the exact 14:27, while the time picker offers its nearest step, 14:25, and
    // takes today's date.
    void pickingForADraftWithoutStart()
    {
        AiScheduleDraftEditor *editor = open(draftEditorJson(R"({"startTime": "<absent>"})"));
        QTest::mouseClick(rowOf(editor, "ai-edit-start-date"), Qt::LeftButton);
        auto *calendar = in<QCalendarWidget>(topSheet()->panel(), QStringLiteral("datePickerCalendar"));
        QCOMPARE(calendar->selectedDate(), QDate(2026, 3, 9)); // today
        QCOMPARE(calendar->minimumDate(), QDate(2000, 1, 1));
        QCOMPARE(calendar->maximumDate(), QDate(2100, 1, 1));
        calendar->setSelectedDate(QDate(2026, 3, 20));
        // setSelectedDate() does not emit clicked(), which normally comes from the mouse, so the
        // signal is sent by hand to complete the imitated click on a day.
        Q_EMIT calendar->clicked(QDate(2026, 3, 20));
        QTest::mouseClick(in(topSheet()->panel(), QStringLiteral("pickerDone")), Qt::LeftButton);
        // The present hour and minute, seconds dropped.
        QTRY_COMPARE(rowOf(editor, "ai-edit-start-time")->text(),
                     DateTimeUtil::formatLessonTime2(QDateTime(QDate(2026, 3, 20), QTime(14, 27))));
        save(editor);
        const QDateTime dated(QDate(2026, 3, 20), QTime(14, 27));
        QCOMPARE(submitted.last(), (QJsonObject{{QStringLiteral("startTime"), QString::number(dated.toMSecsSinceEpoch())}}));

        editor = open(draftEditorJson(R"({"startTime": "<absent>"})"));
        QTest::mouseClick(rowOf(editor, "ai-edit-start-time"), Qt::LeftButton);
        // 14:27 is 2 minutes from 14:25 and 3 from 14:30, hence the fifth step.
        QCOMPARE(in<WheelPicker>(topSheet()->panel(), QStringLiteral("minuteWheel"))->currentIndex(), 25 / 5);
        QTest::mouseClick(in(topSheet()->panel(), QStringLiteral("pickerDone")), Qt::LeftButton);
        QTRY_COMPARE(rowOf(editor, "ai-edit-start-date")->text(),
                     DateTimeUtil::formatLessonDateComma(QDateTime(QDate(2026, 3, 9), QTime(14, 25))));
        save(editor);
        const QDateTime today(QDate(2026, 3, 9), QTime(14, 25));
        QCOMPARE(submitted.last(), (QJsonObject{{QStringLiteral("startTime"), QString::number(today.toMSecsSinceEpoch())}}));
    }

    void inertWhileSaving()
    {
        // Has to exist before the click on save, because the callback looks at it as soon as it
        // runs.
        gate = std::make_shared<AsyncResult<bool>>();
        AiScheduleDraftEditor *editor = open(draftEditorJson());
        typeHours(editor, QStringLiteral("2"));
        save(editor);
        QCOMPARE(submitted.size(), 1);
        QVERIFY(editor->isSubmitting());
        auto *saveButton = in<AiBusyButton>(editor, QStringLiteral("ai-save-draft"));
        QVERIFY(saveButton->isBusy());
        QVERIFY(saveButton->text().isEmpty());
        // Everything that opens a picker, saves or cancels is locked; the two text fields checked
        // below stay enabled.
        for (const char *name : {"ai-edit-start-date", "ai-edit-start-time", "ai-edit-duration", "ai-edit-reminder",
                                 "ai-save-draft", "aiEditCancel"})
            QVERIFY2(!in(editor, QLatin1String(name))->isEnabled(), name);
        QVERIFY(in(editor, QStringLiteral("ai-edit-title"))->isEnabled());
        QVERIFY(in(editor, QStringLiteral("ai-edit-lesson-hour"))->isEnabled());
        // A tap on a row opens nothing, and a second save sends nothing.
        QTest::mouseClick(rowOf(editor, "ai-edit-duration"), Qt::LeftButton);
        QCOMPARE(topSheet()->panel(), static_cast<QWidget *>(editor));
        // Calls the slot's work directly, past the disabled button, so the editor itself must
        // refuse a second run while one is pending.
        editor->submit();
        QCOMPARE(submitted.size(), 1);

        // A refused edit leaves the sheet open and usable, with the tutor's entries.
        gate->set(false);
        // Resuming the waiting coroutine may take a turn of the event loop, so the end of the save
        // is polled before the buttons are checked.
        QTRY_VERIFY(!editor->isSubmitting());
        QCOMPARE(saveButton->text(), QStringLiteral("保存"));
        QVERIFY(saveButton->isEnabled());
        QVERIFY(rowOf(editor, "ai-edit-duration")->isEnabled());
        // The typed 2 must survive; falling back to the draft's 1.5 would lose the tutor's entry.
        QCOMPARE(in<QLineEdit>(editor, QStringLiteral("ai-edit-lesson-hour"))->text(), QStringLiteral("2"));
        QCOMPARE(topSheet()->panel(), static_cast<QWidget *>(editor));
    }

    void aFailedSubmitIsPassedOn()
    {
        AiScheduleDraftEditor::Submit failing = [](QJsonObject) -> QCoro::Task<bool> {
            throw std::runtime_error("edit failed");
            // Never reached, but it makes the lambda a coroutine. The exception is then stored in
            // the task and comes out where the task is awaited; without this line it would be
            // thrown by the call itself.
            co_return false;
        };
        auto *editor = new AiScheduleDraftEditor(AiScheduleDraftV2::fromJson(draftEditorJson()), failing, {}, clock);
        new ModalSheet(window.get(), editor);
        // Nothing was edited, so this also relies on an empty set of changes still reaching the
        // callback. Awaiting the returned task is what brings the exception to the test.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, TestEnv::await(editor->submit()));
        // The busy state has to be undone when the callback throws as well, or the tutor could not
        // try again.
        QVERIFY(!editor->isSubmitting());
        QVERIFY(editor->findChild<QPushButton *>(QStringLiteral("ai-save-draft"))->isEnabled());
    }
};

KESTROVA_TEST_MAIN(TestAiScheduleDraftEditor)
#include "tst_ai_schedule_draft_editor.moc"
