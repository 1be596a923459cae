#pragma once

#include "record_changes.h"
#include "signed_in_fake.h"
#include "test_service.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>

class FakeDeviceApi;

// The students' hours and subscriptions on the test service. Every path answers 10020/4203
// first for a token the device side refuses.
// - "member/getLessonStatBatch" {memberIds} answers {memberId: {total, process}} for the
//   known students among them (unknown ids are left out).
// - "member/getLessonStat" {memberId} answers {total, process}; an unknown student 404.
// - "memberSubscription/active" (query memberId, lessonStartTime in ms) answers the plan of
//   the lesson's day (today without a lesson start), or null when the student has none.
//   The plan that covers the day wins; else the one that starts next, else the last ended.
//   usedCount counts the uses in the limit's period around the day (the day, its Monday to
//   Sunday week, its month; the whole plan without a limit).
// - "paymentRecord/getPaymentRecord" (query page from 1, limit, memberId; all students without
//   one) answers that page of the student's records, newest first; past the end, [].
// - "paymentRecord/submit" {lessonHour, price as text, memberId, remark} adds a record, moves
//   the student's total by its hours and answers the new id; an unknown student 404, a price
//   that is no amount 400.
// - "paymentRecord/deleteById" {id} takes the record away and its hours off the total
//   (true; false for an unknown id); "paymentRecord/updatePrice" {id, price} (true or false).
// - "member/getMembersV2" answers every student as the list reads it (colour as decimal text,
//   index letter, tag ids); "member/tag/list" the tag library in order; "member/tag/add"
//   {label, colorKey} appends a tag and answers it; "member/tag/update" {id, label, colorKey,
//   sortOrder}; "member/tag/delete" {id} also takes the tag off every student. An unknown id
//   answers code 1 "标签不存在", a blank label code 1 "标签名称不能为空".
// - "member/addMemberV2" (a student's map) stores a new student with the next id "s<n>" and
//   answers it; "member/updateMember" replaces name, colour, mobile, address, index letter
//   and tags of a known one (code 1 "学员不存在" otherwise); a blank name answers code 1
//   "学员姓名不能为空". Hours are never taken from an update. "member/getDetail" {memberId}
//   answers {total, process, bound} from the detailed records; "member/deleteMemberById"
//   {memberId} takes the student and its plans away (code 1 "学员不存在" for an unknown one);
//   his records on lessons stay, marked (setStudentDeletedHook).
// - Hour reconciliation (fake_member_binding.cpp): a student's list summary may disagree with
//   its detailed records (summaryTotal/summaryProcess). "member/previewLessonHourReconciliation"
//   {} names every student as checked and those that disagree as mismatches;
//   "member/reconcileLessonHours" {memberId} or {memberIds} corrects the named known ones
//   (code 1 "缺少学员" without either).
// - Binding: "invite/generate" (query memberId) answers a fresh 8-character code, or a URL
//   carrying it in "code" after setInviteCodeAsUrl(true), and voids the student's previous one;
//   "invite/generateUrlLink" a link on the configured WeChat hosts; "member/unbindWechat"
//   {memberId} clears the student's binding. An unknown student answers code 1 "学员不存在".
// - "memberSubscription/list" (query memberId) answers the student's plans in the order added;
//   "memberSubscription/add" {memberId, periodType, startDate, endDate, limitType, limitCount,
//   remark, price?} stores a plan and answers it, "memberSubscription/update" (the same and id)
//   replaces one and answers null; an end before the start answers code 1.
//   "memberSubscription/pause" {subscriptionId (an integer), startDate, endDate, remark} moves
//   the end later by the paused days and answers true; "memberSubscription/resume"
//   {subscriptionId} ends the pause today and takes the days not paused back off the end.
// The lesson fakes move hours and uses through deduct/refund and recordUse/undoUse; the
// figures they read are those of this side, never the client's.
class FakeMemberApi : private SignedInFake {
public:
    struct Student {
        QString id;
        QString name;
        QRgb color = 0xFF01A1EF;
        double total = 0; // bought
        double process = 0; // consumed
        QStringList tags; // tag ids
        QString mobile;
        QString tagIndex; // from the name when empty
        QString address;
        // What the list carries when it disagrees with the detailed records (total, process).
        std::optional<double> summaryTotal;
        std::optional<double> summaryProcess;
        bool bound = false; // WeChat
    };
    struct Tag {
        QString id;
        QString label;
        QString colorKey = QStringLiteral("blue");
        int sortOrder = 0;
    };
    struct Subscription {
        qint64 id = 0; // given by addSubscription
        QString memberId;
        int status = 1; // 0 switched off
        int periodType = 1; // 1 month, 2 quarter, 3 half year, 4 year, 9 custom
        QDate startDate;
        QDate endDate;
        double price = 0;
        int limitType = 0; // 0 none, 1 per day, 2 per week, 3 per month
        int limitCount = 0;
        // The lesson days it paid for, one entry per lesson.
        QList<QDate> uses;
        // Paused whatever the day, or within a pause from pauseStart to the day before resumeDate.
        bool paused = false;
        QDate resumeDate;
        QDate pauseStart;
        QString remark;
        bool pausedOn(const QDate &day) const
        {
            return paused || (pauseStart.isValid() && pauseStart <= day && day < resumeDate);
        }
    };

    struct Payment {
        qint64 id = 0; // given by addPayment and submit
        QString memberId;
        QString createDate; // "yyyy-MM-dd HH:mm:ss"
        std::optional<double> lessonHour; // negative for a refund
        std::optional<double> price;
        QString remark;
    };

    FakeMemberApi(TestService &service, const FakeDeviceApi &devices);

