/*
 * Drives the duration, time and date sheets with mouse and keyboard and checks the value each one
 * gives back. Each show call returns a pending result, so a test acts on the open sheet first and
 * awaits afterwards; cancelling, Escape or a click outside gives an empty result. Widgets are
 * looked up by object name in the window's current sheet, so a lookup has to happen while that
 * sheet is open. The duration tests also read the stored usage counts, which the fresh storage set
 * up before each test starts empty.
 */
#include "test_registry.h"
#include "core/app/service_locator.h"
#include "core/service/storage_service.h"
#include "core/util/custom_duration_store.h"
#include "memory_secure_store.h"
#include "test_env.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/dialog/picker_sheet.h"
#include "ui/widgets/wheel_picker.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using TestEnv::await;

class TestPickerSheets : public QObject {
    Q_OBJECT

    template <class T>
    T *find(const char *name)
    {
        ModalSheet *sheet = ModalSheet::current(window.get());
        return sheet ? sheet->findChild<T *>(QLatin1String(name)) : nullptr;
    }
    void clickDone() { QTest::mouseClick(find<QPushButton>("pickerDone"), Qt::LeftButton); }
    void type(const QString &text)
    {
        // Replaces what the field holds. The selection is deleted with a key of its own because an
        // empty text sends no key clicks, and the field would otherwise keep its old value.
        auto *field = find<QLineEdit>("durationCustomField");
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
    QStringList chipLabels()
    {
        QStringList labels;
        const auto chips = ModalSheet::current(window.get())->findChildren<QPushButton *>();
        // Cancel and Done are push buttons as well; the role property keeps them out of the list.
        for (QPushButton *chip : chips)
            if (chip->property("role").toString() == QStringLiteral("chip"))
                labels << chip->text();
        return labels;
    }
    QString storedUsage()
    {
        // Reads the raw preference instead of going through the store's own functions, so the
        // saved format is checked too. It is empty as long as nothing has been counted.
        return locate<StorageService>()->getString(CustomDurationStore::preferenceKey);
    }

private Q_SLOTS:
    void init()
    {
        TestEnv::putFreshStorage();
        window = std::make_unique<QWidget>();
        window->resize(1000, 700);
        window->show();
    }
    void cleanup()
    {
        // The window goes first, so widgets destroyed with it can still reach the registered
        // services.
        window.reset();
        ServiceLocator::instance().clear();
    }

    void durationSheetOffersTheStandardPresets()
    {
        // Index 5 is the custom entry, one past the five presets 0 to 4, and -1 minutes means no
        // usable value, so the sheet falls back to 30.
        auto pending = PickerSheet::showDurationPickerSheet(window.get(), DurationBean(5, {}, -1), QStringLiteral("时长"));
        QCOMPARE(chipLabels(), (QStringList{QStringLiteral("30分钟"), QStringLiteral("45分钟"),
                                            QStringLiteral("1小时"), QStringLiteral("1.5小时"),
                                            QStringLiteral("2小时")}));
        // Opened on the custom entry: 30 is chosen and the field is empty.
        QVERIFY(find<QPushButton>("durationChip30")->property("selected").toBool());
        QVERIFY(find<QLineEdit>("durationCustomField")->text().isEmpty());
        clickDone();
        const auto result = await(std::move(pending));
        QVERIFY(result);
        QCOMPARE(result->minutes, 30);
        // Taking a preset is not counted; usage is kept for custom durations.
        QCOMPARE(storedUsage(), QString());
    }

    void typedDurations()
    {
        auto pending = PickerSheet::showDurationPickerSheet(window.get(), DurationBean(2, QStringLiteral("1小时"), 60), QStringLiteral("时长"));
        // 3 is below the lower bound of 5, so Done shows the error and leaves the result pending.
        // The same sheet is then used for the rest of the test.
        type(QStringLiteral("3"));
        clickDone();
        QCOMPARE(find<QLabel>("durationError")->text(), QStringLiteral("时长需在 5-300 分钟之间"));
        QVERIFY(ModalSheet::current(window.get())); // stays open

        type(QStringLiteral("75"));
        QVERIFY(find<QLabel>("durationError")->isHidden());
        // Emptying the field keeps the last valid value.
        type(QString());
        clickDone();
        const auto result = await(std::move(pending));
        QVERIFY(result);
        QCOMPARE(result->index, 5);
        QCOMPARE(result->minutes, 75);
        QCOMPARE(result->label, QStringLiteral("75分钟(自定义)"));
        // Stored as JSON from minutes to count. The refused 3 is absent, and 75 is counted once,
        // on Done and not while typing.
        QCOMPARE(storedUsage(), QStringLiteral("{\"75\":1}"));
    }

    void typedStandardValueGivesTheRowAndIsNotCounted()
    {
        auto pending = PickerSheet::showDurationPickerSheet(window.get(), DurationBean(0, {}, 30), QStringLiteral("时长"));
        type(QStringLiteral("60"));
        clickDone();
        const auto result = await(std::move(pending));
        // 60 minutes is the third preset, so typing it gives index 2 and the preset's label, just
        // as its chip would, and no custom mark.
        QCOMPARE(result->index, 2);
        QCOMPARE(result->label, QStringLiteral("1小时"));
        QCOMPARE(storedUsage(), QString());
    }

    void customPresetsFollowUsageWithinTheBounds()
    {
        // Counts become 50 twice, 400 three times and 75 once. 400 is the most used but lies above
        // the upper bound of 300, so it gets no chip; the others follow by count.
        for (int minutes : {50, 50, 400, 400, 400, 75})
            CustomDurationStore::record(minutes);
        auto pending = PickerSheet::showDurationPickerSheet(window.get(), DurationBean(5, {}, 50), QStringLiteral("时长"));
        QCOMPARE(chipLabels().mid(5), (QStringList{QStringLiteral("50分钟"), QStringLiteral("75分钟")}));
        QVERIFY(find<QPushButton>("durationChip50")->property("selected").toBool());
        // 50 has a chip of its own, so that is selected and the field stays empty. A value without
        // a chip goes into the field instead, as in the next test.
        QVERIFY(find<QLineEdit>("durationCustomField")->text().isEmpty());
        QTest::keyClick(ModalSheet::current(window.get()), Qt::Key_Escape);
        QVERIFY(!await(std::move(pending)));
    }

    void wideBoundsAcceptFourDigits()
    {
        auto pending = PickerSheet::showDurationPickerSheet(window.get(), DurationBean(5, {}, 1200), QStringLiteral("时长"), 1, 1440);
        auto *field = find<QLineEdit>("durationCustomField");
        QCOMPARE(field->text(), QStringLiteral("1200"));
        // The field's length follows the upper bound: 1440 has four digits.
        QCOMPARE(field->maxLength(), 4);
        QVERIFY(find<QWidget>("durationFieldBox")->property("selected").toBool());
        type(QStringLiteral("1440"));
        clickDone();
        QCOMPARE(await(std::move(pending))->minutes, 1440);
    }

    void cancelAndOutsideClickGiveNothing()
    {
        auto cancelled = PickerSheet::showDurationPickerSheet(window.get(), DurationBean(5, {}, 75), QStringLiteral("时长"));
        QTest::mouseClick(find<QPushButton>("pickerCancel"), Qt::LeftButton);
        QVERIFY(!await(std::move(cancelled)));

        auto outside = PickerSheet::showTimePickerSheet(window.get(), QTime(9, 0), QStringLiteral("时间"));
        // The sheet widget reaches beyond its visible panel, so a point near its corner counts as
        // a click outside.
        QTest::mouseClick(ModalSheet::current(window.get()), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!await(std::move(outside)));
        // The cancelled sheet opened on the custom value 75, which must not be counted without
        // Done.
        QCOMPARE(storedUsage(), QString());
    }

    void timeSheet()
    {
        auto untouched = PickerSheet::showTimePickerSheet(window.get(), QTime(7, 3), QStringLiteral("时间"));
        clickDone();
        QCOMPARE(await(std::move(untouched)), std::optional<QTime>(QTime(7, 3)));

        auto turned = PickerSheet::showTimePickerSheet(window.get(), QTime(7, 3), QStringLiteral("时间"));
        // A minute between the wheel's steps shows as it is, so Done keeps what it shows.
        auto *minutes = find<WheelPicker>("minuteWheel");
        QCOMPARE(minutes->currentText(), QStringLiteral("03"));
        // Down moves from 03 to the next step, 05, not to 04 or 08. Up on the hour wheel turns 7
        // into 6, so Done gives 6:05.
        QTest::keyClick(minutes, Qt::Key_Down);
        QTest::keyClick(find<WheelPicker>("hourWheel"), Qt::Key_Up);
        clickDone();
        QCOMPARE(await(std::move(turned)), std::optional<QTime>(QTime(6, 5)));
    }

    void dateSheet()
    {
        const QDateTime initial(QDate(2026, 3, 10), QTime(14, 30));
        auto untouched = PickerSheet::showDatePickerSheet(window.get(), initial, QStringLiteral("日期"));
        auto *calendar = find<QCalendarWidget>("datePickerCalendar");
        QCOMPARE(calendar->minimumDate(), QDate(1900, 1, 1));
        QCOMPARE(calendar->maximumDate(), QDate(2100, 1, 1));
        QCOMPARE(calendar->firstDayOfWeek(), Qt::Monday);
        clickDone();
        // Without a click on a day the initial value comes back whole, including its 14:30.
        QCOMPARE(await(std::move(untouched)), std::optional<QDateTime>(initial));

        auto picked = PickerSheet::showDatePickerSheet(window.get(), initial, QStringLiteral("日期"));
        // The second sheet has a calendar of its own; the earlier pointer belongs to the sheet
        // that was closed.
        calendar = find<QCalendarWidget>("datePickerCalendar");
        calendar->setSelectedDate(QDate(2026, 3, 12));
        // setSelectedDate() does not emit clicked(), so the signal is sent by hand to stand for
        // the user's click on the day.
        Q_EMIT calendar->clicked(QDate(2026, 3, 12));
        clickDone();
        // Picking a day drops the initial time: the result is midnight of 12 March, not 14:30.
        QCOMPARE(await(std::move(picked)), std::optional<QDateTime>(QDateTime(QDate(2026, 3, 12), QTime(0, 0))));
    }

private:
    std::unique_ptr<QWidget> window;
};

KESTROVA_TEST_MAIN(TestPickerSheets)
#include "tst_picker_sheets.moc"
