// The record export screen through its route against the loopback service: what each
// selection asks for, the counts and cards, late and failed replies, the dialogs, and the
// two exports to their end.
#include "test_registry.h"
#include "core/http/request_client.h"
#include "test_env.h"
#include "core/l10n/app_localizations.h"
#include "student_lessons_fixture.h"
#include "core/app/file_revealer.h"
#include "core/service/member_lesson_service.h"
#include "core/service/share_service.h"
#include "core/util/date_time_util.h"
#include "recording_share_service.h"
#include "ui/debug/debug_snack_bar.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/export/export_lesson_logic.h"
#include "ui/export/export_lesson_page.h"
#include "ui/member_lesson_record/member_lesson_record_logic.h"
#include "ui/widgets/date_range_picker.h"
#include "ui/widgets/toggle_switch.h"
#include "xlsx_reader.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

// A namespace of its own keeps the fixture's names out of the other files of the batch.
namespace ExportLessonPageTests {
using LessonWindow::click;
using StudentLessonsUi::child;
using StudentLessonsUi::text;
using StudentLessonsUi::texts;

// Drives the export page through its route and compares the body of each request with the figures,
// cards and dialogs that follow from it. Most steps count requests from the opening of the page
// on: a selection that reloads must add exactly one, and one that changes nothing must add none.
// Records are dated relative to today because the default range moves with the clock. Sharing goes
// to a recording service, so the file names and contents of an export can be read back.
class TestExportLessonPage : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<StudentLessonsFixture> f;
    // The unfinished push of the open page; cleanup() drops it before the fixture.
    std::unique_ptr<QCoro::Task<QVariant>> pending;
    const QString path = MemberLessonService::exportPath;

    // Waits for the page and the end of loading but for no request, since a page without a student
    // sends none. Gives null on a timeout.
    ExportLessonPage *open(const QVariantMap &arguments)
    {
        pending = std::make_unique<QCoro::Task<QVariant>>(f->navigator->push(u"/ExportLessonPage"_s, arguments));
        ExportLessonPage *page = nullptr;
        if (!QTest::qWaitFor([&] {
                page = f->window->findChild<ExportLessonPage *>();
                return page && !page->logic()->isLoading();
            }, TestEnv::stateWaitMs))
            return nullptr;
        QCoreApplication::processEvents();
        return page;
    }
    // requests is the total since the fixture was made, with the page's first load as number 1.
    // Both conditions are needed: the logic may not be loading yet just before a request, and is
    // still loading while its reply is on the way. A surplus request that has arrived keeps the
    // counts unequal until the timeout.
    bool settled(ExportLessonPage *page, int requests)
    {
        return QTest::qWaitFor([&] { return f->service->countOf(path) == requests && !page->logic()->isLoading(); },
                               TestEnv::stateWaitMs);
    }
    ModalSheet *sheet() { return ModalSheet::current(f->window.get()); }
    // Records of the last days: 2 days ago signed, 5 days ago unsigned with a reason, 40 days ago.
    void addRecent()
    {
        // The default 30 days take in the first two records and leave out the one 40 days old,
        // while a selection by count takes all three. The hours, 1.5 signed, an unsigned lesson
        // and 2 signed, make each selection's sums differ.
        const QDate today = QDate::currentDate();
        f->lessonOf(u"m1"_s, QDateTime(today.addDays(-2), QTime(0, 30)), u"钢琴"_s, true, 1.5);
        const QString id = f->add(FakeLessonApi::single(QDateTime(today.addDays(-5), QTime(9, 0)), 60, u"乐理"_s));
        QJsonObject state = FakeLessonApi::memberState(u"m1"_s, u"小明"_s, 0xFF3D4FB5, false);
        state.insert(u"reason"_s, u"生病"_s);
        f->lessons->addMemberState(id, state);
        f->lessonOf(u"m1"_s, QDateTime(today.addDays(-40), QTime(9, 0)), u"旧课"_s, true, 2);
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<StudentLessonsFixture>();
        ServiceLocator::instance().put<ShareService>(std::make_shared<RecordingShareService>());
        // Saving a picture can reveal its file; the empty handler keeps a file manager from
        // opening during the test.
        FileRevealer::setHandlerForTesting([](const QString &) {});
    }
    void cleanup()
    {
        // The handler is set statically and would outlive this fixture, so it is cleared after
        // each test.
        FileRevealer::setHandlerForTesting({});
        pending.reset();
        f.reset();
    }

