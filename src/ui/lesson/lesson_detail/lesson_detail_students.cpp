/*
 * Adds, removes and updates the students of the current lesson and fills their states with member
 * data. On a pattern lesson a change first goes through settleStudentScope, which asks how far it
 * should reach and, for anything but the whole series, updates the lesson before its students. The
 * change itself is one post under the loading overlay, after which m_memberStates is adjusted
 * locally and the page redrawn. Dialogs and requests suspend these coroutines, so a QPointer to
 * the controller is tested after each wait before members are used again.
 */
#include "ui/lesson/lesson_detail/lesson_detail_logic.h"

#include "core/bean/lesson/update_lesson_entity.h"
#include "core/bean/lesson/update_lesson_student_state_entity.h"
#include "core/bean/member/member_hour_update.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/http/page_request.h"
#include "core/http/request_client.h"
#include "core/json/json_read.h"
#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"
#include "core/util/hour_text.h"
#include "ui/dialog/app_dialog.h"
#include "ui/dialog/select_update_scope_dialog.h"
#include "ui/lesson/add_lesson/student_picker.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>
#include <algorithm>

namespace {
using lessonDetailStudentsMemberStates = QList<LessonMemberStateEntity>;

// The parameters are taken by value so that they live in the coroutine's frame; references could
// dangle after the first suspension. If the post throws, the reply stays empty.
template <class T>
QCoro::Task<void> postInto(QString path, QJsonObject body, std::shared_ptr<std::optional<T>> reply)
{
    RequestClient::PostOptions post;
    post.data = std::move(body);
    *reply = co_await RequestClient::instance().post<T>(std::move(path), std::move(post));
    // Answered without data: a plain "no", not a failure the request has shown.
    if constexpr (std::is_same_v<T, QJsonValue>)
        if (!*reply)
            *reply = QJsonValue(QJsonValue::Null);
}

// One post under the loading overlay; a failure ends in request's toast and gives nothing.
template <class T>
QCoro::Task<std::optional<T>> postUnderOverlay(QString path, QJsonObject body)
{
    // The action itself returns no value, so it and this function share one slot on the heap
    // through which the answer comes out.
    auto reply = std::make_shared<std::optional<T>>();
    // Path and body are copied on each call instead of moved, which leaves the action fit to be
    // run again.
    PageRequest::Action action = [path, body, reply] { return postInto<T>(path, body, reply); };
    co_await PageRequest::request(std::move(action));
    co_return std::as_const(*reply);
}

void lessonDetailStudentsShowError(const QString &text)
{
    if (auto *overlay = LoadingOverlay::find())
        overlay->showError(text);
}

// Needs memberId and total to be set, which callers ensure with hasFigures. The new process is
// passed separately, because after a removal it differs from the one in the state. The event
// carries a list, here with a single entry.
void announceHours(const LessonMemberStateEntity &state, double process)
{
    const QList<MemberHourUpdate> updates{{*state.memberId, *state.total, process}};
    EventBus::bus().emit(Events::lessonMemberHoursUpdated, QVariant::fromValue(updates));
}

bool hasFigures(const LessonMemberStateEntity &state)
{
    return state.memberId && state.total && state.process;
}
} // namespace

// Copies colour, name and hour figures from the members to the states with the same member id.
// States without a matching member keep what they have. The hash holds pointers into students,
// which is not changed during the call; if an id occurs twice, the later member counts.
void LessonDetailLogic::mergeLists(const QList<Member> &students, QList<LessonMemberStateEntity> &states)
{
    QHash<QString, const Member *> byId;
    for (const Member &student : students)
        if (student.id)
            byId.insert(*student.id, &student);
    for (LessonMemberStateEntity &state : states) {
        const Member *student = state.memberId ? byId.value(*state.memberId) : nullptr;
        if (!student)
            continue;
        // The colour is stored as the decimal text of its ARGB value: opaque red, 0xffff0000,
        // becomes "4294901760".
        state.color = QString::number(student->color.rgba());
        state.name = student->name;
        state.total = student->total;
        state.process = student->process;
    }
}

