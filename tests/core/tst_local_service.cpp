// The standalone local service keeps what the app did across restarts, in its data folder.
#include "core/service/storage_service.h"
#include "core/app/service_locator.h"
#include "core/app/frame_prefs.h"
#include "core/http/write_keys.h"
#include "core/http/unsettled_writes.h"
#include "test_registry.h"
#include "core/http/later_deleter.h"
#include "core/service/booking_service.h"
#include "core/service/member_lesson_service.h"
#include "core/bean/lesson/lesson_detail_entity.h"
#include "core/bean/lesson/new_lesson_entity.h"
#include "core/http/api_exception.h"
#include "core/http/request_client.h"
#include "core/http/upload/media_upload_client.h"
#include "core/service/device_session_service.h"
#include "core/service/mobile_encryption_service.h"
#include "core/service/recruit_api_service.h"
#include "core/util/device_util.h"
#include "test_env.h"
#include "core/app/clock.h"
#include "kept_answers.h"
#include "local_service_process.h"
#include "local_store.h"
#include "practice_in_process.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonArray>
#include <QImage>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QCoro/QCoroNetworkReply>

#include <cmath>
#include <csignal>
#include <optional>

using TestEnv::await;
using namespace Qt::StringLiterals;

namespace {
// Takes its arguments by value: a coroutine keeps its own copies while it waits for the reply,
// where a reference could outlive what it names. The other coroutines here take theirs by value
// for the same reason.
QCoro::Task<std::optional<QJsonValue>> postJson(QString path, QJsonObject body)
{
    RequestClient::PostOptions options{.data = std::move(body)};
    co_return co_await RequestClient::instance().post<QJsonValue>(std::move(path), std::move(options));
}

// The id travels in the query of a POST and not in its body. The reply is read into the app's own
// entity, so the conversion the app uses is tested along with the service.
QCoro::Task<std::optional<LessonDetailEntity>> detailOf(QString lessonId)
{
    RequestClient::PostOptions options{.queryParameters = {{QStringLiteral("lessonId"), lessonId}}};
    QString path = QStringLiteral("lessonV3/detail");
    co_return co_await RequestClient::instance().post<LessonDetailEntity>(std::move(path), std::move(options));
}

// Adds a lesson through the app's own client and returns the id the service gave it, or an empty
// text when no reply came. The lesson lies two days ahead, from 10:00 to 11:00, so it cannot begin
// while a test runs, and it carries 1.5 hours, which the students' entries repeat later.
QString addLesson(const QString &title, const QString &memberIds, const QString &rule = {})
{
    NewLessonEntity lesson;
    lesson.startTime = QDateTime(QDate::currentDate().addDays(2), QTime(10, 0));
    lesson.endTime = lesson.startTime.addSecs(3600);
    lesson.type = 1;
    lesson.title = title;
    lesson.memberIds = memberIds;
    lesson.lessonHour = 1.5;
    if (!rule.isEmpty())
        lesson.recurrenceRule = rule;
    // A refusal is not turned into an empty id: the client throws it as ApiException, and the test
    // then fails at the call itself.
    const std::optional<QJsonValue> reply = await(postJson(QStringLiteral("lessonV3/addLesson"), lesson.convertJsonV2()));
    return reply ? reply->toObject().value(u"id").toString() : QString();
}

// The students of a lesson as "name colour reduceHour", in the reply's order.
QStringList studentsOf(const QString &lessonId)
{
    // The text has five parts: name, colour, hours to deduct, the student's total and the state as
    // 0 or 1. A field that the reply lacks shows as empty or as -1, so it cannot pass for a real
    // value.
    const std::optional<LessonDetailEntity> detail = await(detailOf(lessonId));
    QStringList students;
    // A lesson that is gone gives a line of its own, which differs from the empty list of a lesson
    // found without students.
    if (!detail || !detail->lesson)
        return {QStringLiteral("no lesson")};
    for (const LessonMemberStateEntity &state : detail->lessonMemberStateEntities.value_or(QList<LessonMemberStateEntity>()))
        students << QStringLiteral("%1 %2 %3 %4 %5")
                        .arg(state.name.value_or(QString()), state.color.value_or(QString()))
                        .arg(state.reduceHour.value_or(-1))
                        .arg(state.total.value_or(-1))
                        .arg(int(state.state));
    return students;
}

// Asks for the first page of ten records, so a student with more than ten would be read in part.
QCoro::Task<std::optional<QJsonValue>> paymentPage(QString memberId)
{
    RequestClient::GetOptions options{.queryParameters = {{QStringLiteral("page"), QStringLiteral("1")},
                                                          {QStringLiteral("limit"), QStringLiteral("10")},
                                                          {QStringLiteral("memberId"), memberId}}};
    QString path = QStringLiteral("paymentRecord/getPaymentRecord");
    co_return co_await RequestClient::instance().get<QJsonValue>(std::move(path), std::move(options));
}

// A student's payment records as "hours price remark", newest first.
QStringList paymentsOf(const QString &memberId)
{
    // A missing page turns into an empty array in the loop below, so to the caller no reply and no
    // records look the same.
    const std::optional<QJsonValue> page = await(paymentPage(memberId));
    QStringList records;
    for (const QJsonValue &item : page.value_or(QJsonValue()).toArray()) {
        const QJsonObject record = item.toObject();
        records << QStringLiteral("%1 %2 %3")
                       .arg(record.value(u"lessonHour").toDouble())
                       .arg(record.value(u"price").toDouble())
                       .arg(record.value(u"remark").toString());
    }
    return records;
}

// Gives the note as raw JSON, because the callers look at keys of the form the service sends, such
// as the media list with its addresses.
QCoro::Task<std::optional<QJsonObject>> noteOf(QString lessonId)
{
    RequestClient::GetOptions options{.queryParameters = {{QStringLiteral("lessonId"), lessonId}}};
    QString path = QStringLiteral("lesson/note");
    co_return co_await RequestClient::instance().get<QJsonObject>(std::move(path), std::move(options));
}

QCoro::Task<QByteArray> download(QString url)
{
    // The coroutine resumes inside the reply's own signal: both go once it is over.
    const std::unique_ptr<QNetworkAccessManager, LaterDeleter> network(new QNetworkAccessManager);
    // Declared after the network manager and therefore let go before it; the manager has to
    // outlive the reply it made.
    const std::unique_ptr<QNetworkReply, LaterDeleter> reply(network->get(QNetworkRequest(QUrl(url))));
    co_await reply.get();
    // Whatever arrived is returned, even when the request failed, so a caller notices a failed
    // download by comparing the bytes.
    co_return reply->readAll();
}

// The note's homework and the content of its first media file.
QStringList noteAndPicture(const QString &lessonId)
{
    const std::optional<QJsonObject> note = await(noteOf(lessonId));
    if (!note)
        return {QStringLiteral("no note")};
    // With no media, at(0) gives an undefined value and the address ends up empty instead of the
    // access failing. The second element then differs from the content that was uploaded, and the
    // comparison in the test shows it.
    const QString url = note->value(u"media").toArray().at(0).toObject().value(u"mediaUrl").toString();
    return {note->value(u"homework").toString(), QString::fromLatin1(await(download(url)))};
}

// The stored state in the form of state.json: an older service's file while there is one, else
// what the database holds.
QJsonObject storedState(const QString &folder)
{
    // The file decides by being there: one that exists but cannot be opened or parsed gives an
    // empty object, with no falling back to the database.
    QFile file(QDir(folder).filePath(QStringLiteral("state.json")));
    if (file.exists())
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    return LocalStore::readStored(folder);
}

// The kept answers of a data folder as stored, a line each: an older service's journal while
// there is one, else the database's.
QByteArray localServiceJournal(const QString &folder)
{
    // Both forms come out as lines of compact JSON, so a test can search for a key with contains()
    // whichever form the folder is in.
    QFile file(QDir(folder).filePath(QStringLiteral("kept-answers.jsonl")));
    if (file.exists())
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    // readStored fills this list through its second argument; the state it returns is not needed
    // here.
    QList<QJsonObject> kept;
    LocalStore::readStored(folder, &kept);
    QByteArray lines;
    for (const QJsonObject &entry : std::as_const(kept))
        lines += QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n';
    return lines;
}

// The endings -wal and -shm added to this path give SQLite's log of writes and its shared memory
// file, which several tests look at or remove.
QString localServiceDatabase(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("practice.db"));
}

// Turns a data folder into one of an older service: its state in state.json, its kept answers
// in the journal, all of one save; the database gone.
bool localServiceMakeLegacy(const QString &folder)
{
    // Reads the state and the answers from the database, writes them out as the two older files
    // and deletes the database last, so a write that fails leaves the database in place. Callers
    // stop the service first, because it would otherwise go on using the files removed here.
    QList<QJsonObject> kept;
    QJsonObject state = LocalStore::readStored(folder, &kept);
    // An empty state means that nothing could be read. Written out, it would turn a failed read
    // into an empty practice.
    if (state.isEmpty())
        return false;
    // The state and each journal line carry the same save number, 1, which lets the import see
    // that they belong together. A line with a higher number than the state's counts as damage, as
    // a later test shows.
    state.insert(u"saves"_s, 1);
    QByteArray journal;
    for (QJsonObject entry : std::as_const(kept)) {
        entry.insert(u"save"_s, 1);
        journal += QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n';
        // Overwritten by each entry in turn, so it ends up naming the last one of the list. With
        // no entries the key is not written at all.
        state.insert(u"keptNewest"_s, QJsonObject{{u"key"_s, entry.value(u"key")}, {u"at"_s, entry.value(u"at")}});
    }
    QFile stateFile(QDir(folder).filePath(QStringLiteral("state.json")));
    QFile journalFile(QDir(folder).filePath(QStringLiteral("kept-answers.jsonl")));
    const QByteArray stateText = QJsonDocument(state).toJson();
    // write() tells how many bytes it took, and fewer than the text has count as a failure. The
    // four conditions run in order, so the journal is not opened when the state could not be
    // written.
    if (!stateFile.open(QIODevice::WriteOnly) || stateFile.write(stateText) != stateText.size()
        || !journalFile.open(QIODevice::WriteOnly) || journalFile.write(journal) != journal.size())
        return false;
    // The log and the shared memory file go with the database. A log left behind would be met by
    // the next start as a log without its database, which is a damage of its own.
    for (const QString &suffix : {u""_s, u"-wal"_s, u"-shm"_s})
        QFile::remove(localServiceDatabase(folder) + suffix);
    // The results of remove() are not looked at, since the two side files may not exist; what has
    // to be gone is the database itself.
    return !QFile::exists(localServiceDatabase(folder));
}

// Holds the database's write lock, as another writer would, until released.
class LocalServiceDatabaseHold {
public:
    // Opens a second SQLite connection and starts a write transaction on it. As long as that
    // lasts, another connection cannot write, which is how the tests make a store fail without
    // changing the file or its modes.
    explicit LocalServiceDatabaseHold(const QString &folder)
    {
        // The connection name is fixed, so the process can have one hold at a time.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"hold"_s);
        db.setDatabaseName(localServiceDatabase(folder));
        // BEGIN IMMEDIATE asks for the write lock at once, where a plain BEGIN would put that off
        // until the first write. When another writer has the lock, exec fails and held() says so,
        // which is why the tests check held() before they go on.
        m_held = db.open() && QSqlQuery(db).exec(u"BEGIN IMMEDIATE"_s);
    }
    ~LocalServiceDatabaseHold() { release(); }
    bool held() const { return m_held; }
    void release()
    {
        // Lets this run twice: after an explicit release the destructor comes here again and finds
        // the connection gone.
        if (!QSqlDatabase::contains(u"hold"_s))
            return;
        {
            // The handle lives in an inner block because removeDatabase wants no QSqlDatabase or
            // query on the connection to be left. The false keeps database() from opening a
            // connection that is not open.
            QSqlDatabase db = QSqlDatabase::database(u"hold"_s, false);
            QSqlQuery(db).exec(u"ROLLBACK"_s);
            db.close();
        }
        QSqlDatabase::removeDatabase(u"hold"_s);
    }

private:
    // Tells whether the lock was gained at construction; release() does not set it back.
    bool m_held = false;
};

// Opening for writing alone empties the file first, so the content replaces the journal instead of
// being added to it.
bool localServiceWriteJournal(const QString &folder, const QByteArray &content)
{
    QFile file(QDir(folder).filePath(QStringLiteral("kept-answers.jsonl")));
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Signs in with the number's SMS code as the service printed it; false when refused.
bool localServiceSignIn(LocalServiceProcess &service, const QString &mobile)
{
    // Goes through the app's own client and session code, so the requests made afterwards with
    // postJson run on this sign-in. The steps have an order: the service prints a code after it
    // was asked for one, and the login names that request by its id.
    const std::optional<QJsonValue> sent = await(postJson(
        QStringLiteral("verifyCode/sendCode"),
        MobileEncryptionService::instance().signedCodeRequest(mobile, QDateTime::currentMSecsSinceEpoch())));
    // The service prints the number with its middle hidden, so 13812345678 is looked for as 138,
    // four stars and 5678. The six digits caught by the pattern are the code.
    const QString code = service.waitFor(QStringLiteral("SMS code for %1\\*{4}%2: (\\d{6})").arg(mobile.left(3), mobile.right(4)));
    if (!sent || code.isEmpty())
        return false;
    // The number itself is not sent in the login; the encryption service turns it into the fields
    // the request carries, and the code, the id and the device's fields are added to those.
    QJsonObject login = MobileEncryptionService::instance().encryptRequestFields(mobile).toJson();
    login.insert(QStringLiteral("verifyCode"), code);
    login.insert(QStringLiteral("msgId"), sent->toObject().value(u"requestId").toString());
    DeviceUtil::appendTo(login);
    return bool(await(DeviceSessionService::login(QStringLiteral("/login"), login)).response);
}

// The reply's code of a call: 0 when it succeeded.
qint64 localServiceCodeOf(const QString &path, const QJsonObject &body)
{
    // A refusal reaches this place as ApiException. One that carries no code becomes -1, so it
    // cannot be taken for the 0 of success.
    try {
        await(postJson(path, body));
    } catch (const ApiException &failure) {
        return failure.code().value_or(-1);
    }
    return 0;
}

// The ids of the account's students.
QStringList localServiceStudentIds()
{
    // Runs on the app's own session and keeps the order of the reply. Callers build on that order
    // when they expect a new student at the end of the list.
    QStringList ids;
    for (const QJsonValue &student : await(postJson(QStringLiteral("member/getMembersV2"), {})).value_or(QJsonValue()).toArray())
        ids << student.toObject().value(u"id").toString();
    return ids;
}

QString localServiceAddStudent(const QString &name)
{
    // Returns the new student's id as text, empty when the reply had no data. A refusal throws, so
    // tests that expect one use localServiceCodeOf instead.
    const std::optional<QJsonValue> added
        = await(postJson(QStringLiteral("member/addMemberV2"), {{QStringLiteral("name"), name}}));
    return added ? added->toObject().value(u"id").toString() : QString();
}

// A lesson's detail as the service writes it.
QJsonObject localServiceDetail(const QString &lessonId)
{
    // The lambda captures nothing and takes the id by value, because the captures of a coroutine
    // lambda live in the lambda object and not in the coroutine's own frame. The reply stays raw
    // JSON, unlike in detailOf, so that keys the entity does not know can be looked at too.
    auto detail = [](QString id) -> QCoro::Task<std::optional<QJsonValue>> {
        RequestClient::PostOptions options{.queryParameters = {{QStringLiteral("lessonId"), id}}};
        QString path = QStringLiteral("lessonV3/detail");
        co_return co_await RequestClient::instance().post<QJsonValue>(std::move(path), std::move(options));
    };
    return await(detail(lessonId)).value_or(QJsonValue()).toObject();
}

// An id as the replies give it: a lesson's number in the figures, text in the records.
QString localServiceIdText(const QJsonValue &id)
{
    // The number 2 and the text "2" both come out as 2, which lets ids be compared whichever form
    // a reply uses.
    return id.isDouble() ? QString::number(id.toInteger()) : id.toString();
}

// A data folder as an older service left it: lessons, a series with a moved occurrence, a
// confirmed and a pending booking and a student added in the app, all under text ids.
const QByteArray localServiceOldState = R"({
 "format": 1,
 "devices": {},
 "account": {"id": "10001", "username": "旧数据老师", "mobile": "13812345678", "createDate": "1700000000000"},
 "config": {},
 "practice": {},
 "lessons": {
  "nextId": 9,
  "defaultScheduleId": "schedule-1",
  "schedules": [{"id": "schedule-1", "userId": "user-1", "name": "默认课程表", "color": 4278297071, "isDefault": true, "sortOrder": 0}],
  "lessons": {"schedule-1": [
   {"id": "lesson-2", "title": "旧钢琴", "startTime": 1780000000000, "endTime": 1780003600000, "states": 1, "type": 1,
    "lessonHour": 1, "color": 4278297071, "memberIds": "s1,1", "userId": "user-1"},
   {"id": "lesson-3", "title": "旧口语", "recurrenceRule": "FREQ=WEEKLY;INTERVAL=1", "startTime": 1779395200000,
    "endTime": 1779398800000, "states": 0, "type": 1, "lessonHour": 1, "color": 4278297071, "userId": "user-1"},
   {"id": "lesson-6", "recurrenceId": "lesson-3", "title": "旧口语", "startTime": 1780608400000, "endTime": 1780612000000,
    "states": 0, "type": 2, "lessonHour": 1, "color": 4278297071, "userId": "user-1"},
   {"id": "booking-1", "title": "预约课", "startTime": 1780086400000, "endTime": 1780090000000, "states": 0, "type": 1,
    "lessonHour": 1, "color": 4278297071, "userId": "user-1"}]},
  "exclusions": {"lesson-3": [1780604800000]},
  "memberStates": {
   "lesson-2": [
    {"id": "state-4", "memberId": "s1", "lessonId": "lesson-2", "name": "新学员", "color": "4283215696", "state": true,
     "reduceHour": 1, "billingType": 0, "isDeleted": 0},
    {"id": "state-5", "memberId": "1", "lessonId": "lesson-2", "name": "王小明", "color": "4283215696", "state": false,
     "reason": "请假", "reduceHour": 1, "billingType": 0, "isDeleted": 0}],
   "booking-1": [
    {"id": "state-8", "memberId": "s1", "lessonId": "booking-1", "name": "新学员", "state": false, "reduceHour": 1,
     "billingType": 0, "isDeleted": 0}]},
  "restTimes": [],
  "bookingSetting": null},
 "members": {
  "students": [
   {"id": "1", "name": "王小明", "color": 4283215696, "total": 10, "process": 0, "tags": []},
   {"id": "s1", "name": "新学员", "color": 4283215696, "total": 5, "process": 1, "tags": []}],
  "subscriptions": [{"id": 101, "memberId": "s1", "status": 1, "periodType": 1, "startDate": "2026-05-01",
                     "endDate": "2026-05-31", "price": 300, "limitType": 0, "limitCount": 0, "uses": [],
                     "paused": false, "resumeDate": "", "pauseStart": "", "remark": ""}],
  "nextSubscriptionId": 102,
  "payments": [{"id": "1001", "memberId": "s1", "createDate": "2026-05-01 10:00:00", "lessonHour": 5, "price": 500,
                "remark": "旧续费", "name": ""}],
  "nextPaymentId": 1002,
  "tags": [],
  "nextTagId": 1,
  "nextStudentId": 2,
  "nextInvite": 1},
 "notes": {"notes": {"lesson-2": {"texts": {"homework": "旧作业"}, "feedbacks": [{"memberId": "s1", "rating": 5, "comment": "好"}],
                                  "media": []}},
           "nextId": 1},
 "studentLessons": {"bookings": [{"lessonId": "booking-7", "title": "待确认", "startTime": 1782000000000,
                                  "endTime": 1782003600000, "lessonHour": 1, "memberName": "新学员", "memberId": "s1",
                                  "createDate": 1781800000000}],
                    "rejectReasons": {}}
})";

