/*
 * Runs a named write against a local fake service and compares what the service then holds with
 * the outcome of a clean run. writeOnceRows turns the names in writeOnceCases into test rows, and
 * writeOnceCheck looks the case up, builds a WriteOncePractice, sends through writeOnceSend and
 * compares the two results of records(). A practice must be started before a body or path is built
 * from it, because the ids they name are made in start(). The clients, the unsettled writes and
 * the service locator are shared by the whole process, so writeOnceCleanup has to run after each
 * row.
 */
#pragma once
// The write paths of the app, each with a practice to write to, for the tables that check every
// write is applied exactly once.
#include "core/app/clock.h"
#include "core/app/frame_prefs.h"
#include "core/app/service_locator.h"
#include "core/http/direct_client.h"
#include "core/http/request_client.h"
#include "core/http/upload/media_upload_client.h"
#include "core/http/unsettled_writes.h"
#include "core/http/write_action.h"
#include "core/http/write_keys.h"
#include "core/service/storage_service.h"
#include "fake_account_api.h"
#include "fake_ai_api.h"
#include "fake_device_api.h"
#include "fake_lesson_api.h"
#include "fake_member_api.h"
#include "fake_note_api.h"
#include "fake_practice_api.h"
#include "fake_recruit_api.h"
#include "fake_student_lesson_api.h"
#include "short_answer_limit.h"
#include "test_env.h"
#include "test_service.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace WriteOnceTable {
using TestEnv::await;

inline QDateTime writeOnceAt(int day, int hour)
{
    // The day falls in January 2030 in the machine's local time zone. The hour must be 0 to 23:
    // QTime(24, 0) is invalid, so midnight is written as hour 0 of the next day.
    return QDateTime(QDate(2030, 1, day), QTime(hour, 0));
}

inline qint64 writeOnceMs(int day, int hour)
{
    // The number depends on the machine's time zone, which does no harm as long as both practices
    // being compared are built in the same process.
    return writeOnceAt(day, hour).toMSecsSinceEpoch();
}

// A practice with a little of everything, built the same way each time, signed in.
struct WriteOncePractice {
    // Declared first because the fakes below are constructed with a reference to it. Members are
    // destroyed in reverse order, so the service also outlives them.
    TestService service;
    FakeDeviceApi devices{service};
    FakeAccountApi account{service, devices};
    FakePracticeApi practice{service, devices};
    FakeLessonApi lessons{service, devices};
    FakeMemberApi members{service, devices};
    FakeNoteApi notes{service, devices};
    FakeRecruitApi recruit{service, devices};
    // Takes the lesson fake as well, so it must stay below lessons in this list.
    FakeStudentLessonApi studentLessons{service, devices, lessons};
    // Stands still at 09:00 on 1 January 2030, before the lessons on the 7th and 8th, so what the
    // assistant reads from it does not vary between runs.
    FixedClock clock{writeOnceMs(1, 9)};
    // Must stay below clock, lessons and practice, which it is handed here.
    FakeAiApi assistant{service, devices, clock, &lessons, &practice};
    std::shared_ptr<StorageService> storage;

    // The ids from here on are empty or zero until start() fills them. The case bodies read them,
    // so a body built before start() would name nothing.
    QString lesson;
    QString series;
    QString state;
    QString tag;
    qint64 payment = 0;
    qint64 plan = 0;
    qint64 pausedPlan = 0;
    QString media;
    QString schedule;
    QString activity;
    QString lead;
    QString promoter;
    QString teacherMedia;
    QString otherSession;
    QString action;
    QString draft;
    // The lesson ids of the demo bookings, in the order the fake lists them. The confirm case
    // takes the first and the refuse case the second.
    QStringList bookings;

