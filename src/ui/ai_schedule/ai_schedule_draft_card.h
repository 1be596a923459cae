#pragma once

#include "core/bean/ai/ai_schedule_draft_v2.h"

#include <QFrame>
#include <functional>

class QBoxLayout;

// The card under an assistant reply that carries a schedule draft. It keeps no state and
// calls no service: every tap goes to a callback, and the chat screen builds a new card after
// each change. A callback left empty hides or disables its control. A callback may replace
// the card, but must delete it later (deleteLater), since the tap is still running in it.
class AiScheduleDraftCard : public QFrame {
    Q_OBJECT
public:
    struct Flags {
        bool isUpdating = false;             // an edit of this draft runs
        bool isConfirming = false;           // its confirmation runs
        bool isUnconfirmed = false;          // its confirmation's answer was lost: being confirmed
        bool isCreatedLessonDeleted = false; // the lesson it created was deleted since
    };
    struct Callbacks {
        std::function<void(const AiMemberV2 &)> onChooseCandidate;
        std::function<void(const AiDraftMemberSlotV2 &, const AiMemberV2 &)> onChooseSlotCandidate;
        std::function<void(const AiDraftMemberSlotV2 &)> onChooseSlotMember;
        std::function<void()> onChooseMembers;
        std::function<void()> onEdit;
        std::function<void()> onConfirm;
        std::function<void()> onRetry;
        std::function<void()> onViewCreatedLesson;
    };

    AiScheduleDraftCard(AiScheduleDraftV2 draft, Flags flags, Callbacks callbacks,
                        QWidget *parent = nullptr);

    const AiScheduleDraftV2 &draft() const { return m_draft; }

    // The text of one missing-field code; an unknown code is shown as it is.
    static QString missingFieldMessage(const QString &code);

private:
    bool isEditable() const;
    bool isConfirmed() const;
    bool isDeleted() const;
    bool isBusy() const { return m_flags.isUpdating || m_flags.isConfirming || m_flags.isUnconfirmed; }

    void addHeader(QBoxLayout *column);
    void addFieldRows(QBoxLayout *column);
    void addUnresolvedSlot(QBoxLayout *column, const AiDraftMemberSlotV2 &slot);
    void addDraftCandidates(QBoxLayout *column);
    void addFooter(QBoxLayout *column);
    std::optional<QString> sourceOf(const QString &key) const;

    AiScheduleDraftV2 m_draft;
    Flags m_flags;
    Callbacks m_callbacks;
};
