/*
 * Holds the two records for work on existing lessons: a candidate to choose from and an action to
 * confirm. Both are filled by fromJson and have no setters; a change of state gives a new object
 * through withLessonState or expired. Equality compares all fields, so such a copy differs from
 * its source whenever a value really changed.
 */
#pragma once

#include "core/bean/ai/ai_member_v2.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// An existing lesson offered for the tutor to pick.
class AiLessonCandidateV2 {
public:
    // Does not report failure: without a "lessonId" the candidate has an empty id, which the
    // caller has to test for.
    static AiLessonCandidateV2 fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const AiLessonCandidateV2 &) const = default;

    const QString &lessonId() const { return m_lessonId; }
    const QString &title() const { return m_title; }
    const std::optional<QDateTime> &startTime() const { return m_startTime; }
    const std::optional<QDateTime> &endTime() const { return m_endTime; }
    // 0 not yet completed, 1 completed.
    const std::optional<qint64> &lessonState() const { return m_lessonState; }

    // nullopt is a valid argument and makes the state unknown again.
    AiLessonCandidateV2 withLessonState(std::optional<qint64> state) const;

private:
    QString m_lessonId;
    QString m_title;
    std::optional<QDateTime> m_startTime;
    std::optional<QDateTime> m_endTime;
    // Unset means that no readable state came, which is not the same as 0.
    std::optional<qint64> m_lessonState;
};

// A change to an existing lesson the server proposes: cancel, move, or complete it.
class AiLessonActionV2 {
public:
    // Serves both as the initial status and as the fallback of fromJson when the status is
    // missing.
    static inline const QString statusPending = QStringLiteral("PENDING");
    static inline const QString statusConfirmed = QStringLiteral("CONFIRMED");
    static inline const QString statusExpired = QStringLiteral("EXPIRED");

    static AiLessonActionV2 fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    // Version, expiry and status count too, so the same actionId with a newer version compares
    // unequal.
    bool operator==(const AiLessonActionV2 &) const = default;

    const QString &actionId() const { return m_actionId; }
    const QString &scheduleId() const { return m_scheduleId; }
    const QString &lessonId() const { return m_lessonId; }
    const QString &title() const { return m_title; }
    const std::optional<QDateTime> &startTime() const { return m_startTime; }
    const std::optional<QDateTime> &endTime() const { return m_endTime; }
    const std::optional<QDateTime> &expiresAt() const { return m_expiresAt; }
    const std::optional<AiMemberV2> &member() const { return m_member; }
    const std::optional<qint64> &currentMemberState() const { return m_currentMemberState; }
    const std::optional<qint64> &proposedLessonState() const { return m_proposedLessonState; }
    const std::optional<qint64> &proposedMemberState() const { return m_proposedMemberState; }
    // 0 when the JSON had no readable version.
    qint64 version() const { return m_version; }
    const QString &actionType() const { return m_actionType; }
    // "请假" marks leave.
    const QString &proposedReason() const { return m_proposedReason; }
    // The flag as it was read, or false after expired(). It does not look at status or expiresAt.
    bool canConfirm() const { return m_canConfirm; }
    const QString &status() const { return m_status; }
    const std::optional<QDateTime> &proposedStartTime() const { return m_proposedStartTime; }
    const std::optional<QDateTime> &proposedEndTime() const { return m_proposedEndTime; }

    // The action type is compared exactly, so "cancel" in lower case is not a cancellation.
    bool isCancel() const { return m_actionType == QLatin1String("CANCEL"); }
    bool isReschedule() const { return m_actionType == QLatin1String("RESCHEDULE"); }
    // Whatever is neither of the two types above counts as completion, also an empty or unknown
    // type. A new action type therefore needs its own test excluded here, or it will be handled as
    // a completion.
    bool isCompletion() const { return !isCancel() && !isReschedule(); }

    // The same action, lapsed and no longer confirmable.
    AiLessonActionV2 expired() const;

private:
    QString m_actionId;
    QString m_scheduleId;
    QString m_lessonId;
    QString m_title;
    std::optional<QDateTime> m_startTime;
    std::optional<QDateTime> m_endTime;
    // Kept as a time like the others, but toJson writes it in a different text form.
    std::optional<QDateTime> m_expiresAt;
    std::optional<AiMemberV2> m_member;
    std::optional<qint64> m_currentMemberState;
    std::optional<qint64> m_proposedLessonState;
    std::optional<qint64> m_proposedMemberState;
    qint64 m_version = 0;
    QString m_actionType;
    QString m_proposedReason;
    bool m_canConfirm = false;
    QString m_status = statusPending;
    std::optional<QDateTime> m_proposedStartTime;
    std::optional<QDateTime> m_proposedEndTime;
};