    // False means that the service could not start, and nothing else has been set up then.
    // Everything is added in a fixed order with fixed values, because two practices are later
    // compared whole, ids included; a random or time-based value here would make clean runs
    // differ.
    bool start()
    {
        if (!service.start())
            return false;
        // Lessons and leads refer to students, so both fakes are given the member records before
        // any lesson or lead is added.
        lessons.setMembers(&members);
        recruit.setMembers(&members);
        FakeMemberApi::Student first;
        first.id = QStringLiteral("s1");
        first.name = QStringLiteral("王小明");
        first.total = 10;
        // Bound from the start, so that the "unbinding" case has something to undo; writeOnceCheck
        // fails a write that leaves the records as they were.
        first.bound = true;
        members.addStudent(first);
        FakeMemberApi::Student second;
        second.id = QStringLiteral("s2");
        second.name = QStringLiteral("李思琪");
        // Her list total is off from her records: reconciling corrects it.
        second.summaryTotal = 4;
        // She is in neither of the two lessons added below, which lets "student into a lesson" add
        // her.
        members.addStudent(second);
        tag = members.addTag({{}, QStringLiteral("周末班"), QStringLiteral("blue"), 0});
        FakeMemberApi::Payment paid;
        paid.memberId = QStringLiteral("s1");
        paid.createDate = QStringLiteral("2029-12-01 10:00:00");
        paid.lessonHour = 10;
        // Differs from the 800 that "payment price" sends, so that write shows up in the records.
        paid.price = 1000;
        payment = members.addPayment(paid);
        FakeMemberApi::Subscription month;
        month.memberId = QStringLiteral("s1");
        month.startDate = QDate(2030, 1, 1);
        month.endDate = QDate(2030, 1, 31);
        // Covers January whole. "new plan" asks for 1 to 28 February, which lies between this plan
        // and the paused one in March.
        plan = members.addSubscription(month);
        FakeMemberApi::Subscription paused;
        paused.memberId = QStringLiteral("s1");
        paused.startDate = QDate(2030, 3, 1);
        paused.endDate = QDate(2030, 3, 31);
        // "plan resumed" needs a plan that is already paused, and the January one cannot serve
        // since "plan pause" starts from it running.
        paused.paused = true;
        pausedPlan = members.addSubscription(paused);

        const QString main = lessons.defaultScheduleId();
        // 10:00 to 11:00 on the 7th, with s1 as its one student. The single-lesson cases edit,
        // move, finish or delete this one.
        lesson = lessons.addLessonFor(main, FakeLessonApi::single(writeOnceAt(7, 10), 60, QStringLiteral("钢琴")),
                                      {QStringLiteral("s1")});
        // Starts on the 8th at 15:00 and repeats weekly, so its lessons fall on the 8th, 15th,
        // 22nd and so on. Cases that pick out one occurrence use the 15th at 15:00 and have to
        // change along with this start.
        series = lessons.addLessonFor(main, FakeLessonApi::series(writeOnceAt(8, 15), 60, QStringLiteral("FREQ=WEEKLY"),
                                                                  QStringLiteral("口语")),
                                      {QStringLiteral("s1")});
        // The lesson was added with one student, so the first state is that of s1. first() must
        // not be called on an empty list, so the lesson has to keep a student.
        state = lessons.memberStates(lesson).first().value(u"id").toString();
        schedule = lessons.addSchedule(QStringLiteral("暑假"));
        media = notes.addMedia(lesson, {{QStringLiteral("mediaType"), 0}});
        studentLessons.addDemo();
        for (const QJsonValue &booking : std::as_const(studentLessons.bookings()))
            bookings.append(booking.toObject().value(u"lessonId").toString());
        activity = recruit.addActivity({{QStringLiteral("title"), QStringLiteral("钢琴体验课")}, {QStringLiteral("status"), 0}});
        lead = recruit.addLead({{QStringLiteral("activityId"), activity}, {QStringLiteral("name"), QStringLiteral("张同学")},
                                {QStringLiteral("status"), 0}});
        // Starts with status 1 so that "promoter stopped", which sends 0, changes something.
        promoter = recruit.addPromoter(activity, {{QStringLiteral("name"), QStringLiteral("王老师")}, {QStringLiteral("status"), 1}});
        teacherMedia = recruit.addMedia({{QStringLiteral("mediaType"), 0}});
        // Gives the account a WeChat link to lose in the "WeChat unbound" case.
        account.data().account.insert(QStringLiteral("openId"), QStringLiteral("wx-openid-1"));
        action = assistant.addAction({{QStringLiteral("lessonId"), lesson}, {QStringLiteral("kind"), QStringLiteral("SIGN_IN")}});
        // A 45-minute lesson for s1 at 10:00 on the 12th, a day that neither the single lesson nor
        // the weekly series uses.
        draft = assistant.addDraft({{QStringLiteral("title"), QStringLiteral("试听课")}, {QStringLiteral("startTime"), writeOnceMs(12, 10)},
                                    {QStringLiteral("durationMinutes"), 45}, {QStringLiteral("lessonHour"), QStringLiteral("1")},
                                    {QStringLiteral("member"), FakeAiApi::member(QStringLiteral("s1"), QStringLiteral("王小明"))},
                                    {QStringLiteral("canConfirm"), true}});

        // The address is known once the service has started, and it differs between practices
        // because each has its own port. Both this client and the environment variable outlive the
        // practice, so they are set again on every start; otherwise a second practice could write
        // to the address of the first.
        RequestClient::instance().setBaseAddressForTesting(service.baseUrl());
        qputenv("KESTROVA_API_BASE", service.baseUrl().toUtf8());
        // Fresh for each practice, so that no token or unsettled write stored by an earlier one
        // carries over.
        storage = TestEnv::putFreshStorage();
        // addSession returns a token, while "device removed" must name a session id, so the loop
        // finds the session holding that token and keeps its id.
        const QString tablet = devices.addSession(QStringLiteral("客厅平板"), QStringLiteral("android"), 0);
        for (const QJsonValue &session : devices.state().value(u"sessions").toArray())
            if (session.toObject().value(u"token").toString() == tablet)
                otherSession = session.toObject().value(u"sessionId").toString();
        // The app is signed in as this second device. The session kept in otherSession is a
        // different one, so removing it does not take away the app's own sign-in.
        await(storage->setString(FramePrefs::userToken, devices.addSession(QStringLiteral("书房电脑"), QStringLiteral("linux"), 0)));
        // The account the unsettled writes are stored for.
        await(storage->setString(FramePrefs::userId, QStringLiteral("u1")));
        // As after any earlier answer to a keyed write: this service names the key it got.
        WriteKeys::instance().setServiceHonoursKeys(true);
        return true;
    }

    // What the service holds, less the moments it stamps on records.
    QJsonObject records() const
    {
        // The assistant's action and draft become an empty object when they no longer exist, so
        // their removal counts as a difference. Feedback is held as a count: two submissions give
        // 2 instead of 1, but a changed text would not be noticed.
        QJsonObject held{{QStringLiteral("lessons"), lessons.state()},
                         {QStringLiteral("members"), members.state()},
                         {QStringLiteral("notes"), notes.state()},
                         {QStringLiteral("recruit"), recruit.state()},
                         {QStringLiteral("bookings"), studentLessons.state()},
                         {QStringLiteral("account"), account.data().account},
                         {QStringLiteral("devices"), devices.state()},
                         {QStringLiteral("avatarUploads"), account.data().avatarUploads},
                         {QStringLiteral("feedback"), int(account.data().feedback.size())},
                         {QStringLiteral("action"), assistant.action(action).value_or(QJsonObject())},
                         {QStringLiteral("draft"), assistant.draft(draft).value_or(QJsonObject())}};
        // Addresses of files name the service's port, which each practice has its own of.
        QByteArray text = QJsonDocument(withoutStamps(held).toObject()).toJson(QJsonDocument::Compact);
        text.replace(QStringLiteral("127.0.0.1:%1").arg(service.port()).toUtf8(), "service");
        return QJsonDocument::fromJson(text).object();
    }

    // Walks arrays and objects to any depth and drops stamped fields by key name alone; plain
    // values come back unchanged. A key listed here is ignored wherever it appears, so adding one
    // hides real differences under that name too.
    static QJsonValue withoutStamps(const QJsonValue &value)
    {
        static const QStringList stamps{QStringLiteral("createDate"), QStringLiteral("createTime"),
                                        QStringLiteral("updateDate"), QStringLiteral("updateTime"),
                                        QStringLiteral("publishDate")};
        // The order of a list is kept, so the same records in another order count as different.
        if (value.isArray()) {
            QJsonArray list;
            for (const QJsonValue &item : value.toArray())
                list.append(withoutStamps(item));
            return list;
        }
        if (!value.isObject())
            return value;
        QJsonObject object;
        const QJsonObject source = value.toObject();
        // Keys are left out, not blanked, so a record that has a stamp equals one that never got
        // it.
        for (auto it = source.begin(); it != source.end(); ++it)
            if (!stamps.contains(it.key()))
                object.insert(it.key(), withoutStamps(it.value()));
        return object;
    }
};