// Operation 0 removes the student and 1 updates them; without an operation the default of -1 leads
// to no action. An update passes on only what differs from the entry, and nothing is posted if
// nothing does.
QCoro::Task<void> LessonDetailLogic::applyStudentSheetResult(LessonMemberStateEntity entry, QVariantMap result)
{
    const int operation = result.value(QStringLiteral("operation"), -1).toInt();
    if (operation == 0) {
        co_await deleteStudent(std::move(entry));
        co_return;
    }
    if (operation != 1)
        co_return;
    // Hours count as changed only if the sheet says so and the number differs, with no stored
    // value read as 0. From 1.5 to 2 with the flag set passes on 2; the same input without the
    // flag passes on no hours.
    const double hours = result.value(QStringLiteral("deductedHours")).toDouble();
    const bool hoursChanged = result.value(QStringLiteral("shouldUpdateDeductedHours")).toBool()
        && hours != entry.reduceHour.value_or(0);
    const bool signState = result.value(QStringLiteral("signState")).toBool();
    const QVariant reasonValue = result.value(QStringLiteral("reason"));
    const std::optional<QString> reason = reasonValue.isNull() ? std::nullopt
                                                               : std::optional<QString>(reasonValue.toString());
    const bool stateChanged = signState != entry.state;
    const bool reasonChanged = reason != entry.reason;
    if (!hoursChanged && !stateChanged && !reasonChanged)
        co_return;
    // An empty optional means "leave as it is", and updateLessonStudent then keeps that field out
    // of the request.
    co_await updateLessonStudent(std::move(entry), hoursChanged ? std::optional<double>(hours) : std::nullopt,
                                 stateChanged ? std::optional<bool>(signState) : std::nullopt,
                                 reasonChanged ? reason : std::nullopt);
}

// The pointer leads into m_memberStates and holds only until the list changes, so copy the entry
// before the next co_await.
LessonMemberStateEntity *LessonDetailLogic::stateWithId(const std::optional<QString> &id)
{
    if (!m_memberStates)
        return nullptr;
    const auto found = std::find_if(m_memberStates->begin(), m_memberStates->end(),
                                    [&id](const LessonMemberStateEntity &state) { return state.id == id; });
    return found == m_memberStates->end() ? nullptr : &*found;
}

// Unlike stateWithId, an unset id finds nothing here, so states without a member are not matched
// with each other. The same limit on the pointer's life applies.
LessonMemberStateEntity *LessonDetailLogic::stateOfMember(const std::optional<QString> &memberId)
{
    if (!m_memberStates || !memberId)
        return nullptr;
    const auto found = std::find_if(m_memberStates->begin(), m_memberStates->end(),
                                    [&memberId](const LessonMemberStateEntity &state) {
                                        return state.memberId == memberId;
                                    });
    return found == m_memberStates->end() ? nullptr : &*found;
}

// An empty result tells the caller to stop: the dialog was cancelled, the controller is gone, or
// the lesson update failed, in which case the error has been shown already. Lessons outside a
// pattern get single without a question.
QCoro::Task<std::optional<Scope>> LessonDetailLogic::settleStudentScope(QString failureText)
{
    if (!m_curLesson || !m_curLesson->isPatternLesson())
        co_return Scope::single;
    QPointer<LessonDetailLogic> self(this);
    const std::optional<Scope> scope = co_await SelectUpdateScopeDialog::show(AppDialog::hostWindow(), true);
    if (!self || !scope)
        co_return std::nullopt;
    // The whole series: the students of the series record itself change.
    if (*scope == Scope::series)
        co_return scope;
    // Has to finish before the caller's own post, because it can change which lesson and which
    // student states are current. Callers therefore look at m_memberStates again afterwards.
    const std::optional<UpdateLessonEntity> reply = co_await updateLessonV2(*scope);
    if (!self)
        co_return std::nullopt;
    if (!reply || reply->result != true) {
        lessonDetailStudentsShowError(failureText);
        co_return std::nullopt;
    }
    co_return scope;
}

