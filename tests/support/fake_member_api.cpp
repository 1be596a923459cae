/*
 * Answers requests about students, tags, payments and plans from lists held in memory. The
 * constructor ties the request paths to handlers, which read the body or query, refuse unfit
 * values, change the lists and wrap the answer as an envelope or a failure. Changes to students,
 * plans and payments are reported through touch(), and record() gives one such record with its
 * neighbours, while state() and restore() carry the whole. The lesson side moves hours and plan
 * uses through deduct(), refund(), recordUse() and undoUse(), and hears of a deleted student
 * through a hook.
 */
#include "fake_member_api.h"

#include "body_kinds.h"
#include "fake_device_api.h"

#include "core/bean/member/pinyin_initial.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>

namespace {
// An invalid date gives empty text, which reads back as an invalid date. That is how unset pause
// dates pass through planState() and restore().
QString dayText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

// Both ends count: a plan from 1 to 31 March still covers 31 March.
bool covers(const FakeMemberApi::Subscription &plan, const QDate &day)
{
    return plan.startDate <= day && day <= plan.endDate;
}

// The payment or plan of that id, or none.
template <class Record>
Record *fakeMemberById(QList<Record> &records, qint64 id)
{
    // The pointer leads into the list itself, so edits through it are kept, but adding or removing
    // a record may leave it dangling.
    for (Record &record : records)
        if (record.id == id)
            return &record;
    return nullptr;
}

// An unset number becomes null and not 0, so that "not given" and "zero" stay apart.
QJsonValue fakeMemberOptional(const std::optional<double> &value)
{
    return value ? QJsonValue(*value) : QJsonValue();
}

// The way back from fakeMemberOptional(): whatever is no number reads as unset.
std::optional<double> fakeMemberReadOptional(const QJsonValue &value)
{
    return value.isDouble() ? std::optional<double>(value.toDouble()) : std::nullopt;
}
} // namespace

// The handlers capture this object and read its lists when a request comes in, so students, tags
// and plans added after construction are served too.
FakeMemberApi::FakeMemberApi(TestService &service, const FakeDeviceApi &devices)
    : SignedInFake(service, devices)
{
    const QString post = QStringLiteral("POST");
    install(QStringLiteral("member/getLessonStatBatch"), post,
            [this](const Request &r) { return statBatch(r); });
    install(QStringLiteral("member/getLessonStat"), post, [this](const Request &r) { return stat(r); });
    install(QStringLiteral("memberSubscription/active"), QStringLiteral("GET"),
            [this](const Request &r) { return active(r); });
    install(QStringLiteral("paymentRecord/getPaymentRecord"), QStringLiteral("GET"),
            [this](const Request &r) { return paymentPage(r); });
    install(QStringLiteral("paymentRecord/submit"), post, [this](const Request &r) { return submitPayment(r); });
    install(QStringLiteral("paymentRecord/deleteById"), post, [this](const Request &r) { return deletePayment(r); });
    install(QStringLiteral("paymentRecord/updatePrice"), post, [this](const Request &r) { return updatePrice(r); });
    install(QStringLiteral("member/getMembersV2"), post,
            [this](const Request &) { return TestService::envelope(membersJson()); });
    install(QStringLiteral("member/tag/list"), post,
            [this](const Request &) { return TestService::envelope(tagsJson()); });
    install(QStringLiteral("member/tag/add"), post, [this](const Request &r) { return addTagReply(r); });
    install(QStringLiteral("member/tag/update"), post, [this](const Request &r) { return updateTagReply(r); });
    install(QStringLiteral("member/tag/delete"), post, [this](const Request &r) { return deleteTagReply(r); });
    install(QStringLiteral("member/addMemberV2"), post, [this](const Request &r) { return addMemberReply(r); });
    install(QStringLiteral("member/updateMember"), post, [this](const Request &r) { return updateMemberReply(r); });
    install(QStringLiteral("member/getDetail"), post, [this](const Request &r) { return detailReply(r); });
    install(QStringLiteral("member/deleteMemberById"), post, [this](const Request &r) { return deleteMemberReply(r); });
    installBinding();
    install(QStringLiteral("memberSubscription/list"), QStringLiteral("GET"),
            [this](const Request &r) { return listPlansReply(r); });
    // Adding and updating share one handler, since they check the same fields; the flag says which
    // of the two it is.
    install(QStringLiteral("memberSubscription/add"), post, [this](const Request &r) { return savePlanReply(r, false); });
    install(QStringLiteral("memberSubscription/update"), post,
            [this](const Request &r) { return savePlanReply(r, true); });
    install(QStringLiteral("memberSubscription/pause"), post, [this](const Request &r) { return pausePlanReply(r); });
    install(QStringLiteral("memberSubscription/resume"), post, [this](const Request &r) { return resumePlanReply(r); });
}

// The student as the member list shows him. summaryTotal and summaryProcess, when set, replace the
// real figures here but not in figures(), so a test can make the list and the details disagree.
// Empty mobile and address go out as null, and an empty tagIndex is derived from the name. The
// colour is decimal text: 0xFF01A1EF becomes "4278297071".
QJsonObject FakeMemberApi::memberJson(const Student &student)
{
    return {{QStringLiteral("id"), student.id},
            {QStringLiteral("name"), student.name},
            {QStringLiteral("color"), QString::number(student.color)},
            {QStringLiteral("total"), student.summaryTotal.value_or(student.total)},
            {QStringLiteral("process"), student.summaryProcess.value_or(student.process)},
            {QStringLiteral("mobile"), student.mobile.isEmpty() ? QJsonValue() : QJsonValue(student.mobile)},
            {QStringLiteral("address"), student.address.isEmpty() ? QJsonValue() : QJsonValue(student.address)},
            {QStringLiteral("tagIndex"),
             student.tagIndex.isEmpty() ? PinyinInitial::of(student.name) : student.tagIndex},
            {QStringLiteral("status"), 1},
            {QStringLiteral("tags"), QJsonArray::fromStringList(student.tags)}};
}