// Which client carries the write: RequestClient, DirectClient or MediaUploadClient. They report
// failures and take their time limits in different ways, which writeOnceSend and writeOnceCheck
// even out.
enum class WriteOnceVia { shared, direct, upload };

// What to send, kept apart from any particular practice, so that the same case can be run against
// two of them.
struct WriteOnceCase {
    QString path;
    WriteOnceVia via = WriteOnceVia::shared;
    // A function because the ids in the body exist only after start(). It is empty in a
    // default-constructed case, and calling it then throws std::bad_function_call.
    std::function<QJsonObject(const WriteOncePractice &)> body;
};

// "lost" means the caller cannot tell whether the service applied the write, so it has to be asked
// again under the same key. "refused" is a failure whose outcome is known.
enum class WriteOnceEnd { applied, lost, refused };

// Makes the write as the app does; how it ended. An upload waits receiveMs for its answer.
inline WriteOnceEnd writeOnceSend(const WriteOnceCase &write, const QJsonObject &body, int receiveMs = 15000,
                           WriteAction *action = nullptr)
{
    // Calls itself inside the action, this time without one, so the recursion ends after one step.
    // Passing the same WriteAction to two sends makes the second a retry of the first;
    // writeOnceCheck confirms this by counting the distinct keys the service received.
    if (action)
        return action->run([&] { return writeOnceSend(write, body, receiveMs); });
    switch (write.via) {
    case WriteOnceVia::shared: {
        try {
            await(RequestClient::instance().post(write.path, {.data = body}));
            return WriteOnceEnd::applied;
        } catch (const ApiException &failure) {
            // An exception alone does not say that the write failed: a lost answer and a refusal
            // both arrive as ApiException, and this flag separates them.
            return failure.isOutcomeUnknown() ? WriteOnceEnd::lost : WriteOnceEnd::refused;
        }
    }
    case WriteOnceVia::direct: {
        const DirectClient::Reply reply = await(DirectClient::post(write.path, body));
        // This client returns failures instead of throwing them. Success is tested first, and
        // answerLost matters only when the reply is not ok.
        return reply.ok() ? WriteOnceEnd::applied : reply.answerLost ? WriteOnceEnd::lost : WriteOnceEnd::refused;
    }
    case WriteOnceVia::upload: {
        MediaUploadClient::Upload upload;
        upload.path = write.path;
        upload.fields = body.toVariantMap();
        upload.file.fileName = QStringLiteral("photo.png");
        upload.file.contentType = QByteArrayLiteral("image/png");
        // Drawn the same way on each call, so that a repeated upload carries the same picture as
        // the first.
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        upload.file.bytes = TestService::png(picture);
        // receiveMs is the one limit callers can shorten; the other two stay at 15000 even when
        // the answer is meant to come too late.
        const MediaUploadClient uploads({15000, 15000, receiveMs, true});
        try {
            await(uploads.send(upload));
            return WriteOnceEnd::applied;
        } catch (const ApiException &failure) {
            return failure.isOutcomeUnknown() ? WriteOnceEnd::lost : WriteOnceEnd::refused;
        }
    }
    }
    // Not reached for the three enumerators, each of which returns above; it gives the function a
    // value for any other number cast to the enum.
    return WriteOnceEnd::refused;
}

// A one-hour lesson for s1. The end is built as hour + 1, so the hour may be at most 22.
inline QJsonObject writeOnceLesson(int day, int hour, const QString &title, const QString &rule = {})
{
    QJsonObject lesson{{QStringLiteral("title"), title},
                       {QStringLiteral("startTime"), writeOnceMs(day, hour)},
                       {QStringLiteral("endTime"), writeOnceMs(day, hour + 1)},
                       {QStringLiteral("lessonHour"), 1},
                       {QStringLiteral("memberIds"), QJsonArray{QStringLiteral("s1")}},
                       {QStringLiteral("recurrenceRule"), rule}};
    // A repeating lesson also gets an end at 00:00 on the 28th. Started on the 9th with
    // FREQ=WEEKLY, it falls on the 9th, 16th and 23rd. Without a rule the end date is left out
    // altogether.
    if (!rule.isEmpty())
        lesson.insert(QStringLiteral("recurrenceEndDate"), writeOnceMs(28, 0));
    return lesson;
}