    // Adds or replaces a student (by id).
    void addStudent(const Student &student);
    Student *student(const QString &id);
    const Student *student(const QString &id) const
    {
        const auto found = m_students.constFind(id);
        return found == m_students.cend() ? nullptr : &*found;
    }
    QList<Student> students() const { return m_students.values(); }
    // A student as "member/getMembersV2" answers it.
    static QJsonObject memberJson(const Student &student);
    QJsonArray membersJson() const;

    // Gives the new tag's id (its sortOrder follows the last one).
    QString addTag(Tag tag);
    QList<Tag> tags() const { return m_tags; }

    // Gives the new plan's id.
    qint64 addSubscription(Subscription subscription);
    Subscription *subscription(qint64 id);
    QList<Subscription> subscriptions() const { return m_subscriptions; }

    // Adds a record as the newest, without touching the student's figures; gives its id.
    qint64 addPayment(Payment payment);
    Payment *payment(qint64 id);
    // A student's records, newest first.
    QList<Payment> paymentsOf(const QString &memberId) const;
    // Every student's, newest first.
    QList<Payment> payments() const { return m_payments; }

    // The day "today" of the active-plan path, when the request names no lesson start.
    void setToday(const QDate &today) { m_today = today; }
    QDate today() const { return m_today.isValid() ? m_today : QDate::currentDate(); }

    // For the lesson fakes. Unknown students and plans are ignored (false).
    bool deduct(const QString &memberId, double hours);
    bool refund(const QString &memberId, double hours);
    bool recordUse(qint64 subscriptionId, const QDate &lessonDay);
    // Takes back one use of that day.
    bool undoUse(qint64 subscriptionId, const QDate &lessonDay);
    // A state record with the student's current total and process, as replies carry them;
    // without either for a student not served, whatever the stored state holds.
    QJsonObject withFigures(QJsonObject state) const;
    // Told of each student "member/deleteMemberById" takes away, after he is gone.
    void setStudentDeletedHook(std::function<void(const QString &memberId)> hook) { m_studentDeleted = std::move(hook); }

    // The "memberSubscription/active" reply data of a student on a day (null without plan).
    QJsonValue activeOn(const QString &memberId, const QDate &day) const;

    // Invitation codes come as a URL with a "code" parameter rather than bare.
    void setInviteCodeAsUrl(bool asUrl) { m_inviteCodeAsUrl = asUrl; }
    // The student's current invitation code, if one was made.
    QString inviteCodeOf(const QString &memberId) const { return m_inviteCodes.value(memberId); }
    // Whether the student's list summary disagrees with its detailed records.
    static bool hasSummaryMismatch(const Student &student);

    // The students and plans as one JSON object, and back (restore replaces them all).
    // Without records, the students, plans and payments are left out, for a store that reads
    // them one by one (record).
    QJsonObject state(bool withRecords = true) const;
    void restore(const QJsonObject &state);
    // Where a request notes the records it changed: "students", "subscriptions" and "payments"
    // by id. A renewal and a student's add, update or delete track their changes (a delete
    // also through the hook, which must note what it changes).
    void setChanges(RecordChanges *changes) { m_changes = changes; }
    // A record of state() as it stands: none when it is not there.
    std::optional<RecordChanges::Record> record(const QString &key, const QString &id) const;

private:
    void touch(const QString &key, const QString &id)
    {
        if (m_changes)
            m_changes->touch(key, id);
    }
    static QJsonObject studentState(const Student &student);
    static QJsonObject planState(const Subscription &plan);
    Reply statBatch(const Request &request) const;
    Reply stat(const Request &request) const;
    Reply active(const Request &request) const;
    Reply paymentPage(const Request &request) const;
    Reply submitPayment(const Request &request);
    Reply deletePayment(const Request &request);
    Reply updatePrice(const Request &request);
    Reply addTagReply(const Request &request);
    Reply updateTagReply(const Request &request);
    Reply deleteTagReply(const Request &request);
    Reply addMemberReply(const Request &request);
    Reply updateMemberReply(const Request &request);
    Reply detailReply(const Request &request);
    Reply deleteMemberReply(const Request &request);
    void installBinding();
    Reply previewReply(const Request &request) const;
    Reply reconcileReply(const Request &request);
    Reply inviteCodeReply(const Request &request);
    Reply inviteLinkReply(const Request &request);
    Reply unbindReply(const Request &request);
    static QJsonObject reconciliationItem(const Student &student);
    static Reply reconciliationReply(const QJsonArray &checked, const QJsonArray &mismatches, int corrected);
    // Kept to hundredths, as a server storing decimals would.
    static double hundredths(double value);
    Reply listPlansReply(const Request &request) const;
    Reply savePlanReply(const Request &request, bool update);
    Reply pausePlanReply(const Request &request);
    Reply resumePlanReply(const Request &request);
    static QJsonObject planJson(const Subscription &plan);
    static QJsonObject tagJson(const Tag &tag);
    QJsonArray tagsJson() const;
    static QJsonObject paymentJson(const Payment &payment, const QString &name);
    static QJsonObject figures(const Student &student);
    static int usesAround(const Subscription &plan, const QDate &day);

    QMap<QString, Student> m_students;
    QList<Subscription> m_subscriptions;
    qint64 m_nextSubscriptionId = 101;
    QList<Payment> m_payments; // newest first
    qint64 m_nextPaymentId = 1001;
    QList<Tag> m_tags;
    int m_nextTagId = 1;
    int m_nextStudentId = 1;
    QDate m_today;
    bool m_inviteCodeAsUrl = false;
    QMap<QString, QString> m_inviteCodes;
    int m_nextInvite = 1;
    std::function<void(const QString &)> m_studentDeleted;
    RecordChanges *m_changes = nullptr;
};
