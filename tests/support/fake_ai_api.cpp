/*
 * Answers the assistant's chat, draft and lesson-action calls in tests from a list of rules and
 * two in-memory registries. A chat reply that carries a draft or an action puts it into its
 * registry, where later edit and confirm calls find it by the id in the path. Those calls check
 * the path, the record, an earlier confirm, expiry and version in that order, and only then change
 * the stored object in place. Generated draft, action and lesson ids draw on one counter, and
 * expiry follows the clock passed in. Confirming a draft also stores a lesson when a lesson fake
 * is given.
 */
#include "fake_ai_api.h"

#include "core/app/clock.h"
#include "core/bean/ai/ai_json.h"
#include "core/bean/ai/ai_schedule_draft_v2.h"
#include "fake_device_api.h"
#include "fake_lesson_api.h"
#include "fake_practice_api.h"

#include <QJsonArray>

namespace {
const QString fakeAiDraftsPrefix = QStringLiteral("ai/v2/schedule-drafts/");
const QString fakeAiActionsPrefix = QStringLiteral("ai/v2/lesson-actions/");
const QString fakeAiConfirm = QStringLiteral("/confirm");

// The id and whether the path ends in "/confirm"; the logged path is already decoded.
std::pair<QString, bool> fakeAiIdOf(const QString &path, const QString &prefix)
{
    // The prefix is cut by length alone, so path must start with it. For
    // "ai/v2/schedule-drafts/draft-3/confirm" the rest is "draft-3/confirm" and the result
    // {"draft-3", true}; without the ending it is {"draft-3", false}.
    QString rest = path.mid(prefix.size());
    const bool confirm = rest.endsWith(fakeAiConfirm);
    if (confirm)
        rest.chop(fakeAiConfirm.size());
    return {rest, confirm};
}

QJsonObject fakeAiNoneContext()
{
    return QJsonObject{{QStringLiteral("kind"), QStringLiteral("NONE")}};
}
} // namespace

// The handlers capture this object and the device fake, so both must stay alive at the same
// address while the service takes calls. signedIn refuses a call without a live session's token
// before chat, draftCall or actionCall sees it. lessons and practice may be null.
FakeAiApi::FakeAiApi(TestService &service, const FakeDeviceApi &devices, const Clock &clock,
                     FakeLessonApi *lessons, FakePracticeApi *practice)
    : m_clock(clock)
    , m_lessons(lessons)
    , m_practice(practice)
{
    service.on(QStringLiteral("ai/v2/chat"),
               devices.signedIn([this](const TestService::Request &request) { return chat(request); }),
               QStringLiteral("POST"));
    // Registered without a method because edits come as PATCH and confirms as POST under one
    // prefix; draftCall tells them apart.
    service.onPrefix(fakeAiDraftsPrefix, devices.signedIn([this](const TestService::Request &request) {
        return draftCall(request);
    }));
    service.onPrefix(fakeAiActionsPrefix, devices.signedIn([this](const TestService::Request &request) {
        return actionCall(request);
    }), QStringLiteral("POST"));
}

QJsonObject FakeAiApi::member(const QString &id, const QString &name)
{
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}};
}

// Defaults go in only where a field is absent, so a test can register a draft that is already
// confirmed or at a later version. An id already in the registry has its draft replaced.
// "missingFields" and "canConfirm" stay as given until an edit runs recompute.
QString FakeAiApi::addDraft(QJsonObject draft)
{
    if (AiJson::text(draft.value(u"draftId")).isEmpty())
        draft.insert(QStringLiteral("draftId"), QStringLiteral("draft-%1").arg(m_nextId++));
    if (!draft.contains(u"version"))
        draft.insert(QStringLiteral("version"), 1);
    if (!draft.contains(u"status"))
        draft.insert(QStringLiteral("status"), QStringLiteral("DRAFT"));
    const QString id = AiJson::text(draft.value(u"draftId"));
    m_drafts.insert(id, draft);
    return id;
}