// The students come in the order of their ids as text, so "10" stands before "9".
QJsonArray FakeMemberApi::membersJson() const
{
    QJsonArray members;
    for (const Student &student : m_students)
        members.append(memberJson(student));
    return members;
}

QJsonObject FakeMemberApi::tagJson(const Tag &tag)
{
    return {{QStringLiteral("id"), tag.id},
            {QStringLiteral("label"), tag.label},
            {QStringLiteral("colorKey"), tag.colorKey},
            {QStringLiteral("sortOrder"), tag.sortOrder}};
}

QJsonArray FakeMemberApi::tagsJson() const
{
    QJsonArray tags;
    for (const Tag &tag : m_tags)
        tags.append(tagJson(tag));
    return tags;
}

// Keeps sums of hours from gathering binary remainders: 0.1 + 0.2 gives 0.30000000000000004, which
// times 100 rounds to 30 and comes back as 0.3. Halves round away from zero.
double FakeMemberApi::hundredths(double value)
{
    return std::round(value * 100) / 100;
}

// An id or sort order set by the caller is overwritten. The order follows the last tag in the
// list, not the highest: after a last tag with 5 comes 6, and the first tag gets 1.
QString FakeMemberApi::addTag(Tag tag)
{
    tag.id = QStringLiteral("t%1").arg(m_nextTagId++);
    tag.sortOrder = m_tags.isEmpty() ? 1 : m_tags.constLast().sortOrder + 1;
    m_tags.append(tag);
    return tag.id;
}

TestService::Reply FakeMemberApi::addTagReply(const Request &request)
{
    const QJsonObject body = request.json().toObject();
    if (auto wrong = BodyKinds::refused(body, {{u"label", BodyKinds::text}, {u"colorKey", BodyKinds::text}}))
        return *wrong;
    // Trimmed before the test, so a label of spaces counts as empty.
    const QString label = body.value(u"label").toString().trimmed();
    if (label.isEmpty())
        return TestService::failure(1, QStringLiteral("标签名称不能为空"));
    Tag tag;
    tag.label = label;
    tag.colorKey = body.value(u"colorKey").toString(QStringLiteral("blue"));
    // addTag() numbers its own copy, so the reply must be read from the list; the local tag still
    // has no id.
    addTag(tag);
    return TestService::envelope(tagJson(m_tags.constLast()));
}

// The label is required, and an absent colorKey falls back to "blue", while an absent sortOrder
// keeps its value. A new sortOrder does not move the tag within m_tags.
TestService::Reply FakeMemberApi::updateTagReply(const Request &request)
{
    const QJsonObject body = request.json().toObject();
    if (auto wrong = BodyKinds::refused(
            body, {{u"label", BodyKinds::text}, {u"colorKey", BodyKinds::text}, {u"sortOrder", BodyKinds::integer}}))
        return *wrong;
    for (Tag &tag : m_tags) {
        if (tag.id != body.value(u"id").toString())
            continue;
        const QString label = body.value(u"label").toString().trimmed();
        if (label.isEmpty())
            return TestService::failure(1, QStringLiteral("标签名称不能为空"));
        tag.label = label;
        tag.colorKey = body.value(u"colorKey").toString(QStringLiteral("blue"));
        tag.sortOrder = body.value(u"sortOrder").toInt(tag.sortOrder);
        return TestService::envelope(QJsonValue::Null);
    }
    return TestService::failure(1, QStringLiteral("标签不存在"));
}

TestService::Reply FakeMemberApi::deleteTagReply(const Request &request)
{
    const QString id = request.json().toObject().value(u"id").toString();
    const auto removed = m_tags.removeIf([&id](const Tag &tag) { return tag.id == id; });
    if (removed == 0)
        return TestService::failure(1, QStringLiteral("标签不存在"));
    // Students hold tags by id, so the id has to go from each of them, or they would name a tag
    // that is no longer listed.
    for (Student &student : m_students)
        student.tags.removeAll(id);
    return TestService::envelope(QJsonValue::Null);
}

namespace {
// The field of a student's body holding a value of another kind than the app sends: empty when none.
QString fakeMemberWrongField(const QJsonObject &body)
{
    using Kind = BodyKinds::Kind;
    // The total is checked for updates as well, though only addMemberReply() takes it over.
    return BodyKinds::wrongField(body, {{u"name", Kind::text}, {u"color", Kind::integer}, {u"mobile", Kind::text},
                                        {u"address", Kind::text}, {u"tagIndex", Kind::text},
                                        {u"tags", Kind::list, Kind::text}, {u"total", Kind::number}});
}

// The parts of a student the add and update paths take from a request.
void fakeMemberApplyBody(FakeMemberApi::Student &student, const QJsonObject &body)
{
    // Replaces rather than merges: an absent field empties the old text, an absent colour gives
    // the default, and the old tags are dropped. Total and process are not set here, so an update
    // cannot change a student's hours.
    student.name = body.value(u"name").toString().trimmed();
    student.color = QRgb(body.value(u"color").toInteger(0xFF01A1EF));
    student.mobile = body.value(u"mobile").toString();
    student.address = body.value(u"address").toString();
    student.tagIndex = body.value(u"tagIndex").toString();
    student.tags.clear();
    for (const QJsonValue &tag : body.value(u"tags").toArray())
        student.tags.append(tag.toString());
}
} // namespace

