/*
 * Drives the settings page in a shown window: clicks its rows, works the sheets that open over it,
 * then checks storage, summaries, requests and the value handed back on closing.
 * SettingPageFixture sets up the window and its navigator, and its open() pushes the page and
 * waits for the first loads. A test then clicks a row, waits for the sheet's widget, changes it,
 * and waits until the sheet is gone and the page has no editor open. Those waits are needed
 * because sheets, saves and closing finish through the event loop.
 */
#include "test_registry.h"
#include "test_env.h"
#include "lesson_table_fixture.h"
#include "table_setting_fixture.h"
#include "ui/dialog/modal_sheet.h"
#include "core/app/clock.h"
#include "ui/lesson_table/booking_setting_sheet.h"
#include "ui/lesson_table/lesson_table_logic.h"
#include "ui/lesson_table/lesson_table_setting_logic.h"
#include "ui/lesson_table/lesson_table_setting_page.h"
#include "ui/lesson_table/rest_time_sheet.h"
#include "ui/lesson_table/table_setting_card.h"
#include "ui/routers/navigator.h"
#include "ui/routers/route_table.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/range_slider.h"
#include "ui/widgets/toggle_switch.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>

using TestEnv::await;

namespace {
void settingPageClick(QWidget *widget)
{
    // QVERIFY2 returns from this helper only. A missing widget is recorded as a failure and the
    // click is skipped, but the calling test goes on.
    QVERIFY2(widget, "nothing to click");
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}
} // namespace

// The settings page pushed over a window's pages, as the timetable opens it.
struct SettingPageFixture : TableSettingFixture {
    QWidget window;
    // Built with window as its parent, so it must stay declared after window, which also deletes
    // it.
    QStackedWidget *stack = new QStackedWidget(&window);
    Navigator *routes = nullptr;
    // Shared with the opener, which may end after the fixture.
    std::shared_ptr<std::optional<QVariant>> opened = std::make_shared<std::optional<QVariant>>();
    // Bound to the object behind opened, so it has to be declared after it, and opened must keep
    // pointing to the same object. No value means the page is still open; a null QVariant means it
    // closed without changes.
    std::optional<QVariant> &result = *opened;

    SettingPageFixture()
    {
        AppTheme::apply(*qApp, false);
        window.resize(960, 640);
        stack->resize(window.size());
        routes = new Navigator(RouteTable{}, stack, &window);
        // The empty deleter lets the locator share the navigator without owning it. With the usual
        // deleter, dropping the last reference would delete an object that is not the locator's to
        // delete.
        ServiceLocator::instance().put<RouteNavigator>(
            std::shared_ptr<RouteNavigator>(routes, [](RouteNavigator *) {}));
        window.show();
        // A QVERIFY here would only leave the constructor and let the test run on a window that is
        // not shown, where the visibility checks mean nothing. qFatal ends the run instead.
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("the window is not shown");
    }
    // The destructor's body runs before the members go, so the locator drops the navigator while
    // window still exists.
    ~SettingPageFixture() { ServiceLocator::instance().remove<RouteNavigator>(); }

    LessonTableSettingPage *open()
    {
        // The shared pointer is a parameter, not a capture. Parameters are copied into the
        // coroutine's frame, while captures live in the lambda object, which is gone after this
        // statement although the coroutine still waits for the page to close.
        [](std::shared_ptr<std::optional<QVariant>> into) -> QCoro::Task<void> {
            const QVariant value = co_await LessonTableSettingPage::open();
            *into = value;
        }(opened);
        // Read straight after the call, so it relies on the page being pushed before the coroutine
        // first suspends. Another kind of page on top gives null.
        auto *page = qobject_cast<LessonTableSettingPage *>(routes->currentPage());
        if (page) {
            // A failed load counts as settled, so tests that script failures get their page too.
            const auto settled = [page] {
                return page->logic()->restTimesLoad() != LessonTableSettingLogic::Load::loading
                    && page->logic()->bookingSettingLoad() != LessonTableSettingLogic::Load::loading;
            };
            if (!QTest::qWaitFor(settled, TestEnv::stateWaitMs))
                return nullptr;
        }
        return page;
    }
    QString summary(LessonTableSettingPage *page, const QString &row) const
    {
        // The label is named after its row: tableSettingInterval is read from
        // tableSettingIntervalSummary. The row must exist on the page.
        return page->findChild<QLabel *>(row + QStringLiteral("Summary"))->text();
    }
    ModalSheet *sheet() { return ModalSheet::current(&window); }
    template <class T = QPushButton>
    T *inSheet(const QString &name)
    {
        // Looks the sheet up anew on each call and gives null while none is open, so a QTRY_VERIFY
        // around it waits for both the sheet and the widget.
        return sheet() ? sheet()->findChild<T *>(name) : nullptr;
    }
};

class TestTableSettingPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this after each test function. The theme sits on the one application object
    // that the tests share, so it is set back here.
    void cleanup() { AppTheme::apply(*qApp, false); }

    void showsTheStoredSettingsAndLeavesWithNothingWhenNothingChanged()
    {
        SettingPageFixture f;
        f.lessons->restTimes() << TableSettingFixture::restTime(QStringLiteral("r1"), 3, 720, 780);
        // 510 to 1290 minutes is 8:30 to 21:30, which no whole hour of the page can match by
        // chance.
        f.lessons->bookingSetting() = TableSettingFixture::booking(QStringLiteral("b1"), 1, 45, 510, 1290);
        f.storeInt(TimetablePrefs::timeInterval, 30);
        // Stored Sunday first; the summary below has Saturday first.
        f.storeText(TimetablePrefs::noWorkingDays, QStringLiteral("7,6"));
        LessonTableSettingPage *page = f.open();
        QVERIFY(page);
        // The hours the timetable runs with, not the server's booking day.
        QCOMPARE(f.summary(page, QStringLiteral("tableSettingDayTime")), QStringLiteral("6时 至 22时"));
        QCOMPARE(f.summary(page, QStringLiteral("tableSettingInterval")), QStringLiteral("30 分钟"));
        QCOMPARE(f.summary(page, QStringLiteral("tableSettingHourFormat")), QStringLiteral("24小时"));
        QCOMPARE(f.summary(page, QStringLiteral("tableSettingRestTime")), QStringLiteral("周三 12:00-13:00"));
        QCOMPARE(f.summary(page, QStringLiteral("tableSettingCellHeight")), QStringLiteral("自适应屏幕高度"));
        QCOMPARE(f.summary(page, QStringLiteral("tableSettingMonthView")), QStringLiteral("半屏"));
        QCOMPARE(f.summary(page, QStringLiteral("tableSettingRestDays")), QStringLiteral("周六, 周日"));
        QCOMPARE(f.summary(page, QStringLiteral("tableSettingDividerOpacity")), QStringLiteral("100%"));
        QCOMPARE(f.summary(page, QStringLiteral("tableSettingBookingRules")), QStringLiteral("至少提前 45分钟"));
        QVERIFY(!page->findChild<ToggleSwitch *>(QStringLiteral("tableSettingShowAddBtnSwitch"))->isChecked());
        settingPageClick(page->findChild<QPushButton *>(QStringLiteral("tableSettingDone")));
        // The value is written when the opener's coroutine resumes after the page closed, so it
        // has to be waited for.
        QTRY_VERIFY(f.result.has_value());
        QVERIFY(f.result->isNull());
        // Opening wrote nothing: the next start's timetable keeps its day.
        for (const QString &key : {TimetablePrefs::startHour, TimetablePrefs::endHour, TimetablePrefs::hourStyle,
                                   TimetablePrefs::showAddButton, TimetablePrefs::dividerOpacity})
            QVERIFY2(!f.storage->containsKey(key), qPrintable(key));
        FixedClock clock(QDateTime(QDate(2024, 5, 15), QTime(10, 30)).toMSecsSinceEpoch());
        // Stands for the timetable's next start on the same storage. The clock is fixed, so the
        // day the test runs on plays no part.
        LessonTableLogic next(clock);
        next.initLessonTableSetting();
        QCOMPARE(next.timeSlotViewSettings().startHour, 6.0);
        QCOMPARE(next.timeSlotViewSettings().endHour, 22.0);
    }

    void theAddButtonSwitchIsStoredAtOnceAndHandedBack()
    {
        SettingPageFixture f;
        LessonTableSettingPage *page = f.open();
        settingPageClick(page->findChild<ToggleSwitch *>(QStringLiteral("tableSettingShowAddBtnSwitch")));
        // Checked with no wait after the click: the switch has to store its value within the
        // click, not when the page closes.
        QVERIFY(f.storage->getBool(TimetablePrefs::showAddButton));
        // Escape is the window's back action.
        QTest::keyClick(page, Qt::Key_Escape);
        QTRY_VERIFY(f.result.has_value());
        const QVariantMap map = f.result->toMap();
        // One switch was changed, yet the whole map of four entries comes back.
        QCOMPARE(map.size(), 4);
        QCOMPARE(map.value(QStringLiteral("showAddButton")).toBool(), true);
    }

    void aRadioDialogStoresANewChoiceOnly()
    {
        SettingPageFixture f;
        LessonTableSettingPage *page = f.open();
        settingPageClick(page->row(QStringLiteral("tableSettingInterval")));
        QTRY_VERIFY(f.sheet());
        QCOMPARE(f.inSheet<QLabel>(QStringLiteral("intervalDialogTitle"))->text(), QStringLiteral("时间间隔"));
        // The current option: nothing happens and the dialog stays.
        settingPageClick(f.inSheet<QAbstractButton>(QStringLiteral("intervalDialogOption1")));
        // Nothing is expected to happen, and a QTRY check would pass at once. The fixed wait gives
        // a wrong close time to show.
        QTest::qWait(50);
        QVERIFY(f.sheet());
        QVERIFY(f.inSheet<QAbstractButton>(QStringLiteral("intervalDialogOption1"))->isChecked());
        QVERIFY(!f.storage->containsKey(TimetablePrefs::timeInterval));
        // Option 1 was the default of 60 minutes; option 2 is 90.
        settingPageClick(f.inSheet<QAbstractButton>(QStringLiteral("intervalDialogOption2")));
        // A closed sheet alone is not enough: the page must also report its editor as ended before
        // storage and summary are read and the row is clicked again.
        QTRY_VERIFY(!f.sheet() && !page->isEditorOpen());
        QCOMPARE(f.storage->getInt(TimetablePrefs::timeInterval), 90);
        QCOMPARE(f.summary(page, QStringLiteral("tableSettingInterval")), QStringLiteral("90 分钟"));
        settingPageClick(page->row(QStringLiteral("tableSettingInterval")));
        QTRY_VERIFY(f.sheet());
        // The dialog is opened a second time to see that its mark follows the stored 90, not the
        // default.
        QVERIFY(f.inSheet<QAbstractButton>(QStringLiteral("intervalDialogOption2"))->isChecked());
        QVERIFY(!f.inSheet<QAbstractButton>(QStringLiteral("intervalDialogOption1"))->isChecked());
        // The option's second label holds its description: 90 minutes are 1.5 hours.
        QCOMPARE(f.inSheet<QAbstractButton>(QStringLiteral("intervalDialogOption2"))->findChildren<QLabel *>().at(1)->text(),
                 QStringLiteral("每1.5小时显示一个时间点"));
    }

    void theDayHoursSheetAppliesTheDraggedEnd()
    {
        SettingPageFixture f;
        f.lessons->bookingSetting() = TableSettingFixture::booking(QStringLiteral("b1"), 1, 30, 0, 1440);
        LessonTableSettingPage *page = f.open();
        settingPageClick(page->row(QStringLiteral("tableSettingDayTime")));
        QTRY_VERIFY(f.inSheet<RangeSlider>(QStringLiteral("dayHoursSlider")));
        auto *slider = f.inSheet<RangeSlider>(QStringLiteral("dayHoursSlider"));
        QCOMPARE(slider->lower(), 6);
        QCOMPARE(slider->upper(), 22);
        QTest::mousePress(slider, Qt::LeftButton, {}, slider->positionOf(22));
        // Released 30 pixels past the position of 24, so the value has to stop at the end of the
        // scale.
        QTest::mouseMove(slider, slider->positionOf(24) + QPoint(30, 0));
        QTest::mouseRelease(slider, Qt::LeftButton, {}, slider->positionOf(24) + QPoint(30, 0));
        QCOMPARE(slider->upper(), 24);
        // The thumbs keep an hour apart.
        QTest::mousePress(slider, Qt::LeftButton, {}, slider->positionOf(6));
        // The lower thumb is pulled onto the upper one at 24 and has to stop at 23.
        QTest::mouseMove(slider, slider->positionOf(24));
        QTest::mouseRelease(slider, Qt::LeftButton, {}, slider->positionOf(24));
        QCOMPARE(slider->lower(), 23);
        // The keys move the lower thumb, the one dragged last, by one hour each: 23 to 22 to 21.
        QTest::keyClick(slider, Qt::Key_Left);
        QTest::keyClick(slider, Qt::Key_Left);
        QCOMPARE(slider->lower(), 21);
        settingPageClick(f.inSheet(QStringLiteral("dayHoursSheetApply")));
        QTRY_VERIFY(!f.sheet() && !page->isEditorOpen());
        QCOMPARE(f.storage->getInt(TimetablePrefs::startHour), 21);
        QCOMPARE(f.storage->getInt(TimetablePrefs::endHour), 24);
        const QJsonObject sent = f.service->lastBody(BookingSettingService::savePath);
        // 21 * 60 = 1260 and 24 * 60 = 1440. The notice of 30 minutes comes from the server's
        // rules and must survive a save that only changes the hours.
        QCOMPARE(sent.value(u"scheduleStartMinute").toInt(), 1260);
        QCOMPARE(sent.value(u"scheduleEndMinute").toInt(), 1440);
        QCOMPARE(sent.value(u"bookingMinAdvanceMinutes").toInt(), 30);
        // The end is stored as 24 and shown as 0, and the map handed back on leaving still has 24.
        QCOMPARE(f.summary(page, QStringLiteral("tableSettingDayTime")), QStringLiteral("21时 至 0时"));
        page->leave();
        QTRY_VERIFY(f.result.has_value());
        const auto slots = f.result->toMap().value(QStringLiteral("timeSlotViewSettings")).value<TimeSlotViewSettings>();
        QCOMPARE(slots.endHour, 24.0);
    }

    void theDayHoursSheetClosesOnAFailedSaveKeepingTheHours()
    {
        SettingPageFixture f;
        LessonTableSettingPage *page = f.open();
        f.service->script(BookingSettingService::savePath, TableSettingFixture::failure());
        settingPageClick(page->row(QStringLiteral("tableSettingDayTime")));
        QTRY_VERIFY(f.inSheet<RangeSlider>(QStringLiteral("dayHoursSlider")));
        f.inSheet<RangeSlider>(QStringLiteral("dayHoursSlider"))->setValues(0, 12);
        settingPageClick(f.inSheet(QStringLiteral("dayHoursSheetApply")));
        // The sheet closes although the save failed, unlike those for rest times and booking
        // rules, because the hours already apply on this device. The toast tells of the server's
        // part.
        QTRY_VERIFY(!f.sheet() && !page->isEditorOpen());
        QCOMPARE(f.toasts(), QStringList{QStringLiteral("课表时间已在本机应用，服务端保存失败，请稍后重试")});
        QCOMPARE(f.storage->getInt(TimetablePrefs::startHour), 0);
        QCOMPARE(f.summary(page, QStringLiteral("tableSettingDayTime")), QStringLiteral("0时 至 12时"));
    }

    void theCellHeightAndRestDaysSheetsApplyTheirCopies()
    {
        SettingPageFixture f;
        // Stored out of order, to see that the summary and the later save both put Monday first.
        f.storeText(TimetablePrefs::noWorkingDays, QStringLiteral("6,1"));
        LessonTableSettingPage *page = f.open();
        QCOMPARE(f.summary(page, QStringLiteral("tableSettingRestDays")), QStringLiteral("周一, 周六"));
        settingPageClick(page->row(QStringLiteral("tableSettingRestDays")));
        QTRY_VERIFY(f.inSheet<QCheckBox>(QStringLiteral("restDay7")));
        QVERIFY(f.inSheet<QCheckBox>(QStringLiteral("restDay1"))->isChecked());
        // Day 7 was not among the stored days, so this click adds it to 6 and 1.
        f.inSheet<QCheckBox>(QStringLiteral("restDay7"))->click();
        settingPageClick(f.inSheet(QStringLiteral("restDaysSheetApply")));
        QTRY_VERIFY(!f.sheet() && !page->isEditorOpen());
        QCOMPARE(f.storage->getString(TimetablePrefs::noWorkingDays), QStringLiteral("1,6,7"));

        settingPageClick(page->row(QStringLiteral("tableSettingCellHeight")));
        QTRY_VERIFY(f.inSheet<QCheckBox>(QStringLiteral("cellHeightAutoFill")));
        auto *slider = f.inSheet<QSlider>(QStringLiteral("cellHeightSlider"));
        // Auto-fill is on by default and hides the slider. Clearing the box brings it up in the
        // same sheet.
        QVERIFY(!slider->isVisible());
        f.inSheet<QCheckBox>(QStringLiteral("cellHeightAutoFill"))->click();
        QTRY_VERIFY(slider->isVisible());
        slider->setValue(64);
        QCOMPARE(f.inSheet<QLabel>(QStringLiteral("cellHeightValue"))->text(), QStringLiteral("自定义高度：64px"));
        settingPageClick(f.inSheet(QStringLiteral("cellHeightSheetApply")));
        QTRY_VERIFY(!f.sheet() && !page->isEditorOpen());
        QCOMPARE(f.summary(page, QStringLiteral("tableSettingCellHeight")), QStringLiteral("自定义高度：64px"));
        // The fallback given here is true, so a missing key would fail the check; only a stored
        // false passes.
        QVERIFY(!f.storage->getBool(TimetablePrefs::autoFillScreen, true));

        // Dismissing drops the copy.
        settingPageClick(page->row(QStringLiteral("tableSettingRestDays")));
        QTRY_VERIFY(f.inSheet<QCheckBox>(QStringLiteral("restDay3")));
        f.inSheet<QCheckBox>(QStringLiteral("restDay3"))->click();
        // Escape goes to the sheet, not the page, so it drops the edited copy with day 3 and
        // leaves the page open.
        QTest::keyClick(f.sheet(), Qt::Key_Escape);
        QTRY_VERIFY(!f.sheet() && !page->isEditorOpen());
        QCOMPARE(f.storage->getString(TimetablePrefs::noWorkingDays), QStringLiteral("1,6,7"));
    }

    void theOpacityDialogStoresOnlyWhenConfirmed()
    {
        SettingPageFixture f;
        LessonTableSettingPage *page = f.open();
        settingPageClick(page->row(QStringLiteral("tableSettingDividerOpacity")));
        QTRY_VERIFY(f.inSheet<QSlider>(QStringLiteral("dividerOpacitySlider")));
        // The slider counts in steps of 5%, so 7 stands for 35%.
        f.inSheet<QSlider>(QStringLiteral("dividerOpacitySlider"))->setValue(7);
        QCOMPARE(f.inSheet<QLabel>(QStringLiteral("dividerOpacityValue"))->text(), QStringLiteral("当前透明度：35%"));
        settingPageClick(f.inSheet(QStringLiteral("dividerOpacityCancel")));
        QTRY_VERIFY(!f.sheet() && !page->isEditorOpen());
        // Moving the slider changed the label only. After a cancel there must be no entry at all,
        // not even the default.
        QVERIFY(!f.storage->containsKey(TimetablePrefs::dividerOpacity));

        settingPageClick(page->row(QStringLiteral("tableSettingDividerOpacity")));
        QTRY_VERIFY(f.inSheet<QSlider>(QStringLiteral("dividerOpacitySlider")));
        f.inSheet<QSlider>(QStringLiteral("dividerOpacitySlider"))->setValue(7);
        settingPageClick(f.inSheet(QStringLiteral("dividerOpacityOk")));
        QTRY_VERIFY(!f.sheet() && !page->isEditorOpen());
        // 7 steps of 5% arrive in storage as the fraction 0.35, not as 35.
        QCOMPARE(f.storage->getDouble(TimetablePrefs::dividerOpacity, 0), 0.35);
        QCOMPARE(f.summary(page, QStringLiteral("tableSettingDividerOpacity")), QStringLiteral("35%"));
    }

    void theRestTimeSheetAddsDeletesAndSavesTheWholeList()
    {
        SettingPageFixture f;
        f.lessons->restTimes() << TableSettingFixture::restTime(QStringLiteral("r1"), 3, 720, 780)
                               << TableSettingFixture::restTime(QStringLiteral("r2"), 5, 600, 660);
        LessonTableSettingPage *page = f.open();
        settingPageClick(page->row(QStringLiteral("tableSettingRestTime")));
        QTRY_VERIFY(f.inSheet<RestTimeSheet>(QStringLiteral("restTimeSheet")));
        // The pointer is kept for the whole test. The add dialog takes this sheet's place as the
        // panel for a while, and the later checks want this same object back with its list.
        auto *sheet = f.inSheet<RestTimeSheet>(QStringLiteral("restTimeSheet"));
        QCOMPARE(sheet->findChildren<QLabel *>(QStringLiteral("restTimeTime")).size(), 2);

        // Add Monday 18:00-19:00: an end not after the start is refused first.
        settingPageClick(f.inSheet(QStringLiteral("restTimeAdd")));
        QTRY_VERIFY(f.inSheet<RestTimeAddDialog>(QStringLiteral("restTimeAddDialog")));
        auto *dialog = f.inSheet<RestTimeAddDialog>(QStringLiteral("restTimeAddDialog"));
        QCOMPARE(dialog->weekday(), 1);
        // Refused with the dialog's first start time. The dialog has to remain the panel, so the
        // entry can be corrected.
        dialog->setEndTime(QTime(12, 0));
        settingPageClick(f.inSheet(QStringLiteral("restTimeAddOk")));
        QCOMPARE(f.lastToast(), QStringLiteral("结束时间需晚于开始时间"));
        QCOMPARE(f.sheet()->panel(), dialog);
        dialog->setStartTime(QTime(18, 0));
        settingPageClick(f.inSheet<QWidget>(QStringLiteral("restTimeEndRow")));
        QTRY_VERIFY(f.inSheet<QWidget>(QStringLiteral("hourWheel")));
        QCOMPARE(f.inSheet<QLabel>(QStringLiteral("pickerTitle"))->text(), QStringLiteral("选择结束时间"));
        QWidget *hours = f.inSheet<QWidget>(QStringLiteral("hourWheel"));
        // The wheel begins at the end time set above, 12, and seven steps down make it 19.
        for (int i = 0; i < 7; ++i)
            QTest::keyClick(hours, Qt::Key_Down);
        settingPageClick(f.inSheet(QStringLiteral("pickerDone")));
        // Closing the time picker leads back to the add dialog, not to the list below it.
        QTRY_COMPARE(f.sheet()->panel(), dialog);
        QTRY_COMPARE(f.inSheet<QLabel>(QStringLiteral("restTimeEndValue"))->text(), QStringLiteral("19:00"));
        settingPageClick(f.inSheet(QStringLiteral("restTimeAddOk")));
        QTRY_COMPARE(sheet->workingList().size(), 3);
        QCOMPARE(f.sheet()->panel(), sheet);
        // The new entry is sorted in by weekday: Monday stands before Wednesday and Friday
        // although it was added last.
        QCOMPARE(sheet->workingList().first().weekday, 1);
        // The labels are waited for separately, as the rows may follow the list a little later.
        QTRY_COMPARE(sheet->findChildren<QLabel *>(QStringLiteral("restTimeTime")).size(), 3);

        // Delete Friday's, then save with the server failing: the sheet keeps its list.
        QList<QPushButton *> deletes = sheet->findChildren<QPushButton *>(QStringLiteral("restTimeDelete"));
        QCOMPARE(deletes.size(), 3);
        // The rows follow the sorted list, so index 2 is Friday's r2. Deleting only changes the
        // sheet's copy until it is saved.
        settingPageClick(deletes.at(2));
        QTRY_COMPARE(sheet->workingList().size(), 2);
        f.service->script(RestTimeService::saveAllPath, TableSettingFixture::failure());
        settingPageClick(f.inSheet(QStringLiteral("restTimeSave")));
        QTRY_COMPARE(f.lastToast(), QStringLiteral("休息时间保存失败，请稍后重试"));
        QCOMPARE(f.sheet()->panel(), sheet);
        // The button has to be enabled again with its usual text, or the second attempt below
        // could not be made.
        QTRY_VERIFY(f.inSheet(QStringLiteral("restTimeSave"))->isEnabled());
        QCOMPARE(f.inSheet(QStringLiteral("restTimeSave"))->text(), QStringLiteral("保存"));
        QCOMPARE(f.lessons->restTimes().size(), 2);

        settingPageClick(f.inSheet(QStringLiteral("restTimeSave")));
        QTRY_VERIFY(!f.sheet() && !page->isEditorOpen());
        QCOMPARE(f.lessons->restTimes().size(), 2);
        // The server held two entries before the save as well, so the count proves little. r1 now
        // in second place shows that Monday's entry went in front and r2 is gone.
        QCOMPARE(f.lessons->restTimes().at(1).value(u"id").toString(), QStringLiteral("r1"));
        QCOMPARE(f.summary(page, QStringLiteral("tableSettingRestTime")), QStringLiteral("周一 18:00-19:00 等2段"));
        page->leave();
        QTRY_VERIFY(f.result.has_value());
        QVERIFY(!f.result->isNull());
    }

    void theRestTimeRowRetriesAFailedLoadBeforeOpening()
    {
        SettingPageFixture f;
        // The first failure is for the load on opening, the second for the retry the first click
        // makes. The second click gets an answer.
        f.service->script(RestTimeService::listPath, TableSettingFixture::failure());
        f.service->script(RestTimeService::listPath, TableSettingFixture::failure());
        LessonTableSettingPage *page = f.open();
        QCOMPARE(f.summary(page, QStringLiteral("tableSettingRestTime")), QStringLiteral("加载失败，请重试"));
        settingPageClick(page->row(QStringLiteral("tableSettingRestTime")));
        QTRY_COMPARE(f.toasts(), QStringList{QStringLiteral("加载失败，请重试")});
        // No sheet may open on an unknown list. It would look empty, and a save sends the whole
        // list.
        QVERIFY(!f.sheet());
        settingPageClick(page->row(QStringLiteral("tableSettingRestTime")));
        // Now the server did answer, with no entries. The empty notice and its summary are shown
        // for that case only, not for a failed load.
        QTRY_VERIFY(f.inSheet<QLabel>(QStringLiteral("restTimeEmpty")));
        QCOMPARE(f.summary(page, QStringLiteral("tableSettingRestTime")), QStringLiteral("未设置"));
    }

    void theTimetableAppliesWhatThePageHandsBack()
    {
        // Sets up its own window and navigator, because the opener here is the fixture's timetable
        // logic and not the coroutine in open().
        LessonTableFixture f;
        QWidget window;
        window.resize(960, 640);
        auto *stack = new QStackedWidget(&window);
        stack->resize(window.size());
        auto *routes = new Navigator(RouteTable{}, stack, &window);
        ServiceLocator::instance().put<RouteNavigator>(std::shared_ptr<RouteNavigator>(routes, [](RouteNavigator *) {}));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        f.logic->initLessonTableSetting();
        QCOMPARE(f.logic->timeSlotViewSettings().timeIntervalMinutes, 60);

        f.logic->customLessonTableSetting();
        auto *page = qobject_cast<LessonTableSettingPage *>(routes->currentPage());
        QVERIFY(page);
        // The page's own load must have ended before the requests are counted, or it could pass
        // for the reload checked at the end.
        QTRY_COMPARE(page->logic()->restTimesLoad(), LessonTableSettingLogic::Load::loaded);
        const int restLoads = f.service->countOf(RestTimeService::listPath);
        settingPageClick(page->row(QStringLiteral("tableSettingInterval")));
        QTRY_VERIFY(ModalSheet::current(&window));
        settingPageClick(ModalSheet::current(&window)->findChild<QAbstractButton *>(QStringLiteral("intervalDialogOption2")));
        QTRY_VERIFY(!ModalSheet::current(&window) && !page->isEditorOpen());
        settingPageClick(page->findChild<QPushButton *>(QStringLiteral("tableSettingDone")));
        // Nothing is called to apply the change: customLessonTableSetting() is still waiting for
        // the page and takes over the 90 once it closes.
        QTRY_COMPARE(f.logic->timeSlotViewSettings().timeIntervalMinutes, 90);
        // The rest bands are read again.
        QTRY_COMPARE(f.service->countOf(RestTimeService::listPath), restLoads + 1);
        // No fixture destructor does this here. The locator has to let go of the navigator before
        // the window goes at the end of the test.
        ServiceLocator::instance().remove<RouteNavigator>();
    }

    void theBookingSheetSavesItsChoicesWithThePageDay()
    {
        SettingPageFixture f;
        f.lessons->bookingSetting() = TableSettingFixture::booking(QStringLiteral("b1"), 1, 45, 0, 1440);
        LessonTableSettingPage *page = f.open();
        settingPageClick(page->row(QStringLiteral("tableSettingBookingRules")));
        QTRY_VERIFY(f.inSheet<BookingSettingSheet>(QStringLiteral("bookingSettingSheet")));
        // 45 minutes is no row of the list: none is marked.
        for (int minutes : LessonTableSettingLogic::bookingNotices())
            QVERIFY(!f.inSheet(QStringLiteral("bookingNotice%1").arg(minutes))->property("chosen").toBool());
        // The first save is made without touching anything. It fails, the sheet has to stay open,
        // and the body shows that the stored 45 was sent although no row stands for it.
        f.service->script(BookingSettingService::savePath, TableSettingFixture::failure());
        settingPageClick(f.inSheet(QStringLiteral("bookingSave")));
        QTRY_COMPARE(f.lastToast(), QStringLiteral("预约规则保存失败，请稍后重试"));
        QVERIFY(f.sheet());
        QCOMPARE(f.service->lastBody(BookingSettingService::savePath).value(u"bookingMinAdvanceMinutes").toInt(), 45);

        // Bookings were on in the seeded rules, so one click turns them off.
        settingPageClick(f.inSheet<ToggleSwitch>(QStringLiteral("bookingEnabledSwitch")));
        settingPageClick(f.inSheet(QStringLiteral("bookingNotice60")));
        QVERIFY(f.inSheet(QStringLiteral("bookingNotice60"))->property("chosen").toBool());
        settingPageClick(f.inSheet(QStringLiteral("bookingSave")));
        QTRY_VERIFY(!f.sheet() && !page->isEditorOpen());
        // Read from the server's data, not from the page, so it shows what the second save left
        // there.
        const QJsonObject stored = *f.lessons->bookingSetting();
        QCOMPARE(stored.value(u"id").toString(), QStringLiteral("b1"));
        QCOMPARE(stored.value(u"bookingEnabled").toInt(), 0);
        QCOMPARE(stored.value(u"bookingMinAdvanceMinutes").toInt(), 60);
        // 6 * 60 and 22 * 60: the page's day replaces the 0 and 1440 that were seeded.
        QCOMPARE(stored.value(u"scheduleStartMinute").toInt(), 360);
        QCOMPARE(stored.value(u"scheduleEndMinute").toInt(), 1320);
        // With bookings closed the summary says only that; the notice of 60 minutes is saved but
        // not shown.
        QCOMPARE(f.summary(page, QStringLiteral("tableSettingBookingRules")), QStringLiteral("已关闭学生预约"));
        QCOMPARE(f.lastToast(), QStringLiteral("预约规则已保存"));
    }
};

KESTROVA_TEST_MAIN(TestTableSettingPage)
#include "tst_table_setting_page.moc"