std::optional<QJsonObject> FakeAiApi::draft(const QString &draftId) const
{
    const auto it = m_drafts.find(draftId);
    return it == m_drafts.end() ? std::nullopt : std::optional<QJsonObject>(*it);
}

// Shares the counter with drafts but uses the bare number: after "draft-1" the next generated
// action id is "2". lapsedCode is kept beside the action, not in it, so it does not show up in the
// stored JSON.
QString FakeAiApi::addAction(QJsonObject action, int lapsedCode)
{
    if (AiJson::text(action.value(u"actionId")).isEmpty())
        action.insert(QStringLiteral("actionId"), QString::number(m_nextId++));
    if (!action.contains(u"version"))
        action.insert(QStringLiteral("version"), 1);
    if (!action.contains(u"status"))
        action.insert(QStringLiteral("status"), QStringLiteral("PENDING"));
    const QString id = AiJson::text(action.value(u"actionId"));
    m_actions.insert(id, action);
    m_lapsedCodes.insert(id, lapsedCode);
    return id;
}

std::optional<QJsonObject> FakeAiApi::action(const QString &actionId) const
{
    const auto it = m_actions.find(actionId);
    return it == m_actions.end() ? std::nullopt : std::optional<QJsonObject>(*it);
}

// A record whose "expiresAt" gives no time does not lapse. The limit itself counts as lapsed: with
// expiresAt 5000 the record is live at 4999 and gone at 5000.
bool FakeAiApi::lapsed(const QJsonObject &record) const
{
    const auto expiresAt = AiJson::dateTimeValue(record.value(u"expiresAt"));
    return expiresAt && expiresAt->toMSecsSinceEpoch() <= m_clock.nowMs();
}

// Only ids not yet registered are added. The same rule can therefore answer twice without undoing
// edits or a confirm made since its first reply.
void FakeAiApi::remember(const QJsonObject &reply)
{
    const QJsonValue draftValue = reply.value(u"scheduleDraft");
    if (draftValue.isObject() && !m_drafts.contains(AiJson::text(draftValue.toObject().value(u"draftId"))))
        addDraft(draftValue.toObject());
    const QJsonValue actionValue = reply.value(u"lessonAction");
    if (actionValue.isObject() && !m_actions.contains(AiJson::text(actionValue.toObject().value(u"actionId"))))
        addAction(actionValue.toObject());
}

TestService::Reply FakeAiApi::chat(const TestService::Request &request)
{
    const QJsonObject body = request.json().toObject();
    const QString message = body.value(u"message").toString();
    // An unset condition fits any request. A key absent from the body reads as an empty string, so
    // a rule that wants an empty value fits a request with nothing picked.
    const auto fits = [&body](const std::optional<QString> &wanted, QStringView key) {
        return !wanted || body.value(key).toString() == *wanted;
    };
    // Rules are tried in the order they were added and the first fit wins, so narrow rules must be
    // added before broad ones.
    for (const ChatRule &rule : std::as_const(m_rules)) {
        if (rule.message && *rule.message != message)
            continue;
        // The pattern may match anywhere in the message unless it carries its own anchors. When a
        // rule has both a message and a pattern, both must fit.
        if (rule.pattern && !rule.pattern->match(message).hasMatch())
            continue;
        if (!fits(rule.selectedMemberId, u"selectedMemberId") || !fits(rule.selectedLessonId, u"selectedLessonId")
            || !fits(rule.activeDraftId, u"activeDraftId"))
            continue;
        remember(rule.reply);
        return TestService::envelope(rule.reply);
    }
    // Reached only when no rule fits. An empty result falls through to the default answer, while a
    // given one is remembered like a rule's reply so that its draft can be edited next.
    if (m_understanding)
        if (const std::optional<QJsonObject> reply = m_understanding(body)) {
            remember(*reply);
            return TestService::envelope(*reply);
        }
    return TestService::envelope(QJsonObject{{QStringLiteral("type"), QStringLiteral("answer")},
                                             {QStringLiteral("message"), defaultAnswer}});
}

