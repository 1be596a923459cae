/*
 * Checks how LessonTableLogic turns stored preferences into a calendar view, time slot settings
 * and a divider colour, and what it writes back. The usual path is that init() puts a fresh
 * storage in place, store() fills it, and a logic built on a fixed clock reads it in
 * initLessonTableSetting(). The logic is handed only the clock, so it finds the storage by itself
 * and init() has to come first. A second logic over the same storage plays the part of the next
 * program start.
 */
#include "test_registry.h"
#include "core/app/clock.h"
#include "core/app/service_locator.h"
#include "core/app/timetable_prefs.h"
#include "core/calendar/calendar_controller.h"
#include "core/service/storage_service.h"
#include "test_env.h"
#include "ui/lesson_table/lesson_table_logic.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

using TestEnv::await;
using Prefs = QList<QPair<QString, QVariant>>;

#include "view_type_metatype.h"

namespace {
// Local time, as QDateTime takes it when no zone is given. The migration test compares the
// selected date with this exact millisecond.
const qint64 now = QDateTime(QDate(2024, 5, 15), QTime(10, 30)).toMSecsSinceEpoch();

// Picks the setter by the type the QVariant holds, so the literal in a test decides how a value is
// stored: 55.5 goes to setDouble, 7 to setInt, false to setBool. Each write is awaited, so the
// values are in place before a logic reads them.
void store(StorageService &storage, const Prefs &prefs)
{
    for (const auto &[key, value] : prefs) {
        // The held type is compared, not what the value could convert to, because an int or a bool
        // would convert to a string as well.
        if (value.typeId() == QMetaType::QString)
            await(storage.setString(key, value.toString()));
        else if (value.typeId() == QMetaType::Bool)
            await(storage.setBool(key, value.toBool()));
        else if (value.typeId() == QMetaType::Double)
            await(storage.setDouble(key, value.toDouble()));
        else
            await(storage.setInt(key, value.toLongLong()));
    }
}
} // namespace

class TestLessonTableSettings : public QObject {
    Q_OBJECT

    FixedClock m_clock{now};
    // Replaced before each test function and each data row, so no preference carries over from one
    // to the next.
    std::shared_ptr<StorageService> m_storage;

private Q_SLOTS:
    void init() { m_storage = TestEnv::putFreshStorage(); }
    // The look belongs to the whole application and the divider test ends in the dark one. Cleanup
    // also runs after a failed check has left the test early.
    void cleanup() { AppTheme::apply(*qApp, false); }

