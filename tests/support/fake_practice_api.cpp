/*
 * Answers the practice's routes from one shared Data that tests change between calls. The
 * constructor registers handlers holding shared_ptr copies of that Data and of the member-fake
 * pointer, so an edit or a later connectMembers shows in the next reply. Period replies are
 * counted on request by static functions that filter dated records through inPeriod, while a
 * non-empty fixed statistics object is returned as it stands. The demo builders supply ready Data:
 * demo() with fixed figures, datedDemo() with dated records for the counting to work on.
 */
#include "fake_practice_api.h"

#include "fake_device_api.h"
#include "fake_member_api.h"
#include "test_service.h"

#include <QHash>

#include "core/bean/member/member.h"
#include "core/bean/member/pinyin_initial.h"

namespace {
// An entry of the array as the list reads it: a colour and an index letter when it has none.
QJsonObject fakePracticeMember(QJsonObject student)
{
    // Only a missing key is filled in: a colour that is present, even an empty or null one, goes
    // out as the test wrote it.
    if (!student.contains(u"color"))
        student.insert(QStringLiteral("color"), QString::number(Member::defaultColor));
    // The index letter is worked out from the name here, so a test that renames a student without
    // setting "tagIndex" gets the matching letter in the next reply.
    if (!student.contains(u"tagIndex"))
        student.insert(QStringLiteral("tagIndex"), PinyinInitial::of(student.value(u"name").toString()));
    return student;
}
} // namespace

FakePracticeApi::FakePracticeApi(TestService &service, const FakeDeviceApi &devices)
    : m_data(std::make_shared<Data>())
{
    // The handlers capture these shared_ptr copies instead of `this`, so they keep their data
    // alive on their own and do not depend on this object's lifetime.
    auto data = m_data;
    auto members = m_members;
    // `members` points to a pointer that is still null at this stage. It is read on each request,
    // so connectMembers can switch the source after the route is registered.
    service.on(QStringLiteral("member/getMembersV2"), devices.signedIn([data, members](const TestService::Request &) {
        if (*members)
            return TestService::envelope((*members)->membersJson());
        // Entries that are not objects pass through untouched, which lets a test send a malformed
        // student to the list.
        QJsonArray students;
        for (const QJsonValue &student : std::as_const(data->students))
            students.append(student.isObject() ? QJsonValue(fakePracticeMember(student.toObject())) : student);
        return TestService::envelope(students);
    }), QStringLiteral("POST"));
    // Undefined and null differ here: undefined sends a success reply with no "data" key at all,
    // while null or any other value goes through the envelope.
    service.on(QStringLiteral("lesson/booking/count"), devices.signedIn([data](const TestService::Request &) {
        if (data->pendingBookings.isUndefined())
            return TestService::raw(200, R"({"code":0,"msg":"success"})", "application/json");
        return TestService::envelope(data->pendingBookings);
    }), QStringLiteral("GET"));
    // Fixed statistics win over the dated records and ignore the requested period. Clear them, as
    // datedDemo does, to have the figures counted.
    service.on(QStringLiteral("statistics/getStatisticsDataV3"), devices.signedIn([data](const TestService::Request &request) {
        if (!data->statistics.isEmpty())
            return TestService::envelope(data->statistics);
        // Millisecond times fit a double exactly, so the cast loses nothing. A bound missing from
        // the body reads as 0.
        const QJsonObject body = request.json().toObject();
        return TestService::envelope(statisticsFor(*data, qint64(body.value(u"startDatetime").toDouble()),
                                                   qint64(body.value(u"endDatetime").toDouble())));
    }), QStringLiteral("POST"));
    service.on(QStringLiteral("memberSubscription/income"), devices.signedIn([data](const TestService::Request &request) {
        const QJsonObject body = request.json().toObject();
        return TestService::envelope(incomeFor(*data, qint64(body.value(u"startDatetime").toDouble()),
                                               qint64(body.value(u"endDatetime").toDouble())));
    }), QStringLiteral("POST"));
    service.on(QStringLiteral("statistics/getConsumeIncomeDetail"), devices.signedIn([data](const TestService::Request &request) {
        const QJsonObject body = request.json().toObject();
        return TestService::envelope(consumeIncomeFor(*data, qint64(body.value(u"startDatetime").toDouble()),
                                                      qint64(body.value(u"endDatetime").toDouble())));
    }), QStringLiteral("POST"));
    installDrillDowns(service, devices);
}