// Wrong kinds and an empty name are refused before an id is drawn, so a refused request uses up no
// number.
TestService::Reply FakeMemberApi::addMemberReply(const Request &request)
{
    const QJsonObject body = request.json().toObject();
    // What it changes: the new student and the next student's id.
    if (m_changes)
        m_changes->track();
    if (auto wrong = BodyKinds::refused(fakeMemberWrongField(body)))
        return *wrong;
    if (body.value(u"name").toString().trimmed().isEmpty())
        return TestService::failure(1, QStringLiteral("学员姓名不能为空"));
    // Ids already taken are skipped, since a test may have added students under ids of its own.
    // With the counter at 1 and students "1" and "2" present, the new one becomes "3" and the
    // counter stands at 4.
    Student student;
    // A number, as the service's ids are (the plans and the income read a student's id as one).
    do
        student.id = QString::number(m_nextStudentId++);
    while (m_students.contains(student.id));
    fakeMemberApplyBody(student, body);
    // The starting hours are taken only when a student is added; an absent total gives 0.
    student.total = body.value(u"total").toDouble();
    addStudent(student);
    return TestService::envelope(memberJson(student));
}

// The student is looked up first, so an unknown id is reported before any fault in the body. The
// edit is made in place through the pointer into m_students.
TestService::Reply FakeMemberApi::updateMemberReply(const Request &request)
{
    const QJsonObject body = request.json().toObject();
    // What it changes: the student alone.
    if (m_changes)
        m_changes->track();
    // The local variable hides the method of the same name, hence the explicit this.
    Student *student = this->student(body.value(u"id").toString());
    if (!student)
        return TestService::failure(1, QStringLiteral("学员不存在"));
    if (auto wrong = BodyKinds::refused(fakeMemberWrongField(body)))
        return *wrong;
    if (body.value(u"name").toString().trimmed().isEmpty())
        return TestService::failure(1, QStringLiteral("学员姓名不能为空"));
    touch(QStringLiteral("students"), student->id);
    fakeMemberApplyBody(*student, body);
    return TestService::envelope(QJsonValue::Null);
}

// The real total and process with the bound flag. The summary figures of the member list play no
// part here.
TestService::Reply FakeMemberApi::detailReply(const Request &request)
{
    const Student *student = this->student(request.json().toObject().value(u"memberId").toString());
    if (!student)
        return TestService::failure(1, QStringLiteral("学员不存在"));
    QJsonObject detail = figures(*student);
    detail.insert(QStringLiteral("bound"), student->bound);
    return TestService::envelope(detail);
}

// Removes the student and his plans. His payments stay, and paymentPage() then lists them with an
// empty name.
TestService::Reply FakeMemberApi::deleteMemberReply(const Request &request)
{
    const QString id = request.json().toObject().value(u"memberId").toString();
    // What it changes: the student, his plans, and his states on lessons (marked by the hook).
    if (m_changes)
        m_changes->track();
    if (!m_students.remove(id))
        return TestService::failure(1, QStringLiteral("学员不存在"));
    touch(QStringLiteral("students"), id);
    // The plans have to be reported before they are removed, as their ids are no longer in the
    // list afterwards.
    for (const Subscription &plan : std::as_const(m_subscriptions))
        if (plan.memberId == id)
            touch(QStringLiteral("subscriptions"), QString::number(plan.id));
    m_subscriptions.removeIf([&id](const Subscription &plan) { return plan.memberId == id; });
    // Called after the student and plans are gone, so a listener that asks for him finds nobody.
    // Without a hook the step is skipped.
    if (m_studentDeleted)
        m_studentDeleted(id);
    return TestService::envelope(true);
}

// The plan as the client sees it. The uses and the pause dates are not part of it; planState()
// stores those.
QJsonObject FakeMemberApi::planJson(const Subscription &plan)
{
    // A plan names its student by number; a test's own text id stays as it is.
    bool numeric = false;
    // A student "12" goes out as the number 12, while "anna" stays text.
    const qint64 memberNumber = plan.memberId.toLongLong(&numeric);
    return {{QStringLiteral("id"), plan.id},
            {QStringLiteral("memberId"), numeric ? QJsonValue(memberNumber) : QJsonValue(plan.memberId)},
            {QStringLiteral("status"), plan.status},
            {QStringLiteral("periodType"), plan.periodType},
            {QStringLiteral("startDate"), dayText(plan.startDate)},
            {QStringLiteral("endDate"), dayText(plan.endDate)},
            {QStringLiteral("price"), plan.price},
            {QStringLiteral("limitType"), plan.limitType},
            {QStringLiteral("limitCount"), plan.limitCount},
            {QStringLiteral("remark"), plan.remark.isEmpty() ? QJsonValue() : QJsonValue(plan.remark)}};
}

// A student without plans, or one not known at all, gets an empty list and no failure.
TestService::Reply FakeMemberApi::listPlansReply(const Request &request) const
{
    const QString memberId = request.query.queryItemValue(QStringLiteral("memberId"));
    QJsonArray plans;
    for (const Subscription &plan : m_subscriptions)
        if (plan.memberId == memberId)
            plans.append(planJson(plan));
    return TestService::envelope(plans);
}

namespace {
// Absent or malformed text gives an invalid date, so callers test isValid() before they calculate
// with it.
QDate fakeMemberDay(const QJsonValue &text)
{
    return QDate::fromString(text.toString(), QStringLiteral("yyyy-MM-dd"));
}

// Plan ids are integers on the wire; text or a fraction is refused.
std::optional<qint64> fakeMemberPlanId(const QJsonValue &value)
{
    // toInteger() gives 0 for a number that is not whole. So 101.5 is compared with 0 and refused,
    // while 101 equals itself and passes.
    if (!value.isDouble() || value.toDouble() != double(value.toInteger()))
        return std::nullopt;
    return value.toInteger();
}
} // namespace