// Keyed by the name shown in the test rows. Names must be unique, since a QHash keeps one value
// for a key and a repeated name would silently drop a case. A new case must change the records of
// a freshly started practice, or writeOnceCheck rejects it. The map is built anew on each call.
inline QHash<QString, WriteOnceCase> writeOnceCases()
{
    using P = const WriteOncePractice &;
    const auto shared = WriteOnceVia::shared;
    const auto direct = WriteOnceVia::direct;
    const auto upload = WriteOnceVia::upload;
    return {
        {QStringLiteral("renewal"), {QStringLiteral("paymentRecord/submit"), shared, [](P) {
             return QJsonObject{{QStringLiteral("memberId"), QStringLiteral("s1")}, {QStringLiteral("lessonHour"), 3},
                                {QStringLiteral("price"), QStringLiteral("300")}, {QStringLiteral("remark"), QString()}};
         }}},
        {QStringLiteral("refund"), {QStringLiteral("paymentRecord/submit"), shared, [](P) {
             // Goes to the same path as a renewal; the negative hours and price are what make it a
             // refund.
             return QJsonObject{{QStringLiteral("memberId"), QStringLiteral("s1")}, {QStringLiteral("lessonHour"), -2},
                                {QStringLiteral("price"), QStringLiteral("-200")}, {QStringLiteral("remark"), QString()}};
         }}},
        {QStringLiteral("payment price"), {QStringLiteral("paymentRecord/updatePrice"), shared, [](P p) {
             // The practice keeps the payment id as a number, but it is sent as text here and in
             // the deletion below.
             return QJsonObject{{QStringLiteral("id"), QString::number(p.payment)}, {QStringLiteral("price"), 800}};
         }}},
        {QStringLiteral("payment deletion"), {QStringLiteral("paymentRecord/deleteById"), shared, [](P p) {
             return QJsonObject{{QStringLiteral("id"), QString::number(p.payment)}};
         }}},
        {QStringLiteral("add student"), {QStringLiteral("member/addMemberV2"), direct, [](P) {
             return QJsonObject{{QStringLiteral("name"), QStringLiteral("陈一诺")}};
         }}},
        {QStringLiteral("edit student"), {QStringLiteral("member/updateMember"), direct, [](P) {
             return QJsonObject{{QStringLiteral("id"), QStringLiteral("s1")}, {QStringLiteral("name"), QStringLiteral("王晓明")}};
         }}},
        {QStringLiteral("delete student"), {QStringLiteral("member/deleteMemberById"), direct, [](P) {
             return QJsonObject{{QStringLiteral("memberId"), QStringLiteral("s2")}};
         }}},
        {QStringLiteral("add tag"), {QStringLiteral("member/tag/add"), direct, [](P) {
             return QJsonObject{{QStringLiteral("label"), QStringLiteral("考级")}, {QStringLiteral("colorKey"), QStringLiteral("green")}};
         }}},
        {QStringLiteral("edit tag"), {QStringLiteral("member/tag/update"), direct, [](P p) {
             return QJsonObject{{QStringLiteral("id"), p.tag}, {QStringLiteral("label"), QStringLiteral("周末")},
                                {QStringLiteral("colorKey"), QStringLiteral("red")}, {QStringLiteral("sortOrder"), 0}};
         }}},
        {QStringLiteral("delete tag"), {QStringLiteral("member/tag/delete"), direct, [](P p) {
             return QJsonObject{{QStringLiteral("id"), p.tag}};
         }}},
        {QStringLiteral("unbinding"), {QStringLiteral("member/unbindWechat"), shared, [](P) {
             return QJsonObject{{QStringLiteral("memberId"), QStringLiteral("s1")}};
         }}},
        {QStringLiteral("new plan"), {QStringLiteral("memberSubscription/add"), shared, [](P) {
             return QJsonObject{{QStringLiteral("memberId"), QStringLiteral("s1")}, {QStringLiteral("periodType"), 1},
                                {QStringLiteral("startDate"), QStringLiteral("2030-02-01")},
                                {QStringLiteral("endDate"), QStringLiteral("2030-02-28")}, {QStringLiteral("limitType"), 0},
                                {QStringLiteral("limitCount"), 0}, {QStringLiteral("remark"), QString()}};
         }}},
        {QStringLiteral("plan pause"), {QStringLiteral("memberSubscription/pause"), shared, [](P p) {
             // The pause from the 10th to the 14th lies inside the January plan it names.
             return QJsonObject{{QStringLiteral("subscriptionId"), p.plan}, {QStringLiteral("startDate"), QStringLiteral("2030-01-10")},
                                {QStringLiteral("endDate"), QStringLiteral("2030-01-14")}, {QStringLiteral("remark"), QString()}};
         }}},
        {QStringLiteral("plan changed"), {QStringLiteral("memberSubscription/update"), shared, [](P p) {
             // Moves the end of the January plan from 31 January to 15 February. The unchanged
             // student and start date are sent along with the new values.
             return QJsonObject{{QStringLiteral("id"), p.plan}, {QStringLiteral("memberId"), QStringLiteral("s1")},
                                {QStringLiteral("periodType"), 9}, {QStringLiteral("startDate"), QStringLiteral("2030-01-01")},
                                {QStringLiteral("endDate"), QStringLiteral("2030-02-15")}, {QStringLiteral("limitType"), 2},
                                {QStringLiteral("limitCount"), 2}, {QStringLiteral("remark"), QStringLiteral("延长")}};
         }}},
        {QStringLiteral("plan resumed"), {QStringLiteral("memberSubscription/resume"), shared, [](P p) {
             return QJsonObject{{QStringLiteral("subscriptionId"), p.pausedPlan}};
         }}},
        {QStringLiteral("hours reconciled"), {QStringLiteral("member/reconcileLessonHours"), shared, [](P) {
             // Names s2 because her list total was set off from her records in start(), which
             // gives the write something to correct.
             return QJsonObject{{QStringLiteral("memberId"), QStringLiteral("s2")}};
         }}},
        {QStringLiteral("every student's hours reconciled"), {QStringLiteral("member/reconcileLessonHours"), shared, [](P) {
             return QJsonObject{{QStringLiteral("memberIds"), QJsonArray{QStringLiteral("s1"), QStringLiteral("s2")}}};
         }}},
        {QStringLiteral("new lesson"), {QStringLiteral("lessonV3/addLesson"), shared, [](P) {
             return writeOnceLesson(9, 10, QStringLiteral("乐理"));
         }}},
        {QStringLiteral("new series"), {QStringLiteral("lessonV3/addLesson"), shared, [](P) {
             return writeOnceLesson(9, 16, QStringLiteral("视唱"), QStringLiteral("FREQ=WEEKLY"));
         }}},
        {QStringLiteral("edit one"), {QStringLiteral("lesson/updateLessonV2"), shared, [](P p) {
             return QJsonObject{{QStringLiteral("id"), p.lesson}, {QStringLiteral("title"), QStringLiteral("钢琴进阶")}};
         }}},
        {QStringLiteral("drag one"), {QStringLiteral("lesson/updateLessonV2"), shared, [](P p) {
             // Both times move by three days, from the 7th to the 10th, so the lesson stays an
             // hour long.
             return QJsonObject{{QStringLiteral("id"), p.lesson}, {QStringLiteral("startTime"), writeOnceMs(10, 10)},
                                {QStringLiteral("endTime"), writeOnceMs(10, 11)}};
         }}},
        {QStringLiteral("drag an occurrence"), {QStringLiteral("lesson/exceptDatetimeCreateNewLesson"), shared, [](P p) {
             // Takes the occurrence on the 15th out of the series and puts a separate lesson on
             // the 16th in its place. The excepted moment has to match a real occurrence: the 8th
             // at 15:00 plus seven days.
             return QJsonObject{{QStringLiteral("recurrentLessonId"), p.series},
                                {QStringLiteral("needExceptDatetime"), writeOnceMs(15, 15)},
                                {QStringLiteral("newLesson"), QJsonObject{{QStringLiteral("startTime"), writeOnceMs(16, 15)},
                                                                          {QStringLiteral("endTime"), writeOnceMs(16, 16)}}}};
         }}},
        {QStringLiteral("edit one of a series"), {QStringLiteral("lessonV3/update"), shared, [](P p) {
             return QJsonObject{{QStringLiteral("id"), p.series}, {QStringLiteral("scope"), 0},
                                {QStringLiteral("selectedTime"), writeOnceMs(15, 15)}, {QStringLiteral("tags"), QStringLiteral("1")}};
         }}},
        {QStringLiteral("this and later"), {QStringLiteral("lessonV3/updateLoopLessonTodayAfter"), shared, [](P p) {
             // Splits the series at its third lesson. The old half runs until the end of the 21st
             // and keeps the 8th and 15th; the new half starts on the 22nd, moved from 15:00 to
             // 17:00.
             QJsonObject lesson = writeOnceLesson(22, 17, QStringLiteral("口语提高"), QStringLiteral("FREQ=WEEKLY"));
             // writeOnceLesson adds an end on the 28th to any repeating lesson; taking it out
             // sends the new half without an end.
             lesson.remove(QStringLiteral("recurrenceEndDate"));
             return QJsonObject{{QStringLiteral("updateLessonRule"), QStringLiteral("FREQ=WEEKLY;UNTIL=20300121T235959")},
                                {QStringLiteral("updateLessonLessonId"), p.series},
                                {QStringLiteral("recurrenceEndDate"), writeOnceMs(21, 23)},
                                {QStringLiteral("lesson"), lesson}};
         }}},
        {QStringLiteral("edit all"), {QStringLiteral("lesson/updateLessonV2"), shared, [](P p) {
             return QJsonObject{{QStringLiteral("id"), p.series}, {QStringLiteral("title"), QStringLiteral("英语口语")}};
         }}},
        {QStringLiteral("delete one"), {QStringLiteral("lessonV3/deleteLesson"), shared, [](P p) {
             return QJsonObject{{QStringLiteral("lessonId"), p.lesson}};
         }}},
        {QStringLiteral("delete this and later"), {QStringLiteral("lesson/deleteLesson"), shared, [](P p) {
             // Cuts the series at the same point as "this and later", after the 15th, but puts
             // nothing in its place.
             return QJsonObject{{QStringLiteral("lessonId"), p.series}, {QStringLiteral("scope"), 1},
                                {QStringLiteral("lessonRule"), QStringLiteral("FREQ=WEEKLY;UNTIL=20300121T235959")},
                                {QStringLiteral("recurrenceEndData"), writeOnceMs(21, 23)}};
         }}},
        {QStringLiteral("delete all"), {QStringLiteral("lesson/deleteLesson"), shared, [](P p) {
             return QJsonObject{{QStringLiteral("lessonId"), p.series}, {QStringLiteral("scope"), 2}};
         }}},
        {QStringLiteral("finish"), {QStringLiteral("lessonV3/finish"), shared, [](P p) {
             // Marks s1 with state 1 and one hour to deduct. The id is that of the attendance
             // state created with the lesson, so it has to belong to the lesson named below.
             const QJsonObject signedIn{{QStringLiteral("id"), p.state}, {QStringLiteral("memberId"), QStringLiteral("s1")},
                                        {QStringLiteral("state"), 1}, {QStringLiteral("reduceHour"), 1},
                                        {QStringLiteral("billingType"), 0}};
             return QJsonObject{{QStringLiteral("lessonId"), p.lesson}, {QStringLiteral("lessonMemberList"), QJsonArray{signedIn}}};
         }}},
        {QStringLiteral("attendance"), {QStringLiteral("lessonState/updateV2"), shared, [](P p) {
             return QJsonObject{{QStringLiteral("id"), p.state}, {QStringLiteral("state"), 1}};
         }}},
        {QStringLiteral("student into a lesson"), {QStringLiteral("lessonState/add"), shared, [](P p) {
             return QJsonObject{{QStringLiteral("lessonId"), p.lesson}, {QStringLiteral("reduceHour"), 1},
                                {QStringLiteral("memberIdList"), QJsonArray{QStringLiteral("s2")}}};
         }}},
        {QStringLiteral("student out of a lesson"), {QStringLiteral("lessonState/deleteV2"), shared, [](P p) {
             return QJsonObject{{QStringLiteral("id"), p.state}, {QStringLiteral("state"), false},
                                {QStringLiteral("memberId"), QStringLiteral("s1")}, {QStringLiteral("reduceHour"), 1}};
         }}},
        {QStringLiteral("note"), {QStringLiteral("lesson/note/save"), shared, [](P p) {
             return QJsonObject{{QStringLiteral("lessonId"), p.lesson}, {QStringLiteral("content"), QStringLiteral("音阶")}};
         }}},
        {QStringLiteral("feedback"), {QStringLiteral("lesson/note/feedback"), shared, [](P p) {
             return QJsonObject{{QStringLiteral("lessonId"), p.lesson}, {QStringLiteral("memberId"), QStringLiteral("s1")},
                                {QStringLiteral("rating"), 5}, {QStringLiteral("comment"), QStringLiteral("很好")}};
         }}},
        {QStringLiteral("note media"), {QStringLiteral("lesson/note/media/upload"), upload, [](P p) {
             // The values go out as fields of an upload form, and the media type is text here for
             // that reason.
             return QJsonObject{{QStringLiteral("lessonId"), p.lesson}, {QStringLiteral("section"), QStringLiteral("content")},
                                {QStringLiteral("mediaType"), QStringLiteral("0")}, {QStringLiteral("clientRequestId"), QString()}};
         }}},
        {QStringLiteral("note media deletion"), {QStringLiteral("lesson/note/media/delete"), shared, [](P p) {
             return QJsonObject{{QStringLiteral("lessonId"), p.lesson}, {QStringLiteral("mediaId"), p.media}};
         }}},
        {QStringLiteral("booking confirmed"), {QStringLiteral("lesson/booking/confirm"), shared, [](P p) {
             // value() gives an empty id when there are fewer bookings than expected, where at()
             // would stop the program; the write then fails its first check.
             return QJsonObject{{QStringLiteral("lessonId"), p.bookings.value(0)}};
         }}},
        {QStringLiteral("booking refused"), {QStringLiteral("lesson/booking/reject"), shared, [](P p) {
             return QJsonObject{{QStringLiteral("lessonId"), p.bookings.value(1)}, {QStringLiteral("reason"), QStringLiteral("没空")}};
         }}},
        {QStringLiteral("new schedule"), {QStringLiteral("schedule/create"), shared, [](P) {
             return QJsonObject{{QStringLiteral("name"), QStringLiteral("寒假")}};
         }}},
        {QStringLiteral("schedule renamed"), {QStringLiteral("schedule/update"), shared, [](P p) {
             return QJsonObject{{QStringLiteral("id"), p.schedule}, {QStringLiteral("name"), QStringLiteral("暑期")}};
         }}},
        {QStringLiteral("schedule deleted"), {QStringLiteral("schedule/delete"), shared, [](P p) {
             return QJsonObject{{QStringLiteral("id"), p.schedule}};
         }}},
        {QStringLiteral("rest times"), {QStringLiteral("teacherRestTime/saveAll"), shared, [](P) {
             const QJsonObject noon{{QStringLiteral("startTime"), QStringLiteral("12:00")}, {QStringLiteral("endTime"), QStringLiteral("13:00")}};
             return QJsonObject{{QStringLiteral("items"), QJsonArray{noon}}};
         }}},
        {QStringLiteral("booking setting"), {QStringLiteral("teacherBookingSetting/save"), shared, [](P) {
             return QJsonObject{{QStringLiteral("enabled"), true}, {QStringLiteral("advanceDays"), 7}};
         }}},
        {QStringLiteral("assistant confirmation"), {QStringLiteral("ai/v2/lesson-actions/<action>/confirm"), shared, [](P) {
             // The action is named in the path, so the body needs nothing from the practice. The
             // same holds for the draft below.
             return QJsonObject{{QStringLiteral("version"), 1}};
         }}},
        {QStringLiteral("assistant draft confirmed"), {QStringLiteral("ai/v2/schedule-drafts/<draft>/confirm"), shared, [](P) {
             return QJsonObject{{QStringLiteral("version"), 1}, {QStringLiteral("supportsMultiMember"), true}};
         }}},
        {QStringLiteral("activity saved"), {QStringLiteral("recruit/activity/save"), shared, [](P) {
             return QJsonObject{{QStringLiteral("title"), QStringLiteral("书法体验课")}};
         }}},
        {QStringLiteral("activity published"), {QStringLiteral("recruit/activity/publish"), shared, [](P p) {
             return QJsonObject{{QStringLiteral("activityId"), p.activity}};
         }}},
        {QStringLiteral("activity stopped"), {QStringLiteral("recruit/activity/status"), shared, [](P p) {
             // The activity starts with status 0, so sending 2 is a visible change.
             return QJsonObject{{QStringLiteral("activityId"), p.activity}, {QStringLiteral("status"), 2}};
         }}},
        {QStringLiteral("activity cover"), {QStringLiteral("recruit/activity/cover/upload"), upload, [](P) { return QJsonObject(); }}},
        {QStringLiteral("lead added"), {QStringLiteral("recruit/lead/add"), shared, [](P p) {
             return QJsonObject{{QStringLiteral("activityId"), p.activity}, {QStringLiteral("name"), QStringLiteral("赵同学")}};
         }}},
        {QStringLiteral("lead followed"), {QStringLiteral("recruit/lead/follow/add"), shared, [](P p) {
             return QJsonObject{{QStringLiteral("leadId"), p.lead}, {QStringLiteral("content"), QStringLiteral("约了试听")},
                                {QStringLiteral("status"), 1}};
         }}},
        {QStringLiteral("lead changed"), {QStringLiteral("recruit/lead/update"), shared, [](P p) {
             return QJsonObject{{QStringLiteral("id"), p.lead}, {QStringLiteral("activityId"), p.activity},
                                {QStringLiteral("name"), QStringLiteral("张小同学")}, {QStringLiteral("grade"), QStringLiteral("三年级")}};
         }}},
        {QStringLiteral("lead deleted"), {QStringLiteral("recruit/lead/delete"), shared, [](P p) {
             return QJsonObject{{QStringLiteral("leadId"), p.lead}};
         }}},
        {QStringLiteral("lead converted"), {QStringLiteral("recruit/lead/convert"), shared, [](P p) {
             // Ties the lead to s2, who already exists, so no new student is asked for.
             return QJsonObject{{QStringLiteral("leadId"), p.lead}, {QStringLiteral("memberId"), QStringLiteral("s2")}};
         }}},
        {QStringLiteral("promoter saved"), {QStringLiteral("recruit/promoter/save"), shared, [](P p) {
             return QJsonObject{{QStringLiteral("activityId"), p.activity}, {QStringLiteral("name"), QStringLiteral("李老师")}};
         }}},
        {QStringLiteral("promoter stopped"), {QStringLiteral("recruit/promoter/status"), shared, [](P p) {
             return QJsonObject{{QStringLiteral("promoterId"), p.promoter}, {QStringLiteral("status"), 0}};
         }}},
        {QStringLiteral("promoter code"), {QStringLiteral("recruit/promoter/qrcode"), shared, [](P p) {
             // Fetching the code counts as a write: like the other cases, it has to leave a change
             // in the service's records.
             return QJsonObject{{QStringLiteral("promoterId"), p.promoter}};
         }}},
        {QStringLiteral("teacher media deletion"), {QStringLiteral("recruit/media/delete"), shared, [](P p) {
             return QJsonObject{{QStringLiteral("mediaId"), p.teacherMedia}};
         }}},
        {QStringLiteral("teacher profile"), {QStringLiteral("recruit/profile/save"), shared, [](P) {
             return QJsonObject{{QStringLiteral("name"), QStringLiteral("周老师")}, {QStringLiteral("intro"), QStringLiteral("十年钢琴教学")}};
         }}},
        {QStringLiteral("teacher media"), {QStringLiteral("recruit/media/upload"), upload, [](P) {
             return QJsonObject{{QStringLiteral("mediaType"), QStringLiteral("0")}};
         }}},
        {QStringLiteral("nickname"), {QStringLiteral("user/updateUsername"), shared, [](P) {
             return QJsonObject{{QStringLiteral("username"), QStringLiteral("周老师")}};
         }}},
        {QStringLiteral("avatar"), {QStringLiteral("user/uploadAvatar"), upload, [](P) { return QJsonObject(); }}},
        {QStringLiteral("WeChat unbound"), {QStringLiteral("user/unbindWeChat"), shared, [](P) { return QJsonObject(); }}},
        {QStringLiteral("device removed"), {QStringLiteral("device/remove"), shared, [](P p) {
             return QJsonObject{{QStringLiteral("sessionId"), p.otherSession}};
         }}},
        {QStringLiteral("feedback sent"), {QStringLiteral("feedback/submit"), shared, [](P) {
             // records() keeps just the number of feedback messages, so applying this twice shows
             // as 2 where 1 is expected.
             return QJsonObject{{QStringLiteral("content"), QStringLiteral("很好用")}};
         }}},
    };
}

