/*
 * Holds the state of a lesson that is about to be finished, as copies of the opener's student
 * records that are edited by index. initData copies the records, refreshes the hour figures, then
 * asks for the students' plans; edits go to m_students, and redraw tells the view to read them
 * again. Only writeFigures and a successful finishSchedule write to the shared m_source, so
 * m_students and m_source must keep the same order. The coroutines that use the object after a
 * wait hold a QPointer to it, because it can be deleted while they are suspended.
 */
#include "ui/lesson/finish_lesson/finish_lesson_logic.h"

#include "core/ad/ad_utils.h"
#include "core/app/lesson_prefs.h"
#include "core/app/service_locator.h"
#include "core/bean/member/active_subscription.h"
#include "core/bean/member/member.h"
#include "core/bean/member/member_hour_update.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/http/page_request.h"
#include "core/http/request_client.h"
#include "core/http/unsettled_writes.h"
#include "core/json/json_read.h"
#include "core/l10n/app_localizations.h"
#include "core/service/lesson_change_api.h"
#include "core/service/loading_overlay.h"
#include "core/service/storage_service.h"
#include "ui/dialog/select_un_sign_reason_dialog.h"
#include "ui/routers/navigator.h"
#include "ui/theme/app_theme.h"

#include <QJsonArray>
#include <QPointer>
#include <QStringList>
#include <algorithm>
#include <exception>
#include <vector>

namespace {
// Sums of decimal hours are not exact in binary: 10 - 7.9 is a hair below 2.1.
constexpr double hoursTolerance = 1e-9;

// Without an overlay the message is dropped, so callers need no check of their own.
void toast(const QString &text)
{
    if (auto *overlay = LoadingOverlay::find())
        overlay->showToast(text);
}

void errorToast(const QString &text)
{
    if (auto *overlay = LoadingOverlay::find())
        overlay->showError(text);
}

// The records of the argument: the opener's shared list, or a plain list taken as one.
SharedMemberStates sourceOf(const QVariant &value)
{
    // A shared list that is null is not returned here but falls through to the plain list below.
    if (value.canConvert<SharedMemberStates>()) {
        if (SharedMemberStates shared = value.value<SharedMemberStates>())
            return shared;
    }
    // An argument that is neither kind gives an empty list. The result is therefore never null,
    // and m_source can be dereferenced unchecked elsewhere.
    return std::make_shared<QList<LessonMemberStateEntity>>(value.value<QList<LessonMemberStateEntity>>());
}

// Accepts a JSON number or a string that holds one: 12.5 and "12.5" both give 12.5. A missing key,
// null or unreadable text gives nullopt, which stays distinct from a real 0.
std::optional<double> number(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    bool ok = false;
    const double parsed = value.toString().toDouble(&ok);
    return ok ? std::optional(parsed) : std::nullopt;
}

// The arguments are taken by value because a coroutine outlives the call that started it, and a
// reference could dangle. The answer goes through the shared pointer, which stays valid for caller
// and coroutine alike.
QCoro::Task<void> fetchStats(QJsonArray memberIds, std::shared_ptr<std::optional<QJsonObject>> reply)
{
    RequestClient::PostOptions post;
    post.data = QJsonObject{{QStringLiteral("memberIds"), memberIds}};
    // A failure leaves the figures as they are, without a word.
    post.onError = [](const ApiException &) {};
    QString path = FinishLessonLogic::statBatchPath;
    *reply = co_await RequestClient::instance().post<QJsonObject>(std::move(path), std::move(post));
}

QCoro::Task<void> fetchActive(QueryParameters query, std::shared_ptr<std::optional<QJsonObject>> reply)
{
    RequestClient::GetOptions get;
    get.queryParameters = std::move(query);
    get.onError = [](const ApiException &) {};
    QString path = FinishLessonLogic::activeSubscriptionPath;
    *reply = co_await RequestClient::instance().get<QJsonObject>(std::move(path), std::move(get));
}

// Sets no onError, unlike the two fetches above: finishSchedule gives its handler to PageRequest
// instead.
QCoro::Task<void> finishLessonLogicPostFinish(QJsonObject body, std::shared_ptr<std::optional<QJsonValue>> reply)
{
    RequestClient::PostOptions post;
    post.data = std::move(body);
    QString path = FinishLessonLogic::finishPath;
    *reply = co_await RequestClient::instance().post<QJsonValue>(std::move(path), std::move(post));
}
} // namespace

FinishLessonLogic::FinishLessonLogic(QObject *parent)
    : QObject(parent)
    , m_source(std::make_shared<QList<LessonMemberStateEntity>>())
{
}