// Adds a plan or changes a known one. An added plan is answered in full, with its new id; an
// update is answered with null.
TestService::Reply FakeMemberApi::savePlanReply(const Request &request, bool update)
{
    const QJsonObject body = request.json().toObject();
    using Kind = BodyKinds::Kind;
    if (auto wrong = BodyKinds::refused(body, {{u"periodType", Kind::integer}, {u"startDate", Kind::text},
                                               {u"endDate", Kind::text}, {u"limitType", Kind::integer},
                                               {u"limitCount", Kind::integer}, {u"price", Kind::number},
                                               {u"remark", Kind::text}}))
        return *wrong;
    // The fields are gathered in a copy, so a request refused halfway leaves the stored plan as it
    // was.
    Subscription plan;
    if (update) {
        const std::optional<qint64> id = fakeMemberPlanId(body.value(u"id"));
        const Subscription *known = id ? subscription(*id) : nullptr;
        if (!known)
            return TestService::failure(1, QStringLiteral("订阅不存在"));
        // Starting from the stored plan keeps what the body does not set here: its id, its uses
        // and its pause.
        plan = *known;
    }
    plan.memberId = body.value(u"memberId").toString();
    // The student is read from the body for updates too, so a plan can move to another student,
    // provided he exists.
    if (!m_students.contains(plan.memberId))
        return TestService::failure(1, QStringLiteral("学员不存在"));
    plan.periodType = body.value(u"periodType").toInt();
    plan.startDate = fakeMemberDay(body.value(u"startDate"));
    plan.endDate = fakeMemberDay(body.value(u"endDate"));
    // An unreadable date is refused with the same message as a reversed pair. Equal dates pass and
    // make a plan of one day.
    if (!plan.startDate.isValid() || !plan.endDate.isValid() || plan.endDate < plan.startDate)
        return TestService::failure(1, QStringLiteral("结束日期不能早于开始日期"));
    plan.limitType = body.value(u"limitType").toInt();
    plan.limitCount = body.value(u"limitCount").toInt();
    // An update without a price keeps the old one, and a new plan without one costs 0. An absent
    // remark, in contrast, empties the old one.
    plan.price = body.value(u"price").toDouble(update ? plan.price : 0);
    plan.remark = body.value(u"remark").toString();
    // Saving switches the plan on, even one that had status 0 before.
    plan.status = 1;
    // What it changes: the plan (a new one and the next plan's id).
    if (m_changes)
        m_changes->track();
    if (!update) {
        // addSubscription() numbers its own copy, so the plan for the reply is fetched from the
        // list by the id returned.
        const qint64 id = addSubscription(plan);
        return TestService::envelope(planJson(*subscription(id)));
    }
    touch(QStringLiteral("subscriptions"), QString::number(plan.id));
    *subscription(plan.id) = plan;
    return TestService::envelope(QJsonValue::Null);
}

// Sets a pause with a first and a last day, both paused, and makes the plan longer by as many
// days. Nothing is marked or changed until id and dates have passed.
TestService::Reply FakeMemberApi::pausePlanReply(const Request &request)
{
    const QJsonObject body = request.json().toObject();
    const std::optional<qint64> id = fakeMemberPlanId(body.value(u"subscriptionId"));
    if (!id)
        return TestService::failure(400, QStringLiteral("参数错误"));
    Subscription *plan = subscription(*id);
    if (!plan)
        return TestService::failure(1, QStringLiteral("订阅不存在"));
    const QDate start = fakeMemberDay(body.value(u"startDate"));
    const QDate end = fakeMemberDay(body.value(u"endDate"));
    if (!start.isValid() || !end.isValid() || end < start)
        return TestService::failure(1, QStringLiteral("结束日期不能早于开始日期"));
    if (m_changes)
        m_changes->track();
    touch(QStringLiteral("subscriptions"), QString::number(plan->id));
    // The last day counts, hence the 1. A pause from 10 to 14 March gives 4 + 1 = 5 days, so an
    // end on 31 March moves to 5 April.
    plan->endDate = plan->endDate.addDays(start.daysTo(end) + 1);
    plan->pauseStart = start;
    // The first day the plan runs again: 15 March for a pause that ends on the 14th.
    plan->resumeDate = end.addDays(1);
    return TestService::envelope(true);
}

// Ends a pause early and takes back the days not used. Say the pause is 10 to 14 March and the end
// has moved from 31 March to 5 April. Resuming on the 12th takes back 3 days (12, 13, 14), leaving
// 2 April. Resuming on the 8th, before the pause begins, takes back all 5.
TestService::Reply FakeMemberApi::resumePlanReply(const Request &request)
{
    const std::optional<qint64> id = fakeMemberPlanId(request.json().toObject().value(u"subscriptionId"));
    if (!id)
        return TestService::failure(400, QStringLiteral("参数错误"));
    Subscription *plan = subscription(*id);
    if (!plan)
        return TestService::failure(1, QStringLiteral("订阅不存在"));
    const QDate day = today();
    // A dated pause is pending until its resume date, also when it has not begun yet. The paused
    // flag stands by itself: a plan with the flag alone is resumed without its end date moving.
    const bool pending = plan->pauseStart.isValid() && day < plan->resumeDate;
    if (!plan->paused && !pending)
        return TestService::failure(1, QStringLiteral("订阅未停卡"));
    if (m_changes)
        m_changes->track();
    touch(QStringLiteral("subscriptions"), QString::number(plan->id));
    // The days from today (or the pause's start, if later) to its end were never paused.
    if (pending)
        plan->endDate = plan->endDate.addDays(-std::max(day, plan->pauseStart).daysTo(plan->resumeDate));
    // Clearing flag and dates makes a second resume fail as not paused; otherwise it would shorten
    // the plan again.
    plan->paused = false;
    plan->pauseStart = {};
    plan->resumeDate = {};
    return TestService::envelope(true);
}

// The newest payment stands first, the order in which paymentPage() pages through them. The id is
// always drawn here, but a createDate set by the caller is kept, so a test can date a payment as
// it likes.
qint64 FakeMemberApi::addPayment(Payment payment)
{
    payment.id = m_nextPaymentId++;
    if (payment.createDate.isEmpty())
        payment.createDate = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    m_payments.prepend(payment);
    touch(QStringLiteral("payments"), QString::number(payment.id));
    return payment.id;
}

FakeMemberApi::Payment *FakeMemberApi::payment(qint64 id)
{
    return fakeMemberById(m_payments, id);
}