    void theFirstLoadTakesTheLastThirtyDays()
    {
        addRecent();
        // Taken before the page opens, as the base for the range the page works out from the
        // clock.
        const QDateTime opened = QDateTime::currentDateTime();
        ExportLessonPage *page = open({{u"memberId"_s, u"m1"_s}, {u"memberName"_s, u"小明"_s}});
        QVERIFY(page);
        QCOMPARE(locate<ExportLessonLogic>(), page->logic());
        const QJsonObject body = f->service->lastBody(path);
        // The full key set shows that neither a count nor a sign-state filter goes along with a
        // range.
        QCOMPARE(keysOf(body), (QStringList{u"endDateTime"_s, u"memberId"_s, u"startDateTime"_s}));
        // 2592000 seconds are 30 days. The start is moved back to that day's midnight and the end
        // reaches the last millisecond of today, so both border days count in full.
        QCOMPARE(body.value(u"startDateTime").toInteger(),
                 opened.addSecs(-2592000).date().startOfDay().toMSecsSinceEpoch());
        QCOMPARE(body.value(u"endDateTime").toInteger(), QDateTime(opened.date(), QTime(23, 59, 59, 999)).toMSecsSinceEpoch());
        QCOMPARE(text(page, u"exportLessonAvatar"_s), u"小"_s);
        QCOMPARE(text(page, u"exportLessonName"_s), u"小明"_s);
        // The chosen row shows its subtitle; the count chips stay hidden until the count is
        // chosen.
        QVERIFY(child<QWidget>(page, u"exportLessonRangeRowSubtitle"_s)->isVisibleTo(page));
        QVERIFY(!child<QWidget>(page, u"exportLessonChipCustom"_s)->isVisibleTo(page));
        QCOMPARE(text(page, u"exportLessonTotal"_s), u"2"_s);
        QCOMPARE(text(page, u"exportLessonSigned"_s), u"1"_s);
        QCOMPARE(text(page, u"exportLessonUnsigned"_s), u"1"_s);
        QCOMPARE(text(page, u"exportLessonRecordsCount"_s), u"共 2 条"_s);
        // Newest first: 2 days ago, then 5 days ago.
        QCOMPARE(texts(page, u"exportLessonRecordTitle"_s), (QStringList{u"钢琴"_s, u"乐理"_s}));
        QCOMPARE(texts(page, u"exportLessonRecordBadge"_s), (QStringList{u"已签到"_s, u"未签到"_s}));
        QCOMPARE(texts(page, u"exportLessonRecordHours"_s), (QStringList{u"-1.5课时"_s, u"0课时"_s}));
        QCOMPARE(texts(page, u"exportLessonRecordReason"_s), QStringList{u"原因: 生病"_s});
        // The unsigned lesson adds nothing, so the sum is that of the signed one.
        QCOMPARE(page->logic()->totalHours(), 1.5);

        // Leaving unsigned records out asks for signed ones and drops the third figure.
        auto *include = child<ToggleSwitch>(page, u"exportLessonIncludeSwitch"_s);
        QVERIFY(include->isChecked());
        click(include);
        QVERIFY(settled(page, 2));
        // The filter is sent to the service, which makes this a new request and not a change to
        // the cards already loaded.
        QCOMPARE(f->service->lastBody(path).value(u"signStates").toInt(), 1);
        QVERIFY(!child<QWidget>(page, u"exportLessonUnsignedBlock"_s)->isVisibleTo(page));
        QCOMPARE(text(page, u"exportLessonTotal"_s), u"1"_s);
        click(include);
        QVERIFY(settled(page, 3));
        // With unsigned records included the key is left out altogether instead of being sent with
        // another value.
        QVERIFY(!f->service->lastBody(path).contains(u"signStates"));
        QVERIFY(child<QWidget>(page, u"exportLessonUnsignedBlock"_s)->isVisibleTo(page));
    }