// Finds the name for an id that an edit sends on its own. Candidates are gathered from the draft,
// then its slots, then the practice fake's students.
QJsonObject FakeAiApi::memberById(const QJsonObject &draft, const QString &id) const
{
    QJsonArray known = draft.value(u"memberCandidates").toArray();
    for (const QJsonValue &slot : draft.value(u"memberSlots").toArray())
        for (const QJsonValue &candidate : slot.toObject().value(u"memberCandidates").toArray())
            known.append(candidate);
    if (m_practice)
        for (const QJsonValue &student : m_practice->data().students)
            known.append(student);
    // The first match wins, so a name offered in the draft goes before the practice fake's. An id
    // found nowhere still gives a student, with an empty name.
    for (const QJsonValue &candidate : std::as_const(known))
        if (AiJson::text(candidate.toObject().value(u"id")) == id)
            return member(id, AiJson::text(candidate.toObject().value(u"name")));
    return member(id, QString());
}

// Works from the draft's fields alone and overwrites the earlier results, so it must run after the
// edits are in place.
void FakeAiApi::recompute(QJsonObject &draft)
{
    bool hasMember = draft.value(u"member").isObject() || !draft.value(u"members").toArray().isEmpty();
    bool unresolved = false;
    const QJsonArray slots = draft.value(u"memberSlots").toArray();
    for (const QJsonValue &slot : slots) {
        const bool resolved = slot.toObject().value(u"member").isObject();
        hasMember = hasMember || resolved;
        // One open slot is enough to keep "MEMBER" missing. With two slots of which one has a
        // student, hasMember and unresolved are both true and the draft cannot be confirmed yet.
        unresolved = unresolved || !resolved;
    }
    QJsonArray missing;
    if (!hasMember || unresolved)
        missing.append(QStringLiteral("MEMBER"));
    if (!draft.contains(u"startTime"))
        missing.append(QStringLiteral("START_TIME"));
    if (draft.value(u"title").toString().trimmed().isEmpty())
        missing.append(QStringLiteral("TITLE"));
    if (!draft.contains(u"durationMinutes"))
        missing.append(QStringLiteral("DURATION_MINUTES"));
    if (!draft.contains(u"lessonHour"))
        missing.append(QStringLiteral("LESSON_HOUR"));
    draft.insert(QStringLiteral("missingFields"), missing);
    draft.insert(QStringLiteral("canConfirm"), missing.isEmpty());
    const auto start = AiJson::intValue(draft.value(u"startTime"));
    const auto minutes = AiJson::intValue(draft.value(u"durationMinutes"));
    // The start is in milliseconds and the length in minutes: 1700000000000 with 90 minutes adds
    // 5400000 and gives "1700005400000", written as a string.
    if (start && minutes)
        draft.insert(QStringLiteral("endTime"), QString::number(*start + *minutes * 60000));
}