// Copies in the list's own order. Changing one does not change the stored payment; payment() gives
// access to that.
QList<FakeMemberApi::Payment> FakeMemberApi::paymentsOf(const QString &memberId) const
{
    QList<Payment> found;
    for (const Payment &record : m_payments)
        if (record.memberId == memberId)
            found.append(record);
    return found;
}

// The id is text here, unlike a plan's id. A payment knows its student only by id, so the caller
// supplies the name. Unset hours or price become null.
QJsonObject FakeMemberApi::paymentJson(const Payment &payment, const QString &name)
{
    return {{QStringLiteral("id"), QString::number(payment.id)},
            {QStringLiteral("createDate"), payment.createDate},
            {QStringLiteral("lessonHour"), fakeMemberOptional(payment.lessonHour)},
            {QStringLiteral("price"), fakeMemberOptional(payment.price)},
            {QStringLiteral("remark"), payment.remark},
            {QStringLiteral("memberId"), payment.memberId},
            {QStringLiteral("name"), name}};
}

// Pages count from 1. Page 2 with a limit of 10 covers the matches at index 10 to 19, and a page
// past the end is empty. Without a memberId the payments of all students are paged.
TestService::Reply FakeMemberApi::paymentPage(const Request &request) const
{
    const QString memberId = request.query.queryItemValue(QStringLiteral("memberId"));
    // An absent or unreadable number reads as 0 and is raised to 1, so a request without page and
    // limit gets the first payment alone.
    const int page = std::max(1, request.query.queryItemValue(QStringLiteral("page")).toInt());
    const int limit = std::max(1, request.query.queryItemValue(QStringLiteral("limit")).toInt());
    QJsonArray items;
    int index = 0;
    for (const Payment &record : m_payments) {
        if (!memberId.isEmpty() && record.memberId != memberId)
            continue;
        if (index >= (page - 1) * limit && index < page * limit) {
            // The payment may have outlived its student; the name is empty then.
            const auto owner = m_students.constFind(record.memberId);
            items.append(paymentJson(record, owner == m_students.constEnd() ? QString() : owner->name));
        }
        // Counts every match, on the page or not. The payments skipped by the filter above must
        // not use up an index.
        ++index;
    }
    return TestService::envelope(items);
}

// The student is checked first, then the kinds of the fields, then whether the price can be read
// as a number. No list is changed before all have passed.
TestService::Reply FakeMemberApi::submitPayment(const Request &request)
{
    // What it changes: the payment, its student's total and the next payment's id.
    if (m_changes)
        m_changes->track();
    const QJsonObject body = request.json().toObject();
    Student *owner = student(body.value(u"memberId").toString());
    if (!owner)
        return TestService::failure(404, QStringLiteral("学员不存在"));
    // The price comes as text.
    if (auto wrong = BodyKinds::refused(
            body, {{u"price", BodyKinds::text}, {u"lessonHour", BodyKinds::number}, {u"remark", BodyKinds::text}}))
        return *wrong;
    // "12.5" gives 12.5, while empty text or "abc" clears isNumber and is refused.
    const QString priceText = body.value(u"price").toString();
    bool isNumber = false;
    const double price = priceText.toDouble(&isNumber);
    const QJsonValue hours = body.value(u"lessonHour");
    if (!isNumber || !hours.isDouble())
        return TestService::failure(400, QStringLiteral("参数错误"));
    touch(QStringLiteral("students"), owner->id);
    Payment record;
    record.memberId = owner->id;
    record.lessonHour = hours.toDouble();
    record.price = price;
    record.remark = body.value(u"remark").toString();
    const qint64 id = addPayment(record);
    // The hours bought raise the total; the process, which deduct() moves, stays. owner is still
    // valid here, because addPayment() changes only the list of payments.
    owner->total = hundredths(owner->total + hours.toDouble());
    return TestService::envelope(id);
}

// The id comes as text. Without a match the answer is false, and tracking is not started either.
TestService::Reply FakeMemberApi::deletePayment(const Request &request)
{
    const qint64 id = request.json().toObject().value(u"id").toString().toLongLong();
    for (qsizetype i = 0; i < m_payments.size(); ++i) {
        if (m_payments[i].id != id)
            continue;
        // What it changes: the payment and its student's total.
        if (m_changes)
            m_changes->track();
        // Taken out as a copy, since its student and hours are still needed after it has left the
        // list.
        const Payment record = m_payments.takeAt(i);
        touch(QStringLiteral("payments"), QString::number(record.id));
        // Undoes what submitPayment() added: a total of 30 less a payment of 10 hours gives 20. If
        // the student is gone, just the payment is removed. Unset hours count as 0.
        if (Student *owner = student(record.memberId)) {
            touch(QStringLiteral("students"), owner->id);
            owner->total = hundredths(owner->total - record.lessonHour.value_or(0));
        }
        return TestService::envelope(true);
    }
    return TestService::envelope(false);
}

// The price must be a number here, whereas submitPayment() takes text. Hours and the student's
// total are left alone, and an unknown id or unfit price is answered with false.
TestService::Reply FakeMemberApi::updatePrice(const Request &request)
{
    const QJsonObject body = request.json().toObject();
    Payment *record = payment(body.value(u"id").toString().toLongLong());
    const QJsonValue price = body.value(u"price");
    if (!record || !price.isDouble())
        return TestService::envelope(false);
    if (m_changes)
        m_changes->track();
    touch(QStringLiteral("payments"), QString::number(record->id));
    record->price = price.toDouble();
    return TestService::envelope(true);
}

// A student with the same id is replaced. restore() adds its students through here as well.
void FakeMemberApi::addStudent(const Student &student)
{
    m_students.insert(student.id, student);
    touch(QStringLiteral("students"), student.id);
}

// Null for an unknown id. The pointer allows edits in place, but the caller has to report them
// with touch().
FakeMemberApi::Student *FakeMemberApi::student(const QString &id)
{
    auto found = m_students.find(id);
    return found == m_students.end() ? nullptr : &*found;
}