    // A lesson billed by a plan deducts no hours: "订阅" as in the student's records, and
    // left out of the hours consumed.
    void aLessonBilledByAPlanCountsNoHours()
    {
        addRecent();
        const QString id = f->add(FakeLessonApi::single(QDateTime(QDate::currentDate().addDays(-3), QTime(9, 0)), 60,
                                                        u"包月课"_s));
        QJsonObject state = FakeLessonApi::memberState(u"m1"_s, u"小明"_s, 0xFF3D4FB5, true);
        state.insert(u"billingType"_s, 1);
        // -1 is no amount of hours here. Added to the sum it would turn 1.5 into 0.5, which the
        // check of the total below would catch.
        state.insert(u"reduceHour"_s, -1);
        f->lessons->addMemberState(id, state);
        ExportLessonPage *page = open({{u"memberId"_s, u"m1"_s}, {u"memberName"_s, u"小明"_s}});
        QVERIFY(page);
        // Three days ago falls between the other two, so the plan's lesson is the second card.
        QCOMPARE(texts(page, u"exportLessonRecordTitle"_s), (QStringList{u"钢琴"_s, u"包月课"_s, u"乐理"_s}));
        QCOMPARE(texts(page, u"exportLessonRecordHours"_s), (QStringList{u"-1.5课时"_s, L()->subPeriodDefault(), u"0课时"_s}));
        QCOMPARE(page->logic()->totalHours(), 1.5);
    }

    void countSelectionAndTheCustomCount()
    {
        addRecent();
        ExportLessonPage *page = open({{u"memberId"_s, u"m1"_s}, {u"memberName"_s, u""_s}});
        QVERIFY(page);
        // Without a name there is no first character to show, so the avatar falls back to a
        // question mark.
        QCOMPARE(text(page, u"exportLessonAvatar"_s), u"?"_s);
        click(child<QWidget>(page, u"exportLessonCountRow"_s));
        QVERIFY(settled(page, 2));
        // The whole body is compared: a selection by count carries no dates, which is why the
        // lesson from 40 days ago now appears.
        QCOMPARE(f->service->lastBody(path), (QJsonObject{{u"memberId"_s, u"m1"_s}, {u"count"_s, 10}}));
        QCOMPARE(text(page, u"exportLessonRecordsCount"_s), u"共 3 条"_s);
        QCOMPARE(text(page, u"exportLessonCountRowSubtitle"_s), u"默认最近 10 次"_s);
        QVERIFY(!child<QWidget>(page, u"exportLessonRangeRowSubtitle"_s)->isVisibleTo(page));
        QCOMPARE(text(page, u"exportLessonChip20"_s), u"最近20次"_s);
        // Tapping the chosen row again reloads.
        click(child<QWidget>(page, u"exportLessonCountRow"_s));
        QVERIFY(settled(page, 3));
        click(child<QPushButton>(page, u"exportLessonChip30"_s));
        QVERIFY(settled(page, 4));
        QCOMPARE(f->service->lastBody(path).value(u"count").toInt(), 30);

        struct Typed {
            QString typed;
            int count;
            QString custom;
        };
        // What is typed, the count sent and the chip's text. 20 has a chip of its own, so the
        // custom chip stays plain; 45 is shown in it; no text means the default 10; 0 is raised to
        // 1 and 250 lowered to 100.
        const Typed cases[] = {{u"20"_s, 20, u"自定义"_s}, {u"45"_s, 45, u"自定义(45次)"_s}, {u""_s, 10, u"自定义"_s},
                               {u"0"_s, 1, u"自定义(1次)"_s}, {u"250"_s, 100, u"自定义(100次)"_s}};
        // So far: the first load, the count row twice and the chip for 30.
        int requests = 4;
        for (const Typed &typed : cases) {
            click(child<QPushButton>(page, u"exportLessonChipCustom"_s));
            QTRY_VERIFY(sheet());
            auto *field = child<QLineEdit>(sheet(), u"exportLessonCountInput"_s);
            QVERIFY(field);
            field->clear();
            QTest::keyClicks(field, typed.typed);
            click(child<QPushButton>(sheet(), u"exportLessonCountOk"_s));
            QVERIFY2(settled(page, ++requests), qPrintable(typed.typed));
            QCOMPARE(f->service->lastBody(path).value(u"count").toInt(), typed.count);
            QCOMPARE(text(page, u"exportLessonChipCustom"_s), typed.custom);
            // The sheet must be gone before the next round, or sheet() could find the old one.
            QTRY_VERIFY(!sheet());
        }
        // Only digits, three at most.
        click(child<QPushButton>(page, u"exportLessonChipCustom"_s));
        QTRY_VERIFY(sheet());
        auto *field = child<QLineEdit>(sheet(), u"exportLessonCountInput"_s);
        // The field opens with the count in use, 100, and not with the 250 typed before.
        QCOMPARE(field->text(), u"100"_s);
        field->clear();
        QTest::keyClicks(field, u"1a2345"_s);
        // The letter is refused, and after 1, 2 and 3 the field is full, so 4 and 5 are dropped.
        QCOMPARE(field->text(), u"123"_s);
        click(child<QPushButton>(sheet(), u"exportLessonCountCancel"_s));
        QTRY_VERIFY(!sheet());
        // Cancelling neither changes the count nor loads.
        QCOMPARE(f->service->countOf(path), requests);
    }

