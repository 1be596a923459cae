// Schedules, rest times and booking settings: their hand-written readers and labels.
#include "test_registry.h"
#include "core/bean/schedule/schedule_entity.h"
#include "core/bean/schedule/teacher_booking_setting_entity.h"
#include "core/bean/schedule/teacher_rest_time_entity.h"
#include "core/json/json_convert_error.h"

#include <QJsonDocument>
#include <QTest>

namespace {
// Checks the readers, writers and labels of ScheduleEntity, TeacherRestTimeEntity and
// TeacherBookingSettingEntity directly, with no service or client in between. JSON literals pass
// through scheduleRecordsObject into fromJson, and the slots then compare fields, label texts or
// the object that toJson gives back. The readers accept numbers and flags in several spellings,
// and many bad values fall back to a default, but a bad sortOrder throws JsonConvertError. Slots
// ending in _data feed their rows to the slot of the same name.
QJsonObject scheduleRecordsObject(const QByteArray &text)
{
    // Text that does not parse gives an empty object, so a typing slip in a row looks like a map
    // with no keys.
    return QJsonDocument::fromJson(text).object();
}
} // namespace

class TestScheduleRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void schedules_data()
    {
        QTest::addColumn<QByteArray>("map");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isDefault");
        QTest::addColumn<int>("sortOrder");
        // -1 can stand for no colour because a colour of 32 unsigned bits is never negative in a
        // qint64.
        QTest::addColumn<qint64>("argb"); // -1: no colour
        QTest::newRow("number id, null name, flag default")
            << QByteArray(R"({"id":7,"name":null,"isDefault":true})") << QStringLiteral("7")
            << QString() << true << 0 << qint64(-1);
        QTest::newRow("default as text") << QByteArray(R"({"isDefault":"1","sortOrder":3})")
                                         << QString() << QString() << true << 3 << qint64(-1);
        QTest::newRow("default as number")
            << QByteArray(R"({"isDefault":1,"name":"周末"})") << QString() << QStringLiteral("周末")
            << true << 0 << qint64(-1);
        // The text "true" does not make a schedule the default, though the flag true and 1 as a
        // number or text do; sortOrder takes "12" as 12.
        QTest::newRow("other default values")
            << QByteArray(R"({"isDefault":"true","sortOrder":"12"})") << QString() << QString()
            << false << 12 << qint64(-1);
        QTest::newRow("colour as decimal text")
            << QByteArray(R"({"color":"4280640491"})") << QString() << QString() << false << 0
            << qint64(0xFF2563EB);
        QTest::newRow("colour as number") << QByteArray(R"({"color":4280640491})") << QString()
                                          << QString() << false << 0 << qint64(0xFF2563EB);
        // Hex text is no decimal number and leaves the colour empty without an error; in a lesson
        // an unreadable colour rejects the record.
        QTest::newRow("colour as hex text")
            << QByteArray("{\"color\":\"#2563EB\",\"createDate\":\"x\"}") << QString() << QString()
            << false << 0 << qint64(-1);
    }
    void schedules()
    {
        QFETCH(QByteArray, map);
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(bool, isDefault);
        QFETCH(int, sortOrder);
        QFETCH(qint64, argb);
        const ScheduleEntity schedule = ScheduleEntity::fromJson(scheduleRecordsObject(map));
        QCOMPARE(schedule.id.value_or(QString()), id);
        QCOMPARE(schedule.name, name);
        QCOMPARE(schedule.isDefault, isDefault);
        QCOMPARE(schedule.sortOrder, sortOrder);
        QCOMPARE(schedule.color.has_value(), argb != -1);
        if (schedule.color)
            QCOMPARE(qint64(schedule.color->rgba()), argb);
    }

    void scheduleSortOrderMustBeAnInteger_data()
    {
        QTest::addColumn<QByteArray>("map");
        // Here there is no fallback: 1.5 is not rounded, and true is not taken as 1.
        QTest::newRow("decimal") << QByteArray(R"({"sortOrder":1.5})");
        QTest::newRow("word") << QByteArray(R"({"sortOrder":"first"})");
        QTest::newRow("flag") << QByteArray(R"({"sortOrder":true})");
    }
    void scheduleSortOrderMustBeAnInteger()
    {
        QFETCH(QByteArray, map);
        QVERIFY_THROWS_EXCEPTION(JsonConvertError, ScheduleEntity::fromJson(scheduleRecordsObject(map)));
    }

    void scheduleWritten()
    {
        const ScheduleEntity schedule = ScheduleEntity::fromJson(scheduleRecordsObject(
            R"({"id":"7","userId":9,"name":"默认","color":"4280640491","isDefault":"1","sortOrder":2})"));
        // Reading accepts mixed spellings, writing settles on one: ids as text, colour as a number
        // and isDefault as 1.
        const QJsonObject expected = scheduleRecordsObject(
            R"({"id":"7","userId":"9","name":"默认","color":4280640491,"isDefault":1,"sortOrder":2})");
        QCOMPARE(schedule.toJson(), expected);
        // Absent id, user and colour are written as null and keep their keys.
        const ScheduleEntity local { .name = QStringLiteral("默认课程表"), .isDefault = true };
        QCOMPARE(local.toJson(),
            scheduleRecordsObject(
                R"({"id":null,"userId":null,"name":"默认课程表","color":null,"isDefault":1,"sortOrder":0})"));
    }

    void restTimes_data()
    {
        QTest::addColumn<QByteArray>("map");
        QTest::addColumn<int>("weekday");
        QTest::addColumn<QString>("weekdayLabel");
        QTest::addColumn<QString>("timeLabel");
        // A missing end is taken as one hour after the start: 720 + 60 = 780, shown as 13:00.
        QTest::newRow("text weekday, decimal start, no end")
            << QByteArray(R"({"weekday":"3","startMinute":720.0})") << 3 << QStringLiteral("周三")
            << QStringLiteral("12:00-13:00");
        // The assumed end stops at the end of the day: 1410 + 60 would be 1470 and is cut to 1440,
        // shown as 24:00.
        QTest::newRow("late start, no end")
            << QByteArray(R"({"weekday":7,"startMinute":1410})") << 7 << QStringLiteral("周日")
            << QStringLiteral("23:30-24:00");
        // Unreadable values fall back to weekday 1 and start 0, and the end again to start + 60.
        QTest::newRow("all unreadable")
            << QByteArray(R"({"weekday":"Mon","startMinute":"noon","endMinute":"x"})") << 1
            << QStringLiteral("周一") << QStringLiteral("00:00-01:00");
        QTest::newRow("full day") << QByteArray(
            R"({"id":5,"weekday":5,"startMinute":"90","endMinute":1440})")
                                  << 5 << QStringLiteral("周五") << QStringLiteral("01:30-24:00");
        // A weekday outside the week is kept as it is; its label is empty.
        QTest::newRow("weekday out of range")
            << QByteArray(R"({"weekday":8,"startMinute":0,"endMinute":5})") << 8 << QString()
            << QStringLiteral("00:00-00:05");
    }
    void restTimes()
    {
        QFETCH(QByteArray, map);
        QFETCH(int, weekday);
        QFETCH(QString, weekdayLabel);
        QFETCH(QString, timeLabel);
        const TeacherRestTimeEntity rest = TeacherRestTimeEntity::fromJson(scheduleRecordsObject(map));
        QCOMPARE(rest.weekday, weekday);
        QCOMPARE(rest.weekdayLabel(), weekdayLabel);
        QCOMPARE(rest.timeLabel(), timeLabel);
    }

    void restTimeWritten()
    {
        TeacherRestTimeEntity rest { .weekday = 2, .startMinute = 600, .endMinute = 660 };
        // Without an id the key is left out altogether, where a schedule writes null.
        QCOMPARE(rest.toJson(), scheduleRecordsObject(R"({"weekday":2,"startMinute":600,"endMinute":660})"));
        rest.id = QStringLiteral("5");
        QCOMPARE(rest.toJson().value(u"id"), QStringLiteral("5"));
        QCOMPARE(TeacherRestTimeEntity::fromJson(rest.toJson()).id, QStringLiteral("5"));
    }

    void bookingSettings()
    {
        const auto bare
            = TeacherBookingSettingEntity::fromJson(scheduleRecordsObject(R"({"bookingEnabled":"no"})"));
        QVERIFY(!bare.id);
        // "no" is not understood as 0; it falls back to 1, while the text "0" further down is read
        // as 0.
        QCOMPARE(bare.bookingEnabled, 1);
        QCOMPARE(bare.bookingMinAdvanceMinutes, 0);
        QCOMPARE(bare.scheduleStartMinute, 0);
        QCOMPARE(bare.scheduleEndMinute, 1440);
        QCOMPARE(bare.toJson().size(), 4);

        // 120.7 loses its fraction and becomes 120, whereas a schedule's sortOrder refuses a
        // decimal.
        const auto read = TeacherBookingSettingEntity::fromJson(scheduleRecordsObject(
            R"({"id":3,"bookingEnabled":"0","bookingMinAdvanceMinutes":120.7,"scheduleStartMinute":"480",
                "scheduleEndMinute":1200})"));
        QCOMPARE(
            read.toJson(), scheduleRecordsObject(R"({"id":"3","bookingEnabled":0,"bookingMinAdvanceMinutes":120,
                            "scheduleStartMinute":480,"scheduleEndMinute":1200})"));
    }

    void minAdvanceLabels_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("label");
        QTest::newRow("0") << 0 << QStringLiteral("不限制");
        QTest::newRow("-5") << -5 << QStringLiteral("不限制");
        // 90 is no whole number of hours, so it stays in minutes; 120 / 60 gives 2 hours.
        QTest::newRow("90") << 90 << QStringLiteral("90分钟");
        QTest::newRow("120") << 120 << QStringLiteral("2小时");
        // 1440 is also 24 whole hours, so days must take precedence over hours to give this text.
        QTest::newRow("1440") << 1440 << QStringLiteral("1 天");
        QTest::newRow("2880") << 2880 << QStringLiteral("2 天");
    }
    void minAdvanceLabels()
    {
        QFETCH(int, minutes);
        QFETCH(QString, label);
        QCOMPARE(
            TeacherBookingSettingEntity { .bookingMinAdvanceMinutes = minutes }.minAdvanceLabel(),
            label);
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestScheduleRecords)
#include "tst_schedule_records.moc"