// The path of a case, with the practice's ids it names.
inline QString writeOncePath(const WriteOnceCase &write, const WriteOncePractice &practice)
{
    // Works on a copy, because QString::replace changes the string in place and the case must keep
    // its placeholders. Paths without a placeholder come back as they were.
    return QString(write.path).replace(QStringLiteral("<action>"), practice.action).replace(QStringLiteral("<draft>"), practice.draft);
}

// The rows of a table over every write path, for the given faults: (fault, what it is called).
// What a row leaves behind: unsettled writes, short limits and the row's services.
inline void writeOnceCleanup()
{
    // A failed check returns from writeOnceCheck midway, possibly with a short limit still set or
    // a write still waiting. Clearing here, and not at the end of the check, keeps such a failure
    // from spreading to the next row.
    UnsettledWrites::instance().resetForTesting();
    RequestClient::instance().setTimeoutsForTesting({});
    // Zero takes the test limit away again, as it does inside writeOnceCheck.
    DirectClient::setTimeoutForTesting(0);
    ServiceLocator::instance().clear();
}

// Adds one row for each pair of write and fault; two faults give two rows per write path.
inline void writeOnceRows(const QList<std::pair<QString, QString>> &faults)
{
    QTest::addColumn<QString>("write");
    QTest::addColumn<QString>("fault");
    // A QHash returns its keys in no fixed order, so they are sorted to give the rows the same
    // order in each run.
    QStringList names = writeOnceCases().keys();
    names.sort();
    for (const QString &name : std::as_const(names))
        for (const auto &[fault, label] : faults)
            QTest::newRow(qPrintable(name + QStringLiteral(", ") + label)) << name << fault;
}

