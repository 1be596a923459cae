// Payment and statistics records through the registry: defaults, absent values, lists and
// the signed hours text.
#include "test_registry.h"
#include "core/bean/payment/consume_income_detail_entity.h"
#include "core/bean/payment/member_sign_item_entity.h"
#include "core/bean/payment/payment_record_entity.h"
#include "core/bean/payment/statistics_data_entity.h"
#include "core/bean/payment/statistics_data_except_date_times.h"
#include "core/bean/payment/statistics_data_member_statistics.h"
#include "core/bean/payment/statistics_response_v2_entity.h"
#include "core/bean/payment/statistics_response_v3_entity.h"
#include "core/json/json_convert.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {
// QJsonDocument takes only an object or a list at the top level, so the text is wrapped in a list
// and its first element returned; this lets a test pass any JSON value. Unreadable text gives an
// undefined value.
QJsonValue paymentJson(const QByteArray &text)
{
    return QJsonDocument::fromJson("[" + text + "]").array().at(0);
}

// Numbers and numbers as text are mixed on purpose of the checks in periodFigures(), and
// consumeIncomeAmount is null. The row has no state and the reply no lessonMemberData, which must
// stay unset.
const QByteArray periodReply
    = R"({"memberStatistics":[{"member_id":"7","process":3,"total":"10","color":"4278297071","num":1.5,"name":"王小明","id":"r1","lesson_id":"L1"}],"paymentStatistics":{"totalAmount":"1200.5","returnCount":1,"incomeAmount":1500,"consumeIncomeAmount":null,"incomeCount":"3","returnAmount":299.5}})";
} // namespace

