#pragma once

#include "core/bean/recruit/recruit_lead.h"
#include "core/eventbus/event_subscriptions.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>
#include <optional>

class ModalSheet;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class RecruitLeadFollowDateRow;
class RecruitLeadListLogic;
class RecruitLeadStatusChips;

// A lead's follow-up records: a new note with a status and a next follow date, and the
// history below. Saving keeps the sheet open and the chosen status and date. A note not yet
// saved stays with the list's controller, so closing the sheet (to sign in again) loses none.
class RecruitLeadFollowSheet : public QWidget {
    Q_OBJECT
public:
    RecruitLeadFollowSheet(RecruitLead lead, ModalSheet *sheet, RecruitLeadListLogic *drafts = nullptr);

    // Shows the sheet for the lead and completes when it closes.
    static QCoro::Task<void> open(QWidget *context, RecruitLead lead, RecruitLeadListLogic *drafts = nullptr);

    QCoro::Task<void> load();
    QCoro::Task<void> save();
    const QList<RecruitLeadFollowRecord> &records() const { return m_records; }

private:
    void rebuildHistory();
    QWidget *buildRecord(const RecruitLeadFollowRecord &record) const;
    void setSaving(bool saving);

    RecruitLead m_lead;
    QList<RecruitLeadFollowRecord> m_records;
    bool m_loading = true;
    bool m_saving = false;
    std::optional<QString> m_error;
    int m_generation = 0;
    QPlainTextEdit *m_note;
    RecruitLeadStatusChips *m_status;
    RecruitLeadFollowDateRow *m_nextFollow;
    QPushButton *m_save;
    QVBoxLayout *m_history;
    // A history that failed for an ended session loads again after the sign-in.
    EventSubscriptions m_events;
};