// The id is drawn here and set on the list's copy. The caller's own plan keeps its old id and must
// use the one returned.
qint64 FakeMemberApi::addSubscription(Subscription subscription)
{
    subscription.id = m_nextSubscriptionId++;
    m_subscriptions.append(subscription);
    touch(QStringLiteral("subscriptions"), QString::number(subscription.id));
    return subscription.id;
}

FakeMemberApi::Subscription *FakeMemberApi::subscription(qint64 id)
{
    return fakeMemberById(m_subscriptions, id);
}

// Raises the hours used, process, and leaves total alone: a process of 3 and 1.5 hours give 4.5. A
// set summaryProcess moves along, so the gap a test put between list and details stays the same.
// No limit is checked, and process may pass the total.
bool FakeMemberApi::deduct(const QString &memberId, double hours)
{
    Student *found = student(memberId);
    if (!found)
        return false;
    touch(QStringLiteral("students"), memberId);
    found->process += hours;
    if (found->summaryProcess)
        *found->summaryProcess += hours;
    return true;
}

// The same path with the sign turned, so the summary figure follows here too. An unknown student
// gives false.
bool FakeMemberApi::refund(const QString &memberId, double hours)
{
    return deduct(memberId, -hours);
}

// Each call adds an entry, so two lessons on one day count as two uses.
bool FakeMemberApi::recordUse(qint64 subscriptionId, const QDate &lessonDay)
{
    Subscription *plan = subscription(subscriptionId);
    if (!plan)
        return false;
    touch(QStringLiteral("subscriptions"), QString::number(subscriptionId));
    plan->uses.append(lessonDay);
    return true;
}

bool FakeMemberApi::undoUse(qint64 subscriptionId, const QDate &lessonDay)
{
    Subscription *plan = subscription(subscriptionId);
    if (plan)
        touch(QStringLiteral("subscriptions"), QString::number(subscriptionId));
    // Removes a single entry of that day, so undoing one of two lessons leaves the other's use in
    // place. False if the plan is unknown or has no use on that day.
    return plan && plan->uses.removeOne(lessonDay);
}

// The real figures, without the summary values that memberJson() prefers.
QJsonObject FakeMemberApi::figures(const Student &student)
{
    return {{QStringLiteral("total"), student.total}, {QStringLiteral("process"), student.process}};
}

// Puts the student's current total and process over the ones stored in the state. The state comes
// in by value, so the caller's own is not changed.
QJsonObject FakeMemberApi::withFigures(QJsonObject state) const
{
    const auto found = m_students.constFind(state.value(u"memberId").toString());
    if (found != m_students.constEnd()) {
        state.insert(QStringLiteral("total"), found->total);
        state.insert(QStringLiteral("process"), found->process);
    } else {
        // Nobody's figures: a student no longer served (deleted, or left out at a start)
        // keeps only the stale copy her state was stored with, which is not hers to show.
        state.remove(QStringLiteral("total"));
        state.remove(QStringLiteral("process"));
    }
    return state;
}

// Counts the uses in the period around the day, as limitType sets it: 1 the day, 2 the week, 3 the
// month, any other value the plan's whole life.
int FakeMemberApi::usesAround(const Subscription &plan, const QDate &day)
{
    auto inPeriod = [&plan, &day](const QDate &use) {
        switch (plan.limitType) {
        case 1:
            return use == day;
        case 2: {
            // Weekdays run from 1 for Monday to 7 for Sunday. A Thursday (4) goes back 3 days and
            // a Sunday 6, so the week runs from Monday to Sunday.
            const QDate monday = day.addDays(1 - day.dayOfWeek());
            return monday <= use && use <= monday.addDays(6);
        }
        case 3:
            // The year is compared too, or uses from the same month a year earlier would count.
            return use.year() == day.year() && use.month() == day.month();
        default:
            return true;
        }
    };
    return int(std::count_if(plan.uses.cbegin(), plan.uses.cend(), inPeriod));
}

// Describes the one plan that matters for the student on that day, chosen in three steps, each
// tried only if the one before found none. Null means that he has no plan at all.
QJsonValue FakeMemberApi::activeOn(const QString &memberId, const QDate &day) const
{
    // Pointers into m_subscriptions, good for the length of this call, as nothing here changes the
    // list.
    QList<const Subscription *> plans;
    for (const Subscription &plan : m_subscriptions)
        if (plan.memberId == memberId)
            plans.append(&plan);
    if (plans.isEmpty())
        return QJsonValue::Null;
    // The plan of the day (a switched-on one first), else the next to start, else the last.
    const Subscription *chosen = nullptr;
    // The first plan covering the day is kept. A later one takes its place only if the one kept
    // has status 0 and the later one has not.
    for (const Subscription *plan : plans)
        if (covers(*plan, day) && (!chosen || (chosen->status == 0 && plan->status != 0)))
            chosen = plan;
    if (!chosen) {
        // Of the plans still to come the nearest start wins; with equal starts the earlier in the
        // list stays.
        for (const Subscription *plan : plans)
            if (plan->startDate > day && (!chosen || plan->startDate < chosen->startDate))
                chosen = plan;
    }
    if (!chosen) {
        // Reached only when no plan covers the day or starts after it, so all have ended, and the
        // latest end wins.
        for (const Subscription *plan : plans)
            if (!chosen || plan->endDate > chosen->endDate)
                chosen = plan;
    }
    const Subscription &plan = *chosen;
    // 0 is switched off, 3 not yet started, 4 ended, 1 running. Being off outranks the dates. A
    // plan from 1 to 31 March gives 3 on 28 February and 4 on 1 April.
    const int state = plan.status == 0 ? 0 : day < plan.startDate ? 3 : day > plan.endDate ? 4 : 1;
    const int used = usesAround(plan, day);
    const bool paused = plan.pausedOn(day);
    // A pause clears active but leaves state at 1, so a client must read both. limitReached is
    // never true for limitType 0; with a limit of 3 it turns true at the third use. The resume
    // date is null unless the plan is paused and the date is known.
    QJsonObject reply{{QStringLiteral("active"), state == 1 && !paused},
                      {QStringLiteral("state"), state},
                      {QStringLiteral("subscriptionId"), plan.id},
                      {QStringLiteral("periodType"), plan.periodType},
                      {QStringLiteral("startDate"), dayText(plan.startDate)},
                      {QStringLiteral("endDate"), dayText(plan.endDate)},
                      {QStringLiteral("price"), plan.price},
                      {QStringLiteral("limitType"), plan.limitType},
                      {QStringLiteral("limitCount"), plan.limitCount},
                      {QStringLiteral("usedCount"), used},
                      {QStringLiteral("limitReached"), plan.limitType != 0 && used >= plan.limitCount},
                      {QStringLiteral("paused"), paused},
                      {QStringLiteral("resumeDate"),
                       paused && plan.resumeDate.isValid() ? QJsonValue(dayText(plan.resumeDate)) : QJsonValue()}};
    return reply;
}