TestService::Reply FakeAiApi::draftCall(const TestService::Request &request)
{
    const auto [id, confirm] = fakeAiIdOf(request.path, fakeAiDraftsPrefix);
    // Lets through just two forms: PATCH without "/confirm" and POST with it. PATCH with
    // "/confirm" fails the first test as true == true, a GET without it as false == false, and a
    // GET with it fails the second test.
    if ((request.method == QLatin1String("PATCH")) == confirm
        || (confirm && request.method != QLatin1String("POST")))
        return TestService::failure(404, QStringLiteral("no such path: ") + request.path);
    auto it = m_drafts.find(id);
    if (it == m_drafts.end())
        return TestService::failure(4301, QStringLiteral("草稿不存在"));
    // A reference into the registry, so each insert below changes the stored draft itself.
    QJsonObject &stored = *it;
    const QJsonObject body = request.json().toObject();
    const qint64 version = AiJson::intValue(stored.value(u"version")).value_or(0);
    // Comes before the expiry and version checks because a repeated confirm still carries the
    // version from before the first one. It gets the same lesson id back and no second lesson is
    // made.
    if (confirm && stored.value(u"status").toString() == QLatin1String("CONFIRMED"))
        return TestService::envelope(QJsonObject{
            {QStringLiteral("draftId"), id}, {QStringLiteral("status"), QStringLiteral("CONFIRMED")},
            {QStringLiteral("lessonId"), stored.value(u"confirmedLessonId")},
            {QStringLiteral("version"), version}, {QStringLiteral("alreadyConfirmed"), true},
            {QStringLiteral("context"), fakeAiNoneContext()}});
    if (lapsed(stored))
        return TestService::failure(4302, QStringLiteral("草稿已过期"));
    // An empty optional is unequal to any number, so a body that yields no version counts as stale
    // too. The stored draft goes back with the failure so the client can carry on from it.
    if (AiJson::intValue(body.value(u"version")) != version)
        return TestService::failure(4303, QStringLiteral("草稿已更新"),
                                    QJsonObject{{QStringLiteral("latestDraft"), stored}});

    if (!confirm) {
        const QJsonObject updates = body.value(u"updates").toObject();
        // Keys absent from the updates leave the stored value alone, which is what makes this a
        // partial edit.
        for (const QString &key : {QStringLiteral("title"), QStringLiteral("startTime"),
                                  QStringLiteral("durationMinutes"), QStringLiteral("lessonHour")})
            if (updates.contains(key))
                stored.insert(key, updates.value(key));
        // Three cases: an absent key keeps the reminder, null takes it off the draft, and a value
        // replaces it.
        if (updates.contains(u"reminderMinutes")) {
            if (updates.value(u"reminderMinutes").isNull())
                stored.remove(u"reminderMinutes");
            else
                stored.insert(QStringLiteral("reminderMinutes"), updates.value(u"reminderMinutes"));
        }
        if (updates.contains(u"memberId"))
            stored.insert(QStringLiteral("member"), memberById(stored, updates.value(u"memberId").toString()));
        // The list replaces the stored students as a whole; it is not merged with them.
        if (updates.contains(u"memberIds")) {
            QJsonArray members;
            for (const QJsonValue &memberId : updates.value(u"memberIds").toArray())
                members.append(memberById(stored, memberId.toString()));
            stored.insert(QStringLiteral("members"), members);
        }
        if (updates.contains(u"memberSelection")) {
            const QJsonObject selection = updates.value(u"memberSelection").toObject();
            QJsonArray slots = stored.value(u"memberSlots").toArray();
            for (qsizetype i = 0; i < slots.size(); ++i) {
                QJsonObject slot = slots.at(i).toObject();
                if (slot.value(u"slotId").toString() != selection.value(u"slotId").toString())
                    continue;
                slot.insert(QStringLiteral("member"), memberById(stored, selection.value(u"memberId").toString()));
                // at(i).toObject() gives a copy, so the changed slot has to be put back into the
                // array, and the array back into the draft after the loop.
                slots.replace(i, slot);
            }
            stored.insert(QStringLiteral("memberSlots"), slots);
        }
        // An edit sent with version 1 leaves the draft at 2, and a second edit still sending 1
        // then gets 4303.
        stored.insert(QStringLiteral("version"), version + 1);
        recompute(stored);
        return TestService::envelope(stored);
    }

    // This id stands when there is no lesson fake; otherwise addLessonFor's id replaces it. The
    // counter moves on either way.
    QString lessonId = QStringLiteral("lesson-ai-%1").arg(m_nextId++);
    if (m_lessons) {
        const auto start = AiJson::dateTimeValue(stored.value(u"startTime"));
        // A draft without a usable start or length still gives a lesson, starting at the epoch or
        // lasting 60 minutes.
        QJsonObject lesson = FakeLessonApi::single(start.value_or(QDateTime::fromMSecsSinceEpoch(0)),
                                                   int(AiJson::intValue(stored.value(u"durationMinutes")).value_or(60)),
                                                   stored.value(u"title").toString());
        QStringList memberIds;
        for (const AiMemberV2 &member : AiScheduleDraftV2::fromJson(stored).members())
            memberIds.append(member.id());
        // The students go to the lesson fake twice: as comma-joined text in the lesson, "7,9" for
        // two of them, and as a list argument.
        lesson.insert(QStringLiteral("memberIds"), memberIds.join(QLatin1Char(',')));
        lesson.insert(QStringLiteral("lessonHour"), AiJson::text(stored.value(u"lessonHour")).toDouble());
        if (const auto reminder = AiJson::intValue(stored.value(u"reminderMinutes")))
            lesson.insert(QStringLiteral("reminderMinutes"), *reminder);
        const QString scheduleId = AiJson::nullableText(stored.value(u"scheduleId"))
                                       .value_or(m_lessons->defaultScheduleId());
        lessonId = m_lessons->addLessonFor(scheduleId, lesson, memberIds);
    }
    // The lesson id is kept in the draft because the repeated-confirm reply above reads it from
    // there. The version rises as for an edit, so a late edit with the old version is refused.
    stored.insert(QStringLiteral("status"), QStringLiteral("CONFIRMED"));
    stored.insert(QStringLiteral("version"), version + 1);
    stored.insert(QStringLiteral("canConfirm"), false);
    stored.insert(QStringLiteral("confirmedLessonId"), lessonId);
    return TestService::envelope(QJsonObject{
        {QStringLiteral("draftId"), id}, {QStringLiteral("status"), QStringLiteral("CONFIRMED")},
        {QStringLiteral("lessonId"), lessonId}, {QStringLiteral("version"), version + 1},
        {QStringLiteral("alreadyConfirmed"), false}, {QStringLiteral("context"), fakeAiNoneContext()}});
}

