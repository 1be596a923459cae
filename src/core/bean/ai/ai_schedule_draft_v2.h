/*
 * Value types for a lesson proposed by the server: the draft, its warnings and one slot per
 * mentioned name. fromJson builds each object and toJson writes it back. The fields are private
 * and have getters but no setters, so a change of status goes through copyWith, which hands out a
 * new draft. A student can reach a draft as a listed member, through a resolved slot or as the
 * single member, and members() settles which of these counts. canConfirm() then joins that result
 * with the server's own flag.
 */
#pragma once

#include "core/bean/ai/ai_member_v2.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

// One student name the tutor mentioned in a draft for several students.
class AiDraftMemberSlotV2 {
public:
    static AiDraftMemberSlotV2 fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    // Compares member by member, so two slots whose candidates are the same but stand in another
    // order are not equal.
    bool operator==(const AiDraftMemberSlotV2 &) const = default;

    const QString &slotId() const { return m_slotId; }
    const QString &inputName() const { return m_inputName; }
    const std::optional<AiMemberV2> &member() const { return m_member; }
    const QList<AiMemberV2> &memberCandidates() const { return m_memberCandidates; }
    bool isResolved() const;

private:
    QString m_slotId;
    QString m_inputName;
    // Empty as long as no student is set for the name; the candidates are kept apart from it, so a
    // non-empty candidate list alone does not mean that a student was chosen.
    std::optional<AiMemberV2> m_member;
    QList<AiMemberV2> m_memberCandidates;
};

// A warning the server attaches to a draft.
class AiDraftWarningV2 {
public:
    static AiDraftWarningV2 fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const AiDraftWarningV2 &) const = default;

    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }

private:
    QString m_code;
    QString m_message;
};

// A lesson the server proposes to create, waiting for the tutor's confirmation.
class AiScheduleDraftV2 {
public:
    // Statuses are plain texts and not an enum, so a draft can also hold a value outside these
    // three. Comparisons with them are case-sensitive.
    static inline const QString statusDraft = QStringLiteral("DRAFT");
    static inline const QString statusConfirmed = QStringLiteral("CONFIRMED");
    static inline const QString statusExpired = QStringLiteral("EXPIRED");

    static AiScheduleDraftV2 fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    // Takes in every field, including version and status, so a copy that differs only in its
    // status is already unequal to its source.
    bool operator==(const AiScheduleDraftV2 &) const = default;

    // The getters that return references point into this draft. Copy the value if it must outlive
    // the draft, for example when the draft is a temporary returned by fromJson or copyWith.
    const QString &draftId() const { return m_draftId; }
    qint64 version() const { return m_version; }
    const QString &status() const { return m_status; }
    const std::optional<QDateTime> &expiresAt() const { return m_expiresAt; }
    const std::optional<AiMemberV2> &member() const { return m_member; }
    const QList<AiMemberV2> &memberCandidates() const { return m_memberCandidates; }
    // The "members" list as sent; absent is not the same as empty.
    const std::optional<QList<AiMemberV2>> &listedMembers() const { return m_members; }
    const QList<AiDraftMemberSlotV2> &memberSlots() const { return m_memberSlots; }
    const QString &title() const { return m_title; }
    const std::optional<QString> &scheduleId() const { return m_scheduleId; }
    const QString &scheduleName() const { return m_scheduleName; }
    const std::optional<QDateTime> &startTime() const { return m_startTime; }
    const std::optional<QDateTime> &endTime() const { return m_endTime; }
    const std::optional<QString> &startTimeIso() const { return m_startTimeIso; }
    const std::optional<QString> &endTimeIso() const { return m_endTimeIso; }
    const std::optional<qint64> &durationMinutes() const { return m_durationMinutes; }
    const std::optional<QString> &lessonHour() const { return m_lessonHour; }
    const std::optional<qint64> &reminderMinutes() const { return m_reminderMinutes; }
    const QMap<QString, QString> &fieldSources() const { return m_fieldSources; }
    const QStringList &missingFields() const { return m_missingFields; }
    const QList<AiDraftWarningV2> &warnings() const { return m_warnings; }
    // The flag alone, without a look at students or slots; use canConfirm() to decide whether the
    // tutor may confirm.
    bool serverCanConfirm() const { return m_serverCanConfirm; }
    const std::optional<QString> &confirmedLessonId() const { return m_confirmedLessonId; }

    // The listed students; else those of the resolved slots; else the single student.
    QList<AiMemberV2> members() const;
    bool hasUnresolvedMembers() const;
    // The server's verdict, and only with students and no open slot.
    bool canConfirm() const;
    bool usesMultiMemberProtocol() const;

    // A copy in another status that may no longer be confirmed.
    AiScheduleDraftV2 copyWith(const QString &status, std::optional<qint64> version = std::nullopt,
                               std::optional<QString> confirmedLessonId = std::nullopt) const;

private:
    QString m_draftId;
    qint64 m_version = 0;
    QString m_status = statusDraft;
    std::optional<QDateTime> m_expiresAt;
    std::optional<AiMemberV2> m_member;
    QList<AiMemberV2> m_memberCandidates;
    // An absent list and an empty one also differ in operator==, so replacing one by the other
    // makes two drafts unequal.
    std::optional<QList<AiMemberV2>> m_members;
    QList<AiDraftMemberSlotV2> m_memberSlots;
    QString m_title;
    std::optional<QString> m_scheduleId;
    QString m_scheduleName;
    std::optional<QDateTime> m_startTime;
    std::optional<QDateTime> m_endTime;
    // The times are held as text beside the parsed values. QDateTime compares moments while these
    // compare characters, so the same moment written with another offset still makes two drafts
    // unequal.
    std::optional<QString> m_startTimeIso;
    std::optional<QString> m_endTimeIso;
    std::optional<qint64> m_durationMinutes;
    std::optional<QString> m_lessonHour;
    std::optional<qint64> m_reminderMinutes;
    QMap<QString, QString> m_fieldSources;
    QStringList m_missingFields;
    QList<AiDraftWarningV2> m_warnings;
    // Starts as false, so a draft built without the server's word cannot be confirmed.
    bool m_serverCanConfirm = false;
    std::optional<QString> m_confirmedLessonId;
};