// Writes the content as the stored state; false when it cannot.
bool localServiceWriteState(const QString &folder, const QByteArray &content)
{
    // Replaces the whole file, as state.json is a single document. In a folder without a database
    // this is what the next start takes over.
    QFile file(QDir(folder).filePath(QStringLiteral("state.json")));
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A call as another app would make it, with a token of its own: the reply's envelope.
QCoro::Task<QJsonObject> localServiceCallAs(QString token, QString path, QJsonObject body, QByteArray key = {})
{
    // Goes round RequestClient: none of the app's session handling takes part, and a refusal is
    // not thrown. The caller gets the envelope with its code, msg and data, and can act as a
    // second app while the app's own session stays as it was.
    const std::unique_ptr<QNetworkAccessManager, LaterDeleter> network(new QNetworkAccessManager);
    // The address is read from the environment at each call and not kept, because a service that
    // was started again may listen at another port.
    QNetworkRequest request(QUrl(QString::fromUtf8(qgetenv("KESTROVA_API_BASE")) + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // Without a key the header is left off altogether, and the service has nothing to keep the
    // answer under.
    if (!key.isEmpty())
        request.setRawHeader("Idempotency-Key", key);
    // The calls of a sign-in are made before there is a token and send none.
    if (!token.isEmpty())
        request.setRawHeader("token", token.toUtf8());
    const std::unique_ptr<QNetworkReply, LaterDeleter> reply(network->post(request, QJsonDocument(body).toJson()));
    // A request that could not be sent ends its wait here as well. The body is then empty and so
    // is the object returned, which is why checks that need a real success read the code with a
    // default of -1.
    co_await reply.get();
    co_return QJsonDocument::fromJson(reply->readAll()).object();
}

// Drops the code and the message, so a refusal shows as missing data. Tests that care which
// refusal it was use localServiceCallAs.
QJsonValue localServiceDataAs(const QString &token, const QString &path, const QJsonObject &body = {})
{
    return await(localServiceCallAs(token, path, body)).value(u"data");
}

// Signs in with the number as another app would: its token, empty when refused.
QString localServiceTokenFor(LocalServiceProcess &service, const QString &mobile)
{
    // The same steps as localServiceSignIn over plain requests. The app's session is not touched,
    // so several accounts can be signed in side by side, each known by its token.
    const QJsonValue sent = localServiceDataAs({}, QStringLiteral("verifyCode/sendCode"),
                                   MobileEncryptionService::instance().signedCodeRequest(mobile, QDateTime::currentMSecsSinceEpoch()));
    QJsonObject login = MobileEncryptionService::instance().encryptRequestFields(mobile).toJson();
    login.insert(QStringLiteral("verifyCode"),
                 service.waitFor(QStringLiteral("SMS code for %1\\*{4}%2: (\\d{6})").arg(mobile.left(3), mobile.right(4))));
    login.insert(QStringLiteral("msgId"), sent.toObject().value(u"requestId").toString());
    DeviceUtil::appendTo(login);
    // A refused login has no data, and the chain of conversions turns that into an empty token
    // instead of failing.
    return localServiceDataAs({}, QStringLiteral("login"), login).toObject().value(u"token").toString();
}

// The names of the account's students, sorted.
QStringList localServiceStudentNames(const QString &token)
{
    // Sorted before it is returned, so two lists compare equal whatever order the service replies
    // in. Names that occur twice stay twice, which lets count() tell a write applied twice from
    // one applied once.
    QStringList names;
    for (const QJsonValue &student : localServiceDataAs(token, QStringLiteral("member/getMembersV2")).toArray())
        names << student.toObject().value(u"name").toString();
    names.sort();
    return names;
}

// A request as another app would make it, by its method and query: the reply's data.
QCoro::Task<QJsonValue> localServiceRequestAs(QString token, QByteArray method, QString path, QString query, QJsonObject body)
{
    // Serves the paths that are read by GET or take their arguments in the query. Like the other
    // plain calls it reports no error, and it hands back the data part alone.
    const std::unique_ptr<QNetworkAccessManager, LaterDeleter> network(new QNetworkAccessManager);
    QUrl address(QString::fromUtf8(qgetenv("KESTROVA_API_BASE")) + path);
    address.setQuery(query);
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("token", token.toUtf8());
    // sendCustomRequest takes the method as text, so one function can serve GET and POST. A GET
    // goes out without a body, since its arguments are in the query.
    const std::unique_ptr<QNetworkReply, LaterDeleter> reply(
        network->sendCustomRequest(request, method, method == "GET" ? QByteArray() : QJsonDocument(body).toJson()));
    co_await reply.get();
    co_return QJsonDocument::fromJson(reply->readAll()).object().value(u"data");
}

// Waits for the reply so that a test can use it like a plain function. A read that was refused
// gives a value without content, just as missing data does.
QJsonValue localServiceReadAs(const QString &token, const QByteArray &method, const QString &path, const QString &query = {},
                              const QJsonObject &body = {})
{
    return await(localServiceRequestAs(token, method, path, query, body));
}

// A lesson's detail as the service writes it, read with the token.
QJsonObject localServiceDetailAs(const QString &token, const QString &lessonId)
{
    // A lesson that cannot be read gives an empty object, and two of those compare equal. The
    // split test therefore checks first that the lesson is there.
    return localServiceReadAs(token, "POST", u"lessonV3/detail"_s, u"lessonId="_s + lessonId).toObject();
}

// The one service every row of the wrong-type sweep writes to, on two accounts, with what the
// sweep made on each to change; the bodies it sends, as the app sends them, and the reads that
// show what each path stores.
class LocalServiceTypeSweep {
public:
    // The records made on one account, with their ids as text. A default-made one, with empty ids
    // and 0 as its start, is enough for listing the rows: that needs the keys and the types of a
    // body, and an empty id is still text.
    struct Made {
        QString token;
        QString lessonId;
        QString studentId;
        QString leadId;
        QString scheduleId;
        QString tagId;
        // A weekly series in the sweep's schedule, its first occurrence moved already.
        QString seriesId;
        // A booking confirmed already.
        QString bookingId;
        qint64 start = 0;
        // Three days after the single lesson. The readings of one day either side of each start do
        // not overlap, so a change to the one does not show in the reading of the other.
        qint64 seriesStart() const { return start + 3 * 86400000; }
    };

    // Made on first use and then shared by the rows, so what one row stores is still there for the
    // next. That is why a row compares a reading taken just before its write with one taken after
    // it, and not with fixed values.
    static LocalServiceTypeSweep &the()
    {
        if (!instance())
            instance().reset(new LocalServiceTypeSweep);
        return *instance();
    }
    // Stops the service; the next use starts another.
    static void end() { instance().reset(); }

    LocalServiceProcess &service() { return m_service; }
    QString folder() const { return m_folder.path(); }
    QString error() const { return m_error; }
    // A key not handed out before by this sweep. The quotes are part of the header's value, so the
    // first one is sent as "sweep-1" with its quotes.
    QByteArray nextKey() { return QStringLiteral("\"sweep-%1\"").arg(++m_keys).toUtf8(); }

    // The account of the number, signed in and given what the sweep changes on first use; none
    // when that failed (error() says why).
    const Made *account(const QString &mobile)
    {
        // An account that was made once is handed out again without any request.
        if (const auto found = m_made.constFind(mobile); found != m_made.cend())
            return &*found;
        // The constructor cannot fail a test, so a service that did not start is reported here, at
        // the first use of an account.
        if (!m_started) {
            m_error = u"the local service did not start"_s;
            return nullptr;
        }
        Made made;
        made.token = localServiceTokenFor(m_service, mobile);
        // Sends one write under a fresh key and returns the new record's id as text. A refusal
        // leaves the id empty, which the check at the end of the function catches for all of them
        // together.
        const auto idOf = [&](const QString &path, const QJsonObject &body) {
            const QJsonObject answer = await(localServiceCallAs(made.token, path, body, nextKey()));
            return localServiceIdText(answer.value(u"data").toObject().value(u"id"));
        };
        // 15:00 two days from now, in milliseconds. Being in the future, the lesson does not pass
        // its start while the sweep runs.
        made.start = QDateTime(QDate::currentDate().addDays(2), QTime(15, 0)).toMSecsSinceEpoch();
        // The order of these steps matters. The bodies are built from the ids gathered so far, so
        // a record has to exist before another one names it, as the schedule does before the
        // series is put into it.
        made.studentId = idOf(u"member/addMemberV2"_s, {{u"name"_s, u"类型之前"_s}});
        made.leadId = idOf(u"recruit/lead/add"_s, body(u"recruit/lead/add"_s, made));
        made.lessonId = idOf(u"lessonV3/addLesson"_s, body(u"lessonV3/addLesson"_s, made));
        made.scheduleId = idOf(u"schedule/create"_s, {{u"name"_s, u"类型课表"_s}, {u"color"_s, qint64(4278297071)}});
        // Starts from the single lesson's body and overrides the times, the rule and the schedule.
        // In a schedule of its own the series can be read back without the account's other
        // lessons.
        QJsonObject series = body(u"lessonV3/addLesson"_s, made);
        series.insert(u"startTime"_s, made.seriesStart());
        series.insert(u"endTime"_s, made.seriesStart() + 3600000);
        series.insert(u"recurrenceRule"_s, u"FREQ=WEEKLY;INTERVAL=1"_s);
        series.insert(u"scheduleId"_s, made.scheduleId);
        made.seriesId = idOf(u"lessonV3/addLesson"_s, series);
        made.tagId = idOf(u"member/tag/add"_s, {{u"label"_s, u"类型标签"_s}, {u"colorKey"_s, u"blue"_s}});
        // Finished, so that a finish the sweep sends is refused for its type or else as a second one.
        const QJsonObject finished = await(localServiceCallAs(made.token, u"lessonV3/finish"_s,
                                                              {{u"lessonId"_s, made.lessonId}, {u"lessonMemberList"_s, QJsonArray()}},
                                                              nextKey()));
        // A lesson that could not be finished loses its id, and the check below then reports the
        // account as not made. Otherwise a finish in the sweep could be applied where a refusal is
        // expected.
        if (finished.value(u"code").toInt(-1) != 0)
            made.lessonId.clear();
        // Moved, so that a move the sweep sends is refused for its type or else as a second one.
        const QJsonObject moved = await(localServiceCallAs(
            made.token, u"lesson/exceptDatetimeCreateNewLesson"_s,
            {{u"recurrentLessonId"_s, made.seriesId}, {u"needExceptDatetime"_s, made.seriesStart()},
             {u"newLesson"_s, QJsonObject{{u"startTime"_s, made.seriesStart() + 3600000}, {u"endTime"_s, made.seriesStart() + 7200000}}}},
            nextKey()));
        // The same for the move: without it, the answer expected for a second move of the
        // occurrence would not hold.
        if (moved.value(u"code").toInt(-1) != 0)
            made.seriesId.clear();
        // Confirmed, so that a confirm the sweep sends is refused for its type or else as one of
        // no booking. Bookings reach the demo practice alone: on another account, a lesson no
        // booking names.
        const QJsonArray bookings = localServiceReadAs(made.token, "GET", u"lesson/booking/pending"_s).toArray();
        // Stands in where the account has no pending booking. Confirming the lesson's id is
        // refused in the same words as confirming a booking that is confirmed already, so one
        // expected answer fits both accounts.
        made.bookingId = made.lessonId;
        if (!bookings.isEmpty()) {
            // The first pending booking is used up here, so the list of pending ones that the
            // sweep reads back no longer holds it.
            made.bookingId = bookings.first().toObject().value(u"lessonId").toString();
            const QJsonObject confirmed
                = await(localServiceCallAs(made.token, u"lesson/booking/confirm"_s, {{u"lessonId"_s, made.bookingId}}, nextKey()));
            if (confirmed.value(u"code").toInt(-1) != 0)
                made.bookingId.clear();
        }
        // One check for the steps above. An id that is missing would make the rows fail for a
        // reason that has nothing to do with types, so the account is refused as a whole and the
        // message names it.
        if (made.token.isEmpty() || made.studentId.isEmpty() || made.leadId.isEmpty() || made.lessonId.isEmpty()
            || made.scheduleId.isEmpty() || made.tagId.isEmpty() || made.seriesId.isEmpty() || made.bookingId.isEmpty()) {
            m_error = u"the sweep's records could not be made on "_s + mobile;
            return nullptr;
        }
        // Stored only when complete, so after a failure the next row tries again from the start.
        // The pointer returned is to the entry inside the hash.
        return &*m_made.insert(mobile, made);
    }

    // The write paths that are swept. A path added here also needs its body in body(), a reading
    // in read() and its special answers in verdict(); one without a body has no fields and
    // silently yields no rows.
    static const QStringList &paths()
    {
        static const QStringList paths{
            u"lessonV3/addLesson"_s,       u"member/addMemberV2"_s,       u"recruit/lead/add"_s,
            u"recruit/lead/follow/add"_s,  u"recruit/activity/save"_s,    u"recruit/profile/save"_s,
            u"teacherBookingSetting/save"_s, u"teacherRestTime/saveAll"_s, u"lesson/updateLessonV2"_s,
            u"lesson/note/save"_s,         u"member/updateMember"_s,      u"schedule/update"_s,
            u"member/tag/update"_s,        u"paymentRecord/submit"_s,      u"lessonV3/finish"_s,
            u"schedule/create"_s,          u"member/tag/add"_s,            u"memberSubscription/add"_s,
            u"lesson/note/feedback"_s,     u"lessonState/add"_s,           u"recruit/lead/update"_s,
            u"lessonV3/update"_s,          u"lesson/exceptDatetimeCreateNewLesson"_s, u"lesson/booking/confirm"_s,
            u"recruit/lead/convert"_s,
        };
        return paths;
    }

    // The body of the path as the app sends it, on what the sweep made.
    static QJsonObject body(const QString &path, const Made &made)
    {
        // Called for each row twice over: with an empty Made while the rows are listed, and with
        // the account's own when the row runs. Both calls must give the same keys and the same
        // types, or a row would name a field that the body lacks.
        const qint64 start = made.start;
        if (path == u"lessonV3/addLesson")
            return {{u"title"_s, u"类型课"_s}, {u"startTime"_s, start}, {u"endTime"_s, start + 3600000},
                    {u"color"_s, qint64(4278297071)}, {u"type"_s, 1}, {u"states"_s, 0}, {u"lessonHour"_s, 1}};
        // The tag is listed twice so that the list has a second entry, and the sweep reaches
        // tags[1] as well as tags[0]. A check that looked at the first entry alone would be caught
        // by that.
        if (path == u"member/addMemberV2")
            return {{u"name"_s, u"新学员"_s}, {u"color"_s, qint64(4283215696)}, {u"mobile"_s, u"13900000000"_s},
                    {u"tags"_s, QJsonArray{made.tagId, made.tagId}}};
        if (path == u"recruit/lead/add")
            return {{u"name"_s, u"家长"_s}, {u"phone"_s, u"13800003333"_s}, {u"subject"_s, u"钢琴"_s}, {u"status"_s, 0}};
        if (path == u"recruit/lead/follow/add")
            return {{u"leadId"_s, made.leadId}, {u"content"_s, u"电话沟通"_s}, {u"status"_s, 1}, {u"nextFollowDate"_s, start}};
        if (path == u"recruit/activity/save")
            return {{u"title"_s, u"暑期班"_s}, {u"coverType"_s, 1}, {u"status"_s, 0}};
        if (path == u"recruit/profile/save")
            return {{u"displayName"_s, u"林老师"_s}, {u"intro"_s, u"十年经验"_s}, {u"teachingYears"_s, 8}, {u"showPhone"_s, 1}};
        if (path == u"teacherBookingSetting/save")
            return {{u"bookingEnabled"_s, 1}, {u"bookingMinAdvanceMinutes"_s, 120}, {u"scheduleStartMinute"_s, 480},
                    {u"scheduleEndMinute"_s, 1260}};
        // Two whole entries on different weekdays, again so that the second one is tried and not
        // just the first.
        if (path == u"teacherRestTime/saveAll")
            return {{u"items"_s, QJsonArray{QJsonObject{{u"weekday"_s, 3}, {u"startMinute"_s, 720}, {u"endMinute"_s, 780}},
                                            QJsonObject{{u"weekday"_s, 5}, {u"startMinute"_s, 600}, {u"endMinute"_s, 660}}}}};
        // Moves the lesson an hour later and changes its title and colour, so a body that was
        // stored shows in the lesson's detail.
        if (path == u"lesson/updateLessonV2")
            return {{u"id"_s, made.lessonId}, {u"title"_s, u"改过的类型课"_s}, {u"startTime"_s, start + 3600000},
                    {u"endTime"_s, start + 7200000}, {u"color"_s, qint64(4283215696)}};
        if (path == u"lesson/note/save")
            return {{u"lessonId"_s, made.lessonId}, {u"content"_s, u"音阶"_s}, {u"homework"_s, u"练习曲"_s},
                    {u"nextPlan"_s, u"奏鸣曲"_s}, {u"privateMemo"_s, u"手型"_s}};
        if (path == u"member/updateMember")
            return {{u"id"_s, made.studentId}, {u"name"_s, u"类型之前"_s}, {u"color"_s, qint64(4283215696)},
                    {u"mobile"_s, u"13900002222"_s}, {u"address"_s, u"北京"_s}, {u"tagIndex"_s, u"L"_s},
                    {u"tags"_s, QJsonArray{made.tagId, made.tagId}}};
        if (path == u"schedule/update")
            return {{u"id"_s, made.scheduleId}, {u"name"_s, u"类型课表"_s}};
        if (path == u"member/tag/update")
            return {{u"id"_s, made.tagId}, {u"label"_s, u"类型标签"_s}, {u"colorKey"_s, u"blue"_s}, {u"sortOrder"_s, 1}};
        if (path == u"paymentRecord/submit")
            return {{u"memberId"_s, made.studentId}, {u"lessonHour"_s, 2}, {u"price"_s, u"200"_s}, {u"remark"_s, u"续费"_s}};
        if (path == u"schedule/create")
            return {{u"name"_s, u"又一课表"_s}, {u"color"_s, qint64(4278297071)}};
        if (path == u"member/tag/add")
            return {{u"label"_s, u"又一标签"_s}, {u"colorKey"_s, u"green"_s}};
        if (path == u"memberSubscription/add")
            return {{u"memberId"_s, made.studentId}, {u"periodType"_s, 1}, {u"startDate"_s, u"2026-05-01"_s},
                    {u"endDate"_s, u"2026-05-31"_s}, {u"limitType"_s, 0}, {u"limitCount"_s, 0}, {u"remark"_s, u"月卡"_s},
                    {u"price"_s, 300}};
        if (path == u"lesson/note/feedback")
            return {{u"lessonId"_s, made.lessonId}, {u"memberId"_s, made.studentId}, {u"rating"_s, 5}, {u"comment"_s, u"很好"_s}};
        // The student is named twice to give the list of ids a second entry.
        if (path == u"lessonState/add")
            return {{u"lessonId"_s, made.lessonId}, {u"reduceHour"_s, 1}, {u"memberIdList"_s, QJsonArray{made.studentId, made.studentId}}};
        if (path == u"recruit/lead/update")
            return {{u"id"_s, made.leadId}, {u"name"_s, u"家长"_s}, {u"phone"_s, u"13800003333"_s}, {u"subject"_s, u"钢琴"_s},
                    {u"status"_s, 1}, {u"remark"_s, u"回访"_s}};
        if (path == u"lessonV3/update")
            return {{u"id"_s, made.lessonId}, {u"scope"_s, 2}, {u"tags"_s, u"安:#2563EB:#FFFFFF:"_s}};
        if (path == u"lesson/exceptDatetimeCreateNewLesson") {
            // The occurrence as the lesson's page sends it, moved two hours later.
            const qint64 at = made.seriesStart();
            // recurrenceEndDate is null in what the app sends. The sweep leaves out the kind a
            // field already has, so this one gets no null row but is tried with the other kinds.
            const QJsonObject occurrence{{u"recurrenceId"_s, made.seriesId}, {u"color"_s, qint64(4278297071)},
                                         {u"title"_s, u"类型课"_s},          {u"states"_s, 0},
                                         {u"lessonHour"_s, 1},               {u"type"_s, 2},
                                         {u"scheduleId"_s, made.scheduleId}, {u"startTime"_s, at + 7200000},
                                         {u"endTime"_s, at + 10800000},      {u"recurrenceEndDate"_s, QJsonValue()}};
            return {{u"recurrentLessonId"_s, made.seriesId}, {u"needExceptDatetime"_s, at}, {u"newLesson"_s, occurrence}};
        }
        if (path == u"lesson/booking/confirm")
            return {{u"lessonId"_s, made.bookingId}, {u"scheduleId"_s, made.scheduleId}};
        if (path == u"recruit/lead/convert")
            return {{u"leadId"_s, made.leadId}, {u"memberId"_s, made.studentId}};
        if (path == u"lessonV3/finish") {
            // The lesson is finished already, so a body whose types are accepted is refused as a
            // second finish and the entry's id is not needed. The same entry stands twice in the
            // list, to let the sweep spoil the second one too.
            const QJsonObject student{{u"id"_s, u"state-0"_s}, {u"memberId"_s, made.studentId}, {u"state"_s, 1},
                                      {u"reduceHour"_s, 1}, {u"billingType"_s, 0}};
            return {{u"lessonId"_s, made.lessonId}, {u"lessonMemberList"_s, QJsonArray{student, student}}};
        }
        return {};
    }

    // What the path stores, read over HTTP.
    QJsonValue read(const QString &path, const Made &made)
    {
        // Each branch reads the records that its path would change, by asking the service and not
        // by looking into its files. A row compares this value before and after a refused write,
        // so a branch has to cover the places a wrong value could reach.
        const QString &token = made.token;
        // Also the day of the epoch, where a lesson stored without whole times lands.
        if (path == u"lessonV3/addLesson")
            return QJsonArray{localServiceReadAs(token, "POST", u"lesson/firstLoadLessonData"_s, {},
                                                 {{u"startTime"_s, made.start - 86400000}, {u"endTime"_s, made.start + 86400000}}),
                              localServiceReadAs(token, "POST", u"lesson/firstLoadLessonData"_s, {},
                                                 {{u"startTime"_s, -86400000}, {u"endTime"_s, 86400000}})};
        if (path == u"lesson/updateLessonV2" || path == u"lessonState/add" || path == u"lessonV3/update")
            return localServiceDetailAs(token, made.lessonId);
        // A finish changes the lesson and also the hours its students have used, so the lesson and
        // the students are both read.
        if (path == u"lessonV3/finish")
            return QJsonArray{localServiceDetailAs(token, made.lessonId), localServiceReadAs(token, "POST", u"member/getMembersV2"_s)};
        if (path == u"schedule/create" || path == u"schedule/update")
            return localServiceReadAs(token, "GET", u"schedule/list"_s);
        if (path == u"member/tag/add" || path == u"member/tag/update")
            return localServiceReadAs(token, "POST", u"member/tag/list"_s);
        if (path == u"memberSubscription/add")
            return localServiceReadAs(token, "GET", u"memberSubscription/list"_s, u"memberId="_s + made.studentId);
        if (path == u"lesson/note/feedback" || path == u"lesson/note/save")
            return localServiceReadAs(token, "GET", u"lesson/note"_s, u"lessonId="_s + made.lessonId);
        if (path == u"member/addMemberV2" || path == u"member/updateMember")
            return localServiceReadAs(token, "POST", u"member/getMembersV2"_s);
        // A payment adds a record and raises the student's hours. Read together, a write that was
        // undone by half would still show.
        if (path == u"paymentRecord/submit")
            return QJsonArray{localServiceReadAs(token, "POST", u"member/getMembersV2"_s),
                              localServiceReadAs(token, "GET", u"paymentRecord/getPaymentRecord"_s,
                                                 u"page=1&limit=100&memberId="_s + made.studentId)};
        if (path == u"recruit/lead/add" || path == u"recruit/lead/update" || path == u"recruit/lead/convert")
            return localServiceReadAs(token, "GET", u"recruit/lead/list"_s);
        // The reading is limited to the sweep's schedule and to one day either side of the series'
        // first date, where both the moved occurrence and a second copy of it would appear.
        if (path == u"lesson/exceptDatetimeCreateNewLesson")
            return localServiceReadAs(token, "POST", u"lesson/firstLoadLessonData"_s, {},
                                      {{u"scheduleId"_s, made.scheduleId}, {u"startTime"_s, made.seriesStart() - 86400000},
                                       {u"endTime"_s, made.seriesStart() + 86400000}});
        // A confirmed booking leaves the pending list and is a lesson from then on, so the list
        // and the lesson are both looked at.
        if (path == u"lesson/booking/confirm")
            return QJsonArray{localServiceReadAs(token, "GET", u"lesson/booking/pending"_s), localServiceDetailAs(token, made.bookingId)};
        // The follow-up is a record of its own, but its body also carries a status, so the list of
        // leads is read along with the follow-ups.
        if (path == u"recruit/lead/follow/add")
            return QJsonArray{localServiceReadAs(token, "GET", u"recruit/lead/list"_s),
                              localServiceReadAs(token, "GET", u"recruit/lead/follow/list"_s, u"leadId="_s + made.leadId)};
        if (path == u"recruit/activity/save")
            return localServiceReadAs(token, "GET", u"recruit/activity/list"_s);
        if (path == u"recruit/profile/save")
            return localServiceReadAs(token, "GET", u"recruit/profile"_s);
        if (path == u"teacherBookingSetting/save")
            return localServiceReadAs(token, "GET", u"teacherBookingSetting/detail"_s);
        if (path == u"teacherRestTime/saveAll")
            return localServiceReadAs(token, "GET", u"teacherRestTime/list"_s);
        return {};
    }

    // Each field of the body the sweep gives values of other kinds: each key, each key of an
    // object in it, and each key of (or, not an object, each) entry of a list in it; the ids that
    // name the record to change are looked up, never stored (but the student a lead becomes).
    static QStringList fieldsOf(const QString &path, const QJsonObject &body)
    {
        // For teacherRestTime/saveAll the result is items, then items[0].endMinute,
        // items[0].startMinute and items[0].weekday, and the same three for items[1]. The key that
        // holds a list or an object is a field as well, since the whole of it can be of the wrong
        // type.
        QStringList lookedUp{u"id"_s, u"leadId"_s, u"lessonId"_s, u"recurrentLessonId"_s};
        if (path != u"recruit/lead/convert")
            lookedUp << u"memberId"_s;
        QStringList fields;
        for (auto it = body.begin(); it != body.end(); ++it) {
            if (lookedUp.contains(it.key()))
                continue;
            fields << it.key();
            // toObject() of anything but an object is empty, so for a plain value this loop does
            // nothing. toArray() below works the same way, and no test of the type is needed.
            for (const QString &inner : it.value().toObject().keys())
                if (!lookedUp.contains(inner))
                    fields << it.key() + u'.' + inner;
            const QJsonArray list = it.value().toArray();
            for (qsizetype index = 0; index < list.size(); ++index) {
                const QString entry = QStringLiteral("%1[%2]").arg(it.key()).arg(index);
                // An entry that is an object is swept key by key and not as a whole; a plain
                // entry, such as a tag's id, is a field itself.
                if (!list.at(index).isObject())
                    fields << entry;
                for (const QString &inner : list.at(index).toObject().keys())
                    if (!lookedUp.contains(inner))
                        fields << entry + u'.' + inner;
            }
        }
        return fields;
    }

    // Finds what the app sends in that place. Its type decides which wrong kinds apply, and for a
    // fraction its number is the one a half is added to.
    static QJsonValue valueAt(const QJsonObject &body, const QString &field)
    {
        const Field at = fieldParts(field);
        const QJsonValue value = body.value(at.key);
        // No index, so the field is a key of the body itself or a key of an object directly in it.
        if (at.index < 0)
            return at.inner.isEmpty() ? value : value.toObject().value(at.inner);
        const QJsonValue entry = value.toArray().at(at.index);
        return at.inner.isEmpty() ? entry : entry.toObject().value(at.inner);
    }

    // Works on its own copy of the body. Qt's JSON values are copies too, so an inner object or
    // list that was changed has to be put back into the one that holds it, from the inside out.
    static QJsonObject withValueAt(QJsonObject body, const QString &field, const QJsonValue &value)
    {
        const Field at = fieldParts(field);
        if (at.index < 0 && at.inner.isEmpty()) {
            // Inserting an undefined value takes the key out of a QJsonObject, which is how a
            // field is left out. The insert into an inner object below does the same for its key.
            body.insert(at.key, value);
            return body;
        }
        if (at.index < 0) {
            QJsonObject object = body.value(at.key).toObject();
            object.insert(at.inner, value);
            body.insert(at.key, object);
            return body;
        }
        // What remains is an entry of a list. A field that is left out does not lead here, because
        // needed() names keys of objects alone.
        QJsonArray list = body.value(at.key).toArray();
        if (at.inner.isEmpty()) {
            list.replace(at.index, value);
        } else {
            QJsonObject entry = list.at(at.index).toObject();
            entry.insert(at.inner, value);
            list.replace(at.index, entry);
        }
        body.insert(at.key, list);
        return body;
    }

    // One value of each JSON type. A row stores the position and not the value, so the order here
    // ties the listed rows to what they send. 7 and "7" differ in their type alone, which a
    // lenient conversion would not notice.
    static const QList<QJsonValue> &kinds()
    {
        static const QList<QJsonValue> kinds{QJsonValue(QJsonValue::Null), 7, u"7"_s, true, QJsonArray{1},
                                             QJsonObject{{u"a"_s, 1}}};
        return kinds;
    }
    // Beyond the kinds above: the number sent with a half added, and the field left out.
    static constexpr int fraction = 6;
    // fraction and leftOut take the two numbers after the last position in kinds(). A value added
    // to that list moves both of them, and kindCount, up by one.
    static constexpr int leftOut = 7;
    static constexpr int kindCount = 8;

    // Those a handler cannot do without: left out, each is refused.
    static bool needed(const QString &path, const QString &field)
    {
        if (path == u"lessonV3/addLesson")
            return field == u"startTime" || field == u"endTime";
        // The date of the occurrence, the new lesson as a whole and its two times. For the other
        // keys of the new lesson no row is made that leaves them out.
        if (path == u"lesson/exceptDatetimeCreateNewLesson")
            return field == u"needExceptDatetime" || field == u"newLesson" || field == u"newLesson.startTime"
                || field == u"newLesson.endTime";
        return false;
    }

    // The value of the kind in place of the one sent (undefined: left out); none when the kind
    // is the one sent or does not apply to the field.
    static std::optional<QJsonValue> valueOfKind(const QString &path, const QString &field, const QJsonValue &sent, int kind)
    {
        // Applies to numbers alone: 120 becomes 120.5. An optional without a value means that
        // there is no row, which is not the same as an optional that holds an undefined value and
        // asks for the field to be left out.
        if (kind == fraction)
            return sent.isDouble() ? std::optional<QJsonValue>(sent.toDouble() + 0.5) : std::nullopt;
        if (kind == leftOut)
            return needed(path, field) ? std::optional<QJsonValue>(QJsonValue(QJsonValue::Undefined)) : std::nullopt;
        // The types are compared and not the values, so a field sent as a number gets no row with
        // another number. Whole numbers and fractions are one type in JSON, which is why the
        // fraction is a kind of its own.
        const QJsonValue value = kinds().at(kind);
        return value.type() == sent.type() ? std::nullopt : std::optional<QJsonValue>(value);
    }

    // The paths that change a record the sweep made in place: what the app sends is sent
    // before each refused row, so that what is stored differs from what a refused value,
    // converted, would give (a null row taken before would have stored that already).
    static bool changesInPlace(const QString &path)
    {
        // Paths that add a record need no such step, because a wrong value that was stored would
        // show there as a record more.
        static const QStringList paths{u"lesson/updateLessonV2"_s,     u"lesson/note/save"_s,      u"member/updateMember"_s,
                                       u"schedule/update"_s,           u"member/tag/update"_s,     u"recruit/lead/update"_s,
                                       u"recruit/profile/save"_s,      u"teacherBookingSetting/save"_s,
                                       u"teacherRestTime/saveAll"_s,   u"lessonV3/update"_s,       u"lesson/note/feedback"_s};
        return paths.contains(path);
    }

    static QString kindName(int kind)
    {
        // The two kinds beyond the list are settled first, since their numbers lie past its end
        // and at() may not be called with them.
        if (kind == fraction)
            return u"fraction"_s;
        if (kind == leftOut)
            return u"left out"_s;
        switch (kinds().at(kind).type()) {
        case QJsonValue::Null:
            return u"null"_s;
        case QJsonValue::Double:
            return u"number"_s;
        case QJsonValue::String:
            return u"text"_s;
        case QJsonValue::Bool:
            return u"flag"_s;
        case QJsonValue::Array:
            return u"list"_s;
        default:
            return u"object"_s;
        }
    }

    // What the service answers a body whose field holds the value instead of what the app sends:
    // a value of another kind is refused, the field named (a list's entry by the list, an
    // object entry's key by the key); a null stands for none and is taken, unless the field
    // cannot be none. A number with a fraction is taken only for hours and prices; a needed
    // field left out is refused.
    static QString verdict(const QString &path, const QString &field, const QJsonValue &value)
    {
        // The checks have an order: a field left out, a fraction, the paths whose record is used
        // up already, a null, and last the other wrong kinds. For items[1].weekday the name in the
        // message is weekday, and for tags[1] it is tags.
        const Field at = fieldParts(field);
        const QString name = at.inner.isEmpty() ? at.key : at.inner;
        if (value.isUndefined())
            return u"参数错误："_s + name;
        // trunc() leaves a whole number as it is, so the 7 of the kinds passes on to the checks
        // below, while a value such as 8.5 is settled here.
        if (value.isDouble() && std::trunc(value.toDouble()) != value.toDouble()) {
            static const QStringList fractional{u"lessonHour"_s, u"reduceHour"_s, u"price"_s};
            // Of a moved occurrence, only what it keeps is read.
            static const QStringList moveReads{u"startTime"_s, u"endTime"_s, u"color"_s, u"states"_s};
            // Hours and prices may have a fraction. The two other cases are values the service
            // does not read: the status of an activity, and the keys of a moved occurrence that
            // are not kept.
            const bool taken = fractional.contains(name) || (path == u"recruit/activity/save" && name == u"status")
                || (path == u"lesson/exceptDatetimeCreateNewLesson" && !at.inner.isEmpty() && !moveReads.contains(name));
            if (!taken)
                return u"参数类型错误："_s + name;
            // The fraction itself is accepted, so the request gets as far as the record, and there
            // the lesson is finished already or the occurrence moved already.
            if (path == u"lessonV3/finish")
                return u"课程已完成"_s;
            if (path == u"lesson/exceptDatetimeCreateNewLesson")
                return u"该节课已修改或删除"_s;
            return {};
        }
        // The sweep's lesson is finished: a finish taken for its kinds is refused as a second one.
        if (path == u"lessonV3/finish" && value.isNull())
            return u"课程已完成"_s;
        // The sweep's occurrence is moved: a move taken for its kinds is refused as a second one.
        // Of the occurrence, the times, title, colour, states and hours are read; the rest not.
        if (path == u"lesson/exceptDatetimeCreateNewLesson") {
            static const QStringList read{u"startTime"_s, u"endTime"_s, u"title"_s, u"color"_s, u"states"_s, u"lessonHour"_s};
            // The places where a null is not accepted: the date of the occurrence, the new lesson
            // as a whole, and its start and end.
            const bool notNull = at.inner.isEmpty() || at.inner == u"startTime" || at.inner == u"endTime";
            // A null title or colour counts as none, so the answer is the one for an occurrence
            // that was moved before. A wrong kind in a key that is not read leads to the same
            // answer. For anything else the checks further down decide.
            if ((value.isNull() && !notNull) || (!at.inner.isEmpty() && !read.contains(at.inner)))
                return u"该节课已修改或删除"_s;
        }
        // The sweep's booking is confirmed: one taken for its kinds is refused as none.
        if (path == u"lesson/booking/confirm" && value.isNull())
            return u"预约不存在"_s;
        // Here a null is either no value at all for the field, and taken, or it breaks a rule of
        // the path, whose own message is then expected. The cases stand from the most particular
        // to the empty answer at the end.
        if (value.isNull()) {
            // Stored converted, a null time or colour would move the lesson to 1970 or blank its colour.
            if ((path == u"lesson/updateLessonV2" && at.key != u"title")
                || (path == u"lessonV3/addLesson" && (at.key == u"startTime" || at.key == u"endTime")))
                return u"参数类型错误："_s + at.key;
            // The null is read as an empty name, which the path refuses by its own rule, so the
            // message speaks of the name and not of a type. The labels of tags follow the same
            // pattern.
            if (at.key == u"name" && (path == u"member/addMemberV2" || path == u"member/updateMember"))
                return u"学员姓名不能为空"_s;
            if (at.key == u"label" && (path == u"member/tag/update" || path == u"member/tag/add"))
                return u"标签名称不能为空"_s;
            // With one of its two dates missing the period fails the check of their order, and
            // that is the message expected.
            if ((at.key == u"startDate" || at.key == u"endDate") && path == u"memberSubscription/add")
                return u"结束日期不能早于开始日期"_s;
            if ((at.key == u"rating" && path == u"lesson/note/feedback") || (at.key == u"reduceHour" && path == u"lessonState/add")
                || (at.key == u"scope" && path == u"lessonV3/update"))
                return u"参数错误"_s;
            if (path == u"paymentRecord/submit" && (at.key == u"price" || at.key == u"lessonHour"))
                return u"参数错误"_s;
            // memberId is the one field swept for this path, so the path alone is enough to choose
            // the answer: without an id there is no such student.
            if (path == u"recruit/lead/convert")
                return u"学员不存在"_s;
            // None names no occurrence, or moves it to 1970.
            if (path == u"lesson/exceptDatetimeCreateNewLesson")
                return u"参数类型错误："_s + (at.inner.isEmpty() ? at.key : at.inner);
            // For the fields not named above a null is accepted, and the write goes through.
            return {};
        }
        // Not stored: an activity is saved as a draft whatever it says.
        if (path == u"recruit/activity/save" && at.key == u"status")
            return {};
        // What remains is a value of the wrong kind in a field that is read. The message names the
        // innermost key, or the list when the field is a plain entry of one.
        return u"参数类型错误："_s + (at.inner.isEmpty() ? at.key : at.inner);
    }

private:
    // A field name taken apart. An index of -1 means that no list is involved, and an empty inner
    // means that the field is the key or the entry itself.
    struct Field {
        QString key;
        qsizetype index = -1;
        QString inner;
    };
    static Field fieldParts(const QString &field)
    {
        // items[1].weekday gives items, 1 and weekday; newLesson.startTime gives newLesson, -1 and
        // startTime; color gives color, -1 and an empty inner. The first group stops at a bracket
        // or a dot, so neither can be part of a key.
        static const QRegularExpression pattern(u"^([^\\[.]+)(?:\\[(\\d+)\\])?(?:\\.(.+))?$"_s);
        const QRegularExpressionMatch match = pattern.match(field);
        return {match.captured(1), match.captured(2).isEmpty() ? -1 : match.captured(2).toLongLong(), match.captured(3)};
    }
    static std::unique_ptr<LocalServiceTypeSweep> &instance()
    {
        // A static pointer and not a static object: the() fills it and end() empties it, so the
        // service can be ended before the process is over and a new one made afterwards.
        static std::unique_ptr<LocalServiceTypeSweep> sweep;
        return sweep;
    }
    // Remembers whether the start worked and goes on either way; account() turns a failure into an
    // error text that a test can show.
    LocalServiceTypeSweep() { m_started = m_service.start(m_folder.path()); }

    // Declared before the service and so destroyed after it: the service object is gone by the
    // time its folder is deleted.
    QTemporaryDir m_folder;
    LocalServiceProcess m_service;
    bool m_started = false;
    QString m_error;
    // Goes up across accounts and rows, so two writes of the sweep share a key only where a row
    // sends the same one again.
    int m_keys = 0;
    // Keyed by mobile number. Qt may move the entries when another one is inserted, so a pointer
    // from account() should not be kept past a call with a number that is new to it.
    QHash<QString, Made> m_made;
};

// A call on the service's fault switches: their list after it.
QCoro::Task<QJsonArray> localServiceFaults(QByteArray method, QString query)
{
    const std::unique_ptr<QNetworkAccessManager, LaterDeleter> network(new QNetworkAccessManager);
    QUrl address(QString::fromUtf8(qgetenv("KESTROVA_API_BASE")));
    // setPath replaces the whole path of the base address, because the switches do not lie below
    // the app's own paths. POST adds the fault described by the query and DELETE takes the faults
    // off; the list that comes back shows what is set now.
    address.setPath(QStringLiteral("/local-service/faults"));
    address.setQuery(query);
    const std::unique_ptr<QNetworkReply, LaterDeleter> reply(network->sendCustomRequest(QNetworkRequest(address), method));
    co_await reply.get();
    co_return QJsonDocument::fromJson(reply->readAll()).object().value(u"data").toArray();
}
} // namespace

// Many of these tests start the service as a process of its own on a temporary folder, write
// through it, kill it and start it again on the same folder, so that what counts is what reached
// the disk. The tests about the age of kept answers run the practice inside this process, where a
// fixed clock can be moved by hand. The type sweep and the two tests after it share one service,
// and the last of them ends it, so their order matters.
class TestLocalService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the tests. The sign-ins further down add the device's fields to their
    // requests, so DeviceUtil has to be ready by then.
    void initTestCase()
    {
        TestEnv::putFreshStorage();
        await(DeviceUtil::init());
    }
    // The sweep's service, when a run ended before its last test stopped it.
    void cleanupTestCase() { LocalServiceTypeSweep::end(); }

    // Makes changes of many sorts through the app's own client, kills the service, starts it on
    // the same folder and reads them back. What is expected is mostly checked before the restart
    // too, so a failure afterwards points to the storing and not to the change.
    void lessonsWithStudentsAndTheSessionOutliveARestart()
    {
        QTemporaryDir folder;
        LocalServiceProcess service;
        QVERIFY(service.start(folder.path()));

        QVERIFY(localServiceSignIn(service, QStringLiteral("13812345678")));

        const QString single = addLesson(QStringLiteral("重启测试钢琴"), QStringLiteral("2"));
        // The rule makes this one a weekly series, and its two students are sent as one text with
        // a comma between the ids.
        const QString series = addLesson(QStringLiteral("重启测试口语"), QStringLiteral("3,5"), QStringLiteral("FREQ=WEEKLY;INTERVAL=1"));
        QVERIFY(!single.isEmpty() && !series.isEmpty());
        // Named and coloured as the student list has them, deducting the lesson's hours, absent.
        const QStringList singleStudents{QStringLiteral("李思琪 4293164147 1.5 10 0")};
        const QStringList seriesStudents{QStringLiteral("张子涵 4282208181 1.5 12 0"),
                                         QStringLiteral("Emily Zhao 4287307689 1.5 16 0")};
        QCOMPARE(studentsOf(single), singleStudents);
        QCOMPARE(studentsOf(series), seriesStudents);

        QJsonObject note{{QStringLiteral("lessonId"), single}, {QStringLiteral("homework"), QStringLiteral("音阶")}};
        await(postJson(QStringLiteral("lesson/note/save"), note));
        QTemporaryDir uploads;
        QFile picture(QDir(uploads.path()).filePath(QStringLiteral("picture.png")));
        QVERIFY(picture.open(QIODevice::WriteOnly));
        // Plain text under the name of a picture is enough, since the test compares the bytes that
        // come back and does not draw them.
        picture.write("not really a picture");
        picture.close();
        const QVariantMap fields{{QStringLiteral("lessonId"), single}, {QStringLiteral("section"), QStringLiteral("content")},
                                 {QStringLiteral("mediaType"), 0}, {QStringLiteral("clientRequestId"), QStringLiteral("r1")}};
        await(MediaUploadClient().upload(picture.fileName(), fields));
        const QStringList noted{QStringLiteral("音阶"), QStringLiteral("not really a picture")};
        QCOMPARE(noteAndPicture(single), noted);
        // A recruiting activity with an uploaded cover, beside the demo ones.
        RecruitActivity activity;
        activity.title = QStringLiteral("重启测试招生");
        activity.coverType = 1;
        activity.coverUrl = await(RecruitApiService::instance().uploadCover(picture.fileName())).value(u"coverUrl").toString();
        await(RecruitApiService::instance().saveActivity(activity));
        // Finds the activity by its title and downloads the cover from the address in the list.
        // Called again after the restart it asks for the address anew, so it shows that the record
        // and the file are both still there.
        const auto recruitingCover = [] {
            for (const RecruitActivitySummary &listed : await(RecruitApiService::instance().loadActivities()))
                if (listed.activity.title == QStringLiteral("重启测试招生"))
                    return QString::fromLatin1(await(download(listed.activity.coverUrl)));
            return QStringLiteral("no activity");
        };
        QCOMPARE(recruitingCover(), QStringLiteral("not really a picture"));

        // The account's own changes: a nickname, an avatar and, by a code of its own, a number.
        QVERIFY(await(postJson(QStringLiteral("user/updateUsername"), {{QStringLiteral("username"), QStringLiteral("新昵称")}})));
        // A real picture of one colour. Filled with another colour later on it gives other bytes,
        // so the two avatars can be told apart.
        QImage face(16, 16, QImage::Format_RGB32);
        face.fill(Qt::darkCyan);
        MediaUploadClient::Upload avatar;
        avatar.path = QStringLiteral("user/uploadAvatar");
        // The buffer writes straight into the upload's own byte array, so the bytes sent are the
        // ones that the download is compared with later.
        QBuffer faceBuffer(&avatar.file.bytes);
        QVERIFY(faceBuffer.open(QIODevice::WriteOnly) && face.save(&faceBuffer, "PNG"));
        const QString avatarUrl = await(MediaUploadClient().send(avatar)).value(u"avatarUrl").toString();
        QVERIFY(!avatarUrl.isEmpty());
        const QString newMobile = QStringLiteral("13700002222");
        QJsonObject changeRequest = MobileEncryptionService::instance().signedCodeRequest(newMobile, QDateTime::currentMSecsSinceEpoch());
        // Added to the signed request afterwards, to ask for a code that changes the number and
        // not for one that signs in.
        changeRequest.insert(QStringLiteral("scene"), QStringLiteral("changeMobile"));
        const std::optional<QJsonValue> changeSent = await(postJson(QStringLiteral("verifyCode/sendCode"), changeRequest));
        QVERIFY(changeSent);
        QJsonObject change = MobileEncryptionService::instance().encryptRequestFields(newMobile).toJson();
        // The pattern names the new number, because the code goes to that one and not to the
        // number of the account so far.
        change.insert(QStringLiteral("verifyCode"), service.waitFor(QStringLiteral("SMS code for 137\\*{4}2222: (\\d{6})")));
        change.insert(QStringLiteral("msgId"), changeSent->toObject().value(u"requestId").toString());
        QCOMPARE(await(postJson(QStringLiteral("user/changeMobile"), change))->toObject().value(u"mobile").toString(), newMobile);

        // A renewal of a demo student with a renewal already, in no lesson of this test.
        QJsonObject renewal{{QStringLiteral("lessonHour"), 3.0}, {QStringLiteral("price"), QStringLiteral("600")},
                            {QStringLiteral("memberId"), QStringLiteral("6")}, {QStringLiteral("remark"), QStringLiteral("重启")}};
        QVERIFY(await(postJson(QStringLiteral("paymentRecord/submit"), renewal)));
        // Newest first: the renewal just made, then the one the demo student had before. That one
        // has an empty remark, which leaves a space at the end of its text.
        const QStringList payments{QStringLiteral("3 600 重启"), QStringLiteral("10 1500 ")};

        // The demo bookings: one confirmed, one declined.
        const QList<BookingItem> demoBookings = await(BookingService::pending());
        // Three bookings give one for each outcome: the first is confirmed, the second declined
        // and the third left pending.
        QCOMPARE(demoBookings.size(), 3);
        await(BookingService::confirm(demoBookings.at(0).lessonId, std::nullopt));
        await(BookingService::reject(demoBookings.at(1).lessonId, QStringLiteral("重启")));

        // Killed, so only what was written after each change counts; the same token still serves.
        service.stop();
        QVERIFY(service.start(folder.path()));
        QCOMPARE(paymentsOf(QStringLiteral("6")), payments);
        const QList<BookingItem> bookings = await(BookingService::pending());
        // Neither the confirmed nor the declined booking may come back as pending. The count below
        // is asked from a path of its own and has to agree with the list.
        QCOMPARE(bookings.size(), 1);
        QCOMPARE(bookings.at(0).lessonId, demoBookings.at(2).lessonId);
        QCOMPARE(await(RequestClient::instance().get(QStringLiteral("lesson/booking/count")))->toInt(), 1);
        QVERIFY(await(detailOf(demoBookings.at(0).lessonId)));
        // 王小明's records: on leave once and once on his plan among them.
        QStringList kinds;
        // Turns each record into one word: plan when the lesson was charged to a plan, otherwise
        // the reason of an absence, which is empty for a lesson attended.
        for (const LessonRecordEntity &record : await(MemberLessonService::recordPage(QStringLiteral("1"), 1)))
            kinds << (record.billingType.value_or(0) == 1 ? QStringLiteral("plan") : record.reason.value_or(QString()));
        QVERIFY2(kinds.contains(QStringLiteral("plan")) && kinds.contains(QStringLiteral("请假")), qPrintable(kinds.join(u',')));
        const std::optional<QJsonValue> stat = await(postJson(QStringLiteral("member/getLessonStat"),
                                                              QJsonObject{{QStringLiteral("memberId"), QStringLiteral("6")}}));
        QVERIFY(stat);
        // The 10 hours of the older renewal and the 3 bought in this test.
        QCOMPARE(stat->toObject().value(u"total").toDouble(), 13.0);
        QCOMPARE(studentsOf(single), singleStudents);
        QCOMPARE(studentsOf(series), seriesStudents);
        // Served again, at the address of this run.
        QCOMPARE(noteAndPicture(single), noted);
        const QJsonObject account = await(postJson(QStringLiteral("userInfo"), {}))->toObject();
        QCOMPARE(account.value(u"username").toString(), QStringLiteral("新昵称"));
        QCOMPARE(account.value(u"mobile").toString(), newMobile);
        // The address is taken from the account as it reads now, since the one from before the
        // restart belongs to the earlier run of the service.
        QCOMPARE(await(download(account.value(u"avatar").toString())), avatar.file.bytes);
        // The next picture, after the restart too, comes under an address of its own (not only
        // another query: pictures are kept by address without it).
        face.fill(Qt::darkRed);
        // The buffer still stands at the end of the first picture. The array is emptied and the
        // position set back, so that the second picture begins at byte 0 and nothing of the first
        // one is sent with it.
        avatar.file.bytes.clear();
        faceBuffer.seek(0);
        QVERIFY(face.save(&faceBuffer, "PNG"));
        const QString nextAvatarUrl = await(MediaUploadClient().send(avatar)).value(u"avatarUrl").toString();
        QVERIFY2(QUrl(nextAvatarUrl).path() != QUrl(avatarUrl).path(), qPrintable(nextAvatarUrl));
        QCOMPARE(await(download(nextAvatarUrl)), avatar.file.bytes);
        QCOMPARE(recruitingCover(), QStringLiteral("not really a picture"));
        // The activity added here and four others, counted so that a restart neither doubles one
        // nor drops one.
        QCOMPARE(await(RecruitApiService::instance().loadActivities()).size(), 5);

        // A second service keeps off the folder while the first one runs.
        QProcess second;
        // Port 0 lets the system choose a free port, so a port in use cannot be the reason why
        // this process ends.
        second.start(localServiceProgram(),
                     {QStringLiteral("--data"), folder.path(), QStringLiteral("--port"), QStringLiteral("0")});
        QVERIFY(second.waitForFinished(30000));
        QVERIFY(second.exitCode() != 0);
        QVERIFY2(second.readAllStandardError().contains("another local service"), "no reason given");
        // The first service still answers from its data after the attempt.
        QCOMPARE(studentsOf(single), singleStudents);

        // Afresh: the demo data again, this run's lessons and sign-in gone.
        service.stop();
        QVERIFY(service.start(folder.path(), {QStringLiteral("--fresh")}));
        // Looks at what is stored and not at the replies: a title of the demo data must be there,
        // and the words that this test's titles share must not.
        const QByteArray stored = QJsonDocument(storedState(folder.path())).toJson();
        QVERIFY(stored.contains("钢琴小组课"));
        QVERIFY(!stored.contains("重启测试"));
        // The uploaded files have to go as well, not just the records that pointed to them.
        QVERIFY(QDir(QDir(folder.path()).filePath(QStringLiteral("media"))).isEmpty());
    }

    // Locks the database from this process so that the service's own write fails, and checks both
    // sides of the refusal: the answer is 500, and the running service no longer shows the change
    // either.
    void aWriteThatCannotBeStoredIsRefusedAndUndone()
    {
        QTemporaryDir folder;
        LocalServiceProcess service;
        QVERIFY(service.start(folder.path()));
        QVERIFY(localServiceSignIn(service, QStringLiteral("13812345678")));
        const QStringList before = localServiceStudentIds();
        QVERIFY(!before.isEmpty());
        // Another writer holds the database: nothing can be stored.
        auto hold = std::make_unique<LocalServiceDatabaseHold>(folder.path());
        QVERIFY(hold->held());
        QCOMPARE(localServiceCodeOf(QStringLiteral("member/addMemberV2"), {{QStringLiteral("name"), QStringLiteral("存不下")}}), 500);
        // The list comes from the service's memory, so this tells a change that was undone from
        // one that merely was not saved.
        QCOMPARE(localServiceStudentIds(), before);

        // Destroying the hold rolls its transaction back and closes the connection, after which
        // the service can write again.
        hold.reset();
        const QString kept = localServiceAddStudent(QStringLiteral("存得下"));
        QVERIFY(!kept.isEmpty());
        service.stop();
        QVERIFY(service.start(folder.path()));
        // One student more than at the beginning. The refused one must not have reached the disk
        // later, together with the accepted one.
        QCOMPARE(localServiceStudentIds(), before + QStringList{kept});
    }

    // The restart is what makes this a test: a counter worked out anew from the highest id still
    // in use would hand out the deleted student's number again.
    void idsAreNotReusedAfterADeleteAndARestart()
    {
        QTemporaryDir folder;
        LocalServiceProcess service;
        QVERIFY(service.start(folder.path()));
        QVERIFY(localServiceSignIn(service, QStringLiteral("13812345678")));
        const QString deleted = localServiceAddStudent(QStringLiteral("删除后"));
        QVERIFY(!deleted.isEmpty());
        // The delete has to succeed, or the two ids would differ simply because the first is still
        // taken.
        QCOMPARE(localServiceCodeOf(QStringLiteral("member/deleteMemberById"), {{QStringLiteral("memberId"), deleted}}), 0);
        service.stop();
        QVERIFY(service.start(folder.path()));
        const QString added = localServiceAddStudent(QStringLiteral("重启后"));
        QVERIFY(!added.isEmpty());
        QVERIFY2(added != deleted, qPrintable(added));
    }

    // Keeps the tokens of two numbers, so that each request can be made as either account.
    // Students, account data and sessions have to stay apart, both while the service runs and
    // after a restart.
    void eachNumberIsAnAccountOfItsOwn()
    {
        QTemporaryDir folder;
        LocalServiceProcess service;
        QVERIFY(service.start(folder.path()));
        // Two apps at once: the demo number and a new one.
        const QString demo = localServiceTokenFor(service, QStringLiteral("13812345678"));
        const QString other = localServiceTokenFor(service, QStringLiteral("13900001111"));
        QVERIFY(!demo.isEmpty() && !other.isEmpty() && demo != other);
        QVERIFY(localServiceStudentNames(demo).contains(QStringLiteral("王小明")));
        // A number seen for the first time starts without students, while the demo number has the
        // demo practice from the start.
        QCOMPARE(localServiceStudentNames(other), QStringList());
        const QJsonObject otherAccount = localServiceDataAs(other, QStringLiteral("userInfo")).toObject();
        QCOMPARE(otherAccount.value(u"mobile").toString(), QStringLiteral("13900001111"));
        QVERIFY(otherAccount.value(u"id").toString() != localServiceDataAs(demo, QStringLiteral("userInfo")).toObject().value(u"id").toString());

        QVERIFY(!localServiceDataAs(other, QStringLiteral("member/addMemberV2"), {{QStringLiteral("name"), QStringLiteral("新学员")}})
                     .toObject().value(u"id").toString().isEmpty());
        // Taken after the other account's write and used again after the restart, so it covers
        // both moments.
        const QStringList demoStudents = localServiceStudentNames(demo);
        QVERIFY(!demoStudents.contains(QStringLiteral("新学员")));
        QCOMPARE(localServiceStudentNames(other), QStringList{QStringLiteral("新学员")});

        // Nor does one account take another's number.
        QJsonObject change = MobileEncryptionService::instance().signedCodeRequest(QStringLiteral("13812345678"),
                                                                                 QDateTime::currentMSecsSinceEpoch());
        change.insert(QStringLiteral("scene"), QStringLiteral("changeMobile"));
        // The request for a code is refused already, because the number belongs to the demo
        // account. The change of number is not even reached.
        QCOMPARE(await(localServiceCallAs(other, QStringLiteral("verifyCode/sendCode"), change)).value(u"code").toInt(), 1);

        // Both kept apart across a restart, their sessions too; the number signs in to its own
        // account again.
        service.stop();
        QVERIFY(service.start(folder.path()));
        QCOMPARE(localServiceStudentNames(other), QStringList{QStringLiteral("新学员")});
        QCOMPARE(localServiceStudentNames(demo), demoStudents);
        // Signing in again has to lead to the account made before, which its one student shows. An
        // account made anew would have none.
        const QString again = localServiceTokenFor(service, QStringLiteral("13900001111"));
        QCOMPARE(localServiceStudentNames(again), QStringList{QStringLiteral("新学员")});
        // A token the service never gave is refused, whichever account it looks like.
        QCOMPARE(await(localServiceCallAs(QStringLiteral("u10002-device-token-99"), QStringLiteral("userInfo"), {})).value(u"code").toInt(), 10020);
    }

    // A fault is described by a query text: path names the request it applies to, code, delayMs
    // and the like say what happens, and times says how often. It can be given on the command line
    // at the start or over HTTP while the service runs.
    void faultsDelayThenApplyOrAnswerACode()
    {
        QTemporaryDir folder;
        LocalServiceProcess service;
        QVERIFY(service.start(folder.path(), {QStringLiteral("--fault"), QStringLiteral("path=userInfo&code=10020&times=1")}));
        const QString token = localServiceTokenFor(service, QStringLiteral("13812345678"));
        // From the command line: the session ended once, then the answer as usual.
        QCOMPARE(await(localServiceCallAs(token, QStringLiteral("userInfo"), {})).value(u"code").toInt(), 10020);
        // The call before has used up times=1, so the same request is answered in the usual way.
        QCOMPARE(await(localServiceCallAs(token, QStringLiteral("userInfo"), {})).value(u"code").toInt(), 0);

        // Held back, then applied: meanwhile the list has no such student yet.
        QCOMPARE(await(localServiceFaults("POST", QStringLiteral("path=member/addMemberV2&delayMs=3000"))).size(), 1);
        // A QCoro task runs up to its first wait as soon as it is called, so the request is under
        // way before it is awaited further down. In between, the list can be read while the
        // service holds the write back.
        QCoro::Task<QJsonObject> adding = localServiceCallAs(token, QStringLiteral("member/addMemberV2"), {{QStringLiteral("name"), QStringLiteral("慢一点")}});
        // Needs its answer within the 3000 ms of the delay. Read later than that, the list would
        // hold the student already.
        QVERIFY(!localServiceStudentNames(token).contains(QStringLiteral("慢一点")));
        QCOMPARE(await(std::move(adding)).value(u"code").toInt(), 0);
        QVERIFY(localServiceStudentNames(token).contains(QStringLiteral("慢一点")));

        // An error code for one path, not applied; cleared, the path answers again.
        QVERIFY(await(localServiceFaults("DELETE", {})).isEmpty());
        // With a code set the path answers that code without carrying out the write, which the
        // list confirms two lines further on.
        await(localServiceFaults("POST", QStringLiteral("path=member/addMemberV2&code=500")));
        QCOMPARE(await(localServiceCallAs(token, QStringLiteral("member/addMemberV2"), {{QStringLiteral("name"), QStringLiteral("出错了")}})).value(u"code").toInt(), 500);
        QVERIFY(!localServiceStudentNames(token).contains(QStringLiteral("出错了")));
        // DELETE answers with the faults that are left, and an empty list means none. The same
        // student is then accepted, so the refusal came from the fault and not from the name.
        QVERIFY(await(localServiceFaults("DELETE", {})).isEmpty());
        QCOMPARE(await(localServiceCallAs(token, QStringLiteral("member/addMemberV2"), {{QStringLiteral("name"), QStringLiteral("出错了")}})).value(u"code").toInt(), 0);
    }

    // A keyed write is applied once: a repeat while the first is held back waits for it, its
    // answer is kept with the practice's data across a restart, and a write whose connection
    // closed unanswered is sent again by the app's network layer and applied once.
    void keyedWritesAreAppliedOnce()
    {
        QTemporaryDir folder;
        LocalServiceProcess service;
        QVERIFY(service.start(folder.path(), {QStringLiteral("--fault"),
                                              QStringLiteral("path=member/addMemberV2&closeUnanswered=1&times=1")}));
        // This first part uses the app's own client, because it is that client's repeat which is
        // tested. The later calls set their keys by hand.
        QVERIFY(localServiceSignIn(service, QStringLiteral("13812345678")));
        const QStringList before = localServiceStudentIds();
        // The fault closes the connection of this write without an answer, once. The client sends
        // the write again by itself, and the test sees an ordinary success.
        const QString added = localServiceAddStudent(QStringLiteral("关了再发"));
        QVERIFY(!added.isEmpty());
        // One student more and not two, so the service took the second request for a repeat of the
        // first.
        QCOMPARE(localServiceStudentIds(), before + QStringList{added});

        const QString token = localServiceTokenFor(service, QStringLiteral("13812345678"));
        // Holding the first request back for 1500 ms gives the repeat time to arrive while the
        // first is still waiting.
        await(localServiceFaults("POST", QStringLiteral("path=member/addMemberV2&delayMs=1500&times=1")));
        const QJsonObject body{{QStringLiteral("name"), QStringLiteral("等一等")}};
        // The quotes inside the raw string are part of the key, as in the header the sweep sends.
        const QByteArray key = R"("local-key-1")";
        QElapsedTimer sent;
        sent.start();
        QCoro::Task<QJsonObject> first = localServiceCallAs(token, QStringLiteral("member/addMemberV2"), body, key);
        // The repeat leaves once the service says it holds the first, so it arrives meanwhile:
        // answered before the first's hold is over, it passed the first instead of waiting.
        QCOMPARE(service.waitFor(QStringLiteral("holding member/addMemberV2 back (\\d+) ms")).isEmpty(), false);
        // The same path, body and key as before. The service has to take it for the same write and
        // let it wait.
        QCoro::Task<QJsonObject> repeat = localServiceCallAs(token, QStringLiteral("member/addMemberV2"), body, key);
        const QJsonObject repeatAnswer = await(std::move(repeat));
        // The clock was started before the first request was sent. The limit is a little below the
        // 1500 ms of the delay, which allows for a timer that ends early.
        QVERIFY2(sent.elapsed() >= 1400, qPrintable(QString::number(sent.elapsed())));
        const QJsonObject firstAnswer = await(std::move(first));
        QCOMPARE(firstAnswer.value(u"code").toInt(), 0);
        // The whole envelope is compared and not just its code, so the repeat must have been given
        // the answer of the first write.
        QCOMPARE(repeatAnswer, firstAnswer);
        QCOMPARE(localServiceStudentNames(token).count(QStringLiteral("等一等")), 1);

        service.stop();
        QVERIFY(service.start(folder.path()));
        // After the restart the answer can come from the disk alone. The envelope is the first one
        // again, and the count after it shows that no student was added.
        QCOMPARE(await(localServiceCallAs(token, QStringLiteral("member/addMemberV2"), body, key)), firstAnswer);
        QCOMPARE(localServiceStudentNames(token).count(QStringLiteral("等一等")), 1);
        const QJsonObject otherBody{{QStringLiteral("name"), QStringLiteral("换了名字")}};
        // The same key with another body is not a repeat. It is refused with 422, and the new name
        // must not be stored.
        QCOMPARE(await(localServiceCallAs(token, QStringLiteral("member/addMemberV2"), otherBody, key)).value(u"code").toInt(), 422);
        QVERIFY(!localServiceStudentNames(token).contains(QStringLiteral("换了名字")));
    }

    // A write whose answer is lost (the service held it past the app's limit) is settled by the
    // app after both were restarted: asked again with its key, the service's kept answer (it
    // made the write before it stopped) or the write made now (it stopped first). Made once.
    void aLostWriteIsSettledOnceAfterTheAppAndTheServiceRestart_data()
    {
        // Two ways to lose an answer: in one the write was made and its answer kept, in the other
        // the service stopped before it came to the write. The final check is the same for both.
        QTest::addColumn<bool>("madeBeforeTheStop");
        QTest::newRow("made before the service stopped") << true;
        QTest::newRow("the service stopped first") << false;
    }
    void aLostWriteIsSettledOnceAfterTheAppAndTheServiceRestart()
    {
        QFETCH(bool, madeBeforeTheStop);
        QTemporaryDir folder;
        LocalServiceProcess service;
        QVERIFY(service.start(folder.path()));
        QVERIFY(localServiceSignIn(service, QStringLiteral("13812345678")));
        StorageService *storage = locate<StorageService>();
        QVERIFY(storage);
        await(storage->setString(FramePrefs::userId, QStringLiteral("demo")));
        // Read through the app's own session: another sign-in could end it.
        const auto late = [] {
            // Counts the students of that name, so a write that was made twice shows as 2 and not
            // just as present.
            int count = 0;
            for (const QJsonValue &student : await(postJson(QStringLiteral("member/getMembersV2"), {})).value_or(QJsonValue()).toArray())
                count += student.toObject().value(u"name").toString() == u"迟到的学生" ? 1 : 0;
            return count;
        };
        // Takes what stands between the second colon of the address and the next slash, so
        // 4000/api gives 4000. The restarted service has to listen there again, because the app's
        // client goes on using this address.
        const QString port = RequestClient::instance().baseAddress().section(u':', 2).section(u'/', 0, 0);
        WriteKeys::instance().setServiceHonoursKeys(true);
        UnsettledWrites &unsettled = UnsettledWrites::instance();
        // Ten minutes between two attempts, so that the app does not settle the write by itself
        // while the checks and the restart below are going on.
        unsettled.setPauseForTesting(600000);
        // Made and its answer held for good, or held back until after the stop: lost either way.
        await(localServiceFaults("POST", madeBeforeTheStop ? QStringLiteral("path=member/addMemberV2&holdAnswer=1&times=1")
                                                           : QStringLiteral("path=member/addMemberV2&delayMs=600000&times=1")));
        const QJsonObject body{{QStringLiteral("name"), QStringLiteral("迟到的学生")}};
        // Limits for this one path, the last of them half a second. Against an answer held for
        // good, or a delay of ten minutes, the client gives up soon and the test goes on.
        RequestClient::instance().setTimeoutsForTesting({15000, 15000, 500}, QStringLiteral("member/addMemberV2"));
        bool lost = false;
        try {
            await(postJson(QStringLiteral("member/addMemberV2"), body));
        } catch (const ApiException &failure) {
            // An unknown outcome is something else than a refusal: the write may have been made or
            // not. That is the kind of failure after which the app has to ask again.
            lost = failure.isOutcomeUnknown();
        }
        // Set back before the write is asked again after the restart, which must have the time it
        // needs.
        RequestClient::instance().setTimeoutsForTesting({});
        QVERIFY(lost);
        QCOMPARE(unsettled.writes().size(), 1);
        // Shows that the two rows really differ: at this point the service has made the write in
        // the one and not in the other.
        QCOMPARE(late(), madeBeforeTheStop ? 1 : 0);

        // Both end as a crash would, and start again on what they stored.
        service.stop();
        // Drops what the app has in memory, as the end of its process would. resume() then has to
        // find the write among the stored data.
        unsettled.resetForTesting();
        QVERIFY(service.restartOn(folder.path(), port));
        unsettled.setPauseForTesting(100);
        unsettled.resume();
        // The write is known again after the restart of both sides, so it had been stored and not
        // just remembered.
        QCOMPARE(unsettled.writes().size(), 1);
        QTRY_VERIFY(unsettled.isEmpty());
        // One in either row: where the write had been made the kept answer served, and where it
        // had not it was made now.
        QCOMPARE(late(), 1);
    }

    // A kept answer lives a day, on disk too: the next change after that takes it off, a read
    // does not, and a start does not bring it back; the younger one still answers its repeat.
    void keptAnswersLeaveTheDiskADayAfterTheirWrite()
    {
        QTemporaryDir folder;
        // A clock that stands still until it is moved lets the test pass over a day in an instant.
        // PracticeInProcess works on the same kind of folder without a separate process, and its
        // rename gives the code of the reply.
        FixedClock clock(QDateTime(QDate(2026, 5, 4), QTime(9, 0)).toMSecsSinceEpoch());
        PracticeInProcess practice(folder.path(), clock);
        QVERIFY(practice.start());
        QCOMPARE(practice.rename(QStringLiteral("早上"), QStringLiteral("key-old")), 0);
        // Half a lifetime between the two writes lets the first answer expire while the second is
        // still good.
        clock.advance(KeptAnswers::lifetimeMs / 2);
        QCOMPARE(practice.rename(QStringLiteral("下午"), QStringLiteral("key-young")), 0);
        QVERIFY(localServiceJournal(folder.path()).contains("key-old"));
        // The kept answers have a place of their own and are not written into the state.
        QVERIFY(!storedState(folder.path()).contains(u"writeKeys"));

        // The first answer is now one lifetime and a second old, the second one half a lifetime
        // and a second.
        clock.advance(KeptAnswers::lifetimeMs / 2 + 1000);
        // Reads store nothing: the next change takes them off.
        QCOMPARE(practice.name(), QStringLiteral("下午"));
        QVERIFY(localServiceJournal(folder.path()).contains("key-old"));
        // It is this change that takes the expired answer off the disk. The younger one has to
        // survive the same tidying.
        QCOMPARE(practice.rename(QStringLiteral("中午"), QStringLiteral("key-noon")), 0);
        QVERIFY(!localServiceJournal(folder.path()).contains("key-old"));
        QVERIFY(localServiceJournal(folder.path()).contains("key-young"));

        // A second start() on the same folder loads the practice from what is stored.
        QVERIFY(practice.start());
        QCOMPARE(practice.rename(QStringLiteral("晚上"), QStringLiteral("key-evening")), 0);
        // The young key's repeat gets its answer and changes nothing; the old one is new again.
        QCOMPARE(practice.rename(QStringLiteral("下午"), QStringLiteral("key-young")), 0);
        // The repeat was answered with 0, yet the later name still stands, so it was answered and
        // not applied.
        QCOMPARE(practice.name(), QStringLiteral("晚上"));
        // With its answer gone the old key counts as one that was not used before, and the write
        // is applied again, as the name below shows.
        QCOMPARE(practice.rename(QStringLiteral("早上"), QStringLiteral("key-old")), 0);
        QCOMPARE(practice.name(), QStringLiteral("早上"));
    }

    // A read, a keyed one or one past the kept answers' expiry included, leaves the stored data
    // as it was: nothing is compared, written or taken off.
    void readsLeaveTheStoredDataUntouched()
    {
        QTemporaryDir folder;
        FixedClock clock(QDateTime(QDate(2026, 5, 4), QTime(9, 0)).toMSecsSinceEpoch());
        PracticeInProcess practice(folder.path(), clock);
        QVERIFY(practice.start());
        QCOMPARE(practice.rename(QStringLiteral("早上"), QStringLiteral("key-old")), 0);
        // Its log copied into the database once the writes paused: that copy is the write's.
        QTRY_VERIFY(practice.practice().store().logCaughtUp());
        // The database and its log of writes as they stand, content and times.
        const auto files = [&folder] {
            // For each file a hash of its content and the time of its last change. The time gives
            // a rewrite away even when the same bytes came out.
            QStringList seen;
            for (const QString &suffix : {u""_s, u"-wal"_s}) {
                QFile file(localServiceDatabase(folder.path()) + suffix);
                // A file that is missing gets the hash of a fixed word, so a log that appears or
                // disappears shows as a difference.
                const QByteArray content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("none");
                seen << QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex())
                     << QFileInfo(file).lastModified().toString(Qt::ISODateWithMs);
            }
            return seen;
        };
        // The same data in three views: the files as bytes, the state and the kept answers. The
        // first catches a rewrite, the other two say what changed if something did.
        const QStringList stored = files();
        const QJsonObject state = storedState(folder.path());
        const QByteArray journal = localServiceJournal(folder.path());

        // Past the lifetime of the kept answer, so that it is due to go. A read that tidied up on
        // the way would be caught here.
        clock.advance(KeptAnswers::lifetimeMs + 1000);
        QTest::qWait(20); // a rewrite would show in the files' times
        QCOMPARE(practice.name(), QStringLiteral("早上"));
        for (const QString &path : {u"member/getMembersV2"_s, u"statistics/getStatisticsDataV3"_s, u"lessonV3/detail"_s})
            practice.call(path, {});
        // A read that carries a key like a write. The last check of the test says that no answer
        // was kept for it.
        practice.call(u"member/getLessonStat"_s, {{u"memberId"_s, u"1"_s}}, u"key-read"_s);
        QCOMPARE(storedState(folder.path()), state);
        QCOMPARE(localServiceJournal(folder.path()), journal);
        QCOMPARE(files(), stored);
        QVERIFY(!practice.practice().keptAnswers().has(u"key-read"_s));
    }

    // A kept answer stands only with its change: one whose change could not be stored is no
    // answer, and its repeat is applied afresh.
    void aKeptAnswerIsStoredOnlyWithItsChange()
    {
        QTemporaryDir folder;
        FixedClock clock(QDateTime(QDate(2026, 5, 4), QTime(9, 0)).toMSecsSinceEpoch());
        PracticeInProcess practice(folder.path(), clock);
        QVERIFY(practice.start());
        // With the write lock taken by another connection the rename cannot be stored, and 500 is
        // the answer expected.
        auto hold = std::make_unique<LocalServiceDatabaseHold>(folder.path());
        QVERIFY(hold->held());
        QCOMPARE(practice.rename(QStringLiteral("存不下"), QStringLiteral("key-failed")), 500);
        hold.reset();
        QCOMPARE(practice.rename(QStringLiteral("存得下"), QStringLiteral("key-stored")), 0);
        // The next write went through, and it must not have carried the answer of the failed one
        // to the disk with it.
        QVERIFY(!localServiceJournal(folder.path()).contains("key-failed"));

        QVERIFY(practice.start());
        // Nothing was kept for this key, so the write is carried out as a new one and the name
        // changes.
        QCOMPARE(practice.rename(QStringLiteral("存不下"), QStringLiteral("key-failed")), 0);
        QCOMPARE(practice.name(), QStringLiteral("存不下"));
        QCOMPARE(practice.rename(QStringLiteral("存得下"), QStringLiteral("key-stored")), 0);
        // This key does have a kept answer. Its repeat is answered with 0 and the name stays as
        // the write before left it.
        QCOMPARE(practice.name(), QStringLiteral("存不下"));
    }

    // A keyed write is stored with its kept answer before it is answered: the service killed
    // right after the answer has the change once, and a repeat gets the kept answer.
    void aChangeOutlivesAKillOnceWithItsKeptAnswer()
    {
        QTemporaryDir folder;
        LocalServiceProcess service;
        QVERIFY(service.start(folder.path()));
        const QString token = localServiceTokenFor(service, QStringLiteral("13812345678"));
        const QJsonObject body{{QStringLiteral("name"), QStringLiteral("杀掉之前")}};
        const QByteArray key = R"("killed-key")";
        // The whole answer is held on to, because it contains the id given to the new student. A
        // second write could not give the same one.
        const QJsonObject answer = await(localServiceCallAs(token, QStringLiteral("member/addMemberV2"), body, key));
        QCOMPARE(answer.value(u"code").toInt(), 0);
        // Comes right after the answer, with no other request in between. A change that the
        // service meant to store later would be lost here.
        service.stop();

        QVERIFY(service.start(folder.path()));
        QCOMPARE(localServiceStudentNames(token).count(QStringLiteral("杀掉之前")), 1);
        // Same key and same body, and the answer has to be equal down to the id. The count of the
        // student is taken before and after it and stays at one.
        QCOMPARE(await(localServiceCallAs(token, QStringLiteral("member/addMemberV2"), body, key)), answer);
        QCOMPARE(localServiceStudentNames(token).count(QStringLiteral("杀掉之前")), 1);
    }

    // So does a renewal, which stores only the records it names: the payment and the student's
    // hours are there once after the kill.
    void aRenewalOutlivesAKillOnceWithItsKeptAnswer()
    {
        QTemporaryDir folder;
        LocalServiceProcess service;
        QVERIFY(service.start(folder.path()));
        const QString token = localServiceTokenFor(service, QStringLiteral("13812345678"));
        const QJsonObject student{{QStringLiteral("memberId"), QStringLiteral("1")}};
        // The student's total is read from the service first, so the test does not depend on the
        // figures of the demo data.
        const double total = localServiceDataAs(token, QStringLiteral("member/getLessonStat"), student).toObject().value(u"total").toDouble();
        QJsonObject body = student;
        // The price is sent as text and the hours as a number, in the same form as the renewal of
        // the restart test.
        body.insert(QStringLiteral("price"), QStringLiteral("450"));
        body.insert(QStringLiteral("lessonHour"), 2.5);
        const QByteArray key = R"("killed-renewal")";
        const QJsonObject answer = await(localServiceCallAs(token, QStringLiteral("paymentRecord/submit"), body, key));
        QCOMPARE(answer.value(u"code").toInt(), 0);
        service.stop();

        QVERIFY(service.start(folder.path()));
        const auto stored = [&token, &student] {
            return localServiceDataAs(token, QStringLiteral("member/getLessonStat"), student).toObject().value(u"total").toDouble();
        };
        // Exactly 2.5 more. The old total would mean that the write was lost, and 5 more that it
        // was applied twice.
        QCOMPARE(stored(), total + 2.5);
        QCOMPARE(await(localServiceCallAs(token, QStringLiteral("paymentRecord/submit"), body, key)), answer);
        QCOMPARE(stored(), total + 2.5);
    }

    // A database file that is not one is reported, set aside as it was, and the demo data serves.
    void aDamagedDatabaseIsKeptAsideAndTheDemoDataServes()
    {
        QTemporaryDir folder;
        const QByteArray content = "not a database at all, but long enough to look like a header of one";
        QFile file(localServiceDatabase(folder.path()));
        // Put in place before the first start, so the service meets this file where it expects its
        // database.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        file.close();
        LocalServiceProcess service;
        QVERIFY(service.start(folder.path()));
        QByteArray printed;
        // Each read takes what has been printed so far, and the message may come in pieces or a
        // little later, so the output is gathered from try to try.
        QTRY_VERIFY((printed += service.process().readAllStandardError()).contains("cannot be read"));
        const QStringList aside = QDir(folder.path()).entryList({QStringLiteral("practice.db.broken-*")});
        QCOMPARE(aside.size(), 1);
        QFile kept(QDir(folder.path()).filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // Byte for byte what was written above: the file was moved out of the way and not mended.
        QCOMPARE(kept.readAll(), content);
        QVERIFY(QJsonDocument(storedState(folder.path())).toJson().contains("钢琴小组课"));
        service.stop();
        // The second start finds the new database in place of the damaged file and has no reason
        // to report it again.
        QVERIFY(service.start(folder.path()));
        QVERIFY(!service.process().readAllStandardError().contains("cannot be read"));
    }

    // A folder whose kept answers are inside state.json ("writeKeys"), as the service kept them
    // before the journal, still answers their repeats once imported.
    void keptAnswersInsideAnOlderStateStillAnswer()
    {
        QTemporaryDir folder;
        LocalServiceProcess service;
        QVERIFY(service.start(folder.path()));
        const QString token = localServiceTokenFor(service, QStringLiteral("13812345678"));
        const QJsonObject body{{QStringLiteral("name"), QStringLiteral("旧存法")}};
        const QByteArray key = R"("older-key")";
        // Makes one kept answer in the present form. The steps after the stop rewrite it into the
        // older one.
        const QJsonObject answer = await(localServiceCallAs(token, QStringLiteral("member/addMemberV2"), body, key));
        QCOMPARE(answer.value(u"code").toInt(), 0);
        service.stop();
        QVERIFY(localServiceMakeLegacy(folder.path()));

        QJsonObject writeKeys;
        // Turns each line of the journal into an entry under its key. take() removes the key from
        // the entry, since it becomes the entry's name, and the save number has no place in the
        // older form.
        for (const QByteArray &line : localServiceJournal(folder.path()).trimmed().split('\n')) {
            QJsonObject entry = QJsonDocument::fromJson(line).object();
            const QString entryKey = entry.take(u"key").toString();
            entry.remove(u"save"_s);
            // The older form held the time as text, so the number is written out in digits.
            entry.insert(u"at"_s, QString::number(entry.value(u"at").toInteger()));
            writeKeys.insert(entryKey, entry);
        }
        // Guards the test itself: without this entry the comparison at the end would say nothing
        // about the older form.
        QVERIFY(writeKeys.contains(u"older-key"_s));
        QJsonObject state = storedState(folder.path());
        // The number of saves belongs to the journal, so it is removed from the state just as it
        // was from the entries.
        state.remove(u"saves"_s);
        state.insert(u"writeKeys"_s, writeKeys);
        QVERIFY(localServiceWriteState(folder.path(), QJsonDocument(state).toJson()));
        // With the journal gone, the answers inside the state are the ones left to import, and the
        // repeat can be answered from nowhere else.
        QVERIFY(QFile::remove(QDir(folder.path()).filePath(QStringLiteral("kept-answers.jsonl"))));

        QVERIFY(service.start(folder.path()));
        QCOMPARE(await(localServiceCallAs(token, QStringLiteral("member/addMemberV2"), body, key)), answer);
        QCOMPARE(localServiceStudentNames(token).count(QStringLiteral("旧存法")), 1);
        // The import moves the answers to their new place: the state no longer has them, and the
        // database does.
        QVERIFY(!storedState(folder.path()).contains(u"writeKeys"));
        QVERIFY(localServiceJournal(folder.path()).contains("older-key"));
    }

    // A damaged kept answer, a line of an older service's journal or a row of the database, is
    // reported at the start and left out, the journal or the database copied aside as it was;
    // the other kept answers still answer, and the next start finds the store whole.
    void aDamagedKeptAnswerIsReportedAndSetAside_data()
    {
        // from is the text looked for in the stored entry and to is what takes its place. An empty
        // to means that the entry is cut off there.
        QTest::addColumn<bool>("database");
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        // Each sort of damage is tried in both stores, as a line of the older journal and as a row
        // of the database.
        for (const bool database : {false, true}) {
            const char *where = database ? "database" : "journal";
            QTest::addRow("cut off, %s", where) << database << QByteArray(R"(,"status")") << QByteArray();
            // This row and the two after it stay valid JSON: a status of the wrong type, and two
            // keys renamed so that the entry lacks them. The service has to look at the content
            // and not just parse the text.
            QTest::addRow("status as text, %s", where) << database << QByteArray(R"("status":200)") << QByteArray(R"("status":"两百")");
            QTest::addRow("no fingerprint, %s", where) << database << QByteArray(R"("fingerprint":")") << QByteArray(R"("print":")");
            QTest::addRow("no time, %s", where) << database << QByteArray(R"("at":)") << QByteArray(R"("when":)");
            QTest::addRow("not JSON, %s", where) << database << QByteArray("{") << QByteArray("#{");
        }
    }
    void aDamagedKeptAnswerIsReportedAndSetAside()
    {
        QFETCH(bool, database);
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QTemporaryDir folder;
        LocalServiceProcess service;
        QVERIFY(service.start(folder.path()));
        const QString token = localServiceTokenFor(service, QStringLiteral("13812345678"));
        const QString path = QStringLiteral("member/addMemberV2");
        const QJsonObject damaged{{QStringLiteral("name"), QStringLiteral("坏了的")}};
        const QJsonObject whole{{QStringLiteral("name"), QStringLiteral("好好的")}};
        // Two kept answers, the first to be damaged and the second to come through whole.
        QCOMPARE(await(localServiceCallAs(token, path, damaged, R"("damaged-key")")).value(u"code").toInt(), 0);
        const QJsonObject wholeAnswer = await(localServiceCallAs(token, path, whole, R"("whole-key")"));
        QCOMPARE(wholeAnswer.value(u"code").toInt(), 0);
        service.stop();
        // Cut off: the rest of the entry is gone.
        const auto damage = [&from, &to](QByteArray entry) {
            // left() keeps what stands before the text, and replace() changes the text wherever it
            // occurs in the entry.
            return to.isEmpty() ? entry.left(entry.indexOf(from)) : entry.replace(from, to);
        };
        QByteArray kept;
        QString asidePattern;
        if (database) {
            {
                // The connection and its query live in this block, so that both are gone when
                // removeDatabase is called after it.
                QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"damage"_s);
                db.setDatabaseName(localServiceDatabase(folder.path()));
                QVERIFY(db.open());
                QSqlQuery query(db);
                // The key is matched by a part of it, since the stored key need not be written
                // exactly as it was sent.
                QVERIFY(query.exec(u"SELECT json FROM kept_answers WHERE key LIKE '%damaged-key%'"_s) && query.next());
                kept = damage(query.value(0).toByteArray());
                // finish() ends the reading statement, which would otherwise still stand on its
                // row while the same query object is prepared for the update.
                query.finish();
                query.prepare(u"UPDATE kept_answers SET json = ? WHERE key LIKE '%damaged-key%'"_s);
                query.addBindValue(QString::fromUtf8(kept));
                QVERIFY(query.exec());
                query.finish();
                db.close();
            }
            QSqlDatabase::removeDatabase(u"damage"_s);
            asidePattern = u"practice.db.broken-*"_s;
        } else {
            // For the journal the folder is first turned into that of an older service, which
            // removes the database as well, so the next start has to import.
            QVERIFY(localServiceMakeLegacy(folder.path()));
            QList<QByteArray> lines = localServiceJournal(folder.path()).split('\n');
            const auto line = std::find_if(lines.begin(), lines.end(), [](const QByteArray &l) { return l.contains("damaged-key"); });
            // Makes sure that the entry was found and that the damage will change something in it.
            QVERIFY(line != lines.end() && line->contains(from));
            *line = damage(*line);
            // Joined with the same line ends as before, so the other lines keep their bytes. This
            // text is also what the file set aside has to equal.
            kept = lines.join('\n');
            QVERIFY(localServiceWriteJournal(folder.path(), kept));
            asidePattern = u"kept-answers.jsonl.broken-*"_s;
        }

        QVERIFY(service.start(folder.path()));
        QByteArray printed;
        QTRY_VERIFY((printed += service.process().readAllStandardError()).contains("damaged kept answers"));
        // A damaged row of the database is named by its key, a damaged entry of the journal by its
        // line.
        QVERIFY2(printed.contains(database ? "damaged-key" : "line "), printed.constData());
        const QStringList aside = QDir(folder.path()).entryList({asidePattern});
        QCOMPARE(aside.size(), 1);
        if (database) {
            // A copy of the database as it was, the damaged answer in it.
            QByteArray copied;
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"aside"_s);
                db.setDatabaseName(QDir(folder.path()).filePath(aside.first()));
                QSqlQuery query(db);
                // Opened as a database and not compared as a file: the copy must hold the damaged
                // text, but its bytes as a whole need not be those of the original.
                if (db.open() && query.exec(u"SELECT json FROM kept_answers WHERE key LIKE '%damaged-key%'"_s) && query.next())
                    copied = query.value(0).toByteArray();
                query.finish();
                db.close();
            }
            QSqlDatabase::removeDatabase(u"aside"_s);
            QCOMPARE(copied, kept);
        } else {
            QFile file(QDir(folder.path()).filePath(aside.first()));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), kept);
        }
        // The undamaged answer still serves its repeat, and the student it stands for is there
        // once.
        QCOMPARE(await(localServiceCallAs(token, path, whole, R"("whole-key")")), wholeAnswer);
        QCOMPARE(localServiceStudentNames(token).count(QStringLiteral("好好的")), 1);

        service.stop();
        QVERIFY(service.start(folder.path()));
        // The kept answer has to survive this second start as well, now from the store that the
        // first one put in order.
        QCOMPARE(await(localServiceCallAs(token, path, whole, R"("whole-key")")), wholeAnswer);
        QVERIFY(!service.process().readAllStandardError().contains("damaged"));
        // Still the one copy from before, so this start set nothing aside.
        QCOMPARE(QDir(folder.path()).entryList({asidePattern}).size(), 1);
    }

    // An older service's journal lacking answers the state says are kept (emptied, its last line
    // cut away, deleted), a line of a save after the stored state's, or one dated ahead of the
    // clock, is reported at the import and copied aside like a damaged line, and the next start
    // finds the store whole. A journal
    // emptied once every answer has expired is whole.
    void aJournalLackingKeptAnswersIsReportedAndSetAside_data()
    {
        // damage picks the way in which the journal is spoiled, and reported says whether the
        // start has to speak of it.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("reported");
        QTest::newRow("emptied") << u"emptied"_s << true;
        QTest::newRow("its last line cut away") << u"cut"_s << true;
        QTest::newRow("deleted") << u"deleted"_s << true;
        QTest::newRow("a line of a later save") << u"later save"_s << true;
        QTest::newRow("a line from the future") << u"future"_s << true;
        QTest::newRow("emptied, every answer expired") << u"expired"_s << false;
    }
    void aJournalLackingKeptAnswersIsReportedAndSetAside()
    {
        QFETCH(QString, damage);
        QFETCH(bool, reported);
        QTemporaryDir folder;
        FixedClock clock(QDateTime(QDate(2026, 5, 4), QTime(9, 0)).toMSecsSinceEpoch());
        PracticeInProcess practice(folder.path(), clock);
        QVERIFY(practice.start());
        // Two writes, so that there is a first line to keep or change and a last one to lose.
        QCOMPARE(practice.rename(u"早上"_s, u"key-morning"_s), 0);
        QCOMPARE(practice.rename(u"下午"_s, u"key-afternoon"_s), 0);
        practice.stop();
        QVERIFY(localServiceMakeLegacy(folder.path()));
        QByteArray journal = localServiceJournal(folder.path());
        QList<QByteArray> lines = journal.trimmed().split('\n');
        // The cases below speak of the first and the last line, which takes exactly two.
        QCOMPARE(lines.size(), 2);
        // Both cases empty the journal. What tells them apart is the clock, which is moved past
        // the lifetime of the answers for the expired case alone.
        if (damage == u"emptied" || damage == u"expired") {
            journal.clear();
        } else if (damage == u"cut") {
            journal = lines.first() + '\n';
        } else if (damage == u"later save" || damage == u"future") {
            QJsonObject first = QJsonDocument::fromJson(lines.first()).object();
            // The state was stored as save 1, so this line claims to be of save 3, which the state
            // knows nothing of. The other case dates the line two lifetimes ahead of the clock.
            if (damage == u"later save")
                first.insert(u"save"_s, storedState(folder.path()).value(u"saves").toInteger() + 2);
            else
                first.insert(u"at"_s, clock.nowMs() + 2 * KeptAnswers::lifetimeMs);
            // Only the first line is written anew; the second keeps its bytes, and the end of line
            // is put back so that the file has the same form as before.
            lines.first() = QJsonDocument(first).toJson(QJsonDocument::Compact);
            journal = lines.join('\n') + '\n';
        }
        if (damage == u"expired")
            clock.advance(KeptAnswers::lifetimeMs + 1000);
        if (damage == u"deleted")
            QVERIFY(QFile::remove(QDir(folder.path()).filePath(u"kept-answers.jsonl"_s)));
        else
            QVERIFY(localServiceWriteJournal(folder.path(), journal));

        QVERIFY(practice.start());
        // Compares the finding with what the row expects, so the same line covers the cases that
        // must be reported and the one that must not.
        QVERIFY2(practice.message().contains(u"damaged kept answers") == reported, qPrintable(practice.message()));
        const QStringList aside = QDir(folder.path()).entryList({u"kept-answers.jsonl.broken-*"_s});
        // A deleted journal is reported too, but it leaves no file that could be copied.
        QCOMPARE(aside.size(), reported && damage != u"deleted" ? 1 : 0);
        if (!aside.isEmpty()) {
            QFile kept(QDir(folder.path()).filePath(aside.first()));
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), journal);
        }
        if (damage == u"future") {
            // Kept, for a day from now rather than from its date.
            QCOMPARE(practice.rename(u"早上"_s, u"key-morning"_s), 0);
            // The second name still stands, so the repeat was answered from the kept entry
            // although its date lies ahead.
            QCOMPARE(practice.name(), u"下午"_s);
            // One lifetime after the import the answer is gone, while the date in the line is
            // still a good part of a day ahead. The same write is then applied afresh.
            clock.advance(KeptAnswers::lifetimeMs + 1000);
            QCOMPARE(practice.rename(u"早上"_s, u"key-morning"_s), 0);
            QCOMPARE(practice.name(), u"早上"_s);
        }
        // What the first start reported has been put in order by it, and the next one has nothing
        // to say.
        QVERIFY(practice.start());
        QVERIFY2(practice.message().isEmpty(), qPrintable(practice.message()));
    }

    // Checks the statistics against other paths of the service: the details of the lessons, the
    // sign lists and the hours of the students. The last part finishes a lesson and deletes it
    // again, and the figures have to follow in both directions.
    void figuresFollowTheLessons()
    {
        QTemporaryDir folder;
        LocalServiceProcess service;
        QVERIFY(service.start(folder.path()));
        const QString token = localServiceTokenFor(service, QStringLiteral("13812345678"));
        const QDate today = QDate::currentDate();
        // The last millisecond of today, so that the range stops short of tomorrow.
        const qint64 endOfToday = QDateTime(today.addDays(1), QTime(0, 0)).toMSecsSinceEpoch() - 1;
        auto figures = [&token](qint64 from, qint64 to) {
            return localServiceDataAs(token, QStringLiteral("statistics/getStatisticsDataV3"),
                          {{QStringLiteral("startDatetime"), from}, {QStringLiteral("endDatetime"), to}}).toObject();
        };
        auto rowsOf = [](const QJsonObject &figures) { return figures.value(u"lessonMemberData").toArray(); };
        // 89 days back and today itself make a span of 90 days.
        const qint64 from = QDateTime(today.addDays(-89), QTime(0, 0)).toMSecsSinceEpoch();
        const QJsonObject before = figures(from, endOfToday);
        // Without rows the loops below would pass without having checked anything.
        QVERIFY2(rowsOf(before).size() > 10, QJsonDocument(before).toJson().constData());

        // Every row is a student of a finished lesson.
        for (const QJsonValue &value : rowsOf(before)) {
            const QJsonObject row = value.toObject();
            // Named by its number, as the statistics read it.
            QVERIFY(row.value(u"lessonId").isDouble());
            const QJsonObject detail = localServiceDataAs(token, QStringLiteral("lessonV3/detail?lessonId=") + localServiceIdText(row.value(u"lessonId"))).toObject();
            QCOMPARE(detail.value(u"lesson").toObject().value(u"states").toInt(), 1);
            QStringList students;
            for (const QJsonValue &state : detail.value(u"lessonMemberStateEntities").toArray())
                students << state.toObject().value(u"memberId").toString();
            QVERIFY2(students.contains(row.value(u"memberId").toString()), qPrintable(localServiceIdText(row.value(u"lessonId"))));
        }
        // Every row's lesson asked for by its number gives the same rows, the signed ones too.
        QJsonArray ids;
        int signedRows = 0;
        for (const QJsonValue &row : rowsOf(before)) {
            // A lesson with several students has several rows, so its id can be in this list more
            // than once. The sign list still has to give as many signed rows as are counted here.
            ids.append(row.toObject().value(u"lessonId"));
            signedRows += row.toObject().value(u"state").toInt() == 1;
        }
        QVERIFY(signedRows > 0);
        QCOMPARE(localServiceDataAs(token, QStringLiteral("statistics/getMemberSignList"),
                                    {{QStringLiteral("lessonIds"), ids}, {QStringLiteral("state"), 1}}).toArray().size(),
                 signedRows);
        // The personal-data export counts the practice's students, with nothing of a token answer.
        const QJsonObject personal = localServiceDataAs(token, QStringLiteral("user/exportPersonalData")).toObject();
        // The demo practice has 8 students, and the export has to give the same number in place of
        // their names.
        QCOMPARE(localServiceStudentNames(token).size(), 8);
        QCOMPARE(personal.value(u"students").toObject(), (QJsonObject{{QStringLiteral("count"), 8}}));
        QCOMPARE(personal.value(u"mobile").toString(), QStringLiteral("13812345678"));
        // The text is put into lower case first, so that the word is found in any spelling.
        QVERIFY(!QJsonDocument(personal).toJson().toLower().contains("bearer"));
        // Across a month's end: the two months' rows are those of both together.
        const QDate first(today.year(), today.month(), 1);
        // Both limits are midnight on the first of a month, and the earlier range ends one
        // millisecond before the later one begins. A row can therefore fall into neither both of
        // them nor the gap between.
        const qint64 lastMonth = first.addMonths(-1).startOfDay().toMSecsSinceEpoch();
        const qint64 thisMonth = first.startOfDay().toMSecsSinceEpoch();
        // The first of the two ranges must hold something, or the sum below would be true without
        // testing the border.
        QVERIFY(!rowsOf(figures(lastMonth, thisMonth - 1)).isEmpty());
        QCOMPARE(rowsOf(figures(lastMonth, thisMonth - 1)).size() + rowsOf(figures(thisMonth, endOfToday)).size(),
                 rowsOf(figures(lastMonth, endOfToday)).size());

        // A lesson of 李思琪's finished: a row more, her hours used and their worth earned
        // (1600 for 10 hours bought); deleted, every figure as before.
        auto usedBy = [&token](const QString &memberId) {
            return localServiceDataAs(token, QStringLiteral("member/getLessonStat"), {{QStringLiteral("memberId"), memberId}})
                .toObject().value(u"process").toDouble();
        };
        // The hours used before the lesson, for comparison once it is finished and again once it
        // is deleted.
        const double used = usedBy(QStringLiteral("2"));
        NewLessonEntity lesson;
        // Half past midnight today lies inside the range of the figures whatever time of day the
        // test runs.
        lesson.startTime = QDateTime(today, QTime(0, 30));
        lesson.endTime = lesson.startTime.addSecs(3600);
        lesson.type = 1;
        lesson.title = QStringLiteral("统计测试");
        lesson.memberIds = QStringLiteral("2");
        lesson.lessonHour = 1.5;
        const QString lessonId = localServiceDataAs(token, QStringLiteral("lessonV3/addLesson"), lesson.convertJsonV2()).toObject().value(u"id").toString();
        // The finish names a student by the id of the attendance entry, which has to be read from
        // the lesson's detail first.
        const QJsonObject state = localServiceDataAs(token, QStringLiteral("lessonV3/detail?lessonId=") + lessonId)
                                      .toObject().value(u"lessonMemberStateEntities").toArray().at(0).toObject();
        const QJsonObject finish{{QStringLiteral("lessonId"), lessonId},
                                 {QStringLiteral("lessonMemberList"),
                                  QJsonArray{QJsonObject{{QStringLiteral("id"), state.value(u"id")}, {QStringLiteral("state"), 1},
                                                         {QStringLiteral("reduceHour"), 1.5}, {QStringLiteral("billingType"), 0}}}}};
        QCOMPARE(await(localServiceCallAs(token, QStringLiteral("lessonV3/finish"), finish)).value(u"code").toInt(), 0);
        const QJsonObject after = figures(from, endOfToday);
        // The lesson has one student, so it adds one row.
        QCOMPARE(rowsOf(after).size(), rowsOf(before).size() + 1);
        auto earned = [](const QJsonObject &figures) {
            return figures.value(u"paymentStatistics").toObject().value(u"consumeIncomeAmount").toDouble();
        };
        // 1600 for 10 hours makes 160 an hour, and 1.5 hours of that are 240.
        QCOMPARE(earned(after) - earned(before), 240.0);
        // The lesson's attendance sheet, as the workbook reads it.
        const QJsonArray sheet = localServiceDataAs(token, QStringLiteral("statistics/getMemberSignList"),
                                                    {{QStringLiteral("lessonIds"), QJsonArray{lessonId}}}).toArray();
        QCOMPARE(sheet.size(), 1);
        QCOMPARE(sheet.at(0).toObject().value(u"memberName").toString(), QStringLiteral("李思琪"));
        QCOMPARE(sheet.at(0).toObject().value(u"state").toInt(), 1);
        QCOMPARE(usedBy(QStringLiteral("2")), used + 1.5);

        QCOMPARE(await(localServiceCallAs(token, QStringLiteral("lessonV3/deleteLesson"), {{QStringLiteral("lessonId"), lessonId}})).value(u"code").toInt(), 0);
        // The whole object is compared, so a figure that did not go back to its old value would
        // show, whichever one it is.
        QCOMPARE(figures(from, endOfToday), before);
        QCOMPARE(usedBy(QStringLiteral("2")), used);
    }

    // Each demo lesson has students and names them, as a lesson the app adds does: the statistics
    // tell a lesson without students from one whose attendance is not read yet by them.
    void demoLessonsNameTheirStudents()
    {
        QTemporaryDir folder;
        LocalServiceProcess service;
        QVERIFY(service.start(folder.path()));
        const QString token = localServiceTokenFor(service, QStringLiteral("13812345678"));
        int withStudents = 0;
        int unfinishedWithStudents = 0;
        // Asks for the ids from 1 upwards, because the number of demo lessons is not known here.
        // Gaps are allowed: the loop ends after 20 ids in a row that have no lesson, and each
        // lesson found sets that count back to 0.
        for (int id = 1, missing = 0; missing < 20; ++id) {
            const QJsonObject detail = localServiceDataAs(token, QStringLiteral("lessonV3/detail?lessonId=") + QString::number(id)).toObject();
            const QJsonObject lesson = detail.value(u"lesson").toObject();
            if (lesson.isEmpty()) {
                ++missing;
                continue;
            }
            missing = 0;
            QStringList students;
            QStringList names;
            for (const QJsonValue &state : detail.value(u"lessonMemberStateEntities").toArray()) {
                students << state.toObject().value(u"memberId").toString();
                names << state.toObject().value(u"name").toString();
            }
            // The lesson's own text of ids, taken apart at the commas. Both lists are sorted
            // before they are compared, since it is their members that count and not their order.
            QStringList named = lesson.value(u"memberIds").toString().split(u',', Qt::SkipEmptyParts);
            students.sort();
            named.sort();
            QCOMPARE(named, students);
            // A demo lesson without students writes 暂无学员 in the lessons workbook.
            QVERIFY2(!students.isEmpty(), qPrintable(lesson.value(u"title").toString()));
            // The lesson workbook reads a lesson's students from the sign list, finished or not.
            QStringList listed;
            for (const QJsonValue &row : localServiceDataAs(token, QStringLiteral("statistics/getMemberSignList"),
                                                            {{QStringLiteral("lessonIds"), QJsonArray{id}}}).toArray())
                listed << row.toObject().value(u"memberName").toString();
            names.sort();
            listed.sort();
            // The sign list gives names where the lesson gives ids, so the names are compared
            // here, sorted as well.
            QCOMPARE(listed, names);
            withStudents += !students.isEmpty();
            // The comparisons count as 0 or 1, so this adds one for a lesson that has students and
            // is not finished.
            unfinishedWithStudents += !students.isEmpty() && lesson.value(u"states").toInt() != 1;
        }
        // Keeps the test from passing on a practice with few lessons, where the loop would have
        // looked at next to nothing.
        QVERIFY(withStudents > 10);
        QVERIFY(unfinishedWithStudents >= 4);
    }

    void theAssistantDraftsWhatTheMessageSays_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("student"); // empty: a polite answer, no draft
        QTest::addColumn<int>("daysAhead");
        QTest::addColumn<QTime>("start");
        QTest::addColumn<QString>("title"); // empty: not checked
        // 1 for Monday up to 7 for Sunday, the numbering that the row about Saturday reckons with.
        const int dayOfWeek = QDate::currentDate().dayOfWeek();
        QTest::newRow("tomorrow afternoon, numerals") << u"明天下午三点给王小明加一节钢琴课"_s << u"王小明"_s << 1 << QTime(15, 0) << u"钢琴课"_s;
        // The coming Saturday: today's once 10:00 has passed, a week on.
        const int saturday = (6 - dayOfWeek + 7) % 7;
        // On a Wednesday (6 - 3 + 7) % 7 gives 3 days ahead. On a Saturday it gives 0, which
        // stands until 10:00 and becomes 7 from then on, as the hour asked for is over.
        QTest::newRow("the first suggestion") << u"给李思琪安排周六上午 10 点的课"_s << u"李思琪"_s
                                             << (saturday == 0 && QTime::currentTime() >= QTime(10, 0) ? 7 : saturday)
                                             << QTime(10, 0) << QString();
        QTest::newRow("half past, evening") << u"后天晚上7点半张子涵上课"_s << u"张子涵"_s << 2 << QTime(19, 30) << QString();
        QTest::newRow("a name with a space") << u"今天晚上八点给Emily Zhao加一节口语课"_s << u"Emily Zhao"_s << 0 << QTime(20, 0) << u"口语课"_s;
        // The message asks for something else than a lesson. The empty student tells the test to
        // expect an answer in words.
        QTest::newRow("not a lesson") << u"帮我写一首诗"_s << QString() << 0 << QTime() << QString();
    }
    void theAssistantDraftsWhatTheMessageSays()
    {
        QFETCH(QString, message);
        QFETCH(QString, student);
        QFETCH(int, daysAhead);
        QFETCH(QTime, start);
        QFETCH(QString, title);
        // Each row gets a service of its own, so a lesson confirmed in one row cannot stand in the
        // way of a draft in another.
        QTemporaryDir folder;
        LocalServiceProcess service;
        QVERIFY(service.start(folder.path()));
        const QString token = localServiceTokenFor(service, QStringLiteral("13812345678"));
        const QJsonObject reply = localServiceDataAs(token, QStringLiteral("ai/v2/chat"), {{QStringLiteral("message"), message}}).toObject();
        if (student.isEmpty()) {
            QCOMPARE(reply.value(u"type").toString(), QStringLiteral("answer"));
            QVERIFY2(reply.value(u"message").toString().startsWith(QStringLiteral("抱歉")), qPrintable(reply.value(u"message").toString()));
            return;
        }
        QCOMPARE(reply.value(u"type").toString(), QStringLiteral("schedule_draft"));
        const QJsonObject draft = reply.value(u"scheduleDraft").toObject();
        QCOMPARE(draft.value(u"member").toObject().value(u"name").toString(), student);
        const QDateTime when(QDate::currentDate().addDays(daysAhead), start);
        // The draft gives its start as text, while the lesson's detail further down gives the same
        // moment as a number.
        QCOMPARE(draft.value(u"startTime").toString(), QString::number(when.toMSecsSinceEpoch()));
        if (!title.isEmpty())
            QCOMPARE(draft.value(u"title").toString(), title);
        QVERIFY(draft.value(u"canConfirm").toBool());

        // Confirmed, it is a lesson of the timetable with the student in it.
        const QString draftId = draft.value(u"draftId").toString();
        QVERIFY(!draftId.isEmpty());
        // The draft's version goes back with the confirmation, so that what is confirmed is the
        // draft as the test has read it.
        const QJsonObject confirmed = localServiceDataAs(token, u"ai/v2/schedule-drafts/"_s + draftId + u"/confirm"_s,
                                             {{QStringLiteral("version"), draft.value(u"version")}}).toObject();
        QCOMPARE(confirmed.value(u"status").toString(), QStringLiteral("CONFIRMED"));
        const QJsonObject detail = localServiceDataAs(token, u"lessonV3/detail?lessonId="_s + confirmed.value(u"lessonId").toString()).toObject();
        // The lesson has to match the draft that was confirmed, in its start, its title and its
        // one student, and not just the message it came from.
        QCOMPARE(detail.value(u"lesson").toObject().value(u"startTime").toInteger(), when.toMSecsSinceEpoch());
        QCOMPARE(detail.value(u"lesson").toObject().value(u"title").toString(), draft.value(u"title").toString());
        const QJsonArray states = detail.value(u"lessonMemberStateEntities").toArray();
        QCOMPARE(states.size(), 1);
        QCOMPARE(states.at(0).toObject().value(u"name").toString(), student);
    }

    void theAssistantActsOnALesson()
    {
        QTemporaryDir folder;
        LocalServiceProcess service;
        QVERIFY(service.start(folder.path()));
        const QString token = localServiceTokenFor(service, QStringLiteral("13812345678"));
        // Sets no hours for the lesson, unlike addLesson, so the entity's own default applies. The
        // check on the hours used further down expects that to be one.
        auto addToday = [&token](const QString &memberId, QTime at) {
            NewLessonEntity lesson;
            lesson.startTime = QDateTime(QDate::currentDate(), at);
            lesson.endTime = lesson.startTime.addSecs(3600);
            lesson.type = 1;
            lesson.title = QStringLiteral("助手测试");
            lesson.memberIds = memberId;
            return localServiceDataAs(token, QStringLiteral("lessonV3/addLesson"), lesson.convertJsonV2()).toObject().value(u"id").toString();
        };
        auto usedBy = [&token](const QString &memberId) {
            return localServiceDataAs(token, QStringLiteral("member/getLessonStat"), {{QStringLiteral("memberId"), memberId}})
                .toObject().value(u"process").toDouble();
        };
        // Sends the action back by its id and version and returns the new status, which is empty
        // when the service refused.
        auto confirm = [&token](const QJsonObject &action) {
            return localServiceDataAs(token, u"ai/v2/lesson-actions/"_s + action.value(u"actionId").toString() + u"/confirm"_s,
                          {{QStringLiteral("version"), action.value(u"version")}}).toObject().value(u"status").toString();
        };
        // Puts the lesson's state, the student's state and the reason into one text. 1 0 followed
        // by a reason stands for a finished lesson with the student absent.
        auto stateIn = [&token](const QString &lessonId) {
            const QJsonObject detail = localServiceDataAs(token, u"lessonV3/detail?lessonId="_s + lessonId).toObject();
            const QJsonObject state = detail.value(u"lessonMemberStateEntities").toArray().at(0).toObject();
            // toVariant() reads the state whether it comes as a flag or as a number; toInt() on
            // the JSON value itself would give 0 for a flag.
            return QStringLiteral("%1 %2 %3").arg(detail.value(u"lesson").toObject().value(u"states").toInt())
                .arg(state.value(u"state").toVariant().toInt()).arg(state.value(u"reason").toString());
        };

        // On leave, named: done, not signed in, the hours kept.
        const QString leaveLesson = addToday(QStringLiteral("7"), QTime(23, 0));
        // Compared again once the leave is confirmed: an absence for this reason must not use up
        // hours.
        const double usedBefore = usedBy(QStringLiteral("7"));
        const QJsonObject leave = localServiceDataAs(token, QStringLiteral("ai/v2/chat"), {{QStringLiteral("message"), QStringLiteral("赵雨桐今天这节课请假了")}}).toObject();
        QCOMPARE(leave.value(u"type").toString(), QStringLiteral("lesson_action"));
        const QJsonObject leaveAction = leave.value(u"lessonAction").toObject();
        QCOMPARE(leaveAction.value(u"lessonId").toString(), leaveLesson);
        // The reason comes out of the message and is shown with the proposal, before anything is
        // changed. It is stored with the confirmation, which stateIn reads back.
        QCOMPARE(leaveAction.value(u"proposedReason").toString(), QStringLiteral("请假"));
        QCOMPARE(confirm(leaveAction), QStringLiteral("CONFIRMED"));
        QCOMPARE(stateIn(leaveLesson), QStringLiteral("1 0 请假"));
        QCOMPARE(usedBy(QStringLiteral("7")), usedBefore);

        // The suggestion for the lesson picked: done, signed in, its hour used.
        const QString doneLesson = addToday(QStringLiteral("8"), QTime(23, 30));
        const double oliverBefore = usedBy(QStringLiteral("8"));
        // No student is named in this message, and today has at least the two lessons made here.
        // selectedLessonId says which of them is meant.
        const QJsonObject done = localServiceDataAs(token, QStringLiteral("ai/v2/chat"),
                                        {{QStringLiteral("message"), QStringLiteral("把今天这节课标记为已完成")},
                                         {QStringLiteral("selectedLessonId"), doneLesson}}).toObject();
        QCOMPARE(done.value(u"type").toString(), QStringLiteral("lesson_action"));
        QCOMPARE(confirm(done.value(u"lessonAction").toObject()), QStringLiteral("CONFIRMED"));
        // There is no reason, which leaves a space at the end of the expected text.
        QCOMPARE(stateIn(doneLesson), QStringLiteral("1 1 "));
        QCOMPARE(usedBy(QStringLiteral("8")), oliverBefore + 1);

        // Moved to the day after tomorrow at four, the hour long as before; then cancelled.
        auto addTomorrow = [&token](const QString &memberId) {
            // Tomorrow at nine in the evening, for a student who has a lesson today as well. The
            // message has to be matched by its day and not by the name alone.
            NewLessonEntity lesson;
            lesson.startTime = QDateTime(QDate::currentDate().addDays(1), QTime(21, 0));
            lesson.endTime = lesson.startTime.addSecs(3600);
            lesson.type = 1;
            lesson.title = QStringLiteral("助手改期");
            lesson.memberIds = memberId;
            return localServiceDataAs(token, QStringLiteral("lessonV3/addLesson"), lesson.convertJsonV2()).toObject().value(u"id").toString();
        };
        const QString moved = addTomorrow(QStringLiteral("8"));
        const QJsonObject move = localServiceDataAs(token, QStringLiteral("ai/v2/chat"),
                                                    {{QStringLiteral("message"), QStringLiteral("把Oliver Brown明天的课改到后天下午四点")}}).toObject();
        const QJsonObject moveAction = move.value(u"lessonAction").toObject();
        // The message names two days: the first finds the lesson, the second with its hour says
        // where it goes.
        QCOMPARE(moveAction.value(u"actionType").toString(), QStringLiteral("RESCHEDULE"));
        QCOMPARE(moveAction.value(u"lessonId").toString(), moved);
        QCOMPARE(confirm(moveAction), QStringLiteral("CONFIRMED"));
        const QDateTime newStart(QDate::currentDate().addDays(2), QTime(16, 0));
        const QJsonObject movedLesson = localServiceDataAs(token, u"lessonV3/detail?lessonId="_s + moved).toObject().value(u"lesson").toObject();
        QCOMPARE(movedLesson.value(u"startTime").toInteger(), newStart.toMSecsSinceEpoch());
        // The end has to move along with the start, or the lesson would change its length.
        QCOMPARE(movedLesson.value(u"endTime").toInteger(), newStart.addSecs(3600).toMSecsSinceEpoch());
        // Names the new day, so the lesson is found where the move has put it.
        const QJsonObject cancel = localServiceDataAs(token, QStringLiteral("ai/v2/chat"),
                                                      {{QStringLiteral("message"), QStringLiteral("取消Oliver Brown后天的课")}}).toObject();
        QCOMPARE(cancel.value(u"lessonAction").toObject().value(u"actionType").toString(), QStringLiteral("CANCEL"));
        QCOMPARE(confirm(cancel.value(u"lessonAction").toObject()), QStringLiteral("CONFIRMED"));
        // A lesson cancelled this way can no longer be read: its detail is answered with a code
        // other than 0.
        QVERIFY(await(localServiceCallAs(token, u"lessonV3/detail?lessonId="_s + moved, {})).value(u"code").toInt() != 0);
    }

    // The answers expected are worked out from other paths of the same service, so the test
    // depends neither on fixed demo figures nor on the day it runs.
    void theAssistantAnswersFromThePractice()
    {
        QTemporaryDir folder;
        LocalServiceProcess service;
        QVERIFY(service.start(folder.path()));
        const QString token = localServiceTokenFor(service, QStringLiteral("13812345678"));
        const QJsonObject stat = localServiceDataAs(token, QStringLiteral("member/getLessonStat"), {{QStringLiteral("memberId"), QStringLiteral("1")}}).toObject();
        // The hours left are those bought less those used. QString::number writes a whole result
        // without decimals, and the reply has to write it the same way.
        const QString left = QString::number(stat.value(u"total").toDouble() - stat.value(u"process").toDouble());
        const QJsonObject reply = localServiceDataAs(token, QStringLiteral("ai/v2/chat"), {{QStringLiteral("message"), QStringLiteral("王小明还剩多少课时？")}}).toObject();
        QVERIFY2(reply.value(u"message").toString().startsWith(u"王小明还剩 "_s + left + u" 课时"_s), qPrintable(reply.value(u"message").toString()));
        // This month's finished lessons, as the statistics count them.
        const QDate today = QDate::currentDate();
        // A set, because the statistics have a row for each student and a lesson with two students
        // counts once.
        QSet<QString> finished;
        const QJsonObject month = localServiceDataAs(token, QStringLiteral("statistics/getStatisticsDataV3"),
                                                     {{QStringLiteral("startDatetime"), QDate(today.year(), today.month(), 1).startOfDay().toMSecsSinceEpoch()},
                                                      {QStringLiteral("endDatetime"), today.addDays(1).startOfDay().toMSecsSinceEpoch() - 1}}).toObject();
        for (const QJsonValue &row : month.value(u"lessonMemberData").toArray())
            finished.insert(localServiceIdText(row.toObject().value(u"lessonId")));
        const QString counted = localServiceDataAs(token, QStringLiteral("ai/v2/chat"), {{QStringLiteral("message"), QStringLiteral("这个月上了多少节课？")}})
                                    .toObject().value(u"message").toString();
        QVERIFY2(counted.startsWith(u"这个月已上完 %1 节课"_s.arg(finished.size())), qPrintable(counted));
        // This week's lessons still to come, in order.
        const QJsonObject week = localServiceDataAs(token, QStringLiteral("ai/v2/chat"), {{QStringLiteral("message"), QStringLiteral("这周还有哪些课？")}}).toObject();
        // 8 less the day of the week: 7 days ahead on a Monday and 1 on a Sunday, so it is the
        // Monday that begins the next week.
        const qint64 nextMonday = today.addDays(8 - today.dayOfWeek()).startOfDay().toMSecsSinceEpoch();
        // A minute is taken off because the service looked at the clock before this line does. In
        // the loop the variable then holds the start before, so the same comparison also checks
        // the order.
        qint64 previous = QDateTime::currentMSecsSinceEpoch() - 60000;
        for (const QJsonValue &candidate : week.value(u"lessonCandidates").toArray()) {
            const qint64 start = candidate.toObject().value(u"startTime").toString().toLongLong();
            QVERIFY(start >= previous && start < nextMonday);
            previous = start;
        }
        // With lessons still to come the text has to state their number. With none left, as may
        // happen late in the week, any wording is accepted.
        QVERIFY(week.value(u"message").toString().contains(QString::number(week.value(u"lessonCandidates").toArray().size()))
                || week.value(u"lessonCandidates").toArray().isEmpty());

        // A new account has no such student: asked whom it means.
        const QString other = localServiceTokenFor(service, QStringLiteral("13900001111"));
        const QJsonObject asked = localServiceDataAs(other, QStringLiteral("ai/v2/chat"), {{QStringLiteral("message"), QStringLiteral("明天下午三点给王小明加一节钢琴课")}}).toObject();
        // The student of that name belongs to the demo account. For this account the message leads
        // to an answer in words and not to a draft.
        QCOMPARE(asked.value(u"type").toString(), QStringLiteral("answer"));
    }

    // Starts the service on a state with text ids and follows each id through the places that
    // refer to it. Ids such as lesson-2 keep their number and become 2, while s1 and the bookings
    // get new ones, which the test has to learn from the replies.
    void oldTextIdsAreMovedOverAtLoad()
    {
        QTemporaryDir folder;
        QVERIFY(localServiceWriteState(folder.path(), localServiceOldState));
        LocalServiceProcess service;
        QVERIFY(service.start(folder.path()));
        QVERIFY(localServiceSignIn(service, QStringLiteral("13812345678")));
        // Runs on the sign-in made above. A missing reply becomes a null value, so the chains of
        // conversions below still work and end in something empty.
        auto data = [](const QString &path, const QJsonObject &body = {}) {
            return await(postJson(path, body)).value_or(QJsonValue());
        };

        // The student added in the app has a number of its own now, named so everywhere.
        QString added;
        QStringList ids;
        for (const QJsonValue &student : data(QStringLiteral("member/getMembersV2")).toArray()) {
            ids << student.toObject().value(u"id").toString();
            if (student.toObject().value(u"name").toString() == QStringLiteral("新学员"))
                added = ids.constLast();
        }
        QCOMPARE(ids.size(), 2);
        bool numeric = false;
        // toLongLong sets the flag to whether the text is a number. The new id must not be 1
        // either, since that is the other student's.
        added.toLongLong(&numeric);
        QVERIFY2(numeric && added != QStringLiteral("1"), qPrintable(added));

        const QJsonObject detail = localServiceDetail(QStringLiteral("2"));
        QCOMPARE(detail.value(u"lesson").toObject().value(u"title").toString(), QStringLiteral("旧钢琴"));
        // The stored text s1,1 keeps its order, and its first id is the one that changed.
        QCOMPARE(detail.value(u"lesson").toObject().value(u"memberIds").toString(), added + QStringLiteral(",1"));
        QStringList states;
        for (const QJsonValue &state : detail.value(u"lessonMemberStateEntities").toArray())
            states << state.toObject().value(u"memberId").toString() + u':' + state.toObject().value(u"lessonId").toString();
        // An attendance entry names both a student and a lesson, so both have to be renumbered in
        // it.
        QCOMPARE(states, (QStringList{added + QStringLiteral(":2"), QStringLiteral("1:2")}));

        // The series keeps its moved occurrence and the start it left out.
        const QJsonObject loaded = data(QStringLiteral("lesson/firstLoadLessonData"),
                                        {{QStringLiteral("startTime"), qint64(1779000000000)},
                                         {QStringLiteral("endTime"), qint64(1781000000000)}}).toObject();
        QStringList normal;
        QString confirmed;
        for (const QJsonValue &value : loaded.value(u"normalLessonList").toArray()) {
            const QJsonObject lesson = value.toObject();
            // The lesson's id and that of the series it comes from. 6/3 is occurrence 6 of series
            // 3, and nothing after the slash means a lesson on its own.
            normal << lesson.value(u"id").toString() + u'/' + lesson.value(u"recurrenceId").toString();
            if (lesson.value(u"title").toString() == QStringLiteral("预约课"))
                confirmed = lesson.value(u"id").toString();
        }
        // The finished lesson, the moved occurrence and the confirmed booking. The series itself
        // comes in another list.
        QCOMPARE(normal.size(), 3);
        QVERIFY2(normal.contains(QStringLiteral("2/")) && normal.contains(QStringLiteral("6/3")), qPrintable(normal.join(u' ')));
        confirmed.toLongLong(&numeric);
        QVERIFY2(numeric, qPrintable(confirmed));
        QCOMPARE(loaded.value(u"loopLessonList").toArray().at(0).toObject().value(u"id").toString(), QStringLiteral("3"));
        QCOMPARE(loaded.value(u"exceptDatetimeGroupByLessonIds").toArray().at(0).toObject().value(u"lessonId").toString(),
                 QStringLiteral("3"));
        QCOMPARE(localServiceDetail(confirmed)
                     .value(u"lessonMemberStateEntities").toArray().at(0).toObject().value(u"memberId").toString(), added);

        // The figures name the finished lesson by its number; its sheet answers to it.
        const QJsonArray rows = data(QStringLiteral("statistics/getStatisticsDataV3"),
                                     {{QStringLiteral("startDatetime"), qint64(1779000000000)},
                                      {QStringLiteral("endDatetime"), qint64(1781000000000)}})
                                    .toObject().value(u"lessonMemberData").toArray();
        // One row for each of the two students of the finished lesson.
        QCOMPARE(rows.size(), 2);
        for (const QJsonValue &row : rows)
            QCOMPARE(row.toObject().value(u"lessonId"), QJsonValue(qint64(2)));
        QCOMPARE(data(QStringLiteral("statistics/getMemberSignList"), {{QStringLiteral("lessonIds"), QJsonArray{2}}})
                     .toArray().size(), 2);

        // The note, the pending booking, the payment and the plan follow.
        const QJsonObject note = await(noteOf(QStringLiteral("2"))).value_or(QJsonObject());
        QCOMPARE(note.value(u"homework").toString(), QStringLiteral("旧作业"));
        // The payment was stored under s1 and has to be found under the new number.
        QCOMPARE(paymentsOf(added), QStringList{QStringLiteral("5 500 旧续费")});
        const QList<BookingItem> pending = await(BookingService::pending());
        QCOMPARE(pending.size(), 1);
        pending.at(0).lessonId.toLongLong(&numeric);
        // The pending booking gets a number as well, and it may not be the one that the confirmed
        // booking received.
        QVERIFY2(numeric && pending.at(0).lessonId != confirmed, qPrintable(pending.at(0).lessonId));
        RequestClient::GetOptions plansOf{.queryParameters = {{QStringLiteral("memberId"), added}}};
        const QJsonArray plans = await(RequestClient::instance().get<QJsonValue>(QStringLiteral("memberSubscription/list"),
                                                                                 std::move(plansOf)))
                                     .value_or(QJsonValue()).toArray();
        QCOMPARE(plans.size(), 1);
        // Compared as a JSON number, so a plan that still named the student by text would fail
        // here.
        QCOMPARE(plans.at(0).toObject().value(u"memberId"), QJsonValue(added.toLongLong()));

        // New ids come after every one handed out.
        const QString lesson = addLesson(QStringLiteral("迁移后"), added);
        // The old state has 9 as its next lesson id, so 8 is the highest it can have given out.
        // The two bookings were renumbered and may lie above that, which is why they are part of
        // the comparison.
        QVERIFY(lesson.toLongLong() > std::max({pending.at(0).lessonId.toLongLong(), confirmed.toLongLong(), qint64(8)}));
        const QString student = localServiceAddStudent(QStringLiteral("迁移后学员"));
        QVERIFY(student.toLongLong() > added.toLongLong());

        // Stored in numbers, and read back the same after a restart.
        const QByteArray stored = QJsonDocument(storedState(folder.path())).toJson();
        // Looks through the stored text for the old forms: the two prefixes, and s1 with its
        // quotes, so that the letters inside another word do not count.
        for (const char *old : {"lesson-", "booking-", "\"s1\""})
            QVERIFY2(!stored.contains(old), old);
        service.stop();
        QVERIFY(service.start(folder.path()));
        QCOMPARE(localServiceDetail(QStringLiteral("2")).value(u"lesson").toObject()
                     .value(u"memberIds").toString(), added + QStringLiteral(",1"));
        // The list keeps the order in which the students came, the newest one last.
        QCOMPARE(localServiceStudentIds(), (QStringList{QStringLiteral("1"), added, student}));
    }

    // A store the service cannot read is reported: a state.json or a database that cannot be
    // read, whose records' lists or counters are of another type than the service writes, or a
    // database's log of writes without the database, is set aside as it was and the demo data
    // serves; a data folder it cannot write is named so, and nothing is set aside.
    void brokenStateIsKeptAsideAndTheDemoDataServes_data()
    {
        // "state": the content of state.json; "database": a statement on a stored practice;
        // "log alone": the database deleted from beside its log; "read-only": the folder of a
        // service killed, made read-only.
        QTest::addColumn<QString>("damage");
        // The file to write for a state row and an SQL statement for a database row. The test
        // later puts into it the bytes that the file set aside has to have.
        QTest::addColumn<QByteArray>("content");
        // The file set aside, as it was; none when empty.
        QTest::addColumn<QString>("aside");
        // A part of what the service has to print at the start.
        QTest::addColumn<QByteArray>("said");
        const QString state = u"state"_s;
        const QString stateAside = u"state.json"_s;
        QTest::newRow("cut off") << state << QByteArray(R"({"format": 1, "devices": {"sessions": [)") << stateAside
                                 << QByteArray("cannot be read");
        QTest::newRow("another format") << state << QByteArray(R"({"format": 99})") << stateAside << QByteArray("cannot be read");
        QTest::newRow("part missing") << state << QByteArray(R"({"format": 1, "devices": {}})") << stateAside
                                      << QByteArray("cannot be read");
        // The parts of a state without practice and members, ending in a comma, so that each row
        // can add those two and its own damage.
        const QByteArray sections = R"({"format": 1, "devices": {}, "account": {}, "config": {}, "lessons": {}, "notes": {}, )";
        QTest::newRow("text for a list") << state << sections + R"("practice": {}, "members": {"students": "x"}})" << stateAside
                                         << QByteArray("wrong type");
        QTest::newRow("damaged kept answer") << state << sections + R"("practice": {}, "members": {}, "writeKeys": {"k": {"status": "两百"}}})"
                                             << stateAside << QByteArray("cannot be read");
        QTest::newRow("text for the kept answers") << state << sections + R"("practice": {}, "members": {}, "writeKeys": "k"})"
                                                   << stateAside << QByteArray("wrong type");
        const QString database = u"database"_s;
        const QString databaseAside = u"practice.db"_s;
        QTest::newRow("an object for a list of records")
            << state << sections + R"("practice": {}, "members": {"payments": {"1": {}}}})" << stateAside
            << QByteArray("wrong type");
        // A counter of ids has no value to stand in for it: the ids it would give are taken.
        QTest::newRow("a counter as text")
            << database << QByteArray("UPDATE records SET json = json_set(json, '$.nextId', '9') WHERE family = 'parts' AND id = 'lessons'")
            << databaseAside << QByteArray("wrong type");
        // Valid JSON again, but a list where an object is expected. The part cannot be used at
        // all, so the whole database is set aside.
        QTest::newRow("a list for a part") << database << QByteArray("UPDATE records SET json = '[1,2]' WHERE family = 'parts' AND id = 'notes'")
                                           << databaseAside << QByteArray("wrong type");
        QTest::newRow("the log of writes alone") << u"log alone"_s << QByteArray() << u"practice.db-wal"_s
                                                 << QByteArray("without the database");
        QTest::newRow("read-only folder") << u"read-only"_s << QByteArray() << QString() << QByteArray("read-only");
    }
    void brokenStateIsKeptAsideAndTheDemoDataServes()
    {
        QFETCH(QString, damage);
        QFETCH(QByteArray, content);
        QFETCH(QString, aside);
        QFETCH(QByteArray, said);
        QTemporaryDir folder;
        const QString db = localServiceDatabase(folder.path());
        LocalServiceProcess service;
        // A state row begins with a folder that holds nothing but the damaged file. The other rows
        // need a real practice first, which the service makes and leaves behind when it is killed.
        if (damage == u"state") {
            QVERIFY(localServiceWriteState(folder.path(), content));
        } else {
            // A practice of this service, its last changes still in the log of writes.
            QVERIFY(service.start(folder.path()));
            QVERIFY(localServiceSignIn(service, u"13812345678"_s));
            QVERIFY(!localServiceAddStudent(u"损坏之前"_s).isEmpty());
            service.stop();
            // The changes must still be in SQLite's log, as the service was killed and did not
            // close the database. The row about the log alone depends on that.
            QVERIFY(QFileInfo(db + u"-wal"_s).size() > 0);
        }
        if (damage == u"database") {
            {
                QSqlDatabase stored = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"damage"_s);
                stored.setDatabaseName(db);
                QSqlQuery query(stored);
                QVERIFY(stored.open() && query.exec(QString::fromUtf8(content)));
                // A statement that matched no record would leave the database whole, and the test
                // would wait for a report that cannot come.
                QVERIFY(query.numRowsAffected() > 0);
                query.finish();
                stored.close();
            }
            QSqlDatabase::removeDatabase(u"damage"_s);
            // Read after the connection was closed. Closing the last connection brings the log
            // into the database file, so these are the bytes that the service will find and set
            // aside.
            QFile file(db);
            QVERIFY(file.open(QIODevice::ReadOnly));
            content = file.readAll();
        } else if (damage == u"log alone") {
            QFile log(db + u"-wal"_s);
            QVERIFY(log.open(QIODevice::ReadOnly));
            // Read while the test still has it in its damaged-to-be form; the service has to set
            // aside exactly these bytes.
            content = log.readAll();
            log.close();
            QVERIFY(QFile::remove(db));
        }
        const QFile::Permissions permissions = QFile::permissions(folder.path());
        if (damage == u"read-only") {
            // The killed service has left its lock file behind. The next start must not take that
            // for a running service, which the check on the printed text confirms.
            QVERIFY(QFile::exists(QDir(folder.path()).filePath(u"lock"_s)));
            // Reading and entering the folder stay allowed for everyone, writing for no one.
            QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                                                             | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
            QVERIFY(!service.startBoundByModes(folder.path()));
            // Given back as soon as the service has refused to start, so that the temporary folder
            // can be deleted afterwards.
            QFile::setPermissions(folder.path(), permissions);
            const QByteArray printed = service.process().readAllStandardError();
            QVERIFY2(printed.contains(said) && printed.contains(folder.path().toUtf8()) && !printed.contains("another local service"),
                     printed.constData());
            // A folder that cannot be written says nothing about the data in it, so no file may be
            // set aside, and the rest of the test does not apply.
            QCOMPARE(QDir(folder.path()).entryList({u"*.broken-*"_s}), QStringList());
            return;
        }

        QVERIFY(service.start(folder.path()));
        QByteArray printed;
        QTRY_VERIFY2((printed += service.process().readAllStandardError()).contains(said), printed.constData());
        const QStringList asideFiles = QDir(folder.path()).entryList({aside + u".broken-*"_s});
        // One file set aside, and it bears the name of the file that was damaged.
        QCOMPARE(asideFiles.size(), 1);
        QFile kept(QDir(folder.path()).filePath(asideFiles.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), content);
        // The demo data is there and the student added before the damage is not, so the service
        // began anew instead of serving a part of the old practice.
        const QByteArray served = QJsonDocument(storedState(folder.path())).toJson();
        QVERIFY(served.contains("钢琴小组课"));
        QVERIFY(!served.contains("损坏之前"));
        service.stop();
        QVERIFY(service.start(folder.path()));
        // The damaged file is out of the way, so the second start does not come upon it again.
        QVERIFY(!service.process().readAllStandardError().contains(said));
    }

    // What the service answers as taken, its next start loads: on every write path, a value of
    // another kind than the app sends (a key of the body, or of any entry of a list in it), a
    // fraction where a whole number is read, or a needed field left out is refused with the
    // field named and nothing stored, on the demo account and on another; the same refused write
    // sent again under its key is refused again. A null stands for none.
    void aWriteOfAValueOfTheWrongTypeIsRefused_data()
    {
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("path");
        // "key", "key[1]" (an entry of a list) or "key[1].inner" (a key of an object entry).
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("kind");
        // The answer's message: empty when it is taken.
        QTest::addColumn<QString>("verdict");
        const LocalServiceTypeSweep::Made none;
        for (const QString &mobile : {u"13812345678"_s, u"13900001111"_s}) {
            const char *account = mobile == u"13812345678" ? "demo" : "another";
            for (const QString &path : LocalServiceTypeSweep::paths()) {
                // The rows are drawn from the bodies themselves, so a key added to a body is swept
                // without any change here.
                const QJsonObject body = LocalServiceTypeSweep::body(path, none);
                for (const QString &field : LocalServiceTypeSweep::fieldsOf(path, body)) {
                    const QJsonValue sent = LocalServiceTypeSweep::valueAt(body, field);
                    // A kind that does not apply to the field gives no value and so no row. The
                    // others are named by account, path, field and kind, which makes a single one
                    // easy to run alone.
                    for (int kind = 0; kind < LocalServiceTypeSweep::kindCount; ++kind) {
                        const std::optional<QJsonValue> value = LocalServiceTypeSweep::valueOfKind(path, field, sent, kind);
                        if (!value)
                            continue;
                        QTest::addRow("%s %s %s %s", account, qPrintable(path), qPrintable(field),
                                      qPrintable(LocalServiceTypeSweep::kindName(kind)))
                            << mobile << path << field << kind << LocalServiceTypeSweep::verdict(path, field, *value);
                    }
                }
            }
        }
    }
    void aWriteOfAValueOfTheWrongTypeIsRefused()
    {
        QFETCH(QString, mobile);
        QFETCH(QString, path);
        QFETCH(QString, field);
        QFETCH(int, kind);
        QFETCH(QString, verdict);
        LocalServiceTypeSweep &sweep = LocalServiceTypeSweep::the();
        // The first row of an account signs in and makes its records, and the rows after it get
        // them at once. A failure there shows up in each row with the sweep's own message.
        const LocalServiceTypeSweep::Made *made = sweep.account(mobile);
        QVERIFY2(made, qPrintable(sweep.error()));
        const QJsonObject sent = LocalServiceTypeSweep::body(path, *made);
        const std::optional<QJsonValue> value
            = LocalServiceTypeSweep::valueOfKind(path, field, LocalServiceTypeSweep::valueAt(sent, field), kind);
        // Worked out again from the body with the real ids. The row was listed because a value
        // exists, so a missing one here would mean that the two bodies differ in a type.
        QVERIFY(value);
        const QJsonObject body = LocalServiceTypeSweep::withValueAt(sent, field, *value);
        // Sent under a key of its own, so that it has nothing to do with the key used twice below.
        if (!verdict.isEmpty() && LocalServiceTypeSweep::changesInPlace(path))
            QCOMPARE(await(localServiceCallAs(made->token, path, sent, sweep.nextKey())).value(u"code").toInt(-1), 0);
        const QJsonValue before = sweep.read(path, *made);
        // Kept in a variable, because the same key has to go out with both attempts.
        const QByteArray key = sweep.nextKey();
        const QJsonObject answer = await(localServiceCallAs(made->token, path, body, key));
        // A success becomes an empty message, the form in which the row states it, so one
        // comparison serves both outcomes. An answer without a code counts as a refusal.
        const QString message = answer.value(u"code").toInt(-1) == 0 ? QString() : answer.value(u"msg").toString();
        QVERIFY2(message == verdict, QJsonDocument(answer).toJson(QJsonDocument::Compact).constData());
        // A value that was taken has changed the practice, so there is no earlier reading to hold
        // it against.
        if (verdict.isEmpty())
            return;
        // Nothing stored, and its key kept no answer: sent again, it is refused again.
        QCOMPARE(sweep.read(path, *made), before);
        const QJsonObject again = await(localServiceCallAs(made->token, path, body, key));
        QCOMPARE(again.value(u"msg").toString(), verdict);
        QCOMPARE(sweep.read(path, *made), before);
    }
    // A series split whose new part lacks whole times (or whose old part's end has a fraction)
    // is refused with the field named, the series and its schedule as they were, again under
    // the same key.
    void aSplitWithoutWholeTimesIsRefused_data()
    {
        QTest::addColumn<QString>("field");
        // Undefined: left out.
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("verdict");
        // Made this way the value is undefined, and putting it into an object removes the key. A
        // default-made QJsonValue is null instead and stays in the body.
        const QJsonValue leftOut(QJsonValue::Undefined);
        QTest::newRow("new part left out") << u"lesson"_s << leftOut << u"参数错误：lesson"_s;
        QTest::newRow("new part null") << u"lesson"_s << QJsonValue() << u"参数类型错误：lesson"_s;
        QTest::newRow("start left out") << u"lesson.startTime"_s << leftOut << u"参数错误：startTime"_s;
        QTest::newRow("end left out") << u"lesson.endTime"_s << leftOut << u"参数错误：endTime"_s;
        QTest::newRow("start null") << u"lesson.startTime"_s << QJsonValue() << u"参数类型错误：startTime"_s;
        QTest::newRow("end null") << u"lesson.endTime"_s << QJsonValue() << u"参数类型错误：endTime"_s;
        // 0.5 is not the value sent. The test takes any number here as a sign to add a half to the
        // time already in the body.
        QTest::newRow("start with a fraction") << u"lesson.startTime"_s << QJsonValue(0.5) << u"参数类型错误：startTime"_s;
        QTest::newRow("old end with a fraction") << u"recurrenceEndDate"_s << QJsonValue(0.5) << u"参数类型错误：recurrenceEndDate"_s;
    }
    void aSplitWithoutWholeTimesIsRefused()
    {
        QFETCH(QString, field);
        QFETCH(QJsonValue, value);
        QFETCH(QString, verdict);
        LocalServiceTypeSweep &sweep = LocalServiceTypeSweep::the();
        // Uses the series that the sweep made on this account. The service is shared, so the
        // refusals have to leave the series whole for the other rows.
        const LocalServiceTypeSweep::Made *made = sweep.account(u"13900001111"_s);
        QVERIFY2(made, qPrintable(sweep.error()));
        // From the third week on, as the lesson's page sends it; the first part then ends the day before.
        const qint64 from = made->seriesStart() + 14 * qint64(86400000);
        // The new part begins on the third weekly date, 14 days after the first, with a rule of
        // its own and without an end.
        const QJsonObject newPart{{u"title"_s, u"类型课"_s},           {u"color"_s, qint64(4278297071)},
                                  {u"states"_s, 0},                    {u"lessonHour"_s, 1},
                                  {u"type"_s, 1},                      {u"recurrenceRule"_s, u"FREQ=WEEKLY;INTERVAL=1"_s},
                                  {u"scheduleId"_s, made->scheduleId}, {u"startTime"_s, from},
                                  {u"endTime"_s, from + 3600000},      {u"recurrenceEndDate"_s, QJsonValue()}};
        // COUNT=2 covers the two dates before the split, and the old part's end is set a day
        // before the new part begins.
        QJsonObject body{{u"updateLessonRule"_s, u"FREQ=WEEKLY;INTERVAL=1;COUNT=2"_s},
                         {u"updateLessonLessonId"_s, made->seriesId},
                         {u"recurrenceEndDate"_s, from - 86400000},
                         {u"lesson"_s, newPart}};
        const QJsonValue sent = LocalServiceTypeSweep::valueAt(body, field);
        // Goes through the same helper as the sweep, so lesson.startTime reaches into the inner
        // object and an undefined value takes the key out.
        body = LocalServiceTypeSweep::withValueAt(body, field, value.isDouble() ? QJsonValue(sent.toDouble() + 0.5) : value);
        // The series' own record and the schedule from the first week to past the split.
        const auto read = [&] {
            // The range begins a day before 1970, because a time stored as nothing would put a
            // lesson there, and goes on to four weeks after the split, where a new part would
            // appear.
            return QJsonArray{localServiceDetailAs(made->token, made->seriesId),
                              localServiceReadAs(made->token, "POST", u"lesson/firstLoadLessonData"_s, {},
                                                 {{u"scheduleId"_s, made->scheduleId}, {u"startTime"_s, -86400000},
                                                  {u"endTime"_s, from + 28 * qint64(86400000)}})};
        };
        const QJsonArray before = read();
        QVERIFY(!before.at(0).toObject().value(u"lesson").toObject().isEmpty());
        const QByteArray key = sweep.nextKey();
        for (int time = 0; time < 2; ++time) {
            const QJsonObject answer = await(localServiceCallAs(made->token, u"lessonV3/updateLoopLessonTodayAfter"_s, body, key));
            // A missing code reads as 0 here and so counts against the test, not for it.
            QVERIFY2(answer.value(u"code").toInt(0) != 0 && answer.value(u"msg").toString() == verdict,
                     QJsonDocument(answer).toJson(QJsonDocument::Compact).constData());
            QCOMPARE(read(), before);
        }
    }

    // After the sweep, a refused key's write of the right type under a new key applies, and a
    // restart sets nothing aside and serves every student, on both accounts.
    void aWriteRefusedForItsTypeLeavesAPracticeEveryStartLoads()
    {
        // Uses the service that the sweep has left, so the restart below loads a practice that
        // went through its rows. Run on its own, it lets account() make the records first.
        LocalServiceTypeSweep &sweep = LocalServiceTypeSweep::the();
        for (const QString &mobile : {u"13812345678"_s, u"13900001111"_s}) {
            const LocalServiceTypeSweep::Made *made = sweep.account(mobile);
            QVERIFY2(made, qPrintable(sweep.error()));
            // The colour as text, refused twice under one key; as a number, under a new key, taken.
            QJsonObject lesson = LocalServiceTypeSweep::body(u"lesson/updateLessonV2"_s, *made);
            lesson.insert(u"title"_s, u"颜色改过"_s);
            // The right digits, but as text. A lenient conversion would have taken them for the
            // colour.
            lesson.insert(u"color"_s, u"4278297071"_s);
            const QByteArray key = sweep.nextKey();
            for (int time = 0; time < 2; ++time)
                QCOMPARE(await(localServiceCallAs(made->token, u"lesson/updateLessonV2"_s, lesson, key)).value(u"msg").toString(),
                         u"参数类型错误：color"_s);
            // The title came in the same body and was right in itself. It may not be stored when
            // the colour next to it is refused.
            QVERIFY(localServiceDetailAs(made->token, made->lessonId).value(u"lesson").toObject().value(u"title") != u"颜色改过"_s);
            lesson.insert(u"color"_s, qint64(4278297071));
            QCOMPARE(await(localServiceCallAs(made->token, u"lesson/updateLessonV2"_s, lesson, sweep.nextKey())).value(u"code").toInt(-1), 0);
            // Under a new key the corrected body is applied as a whole, and the title now shows.
            QCOMPARE(localServiceDetailAs(made->token, made->lessonId).value(u"lesson").toObject().value(u"title"), u"颜色改过"_s);
        }
        const QStringList demoBefore = localServiceStudentNames(sweep.account(u"13812345678"_s)->token);
        LocalServiceProcess &service = sweep.service();
        service.stop();
        // The accounts' tokens are used again after this, so the sessions have to come back from
        // the disk as well.
        QVERIFY(service.start(sweep.folder()));
        const QByteArray printed = service.process().readAllStandardError();
        QVERIFY2(!printed.contains("wrong type") && !printed.contains("cannot be read"), printed.constData());
        QCOMPARE(localServiceStudentNames(sweep.account(u"13812345678"_s)->token), demoBefore);
        QCOMPARE(QDir(sweep.folder()).entryList({u"*.broken-*"_s}), QStringList());
        // The demo practice lies in the folder itself, and other accounts each have a folder of
        // their own below accounts. The sweep uses one other number, so there is one such folder,
        // and it is checked like the first.
        const QDir accounts(QDir(sweep.folder()).filePath(u"accounts"_s));
        const QStringList others = accounts.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(others.size(), 1);
        QCOMPARE(QDir(accounts.filePath(others.first())).entryList({u"*.broken-*"_s}), QStringList());
        for (const QString &folder : {sweep.folder(), accounts.filePath(others.first())}) {
            const QByteArray stored = QJsonDocument(storedState(folder)).toJson();
            // The new title and the student that the sweep made are looked for in what is stored,
            // for both accounts.
            QVERIFY(stored.contains("颜色改过"));
            QVERIFY(stored.contains("类型之前"));
        }
        // Ends the shared service. A later use would not fail but start a new one, with new
        // records on an empty folder.
        LocalServiceTypeSweep::end();
    }

    // A stored record holding a value of another type than the service writes is left out
    // alone, reported by name, the database (or state.json) as it was copied aside, and every
    // other record served; the next start finds nothing to say.
    void aRecordOfTheWrongTypeIsLeftOutAlone_data()
    {
        // "database": a statement on the demo practice as stored; "state": state.json's content.
        QTest::addColumn<QString>("damage");
        // Run against a stopped service's database it has to change exactly one record, or for the
        // state row it is the file as a whole.
        QTest::addColumn<QByteArray>("content");
        // What the report names, and the student no longer served (none: all are).
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("gone");
        const QString database = u"database"_s;
        // The inner SELECT picks one lesson by its title, since the ids are not written down here
        // and more than one lesson may have that title.
        QTest::newRow("a lesson's title made a number")
            << database
            << QByteArray("UPDATE records SET json = json_set(json, '$.title', 7) WHERE family = 'lessons' AND id = "
                          "(SELECT id FROM records WHERE family = 'lessons' AND json_extract(json, '$.title') = '钢琴小组课' LIMIT 1)")
            << u"lessons/"_s << QString();
        QTest::newRow("a student's name made a number")
            << database << QByteArray("UPDATE records SET json = json_set(json, '$.name', 5) WHERE family = 'students' AND id = '2'")
            << u"students/2"_s << u"李思琪"_s;
        QTest::newRow("a payment's hours made text")
            << database
            << QByteArray("UPDATE records SET json = json_set(json, '$.lessonHour', 'x') WHERE family = 'payments' AND id = "
                          "(SELECT id FROM records WHERE family = 'payments' LIMIT 1)")
            << u"payments/"_s << QString();
        // The rest times lie inside a record that holds other things as well. It is the one entry
        // that is dropped here, not the record, and the report names the place inside it.
        QTest::newRow("a rest time's weekday made text")
            << database
            << QByteArray("UPDATE records SET json = json_set(json, '$.restTimes[0].weekday', '3') WHERE family = 'parts' AND id = 'lessons'")
            << u"parts/lessons (\"restTimes[0].weekday\")"_s << QString();
        // The parts that a state must have, most of them empty, so that the file is accepted as a
        // whole and just the records inside it are judged.
        const QByteArray sections = R"({"format": 1, "devices": {}, "account": {"id": "10001", "mobile": "13812345678"}, "config": {},
                                        "lessons": {}, "notes": {}, "practice": {}, )";
        // Two faults in one file: a student whose name is a number, and a payment that is no
        // object at all. The second student has to be served all the same.
        QTest::newRow("a name made a number in state.json")
            << u"state"_s
            << sections + R"("members": {"students": [{"id": "1", "name": 5}, {"id": "2", "name": "李四"}], "payments": [1]}})"
            << u"students/1"_s << QString();
    }
    void aRecordOfTheWrongTypeIsLeftOutAlone()
    {
        QFETCH(QString, damage);
        QFETCH(QByteArray, content);
        QFETCH(QString, named);
        QFETCH(QString, gone);
        QTemporaryDir folder;
        const QString db = localServiceDatabase(folder.path());
        LocalServiceProcess service;
        QString token;
        // What the state row expects. The database rows replace it with the students they find
        // before the damage is done.
        QStringList served{u"李四"_s};
        QJsonObject storedBefore;
        if (damage == u"state") {
            QVERIFY(localServiceWriteState(folder.path(), content));
        } else {
            QVERIFY(service.start(folder.path()));
            token = localServiceTokenFor(service, u"13812345678"_s);
            QCOMPARE(await(localServiceCallAs(token, u"member/addMemberV2"_s, {{u"name"_s, u"损坏之前"_s}})).value(u"code").toInt(), 0);
            served = localServiceStudentNames(token);
            // For an empty name nothing is removed, which fits the rows in which no student is
            // lost.
            served.removeOne(gone);
            service.stop();
            // Read with the service stopped and before the damage, as the measure for the
            // comparisons further down.
            storedBefore = storedState(folder.path());
            QSqlDatabase stored = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"damage"_s);
            {
                stored.setDatabaseName(db);
                QSqlQuery query(stored);
                QVERIFY(stored.open() && query.exec(QString::fromUtf8(content)));
                // Exactly one record is changed, so whatever is missing later can be laid to that
                // one.
                QCOMPARE(query.numRowsAffected(), 1);
                query.finish();
                stored.close();
            }
            // This handle was made outside the block and is emptied by hand, since no handle on
            // the connection may be left when it is removed.
            stored = {};
            QSqlDatabase::removeDatabase(u"damage"_s);
        }

        QVERIFY(service.start(folder.path()));
        // The state row has not signed in yet. The database rows go on with their token from
        // before the restart, which still has to be accepted.
        if (token.isEmpty())
            token = localServiceTokenFor(service, u"13812345678"_s);
        QCOMPARE(localServiceStudentNames(token), served);
        QByteArray printed = service.process().readAllStandardError();
        // Leaving out one record is reported in other words than setting a whole store aside, and
        // just the first of the two may be printed here.
        QVERIFY2(printed.contains("left out") && printed.contains(named.toUtf8()) && !printed.contains("cannot be read"),
                 printed.constData());
        const QStringList aside = QDir(folder.path()).entryList({(damage == u"state" ? u"state.json"_s : u"practice.db"_s) + u".broken-*"_s});
        QCOMPARE(aside.size(), 1);
        if (damage == u"database") {
            // The copy holds the practice as it was; the live database holds it without the record.
            QTemporaryDir copy;
            // Copied under the usual file name into a folder of its own, because readStored is
            // given a folder and finds the database in it.
            QVERIFY(QFile::copy(QDir(folder.path()).filePath(aside.first()), localServiceDatabase(copy.path())));
            const QJsonObject asideState = LocalStore::readStored(copy.path());
            // The copy has the damage in it, so it has to differ from the practice as it was
            // before. An equal one would have been made from mended data.
            QVERIFY(asideState.value(u"members") != storedBefore.value(u"members") || asideState.value(u"lessons") != storedBefore.value(u"lessons"));
            const QJsonObject now = storedState(folder.path());
            // Adds up the lessons of the schedules, as the stored form keeps a list for each
            // schedule.
            const auto lessonCount = [](const QJsonObject &state) {
                qsizetype count = 0;
                for (const QJsonValue &list : state.value(u"lessons").toObject().value(u"lessons").toObject())
                    count += list.toArray().size();
                return count;
            };
            const bool lessonLeftOut = named.startsWith(u"lessons/");
            // Each number may fall by one in the row that damaged a record of that sort, and has
            // to be as before in the others.
            QCOMPARE(lessonCount(now), lessonCount(storedBefore) - (lessonLeftOut ? 1 : 0));
            // Nothing may be missing from the copy, the damaged lesson included.
            QCOMPARE(lessonCount(asideState), lessonCount(storedBefore));
            QCOMPARE(now.value(u"members").toObject().value(u"payments").toArray().size(),
                     storedBefore.value(u"members").toObject().value(u"payments").toArray().size()
                         - (named.startsWith(u"payments/") ? 1 : 0));
            QCOMPARE(now.value(u"lessons").toObject().value(u"restTimes").toArray().size(),
                     storedBefore.value(u"lessons").toObject().value(u"restTimes").toArray().size() - (named.startsWith(u"parts/") ? 1 : 0));
            // Shares a record with the rest times, so it shows that the rest of that record came
            // through.
            QCOMPARE(now.value(u"lessons").toObject().value(u"bookingSetting"), storedBefore.value(u"lessons").toObject().value(u"bookingSetting"));
        }
        service.stop();
        QVERIFY(service.start(folder.path()));
        // The second start serves the same students, so leaving the record out was stored and is
        // not done anew each time.
        QCOMPARE(localServiceStudentNames(token), served);
        printed = service.process().readAllStandardError();
        QVERIFY2(!printed.contains("left out") && !printed.contains("wrong type"), printed.constData());
    }

    // A start that leaves out a wrongly typed record and drops a damaged kept answer makes one
    // copy of the database as it was, before either leaves it, and names it once: the student
    // left out is in it, as she was stored, with the damaged answer.
    void aStartLeavingOutARecordAndAKeptAnswerKeepsBothInItsCopy()
    {
        QTemporaryDir folder;
        const QString db = localServiceDatabase(folder.path());
        LocalServiceProcess service;
        QVERIFY(service.start(folder.path()));
        const QString token = localServiceTokenFor(service, u"13812345678"_s);
        // One write with a key makes both of the things to be damaged: a student and the answer
        // kept for the request.
        const QJsonObject added = await(localServiceCallAs(token, u"member/addMemberV2"_s, {{u"name"_s, u"留档学员"_s}}, R"("aside-key")"));
        const QString studentId = localServiceIdText(added.value(u"data").toObject().value(u"id"));
        QVERIFY(!studentId.isEmpty());
        service.stop();
        QByteArray student;
        QByteArray answer;
        {
            QSqlDatabase stored = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"damage"_s);
            stored.setDatabaseName(db);
            QVERIFY(stored.open());
            QSqlQuery query(stored);
            // Spoils the student by a value of the wrong type. The statement after it spoils the
            // kept answer, and each of them has to match one row.
            QVERIFY(query.exec(u"UPDATE records SET json = json_set(json, '$.name', 5) WHERE family = 'students' AND id = '%1'"_s.arg(studentId)));
            QCOMPARE(query.numRowsAffected(), 1);
            QVERIFY(query.exec(u"UPDATE kept_answers SET json = replace(json, '\"status\":200', '\"status\":\"两百\"') WHERE key LIKE '%aside-key%'"_s));
            QCOMPARE(query.numRowsAffected(), 1);
            // Both are read back after the damage, because that is the form in which the copy has
            // to hold them.
            QVERIFY(query.exec(u"SELECT json FROM records WHERE family = 'students' AND id = '%1'"_s.arg(studentId)) && query.next());
            student = query.value(0).toByteArray();
            QVERIFY(query.exec(u"SELECT json FROM kept_answers WHERE key LIKE '%aside-key%'"_s) && query.next());
            answer = query.value(0).toByteArray();
            query.finish();
            stored.close();
        }
        QSqlDatabase::removeDatabase(u"damage"_s);

        QVERIFY(service.start(folder.path()));
        QByteArray printed;
        QTRY_VERIFY((printed += service.process().readAllStandardError()).contains("damaged kept answers"));
        QVERIFY2(printed.contains("left out") && printed.contains(QByteArray(QByteArray("students/") + studentId.toUtf8())), printed.constData());
        // The student is no longer served, so the copy is where the record has to be found.
        QVERIFY(!localServiceStudentNames(token).contains(u"留档学员"_s));
        const QStringList copies = QDir(folder.path()).entryList({u"practice.db.broken-*"_s});
        QVERIFY(!copies.isEmpty());
        bool studentKept = false;
        bool answerKept = false;
        // Looks through the copies for the student and the answer. Each counts as kept when its
        // text is the same as the one read before the start.
        for (const QString &copy : copies) {
            // Each round uses the same connection name, so the handle is emptied and the
            // connection removed before the next one.
            QSqlDatabase aside = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"aside"_s);
            {
                aside.setDatabaseName(QDir(folder.path()).filePath(copy));
                QVERIFY(aside.open());
                QSqlQuery query(aside);
                if (query.exec(u"SELECT json FROM records WHERE family = 'students' AND id = '%1'"_s.arg(studentId)) && query.next())
                    studentKept = studentKept || query.value(0).toByteArray() == student;
                if (query.exec(u"SELECT json FROM kept_answers WHERE key LIKE '%aside-key%'"_s) && query.next())
                    answerKept = answerKept || query.value(0).toByteArray() == answer;
                query.finish();
                aside.close();
            }
            aside = {};
            QSqlDatabase::removeDatabase(u"aside"_s);
        }
        QVERIFY(studentKept);
        QVERIFY(answerKept);
        // Each copy named once, truly.
        const QString said = QString::fromUtf8(printed);
        // escape() keeps the dots of the file name from matching any character. The part after it
        // wants the name to end there, so a longer name that begins the same way is not counted
        // for the shorter one.
        for (const QString &copy : copies)
            QVERIFY2(said.count(QRegularExpression(QRegularExpression::escape(copy) + u"(?![-\\w])"_s)) == 1, printed.constData());
    }

    // A wrong value inside a record others hang on takes out only what holds it: one student's
    // attendance entry, not the lesson's attendance; one feedback, not the note with its texts
    // and pictures; a schedule's name, not the schedule holding lessons, whose name falls back
    // to the one it was made with. The next start is silent.
    void aWrongValueTakesOutOnlyWhatHoldsIt_data()
    {
        QTest::addColumn<QByteArray>("damage");
        QTest::addColumn<QString>("named");
        // The attendance of a lesson is one record, a list with an entry for each student. $[1]
        // reaches the second entry and leaves the first one good.
        QTest::newRow("one student's attendance entry")
            << QByteArray("UPDATE records SET json = json_set(json, '$[1].reduceHour', '1') WHERE family = 'lesson_states' AND id = "
                          "(SELECT json_extract(json, '$.id') FROM records WHERE family = 'lessons' "
                          "AND json_extract(json, '$.title') = '李华 数学' LIMIT 1)")
            << u"lesson_states/"_s;
        QTest::newRow("the default schedule's name")
            << QByteArray("UPDATE records SET json = json_set(json, '$.schedules[0].name', 5) WHERE family = 'parts' AND id = 'lessons'")
            << u"parts/lessons (\"schedules[0].name\")"_s;
        // No id is given, so this relies on the demo practice having a single note: the test
        // expects one changed record.
        QTest::newRow("a note's feedback") << QByteArray("UPDATE records SET json = json_set(json, '$.feedbacks[0].rating', 'x') "
                                                         "WHERE family = 'notes'")
                                           << u"notes/"_s;
    }
    void aWrongValueTakesOutOnlyWhatHoldsIt()
    {
        QFETCH(QByteArray, damage);
        QFETCH(QString, named);
        QTemporaryDir folder;
        LocalServiceProcess service;
        QVERIFY(service.start(folder.path()));
        const QString token = localServiceTokenFor(service, u"13812345678"_s);
        QCOMPARE(await(localServiceCallAs(token, u"member/addMemberV2"_s, {{u"name"_s, u"损坏之前"_s}})).value(u"code").toInt(), 0);
        service.stop();
        QString maths;
        QString defaultSchedule;
        // The ids of the lesson, the schedule and the note are looked up while the data is still
        // whole, since they are not fixed in this test.
        const QJsonObject lessons = storedState(folder.path()).value(u"lessons").toObject();
        defaultSchedule = lessons.value(u"defaultScheduleId").toString();
        for (const QJsonValue &lesson : lessons.value(u"lessons").toObject().value(defaultSchedule).toArray())
            if (lesson.toObject().value(u"title") == u"李华 数学"_s)
                maths = localServiceIdText(lesson.toObject().value(u"id"));
        QVERIFY(!maths.isEmpty());
        // value(0) gives an empty text when there is no note at all, and the check after it
        // catches that.
        const QString noted = storedState(folder.path()).value(u"notes").toObject().value(u"notes").toObject().keys().value(0);
        QVERIFY(!noted.isEmpty());
        {
            QSqlDatabase stored = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"damage"_s);
            stored.setDatabaseName(localServiceDatabase(folder.path()));
            QSqlQuery query(stored);
            QVERIFY(stored.open() && query.exec(QString::fromUtf8(damage)));
            QCOMPARE(query.numRowsAffected(), 1);
            query.finish();
            stored.close();
        }
        QSqlDatabase::removeDatabase(u"damage"_s);

        // What is served: the lesson's other student, the default schedule with its lessons.
        const auto served = [&] {
            // Four short texts come out of this: the lesson's students, the default schedule,
            // whether that schedule has lessons, and the note's homework with the numbers of its
            // feedback and media. One comparison then shows what went and what stayed.
            QStringList students;
            for (const QJsonValue &state : localServiceDetailAs(token, maths).value(u"lessonMemberStateEntities").toArray())
                students << state.toObject().value(u"name").toString();
            QString schedule = u"no default schedule"_s;
            for (const QJsonValue &entry : localServiceReadAs(token, "GET", u"schedule/list"_s).toArray())
                if (entry.toObject().value(u"id") == defaultSchedule)
                    schedule = QStringLiteral("%1 %2").arg(entry.toObject().value(u"name").toString(),
                                                           entry.toObject().value(u"isDefault").toBool() ? u"default"_s : u"not default"_s);
            // A week either side of now, where the demo practice is expected to have lessons in
            // this schedule.
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            const QJsonObject week = localServiceReadAs(token, "POST", u"lesson/firstLoadLessonData"_s, {},
                                                        {{u"scheduleId"_s, defaultSchedule}, {u"startTime"_s, now - 7 * 86400000LL},
                                                         {u"endTime"_s, now + 7 * 86400000LL}}).toObject();
            const QJsonObject note = localServiceReadAs(token, "GET", u"lesson/note"_s, u"lessonId="_s + noted).toObject();
            return QStringList{students.join(u','), schedule,
                               week.value(u"normalLessonList").toArray().isEmpty() ? u"no lessons"_s : u"lessons"_s,
                               QStringLiteral("%1 %2 feedback %3 media")
                                   .arg(note.value(u"homework").toString())
                                   .arg(note.value(u"feedbacks").toArray().size())
                                   .arg(note.value(u"media").toArray().size())};
        };
        // The expected texts are the same for the three rows except where a row's own damage
        // shows: one student instead of two, or no feedback instead of one.
        const bool attendance = named.startsWith(u"lesson_states/");
        const QStringList expected{attendance ? u"张子涵"_s : u"张子涵,陈一诺"_s, u"默认课程表 default"_s, u"lessons"_s,
                                   named.startsWith(u"notes/") ? u"每天练习音阶10分钟，变奏第一段弹熟。 0 feedback 1 media"_s
                                                               : u"每天练习音阶10分钟，变奏第一段弹熟。 1 feedback 1 media"_s};
        QVERIFY(service.start(folder.path()));
        QCOMPARE(served(), expected);
        QByteArray printed = service.process().readAllStandardError();
        QVERIFY2(printed.contains("left out") && printed.contains(named.toUtf8()), printed.constData());
        service.stop();
        QVERIFY(service.start(folder.path()));
        // The same as after the first start, so what was left out stays out and nothing more goes
        // with it.
        QCOMPARE(served(), expected);
        printed = service.process().readAllStandardError();
        QVERIFY2(!printed.contains("left out") && !printed.contains("wrong type"), printed.constData());
    }

    // An ordinary stop closes the database: practice.db alone, copied as a tutor backs it up,
    // serves the practice.
    void aStopLeavesThePracticeInTheDatabaseAlone_data()
    {
        // The signal is stored as a plain int, a type that a test column can hold without being
        // declared.
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void aStopLeavesThePracticeInTheDatabaseAlone()
    {
        QFETCH(int, signal);
        QTemporaryDir folder;
        LocalServiceProcess service;
        QVERIFY(service.start(folder.path()));
        const QString token = localServiceTokenFor(service, u"13812345678"_s);
        QCOMPARE(await(localServiceCallAs(token, u"member/addMemberV2"_s, {{u"name"_s, u"停止之前"_s}})).value(u"code").toInt(), 0);
        // The signal is sent to the process directly, because stop() kills it and gives it no
        // chance to close the database.
        QProcess &process = service.process();
        ::kill(pid_t(process.processId()), signal);
        QVERIFY(process.waitForFinished(30000));
        // A process ended by the signal itself would count as a crash here, so the service has to
        // catch the signal and finish by its own way out.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        // An ordinary stop takes the lock file away, where a kill leaves it behind.
        QVERIFY(!QFile::exists(QDir(folder.path()).filePath(u"lock"_s)));

        QTemporaryDir backup;
        // The database file alone is copied, without its log. A change that was still in the log
        // would be missing from the copy.
        QVERIFY(QFile::copy(localServiceDatabase(folder.path()), localServiceDatabase(backup.path())));
        QVERIFY(service.start(backup.path()));
        // The token from before is accepted by a service that runs on the copy, so the session is
        // in the database file along with the student.
        QCOMPARE(localServiceStudentNames(token).count(u"停止之前"_s), 1);
        QVERIFY(!service.process().readAllStandardError().contains("cannot be read"));
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestLocalService)
#include "tst_local_service.moc"