// Both ends count: a record at exactly startMs or endMs is in. A missing or non-numeric time reads
// as 0, so such a record is left out of any period that starts after the epoch.
bool FakePracticeApi::inPeriod(const QJsonObject &record, const char *key, qint64 startMs, qint64 endMs)
{
    const qint64 time = qint64(record.value(QLatin1String(key)).toDouble());
    return time >= startMs && time <= endMs;
}

QJsonObject FakePracticeApi::attendanceAt(const QDateTime &time, const QString &memberId, const QString &memberName,
                                          double reduceHour, int state, const QString &reason, double amount)
{
    // Billing type 0 makes the record count as billed by the hour in the figures. "lessonId" and
    // "title" are not set here; a caller that needs them inserts them afterwards, as datedDemo
    // does.
    QJsonObject row{{QStringLiteral("time"), time.toMSecsSinceEpoch()},
                    {QStringLiteral("memberId"), memberId},
                    {QStringLiteral("memberName"), memberName},
                    {QStringLiteral("reduceHour"), reduceHour},
                    {QStringLiteral("state"), state},
                    {QStringLiteral("billingType"), 0},
                    {QStringLiteral("amount"), amount}};
    if (!reason.isEmpty())
        row.insert(QStringLiteral("reason"), reason);
    return row;
}

// Makes one pass over the attendances for the lesson rows, the hours per student and the consumed
// income, then one over the payments. allMemberStatisticsFor builds on the "memberStatistics"
// part, so its keys and order matter there too.
QJsonObject FakePracticeApi::statisticsFor(const Data &data, qint64 startMs, qint64 endMs)
{
    QJsonArray rows;
    // Students in the order they first appear, with their hours of hourly-billed lessons.
    QStringList order;
    // The hash finds a student's running total by id but has no stable order, so `order` keeps the
    // sequence for the reply.
    QHash<QString, QJsonObject> students;
    double consumed = 0;
    for (const QJsonValue &value : data.attendances) {
        const QJsonObject record = value.toObject();
        if (!inPeriod(record, "time", startMs, endMs))
            continue;
        // The reply's row is a copy of the record with "time" renamed to "startTime" and the money
        // value taken out; further keys a test adds to the record go out with it.
        QJsonObject row = record;
        row.remove(QStringLiteral("time"));
        row.remove(QStringLiteral("amount"));
        row.insert(QStringLiteral("startTime"), record.value(u"time"));
        // The figures name the lesson by number (exactly, past a double's range too); a test's
        // own unreadable id goes as it is.
        bool numeric = false;
        if (const qint64 lessonNumber = record.value(u"lessonId").toString().toLongLong(&numeric); numeric)
            row.insert(QStringLiteral("lessonId"), lessonNumber);
        rows.append(row);
        // The row is already in the list at this point, so absences and subscription lessons are
        // still shown. Only state 1 with a billing type other than 1 adds hours and consumed
        // income.
        if (record.value(u"state").toInt() != 1 || record.value(u"billingType").toInt() == 1)
            continue;
        consumed += record.value(u"amount").toDouble();
        const QString id = record.value(u"memberId").toString();
        // The first counted record of a student supplies the name; later ones only add hours. The
        // id is read as text, so records without a text "memberId" share one entry under the empty
        // id.
        if (!students.contains(id)) {
            order << id;
            students.insert(id, QJsonObject{{QStringLiteral("member_id"), id},
                                            {QStringLiteral("name"), record.value(u"memberName")},
                                            {QStringLiteral("num"), 0.0}});
        }
        // The reference is used at once, before another insert into the hash could invalidate it.
        // Lessons of 1.5 and 2 hours leave "num" at 3.5.
        QJsonObject &student = students[id];
        student.insert(QStringLiteral("num"), student.value(u"num").toDouble() + record.value(u"reduceHour").toDouble());
    }
    QJsonArray members;
    for (const QString &id : order)
        members.append(students.value(id));
    double income = 0, refunds = 0;
    int incomeCount = 0, returnCount = 0;
    for (const QJsonValue &value : data.payments) {
        const QJsonObject payment = value.toObject();
        if (!inPeriod(payment, "time", startMs, endMs))
            continue;
        // The sign of the hours decides, not the price: a refund carries a positive price and
        // negative hours. Zero or missing hours count as income. With all of datedDemo's payments
        // in the period, income is 1200 + 2480.5 = 3680.5, refunds are 150 and the total is
        // 3530.5.
        if (payment.value(u"lessonHour").toDouble() < 0) {
            refunds += payment.value(u"price").toDouble();
            ++returnCount;
        } else {
            income += payment.value(u"price").toDouble();
            ++incomeCount;
        }
    }
    return QJsonObject{{QStringLiteral("memberStatistics"), members},
                       {QStringLiteral("lessonMemberData"), rows},
                       {QStringLiteral("paymentStatistics"),
                        QJsonObject{{QStringLiteral("incomeAmount"), income},
                                    {QStringLiteral("consumeIncomeAmount"), consumed},
                                    {QStringLiteral("returnAmount"), refunds},
                                    {QStringLiteral("incomeCount"), incomeCount},
                                    {QStringLiteral("returnCount"), returnCount},
                                    {QStringLiteral("totalAmount"), income - refunds}}}};
}

