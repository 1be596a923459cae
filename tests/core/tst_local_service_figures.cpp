// The figures the local service keeps up to date change by change (the student list, the
// statistics, the booking count, the assistant's students) are those a start counts afresh from
// the stored practice.
#include "core/http/later_deleter.h"
#include "core/service/mobile_encryption_service.h"
#include "core/util/device_util.h"
#include "demo_practice.h"
#include "local_practice.h"
#include "local_service_process.h"
#include "test_env.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <QCoro/QCoroNetworkReply>

#include <functional>

using TestEnv::await;
using namespace Qt::StringLiterals;

namespace {
// One request in a form both sides can take: figuresCall sends it over HTTP, figuresAnswer hands
// it to a practice in this process. It carries the writes, sign-in calls and PATCH requests as
// well as the reads.
struct FiguresRead {
    QByteArray method;
    // Relative to the service's address, with no leading slash, and it may carry a query string.
    QString path;
    // Sent for methods other than GET; a GET leaves it empty.
    QJsonObject body;
};

// Base, token and read are taken by value because a coroutine keeps its own copies of such
// parameters while suspended, whereas references could outlive the caller's temporaries.
QCoro::Task<QJsonObject> figuresCall(QString base, QString token, FiguresRead read)
{
    // Declared before the reply so that the reply is released first, while its manager still
    // exists.
    const std::unique_ptr<QNetworkAccessManager, LaterDeleter> network(new QNetworkAccessManager);
    QNetworkRequest request(QUrl(base + read.path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // The sign-in calls run before there is a token and go out without the header.
    if (!token.isEmpty())
        request.setRawHeader("token", token.toUtf8());
    // Verbs other than GET go through sendCustomRequest, so POST and PATCH take the same way with
    // a JSON body.
    const std::unique_ptr<QNetworkReply, LaterDeleter> reply(
        read.method == "GET" ? network->get(request)
                             : network->sendCustomRequest(request, read.method, QJsonDocument(read.body).toJson()));
    // Neither the network error nor the HTTP status is looked at. A body that is not a JSON object
    // becomes an empty object, which callers see as a missing code, read as -1.
    co_await reply.get();
    co_return QJsonDocument::fromJson(reply->readAll()).object();
}

// The same read answered by a practice in this process.
QJsonObject figuresAnswer(LocalPractice &practice, const QString &token, const FiguresRead &read)
{
    TestService::Request request;
    request.method = QString::fromLatin1(read.method);
    // Over HTTP the query travels inside the URL, but here it has to be split off by hand:
    // "lesson/note?lessonId=12" becomes the path "lesson/note" and the query lessonId=12. A path
    // without a question mark leaves the query empty.
    request.path = read.path.section(u'?', 0, 0);
    request.query = QUrlQuery(read.path.section(u'?', 1));
    request.headers = {{QStringLiteral("token"), token}, {QStringLiteral("content-type"), QStringLiteral("application/json")}};
    if (read.method != "GET")
        request.body = QJsonDocument(read.body).toJson(QJsonDocument::Compact);
    return QJsonDocument::fromJson(practice.answer(request).body).object();
}

// Where two answers first part, for the failure's message.
QString figuresFirstDifference(const QJsonValue &live, const QJsonValue &fresh, const QString &at = {})
{
    // Descends into the first child that differs and extends the path on the way, so the message
    // points at a single value, such as ".data[2].name". The keys of both sides are joined because
    // a key on one side alone is a difference too; its value on the other side reads as undefined.
    if (live.isObject() && fresh.isObject()) {
        const QJsonObject a = live.toObject();
        const QJsonObject b = fresh.toObject();
        QStringList keys = a.keys() + b.keys();
        keys.removeDuplicates();
        for (const QString &key : std::as_const(keys))
            if (a.value(key) != b.value(key))
                return figuresFirstDifference(a.value(key), b.value(key), at + u'.' + key);
    } else if (live.isArray() && fresh.isArray()) {
        const QJsonArray a = live.toArray();
        const QJsonArray b = fresh.toArray();
        // Runs to the longer length, since at() gives undefined past the end. With [1, 2] against
        // [1, 2, 3] the first difference is found at index 2 and reported as "[2]".
        for (qsizetype index = 0; index < std::max(a.size(), b.size()); ++index)
            if (a.at(index) != b.at(index))
                return figuresFirstDifference(a.at(index), b.at(index), at + u'[' + QString::number(index) + u']');
    }
    // Plain values carry their JSON type number, because a number 5 and a string "5" print alike
    // but are unequal: they show as "5 (2)" and "5 (3)". A missing value shows as an empty text
    // with 128, the number of the undefined type.
    const auto text = [](const QJsonValue &value) {
        return value.isObject()  ? QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact))
               : value.isArray() ? QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact))
                                 : value.toVariant().toString() + u" (" + QString::number(int(value.type())) + u')';
    };
    return at + u": kept " + text(live) + u", counted afresh " + text(fresh);
}