    void theRangeDialog()
    {
        addRecent();
        ExportLessonPage *page = open({{u"memberId"_s, u"m1"_s}, {u"memberName"_s, u"小明"_s}});
        QVERIFY(page);
        const QString shown = text(page, u"exportLessonRangeRowSubtitle"_s);
        // Chosen already: no reload; confirming with no day keeps the range.
        click(child<QWidget>(page, u"exportLessonRangeRow"_s));
        QTRY_VERIFY(sheet());
        QCOMPARE(text(sheet(), u"exportLessonRangeOk"_s), u"确定"_s);
        click(child<QPushButton>(sheet(), u"exportLessonRangeOk"_s));
        QTRY_VERIFY(!sheet());
        // Gives an unwanted reload time to arrive before the count is compared.
        QTest::qWait(50);
        QCOMPARE(f->service->countOf(path), 1);
        QCOMPARE(text(page, u"exportLessonRangeRowSubtitle"_s), shown);

        // From the count: one reload with the range, the dialog, one more on confirming.
        click(child<QWidget>(page, u"exportLessonCountRow"_s));
        QVERIFY(settled(page, 2));
        click(child<QWidget>(page, u"exportLessonRangeRow"_s));
        // The row switches the selection and loads with the earlier range first; the dialog comes
        // on top of that, and confirming makes request 4.
        QVERIFY(settled(page, 3));
        QVERIFY(f->service->lastBody(path).contains(u"startDateTime"));
        QTRY_VERIFY(sheet());
        auto *picker = child<DateRangePicker>(sheet(), u"exportLessonRangePicker"_s);
        QVERIFY(picker);
        // Days are taken from the page the picker shows, so the clicked cells are on it whatever
        // today's date is.
        const QDate first = picker->shownPage().addDays(2);
        const QDate last = picker->shownPage().addDays(9);
        QTest::mouseClick(picker, Qt::LeftButton, {}, picker->cellRect(first).center());
        QTest::mouseClick(picker, Qt::LeftButton, {}, picker->cellRect(last).center());
        click(child<QPushButton>(sheet(), u"exportLessonRangeOk"_s));
        QVERIFY(settled(page, 4));
        const QJsonObject body = f->service->lastBody(path);
        QCOMPARE(body.value(u"startDateTime").toInteger(), first.startOfDay().toMSecsSinceEpoch());
        // The last day is meant in full, to its last millisecond, as with the default range.
        QCOMPARE(body.value(u"endDateTime").toInteger(), QDateTime(last, QTime(23, 59, 59, 999)).toMSecsSinceEpoch());
        QCOMPARE(page->logic()->exportType(), ExportTypeEnum::TIME_RANGE);

        // One day picked: both ends.
        click(child<QWidget>(page, u"exportLessonRangeRow"_s));
        QTRY_VERIFY(sheet());
        // Each opening makes a new sheet, so the picker is looked up again; the earlier pointer
        // belongs to the closed one.
        picker = child<DateRangePicker>(sheet(), u"exportLessonRangePicker"_s);
        // A single click leaves the range without a second day. Confirming then takes that day
        // from its midnight to its last millisecond.
        const QDate day = picker->shownPage().addDays(4);
        QTest::mouseClick(picker, Qt::LeftButton, {}, picker->cellRect(day).center());
        click(child<QPushButton>(sheet(), u"exportLessonRangeOk"_s));
        QVERIFY(settled(page, 5));
        QCOMPARE(f->service->lastBody(path).value(u"startDateTime").toInteger(), day.startOfDay().toMSecsSinceEpoch());
        QCOMPARE(f->service->lastBody(path).value(u"endDateTime").toInteger(),
                 QDateTime(day, QTime(23, 59, 59, 999)).toMSecsSinceEpoch());
    }