// Subscriptions are dated by "createTime", not by their start date, and go into "details" whole.
// For both of datedDemo's subscriptions the total is 300.5 + 899 = 1199.5 and the sessions are 4 +
// 4 = 8.
QJsonObject FakePracticeApi::incomeFor(const Data &data, qint64 startMs, qint64 endMs)
{
    QJsonArray details;
    double total = 0;
    qint64 sessions = 0;
    for (const QJsonValue &value : data.subscriptions) {
        const QJsonObject subscription = value.toObject();
        if (!inPeriod(subscription, "createTime", startMs, endMs))
            continue;
        details.append(subscription);
        total += subscription.value(u"price").toDouble();
        sessions += qint64(subscription.value(u"usedTotal").toDouble());
    }
    return QJsonObject{{QStringLiteral("totalIncome"), total},
                       {QStringLiteral("count"), details.size()},
                       {QStringLiteral("totalSessions"), sessions},
                       {QStringLiteral("details"), details}};
}

QJsonArray FakePracticeApi::consumeIncomeFor(const Data &data, qint64 startMs, qint64 endMs)
{
    QJsonArray records;
    for (const QJsonValue &value : data.attendances) {
        const QJsonObject row = value.toObject();
        // This is the same choice of records as for the consumed income in statisticsFor, so the
        // amounts listed here add up to its "consumeIncomeAmount" for the same period. Change both
        // together.
        if (!inPeriod(row, "time", startMs, endMs) || row.value(u"state").toInt() != 1
            || row.value(u"billingType").toInt() == 1)
            continue;
        const double hours = row.value(u"reduceHour").toDouble();
        const double amount = row.value(u"amount").toDouble();
        // The member id goes out as a number, and text that is not a number becomes 0. The unit
        // price is derived: 270 for 1.5 hours gives 180, and a record without hours gets 0 instead
        // of a division by zero.
        QJsonObject record{{QStringLiteral("memberId"), row.value(u"memberId").toString().toLongLong()},
                           {QStringLiteral("startTime"), row.value(u"time")},
                           {QStringLiteral("unitPrice"), hours > 0 ? amount / hours : 0}};
        // Fields the record lacks stay out of the reply.
        for (const QString &key : {QStringLiteral("title"), QStringLiteral("lessonId"), QStringLiteral("memberName"),
                                  QStringLiteral("reduceHour"), QStringLiteral("amount")})
            if (row.contains(key))
                record.insert(key, row.value(key));
        records.append(record);
    }
    return records;
}

