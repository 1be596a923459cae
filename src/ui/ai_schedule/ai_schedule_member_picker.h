#pragma once

#include "core/bean/ai/ai_schedule_draft_v2.h"
#include "ui/dialog/dialog_card.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <functional>

class ModalSheet;
class QCheckBox;
class QPushButton;
class QScrollArea;

// The sheet in which the tutor replaces a draft's whole student list. Names the server did not
// match must be ticked for removal before saving, since the new list drops them; those ticks
// are not handed over. The caller closes the sheet.
class AiScheduleMemberPicker : public DialogCard {
    Q_OBJECT
public:
    // Applies the chosen ids, in the order they were ticked.
    using Save = std::function<QCoro::Task<void>(QStringList memberIds)>;

    AiScheduleMemberPicker(AiScheduleDraftV2 draft, QList<AiMemberV2> selectableMembers, Save onSave,
                           QWidget *parent = nullptr);

    // Opens the picker over context's window, at most 80 % of its height.
    static ModalSheet *open(QWidget *context, AiScheduleDraftV2 draft,
                            QList<AiMemberV2> selectableMembers, Save onSave);

    // Hands the ticked ids to onSave; a failure of onSave is passed on.
    QCoro::Task<void> save();

    const QStringList &selectedIds() const { return m_selectedIds; }
    bool isSaving() const { return m_saving; }
    // The list scrolls so that the whole card stays within this height.
    void setMaximumCardHeight(int height);

private:
    bool canSave() const;
    void refresh();

    AiScheduleDraftV2 m_draft;
    QList<AiMemberV2> m_members;
    Save m_onSave;
    QStringList m_selectedIds;
    QSet<QString> m_removedSlotIds;
    QStringList m_unresolvedSlotIds;
    bool m_saving = false;

    QScrollArea *m_scroll;
    QList<QCheckBox *> m_boxes;
    QPushButton *m_saveButton;
};