QCoro::Task<void> LessonDetailLogic::addStudent()
{
    if (!m_curLesson)
        co_return;
    QPointer<LessonDetailLogic> self(this);
    // The picker is told who already takes part; name and id are all that is filled in for it.
    QList<Member> present;
    for (const LessonMemberStateEntity &state : m_memberStates.value_or(lessonDetailStudentsMemberStates())) {
        Member member(state.name.value_or(QString()));
        member.id = state.memberId;
        present.append(std::move(member));
    }
    const std::optional<QList<Member>> picked =
        co_await StudentPicker::pick(AppDialog::hostWindow(), StudentPicker::Mode::several, std::move(present));
    // An empty choice ends here, before the user is asked about a scope for nothing.
    if (!self || !picked || picked->isEmpty())
        co_return;
    const std::optional<Scope> scope = co_await settleStudentScope(L()->lessonAddStudentFailed());
    if (!self || !scope || !m_curLesson)
        co_return;

    // Present after the scope step: the students of the lesson that resulted.
    QSet<QString> presentIds;
    for (const LessonMemberStateEntity &state : m_memberStates.value_or(lessonDetailStudentsMemberStates()))
        if (state.memberId)
            presentIds.insert(*state.memberId);
    QList<Member> added;
    QJsonArray ids;
    // Members without an id or already present are left out. Each accepted id joins the set at
    // once, so repeats in the choice drop out too: with a present, picking a, b, b adds b once.
    for (const Member &member : *picked) {
        if (!member.id || presentIds.contains(*member.id))
            continue;
        presentIds.insert(*member.id);
        added.append(member);
        ids.append(*member.id);
    }
    if (added.isEmpty())
        co_return;

    // Read after the scope step, so the id is that of the resulting lesson. New students start
    // with the lesson's own hours as their deduction.
    QJsonObject body{{QStringLiteral("lessonId"), m_curLesson->id.value_or(QString())},
                     {QStringLiteral("reduceHour"), m_curLesson->lessonHour},
                     {QStringLiteral("memberIdList"), ids}};
    std::optional<lessonDetailStudentsMemberStates> reply = co_await postUnderOverlay<lessonDetailStudentsMemberStates>(addStatePath, std::move(body));
    if (!self || !reply)
        co_return;
    // The picked members supply names, colours and hour figures to the returned states before
    // these join the list, so the redraw has them for the new chips.
    mergeLists(added, *reply);
    if (m_memberStates)
        m_memberStates->append(*reply);
    else
        m_memberStates = *reply;
    redraw();
    if (auto *overlay = LoadingOverlay::find())
        overlay->showSuccess(L()->lessonAddStudentSuccess());
}

// Asks at most one question: the scope on a pattern lesson, a confirmation for a signed-in student
// on others. A student not signed in is removed from a lesson outside a pattern without asking.
QCoro::Task<void> LessonDetailLogic::deleteStudent(LessonMemberStateEntity entry)
{
    if (!m_curLesson)
        co_return;
    QPointer<LessonDetailLogic> self(this);
    if (m_curLesson->isPatternLesson()) {
        // The scope dialog stands for the confirmation on a series.
        const std::optional<Scope> scope = co_await settleStudentScope(L()->lessonRemoveStudentFailed());
        if (!self || !scope)
            co_return;
        // Searched by member and not by state id, since the scope step may have led to a lesson
        // whose states have other ids.
        const LessonMemberStateEntity *resulting = stateOfMember(entry.memberId);
        if (!resulting) {
            lessonDetailStudentsShowError(L()->lessonRemoveStudentFailed());
            co_return;
        }
        entry = *resulting;
    } else if (entry.state) {
        AppDialogRequest confirm;
        confirm.title = L()->commonNotice();
        confirm.content = L()->lessonStudentRemoveConfirm(entry.name.value_or(QString()),
                                                          HourText::withFraction(entry.reduceHour.value_or(0)));
        confirm.type = AppDialogType::danger;
        confirm.cancelText = L()->actionCancel();
        confirm.confirmText = L()->actionDelete();
        const std::optional<bool> answer = co_await AppDialog::show(std::move(confirm));
        // A dialog closed without an answer counts as a no.
        if (!self || answer != true)
            co_return;
    }

    // An unset member or deduction is sent as an explicit null, not left out of the body.
    QJsonObject body{{QStringLiteral("id"), entry.id.value_or(QString())},
                     {QStringLiteral("state"), entry.state},
                     {QStringLiteral("memberId"), entry.memberId ? QJsonValue(*entry.memberId) : QJsonValue()},
                     {QStringLiteral("reduceHour"), entry.reduceHour ? QJsonValue(*entry.reduceHour) : QJsonValue()}};
    const std::optional<QJsonValue> reply = co_await postUnderOverlay<QJsonValue>(deleteStatePath, std::move(body));
    if (!self || !reply)
        co_return;
    if (!JsonRead::isSuccess(*reply)) {
        // A refusal without a message would otherwise look like a tap that did nothing.
        lessonDetailStudentsShowError(L()->lessonRemoveStudentFailed());
        co_return;
    }
    if (m_memberStates)
        m_memberStates->removeIf([&entry](const LessonMemberStateEntity &state) { return state.id == entry.id; });
    // Only a signed-in student gets hours back. The deduction is taken off process, but never
    // below zero: 10 with a deduction of 2 announces 8, 1 with 1.5 announces 0. The figures come
    // from the copied entry, as the list no longer has it.
    if (entry.state && hasFigures(entry))
        announceHours(entry, std::max(0.0, *entry.process - entry.reduceHour.value_or(0)));
    redraw();
    if (auto *overlay = LoadingOverlay::find())
        overlay->showSuccess(L()->lessonRemoveStudentSuccess());
}