    void onlyTheLatestReplyCountsAndAFailureEmpties()
    {
        addRecent();
        ExportLessonPage *page = open({{u"memberId"_s, u"m1"_s}, {u"memberName"_s, u"小明"_s}});
        QVERIFY(page);
        // The count's reply comes after the range's that followed it.
        TestService::Reply late = TestService::envelope(QJsonArray{});
        // The empty reply is held back, so it can be told from the range's two records if it
        // wrongly wins.
        late.hold = true;
        f->service->script(path, late);
        click(child<QWidget>(page, u"exportLessonCountRow"_s));
        QTRY_COMPARE(f->service->countOf(path), 2);
        // Called on the logic because a click on the range row would open the range dialog as
        // well.
        page->logic()->changeExportType(ExportTypeEnum::TIME_RANGE);
        QTRY_COMPARE(f->service->countOf(path), 3);
        // One request left in flight means that the range has been answered and just the held
        // count remains.
        QTRY_COMPARE(RequestClient::instance().tutorRequestsInFlight(), 1);
        f->service->releaseHeld(path);
        QTRY_COMPARE(RequestClient::instance().tutorRequestsInFlight(), 0);
        QVERIFY(!page->logic()->isLoading());
        // Still the range's 2 records: the late reply, empty as it is, must not replace them or
        // leave the page loading.
        QCOMPARE(text(page, u"exportLessonTotal"_s), u"2"_s);
        QVERIFY(child<QPushButton>(page, u"exportLessonExcel"_s)->isEnabled());

        // A failure says so and leaves nothing to export under the new selection.
        f->service->script(path, TestService::failure(500, u"服务忙"_s));
        click(child<QWidget>(page, u"exportLessonCountRow"_s));
        QVERIFY(settled(page, 4));
        // Here the service's own message is passed on to the user.
        QTRY_COMPARE(f->overlay->errors(), QStringList{u"服务忙"_s});
        QCOMPARE(text(page, u"exportLessonTotal"_s), u"0"_s);
        QVERIFY(!child<QWidget>(page, u"exportLessonRecordsCount"_s)->isVisibleTo(page));
        // With nothing to export the button answers with a hint in the page.
        click(child<QPushButton>(page, u"exportLessonImage"_s));
        QCOMPARE(page->snackBar()->title(), u"提示"_s);
        QCOMPARE(page->snackBar()->message(), u"该时间段没有课程记录"_s);
    }

    void noStudentLoadsNothing()
    {
        // Without arguments there is no student id to ask for, so the page must settle without any
        // request.
        ExportLessonPage *page = open({});
        QVERIFY(page);
        QTest::qWait(50);
        QCOMPARE(f->service->countOf(path), 0);
        click(child<QPushButton>(page, u"exportLessonExcel"_s));
        QCOMPARE(page->snackBar()->message(), u"该时间段没有课程记录"_s);
    }

    void theRecordPageOpensAFreshExport()
    {
        addRecent();
        // Leaves a logic for another student in the locator, as an export page opened earlier
        // would.
        ExportLessonPage *first = open({{u"memberId"_s, u"m2"_s}, {u"memberName"_s, u"小红"_s}});
        QVERIFY(first);
        QCOMPARE(locate<ExportLessonLogic>(), first->logic());
        MemberLessonRecordLogic records;
        records.onInit({{u"memberId"_s, u"m1"_s}, {u"memberName"_s, u"小明"_s}});
        RecordingNavigator recording;
        // The navigator lives on the stack, so the shared pointer gets a deleter that does
        // nothing.
        ServiceLocator::instance().put<RouteNavigator>(std::shared_ptr<RouteNavigator>(&recording, [](RouteNavigator *) {}));
        records.onExportTap();
        // The recorded push opens no page, so no new logic can take the old one's place: an empty
        // locator shows that the tap removed it. Otherwise the new page could pick up the records
        // of m2.
        QVERIFY(!locate<ExportLessonLogic>());
        QCOMPARE(recording.pushed.size(), 1);
        // Must happen before the function ends, since the locator's pointer would otherwise
        // outlive the navigator on the stack.
        ServiceLocator::instance().remove<RouteNavigator>();
    }

