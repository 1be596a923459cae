// A student's lesson records, upcoming lessons and the export's texts.
#include "test_registry.h"
#include "core/bean/lesson/lesson_export_data.h"
#include "core/bean/lesson/member_upcoming_lesson_entity.h"
#include "core/json/json_convert.h"
#include "core/l10n/app_localizations.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <ctime>

namespace {
// Text that does not parse, or is not an object, gives an empty object without an error. A slip in
// a test's JSON therefore shows up as missing keys.
QJsonObject lessonRecordListsObject(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

// Sets the state alone, as that is what the completed and incomplete counts are checked by;
// nullopt leaves it unset.
LessonRecordEntity record(std::optional<int> state)
{
    LessonRecordEntity entity;
    entity.state = state;
    return entity;
}

// Fixes everything but the hours and the records: the range 1 to 31 March 2024, the export time
// 14:05 on 1 May, and a count of 20. The expected strings in exportTexts() come from these values.
LessonExportData exportData(double hours, QList<LessonRecordEntity> records = {})
{
    return LessonExportData(QDateTime(QDate(2024, 3, 1), QTime(0, 0)),
        QDateTime(QDate(2024, 3, 31), QTime(0, 0)), QStringLiteral("小明"), std::move(records),
        hours, QDateTime(QDate(2024, 5, 1), QTime(14, 5)), ExportTypeEnum::COUNT, 20);
}

const QDateTime may1At1405(QDate(2024, 5, 1), QTime(14, 5));
} // namespace

class TestLessonRecordLists : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The epoch values in the JSON are checked as local times: 1714543500000 is 06:05 UTC, and
        // becomes 14:05 only in this zone.
        qputenv("TZ", "Asia/Shanghai");
        tzset();
    }

    void cleanup() { updateGlobalL(nullptr); }

    void lessonRecord()
    {
        // Numbers and text are mixed on purpose: a numeric id becomes text, while the colour,
        // start, state and hours arrive as text and are parsed. The colour 4278297071 is
        // 0xFF01A1EF, alpha first.
        const auto entity = JsonConvert::convert<LessonRecordEntity>(lessonRecordListsObject(
            R"({"id":42,"title":"钢琴","color":"4278297071","startTime":"1714543500000",
                "endTime":1714547100000,"state":"1","reduceHour":"1.5","reason":null,"billingType":1})"));
        QVERIFY(entity);
        QCOMPARE(entity->id, QStringLiteral("42"));
        QCOMPARE(entity->color->rgba(), 0xFF01A1EFu);
        QCOMPARE(entity->startTime, may1At1405);
        QCOMPARE(entity->state, 1);
        QCOMPARE(entity->reduceHour, 1.5);
        QVERIFY(!entity->reason);

        const QJsonObject written = entity->toJson();
        // The null reason keeps its key, so all nine keys of the reply are written back.
        QCOMPARE(written.size(), 9);
        QCOMPARE(written.value(u"color").toInteger(), qint64(0xFF01A1EF));
        // Times are not written in the form they were read: milliseconds come in, local ISO text
        // with milliseconds and no offset goes out.
        QCOMPARE(written.value(u"startTime").toString(), QStringLiteral("2024-05-01T14:05:00.000"));
        QVERIFY(written.value(u"reason").isNull());

        // No texts have been installed at this point, and the line comes out in Chinese.
        QCOMPARE(
            entity->getLessonRecordTimeStr(), QStringLiteral("2024年5月1日周三 · 14:05 ～ 15:05"));
        updateGlobalL(lookupAppLocalizations(QLocale(QStringLiteral("en"))));
        // Only the start follows the language of the texts; the end remains on the 24-hour clock,
        // 15:05.
        QCOMPARE(entity->getLessonRecordTimeStr(),
            QStringLiteral("Wed, May 1, 2024 · 2:05\u202FPM ～ 15:05"));

        // Changes a copy, so the entity checked above keeps its end. Without an end the result is
        // an empty string, not half a range.
        LessonRecordEntity noEnd = *entity;
        noEnd.endTime.reset();
        QCOMPARE(noEnd.getLessonRecordTimeStr(), QString());
    }

    void upcomingLessons_data()
    {
        QTest::addColumn<QByteArray>("map");
        QTest::addColumn<QString>("lessonId");
        QTest::addColumn<QString>("occurrenceKey");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<QDateTime>("selected");
        // Taken from the constant so that the JSON and the expected key in the first row hold the
        // same number.
        const qint64 ms = may1At1405.toMSecsSinceEpoch();
        const QDateTime epoch = QDateTime::fromMSecsSinceEpoch(0);
        // With no key given, one is made of the lesson id, an underscore and the start. The
        // missing end and selected time both take the start.
        QTest::newRow("only id and start")
            << (R"({"id":42,"startTime":)" + QByteArray::number(ms) + "}") << QStringLiteral("42")
            << (QStringLiteral("42_") + QString::number(ms)) << may1At1405 << may1At1405
            << may1At1405;
        // lessonId wins over id, and a given occurrenceKey is used as it stands. 06:05Z is 14:05
        // local, and the null selected time falls back to the start.
        QTest::newRow("lesson id before id") << QByteArray(
            R"({"lessonId":"7","id":42,"occurrenceKey":"k1","startTime":"2024-05-01T06:05:00Z",
                              "endTime":"2024-05-01T07:05:00Z","selectedDateTime":null})")
                                             << QStringLiteral("7") << QStringLiteral("k1")
                                             << may1At1405 << may1At1405.addSecs(3600)
                                             << may1At1405;
        // Digits are not read as a calendar date: 20240501 is about 5 hours 37 minutes after the
        // epoch, not 1 May 2024. The null lessonId gives way to id, and the key uses the digits as
        // sent.
        QTest::newRow("eight digits are milliseconds")
            << QByteArray(R"({"lessonId":null,"id":"9","startTime":"20240501"})")
            << QStringLiteral("9") << QStringLiteral("9_20240501")
            << QDateTime::fromMSecsSinceEpoch(20240501) << QDateTime::fromMSecsSinceEpoch(20240501)
            << QDateTime::fromMSecsSinceEpoch(20240501);
        // A missing start becomes the epoch and a missing id an empty text, which makes the key
        // "_0". An end that cannot be read takes the start, like a missing one.
        QTest::newRow("no start, unreadable end")
            << QByteArray(R"({"endTime":"later"})") << QString() << QStringLiteral("_0") << epoch
            << epoch << epoch;
    }
    void upcomingLessons()
    {
        QFETCH(QByteArray, map);
        QFETCH(QString, lessonId);
        QFETCH(QString, occurrenceKey);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(QDateTime, selected);
        const MemberUpcomingLessonEntity lesson = MemberUpcomingLessonEntity::fromMap(lessonRecordListsObject(map));
        QCOMPARE(lesson.lessonId, lessonId);
        QCOMPARE(lesson.occurrenceKey, occurrenceKey);
        QCOMPARE(lesson.startTime, start);
        // Every time is local, whatever form it came in.
        QCOMPARE(lesson.startTime.timeSpec(), Qt::LocalTime);
        QCOMPARE(lesson.endTime, end);
        QCOMPARE(lesson.selectedDateTime, selected);
    }

    void upcomingLessonValues()
    {
        // What absent keys give: empty title, states 0 and type 1, while the colour and the
        // schedule name stay unset.
        const auto bare = MemberUpcomingLessonEntity::fromMap(lessonRecordListsObject(R"({"id":1})"));
        QCOMPARE(bare.title, QString());
        QCOMPARE(bare.states, 0);
        QCOMPARE(bare.type, 1);
        QVERIFY(!bare.color && !bare.scheduleName);

        // A fractional number is cut and not rounded, 2.9 to 2, and integer text such as "2" is
        // parsed. The colour is kept as a plain number here, unlike in LessonRecordEntity.
        const auto full = MemberUpcomingLessonEntity::fromMap(lessonRecordListsObject(
            R"({"id":1,"title":"钢琴","color":"4278297071","states":"2","type":2.9,"scheduleId":5,
                "scheduleName":"周末"})"));
        QCOMPARE(full.title, QStringLiteral("钢琴"));
        QCOMPARE(full.color, qint64(0xFF01A1EF));
        QCOMPARE(full.states, 2);
        QCOMPARE(full.type, 2);
        QCOMPARE(full.scheduleName, QStringLiteral("周末"));
        // Decimal text is not an integer here.
        QCOMPARE(MemberUpcomingLessonEntity::fromMap(lessonRecordListsObject(R"({"states":"1.5"})")).states, 0);
    }

    void totalHours_data()
    {
        QTest::addColumn<double>("hours");
        QTest::addColumn<QString>("text");
        QTest::newRow("12.26") << 12.26 << QStringLiteral("共消耗了12.3课时");
        QTest::newRow("whole") << 3.0 << QStringLiteral("共消耗了3.0课时");
        // 12.25 is exact in binary, a true tie. Rounding ties to even would give 12.2.
        QTest::newRow("half up") << 12.25 << QStringLiteral("共消耗了12.3课时");
        // The stored double lies just under 0.15, so rounding its binary value would give 0.1. The
        // expected 0.2 goes by the decimal digits.
        QTest::newRow("half that is 0.1499... in binary")
            << 0.15 << QStringLiteral("共消耗了0.2课时");
        QTest::newRow("half that is 2.3499... in binary")
            << 2.35 << QStringLiteral("共消耗了2.4课时");
        QTest::newRow("below a half") << 0.04 << QStringLiteral("共消耗了0.0课时");
        // An exact tie below zero moves to -0.3; adding a half and rounding down would give -0.2.
        QTest::newRow("negative half away from zero")
            << -0.25 << QStringLiteral("共消耗了-0.3课时");
    }
    void totalHours()
    {
        QFETCH(double, hours);
        QFETCH(QString, text);
        QCOMPARE(exportData(hours).getTotalLessonHoursString(), text);
    }

    void exportTexts()
    {
        // Only state 1 counts as completed, here two records. The unset state, 0 and 2 all count
        // as incomplete, so the two counts sum to five.
        const LessonExportData data
            = exportData(1, { record(1), record(std::nullopt), record(0), record(2), record(1) });
        QCOMPARE(data.getCompletedLessonsCount(), 2);
        QCOMPARE(data.getIncompleteLessonsCount(), 3);
        // The 20 is the count given to the constructor, not the number of records.
        QCOMPARE(data.getCountString(), QStringLiteral("最近20节"));
        QCOMPARE(data.getTimeRangeString(), QStringLiteral("2024年3月1日 至 2024年3月31日"));
        QCOMPARE(data.getExportTimeString(), QStringLiteral("2024年5月1日 14:05"));

        // The same object is asked again after the change, so its texts have to be looked up on
        // each call and not kept from construction. The export time stays on the 24-hour clock in
        // English.
        updateGlobalL(lookupAppLocalizations(QLocale(QStringLiteral("en"))));
        QCOMPARE(data.getTimeRangeString(), QStringLiteral("Mar 1, 2024 to Mar 31, 2024"));
        QCOMPARE(data.getExportTimeString(), QStringLiteral("May 1, 2024 14:05"));
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestLessonRecordLists)
#include "tst_lesson_record_lists.moc"