    // Each row states every expected value, including those its preferences leave alone, so a
    // preference that disturbs an unrelated setting fails too.
    void readsViewAndSlotSettings_data()
    {
        QTest::addColumn<Prefs>("prefs");
        QTest::addColumn<CalendarViewType>("view");
        QTest::addColumn<int>("menuPosition");
        QTest::addColumn<QList<int>>("nonWorkingDays");
        QTest::addColumn<QString>("timeFormat");
        QTest::addColumn<double>("slotHeight");

        // Day numbers run up to 7 for Sunday, so this is Saturday and Sunday, the result when no
        // days are stored.
        const QList<int> weekend{6, 7};
        QTest::newRow("nothing stored") << Prefs{} << CalendarViewType::Week << 1 << weekend
                                        << "HH:mm" << -1.0;
        // The stored number and the menu position are separate numberings: TimelineMonth is stored
        // as 7 but sits at position 5.
        QTest::newRow("timeline month") << Prefs{{TimetablePrefs::curTableViewKey, 7}} << CalendarViewType::TimelineMonth
                                        << 5 << weekend << "HH:mm" << -1.0;
        // A view without a menu entry is still shown, and the menu position stays at 1, the one
        // Week has.
        QTest::newRow("timeline day, not in the menu")
            << Prefs{{TimetablePrefs::curTableViewKey, 4}} << CalendarViewType::TimelineDay << 1 << weekend
            << "HH:mm" << -1.0;
        // A stored QString() means no days off, while a missing key means the weekend.
        QTest::newRow("no day off") << Prefs{{TimetablePrefs::noWorkingDays, QString()}} << CalendarViewType::Week << 1
                                    << QList<int>{} << "HH:mm" << -1.0;
        QTest::newRow("sunday off") << Prefs{{TimetablePrefs::noWorkingDays, QStringLiteral("7")}}
                                    << CalendarViewType::Week << 1 << QList<int>{7} << "HH:mm" << -1.0;
        QTest::newRow("hour style 2") << Prefs{{TimetablePrefs::hourStyle, 2}} << CalendarViewType::Week << 1 << weekend
                                      << "HH:mm" << -1.0;
        // Style 0 is the one that changes the format here; style 2 gives the same result as no
        // stored style.
        QTest::newRow("hour style 0") << Prefs{{TimetablePrefs::hourStyle, 0}} << CalendarViewType::Week << 1 << weekend
                                      << "ah:mm" << -1.0;
        // The stored height counts only with filling switched off. Otherwise the height is -1, as
        // the next row shows with the same 55.5.
        QTest::newRow("fixed slot height")
            << Prefs{{TimetablePrefs::autoFillScreen, false}, {TimetablePrefs::timeIntervalHeight, 55.5}} << CalendarViewType::Week << 1
            << weekend << "HH:mm" << 55.5;
        QTest::newRow("stored height ignored while filling")
            << Prefs{{TimetablePrefs::autoFillScreen, true}, {TimetablePrefs::timeIntervalHeight, 55.5}} << CalendarViewType::Week << 1
            << weekend << "HH:mm" << -1.0;
    }
    void readsViewAndSlotSettings()
    {
        QFETCH(Prefs, prefs);
        store(*m_storage, prefs);
        LessonTableLogic logic(m_clock);
        logic.initLessonTableSetting();

        QFETCH(CalendarViewType, view);
        QCOMPARE(logic.currentView(), view);
        QCOMPARE(logic.calendarController()->view(), view);
        QTEST(logic.viewMenuPosition(), "menuPosition");
        const TimeSlotViewSettings &slots = logic.timeSlotViewSettings();
        QTEST(slots.nonWorkingDays, "nonWorkingDays");
        QTEST(slots.timeFormat, "timeFormat");
        QTEST(slots.timeIntervalHeight, "slotHeight");
        // No row stores the keys behind these values, so the defaults must hold in each of them.
        QCOMPARE(slots.startHour, 6.0);
        QCOMPARE(slots.endHour, 22.0);
        QCOMPARE(slots.timeIntervalMinutes, 60);
        QCOMPARE(slots.dayFormat, QStringLiteral("EEE"));
        QCOMPARE(slots.dateFormat, QStringLiteral("d"));
        // Nothing was broken, so nothing was written back.
        QVERIFY(!m_storage->containsKey(TimetablePrefs::oldTableViewKey));
    }

    void firstStartShowsAgendaWithoutAddButton()
    {
        LessonTableLogic logic(m_clock);
        // Checked before the settings are read, to show that the true below comes from
        // initLessonTableSetting() and not from the constructor.
        QCOMPARE(logic.monthShowsAgenda(), false);
        logic.initLessonTableSetting();
        QCOMPARE(logic.monthShowsAgenda(), true);
        QCOMPARE(logic.showAddButton(), false);
        QCOMPARE(logic.dividerOpacity(), 1.0);
        // An ordinary start selects no date, unlike one that migrates an old view name.
        QVERIFY(!logic.calendarController()->selectedDate().isValid());
    }

    // Stores values that differ from the defaults, such as hours 8 to 20 instead of 6 to 22. The
    // opacity of 1.7 is above the range and comes out as 1.0.
    void readsTheOtherPreferences()
    {
        store(*m_storage, {{TimetablePrefs::startHour, 8}, {TimetablePrefs::endHour, 20}, {TimetablePrefs::timeInterval, 30}, {TimetablePrefs::monthViewStyle, 1},
                           {TimetablePrefs::showAddButton, true}, {TimetablePrefs::dividerOpacity, 1.7}});
        LessonTableLogic logic(m_clock);
        logic.initLessonTableSetting();
        QCOMPARE(logic.timeSlotViewSettings().startHour, 8.0);
        QCOMPARE(logic.timeSlotViewSettings().endHour, 20.0);
        QCOMPARE(logic.timeSlotViewSettings().timeIntervalMinutes, 30);
        QCOMPARE(logic.monthShowsAgenda(), false);
        QCOMPARE(logic.showAddButton(), true);
        QCOMPARE(logic.dividerOpacity(), 1.0);
    }