// QCoro tasks start running at once, so initData has already emitted refreshRequested when this
// returns, and closeRequested too when the lesson id is empty. Signals must be connected before
// the call.
void FinishLessonLogic::onInit(const QVariantMap &arguments)
{
    initData(arguments);
    AdUtils::preloadFinishLessonInterstitial();
}

// Null for an index out of range. The pointer leads into m_students itself, so look it up again
// after a co_await instead of keeping it.
LessonMemberStateEntity *FinishLessonLogic::at(int index)
{
    return index >= 0 && index < m_students.size() ? &m_students[index] : nullptr;
}

QCoro::Task<void> FinishLessonLogic::initData(QVariantMap arguments)
{
    QPointer<FinishLessonLogic> self(this);
    m_lessonId = arguments.value(QStringLiteral("lessonId")).toString();
    m_isFinish = arguments.value(QStringLiteral("isFinish")).toBool();
    const QVariant start = arguments.value(QStringLiteral("lessonStartTime"));
    bool isNumber = false;
    const qint64 startMs = start.toLongLong(&isNumber);
    // A missing or unreadable start time becomes nullopt, and fetchOneSubscription then leaves the
    // parameter out of its query.
    m_lessonStart = start.isValid() && isNumber ? std::optional(startMs) : std::nullopt;
    m_source = sourceOf(arguments.value(QStringLiteral("lessonMemberStateEntities")));
    // This is a list copy, so edits to it do not reach the opener's records.
    m_students = *m_source;
    // Without an action in the arguments this is null, and m_action keeps the page's own.
    if (const auto action = arguments.value(QStringLiteral("writeAction")).value<std::shared_ptr<WriteAction::State>>())
        m_action = action;
    // In a lesson still to be finished everyone starts as signed in; a finished one keeps its
    // recorded states.
    if (!m_isFinish) {
        for (LessonMemberStateEntity &student : m_students)
            student.state = true;
    }
    m_loading = true;
    // Shows the copied records at once, before the first answer arrives.
    redraw();
    if (m_lessonId.isEmpty()) {
        toast(L()->errorInvalidParam());
        Q_EMIT closeRequested(QVariant());
        co_return;
    }
    // Both fetch steps catch std::exception themselves, so a failed request still reaches the end
    // of loading below.
    co_await fetchLatestStats();
    if (!self)
        co_return;
    // Skipped for a finished lesson, since fetchOneSubscription would overwrite the billing
    // already recorded there.
    if (!m_isFinish)
        co_await fetchSubscriptions();
    if (!self)
        co_return;
    m_loading = false;
    redraw();
}

// Writes to the copy and to the opener's record at the same index, so the opener sees new figures
// even when the page is left without a finish. A nullopt leaves the old value: total 20 with no
// process changes the total alone.
void FinishLessonLogic::writeFigures(int index, std::optional<double> total, std::optional<double> process)
{
    // Figures from the server hold whatever happens to the page's edits.
    for (LessonMemberStateEntity *record :
         {at(index), index < m_source->size() ? &(*m_source)[index] : nullptr}) {
        if (!record)
            continue;
        if (total)
            record->total = total;
        if (process)
            record->process = process;
    }
}

// Asks for all figures in one request and reads the reply as an object keyed by member id. A reply
// of {"7": {"total": 20, "process": "12.5"}} gives member 7 a total of 20 and 12.5 hours used.
QCoro::Task<void> FinishLessonLogic::fetchLatestStats()
{
    QJsonArray memberIds;
    for (const LessonMemberStateEntity &student : std::as_const(m_students))
        if (student.memberId)
            memberIds.append(*student.memberId);
    // Students without an id cannot be asked for; with no ids at all there is nothing to send.
    if (memberIds.isEmpty())
        co_return;
    QPointer<FinishLessonLogic> self(this);
    auto reply = std::make_shared<std::optional<QJsonObject>>();
    try {
        co_await fetchStats(memberIds, reply);
    } catch (const std::exception &) {
        co_return;
    }
    // The reply is still empty when the request failed without throwing.
    if (!self || !*reply)
        co_return;
    for (int i = 0; i < m_students.size(); ++i) {
        const std::optional<QString> &memberId = m_students[i].memberId;
        // A student the reply does not mention keeps the figures it had.
        if (!memberId || !(*reply)->contains(*memberId))
            continue;
        const QJsonObject figures = (*reply)->value(*memberId).toObject();
        writeFigures(i, number(figures.value(u"total")), number(figures.value(u"process")));
    }
    redraw();
}

