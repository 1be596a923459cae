// The lesson's students on the test service: adding, removing and changing one student's
// state, with the hours and plan uses that a finished lesson moves.
#include "fake_lesson_api.h"

#include "body_kinds.h"
#include "fake_member_api.h"

#include <QJsonArray>
#include <algorithm>

namespace {
// "state" as the client sends it: true/false, also 1/0. Anything else is no flag.
std::optional<bool> flagOf(const QJsonValue &value)
{
    // Text such as "1" and numbers such as 2 end as no value, which deleteState() and
    // updateState() answer with 400.
    if (value.isBool())
        return value.toBool();
    if (value.isDouble() && (value.toDouble() == 0 || value.toDouble() == 1))
        return value.toDouble() == 1;
    return std::nullopt;
}

// The day in local time. recordUse() and undoUse() are both given this day, and undoing looks for
// an equal date, so taking and giving back must derive it alike.
QDate lessonDay(const QJsonObject &lesson)
{
    return QDateTime::fromMSecsSinceEpoch(lesson.value(u"startTime").toInteger()).date();
}

// The id may be stored as text or as a number: "101" and 101 both give 101. An absent or
// unreadable one gives 0.
qint64 fakeLessonStatesPlanIdOf(const QJsonObject &state)
{
    const QJsonValue id = state.value(u"subscriptionId");
    return id.isString() ? id.toString().toLongLong() : id.toInteger();
}
} // namespace

// Looks in the lesson the hint names, then through all lessons. The pointer leads into m_states
// itself, so it lets the caller edit the state in place but must not be used after its list has
// been changed. lessonId may be null and is written only on success.
QJsonObject *FakeLessonApi::findState(const QString &stateId, QString *lessonId)
{
    // The hint names the lesson, not the position, and the id is still compared there. A stale
    // hint therefore costs a walk but never returns the wrong state.
    if (const auto hint = m_stateAt.constFind(stateId); hint != m_stateAt.cend()) {
        const auto states = m_states.find(*hint);
        if (states != m_states.end()) {
            for (QJsonObject &state : *states) {
                if (state.value(u"id").toString() == stateId) {
                    if (lessonId)
                        *lessonId = states.key();
                    return &state;
                }
            }
        }
    }
    // The first found wins, as the walk finds it.
    m_stateAt.clear();
    QJsonObject *found = nullptr;
    // The walk goes on after the match so that m_stateAt knows every state afterwards. An id seen
    // before is not overwritten, which keeps the hint on the same lesson as the state returned.
    for (auto it = m_states.begin(); it != m_states.end(); ++it) {
        for (QJsonObject &state : it.value()) {
            const QString id = state.value(u"id").toString();
            if (!m_stateAt.contains(id))
                m_stateAt.insert(id, it.key());
            if (!found && id == stateId) {
                if (lessonId)
                    *lessonId = it.key();
                found = &state;
            }
        }
    }
    return found;
}

// What a signed-in student of a finished lesson costs, taken (sign 1) or given back (-1).
void FakeLessonApi::settleAttendance(const QJsonObject &lesson, const QJsonObject &state, int sign)
{
    // Nothing moves unless a member service is attached, the lesson's "states" is 1 and the
    // student is signed in. Callers may thus settle without asking first whether anything was
    // charged.
    if (!m_members || lesson.value(u"states").toInt() != 1 || !state.value(u"state").toBool())
        return;
    const QString memberId = state.value(u"memberId").toString();
    // Billing type 1 adds or removes a day on the student's plan; other types move hours. The
    // results are not looked at, so a plan or student that no longer exists leaves the figures as
    // they are.
    if (state.value(u"billingType").toInt() == 1) {
        if (sign > 0)
            m_members->recordUse(fakeLessonStatesPlanIdOf(state), lessonDay(lesson));
        else
            m_members->undoUse(fakeLessonStatesPlanIdOf(state), lessonDay(lesson));
        return;
    }
    const double hours = state.value(u"reduceHour").toDouble();
    if (sign > 0)
        m_members->deduct(memberId, hours);
    else
        m_members->refund(memberId, hours);
}

// The former member service loses its hook first, or it would go on reporting deletions here. Null
// detaches.
void FakeLessonApi::setMembers(FakeMemberApi *members)
{
    if (m_members && m_members != members)
        m_members->setStudentDeletedHook({});
    m_members = members;
    if (!m_members)
        return;
    // The hook is held by the member service and may outlive this object. The weak pointer tells
    // it that m_alive is gone before it touches this.
    m_members->setStudentDeletedHook([this, alive = std::weak_ptr<int>(m_alive)](const QString &memberId) {
        if (!alive.expired())
            markDeleted(memberId);
    });
}

// The states stay in their lessons and are only flagged, so a lesson still lists a student who was
// deleted. The lessons come from m_lessonsOfMember, which may name one whose states are gone; that
// one is skipped.
void FakeLessonApi::markDeleted(const QString &memberId)
{
    for (const QString &lessonId : m_lessonsOfMember.value(memberId)) {
        const auto states = m_states.find(lessonId);
        if (states == m_states.end())
            continue;
        for (QJsonObject &state : *states) {
            if (state.value(u"memberId").toString() != memberId)
                continue;
            state.insert(QStringLiteral("isDeleted"), 1);
            touch(QStringLiteral("memberStates"), lessonId);
        }
    }
}