// Only the pointer is kept, so `members` must outlive the requests that list students. The array
// is copied over once, at this call: students put into data() later reach the member fake only if
// this is called again.
void FakePracticeApi::connectMembers(FakeMemberApi &members)
{
    *m_members = &members;
    for (const QJsonValue &value : std::as_const(m_data->students)) {
        const QJsonObject student = value.toObject();
        // An entry without a text id cannot be matched and is skipped. A student the member fake
        // already has keeps its details there.
        const QString id = student.value(u"id").toString();
        if (!id.isEmpty() && !members.student(id))
            members.addStudent({id, student.value(u"name").toString()});
    }
}

// The entry has no time, so it suits the fixed Data::statistics; records to be counted by period
// come from attendanceAt.
QJsonObject FakePracticeApi::attendance(const QString &memberName, double reduceHour, int state)
{
    return QJsonObject{{QStringLiteral("memberName"), memberName},
                       {QStringLiteral("reduceHour"), reduceHour},
                       {QStringLiteral("state"), state}};
}

FakePracticeApi::Data FakePracticeApi::demo()
{
    Data data;
    const QStringList names{QStringLiteral("王小明"), QStringLiteral("李思琪"), QStringLiteral("张子涵"),
                            QStringLiteral("陈一诺"), QStringLiteral("Emily Zhao"), QStringLiteral("刘浩然")};
    // Ids run from "1" to "6" in the order of the names. datedDemo relies on this when it turns a
    // name's index into an id by adding 1.
    int id = 1;
    for (const QString &name : names)
        data.students.append(QJsonObject{{QStringLiteral("id"), QString::number(id++)},
                                         {QStringLiteral("name"), name}});
    data.pendingBookings = 3;
    // Being non-empty, this object answers every period with the same figures.
    data.statistics = QJsonObject{
        {QStringLiteral("lessonMemberData"),
         QJsonArray{attendance(names[0], 1.5, 1), attendance(names[1], 2, 1), attendance(names[2], 1, 1),
                    attendance(names[3], 2, 2), attendance(names[4], 1.5, 1), attendance(names[5], 1, 0)}},
        {QStringLiteral("paymentStatistics"), QJsonObject{{QStringLiteral("incomeAmount"), 3680.5}}}};
    return data;
}

