/*
 * Exercises LessonTableSettingLogic on its own, with no page: what it reads from preferences, what
 * its setters store, what it sends to the server and what it hands back. Each test builds a fresh
 * fixture and seeds its storage or its server data before the logic is built, since preferences
 * count from construction and server data from start(). A null result() means nothing changed;
 * otherwise it holds the map the timetable applies. Scripted replies are used up one per request,
 * so their number decides which attempt fails.
 */
#include "test_registry.h"
#include "table_setting_fixture.h"
#include "ui/lesson_table/lesson_table_setting_logic.h"

#include <QSignalSpy>
#include <QTest>

using TestEnv::await;

namespace {
// Waits until both first loads ended.
void settingLogicSettle(LessonTableSettingLogic &logic)
{
    // On a timeout QTRY_VERIFY records the failure and returns from this helper only; the calling
    // test goes on. A failed load counts as ended too, because only loading is ruled out.
    QTRY_VERIFY(logic.restTimesLoad() != LessonTableSettingLogic::Load::loading
                && logic.bookingSettingLoad() != LessonTableSettingLogic::Load::loading);
}
} // namespace

class TestTableSettingLogic : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsThePreferencesWithTheirDefaults()
    {
        TableSettingFixture f;
        // start() is not called, so these values come from preferences alone, and with nothing
        // stored they are the defaults.
        LessonTableSettingLogic fresh;
        QCOMPARE(fresh.startHourValue(), 6);
        QCOMPARE(fresh.endHourValue(), 22);
        QCOMPARE(fresh.timeIntervalMinute(), 60);
        QCOMPARE(fresh.hourStyle(), 1);
        QVERIFY(fresh.autoFillScreen());
        // The timetable's default: a tutor who never touched it sees no button and an off switch.
        QVERIFY(!fresh.showAddButton());
        // Weekdays count from Monday as 1, so 6 and 7 are the weekend.
        QCOMPARE(fresh.noWorkingDays(), (QList<int>{6, 7}));
        QCOMPARE(fresh.dayTimeSummary(), QStringLiteral("6时 至 22时"));

        // An empty text is a stored choice of no rest days. It must not fall back to 6 and 7 as a
        // missing key does.
        f.storeText(TimetablePrefs::noWorkingDays, QString());
        // Outside the range on purpose: 1.7 has to come back as 1.0, which the summary shows as
        // 100%.
        await(f.storage->setDouble(TimetablePrefs::dividerOpacity, 1.7));
        f.storeInt(TimetablePrefs::endHour, 24);
        LessonTableSettingLogic stored;
        QCOMPARE(stored.noWorkingDaysSummary(), QStringLiteral("无"));
        QCOMPARE(stored.dividerOpacity(), 1.0);
        QCOMPARE(stored.dividerOpacitySummary(), QStringLiteral("100%"));
        // Midnight that ends the day reads as hour 0.
        QCOMPARE(stored.dayTimeSummary(), QStringLiteral("6时 至 0时"));
        stored.applyDividerOpacity(stored.dividerOpacity());
        const auto slots = stored.settingsMap().value(QStringLiteral("timeSlotViewSettings")).value<TimeSlotViewSettings>();
        QCOMPARE(slots.nonWorkingDays, QList<int>{});
        // Only the summary turns 24 into 0. The map keeps 24, or a day from 6 would end before it
        // began.
        QCOMPARE(slots.endHour, 24.0);
    }

    void openingWithAServerDayChangesNothing()
    {
        TableSettingFixture f;
        // 480 to 1260 minutes is 8:00 to 21:00, unlike the page's 6 to 22 at both ends, so a
        // server day leaking into the hours would show.
        f.lessons->bookingSetting() = TableSettingFixture::booking(QStringLiteral("b1"), 1, 0, 480, 1260);
        LessonTableSettingLogic logic;
        logic.start();
        settingLogicSettle(logic);
        QCOMPARE(logic.startHourValue(), 6);
        QCOMPARE(logic.endHourValue(), 22);
        // The key is checked, not the value: a default of 6 written to storage would read just
        // like no entry at all.
        QVERIFY(!f.storage->containsKey(TimetablePrefs::startHour));
        QVERIFY(!f.storage->containsKey(TimetablePrefs::endHour));
        QVERIFY(logic.result().isNull());
        // The current option of a radio dialog is no change either.
        logic.setTableInterval(60);
        logic.setMonthViewMode(0);
        QVERIFY(logic.result().isNull());
        QVERIFY(!f.storage->containsKey(TimetablePrefs::timeInterval));
    }

    void buildsTheMapTheTimetableApplies()
    {
        TableSettingFixture f;
        await(f.storage->setDouble(TimetablePrefs::timeIntervalHeight, 55));
        LessonTableSettingLogic logic;
        logic.applyDayHours(7, 24);
        // Auto-fill and the height are kept apart. With auto-fill on, the map carries -1 as the
        // height, while 72 still replaces the seeded 55 in storage.
        logic.applyCellHeight(true, 72);
        // Style 0 becomes the format ah:mm in the map; the default style is 1.
        logic.setTableHour(0);
        logic.setShowAddButton(true);
        logic.applyDividerOpacity(0.35);
        const QVariantMap map = logic.result().toMap();
        // All four entries go out once anything changed. The month view style was not touched and
        // is still there as 0.
        QCOMPARE(map.size(), 4);
        const auto slots = map.value(QStringLiteral("timeSlotViewSettings")).value<TimeSlotViewSettings>();
        QCOMPARE(slots.startHour, 7.0);
        QCOMPARE(slots.endHour, 24.0);
        QCOMPARE(slots.timeIntervalHeight, -1.0);
        QCOMPARE(slots.timeFormat, QStringLiteral("ah:mm"));
        QCOMPARE(slots.timeIntervalMinutes, 60);
        QCOMPARE(map.value(QStringLiteral("showAddButton")).toBool(), true);
        QCOMPARE(map.value(QStringLiteral("lessonTableDividerOpacity")).toDouble(), 0.35);
        QCOMPARE(map.value(QStringLiteral("lessonTableMonthViewStyle")).toInt(), 0);
        // Written at once: the timetable's next start reads them.
        QCOMPARE(f.storage->getInt(TimetablePrefs::endHour), 24);
        // No event loop turns between the setters and these reads, so the setters must have
        // written before they returned.
        QCOMPARE(f.storage->getDouble(TimetablePrefs::timeIntervalHeight, 0), 72.0);
        QVERIFY(f.storage->getBool(TimetablePrefs::autoFillScreen));
        QVERIFY(f.storage->getBool(TimetablePrefs::showAddButton));
        QCOMPARE(logic.dividerOpacitySummary(), QStringLiteral("35%"));
    }

    void restDaysKeepTheOrderTheSummaryLeft()
    {
        TableSettingFixture f;
        f.storeText(TimetablePrefs::noWorkingDays, QStringLiteral("6,1"));
        LessonTableSettingLogic logic;
        // The stored 6,1 is shown Monday first. The list read back and extended by 7 is then
        // stored as 1,6,7, so the sorted order replaces the stored one.
        QCOMPARE(logic.noWorkingDaysSummary(), QStringLiteral("周一, 周六"));
        logic.applyRestDays(logic.noWorkingDays() + QList<int>{7});
        QCOMPARE(f.storage->getString(TimetablePrefs::noWorkingDays), QStringLiteral("1,6,7"));
        // Clearing the days must leave the key with an empty text. Without the key the next logic
        // would read the default weekend again.
        logic.applyRestDays({});
        QCOMPARE(f.storage->getString(TimetablePrefs::noWorkingDays), QString());
        QVERIFY(f.storage->containsKey(TimetablePrefs::noWorkingDays));
    }

    void summarisesTheRestTimesTheServerGave()
    {
        TableSettingFixture f;
        // The later weekday comes first in the list on purpose. The summary names Monday, day 1,
        // whose 1080 to 1140 minutes are 18:00 to 19:00, and the 2 after it counts both entries,
        // the named one included.
        f.lessons->restTimes() << TableSettingFixture::restTime(QStringLiteral("r1"), 3, 540, 600)
                               << TableSettingFixture::restTime(QStringLiteral("r2"), 1, 1080, 1140);
        LessonTableSettingLogic logic;
        // Before start() the state already reads as loading, so an unread list is not mistaken for
        // an empty one.
        QCOMPARE(logic.restTimeSummary(), QStringLiteral("加载中..."));
        logic.start();
        settingLogicSettle(logic);
        QCOMPARE(logic.restTimeSummary(), QStringLiteral("周一 18:00-19:00 等2段"));
    }

    void aFailedRestLoadIsNeverShownAsNoRestTimes()
    {
        TableSettingFixture f;
        f.lessons->restTimes() << TableSettingFixture::restTime(QStringLiteral("r1"), 3, 720, 780);
        // Two failures: the first is used up by start(), the second by the first
        // ensureRestTimes(). The third request finds no script left and reads the seeded list,
        // which makes the three requests counted at the end.
        f.service->script(RestTimeService::listPath, TableSettingFixture::failure());
        f.service->script(RestTimeService::listPath, TableSettingFixture::failure());
        LessonTableSettingLogic logic;
        logic.start();
        settingLogicSettle(logic);
        QCOMPARE(logic.restTimeSummary(), QStringLiteral("加载失败，请重试"));
        // A retry that fails again still knows nothing; the next one reads the list.
        QVERIFY(!await(logic.ensureRestTimes()));
        QVERIFY(await(logic.ensureRestTimes()));
        // 720 and 780 minutes are 12:00 and 13:00. A single entry is shown without a count.
        QCOMPARE(logic.restTimeSummary(), QStringLiteral("周三 12:00-13:00"));
        QCOMPARE(f.service->countOf(RestTimeService::listPath), 3);
    }

    void aTapWhileLoadingWaitsForThatLoad()
    {
        TableSettingFixture f;
        f.lessons->bookingSetting() = TableSettingFixture::booking(QStringLiteral("b1"), 0, 45, 0, 1440);
        // The held reply keeps the first load in flight, so the call below falls in the middle of
        // it.
        f.service->script(BookingSettingService::detailPath,
                          TestService::Reply{.body = R"({"code":0,"msg":"ok","data":{"id":"b1","bookingEnabled":0,"bookingMinAdvanceMinutes":45,"scheduleStartMinute":0,"scheduleEndMinute":1440}})",
                                             .hold = true});
        LessonTableSettingLogic logic;
        logic.start();
        // Waits until the request has reached the service; releasing earlier would find nothing to
        // release.
        QTRY_COMPARE(f.service->heldCount(BookingSettingService::detailPath), 1);
        // The task is kept and awaited only after the release. Awaiting it here would wait for a
        // reply that nothing lets go.
        QCoro::Task<bool> ensured = logic.ensureBookingSetting();
        f.service->releaseHeld();
        QVERIFY(await(std::move(ensured)));
        // A count of 1 shows that the second caller joined the running load and sent no request of
        // its own.
        QCOMPARE(f.service->countOf(BookingSettingService::detailPath), 1);
        QCOMPARE(logic.bookingSettingSummary(), QStringLiteral("已关闭学生预约"));
    }

    void savesEveryRestTimeAndShowsWhatTheServerKept()
    {
        TableSettingFixture f;
        f.lessons->restTimes() << TableSettingFixture::restTime(QStringLiteral("r1"), 3, 540, 600);
        LessonTableSettingLogic logic;
        logic.start();
        settingLogicSettle(logic);
        QList<TeacherRestTimeEntity> list = logic.restTimeRules();
        // No id marks a rest time the server has not seen. It is sent without the id key, while r1
        // keeps its own, and the list held after the save has an id for both.
        list << TeacherRestTimeEntity{.id = std::nullopt, .weekday = 1, .startMinute = 1080, .endMinute = 1140};
        QVERIFY(await(logic.saveRestTimes(list)));
        const QJsonArray sent = f.service->lastBody(RestTimeService::saveAllPath).value(u"items").toArray();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).toObject().value(u"id").toString(), QStringLiteral("r1"));
        QVERIFY(!sent.at(1).toObject().contains(u"id"));
        QCOMPARE(logic.restTimeRules().size(), 2);
        QVERIFY(logic.restTimeRules().at(1).id.has_value());
        QCOMPARE(logic.restTimeSummary(), QStringLiteral("周一 18:00-19:00 等2段"));
        QVERIFY(!logic.result().isNull());
        QCOMPARE(f.toasts(), QStringList{QStringLiteral("休息时间已保存")});

        // A failure keeps what the page had.
        LessonTableSettingLogic again;
        again.start();
        settingLogicSettle(again);
        f.service->script(RestTimeService::saveAllPath, TableSettingFixture::failure());
        // The empty list asks to delete everything. After the failure the two rules must remain
        // both in the logic and on the server.
        QVERIFY(!await(again.saveRestTimes({})));
        QCOMPARE(again.restTimeRules().size(), 2);
        QVERIFY(again.result().isNull());
        QCOMPARE(f.toasts().last(), QStringLiteral("休息时间保存失败，请稍后重试"));
        QCOMPARE(f.lessons->restTimes().size(), 2);
    }

    void savesTheBookingRulesWithThePageDay()
    {
        TableSettingFixture f;
        f.lessons->bookingSetting() = TableSettingFixture::booking(QStringLiteral("b1"), 1, 45, 0, 1440);
        LessonTableSettingLogic logic;
        logic.start();
        settingLogicSettle(logic);
        QCOMPARE(logic.bookingSettingSummary(), QStringLiteral("至少提前 45分钟"));
        QVERIFY(await(logic.saveBookingSetting(true, 45)));
        QJsonObject sent = f.service->lastBody(BookingSettingService::savePath);
        QCOMPARE(sent.value(u"id").toString(), QStringLiteral("b1"));
        QCOMPARE(sent.value(u"bookingMinAdvanceMinutes").toInt(), 45);
        // 6 * 60 = 360 and 22 * 60 = 1320: a save of the rules carries the page's hours, not the 0
        // and 1440 the server held.
        QCOMPARE(sent.value(u"scheduleStartMinute").toInt(), 360);
        QCOMPARE(sent.value(u"scheduleEndMinute").toInt(), 1320);
        QCOMPARE(f.toasts().last(), QStringLiteral("预约规则已保存"));

        f.service->script(BookingSettingService::savePath, TableSettingFixture::failure());
        QVERIFY(!await(logic.saveBookingSetting(false, 0)));
        // The refused change to closed must not stay behind in memory.
        QCOMPARE(logic.bookingSetting().bookingEnabled, 1);
        QCOMPARE(f.toasts().last(), QStringLiteral("预约规则保存失败，请稍后重试"));
    }

    void applyingDayHoursSavesThemWithTheStoredRules()
    {
        TableSettingFixture f;
        f.lessons->bookingSetting() = TableSettingFixture::booking(QStringLiteral("b1"), 0, 120, 0, 1440);
        LessonTableSettingLogic logic;
        logic.start();
        // There is no settle before this call, so the rules may still be on their way. The body
        // below carries b1, 0 and 120, which means setDayTime() has to have them before it saves.
        QVERIFY(await(logic.setDayTime(0, 24)));
        const QJsonObject sent = f.service->lastBody(BookingSettingService::savePath);
        QCOMPARE(sent.value(u"id").toString(), QStringLiteral("b1"));
        QCOMPARE(sent.value(u"bookingEnabled").toInt(), 0);
        QCOMPARE(sent.value(u"bookingMinAdvanceMinutes").toInt(), 120);
        QCOMPARE(sent.value(u"scheduleStartMinute").toInt(), 0);
        QCOMPARE(sent.value(u"scheduleEndMinute").toInt(), 1440);
        QCOMPARE(f.storage->getInt(TimetablePrefs::startHour), 0);
        QCOMPARE(f.storage->getInt(TimetablePrefs::endHour), 24);
        QVERIFY(!logic.result().isNull());
    }

    // Hours with no time between them are kept an hour apart.
    void equalDayHoursAreSentAnHourApart_data()
    {
        // QtTest pairs this with the test of the same name without _data and runs that test once
        // per row.
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        // The start stays and the end moves: 9 and 9 are sent as 540 and 600 minutes. The last row
        // ends at 24, which is 1440.
        QTest::newRow("09:00") << 9 << 9 << 10;
        QTest::newRow("00:00") << 0 << 0 << 1;
        QTest::newRow("23:00") << 23 << 23 << 24;
    }
    void equalDayHoursAreSentAnHourApart()
    {
        QFETCH(int, hour);
        QFETCH(int, start);
        QFETCH(int, end);
        TableSettingFixture f;
        f.lessons->bookingSetting() = TableSettingFixture::booking(QStringLiteral("b1"), 0, 120, 480, 1260);
        {
            // The block ends the logic before the body is read, so the check rests on the request
            // alone.
            LessonTableSettingLogic logic;
            logic.start();
            QVERIFY(await(logic.setDayTime(hour, hour)));
        }
        const QJsonObject sent = f.service->lastBody(BookingSettingService::savePath);
        QCOMPARE(sent.value(u"scheduleStartMinute").toInt(), start * 60);
        QCOMPARE(sent.value(u"scheduleEndMinute").toInt(), end * 60);
    }

    void dayHoursStayLocalWhenTheRulesCannotBeRead()
    {
        TableSettingFixture f;
        f.lessons->bookingSetting() = TableSettingFixture::booking(QStringLiteral("b1"), 0, 120, 0, 1440);
        // One failure for start() and one for the new attempt setDayTime() makes, so the rules
        // stay unknown throughout the first save.
        f.service->script(BookingSettingService::detailPath, TableSettingFixture::failure());
        f.service->script(BookingSettingService::detailPath, TableSettingFixture::failure());
        LessonTableSettingLogic logic;
        logic.start();
        settingLogicSettle(logic);
        QCOMPARE(logic.bookingSettingSummary(), QStringLiteral("加载失败，请重试"));
        QVERIFY(!await(logic.setDayTime(9, 18)));
        // Never the defaults over the tutor's closed bookings.
        QCOMPARE(f.service->countOf(BookingSettingService::savePath), 0);
        // The hours are stored although the call returned false: false speaks of the server, not
        // of this device.
        QCOMPARE(f.storage->getInt(TimetablePrefs::startHour), 9);
        QCOMPARE(f.storage->getInt(TimetablePrefs::endHour), 18);
        QCOMPARE(f.toasts(), QStringList{QStringLiteral("课表时间已在本机应用，服务端保存失败，请稍后重试")});

        // The server down while saving: the same message, the hours kept.
        QVERIFY(await(logic.ensureBookingSetting()));
        f.service->script(BookingSettingService::savePath, TableSettingFixture::failure());
        QVERIFY(!await(logic.setDayTime(10, 20)));
        QCOMPARE(logic.startHourValue(), 10);
        QCOMPARE(f.storage->getInt(TimetablePrefs::endHour), 20);
        QCOMPARE(f.toasts().size(), 2);
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestTableSettingLogic)
#include "tst_table_setting_logic.moc"