    // The old name "month" becomes the number 3 under the current key and the old key is removed,
    // so later starts go by the number. The migration also selects the clock's present moment.
    void migratesTheOldViewName()
    {
        store(*m_storage, {{TimetablePrefs::oldTableViewKey, QStringLiteral("month")}});
        LessonTableLogic logic(m_clock);
        logic.initLessonTableSetting();
        QCOMPARE(logic.currentView(), CalendarViewType::Month);
        QCOMPARE(logic.viewMenuPosition(), 3);
        // The fallback of -1 is no view number, so a key that was never written cannot pass.
        QCOMPARE(m_storage->getInt(TimetablePrefs::curTableViewKey, -1), 3);
        QVERIFY(!m_storage->containsKey(TimetablePrefs::oldTableViewKey));
        QCOMPARE(logic.calendarController()->selectedDate().toMSecsSinceEpoch(), now);
    }

    void brokenPreferenceResetsOnce_data()
    {
        QTest::addColumn<Prefs>("broken");
        // One bad part spoils the whole list: the result is a reset, not a list holding just the
        // 6.
        QTest::newRow("day off not a number") << Prefs{{TimetablePrefs::noWorkingDays, QStringLiteral("6,x")}};
        QTest::newRow("view number out of range") << Prefs{{TimetablePrefs::curTableViewKey, 12}};
        QTest::newRow("view number not a number") << Prefs{{TimetablePrefs::curTableViewKey, QStringLiteral("week")}};
        QTest::newRow("unknown old view name") << Prefs{{TimetablePrefs::oldTableViewKey, QStringLiteral("agenda")}};
    }
    // Runs initLessonTableSetting() twice on one logic, first over good values and then over
    // broken ones. The reset must replace the view and slot settings, both in memory and in
    // storage.
    void brokenPreferenceResetsOnce()
    {
        // Applied once, then the stored values break.
        store(*m_storage, {{TimetablePrefs::curTableViewKey, 3}, {TimetablePrefs::monthViewStyle, 1}, {TimetablePrefs::showAddButton, true},
                           {TimetablePrefs::dividerOpacity, 0.5}, {TimetablePrefs::startHour, 8}, {TimetablePrefs::hourStyle, 2}});
        LessonTableLogic logic(m_clock);
        logic.initLessonTableSetting();
        QCOMPARE(logic.currentView(), CalendarViewType::Month);
        // Takes away the 3 stored above, so a view number is present only if the row brings one.
        await(m_storage->remove(TimetablePrefs::curTableViewKey));
        QFETCH(Prefs, broken);
        store(*m_storage, broken);
        // These differ from the values applied first, so the checks below can tell kept from read
        // again: an opacity of 0.2 would mean the new value was taken.
        store(*m_storage, {{TimetablePrefs::showAddButton, false}, {TimetablePrefs::dividerOpacity, 0.2}, {TimetablePrefs::monthViewStyle, 0}});

        logic.initLessonTableSetting();
        QCOMPARE(logic.currentView(), CalendarViewType::Week);
        QCOMPARE(logic.calendarController()->view(), CalendarViewType::Week);
        QCOMPARE(logic.viewMenuPosition(), 1);
        TimeSlotViewSettings expected;
        expected.startHour = 6;
        expected.endHour = 22;
        expected.nonWorkingDays = {6, 7};
        expected.timeIntervalMinutes = 60;
        expected.timeIntervalHeight = -1;
        // The reset sets this format although hour style 2 is stored. That style is not
        // overwritten, so the next start below reads it and gets "HH:mm".
        expected.timeFormat = QStringLiteral("ah:mm");
        expected.dayFormat = QStringLiteral("EEE");
        QCOMPARE(logic.timeSlotViewSettings(), expected);
        // Month style, add button and opacity keep what they were.
        QCOMPARE(logic.monthShowsAgenda(), false);
        QCOMPARE(logic.showAddButton(), true);
        QCOMPARE(logic.dividerOpacity(), 0.5);

        QCOMPARE(m_storage->getString(TimetablePrefs::oldTableViewKey), QStringLiteral("week"));
        QCOMPARE(m_storage->getInt(TimetablePrefs::curTableViewKey, -1), 1);
        QCOMPARE(m_storage->getString(TimetablePrefs::noWorkingDays), QStringLiteral("6,7"));
        // Storage gets 40 while the height in memory is -1. The two agree because filling is
        // stored as true, which makes a reader ignore the stored height.
        QCOMPARE(m_storage->getDouble(TimetablePrefs::timeIntervalHeight, 0), 40.0);
        QCOMPARE(m_storage->getBool(TimetablePrefs::autoFillScreen, false), true);
        QCOMPARE(m_storage->getInt(TimetablePrefs::startHour, 0), 6);
        QCOMPARE(m_storage->getInt(TimetablePrefs::endHour, 0), 22);

        // The next start reads the repaired preferences instead of resetting again.
        store(*m_storage, {{TimetablePrefs::startHour, 9}});
        // Hour 9 is neither the default nor the reset value of 6, so seeing it proves that storage
        // was read and not reset again.
        LessonTableLogic next(m_clock);
        next.initLessonTableSetting();
        QCOMPARE(next.timeSlotViewSettings().startHour, 9.0);
        QCOMPARE(next.timeSlotViewSettings().timeFormat, QStringLiteral("HH:mm"));
    }