// An object keyed by student id. Unknown ids are left out, so one of them does not fail the whole
// batch.
TestService::Reply FakeMemberApi::statBatch(const Request &request) const
{
    QJsonObject byMember;
    for (const QJsonValue &id : request.json().toObject().value(u"memberIds").toArray()) {
        const auto found = m_students.constFind(id.toString());
        if (found != m_students.constEnd())
            byMember.insert(found->id, figures(*found));
    }
    return TestService::envelope(byMember);
}

// For a single student an unknown id is a 404, unlike in statBatch().
TestService::Reply FakeMemberApi::stat(const Request &request) const
{
    const auto found = m_students.constFind(request.json().toObject().value(u"memberId").toString());
    if (found == m_students.constEnd())
        return TestService::failure(404, QStringLiteral("学员不存在"));
    return TestService::envelope(figures(*found));
}

TestService::Reply FakeMemberApi::active(const Request &request) const
{
    const QString memberId = request.query.queryItemValue(QStringLiteral("memberId"));
    bool isNumber = false;
    const qint64 start = request.query.queryItemValue(QStringLiteral("lessonStartTime")).toLongLong(&isNumber);
    // The lesson's start is in milliseconds and its local day picks the plan. An absent or
    // unreadable start means today.
    const QDate day = isNumber ? QDateTime::fromMSecsSinceEpoch(start).date() : today();
    return TestService::envelope(activeOn(memberId, day));
}

// The student as restore() reads him back. Unlike memberJson() it keeps the raw values: an empty
// tagIndex is not derived, the colour is a number, and the summary figures stand beside the real
// ones, null when unset.
QJsonObject FakeMemberApi::studentState(const Student &student)
{
    return {{QStringLiteral("id"), student.id},
            {QStringLiteral("name"), student.name},
            {QStringLiteral("color"), qint64(student.color)},
            {QStringLiteral("total"), student.total},
            {QStringLiteral("process"), student.process},
            {QStringLiteral("tags"), QJsonArray::fromStringList(student.tags)},
            {QStringLiteral("mobile"), student.mobile},
            {QStringLiteral("tagIndex"), student.tagIndex},
            {QStringLiteral("address"), student.address},
            {QStringLiteral("summaryTotal"), fakeMemberOptional(student.summaryTotal)},
            {QStringLiteral("summaryProcess"), fakeMemberOptional(student.summaryProcess)},
            {QStringLiteral("bound"), student.bound}};
}

// The plan as restore() reads it back, with its uses and pause. The student's id stays text here,
// because restore() reads it as text and would get an empty id from a number.
QJsonObject FakeMemberApi::planState(const Subscription &plan)
{
    QJsonArray uses;
    for (const QDate &use : plan.uses)
        uses.append(dayText(use));
    return {{QStringLiteral("id"), plan.id},
            {QStringLiteral("memberId"), plan.memberId},
            {QStringLiteral("status"), plan.status},
            {QStringLiteral("periodType"), plan.periodType},
            {QStringLiteral("startDate"), dayText(plan.startDate)},
            {QStringLiteral("endDate"), dayText(plan.endDate)},
            {QStringLiteral("price"), plan.price},
            {QStringLiteral("limitType"), plan.limitType},
            {QStringLiteral("limitCount"), plan.limitCount},
            {QStringLiteral("uses"), uses},
            {QStringLiteral("paused"), plan.paused},
            {QStringLiteral("resumeDate"), dayText(plan.resumeDate)},
            {QStringLiteral("pauseStart"), dayText(plan.pauseStart)},
            {QStringLiteral("remark"), plan.remark}};
}

// Without records the students, plans and payments are empty arrays, while tags and counters are
// still written. record() gives the left-out ones singly, in the same form.
QJsonObject FakeMemberApi::state(bool withRecords) const
{
    QJsonArray students;
    QJsonArray plans;
    QJsonArray payments;
    if (withRecords) {
        for (const Student &student : m_students)
            students.append(studentState(student));
        for (const Subscription &plan : m_subscriptions)
            plans.append(planState(plan));
        // The name is not stored; paymentPage() looks it up among the students when asked.
        for (const Payment &record : m_payments)
            payments.append(paymentJson(record, QString()));
    }
    return {{QStringLiteral("students"), students},
            {QStringLiteral("subscriptions"), plans},
            {QStringLiteral("nextSubscriptionId"), m_nextSubscriptionId},
            {QStringLiteral("payments"), payments},
            {QStringLiteral("nextPaymentId"), m_nextPaymentId},
            {QStringLiteral("tags"), tagsJson()},
            {QStringLiteral("nextTagId"), m_nextTagId},
            {QStringLiteral("nextStudentId"), m_nextStudentId},
            {QStringLiteral("nextInvite"), m_nextInvite}};
}