QCoro::Task<void> FinishLessonLogic::fetchSubscriptions()
{
    // Every request goes out at once; the page redraws when the last has answered.
    std::vector<QCoro::Task<void>> requests;
    // Each call runs to its first suspension right here, so the requests overlap and the wait is
    // about that of the slowest one, not the sum.
    for (int i = 0; i < m_students.size(); ++i)
        if (m_students[i].memberId)
            requests.push_back(fetchOneSubscription(i, *m_students[i].memberId));
    QPointer<FinishLessonLogic> self(this);
    // Goes on even if the controller is gone: the tasks live in this coroutine's frame, and each
    // of them checks its own QPointer.
    for (QCoro::Task<void> &request : requests)
        co_await request;
    if (self)
        redraw();
}

// Stores the student's plan and proposes the billing from it: by plan when it is active with its
// limit not reached, otherwise by hours. It does not redraw; fetchSubscriptions does that once for
// all students.
QCoro::Task<void> FinishLessonLogic::fetchOneSubscription(int index, QString memberId)
{
    QPointer<FinishLessonLogic> self(this);
    QueryParameters query{{QStringLiteral("memberId"), memberId}};
    if (m_lessonStart)
        query.append({QStringLiteral("lessonStartTime"), QString::number(*m_lessonStart)});
    auto reply = std::make_shared<std::optional<QJsonObject>>();
    try {
        co_await fetchActive(std::move(query), reply);
        if (!self || !*reply)
            co_return;
        auto plan = std::make_shared<const ActiveSubscription>(ActiveSubscription::fromJson(**reply));
        LessonMemberStateEntity *student = at(index);
        if (!student)
            co_return;
        // Kept even when the plan is not active, because switchBilling reads it to tell a paused
        // plan from none.
        student->activeSubscription = plan;
        if (plan->active && !plan->limitReached) {
            student->billingType = 1;
            // The record holds the id as text, so 42 becomes "42".
            student->subscriptionId = plan->subscriptionId ? std::optional(QString::number(*plan->subscriptionId))
                                                           : std::nullopt;
        } else {
            student->billingType = 0;
        }
    } catch (const std::exception &) {
        // An unreadable plan leaves the student as it was.
    }
}

// Clears the reasons as well, since a reason belongs to an absent student only.
void FinishLessonLogic::markAllSigned()
{
    for (LessonMemberStateEntity &student : m_students) {
        student.state = true;
        student.reason.reset();
    }
    redraw();
}

// An absent student gets the first reason of the list straight away, so it has one even if the
// tutor picks none. Signing the student in again drops the reason.
void FinishLessonLogic::onChangeItemValue(int index, bool signedIn)
{
    LessonMemberStateEntity *student = at(index);
    if (!student)
        return;
    if (signedIn)
        student->reason.reset();
    else
        student->reason = SelectUnSignReasonDialog::unSignReasons().first();
    student->state = signedIn;
    redraw();
}

// Type 0 is accepted for every student; any other type asks for the plan and is refused with a
// toast unless the plan is active and below its limit. A refusal leaves the record as it was and
// does not redraw.
void FinishLessonLogic::switchBilling(int index, int type)
{
    LessonMemberStateEntity *student = at(index);
    if (!student)
        return;
    if (type == 0) {
        // The plan's id stays in the record; it is not sent while billed by hours.
        student->billingType = 0;
        redraw();
        return;
    }
    // Null until fetchOneSubscription has stored a plan, and afterwards too if that request
    // failed; both count as no active plan.
    const ActiveSubscription *plan = student->activeSubscription.get();
    if (!plan || !plan->active) {
        toast(plan && plan->paused ? L()->subscriptionPausedUseHours() : L()->lessonNoActiveSub());
        return;
    }
    if (plan->limitReached) {
        toast(L()->lessonSubLimitUseHours());
        return;
    }
    student->billingType = 1;
    student->subscriptionId = plan->subscriptionId ? std::optional(QString::number(*plan->subscriptionId))
                                                   : std::nullopt;
    redraw();
}

void FinishLessonLogic::setReduceHour(int index, double hours)
{
    if (LessonMemberStateEntity *student = at(index)) {
        student->reduceHour = hours;
        redraw();
    }
}

// An empty reason is ignored, so the earlier one stays.
void FinishLessonLogic::setReason(int index, const QString &reason)
{
    if (LessonMemberStateEntity *student = at(index); student && !reason.isEmpty()) {
        student->reason = reason;
        redraw();
    }
}