    void nonWorkingDaysReader()
    {
        QCOMPARE(TimetablePrefs::readNonWorkingDays(*m_storage).value(), QList<int>({6, 7}));
        store(*m_storage, {{TimetablePrefs::noWorkingDays, QString()}});
        QCOMPARE(TimetablePrefs::readNonWorkingDays(*m_storage).value(), QList<int>());
        QCOMPARE(TimetablePrefs::parseNonWorkingDays(QStringLiteral("1, 3")).value(), QList<int>({1, 3}));
        // The trailing comma leaves an empty last part, which fails the parse, while the space in
        // "1, 3" is accepted.
        QVERIFY(!TimetablePrefs::parseNonWorkingDays(QStringLiteral("6,")));
        QCOMPARE(TimetablePrefs::formatNonWorkingDays({}), QString());
        QCOMPARE(TimetablePrefs::formatNonWorkingDays({2, 5}), QStringLiteral("2,5"));
    }

    void switchingTheViewIsStored()
    {
        LessonTableLogic logic(m_clock);
        logic.initLessonTableSetting();
        // Attached after the settings are read, so the count covers the switch alone.
        QSignalSpy redraws(&logic, &LessonTableLogic::refreshRequested);
        logic.switchLessonTableView(CalendarViewType::Schedule);
        QCOMPARE(logic.currentView(), CalendarViewType::Schedule);
        QCOMPARE(logic.calendarController()->view(), CalendarViewType::Schedule);
        QCOMPARE(logic.viewMenuPosition(), 4);
        // Schedule is stored as 8 though its menu position is 4.
        QCOMPARE(m_storage->getInt(TimetablePrefs::curTableViewKey, -1), 8);
        QCOMPARE(redraws.size(), 1);
        QCOMPARE(redraws.at(0).at(0).toString(), LessonTableLogic::floatingActionButtonId);

        LessonTableLogic next(m_clock);
        next.initLessonTableSetting();
        QCOMPARE(next.currentView(), CalendarViewType::Schedule);
    }

    void dividerColourFollowsThemeAndOpacity()
    {
        store(*m_storage, {{TimetablePrefs::dividerOpacity, 0.4}});
        LessonTableLogic logic(m_clock);
        logic.initLessonTableSetting();
        AppTheme::apply(*qApp, false);
        QColor colour = logic.lessonTableDividerColor();
        QCOMPARE(colour.rgb(), QColor(0xC7, 0xCF, 0xD9).rgb());
        // An opacity of 0.4 gives 0.4 * 255 = 102. QColor::rgb() leaves the alpha out, so it is
        // checked separately.
        QCOMPARE(colour.alpha(), 102);
        // The settings are not read again after this, so the colour has to be worked out from the
        // current look at each call.
        AppTheme::apply(*qApp, true);
        colour = logic.lessonTableDividerColor();
        QCOMPARE(colour.rgb(), AppThemeColors::dark().border.rgb());
        QCOMPARE(colour.alpha(), 102);
    }

    // The month starts out expanded, so false changes nothing and sends no signal. The first true
    // sends one, and the repeated true leaves the count at 1.
    void collapsingTheMonthRedrawsOnChangeOnly()
    {
        LessonTableLogic logic(m_clock);
        QSignalSpy redraws(&logic, &LessonTableLogic::refreshRequested);
        logic.toggleMonthCalendarCollapse(false);
        QCOMPARE(redraws.size(), 0);
        logic.toggleMonthCalendarCollapse(true);
        QVERIFY(logic.isMonthCalendarCollapsed());
        logic.toggleMonthCalendarCollapse(true);
        QCOMPARE(redraws.size(), 1);
        QCOMPARE(redraws.at(0).at(0).toString(), LessonTableLogic::sfCalendarId);
    }
};

// The class has Q_OBJECT and lives in a .cpp file, so the moc output has to be included after it.
KESTROVA_TEST_MAIN(TestLessonTableSettings)
#include "tst_lesson_table_settings.moc"