// The student starts not signed in and billed by hours. Name and colour are copied only if the
// member service knows him; no id is set here.
QJsonObject FakeLessonApi::newState(const QString &memberId, double reduceHour) const
{
    QJsonObject state{{QStringLiteral("memberId"), memberId},
                      {QStringLiteral("state"), false},
                      {QStringLiteral("reduceHour"), reduceHour},
                      {QStringLiteral("billingType"), 0},
                      {QStringLiteral("isDeleted"), 0}};
    if (const FakeMemberApi::Student *student = m_members ? m_members->student(memberId) : nullptr) {
        state.insert(QStringLiteral("name"), student->name);
        state.insert(QStringLiteral("color"), QString::number(student->color));
    }
    return state;
}

// Students already in the lesson are passed over without an error, and the reply lists just those
// newly added.
TestService::Reply FakeLessonApi::addStates(const Request &request)
{
    const QJsonObject body = request.json().toObject();
    // What it changes: the lesson's states.
    if (m_changes)
        m_changes->track();
    const QString lessonId = body.value(u"lessonId").toString();
    if (!lesson(lessonId))
        return TestService::failure(404, QStringLiteral("课程不存在"));
    if (auto wrong = BodyKinds::refused(
            body, {{u"reduceHour", BodyKinds::number}, {u"memberIdList", BodyKinds::list, BodyKinds::text}}))
        return *wrong;
    // An absent reduceHour is refused here, as it is no number.
    const QJsonValue hours = body.value(u"reduceHour");
    if (!hours.isDouble())
        return TestService::failure(400, QStringLiteral("参数错误"));
    // Its list is made below even when nobody new is added.
    touch(QStringLiteral("memberStates"), lessonId);
    QJsonArray added;
    for (const QJsonValue &value : body.value(u"memberIdList").toArray()) {
        const QString memberId = value.toString();
        // Read anew each round, because the list grows inside the loop. A student named twice in
        // one request is therefore added once.
        const QList<QJsonObject> &present = m_states[lessonId];
        if (memberId.isEmpty()
            || std::any_of(present.cbegin(), present.cend(),
                           [&memberId](const QJsonObject &s) { return s.value(u"memberId").toString() == memberId; }))
            continue;
        addMemberState(lessonId, newState(memberId, hours.toDouble()));
        // withFigures() works on a copy, so the current figures go into the reply and not into the
        // stored state.
        added.append(m_members ? m_members->withFigures(m_states[lessonId].last()) : m_states[lessonId].last());
    }
    return TestService::envelope(added);
}

// The flag must be readable, though its value does not decide what is given back. An unknown state
// id is answered with false, not with a failure.
TestService::Reply FakeLessonApi::deleteState(const Request &request)
{
    const QJsonObject body = request.json().toObject();
    // What it changes: the lesson's states, and the hours or plan use given back.
    if (m_changes)
        m_changes->track();
    if (!flagOf(body.value(u"state")))
        return TestService::failure(400, QStringLiteral("参数错误"));
    QString lessonId;
    const QJsonObject *state = findState(body.value(u"id").toString(), &lessonId);
    if (!state)
        return TestService::envelope(false);
    touch(QStringLiteral("memberStates"), lessonId);
    // The service trusts its own record of the attendance, never the client's flag.
    if (const std::optional<QJsonObject> owner = lesson(lessonId))
        settleAttendance(*owner, *state, -1);
    // Copied before the removal, since state points into the very list that removeIf() rearranges.
    const QString stateId = state->value(u"id").toString();
    m_states[lessonId].removeIf([&stateId](const QJsonObject &s) { return s.value(u"id").toString() == stateId; });
    return TestService::envelope(true);
}

// Changes only the fields the body contains. All refusals come before the first settling, so a
// refused request moves no hours. Example: a signed-in student of a finished lesson goes from 1
// hour to 2; 1 is refunded, 2 are deducted, and his process ends 1 higher.
TestService::Reply FakeLessonApi::updateState(const Request &request)
{
    const QJsonObject body = request.json().toObject();
    // What it changes: the lesson's states, and the hours or plan uses the sign-in moves.
    if (m_changes)
        m_changes->track();
    QString lessonId;
    QJsonObject *state = findState(body.value(u"id").toString(), &lessonId);
    if (!state)
        return TestService::failure(404, QStringLiteral("学员不在本节课中"));
    touch(QStringLiteral("memberStates"), lessonId);
    // Unset means that the body has no "state", which must stay distinct from a false that signs
    // the student out.
    std::optional<bool> signedIn;
    if (body.contains(u"state") && !(signedIn = flagOf(body.value(u"state"))))
        return TestService::failure(400, QStringLiteral("参数错误"));
    if (body.contains(u"reduceHour") && !body.value(u"reduceHour").isDouble())
        return TestService::failure(400, QStringLiteral("参数错误"));
    // Without its lesson the state is still edited, but nothing is settled.
    const std::optional<QJsonObject> owner = lesson(lessonId);
    // Give back what the old attendance cost, then take what the new one costs.
    if (owner)
        settleAttendance(*owner, *state, -1);
    if (signedIn)
        state->insert(QStringLiteral("state"), *signedIn);
    if (body.contains(u"reduceHour"))
        state->insert(QStringLiteral("reduceHour"), body.value(u"reduceHour").toDouble());
    if (body.contains(u"reason"))
        state->insert(QStringLiteral("reason"), body.value(u"reason"));
    if (owner)
        settleAttendance(*owner, *state, 1);
    // Stored as a boolean, answered as 1 or 0.
    QJsonObject reply{{QStringLiteral("state"), state->value(u"state").toBool() ? 1 : 0},
                      {QStringLiteral("reduceHour"), state->value(u"reduceHour").toDouble()}};
    // With a member service attached, withFigures() strips process for an unknown student, and the
    // reply then leaves it out too.
    const QJsonObject figures = m_members ? m_members->withFigures(*state) : *state;
    if (figures.contains(u"process"))
        reply.insert(QStringLiteral("process"), figures.value(u"process"));
    return TestService::envelope(reply);
}
