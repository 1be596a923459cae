// The recruiting records: the lenient readers as one table, what each record writes back, and
// the value tables' labels.
#include "test_registry.h"
#include "core/bean/recruit/recruit_activity.h"
#include "core/bean/recruit/recruit_lead.h"
#include "core/bean/recruit/recruit_promoter.h"
#include "core/bean/recruit/recruit_read.h"
#include "core/bean/recruit/recruit_teacher_profile.h"
#include "core/bean/recruit/recruit_values.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {
QJsonObject recordsParsed(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

// How a reader's result shows in the table: "none" for absent.
QString recordsShown(const std::optional<QDateTime> &value)
{
    return value ? value->toString(Qt::ISODate) : QStringLiteral("none");
}
QString recordsShown(const std::optional<double> &value)
{
    return value ? QString::number(*value) : QStringLiteral("none");
}
QString recordsShown(const std::optional<qint64> &value)
{
    return value ? QString::number(*value) : QStringLiteral("none");
}
} // namespace

// The reading slots run JSON through fromJson() and compare single fields; the writing ones
// compare the whole of toJson(), so a key added or lost shows as well. A record read back need not
// equal the record written: some fields are not sent and return as the reader's default.
class TestRecruitRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row reads one field, picked by its name in readers(), and gives the expected value as
    // text, so that numbers, times and absent values fit one column. The field names are the
    // table's own: price, for one, is read from activityPrice.
    void readers_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QJsonObject>("activity");
        QTest::addColumn<QString>("shown");

        const QDateTime evening(QDate(2025, 7, 1), QTime(18, 0));
        const QString eveningMs = QString::number(evening.toMSecsSinceEpoch());
        // A status that is missing or unreadable reads as 1, though a newly made activity starts
        // at 0.
        QTest::newRow("status missing") << "status" << QJsonObject() << "1";
        QTest::newRow("status text") << "status" << recordsParsed(R"({"status":"2"})") << "2";
        // A real has no integer form. Qt 6.4 keeps every whole-valued real as an integer, in
        // reply text and in a QJsonValue built here alike, so 2.0 is the integer 2 and only a
        // fraction is a real.
        QTest::newRow("status whole real") << "status" << QJsonObject{{QStringLiteral("status"), 2.0}} << "2";
        QTest::newRow("status real") << "status" << QJsonObject{{QStringLiteral("status"), 2.5}} << "1";
        QTest::newRow("status null") << "status" << recordsParsed(R"({"status":null})") << "1";
        QTest::newRow("quota empty") << "quota" << recordsParsed(R"({"quota":""})") << "none";
        QTest::newRow("quota word") << "quota" << recordsParsed(R"({"quota":"many"})") << "none";
        QTest::newRow("quota text") << "quota" << recordsParsed(R"({"quota":"30"})") << "30";
        // Text has to be a whole number to be a quota. 3.5 is not rounded to 3 or 4, and with no
        // default the field stays empty.
        QTest::newRow("quota fraction") << "quota" << recordsParsed(R"({"quota":"3.5"})") << "none";
        QTest::newRow("price text") << "price" << recordsParsed(R"({"activityPrice":"99.5"})") << "99.5";
        QTest::newRow("price word") << "price" << recordsParsed(R"({"activityPrice":"free"})") << "none";
        QTest::newRow("price number") << "price" << recordsParsed(R"({"activityPrice":120})") << "120";
        QTest::newRow("deadline text")
            << "deadline" << recordsParsed(R"({"signupDeadline":"2025-07-01 18:00"})") << evening.toString(Qt::ISODate);
        QTest::newRow("deadline ms")
            << "deadline" << QJsonObject{{QStringLiteral("signupDeadline"), evening.toMSecsSinceEpoch()}}
            << evening.toString(Qt::ISODate);
        QTest::newRow("deadline ms real")
            << "deadline" << QJsonObject{{QStringLiteral("signupDeadline"), double(evening.toMSecsSinceEpoch()) + 0.7}}
            << evening.toString(Qt::ISODate);
        // Milliseconds count only as a JSON number. The same digits in quotes are taken for a date
        // text and give none, unlike quota, where quoted digits are read.
        QTest::newRow("deadline ms as text")
            << "deadline" << QJsonObject{{QStringLiteral("signupDeadline"), eveningMs}} << "none";
        QTest::newRow("deadline nonsense") << "deadline" << recordsParsed(R"({"signupDeadline":"soon"})") << "none";
        // A zone keeps its instant, shown in local time.
        QTest::newRow("deadline utc")
            << "deadline" << recordsParsed(R"({"signupDeadline":"2025-07-01T10:00:00Z"})")
            << QDateTime(QDate(2025, 7, 1), QTime(10, 0), Qt::UTC).toLocalTime().toString(Qt::ISODate);
        QTest::newRow("template missing") << "template" << QJsonObject() << "default";
        QTest::newRow("template empty") << "template" << recordsParsed(R"({"coverTemplate":""})") << "default";
        QTest::newRow("title number") << "title" << recordsParsed(R"({"title":12})") << "12";
    }
    void readers()
    {
        QFETCH(QString, field);
        QFETCH(QJsonObject, activity);
        QFETCH(QString, shown);
        const RecruitActivity read = RecruitActivity::fromJson(activity);
        // The last branch takes whatever is left, so a field name mistyped in a row is compared
        // with the title. A new field needs a branch of its own.
        if (field == u"status")
            QCOMPARE(QString::number(read.status), shown);
        else if (field == u"quota")
            QCOMPARE(recordsShown(read.quota), shown);
        else if (field == u"price")
            QCOMPARE(recordsShown(read.activityPrice), shown);
        else if (field == u"deadline")
            QCOMPARE(recordsShown(read.signupDeadline), shown);
        else if (field == u"template")
            QCOMPARE(read.coverTemplate, shown);
        else
            QCOMPARE(read.title, shown);
    }

    // One value is read twice, as a whole count and as a rate shown with at most one decimal.
    void countsAndRates_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("rate");
        // A real is cut to a count, 3.9 to 3, not rounded. The activity's status differs: there
        // 2.5 is refused.
        QTest::newRow("real") << QJsonValue(3.9) << qint64(3) << "3.9";
        QTest::newRow("text") << QJsonValue(QStringLiteral("7")) << qint64(7) << "7";
        // As text it must be written as an integer to count, so 7.0 gives 0, while the rate reads
        // it as 7 and shows no empty decimal.
        QTest::newRow("real as text") << QJsonValue(QStringLiteral("7.0")) << qint64(0) << "7";
        QTest::newRow("absent") << QJsonValue() << qint64(0) << "0";
        QTest::newRow("word") << QJsonValue(QStringLiteral("n/a")) << qint64(0) << "0";
        QTest::newRow("two decimals") << QJsonValue(12.34) << qint64(12) << "12.3";
    }
    void countsAndRates()
    {
        QFETCH(QJsonValue, value);
        QFETCH(qint64, count);
        QFETCH(QString, rate);
        const QJsonObject stats{{QStringLiteral("k"), value}};
        QCOMPARE(RecruitRead::statCount(stats, QStringLiteral("k")), count);
        QCOMPARE(RecruitRead::rateText(RecruitRead::statRate(stats, QStringLiteral("k"))), rate);
    }

    void activityWritesItsEditableFields()
    {
        RecruitActivity fresh;
        QCOMPARE(fresh.status, 0);
        QCOMPARE(fresh.coverTemplate, QStringLiteral("default"));
        fresh.title = QStringLiteral("  钢琴体验课 ");
        fresh.priceType = 1;
        fresh.activityPrice = 99.5;
        // 1751364000000 ms is 2025-07-01 10:00 UTC. The instant is written as a number, so the
        // expected text needs no time zone.
        fresh.signupDeadline = QDateTime::fromMSecsSinceEpoch(1751364000000);
        // Status and createDate are set, yet neither appears in the JSON below: the status is
        // changed by a call of its own.
        fresh.status = 1;
        fresh.createDate = QDateTime::currentDateTime();
        const QJsonObject written = fresh.toJson();
        // Unset numbers are written as null and unset texts as empty strings, so their keys are
        // present all the same. The id is the exception: while empty, its key is left out.
        QCOMPARE(written, recordsParsed(R"({"title":"钢琴体验课","category":"","targetAudience":"",
            "intro":"","highlights":"","priceType":1,"activityPrice":99.5,"originalPrice":null,
            "priceNote":"","classMode":0,"scheduleText":"","address":"","quota":null,
            "signupDeadline":1751364000000,"coverType":0,"coverTemplate":"default","coverUrl":""})"));

        fresh.id = QStringLiteral("a-1");
        fresh.quota = 30;
        const RecruitActivity back = RecruitActivity::fromJson(fresh.toJson());
        QCOMPARE(back.id, QStringLiteral("a-1"));
        QCOMPARE(back.quota, 30);
        QCOMPARE(back.signupDeadline, fresh.signupDeadline);
        QCOMPARE(back.status, 1); // not written: read back as the reading default
    }

    void summariesAndShares()
    {
        // Parts of the wrong type do not fail the reading: the number gives an activity with
        // defaults, the array empty stats, and the null no share.
        const auto summary = RecruitActivitySummary::fromJson(
            recordsParsed(R"({"activity":5,"stats":[1,2],"share":null})"));
        QCOMPARE(summary.activity.status, 1);
        QVERIFY(summary.stats.isEmpty());
        QVERIFY(!summary.share);
        const auto shared = RecruitActivitySummary::fromJson(recordsParsed(
            R"({"activity":{"id":"a"},"stats":{"leadCount":"4"},"share":{"id":"s","qrCodeUrl":"cdn/q.png","shareCode":"c"}})"));
        QCOMPARE(shared.share->qrCodeUrl, QStringLiteral("cdn/q.png"));
        QCOMPARE(RecruitRead::statCount(shared.stats, QStringLiteral("leadCount")), 4);

        const RecruitPromoter promoter = RecruitPromoter::fromJson(
            recordsParsed(R"({"id":"p1","promoterName":"张","status":"1","qrCodeUrl":"u"})"));
        QCOMPARE(promoter.status, 1);
        QCOMPARE(promoter.toShare().id, QStringLiteral("p1"));
        QCOMPARE(promoter.toShare().qrCodeUrl, QStringLiteral("u"));
        QCOMPARE(RecruitPromoterSummary::fromJson(recordsParsed(R"({"promoter":"x"})")).promoter.id, QString());
    }

    void leadsAndFollowUps()
    {
        const QDateTime day(QDate(2026, 3, 5), QTime(9, 5));
        // The reply has no createTime, which is then filled from createDate; where both are
        // present createTime wins, as the 5 and 9 below show, and with neither it is 0.
        RecruitLead lead = RecruitLead::fromJson(
            recordsParsed(R"({"id":"L1","name":" 王 ","status":"4","source":1,"createDate":"2026-03-05 09:05"})"));
        QCOMPARE(lead.status, 4);
        QCOMPARE(lead.source, 1);
        QCOMPARE(lead.createTime, day.toMSecsSinceEpoch());
        QCOMPARE(RecruitLead::fromJson(recordsParsed(R"({"createTime":5,"createDate":9})")).createTime, 5);
        QCOMPARE(RecruitLead::fromJson({}).createTime, 0);
        lead.nextFollowDate = day;
        // The milliseconds depend on the local zone, so the number is spliced into the expected
        // text. The name is written trimmed, and source and createTime, though read, are not sent
        // back.
        QCOMPARE(lead.toJson(), recordsParsed(QByteArray(R"({"id":"L1","name":"王","phone":"","grade":"",
            "subject":"","intendedTime":"","status":4,"remark":"","nextFollowDate":)")
            + QByteArray::number(day.toMSecsSinceEpoch()) + QByteArray(R"(,"referrerName":""})")));
        QCOMPARE(QJsonDocument::fromJson(lead.toString().toUtf8()).object(), lead.toJson());
        QVERIFY(!RecruitLead().toJson().contains(u"activityId"));

        const auto record = RecruitLeadFollowRecord::fromJson(
            recordsParsed(R"({"id":"f","content":"电话","status":"5","createDate":1000.9,"leadId":"L1"})"));
        QCOMPARE(record.status, 5);
        QCOMPARE(record.createDate, 1000);
        QVERIFY(!record.nextFollowDate);
    }

    // Only the number 1 and the text 1 mean yes. A JSON true is read as no, and so is 2.
    void profileFlags_data()
    {
        QTest::addColumn<QJsonValue>("flag");
        QTest::addColumn<bool>("yes");
        QTest::newRow("1") << QJsonValue(1) << true;
        QTest::newRow("text 1") << QJsonValue(QStringLiteral("1")) << true;
        QTest::newRow("true") << QJsonValue(true) << false;
        QTest::newRow("2") << QJsonValue(2) << false;
        QTest::newRow("absent") << QJsonValue() << false;
    }
    void profileFlags()
    {
        QFETCH(QJsonValue, flag);
        QFETCH(bool, yes);
        const auto profile = RecruitTeacherProfile::fromJson({{QStringLiteral("showPhone"), flag}});
        QCOMPARE(profile.showPhone, yes);
        // Writing gives 1 or 0, the form the reader accepts, so the flag survives a round trip.
        QCOMPARE(profile.toJson().value(u"showPhone"), QJsonValue(yes ? 1 : 0));
        // A field added to the profile's JSON changes this count and has to be reflected here.
        QCOMPARE(profile.toJson().size(), 11);
    }

    void outOfRangeTimesFailTheReading()
    {
        // 9000000000000000 ms lies past the limit of 8640000000000000, which is 100 million days
        // from 1970.
        const QJsonObject far = recordsParsed(R"({"signupDeadline":9000000000000000})");
        QVERIFY_THROWS_EXCEPTION(RecruitRead::RecruitReadError, RecruitActivity::fromJson(far));
        // -1e300 fits no 64-bit integer, and converting it would be undefined in C++, so the range
        // has to be checked on the real itself.
        QVERIFY_THROWS_EXCEPTION(RecruitRead::RecruitReadError,
                                 RecruitLead::fromJson({{QStringLiteral("createTime"), -1e300}}));
        // A count too large for an integer is no count, not undefined behaviour.
        QCOMPARE(RecruitRead::statCount({{QStringLiteral("k"), 1e300}}, QStringLiteral("k")), 0);
        // The last representable one still reads.
        QVERIFY(RecruitActivity::fromJson(recordsParsed(R"({"signupDeadline":8640000000000000})")).signupDeadline);
    }

    // A value outside the table still gets a label, and which one depends on the table: 9 is shown
    // as a draft activity, 7 as an audit in progress, and -1 as an unknown lead.
    void labels()
    {
        using namespace RecruitValues;
        QCOMPARE(activityStatusLabel(3), QStringLiteral("已下架"));
        QCOMPARE(activityStatusLabel(9), QStringLiteral("草稿"));
        QCOMPARE(leadStatusLabel(5), QStringLiteral("已预约试听"));
        QCOMPARE(leadStatusLabel(-1), QStringLiteral("未知"));
        QCOMPARE(promoterStatusLabel(2), QStringLiteral("已停用"));
        QCOMPARE(auditStatusLabel(7), QStringLiteral("审核中"));
        QVERIFY(isPendingLead(0) && isPendingLead(4) && !isPendingLead(5));
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestRecruitRecords)
#include "tst_recruit_records.moc"