FakePracticeApi::Data FakePracticeApi::datedDemo(const QDate &today)
{
    Data data = demo();
    // Without this the fixed figures from demo() would still be answered and the dated records
    // below would not reach the statistics reply.
    data.statistics = QJsonObject();
    const QStringList names{QStringLiteral("王小明"), QStringLiteral("李思琪"), QStringLiteral("张子涵"),
                            QStringLiteral("陈一诺"), QStringLiteral("Emily Zhao"), QStringLiteral("刘浩然")};
    const QString leave = QStringLiteral("请假");
    const QString absent = QStringLiteral("旷课");
    // Today, and days before it in this month (or after it on the 1st), so the day, month and
    // default custom periods all have figures.
    const QDate first(today.year(), today.month(), 1);
    // Mirrors a day that would fall into the previous month: on the 15th day(3) is the 12th, but
    // on the 2nd it is the 5th. Mirroring happens only when `back` is at least the day of the
    // month, so with 12 as the largest step the result is at most the 24th and stays in the month.
    auto day = [&](int back) {
        const QDate date = today.addDays(-back);
        return date < first ? today.addDays(back) : date;
    };
    auto at = [](const QDate &date, int hour) { return QDateTime(date, QTime(hour, 0)); };
    const QStringList titles{QStringLiteral("钢琴课"), QStringLiteral("乐理"), QStringLiteral("视唱练耳")};
    // `student` is an index into `names`, so it must be from 0 to 5. Attended lessons are worth
    // 180 an hour (1.5 hours make 270); others are worth 0.
    auto add = [&](const QDateTime &time, int student, double hours, int state, const QString &reason = {}) {
        QJsonObject row = attendanceAt(time, QString::number(student + 1), names[student], hours, state, reason,
                                       state == 1 ? hours * 180 : 0);
        // Ids beyond a double's exact range, as the server's are.
        row.insert(QStringLiteral("lessonId"), QString::number(1890000000000000001LL + time.toSecsSinceEpoch() / 3600));
        // The title follows from the hour, so records of one lesson agree on it: 9 % 3 picks the
        // first title, 10 the second and 14 the third. The lesson id is derived from the hour too.
        row.insert(QStringLiteral("title"), titles[time.time().hour() % 3]);
        data.attendances.append(row);
    };
    // Two students at the same hour get the same lesson id, which gives one lesson with two
    // attendances.
    add(at(today, 9), 0, 1.5, 1);
    add(at(today, 9), 1, 1.5, 1);
    add(at(today, 14), 2, 1, 0, leave);
    add(at(today, 16), 3, 2, 1);
    // Each step adds a 10:00 and a 15:00 lesson. At 10:00 every third step lasts 2 hours and every
    // fifth is missed: step 5 is odd and gets the leave reason, step 10 is even and gets the
    // absence reason. The 15:00 student is three places further on, so the two lessons of a day
    // have different students.
    for (int back = 1; back <= 12; ++back) {
        add(at(day(back), 10), back % 6, back % 3 == 0 ? 2 : 1, back % 5 == 0 ? 0 : 1,
            back % 5 == 0 ? (back % 2 == 0 ? absent : leave) : QString());
        add(at(day(back), 15), (back + 3) % 6, 1.5, 1);
    }
    add(at(day(4), 18), 4, 1, 0, QStringLiteral("其他"));
    // The student comes from the number of payments so far, so the order of the pay() calls
    // decides who paid: the first call is student 1, the second student 2.
    auto pay = [&](const QDate &date, double price, double hours) {
        const int student = int(data.payments.size()) % 6;
        data.payments.append(QJsonObject{{QStringLiteral("time"), at(date, 11).toMSecsSinceEpoch()},
                                         {QStringLiteral("price"), price},
                                         {QStringLiteral("lessonHour"), hours},
                                         {QStringLiteral("memberId"), QString::number(student + 1)},
                                         {QStringLiteral("name"), names[student]}});
    };
    pay(today, 1200, 10);
    pay(day(3), 2480.5, 20);
    // A refund: negative hours with a positive price.
    pay(day(8), 150, -1);
    // The id is taken from the size before the append, so ids start at 1. The member id is a
    // number here, while attendances and payments hold it as text.
    auto subscribe = [&](const QDate &date, int student, double price) {
        data.subscriptions.append(QJsonObject{{QStringLiteral("id"), data.subscriptions.size() + 1},
                                              {QStringLiteral("memberId"), student + 1},
                                              {QStringLiteral("memberName"), names[student]},
                                              {QStringLiteral("periodType"), 1},
                                              {QStringLiteral("startDate"), date.toString(Qt::ISODate)},
                                              {QStringLiteral("endDate"), date.addMonths(1).toString(Qt::ISODate)},
                                              {QStringLiteral("price"), price},
                                              {QStringLiteral("limitType"), 0},
                                              {QStringLiteral("status"), 1},
                                              {QStringLiteral("createTime"), at(date, 12).toMSecsSinceEpoch()},
                                              {QStringLiteral("usedTotal"), 4}});
    };
    subscribe(today, 5, 300.5);
    subscribe(day(6), 4, 899);
    return data;
}