// Two entry points are used: convert() gives an empty result when a record cannot be read, while
// fromJsonAsT() with a list throws JsonConvertError.
class TestPaymentRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyRecordIsRegistered()
    {
        // The names are plain text that must match the registry's keys, so a renamed record has to
        // be changed here too. The name is also the failure message.
        for (const char *name : { "ConsumeIncomeDetailEntity", "MemberSignItemEntity",
                 "PaymentRecordEntity", "StatisticsDataEntity", "StatisticsDataExceptDateTimes",
                 "StatisticsDataMemberStatistics", "StatisticsResponseV2Entity",
                 "StatisticsResponseV2PaymentStatistics", "StatisticsResponseV2MemberStatistics",
                 "StatisticsResponseV3Entity", "StatisticsResponseV3MemberStatistics",
                 "StatisticsResponseV3PaymentStatistics", "StatisticsResponseV3LessonMemberData" })
            QVERIFY2(JsonConvert::collection().contains(QLatin1String(name)), name);
    }

    // Amounts other than zero carry a sign and at least one decimal, so 5 becomes +5.0. Zero is
    // written bare, and an unreadable or null value counts as zero.
    void lessonHourText_data()
    {
        QTest::addColumn<QByteArray>("lessonHour");
        QTest::addColumn<QString>("text");
        QTest::newRow("refund as text") << QByteArray(R"("-2")") << "-2.0";
        QTest::newRow("renewal") << QByteArray("1.5") << "+1.5";
        QTest::newRow("whole") << QByteArray("5") << "+5.0";
        // Keeps its decimals and does not turn to exponent form, which Qt's default of six
        // significant digits would not manage.
        QTest::newRow("large") << QByteArray("100000.25") << "+100000.25";
        QTest::newRow("shortest form") << QByteArray("0.1") << "+0.1";
        QTest::newRow("zero") << QByteArray("0") << "0";
        QTest::newRow("not a number") << QByteArray(R"("many")") << "0";
        QTest::newRow("absent") << QByteArray("null") << "0";
    }
    void lessonHourText()
    {
        QFETCH(QByteArray, lessonHour);
        QFETCH(QString, text);
        // The row's bytes are spliced into the JSON as they are, so the rows that stand for text
        // bring their own quotes.
        const auto record = JsonConvert::convert<PaymentRecordEntity>(
            paymentJson(R"({"id":"p1","lessonHour":)" + lessonHour + "}"));
        // convert() may come back empty, so this check has to precede the use of the record.
        QVERIFY(record);
        QCOMPARE(record->getLessonHourStr(), text);
    }

    void periodFigures()
    {
        const auto period
            = JsonConvert::convert<StatisticsResponseV3Entity>(paymentJson(periodReply));
        QVERIFY(period);
        QCOMPARE(period->memberStatistics->size(), 1);
        const auto &row = period->memberStatistics->first();
        QCOMPARE(row.memberId, QStringLiteral("7"));
        // Sent as the text "10" and read as a number, as are totalAmount and incomeCount below.
        QCOMPARE(row.total, 10.0);
        QCOMPARE(row.num, 1.5);
        QVERIFY(!row.state); // absent, unlike the older row
        QCOMPARE(period->paymentStatistics->totalAmount, 1200.5);
        QCOMPARE(period->paymentStatistics->incomeCount, 3);
        // A null amount stays unset and does not become 0, so an unknown figure can be told from
        // none.
        QVERIFY(!period->paymentStatistics->consumeIncomeAmount);
        QVERIFY(!period->lessonMemberData);

        const QJsonObject written = period->toJson();
        QVERIFY(written.value(u"lessonMemberData").isNull());
        const QJsonObject writtenRow
            = written.value(u"memberStatistics").toArray().first().toObject();
        QCOMPARE(writtenRow.value(u"member_id").toString(), QStringLiteral("7"));
        QVERIFY(writtenRow.value(u"state").isNull());
        // The eight keys that were sent plus state, which is written as null although it was
        // absent.
        QCOMPARE(writtenRow.keys().size(), 9);
    }

    void olderRowsHaveDefaults()
    {
        // The second row is empty and shows the defaults; the first shows that the text "1" is
        // read as a true state.
        const auto older = JsonConvert::convert<StatisticsResponseV2Entity>(
            paymentJson(R"({"memberStatistics":[{"member_id":"7","state":"1"},{}]})"));
        QVERIFY(older);
        QCOMPARE(older->memberStatistics.size(), 2);
        QVERIFY(older->memberStatistics[0].state);
        const auto &bare = older->memberStatistics[1];
        // In this record num is text with the default "0", while the newer row above holds it as a
        // number.
        QCOMPARE(bare.num, QStringLiteral("0"));
        QVERIFY(!bare.state);
        QCOMPARE(bare.memberId, QString());
        // Absent fields are not treated alike: num has a default and state is false, but total
        // stays unset and must be checked before use.
        QVERIFY(!bare.total);
        QVERIFY(!older->paymentStatistics);

        // Unlike the newer record, whose null amount stays unset, this one starts its five figures
        // at zero, so an empty object is written back with zeros.
        const auto money
            = JsonConvert::convert<StatisticsResponseV2PaymentStatistics>(paymentJson("{}"));
        QCOMPARE(money->toJson(),
            (QJsonObject { { QStringLiteral("totalAmount"), 0.0 },
                { QStringLiteral("incomeAmount"), 0.0 }, { QStringLiteral("returnAmount"), 0.0 },
                { QStringLiteral("incomeCount"), 0 }, { QStringLiteral("returnCount"), 0 } }));
    }

    void attendanceRowsKeepTheReasonAsSent()
    {
        const auto rows = JsonConvert::fromJsonAsT<
            QList<StatisticsResponseV3LessonMemberData>>(paymentJson(
            R"([{"memberName":"甲","state":1,"reason":null,"lessonId":"42"},{"memberName":"乙","state":0,"reason":3}])"));
        QVERIFY(rows);
        QCOMPARE(rows->size(), 2);
        // The lesson id arrives as text and is read as a number.
        QCOMPARE(rows->at(0).lessonId, 42);
        QVERIFY(!rows->at(0).reason);
        // The reason is kept as the JSON value it came as, so the number 3 is not turned into
        // text; whoever shows it has to handle its type.
        QCOMPARE(*rows->at(1).reason, QJsonValue(3));
    }

    void consumedIncomeAndSignRows()
    {
        const auto income = JsonConvert::fromJsonAsT<QList<ConsumeIncomeDetailEntity>>(paymentJson(
            R"([{"memberId":"42","startTime":1714557600000,"amount":"88.5"},{"memberId":42.9}])"));
        QCOMPARE(income->at(0).memberId, 42);
        // This value does not fit into 32 bits, so the field needs a 64-bit type.
        QCOMPARE(income->at(0).startTime, 1714557600000LL);
        QCOMPARE(income->at(0).amount, 88.5);
        // The fraction is cut off, not rounded: 42.9 gives 42.
        QCOMPARE(income->at(1).memberId, 42);

        const auto sign = JsonConvert::convert<MemberSignItemEntity>(paymentJson(
            R"({"lessonId":5,"state":"1","reduceHour":"1.5","startTime":1714557600000})"));
        QCOMPARE(sign->lessonId, QStringLiteral("5"));
        QCOMPARE(sign->state, 1);
        QCOMPARE(sign->reduceHour, 1.5);
        // The same start time that is a number in the income row is text here, written out in full
        // digits without an exponent.
        QCOMPARE(sign->startTime, QStringLiteral("1714557600000"));
    }

    // The first element of two rows is a readable empty object, so the failure can only come from
    // its neighbour; bad elements are not skipped.
    void oneBadElementFailsTheList_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("null element") << QByteArray(R"({"memberStatistics":[{}, null]})");
        QTest::newRow("text element") << QByteArray(R"({"memberStatistics":[{}, "x"]})");
        QTest::newRow("not a list") << QByteArray(R"({"memberStatistics":{}})");
    }
    void oneBadElementFailsTheList()
    {
        QFETCH(QByteArray, reply);
        // Alone the record becomes nothing; in a list it fails the list.
        QVERIFY(!JsonConvert::convert<StatisticsResponseV3Entity>(paymentJson(reply)));
        // The same replies are tried on the V2 record inside a list, where a failing record throws
        // and is not dropped from the result.
        QVERIFY_THROWS_EXCEPTION(JsonConvertError,
            JsonConvert::fromJsonAsT<QList<StatisticsResponseV2Entity>>(
                paymentJson("[" + reply + "]")));
    }

    void oldestRecordsStayUnset()
    {
        const auto row = JsonConvert::convert<StatisticsDataMemberStatistics>(
            paymentJson(R"({"process":2,"state":"0"})"));
        // These older records keep figures as text, so the number 2 becomes "2".
        QCOMPARE(row->process, QStringLiteral("2"));
        // The text "0" is read as false, a value that was given, whereas the missing name below
        // stays unset and is written as null.
        QCOMPARE(row->state, false);
        QVERIFY(!row->name);
        QVERIFY(row->toJson().value(u"name").isNull());
        const auto except = JsonConvert::convert<StatisticsDataExceptDateTimes>(
            paymentJson(R"({"lessonId":"L1","datetimes":["2024-05-01",1714557600000]})"));
        // Dates may come as text or as numbers; both end up as text, in the order sent.
        QCOMPARE(except->datetimes,
            (QStringList { QStringLiteral("2024-05-01"), QStringLiteral("1714557600000") }));

        const auto older = JsonConvert::convert<StatisticsDataEntity>(
            paymentJson(R"({"done":3,"exceptDateTimes":[{"lessonId":"L1"}]})"));
        QVERIFY(older);
        QCOMPARE(older->done, QStringLiteral("3"));
        // The two absent lists differ: memberStatistics stays unset and is written as null, while
        // hasEndDateLoopLessonList is empty and is written as an empty list.
        QVERIFY(!older->memberStatistics);
        QVERIFY(older->hasEndDateLoopLessonList.isEmpty());
        const QJsonObject written = older->toJson();
        QVERIFY(written.value(u"memberStatistics").isNull());
        QCOMPARE(written.value(u"hasEndDateLoopLessonList"), QJsonValue(QJsonArray()));
    }
};

// As the test class is defined in this source, its moc output is included right after this line.
KESTROVA_TEST_GUILESS_MAIN(TestPaymentRecords)
#include "tst_payment_records.moc"