// Hands a Member built from the record to the edit page, waits for it to close and takes the
// figures it returns. The record is read only before the wait, while its pointer is sure to be
// valid.
QCoro::Task<void> FinishLessonLogic::recharge(int index)
{
    const LessonMemberStateEntity *student = at(index);
    Navigator *navigator = Navigator::instance();
    if (!student || !navigator)
        co_return;
    auto member = std::make_shared<Member>(student->name.value_or(QString()));
    member->id = student->memberId;
    bool isNumber = false;
    const qint64 argb = student->color.value_or(QString()).toLongLong(&isNumber);
    // The colour is stored as a decimal ARGB number in text: "4280391411" is 0xFF2196F3. The mask
    // lets the signed form, -14575885, give the same colour; text that is no number gives the
    // standard blue.
    member->color = isNumber ? QColor::fromRgba(QRgb(quint64(argb) & 0xFFFFFFFFu)) : AppTheme::standardBlue();
    member->total = student->total.value_or(0);
    member->process = student->process.value_or(0);
    QPointer<FinishLessonLogic> self(this);
    QString route = editLessonHourRoute;
    QVariant argument = QVariant::fromValue(SharedMember(member));
    const QVariant result = co_await navigator->pushWith(std::move(route), std::move(argument));
    // A result that is not a member, or is a null one below, changes nothing.
    if (!self || !result.canConvert<SharedMember>())
        co_return;
    const SharedMember changed = result.value<SharedMember>();
    if (!changed)
        co_return;
    writeFigures(index, changed->total, changed->process);
    redraw();
}

// Checks the hours if the setting asks for it, posts all records, then sorts the outcome. The
// order of the checks matters: an unknown outcome first, then a refusal, then a failure already
// dealt with, and only then the reply itself. Only a successful reply deducts hours, and the page
// stays open after a failure that may be tried again.
QCoro::Task<void> FinishLessonLogic::finishSchedule()
{
    if (m_isFinish)
        co_return;
    const auto *storage = locate<StorageService>();
    // Finishing with too few hours is allowed unless the stored setting forbids it, also when
    // there is no storage service.
    const bool allowShort = storage ? storage->getBool(LessonPrefs::allowFinishWhenInsufficientHours, true) : true;
    if (!allowShort) {
        QStringList names;
        for (const LessonMemberStateEntity &student : std::as_const(m_students))
            if (shortOfHours(student))
                names << student.name.value_or(QString());
        if (!names.isEmpty()) {
            errorToast(L()->lessonInsufficientHoursError(names.join(QStringLiteral("、"))));
            co_return;
        }
    }
    QJsonArray items;
    // Absent students are sent too, each with its state and billing as the record holds them.
    for (const LessonMemberStateEntity &student : std::as_const(m_students))
        items.append(student.toFinishParamsJson());
    const QJsonObject body{{QStringLiteral("lessonId"), m_lessonId}, {QStringLiteral("lessonMemberList"), items}};

    QPointer<FinishLessonLogic> self(this);
    // These results are shared with the two lambdas below, which capture copies and never this, so
    // they can run after the page is gone.
    auto reply = std::make_shared<std::optional<QJsonValue>>();
    auto reported = std::make_shared<bool>(false);
    auto unknown = std::make_shared<bool>(false);
    auto refusal = std::make_shared<std::shared_ptr<ApiException>>();
    PageRequest::Action action = [body, reply, write = m_action] {
        return WriteAction::within(write, [&] { return finishLessonLogicPostFinish(body, reply); });
    };
    PageRequest::Options options;
    // The request itself shows the failure (or the sign-in); a refusal is said once the lesson
    // has been looked at.
    options.onError = [reported, unknown, refusal](const ApiException &failure) {
        *reported = true;
        *unknown = failure.isOutcomeUnknown();
        // A refusal is a failure with a known outcome that is not about signing in. It is cloned
        // because the handler only has a reference to it.
        if (!*unknown && !failure.isAuthenticationFailure())
            *refusal = failure.clone();
        // True for the two cases handled further down. An authentication failure returns false,
        // and *reported alone then ends the finish.
        return *unknown || *refusal;
    };
    co_await PageRequest::request(std::move(action), std::move(options));
    if (!self)
        co_return;
    // It may have been finished and deducted: the lesson shows what the service holds.
    if (*unknown) {
        // The opener's records are not given the deduction here, as it is not known whether it
        // took place.
        Q_EMIT closeRequested(unconfirmedResult);
        co_return;
    }
    if (*refusal) {
        // An earlier try whose answer was lost may have finished it.
        std::optional<bool> finished;
        {
            // The braces end the scope as soon as the answer is in, before a toast or a close
            // follows.
            LoadingScope looking(L()->commonPleaseWait());
            auto ask = LessonChangeApi::isFinished(m_lessonId);
            finished = co_await std::move(ask);
        }
        if (!self)
            co_return;
        // Both false and an empty answer, where the state could not be learned, go to the other
        // branch and show the original refusal.
        if (finished == true) {
            // An earlier try of this finish landed: the app need not ask about it any more.
            UnsettledWrites::instance().foundApplied(m_action);
            toast(L()->errorOutcomeAlreadyDone());
            Q_EMIT closeRequested(finishedEarlierResult);
        } else {
            PageRequest::handleException(**refusal);
        }
        co_return;
    }
    if (*reported)
        co_return;
    // No reply at all and a reply that does not report success are treated alike; nothing has been
    // changed yet.
    if (!*reply || !JsonRead::isSuccess(**reply)) {
        toast(L()->commonOperationFailedLater());
        co_return;
    }
    QList<MemberHourUpdate> updates;
    // Applies the deduction locally: 5 hours used and 1.5 to deduct give 6.5. Absent students and
    // those billed by a plan keep their hours used.
    for (int i = 0; i < m_students.size(); ++i) {
        LessonMemberStateEntity &student = m_students[i];
        // Figures not known stay unknown: the service has them, and the next read tells.
        if (student.state && student.billingType.value_or(0) != 1 && student.process)
            student.process = *student.process + student.reduceHour.value_or(0);
        // Only students with an id and both figures are announced.
        if (student.memberId && student.total && student.process)
            updates.append({*student.memberId, *student.total, *student.process});
        // Copies the fields this page may change and leaves the rest of the opener's record alone.
        // The size is checked because the opener shares this list.
        if (i < m_source->size()) {
            LessonMemberStateEntity &own = (*m_source)[i];
            own.state = student.state;
            own.reason = student.reason;
            own.billingType = student.billingType;
            own.subscriptionId = student.subscriptionId;
            own.reduceHour = student.reduceHour;
            own.process = student.process;
            own.total = student.total;
        }
    }
    // Sent after the records are written back, so a listener that reads them finds the final
    // values.
    EventBus::bus().emit(Events::lessonMemberHoursUpdated, QVariant::fromValue(updates));
    Q_EMIT closeRequested(QVariant::fromValue(*m_source));
    // Uses nothing of this object, which a receiver of closeRequested might have deleted.
    AdUtils::showFinishLessonInterstitial();
}