TestService::Reply FakeAiApi::actionCall(const TestService::Request &request)
{
    const auto [id, confirm] = fakeAiIdOf(request.path, fakeAiActionsPrefix);
    if (!confirm)
        return TestService::failure(404, QStringLiteral("no such path: ") + request.path);
    auto it = m_actions.find(id);
    if (it == m_actions.end())
        return TestService::failure(4305, QStringLiteral("操作已失效"));
    QJsonObject &stored = *it;
    const qint64 version = AiJson::intValue(stored.value(u"version")).value_or(0);
    // Built before the checks because the first confirm and a repeated one send the same fields
    // and differ only in "alreadyConfirmed".
    const QJsonObject reply{{QStringLiteral("actionId"), id},
                            {QStringLiteral("status"), QStringLiteral("CONFIRMED")},
                            {QStringLiteral("lessonState"), QStringLiteral("1")},
                            {QStringLiteral("memberState"), stored.value(u"proposedMemberState")}};
    // A repeat is answered before the expiry and version checks and does not reach the applier, so
    // the action is carried out once.
    if (stored.value(u"status").toString() == QLatin1String("CONFIRMED")) {
        QJsonObject again = reply;
        again.insert(QStringLiteral("alreadyConfirmed"), true);
        return TestService::envelope(again);
    }
    // Expiry and a stale version share the code given to addAction, so a client cannot tell them
    // apart here.
    if (lapsed(stored) || AiJson::intValue(request.json().toObject().value(u"version")) != version)
        return TestService::failure(m_lapsedCodes.value(id, 4305), QStringLiteral("操作已失效"));
    // The applier runs before the status changes. If it refuses, the action keeps its status and
    // can be confirmed again.
    if (m_actionApplier)
        if (std::optional<TestService::Reply> refused = m_actionApplier(stored, request))
            return *refused;
    stored.insert(QStringLiteral("status"), QStringLiteral("CONFIRMED"));
    stored.insert(QStringLiteral("canConfirm"), false);
    QJsonObject done = reply;
    done.insert(QStringLiteral("alreadyConfirmed"), false);
    return TestService::envelope(done);
}
