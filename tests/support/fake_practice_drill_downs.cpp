// The statistics drill-down lists of FakePracticeApi, counted from its dated records.
#include "fake_practice_api.h"

#include "fake_device_api.h"
#include "test_service.h"

#include "core/bean/member/member.h"

#include <QHash>
#include <QLocale>
#include <QSet>

namespace {
// Used both to parse the request's period and to write payment times, in local time. It has no
// milliseconds, so bounds fall on whole seconds.
const QString practiceDrillTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The month is taken in local time, so a record close to midnight on the last day belongs to the
// month the local clock shows.
QString practiceDrillMonth(qint64 ms)
{
    return QLocale::c().toString(QDateTime::fromMSecsSinceEpoch(ms), QStringLiteral("yyyy-MM"));
}

// Gives the shortest text that reads back as the same double: 1.5 becomes "1.5" and 3.0 becomes
// "3".
QString practiceDrillNumber(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Brings ids to one form, so the number 42 and the text "42" compare equal. Going through an
// integer keeps long ids exact where a double would round them. Values that are not numbers are
// returned as they are.
QJsonValue practiceDrillText(const QJsonValue &value)
{
    if (value.isDouble())
        return QString::number(value.toInteger());
    return value;
}
} // namespace

void FakePracticeApi::installDrillDowns(TestService &service, const FakeDeviceApi &devices)
{
    // As in the constructor, the handlers share the Data and not `this`, so edits made through
    // data() show in the next reply.
    auto data = m_data;
    // Serves the two routes whose bounds are millisecond numbers. The payment route sends its
    // bounds as text and parses them in paymentRecordsFor.
    auto period = [](const TestService::Request &request) {
        const QJsonObject body = request.json().toObject();
        return std::pair(qint64(body.value(u"startDatetime").toDouble()), qint64(body.value(u"endDatetime").toDouble()));
    };
    service.on(QStringLiteral("statistics/getMemberSignList"), devices.signedIn([data](const TestService::Request &request) {
        return TestService::envelope(memberSignListFor(*data, request.json().toObject()));
    }), QStringLiteral("POST"));
    service.on(QStringLiteral("statistics/getAllMemberStatistics"), devices.signedIn([data, period](const TestService::Request &request) {
        const auto [start, end] = period(request);
        return TestService::envelope(allMemberStatisticsFor(*data, start, end));
    }), QStringLiteral("POST"));
    service.on(QStringLiteral("statistics/getPaymentRecordByType"), devices.signedIn([data](const TestService::Request &request) {
        return TestService::envelope(paymentRecordsFor(*data, request.json().toObject()));
    }), QStringLiteral("POST"));
    service.on(QStringLiteral("statistics/getRecentFiveMonthIncomeTrendData"), devices.signedIn([data, period](const TestService::Request &request) {
        const auto [start, end] = period(request);
        return TestService::envelope(incomeTrendFor(*data, start, end));
    }), QStringLiteral("POST"));
}

// Three filters apply in turn: lesson id, state, reason. No period is checked, so without an id
// array every attendance is a candidate, whatever its date.
QJsonArray FakePracticeApi::memberSignListFor(const Data &data, const QJsonObject &body)
{
    const QJsonValue ids = body.value(u"lessonIds");
    QSet<QString> wanted;
    // A value that is not an array yields no ids here, and the isArray checks below then leave the
    // lesson filter off. An empty array keeps the filter on with nothing wanted, so no lesson with
    // an id is listed.
    for (const QJsonValue &id : ids.toArray())
        if (!id.isNull())
            wanted.insert(practiceDrillText(id).toString());
    const QJsonValue state = body.value(u"state");
    const QJsonValue reason = body.value(u"reason");
    QJsonArray items;
    // Works on a copy, so the roster rows added for this request do not end up in the attendances
    // that the figures count.
    QJsonArray rows = data.attendances;
    // A lesson asked for by id names its students before it is finished.
    if (ids.isArray())
        for (const QJsonValue &row : data.roster)
            rows.append(row);
    for (const QJsonValue &value : std::as_const(rows)) {
        const QJsonObject row = value.toObject();
        const QString lessonId = practiceDrillText(row.value(u"lessonId")).toString();
        if (ids.isArray() && !wanted.contains(lessonId))
            continue;
        const bool signedIn = row.value(u"state").toInt() == 1;
        // The state is compared as signed in or not, not by value: a request for 1 gets the rows
        // with state 1, while a request for 0 or 2 gets all the others. Null or a missing state
        // turns the filter off.
        if (!state.isNull() && !state.isUndefined() && signedIn != (state.toInt() == 1))
            continue;
        // Only a text reason filters, and it must match exactly; null or a missing reason lets
        // every row through.
        if (reason.isString() && row.value(u"reason").toString() != reason.toString())
            continue;
        const QJsonValue time = row.value(u"time");
        // Milliseconds go out as text digits here, unlike the number that statisticsFor sends as
        // "startTime". The lesson id below is text as well.
        QJsonObject item{{QStringLiteral("startTime"), time.isString() ? time : practiceDrillText(time)}};
        if (!lessonId.isEmpty())
            item.insert(QStringLiteral("lessonId"), lessonId);
        for (const QString &key : {QStringLiteral("title"), QStringLiteral("memberName"), QStringLiteral("reason"),
                                  QStringLiteral("reduceHour"), QStringLiteral("billingType"),
                                  QStringLiteral("subscriptionId"), QStringLiteral("state")})
            if (row.contains(key))
                item.insert(key, row.value(key));
        items.append(item);
    }
    return items;
}

// Takes the hours from statisticsFor, so this list and the statistics reply agree on which lessons
// count. It then turns the hours into text, adds a colour and ranks the rows.
QJsonArray FakePracticeApi::allMemberStatisticsFor(const Data &data, qint64 startMs, qint64 endMs)
{
    QHash<QString, QString> colors;
    for (const QJsonValue &value : data.students) {
        const QJsonObject student = value.toObject();
        // A colour counts only if it is text; a missing or numeric one gives the default.
        colors.insert(student.value(u"id").toString(),
                      student.value(u"color").toString(QString::number(Member::defaultColor)));
    }
    QJsonArray rows;
    for (const QJsonValue &value : statisticsFor(data, startMs, endMs).value(u"memberStatistics").toArray()) {
        QJsonObject row = value.toObject();
        const QString id = row.value(u"member_id").toString();
        row.insert(QStringLiteral("num"), practiceDrillNumber(row.value(u"num").toDouble()));
        // Colours come from Data::students even after connectMembers, so a student known only to
        // the member fake gets the default colour.
        row.insert(QStringLiteral("color"), colors.value(id, QString::number(Member::defaultColor)));
        rows.append(row);
    }
    // Highest hours first, as the server ranks them.
    QList<QJsonValue> sorted(rows.begin(), rows.end());
    // The hours are text by now and must be compared as numbers, or "9" would rank above "10". The
    // stable sort keeps students with equal hours in the order of their first lesson.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QJsonValue &a, const QJsonValue &b) {
        return a.toObject().value(u"num").toString().toDouble() > b.toObject().value(u"num").toString().toDouble();
    });
    QJsonArray ranked;
    for (const QJsonValue &row : sorted)
        ranked.append(row);
    return ranked;
}