// How long a call waits for the answer held back, from the request's last byte (every client
// counts a test's limit so), so any will do.
constexpr int writeOnceLimitMs = 300;

// The answers something in between gives after forwarding a write the service applied: a
// gateway's or proxy's status, a redirect to a sign-in page, an envelope not naming the write's
// key, a code as text. By name, for the rows of writeOnceRelayedRows.
inline QHash<QString, TestService::Reply> writeOnceRelayedAnswers()
{
    // A well-formed success that names no write key. On its own it must not be believed, since
    // something other than the service could have sent it.
    const QByteArray ok = R"({"code":0,"msg":"ok","data":null})";
    const auto page = [](int status, const QByteArray &body) { return TestService::raw(status, body, "text/html"); };
    TestService::Reply redirect = page(302, {});
    redirect.location = "http://127.0.0.1:1/portal/login";
    // The same success body, but naming a key that the request never carried, so that a client
    // checking merely for the presence of a key is caught.
    TestService::Reply otherKey = TestService::raw(200, ok, "application/json");
    otherKey.writeKey = "\"0b1c5d5e-another-key\"";
    // Here the write's own key is named and the fault lies in the body: the code is the text "0"
    // where the service would send the number 0.
    TestService::Reply codeAsText = TestService::raw(200, R"({"code":"0","msg":"ok","data":null})", "application/json");
    codeAsText.writeKey = TestService::Reply::ownWriteKey;
    // The names become part of the fault, as in "relayed 502", and writeOnceCheck cuts them out
    // again to find the answer.
    return {{QStringLiteral("500"), page(500, "<html><h1>500 Internal Server Error</h1></html>")},
            {QStringLiteral("502"), page(502, "<html><h1>502 Bad Gateway</h1></html>")},
            {QStringLiteral("503"), page(503, "<html><h1>503 Service Unavailable</h1></html>")},
            {QStringLiteral("504"), page(504, "<html><h1>504 Gateway Time-out</h1></html>")},
            {QStringLiteral("408"), page(408, "<html><h1>408 Request Timeout</h1></html>")},
            {QStringLiteral("429"), page(429, "Too Many Requests")},
            {QStringLiteral("422"), page(422, "Unprocessable Entity")},
            {QStringLiteral("302"), redirect},
            {QStringLiteral("500 envelope"), TestService::raw(500, R"({"code":500,"msg":"Internal Server Error"})", "application/json")},
            {QStringLiteral("code 0 naming no key"), TestService::raw(200, ok, "application/json")},
            {QStringLiteral("code 0 naming another key"), otherKey},
            {QStringLiteral("code as text"), codeAsText}};
}

