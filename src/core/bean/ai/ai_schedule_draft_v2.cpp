/*
 * Carries a proposed lesson between JSON and a value object and decides whether it can be
 * confirmed. The students may come in three shapes, as a member list, as slots still to be
 * matched, or as a single member, and members() reduces them to one list. canConfirm() joins that
 * list with the server's own flag, the start and the duration. After a step in the flow, copyWith
 * gives a draft with a new status that is no longer confirmable.
 */
#include "core/bean/ai/ai_schedule_draft_v2.h"

#include "core/bean/ai/ai_json.h"
#include "core/json/json_read.h"

AiDraftMemberSlotV2 AiDraftMemberSlotV2::fromJson(const QJsonObject &json)
{
    AiDraftMemberSlotV2 slot;
    slot.m_slotId = AiJson::text(json.value(u"slotId"));
    slot.m_inputName = AiJson::text(json.value(u"inputName"));
    slot.m_member = AiJson::objectOf<AiMemberV2>(json.value(u"member"));
    // Repeated and id-less candidates are removed here, whereas the draft's own memberCandidates
    // are kept as they came.
    slot.m_memberCandidates = AiMemberV2::uniqueList(json.value(u"memberCandidates"));
    return slot;
}

QJsonObject AiDraftMemberSlotV2::toJson() const
{
    QJsonObject json{{QStringLiteral("slotId"), m_slotId}, {QStringLiteral("inputName"), m_inputName}};
    AiJson::insertIfSet(json, u"member", m_member);
    if (!m_memberCandidates.isEmpty())
        json.insert(u"memberCandidates", AiJson::toJsonArray(m_memberCandidates));
    return json;
}

// A slot needs its own id as well as a member with an id; a member object with an empty id leaves
// it open.
bool AiDraftMemberSlotV2::isResolved() const
{
    return !m_slotId.isEmpty() && m_member && !m_member->id().isEmpty();
}

AiDraftWarningV2 AiDraftWarningV2::fromJson(const QJsonObject &json)
{
    AiDraftWarningV2 warning;
    warning.m_code = AiJson::text(json.value(u"code"));
    warning.m_message = AiJson::text(json.value(u"message"));
    return warning;
}

QJsonObject AiDraftWarningV2::toJson() const
{
    return QJsonObject{{QStringLiteral("code"), m_code}, {QStringLiteral("message"), m_message}};
}

AiScheduleDraftV2 AiScheduleDraftV2::fromJson(const QJsonObject &json)
{
    AiScheduleDraftV2 draft;
    draft.m_draftId = AiJson::text(json.value(u"draftId"));
    // A missing or unreadable version becomes 0.
    draft.m_version = AiJson::intValue(json.value(u"version")).value_or(0);
    draft.m_status = AiJson::text(json.value(u"status"), statusDraft);
    draft.m_expiresAt = AiJson::dateTimeValue(json.value(u"expiresAt"));
    draft.m_member = AiJson::objectOf<AiMemberV2>(json.value(u"member"));
    draft.m_memberCandidates = AiJson::objectList<AiMemberV2>(json.value(u"memberCandidates"));
    const QJsonValue members = json.value(u"members");
    // Only a real array sets the list, and an empty array sets it too. members() depends on this
    // difference: a set but empty list means no members, an unset one means look at the slots.
    if (members.isArray())
        draft.m_members = AiMemberV2::uniqueList(members);
    draft.m_memberSlots = AiJson::objectList<AiDraftMemberSlotV2>(json.value(u"memberSlots"));
    draft.m_title = AiJson::text(json.value(u"title"));
    draft.m_scheduleId = AiJson::nullableText(json.value(u"scheduleId"));
    draft.m_scheduleName = AiJson::text(json.value(u"scheduleName"));
    draft.m_startTime = AiJson::dateTimeValue(json.value(u"startTime"));
    draft.m_endTime = AiJson::dateTimeValue(json.value(u"endTime"));
    draft.m_startTimeIso = AiJson::nullableText(json.value(u"startTimeIso"));
    draft.m_endTimeIso = AiJson::nullableText(json.value(u"endTimeIso"));
    draft.m_durationMinutes = AiJson::intValue(json.value(u"durationMinutes"));
    // Hours are a number or its text; an object or a list is no hours at all.
    const QJsonValue lessonHour = json.value(u"lessonHour");
    // Kept as text, and a blank text counts as absent.
    if (lessonHour.isString() || lessonHour.isDouble())
        draft.m_lessonHour = AiJson::nullableText(lessonHour);
    draft.m_reminderMinutes = AiJson::intValue(json.value(u"reminderMinutes"));
    const QJsonValue sources = json.value(u"fieldSources");
    // Without an object the map stays empty, and toJson then leaves the key out.
    if (sources.isObject()) {
        const QJsonObject object = sources.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            draft.m_fieldSources.insert(it.key(), JsonRead::textForm(it.value()));
    }
    draft.m_missingFields = AiJson::stringList(json.value(u"missingFields"));
    draft.m_warnings = AiJson::objectList<AiDraftWarningV2>(json.value(u"warnings"));
    // Only one of the conditions that canConfirm() tests, so a true here does not yet make the
    // draft confirmable.
    draft.m_serverCanConfirm = JsonRead::isTrue(json.value(u"canConfirm"));
    draft.m_confirmedLessonId = AiJson::nullableText(json.value(u"confirmedLessonId"));
    return draft;
}