    void theWorkbookIsSavedAndShared()
    {
        addRecent();
        ExportLessonPage *page = open({{u"memberId"_s, u"m1"_s}, {u"memberName"_s, u"小明"_s}});
        QVERIFY(page);
        // The cast holds because init() registered a RecordingShareService under this type.
        auto *shares = static_cast<RecordingShareService *>(locate<ShareService>());
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        click(child<QPushButton>(page, u"exportLessonExcel"_s));
        QTRY_COMPARE(shares->calls.size(), 1);
        const QRegularExpressionMatch match
            = QRegularExpression(u"^小明_课程记录_(\\d+)\\.xlsx$"_s).match(shares->calls[0].text);
        QVERIFY2(match.hasMatch(), qPrintable(shares->calls[0].text));
        // The digits are the export's time in milliseconds, so they can't lie before the click.
        QVERIFY(match.captured(1).toLongLong() >= before);
        QCOMPARE(shares->calls[0].files.size(), 1);
        // The shared text and the file on disk are named differently: the text ends in the time,
        // the file in the fixed words after the student's name.
        QVERIFY(shares->calls[0].files[0].endsWith(u"_课程记录.xlsx"_s));
        QVERIFY(shares->calls[0].files[0].contains(u"/小明_"_s));
        const XlsxReader book(shares->calls[0].files[0]);
        // Rows 7 and 8 hold the two records, newest first, and row 10 the summary, whose figures
        // match those on the page.
        QCOMPARE(book.text(u"B7"_s), u"钢琴"_s);
        QCOMPARE(book.text(u"F8"_s), u"原因：生病"_s);
        QCOMPARE(book.text(u"A10"_s), u"汇总: 共2条记录，已签到1条，未签到1条，共消耗了1.5课时"_s);

        // From here on the recording service reports this failure, and its text must reach the
        // user's message.
        shares->failure = u"no target"_s;
        click(child<QPushButton>(page, u"exportLessonExcel"_s));
        QTRY_VERIFY(f->overlay->errors().contains(u"分享失败: no target"_s));
    }

    void thePictureIsSharedOrSaved()
    {
        addRecent();
        ExportLessonPage *page = open({{u"memberId"_s, u"m1"_s}, {u"memberName"_s, u"小明"_s}});
        QVERIFY(page);
        click(child<QPushButton>(page, u"exportLessonImage"_s));
        QTRY_VERIFY(sheet());
        QVERIFY(f->overlay->events.contains(u"loading:正在生成图片..."_s));
        // The label is what follows the first line break in the button's text.
        QCOMPARE(text(sheet(), u"exportLessonShareWeChat"_s).section(u'\n', 1), u"微信好友"_s);
        click(child<QPushButton>(sheet(), u"exportLessonShareWeChat"_s));
        QTRY_VERIFY(!sheet());
        // The desktop can't share to this target, so the sheet closes and a message points to
        // saving the picture instead.
        QCOMPARE(f->overlay->events.last(), u"toast:电脑版暂不支持微信分享，可保存图片后自行发送"_s);

        click(child<QPushButton>(page, u"exportLessonImage"_s));
        QTRY_VERIFY(sheet());
        // Cleared so that exactly two events are expected from saving: the loading note and the
        // result.
        f->overlay->events.clear();
        click(child<QPushButton>(sheet(), u"exportLessonShareSave"_s));
        QTRY_VERIFY(!sheet());
        QTRY_COMPARE(f->overlay->events.size(), 2);
        QCOMPARE(f->overlay->events[0], u"loading:正在保存到相册..."_s);
        // The recorded toast holds the message and, after a bar, the label of its action.
        QVERIFY2(f->overlay->events[1].startsWith(u"toast:已保存到："_s) && f->overlay->events[1].endsWith(u"|打开文件夹"_s),
                 qPrintable(f->overlay->events[1]));
        // Named as its workbook would be: whose records, which days.
        const QString saved = f->overlay->events[1].section(u"已保存到："_s, 1).section(u'|', 0, 0);
        QVERIFY2(QFileInfo(saved).fileName().startsWith(u"小明_"_s) && saved.endsWith(u"_课程记录.png"_s), qPrintable(saved));
        QImage picture(saved);
        QCOMPARE(picture.width(), 800);
        // The picture is a real file on disk, so the test removes it once it has been measured.
        QFile::remove(saved);
    }
};

} // namespace ExportLessonPageTests
using ExportLessonPageTests::TestExportLessonPage;

KESTROVA_TEST_MAIN(TestExportLessonPage)
#include "tst_export_lesson_page.moc"