// The stored practice of a data folder copied to another, as it stands between two requests.
bool figuresCopyStore(const QString &from, const QString &to)
{
    // The target folder is used again for each comparison, and QFile::copy does not overwrite.
    // Clearing it also keeps a log left by the previous copy from being paired with the new
    // database.
    for (const QString &name : QDir(to).entryList(QDir::Files))
        QFile::remove(QDir(to).filePath(name));
    // Changes already committed may still be in SQLite's write-ahead log and not yet in the
    // database file, so the two go together. A missing file is skipped, as the log need not exist;
    // a failed copy of an existing one is reported.
    for (const QString &name : {u"practice.db"_s, u"practice.db-wal"_s})
        if (QFile::exists(QDir(from).filePath(name)) && !QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name)))
            return false;
    return true;
}
} // namespace

// Runs a single long scenario against a real service process. The changes build on one another, so
// they cannot be reordered or run alone without checking which ids they share.
class TestLocalServiceFigures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Storage is replaced and the device data initialised before the scenario, whose login
        // body is completed by DeviceUtil::appendTo.
        TestEnv::putFreshStorage();
        await(DeviceUtil::init());
    }

    // Each kind of change, read back after it: every figure read answers what a start counting
    // the stored practice afresh answers.
    void everyFigureReadAfterEachChangeIsWhatAStartCounts()
    {
        // The folder holds the running service's store, and the copy is where the fresh practices
        // are opened. Both are declared before the service so that it is destroyed before its
        // folder is removed.
        QTemporaryDir folder;
        QTemporaryDir copy;
        LocalServiceProcess service;
        QVERIFY(service.start(folder.path()));
        // The paths have no leading slash and are simply appended, so the address must end with
        // one.
        QString base = service.address();
        if (!base.endsWith(u'/'))
            base += u'/';
        const auto call = [&base](const QString &token, const FiguresRead &read) { return await(figuresCall(base, token, read)); };
        // Signed in with the demo number.
        const QString mobile = QString::fromLatin1(DemoPractice::mobile);
        // The code has to be requested before it can be waited for, and the request id in this
        // answer goes back with the login as msgId.
        const QJsonObject sent = call({}, {"POST", u"verifyCode/sendCode"_s,
                                           MobileEncryptionService::instance().signedCodeRequest(mobile, QDateTime::currentMSecsSinceEpoch())});
        QJsonObject login = MobileEncryptionService::instance().encryptRequestFields(mobile).toJson();
        // The code is taken from the service's own output, where the middle of the number is
        // masked: for a number starting with 138 and ending with 5678 the pattern looks for
        // "138****5678: " and six digits.
        login.insert(u"verifyCode"_s, service.waitFor(u"SMS code for %1\\*{4}%2: (\\d{6})"_s.arg(mobile.left(3), mobile.right(4))));
        login.insert(u"msgId"_s, sent.value(u"data").toObject().value(u"requestId").toString());
        DeviceUtil::appendTo(login);
        const QString token = call({}, {"POST", u"login"_s, login}).value(u"data").toObject().value(u"token").toString();
        QVERIFY(!token.isEmpty());

        // A write's data, failing the test unless it answered code 0.
        QString step;
        // Gives undefined when the code is missing or not 0, which the steps test with
        // isUndefined(). An accepted answer therefore needs a data member: null counts as success,
        // while an absent one reads like a refusal. The warning carries the current step's name,
        // since the same path serves several steps.
        const auto write = [&](const QString &path, const QJsonObject &body) {
            const QJsonObject reply = call(token, {"POST", path, body});
            if (reply.value(u"code").toInt(-1) != 0)
                qWarning().noquote() << step << path << QJsonDocument(reply).toJson(QJsonDocument::Compact);
            return reply.value(u"code").toInt(-1) == 0 ? reply.value(u"data") : QJsonValue(QJsonValue::Undefined);
        };
        // A period from the epoch to the year 2100 takes in all the lessons and payments the
        // scenario makes, whatever day it runs on.
        const qint64 farEnd = QDateTime(QDate(2100, 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
        const QJsonObject always{{u"startDatetime"_s, 0}, {u"endDatetime"_s, farEnd}};
        // Lessons are asked for by the numbers 1 to 2000, so one with a higher id would be missing
        // from the roster on both sides.
        QJsonArray everyLesson;
        for (int id = 1; id <= 2000; ++id)
            everyLesson.append(id);
        // The id of the lesson that has a note, empty until the note is saved. From then on the
        // note is read back as well.
        QString noted;
        QList<FiguresRead> reads{
            {"POST", u"member/getMembersV2"_s, {}},
            {"GET", u"lesson/booking/count"_s, {}},
            {"POST", u"statistics/getStatisticsDataV3"_s, always},
            {"POST", u"statistics/getAllMemberStatistics"_s, always},
            {"POST", u"statistics/getMemberSignList"_s, {{u"lessonIds"_s, QJsonValue::Null}}},
            // The roster too: every lesson asked for by its number.
            {"POST", u"statistics/getMemberSignList"_s, {{u"lessonIds"_s, everyLesson}}},
            {"POST", u"statistics/getPaymentRecordByType"_s,
             {{u"startDatetime"_s, u"2000-01-01 00:00:00"_s}, {u"endDatetime"_s, u"2099-12-31 23:59:59"_s}, {u"type"_s, 0}}},
            {"POST", u"statistics/getRecentFiveMonthIncomeTrendData"_s, always},
            {"POST", u"statistics/getConsumeIncomeDetail"_s, always},
            {"POST", u"memberSubscription/income"_s, always},
            // What the writes that move no figure change, read back the same way.
            {"GET", u"schedule/list"_s, {}},
            {"GET", u"teacherRestTime/list"_s, {}},
            {"GET", u"teacherBookingSetting/detail"_s, {}},
            {"GET", u"lesson/booking/pending"_s, {}},
        };
        // Every figure read as the service answers it, and as a start on a copy of its folder does.
        const auto sameAsAStart = [&](const std::function<void(LocalPractice &)> &more = {}) -> QString {
            // The note's read is added once: later calls find it as the last entry. Anything else
            // appended to the list afterwards would defeat this check.
            if (!noted.isEmpty() && reads.constLast().path != u"lesson/note?lessonId="_s + noted)
                reads.append({"GET", u"lesson/note?lessonId="_s + noted, {}});
            // The service's answers are collected before its store is copied, with no write in
            // between, so both sides speak of the same state.
            QList<QJsonObject> live;
            for (const FiguresRead &read : reads)
                live << call(token, read);
            if (!figuresCopyStore(folder.path(), copy.path()))
                return u"the store could not be copied"_s;
            // A new practice on the copy has none of the running service's memory, so what it
            // answers must come from the stored data.
            LocalPractice fresh(LocalPractice::Kind::demo, copy.path(), u"10001"_s, mobile);
            QString message;
            // Any result other than restored would mean comparing with something else than the
            // stored practice.
            if (fresh.open(false, &message) != LocalStore::Loaded::restored)
                return u"the copy was not read back: "_s + message;
            for (qsizetype index = 0; index < reads.size(); ++index) {
                const QJsonObject counted = figuresAnswer(fresh, token, reads.at(index));
                // Checked before the comparison, because two equal refusals would otherwise pass
                // as equal figures.
                if (live.at(index).value(u"code").toInt(-1) != 0)
                    return reads.at(index).path + u" was refused"_s;
                if (live.at(index) != counted)
                    return reads.at(index).path + u' ' + figuresFirstDifference(live.at(index), counted);
            }
            // Runs while the fresh practice is still open, and is reached when all reads agreed.
            // An empty return value means no difference.
            if (more)
                more(fresh);
            return QString();
        };
        // The untouched practice is compared first, so a later difference can be put down to the
        // change just made.
        QCOMPARE(sameAsAStart(), QString());

        // Taken once, so that steps placing lessons relative to it agree with each other however
        // long the run lasts.
        const QDateTime now = QDateTime::currentDateTime();
        const auto lessonBody = [](const QDateTime &start, const QJsonArray &students, int type = 0) {
            // The end is one hour after the start, both in milliseconds since the epoch. The
            // colour is cast because 0xFF01A1EF is an unsigned literal too large for int, and
            // QJsonValue has no unsigned constructor to choose.
            return QJsonObject{{u"title"_s, u"统计课"_s},
                               {u"startTime"_s, start.toMSecsSinceEpoch()},
                               {u"endTime"_s, start.addSecs(3600).toMSecsSinceEpoch()},
                               {u"color"_s, qint64(0xFF01A1EF)},
                               {u"type"_s, type},
                               {u"states"_s, 0},
                               {u"lessonHour"_s, 1},
                               {u"memberIds"_s, students}};
        };
        // Returns the new lesson's id, or an empty string when the write was refused, because
        // undefined data turns into an empty object. The schedule key is left out unless one is
        // given.
        const auto addLesson = [&](const QDateTime &start, const QJsonArray &students, const QString &scheduleId = {}) {
            QJsonObject body = lessonBody(start, students);
            if (!scheduleId.isEmpty())
                body.insert(u"scheduleId"_s, scheduleId);
            return write(u"lessonV3/addLesson"_s, body).toObject().value(u"id").toString();
        };
        // The states of a lesson's students by their student's id.
        const auto statesOf = [&](const QString &lessonId) {
            // Finishing a lesson or changing a sign-in addresses a student's state by its own id,
            // not by the student's, so those steps look it up here. A student not in the lesson
            // gives an empty string.
            QHash<QString, QString> states;
            const QJsonObject detail = call(token, {"POST", u"lessonV3/detail?lessonId="_s + lessonId, {}}).value(u"data").toObject();
            for (const QJsonValue &state : detail.value(u"lessonMemberStateEntities").toArray())
                states.insert(state.toObject().value(u"memberId").toString(), state.toObject().value(u"id").toString());
            return states;
        };
        const auto finish = [&](const QString &lessonId, const QJsonArray &students) {
            return write(u"lessonV3/finish"_s, {{u"lessonId"_s, lessonId}, {u"lessonMemberList"_s, students}});
        };
        // An entry for finish, billed in lesson hours by default; a step billing to a plan
        // overwrites billingType. The reason is sent only when there is one.
        const auto signedIn = [](const QString &stateId, double hours, int state = 1, const QString &reason = {}) {
            QJsonObject entry{{u"id"_s, stateId}, {u"state"_s, state}, {u"reduceHour"_s, hours}, {u"billingType"_s, 0}};
            if (!reason.isEmpty())
                entry.insert(u"reason"_s, reason);
            return entry;
        };

        // Ids handed from one step to later ones. The lesson, for example, is added, finished,
        // given a note and moved, and is deleted near the end.
        QString lesson, other, series, plan, renewal, refund, tag, schedule, summer, stateOf4, added;
        qint64 seriesStart = 0;
        // Pairs of a name, used in messages, and a change that returns whether it was accepted.
        // The order matters: a plan must be sold before a lesson is billed to it, and the refund
        // must exist before it is deleted.
        const QList<std::pair<QString, std::function<bool()>>> changes{
            {u"a lesson added"_s, [&] { lesson = addLesson(now.addDays(-1), {u"2"_s, u"3"_s}); return !lesson.isEmpty(); }},
            {u"a lesson finished"_s, [&] {
                 // Covers two outcomes in one lesson: student 2 is signed in for 1.5 hours,
                 // student 3 gets state 0 with a reason and 1 hour.
                 const QHash<QString, QString> states = statesOf(lesson);
                 return !finish(lesson, {signedIn(states.value(u"2"_s), 1.5), signedIn(states.value(u"3"_s), 1, 0, u"请假"_s)}).isUndefined();
             }},
            {u"a note saved"_s, [&] {
                 // Setting this makes the comparison after this step read the note too.
                 noted = lesson;
                 return !write(u"lesson/note/save"_s, {{u"lessonId"_s, lesson}, {u"content"_s, u"音阶练习"_s}, {u"homework"_s, u"每天二十分钟"_s},
                                                       {u"nextPlan"_s, u"新曲目"_s}, {u"privateMemo"_s, QString()}}).isUndefined();
             }},
            {u"a note's feedback given"_s, [&] {
                 return !write(u"lesson/note/feedback"_s, {{u"lessonId"_s, lesson}, {u"memberId"_s, u"2"_s}, {u"rating"_s, 5},
                                                           {u"comment"_s, u"很认真"_s}}).isUndefined();
             }},
            {u"the rest times saved"_s, [&] {
                 // One entry carries an id and the other does not. Times are minutes of the day:
                 // 11 * 60 = 660 is 11:00 and 13 * 60 = 780 is 13:00.
                 return !write(u"teacherRestTime/saveAll"_s, {{u"items"_s, QJsonArray{
                                   QJsonObject{{u"id"_s, u"rest-demo"_s}, {u"weekday"_s, 3}, {u"startMinute"_s, 11 * 60}, {u"endMinute"_s, 13 * 60}},
                                   QJsonObject{{u"weekday"_s, 6}, {u"startMinute"_s, 18 * 60}, {u"endMinute"_s, 19 * 60}}}}}).isUndefined();
             }},
            {u"the booking setting saved"_s, [&] {
                 return !write(u"teacherBookingSetting/save"_s, {{u"id"_s, u"booking-demo"_s}, {u"bookingEnabled"_s, 0},
                                                                 {u"bookingMinAdvanceMinutes"_s, 60}, {u"scheduleStartMinute"_s, 9 * 60},
                                                                 {u"scheduleEndMinute"_s, 20 * 60}}).isUndefined();
             }},
            {u"a timetable created"_s, [&] {
                 summer = write(u"schedule/create"_s, {{u"name"_s, u"暑期课表"_s}, {u"color"_s, qint64(0xFF10B981)}}).toObject().value(u"id").toString();
                 return !summer.isEmpty();
             }},
            {u"a timetable renamed"_s, [&] {
                 return !write(u"schedule/update"_s, {{u"id"_s, summer}, {u"name"_s, u"暑假课表"_s}}).isUndefined();
             }},
            {u"a renewal"_s, [&] {
                 // The id arrives as a number and is kept as text. A refused write has no integer
                 // in it and becomes "0", which is how refusal is recognised here and for the
                 // refund and the plan.
                 renewal = QString::number(write(u"paymentRecord/submit"_s, {{u"memberId"_s, u"2"_s}, {u"price"_s, u"2000"_s}, {u"lessonHour"_s, 10}}).toInteger());
                 return renewal != u"0";
             }},
            {u"a refund"_s, [&] {
                 // Goes through the same path as the renewal and differs by its negative lesson
                 // hours.
                 refund = QString::number(write(u"paymentRecord/submit"_s, {{u"memberId"_s, u"3"_s}, {u"price"_s, u"150"_s}, {u"lessonHour"_s, -1}}).toInteger());
                 return refund != u"0";
             }},
            {u"a sign-in changed"_s, [&] {
                 // Student 3 goes from state 0 with 1 hour to state 1 with 2 hours, so a finished
                 // lesson's counts have to move.
                 return !write(u"lessonState/updateV2"_s, {{u"id"_s, statesOf(lesson).value(u"3"_s)}, {u"state"_s, 1}, {u"reduceHour"_s, 2}}).isUndefined();
             }},
            {u"a student added to a lesson"_s, [&] {
                 // The write's own result is not used; the step succeeds if student 4 now has a
                 // state in the lesson. Its id is kept for the next step, which removes it.
                 write(u"lessonState/add"_s, {{u"lessonId"_s, lesson}, {u"reduceHour"_s, 1}, {u"memberIdList"_s, QJsonArray{u"4"_s}}});
                 stateOf4 = statesOf(lesson).value(u"4"_s);
                 return !stateOf4.isEmpty();
             }},
            {u"a student taken off a lesson"_s, [&] {
                 return !write(u"lessonState/deleteV2"_s, {{u"id"_s, stateOf4}, {u"state"_s, 0}, {u"memberId"_s, u"4"_s}, {u"reduceHour"_s, 1}}).isUndefined();
             }},
            {u"a lesson renamed and moved"_s, [&] {
                 // Shifts the finished lesson from one day ago to two days ago, so whatever is
                 // counted by day must leave the old day and enter the new one.
                 return !write(u"lesson/updateLessonV2"_s, {{u"id"_s, lesson}, {u"title"_s, u"改名课"_s},
                                                           {u"startTime"_s, now.addDays(-2).toMSecsSinceEpoch()},
                                                           {u"endTime"_s, now.addDays(-2).addSecs(3600).toMSecsSinceEpoch()}}).isUndefined();
             }},
            {u"a series added"_s, [&] {
                 // Starting tomorrow at 8:00 keeps the series in the future at whatever hour the
                 // test runs. The steps after it find their occurrences by adding whole weeks to
                 // seriesStart.
                 const QDateTime start(QDate::currentDate().addDays(1), QTime(8, 0));
                 seriesStart = start.toMSecsSinceEpoch();
                 QJsonObject body = lessonBody(start, {u"1"_s}, 3);
                 body.insert(u"recurrenceRule"_s, u"FREQ=WEEKLY"_s);
                 series = write(u"lessonV3/addLesson"_s, body).toObject().value(u"id").toString();
                 return !series.isEmpty();
             }},
            {u"an occurrence moved"_s, [&] {
                 // The second occurrence, one week in. Its new times are 30 and 90 minutes after
                 // the old start, so 8:00 to 9:00 becomes 8:30 to 9:30.
                 const qint64 start = seriesStart + 7LL * 24 * 3600 * 1000;
                 return !write(u"lesson/exceptDatetimeCreateNewLesson"_s,
                               {{u"recurrentLessonId"_s, series}, {u"needExceptDatetime"_s, start},
                                {u"newLesson"_s, QJsonObject{{u"startTime"_s, start + 1800000}, {u"endTime"_s, start + 5400000}}}}).isUndefined();
             }},
            {u"an occurrence made a lesson of its own"_s, [&] {
                 // The third occurrence, 14 days in, which leaves the one moved in the previous
                 // step alone.
                 return !write(u"lessonV3/update"_s, {{u"id"_s, series}, {u"scope"_s, 0}, {u"selectedTime"_s, seriesStart + 14LL * 24 * 3600 * 1000}}).isUndefined();
             }},
            {u"a series split"_s, [&] {
                 // The new part begins at the fifth occurrence, 28 days in and an hour later, at
                 // 9:00. The old series ends at 23:59:59 the day before, so the two share no day.
                 const QDateTime from = QDateTime::fromMSecsSinceEpoch(seriesStart).addDays(28).addSecs(3600);
                 return !write(u"lessonV3/updateLoopLessonTodayAfter"_s,
                               {{u"updateLessonRule"_s, u"FREQ=WEEKLY"_s}, {u"updateLessonLessonId"_s, series},
                                {u"recurrenceEndDate"_s, QDateTime(from.date().addDays(-1), QTime(23, 59, 59)).toMSecsSinceEpoch()},
                                {u"lesson"_s, QJsonObject{{u"title"_s, u"统计课"_s}, {u"startTime"_s, from.toMSecsSinceEpoch()},
                                                        {u"endTime"_s, from.addSecs(3600).toMSecsSinceEpoch()},
                                                        {u"recurrenceRule"_s, u"FREQ=WEEKLY"_s}, {u"type"_s, 3},
                                                        {u"states"_s, 0}, {u"lessonHour"_s, 1}}}}).isUndefined();
             }},
            {u"a series deleted"_s, [&] {
                 return !write(u"lesson/deleteLesson"_s, {{u"lessonId"_s, series}, {u"scope"_s, 2}}).isUndefined();
             }},
            {u"a student added"_s, [&] {
                 // Kept for the last step, where the assistant finishes a lesson of this student.
                 added = write(u"member/addMemberV2"_s, {{u"name"_s, u"新来的"_s}}).toObject().value(u"id").toString();
                 return !added.isEmpty();
             }},
            {u"a student renamed"_s, [&] {
                 // The new name is looked for again at the end, among the students the assistant
                 // names.
                 return !write(u"member/updateMember"_s, {{u"id"_s, u"2"_s}, {u"name"_s, u"李思琪改"_s}, {u"tags"_s, QJsonArray()}}).isUndefined();
             }},
            {u"a plan sold"_s, [&] {
                 // Started three days ago, so the lesson billed to it two steps later falls inside
                 // its period even when the test runs just after midnight.
                 const QJsonObject sold = write(u"memberSubscription/add"_s,
                                                {{u"memberId"_s, u"2"_s}, {u"periodType"_s, 1},
                                                 {u"startDate"_s, QDate::currentDate().addDays(-3).toString(Qt::ISODate)},
                                                 {u"endDate"_s, QDate::currentDate().addMonths(1).toString(Qt::ISODate)},
                                                 {u"limitType"_s, 0}, {u"limitCount"_s, 0}, {u"price"_s, 300}}).toObject();
                 plan = QString::number(sold.value(u"id").toInteger());
                 return plan != u"0";
             }},
            {u"a plan changed"_s, [&] {
                 return !write(u"memberSubscription/update"_s,
                               {{u"id"_s, plan.toLongLong()}, {u"memberId"_s, u"2"_s}, {u"periodType"_s, 9},
                                {u"startDate"_s, QDate::currentDate().addDays(-3).toString(Qt::ISODate)},
                                {u"endDate"_s, QDate::currentDate().addMonths(2).toString(Qt::ISODate)},
                                {u"limitType"_s, 2}, {u"limitCount"_s, 3}, {u"price"_s, 350}}).isUndefined();
             }},
            {u"a lesson billed to the plan finished"_s, [&] {
                 // Three hours ago and one hour long, so it is over by now. Its entry replaces the
                 // default billing type 0 with 1 and names the plan.
                 other = addLesson(now.addSecs(-3 * 3600), {u"2"_s});
                 QJsonObject byPlan = signedIn(statesOf(other).value(u"2"_s), 1);
                 byPlan.insert(u"billingType"_s, 1);
                 byPlan.insert(u"subscriptionId"_s, plan.toLongLong());
                 return !other.isEmpty() && !finish(other, {byPlan}).isUndefined();
             }},
            {u"a plan paused"_s, [&] {
                 return !write(u"memberSubscription/pause"_s, {{u"subscriptionId"_s, plan.toLongLong()},
                                                              {u"startDate"_s, QDate::currentDate().addDays(1).toString(Qt::ISODate)},
                                                              {u"endDate"_s, QDate::currentDate().addDays(3).toString(Qt::ISODate)}}).isUndefined();
             }},
            {u"a plan resumed"_s, [&] { return !write(u"memberSubscription/resume"_s, {{u"subscriptionId"_s, plan.toLongLong()}}).isUndefined(); }},
            {u"a payment's price changed"_s, [&] {
                 // Here the data itself must be true, as for the deletion below; code 0 alone is
                 // not enough.
                 return write(u"paymentRecord/updatePrice"_s, {{u"id"_s, renewal}, {u"price"_s, 2400}}).toBool();
             }},
            {u"a payment deleted"_s, [&] { return write(u"paymentRecord/deleteById"_s, {{u"id"_s, refund}}).toBool(); }},
            {u"a tag given and taken off every student"_s, [&] {
                 // The tag is created, given to student 3 and deleted in one step, so the figures
                 // are compared after the deletion and not in between.
                 tag = write(u"member/tag/add"_s, {{u"label"_s, u"周末班"_s}}).toObject().value(u"id").toString();
                 return !tag.isEmpty()
                        && !write(u"member/updateMember"_s, {{u"id"_s, u"3"_s}, {u"name"_s, u"张子涵"_s}, {u"tags"_s, QJsonArray{tag}}}).isUndefined()
                        && !write(u"member/tag/delete"_s, {{u"id"_s, tag}}).isUndefined();
             }},
            {u"a booking confirmed"_s, [&] {
                 // Relies on the demo practice holding a pending booking; with none the step
                 // counts as refused.
                 const QJsonArray pending = call(token, {"GET", u"lesson/booking/pending"_s, {}}).value(u"data").toArray();
                 return !pending.isEmpty()
                        && !write(u"lesson/booking/confirm"_s, {{u"lessonId"_s, pending.at(0).toObject().value(u"lessonId")}}).isUndefined();
             }},
            {u"a schedule with a finished lesson deleted"_s, [&] {
                 // The schedule gets a lesson that is already finished before it is deleted, so
                 // the deletion meets a lesson that has been counted.
                 schedule = write(u"schedule/create"_s, {{u"name"_s, u"周末课表"_s}, {u"color"_s, qint64(0xFF3B82F6)}}).toObject().value(u"id").toString();
                 const QString inIt = addLesson(now.addDays(-3), {u"5"_s}, schedule);
                 return !inIt.isEmpty() && !finish(inIt, {signedIn(statesOf(inIt).value(u"5"_s), 1)}).isUndefined()
                        && !write(u"schedule/delete"_s, {{u"id"_s, schedule}}).isUndefined();
             }},
            {u"a finished lesson deleted"_s, [&] { return !write(u"lessonV3/deleteLesson"_s, {{u"lessonId"_s, lesson}}).isUndefined(); }},
            {u"a student deleted"_s, [&] { return !write(u"member/deleteMemberById"_s, {{u"memberId"_s, u"6"_s}}).isUndefined(); }},
            {u"a lesson finished by the assistant"_s, [&] {
                 // The message asks to mark today's lesson as completed. The chat answers with a
                 // proposed action, which a second request confirms by its id and version; the
                 // step holds when the status comes back as CONFIRMED.
                 const QString today = addLesson(QDateTime(QDate::currentDate(), QTime(0, 5)), {added});
                 const QJsonObject action = write(u"ai/v2/chat"_s, {{u"message"_s, u"把今天这节课标记为已完成"_s}, {u"selectedLessonId"_s, today}})
                                                .toObject().value(u"lessonAction"_s).toObject();
                 return !action.isEmpty()
                        && write(u"ai/v2/lesson-actions/"_s + action.value(u"actionId").toString() + u"/confirm"_s,
                                 {{u"version"_s, action.value(u"version")}}).toObject().value(u"status").toString() == u"CONFIRMED";
             }},
        };
        // The first refusal or difference ends the test, as later steps need the ids and states of
        // earlier ones. The step's name is set before the change so that a warning from write
        // carries it.
        for (const auto &[name, change] : changes) {
            step = name;
            QVERIFY2(change(), qPrintable(name + u": refused"_s));
            const QString difference = sameAsAStart();
            QVERIFY2(difference.isEmpty(), qPrintable(name + u": "_s + difference));
        }

        // The assistant's students: a draft given every student names them as the list does.
        QJsonArray everyStudent;
        for (const QJsonValue &student : call(token, {"POST", u"member/getMembersV2"_s, {}}).value(u"data").toArray())
            everyStudent.append(student.toObject().value(u"id"));
        // Student 6 was deleted in an earlier step and is added by hand, so the draft is also
        // asked to name someone who has been deleted.
        everyStudent.append(u"6"_s);
        QVERIFY(everyStudent.size() > 8);
        // Takes the way of asking as a parameter, so the same exchange runs against the service
        // and the fresh practice. The chat message, asking for a piano lesson tomorrow at three,
        // yields a draft; a PATCH with the draft's version then replaces its students, and the
        // answer's members are returned.
        const auto draftedMembers = [&everyStudent](const std::function<QJsonObject(const FiguresRead &)> &ask) {
            const QJsonObject draft = ask({"POST", u"ai/v2/chat"_s, {{u"message"_s, u"明天下午三点给王小明加一节钢琴课"_s}}})
                                          .value(u"data").toObject().value(u"scheduleDraft").toObject();
            return ask({"PATCH", u"ai/v2/schedule-drafts/"_s + draft.value(u"draftId").toString(),
                        {{u"version"_s, draft.value(u"version")}, {u"updates"_s, QJsonObject{{u"memberIds"_s, everyStudent}}}}})
                .value(u"data").toObject().value(u"members").toArray();
        };
        const QJsonArray live = draftedMembers([&](const FiguresRead &read) { return call(token, read); });
        // Each id asked for must be named, the deleted student included.
        QCOMPARE(live.size(), everyStudent.size());
        // Shows that the draft uses the name given by the renaming step, which mere agreement of
        // both sides would not prove.
        QVERIFY(QJsonDocument(live).toJson().contains("李思琪改"));
        QJsonArray counted;
        // The fresh practice closes when the comparison returns, so its draft is made inside the
        // callback. If a read differs, the callback is skipped, and this line fails before the
        // empty list is compared.
        QCOMPARE(sameAsAStart([&](LocalPractice &fresh) {
                     counted = draftedMembers([&](const FiguresRead &read) { return figuresAnswer(fresh, token, read); });
                 }),
                 QString());
        // The two sides made separate drafts, so only the members are compared, not draft ids or
        // versions.
        QVERIFY2(live == counted, qPrintable(figuresFirstDifference(live, counted)));
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestLocalServiceFigures)
#include "tst_local_service_figures.moc"
