// The schedule, rest-time and booking-setting services over the loopback service, and the
// names schedules are shown with.
#include "test_registry.h"
#include "../http/console_capture.h"
#include "../session/session_fixture.h"
#include "core/bean/schedule/schedule_entity.h"
#include "core/l10n/app_localizations.h"
#include "core/service/booking_setting_service.h"
#include "core/service/rest_time_service.h"
#include "core/service/schedule_service.h"
#include "core/util/schedule_name_formatter.h"
#include "lesson_cache_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>

using TestEnv::await;

namespace {
// Keeps the order of the list, so comparing the result checks the order of the schedules too.
QStringList namesOf(const QList<ScheduleEntity> &schedules)
{
    QStringList names;
    for (const ScheduleEntity &schedule : schedules)
        names << schedule.name;
    return names;
}
} // namespace

class TestTimetableServices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so every row starts with a
    // fixture of its own.
    void init() { f = std::make_unique<LessonCacheFixture>(); }
    // Frees the fixture before the next init(). Assigning in init() alone would build the new
    // fixture while the old one still existed.
    void cleanup() { f.reset(); }

    void schedulesAreListedCreatedRenamedAndDeleted()
    {
        const auto created = await(schedules.createSchedule(QStringLiteral("周末班"), 0xFF10B981));
        QVERIFY(created && created->id);
        // QColor built from a QRgb ignores the alpha byte and is opaque, so this compares red 16,
        // green 185 and blue 129 at full alpha.
        QCOMPARE(created->color, QColor(0xFF10B981));
        // The whole body is compared, so an extra field would fail here. The colour goes out as
        // the number 4279286145, which is above the range of int, hence qint64.
        QCOMPARE(f->service->requestsTo(ScheduleService::createPath).first().json().toObject(),
                 (QJsonObject{{QStringLiteral("name"), QStringLiteral("周末班")},
                              {QStringLiteral("color"), qint64(0xFF10B981)}}));
        QVERIFY(await(schedules.updateSchedule(*created->id, QStringLiteral("周末提高班"))));
        // Read back through a new list request, which shows that the rename was stored and that
        // the default schedule comes first.
        const QList<ScheduleEntity> listed = await(schedules.getScheduleList());
        QCOMPARE(namesOf(listed), (QStringList{FakeLessonApi::defaultScheduleName, QStringLiteral("周末提高班")}));
        QVERIFY(listed.first().isDefault);
        QVERIFY(await(schedules.deleteSchedule(*created->id)));
        QCOMPARE(await(schedules.getScheduleList()).size(), 1);
    }

    void createPassesTheLimitOn()
    {
        // Starts at 1 because the default schedule already takes one place: with a limit of 5,
        // four more are added. They go straight into the fake, so the create below is the only one
        // made through the service.
        for (int i = 1; i < FakeLessonApi::scheduleLimit; ++i)
            f->api->addSchedule(QStringLiteral("课表%1").arg(i));
        // Unlike list, rename and delete, a failed create raises its error to the caller.
        const auto refused = raisedBy(schedules.createSchedule(QStringLiteral("再一个"), 0xFF3B82F6));
        QVERIFY(refused);
        QCOMPARE(refused->code(), 4102);
    }

    // The path picks which service call a row makes, and the reply is the raw body it gets back.
    void listRenameAndDeleteFailuresArePrintedNotRaised_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("reply"); // empty: signed out
        // The reply is sent with HTTP status 200, so the failure shows only in the code inside the
        // body.
        QTest::newRow("list, server error") << ScheduleService::listPath << QByteArray(R"({"code":500,"msg":"忙"})");
        // Code 0 reports success, but sortOrder is text. One item that can't be read makes the
        // whole list come back empty.
        QTest::newRow("list, unreadable item") << ScheduleService::listPath
                                               << QByteArray(R"({"code":0,"data":[{"id":"1","sortOrder":"x"}]})");
        QTest::newRow("list, signed out") << ScheduleService::listPath << QByteArray();
        QTest::newRow("rename") << ScheduleService::updatePath << QByteArray(R"({"code":500,"msg":"忙"})");
        QTest::newRow("delete") << ScheduleService::deletePath << QByteArray(R"({"code":500,"msg":"忙"})");
    }
    void listRenameAndDeleteFailuresArePrintedNotRaised()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, reply);
        // With no token there is nothing to script; only the signed-out list row takes this
        // branch.
        if (reply.isEmpty())
            f->setToken(QString());
        else
            f->service->script(path, TestService::raw(200, reply, "application/json"));
        // Has to exist before the service call, or the line printed during it would be missed.
        ConsoleCapture console;
        QString operation;
        if (path == ScheduleService::listPath) {
            QVERIFY(await(schedules.getScheduleList()).isEmpty());
            operation = QStringLiteral("getScheduleList");
        } else if (path == ScheduleService::updatePath) {
            // Uses the id of a schedule that exists, so an unknown id is not what makes the call
            // fail.
            QVERIFY(!await(schedules.updateSchedule(f->api->defaultScheduleId(), QStringLiteral("新名"))));
            operation = QStringLiteral("updateSchedule");
        } else {
            QVERIFY(!await(schedules.deleteSchedule(f->api->defaultScheduleId())));
            operation = QStringLiteral("deleteSchedule");
        }
        QVERIFY(console.any(operation + QStringLiteral(" error: ")));
    }

    void restTimesSkipItemsThatAreNotMaps()
    {
        // One object, one string and one number: only the object becomes an entity, and the other
        // two are dropped without failing the list.
        f->service->script(RestTimeService::listPath, TestService::envelope(QJsonArray{
            QJsonObject{{QStringLiteral("id"), QStringLiteral("r1")}, {QStringLiteral("weekday"), 3},
                        {QStringLiteral("startMinute"), 720}, {QStringLiteral("endMinute"), 780}},
            QStringLiteral("12:00-13:00"), 5}));
        const QList<TeacherRestTimeEntity> listed = await(restTimes.getRestTimes());
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().weekday, 3);
        // Minutes are counted from midnight: 720 / 60 is 12:00 and 780 / 60 is 13:00.
        QCOMPARE(listed.first().timeLabel(), QStringLiteral("12:00-13:00"));

        // Null in place of the array gives an empty list, not an error.
        f->service->script(RestTimeService::listPath, TestService::envelope(QJsonValue()));
        QVERIFY(await(restTimes.getRestTimes()).isEmpty());
    }

    void savingRestTimesReplacesThemAll()
    {
        // One entry already has an id and the other has none, so a single save covers both an
        // existing and a new rest time.
        TeacherRestTimeEntity kept;
        kept.id = QStringLiteral("rest-old");
        kept.weekday = 1;
        TeacherRestTimeEntity added;
        added.weekday = 3;
        added.startMinute = 720;
        added.endMinute = 780;
        const QList<TeacherRestTimeEntity> saved = await(restTimes.saveRestTimes({kept, added}));
        const QJsonArray items =
            f->service->requestsTo(RestTimeService::saveAllPath).first().json().toObject().value(u"items").toArray();
        QCOMPARE(items.at(0).toObject().value(u"id").toString(), QStringLiteral("rest-old"));
        // The key must be left out altogether; contains() would also be true for an id sent as
        // null.
        QVERIFY(!items.at(1).toObject().contains(u"id"));
        QCOMPARE(saved.size(), 2);
        // The id was not in the request, so the returned list has to come from the reply and not
        // from the argument.
        QVERIFY(saved.at(1).id);
        QCOMPARE(await(restTimes.getRestTimes()).size(), 2);
    }

    void restTimeAndBookingFailuresReachTheCaller()
    {
        // Signed out, both calls raise 10020, whereas getScheduleList() prints its error and
        // returns an empty list.
        f->setToken(QString());
        QCOMPARE(raisedBy(restTimes.getRestTimes())->code(), 10020);
        QCOMPARE(raisedBy(booking.getSetting())->code(), 10020);
    }

    void bookingSettingDefaultsAndSaves()
    {
        const TeacherBookingSettingEntity none = await(booking.getSetting());
        // A missing id tells the defaults apart from a saved setting, which has one.
        QVERIFY(!none.id);
        // The bool becomes 1 in the list, so all four defaults fit in one comparison. Minutes 0 to
        // 1440 span the whole day, 24 * 60.
        QCOMPARE((QList<int>{none.bookingEnabled, none.bookingMinAdvanceMinutes, none.scheduleStartMinute,
                             none.scheduleEndMinute}),
                 (QList<int>{1, 0, 0, 1440}));

        TeacherBookingSettingEntity setting;
        setting.bookingMinAdvanceMinutes = 120;
        setting.scheduleStartMinute = 480;
        const TeacherBookingSettingEntity saved = await(booking.saveSetting(setting));
        QVERIFY(saved.id);
        QCOMPARE(await(booking.getSetting()).bookingMinAdvanceMinutes, 120);

        // Answered without a setting, the one sent is kept.
        f->service->script(BookingSettingService::savePath, TestService::envelope(QJsonValue()));
        // Changed after the first save, so 1200 can come only from the setting passed in, not from
        // the one stored earlier.
        setting.scheduleEndMinute = 1200;
        QCOMPARE(await(booking.saveSetting(setting)).scheduleEndMinute, 1200);
    }

    void scheduleNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isDefault");
        QTest::addColumn<QString>("key"); // the text shown: a key, or the name itself
        // The flag is false here and in the next row, so the trimmed name alone is enough to
        // select the default text.
        QTest::newRow("server default, spaced") << QStringLiteral("  默认课表 ") << false << QStringLiteral("scheduleDefaultName");
        QTest::newRow("traditional default") << QStringLiteral("預設課程表") << false << QStringLiteral("scheduleDefaultName");
        // With no name to go by, the flag decides: an empty default schedule gets the default
        // text, while the blank one below, not the default, gets the untitled text.
        QTest::newRow("empty, default") << QString() << true << QStringLiteral("scheduleDefaultName");
        QTest::newRow("blank, other") << QStringLiteral("   ") << false << QStringLiteral("scheduleUntitled");
        QTest::newRow("new schedule") << QStringLiteral("新建課表") << false << QStringLiteral("scheduleCreateTitle");
        // A name the user chose wins over the flag and is only trimmed.
        QTest::newRow("own name of the default") << QStringLiteral(" 钢琴课 ") << true << QStringLiteral("钢琴课");
    }
    void scheduleNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, isDefault);
        QFETCH(QString, key);
        ScheduleEntity schedule;
        schedule.name = name;
        schedule.isDefault = isDefault;
        // Names stored in Chinese must be recognised under every one of these locales, not just
        // the Chinese ones.
        for (const char *locale : {"zh_CN", "zh_Hant", "en", "ja", "ko"}) {
            const auto texts = lookupAppLocalizations(QLocale(QLatin1String(locale)));
            // Turns the key into the text of the current locale. Any other key is the expected
            // text itself, so 钢琴课 stays the same in all five.
            const QString expected = key == QLatin1String("scheduleDefaultName") ? texts->scheduleDefaultName()
                                   : key == QLatin1String("scheduleUntitled")    ? texts->scheduleUntitled()
                                   : key == QLatin1String("scheduleCreateTitle") ? texts->scheduleCreateTitle()
                                                                                  : key;
            QCOMPARE(ScheduleEntityLocalizedName::localizedDisplayName(schedule, *texts), expected);
        }
    }

private:
    std::unique_ptr<LessonCacheFixture> f;
    // The services are built once with the test object, before the first init(), and are used
    // across all tests while the fixture changes beneath them.
    ScheduleService schedules;
    RestTimeService restTimes;
    BookingSettingService booking;
};

// The moc include after this is needed because a class with Q_OBJECT is defined in a .cpp file,
// and it must follow the class definition.
KESTROVA_TEST_MAIN(TestTimetableServices)
#include "tst_timetable_services.moc"