// Each unset argument leaves its field alone. For the whole series the entry is used as it came;
// for other scopes it is first exchanged for the same member's state in the resulting lesson.
QCoro::Task<void> LessonDetailLogic::updateLessonStudent(LessonMemberStateEntity entry,
                                                         std::optional<double> reduceHour,
                                                         std::optional<bool> signState,
                                                         std::optional<QString> reason)
{
    if (!m_curLesson)
        co_return;
    QPointer<LessonDetailLogic> self(this);
    if (m_curLesson->isPatternLesson()) {
        const std::optional<Scope> scope = co_await settleStudentScope(L()->lessonUpdateStudentFailed());
        if (!self || !scope)
            co_return;
        // After a materialisation or a split the student is one of the new lesson's.
        if (*scope != Scope::series) {
            const LessonMemberStateEntity *resulting = stateOfMember(entry.memberId);
            if (!resulting)
                co_return;
            entry = *resulting;
        }
    }

    QJsonObject body{{QStringLiteral("id"), entry.id.value_or(QString())}};
    if (reduceHour)
        body.insert(QStringLiteral("reduceHour"), *reduceHour);
    if (signState)
        body.insert(QStringLiteral("state"), *signState);
    // An empty reason counts as none: it is neither sent nor stored below.
    const bool sendsReason = reason && !reason->isEmpty();
    if (sendsReason)
        body.insert(QStringLiteral("reason"), *reason);
    const std::optional<UpdateLessonStudentStateEntity> reply =
        co_await postUnderOverlay<UpdateLessonStudentStateEntity>(updateStatePath, std::move(body));
    if (!self || !reply)
        co_return;

    // Looked up only now, because a pointer taken before the request might no longer be valid. The
    // search by member helps when the list has come to hold other state ids.
    LessonMemberStateEntity *state = stateWithId(entry.id);
    if (!state)
        state = stateOfMember(entry.memberId);
    // The server's answer decides, not the values asked for, and fields it leaves out stay
    // unchanged. The sign state is set first because the reason is stored only for a student who
    // ends up not signed in.
    if (state) {
        if (reply->state)
            state->state = *reply->state == 1;
        if (!state->state && sendsReason)
            state->reason = *reason;
        if (reply->process)
            state->process = *reply->process;
        if (reply->reduceHour)
            state->reduceHour = *reply->reduceHour;
        // Here process is announced as it stands, already replaced by the server's figure if one
        // came, whereas deleteStudent works out the new value itself.
        if (hasFigures(*state))
            announceHours(*state, *state->process);
    }
    // Reached even if no local state matched, since the request was answered all the same.
    if (auto *overlay = LoadingOverlay::find())
        overlay->showToast(L()->lessonUpdateStudentSuccess());
    redraw();
}