// One student, plan or payment as state() writes it, with the ids before and after it, empty at
// either end. No value means an unknown id or a key not kept singly.
std::optional<RecordChanges::Record> FakeMemberApi::record(const QString &key, const QString &id) const
{
    if (key == u"students") {
        const auto found = m_students.constFind(id);
        if (found == m_students.cend())
            return std::nullopt;
        // For students the neighbours follow the order of the ids as text. The ends are tested
        // first, since there is no entry before the first one and none to read after the last.
        const auto next = std::next(found);
        return RecordChanges::Record{studentState(*found), found == m_students.cbegin() ? QString() : std::prev(found).key(),
                                     next == m_students.cend() ? QString() : next.key()};
    }
    // The plans and payments by their ids, which state() writes as a number and as text.
    bool numeric = false;
    const qint64 number = id.toLongLong(&numeric);
    const auto inList = [&](const auto &list, const auto &stateOf) -> std::optional<RecordChanges::Record> {
        const auto idAt = [&list](qsizetype at) {
            return at < 0 || at >= list.size() ? QString() : QString::number(list.at(at).id);
        };
        // An id that is no number never enters the loop. Turning the number back into text refuses
        // other spellings: "0101" also reads as 101 but is not the id "101".
        for (qsizetype at = 0; numeric && at < list.size(); ++at)
            if (list.at(at).id == number && QString::number(number) == id)
                return RecordChanges::Record{stateOf(list.at(at)), idAt(at - 1), idAt(at + 1)};
        return std::nullopt;
    };
    if (key == u"subscriptions")
        return inList(m_subscriptions, &FakeMemberApi::planState);
    if (key == u"payments")
        return inList(m_payments, [](const Payment &payment) { return paymentJson(payment, QString()); });
    return std::nullopt;
}

// Takes back what state() wrote and replaces lists and counters. Plans, payments and tags are
// appended directly, because the adding methods would draw new ids for them.
void FakeMemberApi::restore(const QJsonObject &state)
{
    // Empty text gives an invalid date, so a plan stored without a pause comes back without one.
    auto day = [](const QJsonValue &text) { return QDate::fromString(text.toString(), QStringLiteral("yyyy-MM-dd")); };
    m_students.clear();
    for (const QJsonValue &value : state.value(u"students").toArray()) {
        const QJsonObject item = value.toObject();
        QStringList tagIds;
        for (const QJsonValue &tag : item.value(u"tags").toArray())
            tagIds.append(tag.toString());
        // The values go by position, so their order here has to follow the order of the fields in
        // Student.
        addStudent({item.value(u"id").toString(), item.value(u"name").toString(),
                    QRgb(item.value(u"color").toInteger()), item.value(u"total").toDouble(),
                    item.value(u"process").toDouble(), tagIds, item.value(u"mobile").toString(),
                    item.value(u"tagIndex").toString(), item.value(u"address").toString(),
                    fakeMemberReadOptional(item.value(u"summaryTotal")),
                    fakeMemberReadOptional(item.value(u"summaryProcess")), item.value(u"bound").toBool()});
    }
    m_tags.clear();
    for (const QJsonValue &value : state.value(u"tags").toArray()) {
        const QJsonObject item = value.toObject();
        // Positional as well. A stored tag without a colour gets "blue", as in addTagReply().
        m_tags.append({item.value(u"id").toString(), item.value(u"label").toString(),
                       item.value(u"colorKey").toString(QStringLiteral("blue")), item.value(u"sortOrder").toInt()});
    }
    // Without a stored counter it starts one past the number of tags: three tags give 4.
    m_nextTagId = state.value(u"nextTagId").toInt(int(m_tags.size()) + 1);
    // Kept, so that a deleted student's id never comes back.
    m_nextStudentId = state.value(u"nextStudentId").toInt(1);
    m_nextInvite = state.value(u"nextInvite").toInt(1);
    m_subscriptions.clear();
    for (const QJsonValue &value : state.value(u"subscriptions").toArray()) {
        const QJsonObject item = value.toObject();
        Subscription plan;
        plan.id = item.value(u"id").toInteger();
        plan.memberId = item.value(u"memberId").toString();
        // A stored plan without status or period type gets 1 for either, so it counts as switched
        // on.
        plan.status = item.value(u"status").toInt(1);
        plan.periodType = item.value(u"periodType").toInt(1);
        plan.startDate = day(item.value(u"startDate"));
        plan.endDate = day(item.value(u"endDate"));
        plan.price = item.value(u"price").toDouble();
        plan.limitType = item.value(u"limitType").toInt();
        plan.limitCount = item.value(u"limitCount").toInt();
        for (const QJsonValue &use : item.value(u"uses").toArray())
            plan.uses.append(day(use));
        plan.paused = item.value(u"paused").toBool();
        plan.resumeDate = day(item.value(u"resumeDate"));
        plan.pauseStart = day(item.value(u"pauseStart"));
        plan.remark = item.value(u"remark").toString();
        m_subscriptions.append(plan);
    }
    // Without a stored counter, new plans are numbered from 101.
    m_nextSubscriptionId = state.value(u"nextSubscriptionId").toInteger(101);
    // Null or absent hours and prices come back as unset and not as 0.
    auto optionalNumber = [](const QJsonValue &value) {
        return value.isDouble() ? std::optional<double>(value.toDouble()) : std::nullopt;
    };
    m_payments.clear();
    for (const QJsonValue &value : state.value(u"payments").toArray()) {
        const QJsonObject item = value.toObject();
        // Appended in stored order, which keeps the newest first. The id is read from text, as
        // paymentJson() writes it.
        m_payments.append({item.value(u"id").toString().toLongLong(), item.value(u"memberId").toString(),
                           item.value(u"createDate").toString(), optionalNumber(item.value(u"lessonHour")),
                           optionalNumber(item.value(u"price")), item.value(u"remark").toString()});
    }
    // Without a stored counter, new payments are numbered from 1001.
    m_nextPaymentId = state.value(u"nextPaymentId").toInteger(1001);
}