// One write with its answer lost as fault says; the service then holds what one clean write
// leaves ("separate": what two do). "relayed <answer>": the service applied it and something
// in between answered as writeOnceRelayedAnswers says; the tutor then saves again.
inline void writeOnceCheck(const QString &write, const QString &fault)
{
    // A copy, since its path is filled in below. The name must be one from writeOnceCases: an
    // unknown one gives an empty case whose body cannot be called. The Qt Test macros below return
    // from this function on failure, so nothing may be placed after the call that relies on it
    // having succeeded.
    WriteOnceCase call = writeOnceCases().value(write);
    const bool twice = fault == u"separate";

    // What one clean write leaves, or two for a separate action.
    QJsonObject expected;
    {
        // The clean run has a block of its own, so that its service and storage are gone before
        // the second practice starts.
        WriteOncePractice practice;
        QVERIFY(practice.start());
        // Filled in once and used for the second practice too. This relies on both practices
        // giving the action and the draft the same ids.
        call.path = writeOncePath(call, practice);
        const QJsonObject before = practice.records();
        QCOMPARE(writeOnceSend(call, call.body(practice)), WriteOnceEnd::applied);
        expected = practice.records();
        // Without this check a write that changes nothing would pass each row, whether it was
        // applied once, twice or not at all.
        QVERIFY2(expected != before, "the write changes nothing");
        // The outcome is deliberately not checked: deleting the same payment again, for instance,
        // may be refused. Whatever two clean sends leave behind is what the "separate" row
        // expects.
        if (twice)
            writeOnceSend(call, call.body(practice));
        expected = practice.records();
        // Drops the services registered for the clean practice before that practice is destroyed
        // and the next one registers its own.
        ServiceLocator::instance().clear();
    }

    WriteOncePractice practice;
    QVERIFY(practice.start());
    UnsettledWrites &unsettled = UnsettledWrites::instance();
    // Only the rows about the app's own asking see it.
    unsettled.setPauseForTesting(fault == u"retried" || fault.startsWith(u"relayed ") ? 600000 : 20);
    // Built once and sent for each try, so that a retry has exactly the content of the first send.
    const QJsonObject body = call.body(practice);
    TestService::Reply how;
    if (fault.startsWith(u"relayed ")) {
        // Shared by both sends below, which makes the second one a retry of the same form.
        WriteAction action;
        // "relayed " is eight characters long, so "relayed 502" leaves "502" as the name to look
        // up.
        practice.service.relay(call.path, writeOnceRelayedAnswers().value(fault.mid(8)));
        // Must be lost for each of these answers, including statuses such as 422 that look like a
        // refusal: the service has already applied the write.
        QCOMPARE(writeOnceSend(call, body, 15000, &action), WriteOnceEnd::lost);
        // The write stays on record until its outcome is known, and the retry below is what clears
        // it.
        QCOMPARE(unsettled.writes().size(), 1);
        QCOMPARE(writeOnceSend(call, body, 15000, &action), WriteOnceEnd::applied);
        QVERIFY(unsettled.isEmpty());
        // Collects the keys of both sends. One distinct key lets the service recognise the retry;
        // two would mean that it was offered as a new write.
        const QStringList keys = practice.service.keysSentTo(call.path);
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), 1);
    } else if (fault == u"closed") {
        // The connection is closed after the write was applied, without any answer.
        how.delivery = TestService::Reply::Delivery::closeUnanswered;
        practice.service.answerLate(call.path, how);
        // A single call ends as applied because the repeat happens beneath it; the count of 2 on
        // the next line proves that a second request was really sent.
        QCOMPARE(writeOnceSend(call, body), WriteOnceEnd::applied);
        QCOMPARE(practice.service.countOf(call.path), 2);
        QVERIFY(unsettled.isEmpty());
    } else {
        // Used for the first send and by "retried" for the second. "separate" leaves it out on
        // purpose, so that its later write gets a key of its own.
        WriteAction action;
        // Applied, its answer held past the limit however slow the machine: the call gives up.
        how.hold = true;
        practice.service.answerLate(call.path, how);
        {
            // The limit has to be shortened for whichever client the case uses: this covers the
            // shared client, the next line the direct one, and the receiveMs argument an upload.
            // Setting all three spares a distinction by case.
            const ShortAnswerLimit limit(practice.service, call.path, writeOnceLimitMs);
            DirectClient::setTimeoutForTesting(writeOnceLimitMs, call.path);
            QCOMPARE(writeOnceSend(call, body, writeOnceLimitMs, &action), WriteOnceEnd::lost);
            // Put back before the write is tried again, since the second answer must not be cut
            // off after 300 ms as well.
            DirectClient::setTimeoutForTesting(0);
        }
        QCOMPARE(unsettled.writes().size(), 1);
        if (fault == u"retried") {
            // The tutor's own retry. The app's asking is paused for ten minutes in this row, so it
            // cannot settle the write first and hide a retry that does not work.
            QCOMPARE(writeOnceSend(call, body, 15000, &action), WriteOnceEnd::applied);
            QVERIFY(unsettled.isEmpty());
        } else {
            if (fault == u"restarted") {
                // A new start: nothing in memory, the stored write taken up for the account.
                unsettled.resetForTesting();
                QVERIFY(unsettled.isEmpty());
                // Set again after the reset, and longer than the 20 ms used before, to leave time
                // for the check below to see the write before the app settles it.
                unsettled.setPauseForTesting(100);
                unsettled.resume();
                // Memory was just shown to be empty, so this write can only have come from
                // storage, where it was kept for the signed-in account.
                QCOMPARE(unsettled.writes().size(), 1);
            }
            // Keeps the event loop running while the app asks again by itself. The wait ends as
            // soon as the write is settled; the 60 seconds are an upper bound for slow machines.
            QTRY_VERIFY_WITH_TIMEOUT(unsettled.isEmpty(), 60000);
            // Sent after the settlement and without the action, so it counts as a new write even
            // though its content is the same.
            if (twice)
                writeOnceSend(call, body);
        }
        const QStringList keys = practice.service.keysSentTo(call.path);
        // Asking again after a lost answer must reuse the first key, so one distinct key is
        // expected; the separate action adds a second.
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), twice ? 2 : 1);
    }
    // Compared part by part so that a failure names the part that differs and prints the actual
    // value followed by the expected one. records() returns the same set of keys each time, so
    // going through the expected ones misses nothing.
    const QJsonObject after = practice.records();
    for (auto it = expected.begin(); it != expected.end(); ++it)
        QVERIFY2(after.value(it.key()) == it.value(),
                 qPrintable(it.key() + QStringLiteral(": ")
                            + QString::fromUtf8(QJsonDocument(QJsonArray{after.value(it.key()), it.value()})
                                                    .toJson(QJsonDocument::Compact))));
}
} // namespace WriteOnceTable