QJsonArray FakePracticeApi::paymentRecordsFor(const Data &data, const QJsonObject &body)
{
    const QLocale c = QLocale::c();
    const qint64 startMs = c.toDateTime(body.value(u"startDatetime").toString(), practiceDrillTimeFormat).toMSecsSinceEpoch();
    const qint64 endMs = c.toDateTime(body.value(u"endDatetime").toString(), practiceDrillTimeFormat).toMSecsSinceEpoch();
    // Any type other than 1 or 2, including a missing one that reads as 0, lists both kinds.
    const int type = body.value(u"type").toInt();
    QJsonArray records;
    int index = 0;
    for (const QJsonValue &value : data.payments) {
        const QJsonObject payment = value.toObject();
        // Counted before the filters, so a payment without a text id of its own keeps the same
        // number in every query: the third payment is "3" even when it is the only one listed.
        ++index;
        if (!inPeriod(payment, "time", startMs, endMs))
            continue;
        // Zero or missing hours are not a renewal here and are listed under type 2, while
        // statisticsFor counts such a payment as income.
        const bool renewal = payment.value(u"lessonHour").toDouble() > 0;
        if ((type == 1 && !renewal) || (type == 2 && renewal))
            continue;
        QJsonObject record{{QStringLiteral("id"), payment.value(u"id").toString(QString::number(index))},
                           {QStringLiteral("createDate"),
                            c.toString(QDateTime::fromMSecsSinceEpoch(qint64(payment.value(u"time").toDouble())),
                                       practiceDrillTimeFormat)}};
        for (const QString &key : {QStringLiteral("lessonHour"), QStringLiteral("price"), QStringLiteral("remark"),
                                  QStringLiteral("memberId"), QStringLiteral("name")})
            if (payment.contains(key))
                record.insert(key, payment.value(key));
        records.append(record);
    }
    return records;
}

// Builds one object per kind of income, keyed by month. A month without matching records has no
// key, so a reader must not expect a zero for it.
QJsonObject FakePracticeApi::incomeTrendFor(const Data &data, qint64 startMs, qint64 endMs)
{
    QJsonObject sale, consume, subscription;
    // A month not seen before reads as 0, so the first amount creates the key and later ones add
    // to it: 1200 and then 2480.5 leave 3680.5.
    auto add = [](QJsonObject &into, const QString &month, double amount) {
        into.insert(month, into.value(month).toDouble() + amount);
    };
    for (const QJsonValue &value : data.payments) {
        const QJsonObject payment = value.toObject();
        // Refunds are left out and not subtracted, so a month's sales can exceed the "totalAmount"
        // of statisticsFor for the same days.
        if (inPeriod(payment, "time", startMs, endMs) && payment.value(u"lessonHour").toDouble() > 0)
            add(sale, practiceDrillMonth(qint64(payment.value(u"time").toDouble())), payment.value(u"price").toDouble());
    }
    for (const QJsonValue &value : data.attendances) {
        const QJsonObject row = value.toObject();
        // Keeps the same attendances as the consumed income of statisticsFor: signed in and not
        // covered by a subscription.
        if (inPeriod(row, "time", startMs, endMs) && row.value(u"state").toInt() == 1
            && row.value(u"billingType").toInt() != 1)
            add(consume, practiceDrillMonth(qint64(row.value(u"time").toDouble())), row.value(u"amount").toDouble());
    }
    for (const QJsonValue &value : data.subscriptions) {
        const QJsonObject item = value.toObject();
        if (inPeriod(item, "createTime", startMs, endMs))
            add(subscription, practiceDrillMonth(qint64(item.value(u"createTime").toDouble())),
                item.value(u"price").toDouble());
    }
    // The older form has no key for subscriptions, so their sums are dropped, and sales go out
    // under "incomeTotal" in place of "saleIncome".
    if (data.legacyTrend)
        return QJsonObject{{QStringLiteral("incomeTotal"), sale}, {QStringLiteral("consumeIncome"), consume}};
    return QJsonObject{{QStringLiteral("saleIncome"), sale},
                       {QStringLiteral("consumeIncome"), consume},
                       {QStringLiteral("subscriptionIncome"), subscription}};
}