QJsonObject AiScheduleDraftV2::toJson() const
{
    // "canConfirm" is written from the stored server flag and not from canConfirm(), so reading
    // the JSON back does not mix in the local checks.
    QJsonObject json{{QStringLiteral("draftId"), m_draftId},
                     {QStringLiteral("version"), m_version},
                     {QStringLiteral("status"), m_status},
                     {QStringLiteral("title"), m_title},
                     {QStringLiteral("scheduleName"), m_scheduleName},
                     {QStringLiteral("canConfirm"), m_serverCanConfirm}};
    if (m_expiresAt)
        json.insert(u"expiresAt", AiJson::isoUtc(*m_expiresAt));
    AiJson::insertIfSet(json, u"member", m_member);
    if (!m_memberCandidates.isEmpty())
        json.insert(u"memberCandidates", AiJson::toJsonArray(m_memberCandidates));
    // Written even when empty, because a present list overrides the slots when read again. The
    // other lists can be left out when empty, since they read the same either way.
    if (m_members)
        json.insert(u"members", AiJson::toJsonArray(*m_members));
    if (!m_memberSlots.isEmpty())
        json.insert(u"memberSlots", AiJson::toJsonArray(m_memberSlots));
    AiJson::insertIfSet(json, u"scheduleId", m_scheduleId);
    AiJson::insertIfSet(json, u"startTime", m_startTime);
    AiJson::insertIfSet(json, u"endTime", m_endTime);
    AiJson::insertIfSet(json, u"startTimeIso", m_startTimeIso);
    AiJson::insertIfSet(json, u"endTimeIso", m_endTimeIso);
    AiJson::insertIfSet(json, u"durationMinutes", m_durationMinutes);
    AiJson::insertIfSet(json, u"lessonHour", m_lessonHour);
    AiJson::insertIfSet(json, u"reminderMinutes", m_reminderMinutes);
    if (!m_fieldSources.isEmpty()) {
        QJsonObject sources;
        for (auto it = m_fieldSources.begin(); it != m_fieldSources.end(); ++it)
            sources.insert(it.key(), it.value());
        json.insert(u"fieldSources", sources);
    }
    if (!m_missingFields.isEmpty())
        json.insert(u"missingFields", QJsonArray::fromStringList(m_missingFields));
    if (!m_warnings.isEmpty())
        json.insert(u"warnings", AiJson::toJsonArray(m_warnings));
    AiJson::insertIfSet(json, u"confirmedLessonId", m_confirmedLessonId);
    return json;
}

// The first shape present wins: the member list, then the slots, then the single member. Slots
// that are all open give an empty list and do not fall back to the single member.
QList<AiMemberV2> AiScheduleDraftV2::members() const
{
    if (m_members)
        return *m_members;
    if (!m_memberSlots.isEmpty()) {
        QList<AiMemberV2> resolved;
        // Open slots are skipped, so three slots with one open give two members. The result alone
        // cannot show that someone is missing; hasUnresolvedMembers() tells that.
        for (const AiDraftMemberSlotV2 &slot : m_memberSlots)
            if (slot.isResolved())
                resolved.append(*slot.member());
        return resolved;
    }
    if (m_member)
        return {*m_member};
    return {};
}

// False when there are no slots at all, so drafts in the other shapes are not held back by it.
bool AiScheduleDraftV2::hasUnresolvedMembers() const
{
    for (const AiDraftMemberSlotV2 &slot : m_memberSlots)
        if (!slot.isResolved())
            return true;
    return false;
}

// Each condition can block alone: a duration of 0 or none fails, and so does one open slot beside
// two matched ones. The end time is not consulted.
bool AiScheduleDraftV2::canConfirm() const
{
    // A lesson needs a start and a positive length whatever the server says.
    return m_serverCanConfirm && m_startTime && m_durationMinutes && *m_durationMinutes > 0
           && !members().isEmpty() && !hasUnresolvedMembers();
}

// An empty but present member list counts as well, since only its presence is tested.
bool AiScheduleDraftV2::usesMultiMemberProtocol() const
{
    return m_members.has_value() || !m_memberSlots.isEmpty();
}

// The status is always replaced, while nullopt for the version or the lesson id keeps the value of
// this draft.
AiScheduleDraftV2 AiScheduleDraftV2::copyWith(const QString &status, std::optional<qint64> version,
                                              std::optional<QString> confirmedLessonId) const
{
    AiScheduleDraftV2 copy = *this;
    copy.m_status = status;
    if (version)
        copy.m_version = *version;
    if (confirmedLessonId)
        copy.m_confirmedLessonId = std::move(confirmedLessonId);
    // The flag was given for the earlier state, so the copy drops it whatever the new status is.
    // canConfirm() stays false on the copy and on copies made from it.
    copy.m_serverCanConfirm = false;
    return copy;
}