int FinishLessonLogic::signedInCount() const
{
    return int(std::count_if(m_students.cbegin(), m_students.cend(),
                             [](const LessonMemberStateEntity &s) { return s.state; }));
}

int FinishLessonLogic::lowHoursCount() const
{
    return int(std::count_if(m_students.cbegin(), m_students.cend(), &FinishLessonLogic::lowHours));
}

// Can be negative when more hours were used than bought.
std::optional<double> FinishLessonLogic::remaining(const LessonMemberStateEntity &student)
{
    if (!student.total || !student.process)
        return std::nullopt;
    return *student.total - *student.process;
}

// Ignores the billing type: 10 in total, 6 used and 1.5 to deduct give 2.5 even for a student
// billed by a plan.
std::optional<double> FinishLessonLogic::after(const LessonMemberStateEntity &student)
{
    const std::optional<double> left = remaining(student);
    return left ? std::optional(*left - student.reduceHour.value_or(0)) : std::nullopt;
}

// With a total of 10, 7 hours used leave 3 and count as low, while 6.5 used leave 3.5 and do not.
// Absent students and unknown figures never count.
bool FinishLessonLogic::lowHours(const LessonMemberStateEntity &student)
{
    const std::optional<double> left = remaining(student);
    return student.state && left && *left <= lowHoursThreshold + hoursTolerance;
}

// Having exactly enough is not short: 10 - 7.9 against a deduction of 2.1 passes thanks to the
// tolerance, while 2.2 is short. Students billed by a plan are never short, as no hours are taken
// from them.
bool FinishLessonLogic::shortOfHours(const LessonMemberStateEntity &student)
{
    const std::optional<double> left = remaining(student);
    return student.state && student.billingType.value_or(0) != 1 && left
        && *left + hoursTolerance < student.reduceHour.value_or(0);
}

// A plan whose limit is reached is still returned while it is active, so callers must check
// limitReached themselves.
const ActiveSubscription *FinishLessonLogic::activePlan(const LessonMemberStateEntity &student)
{
    const ActiveSubscription *plan = student.activeSubscription.get();
    return plan && plan->active ? plan : nullptr;
}
#include "moc_finish_lesson_logic.cpp"
