#pragma once

#include "core/bean/recruit/recruit_lead.h"
#include "core/http/write_action.h"
#include "core/service/form_write.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <optional>

class ModalSheet;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class RecruitLeadFollowDateRow;
class RecruitLeadListLogic;
class RecruitLeadStatusChips;

// Adds a lead by hand, or edits or deletes one: its texts, status and next follow date. A save
// or a delete that went through closes it and reloads the list; a failure keeps it open with
// everything typed. Save and delete wait for their request before they take another click.
// Each content of the form is one save (FormWrite): saved again unchanged after a lost answer it
// repeats its key; while that save is unconfirmed the form says 确认中… and sends no changed
// content (a second lead could result), and it closes as saved once the save is found made.
class RecruitLeadEditor : public QWidget {
    Q_OBJECT
public:
    RecruitLeadEditor(RecruitLead lead, bool editing, RecruitLeadListLogic *list, ModalSheet *sheet);

    // Shows the editor for the lead, or for a new lead of the list, and completes when it closes.
    static QCoro::Task<void> open(QWidget *context, RecruitLeadListLogic *list, std::optional<RecruitLead> lead);

    // The lead as the form holds it now.
    RecruitLead formLead() const;
    QCoro::Task<void> save();
    QCoro::Task<void> remove();

private:
    QWidget *buildForm();
    void setBusy(bool busy);
    void showConfirming();
    // The app settled the form's save while the form stayed open.
    void followSettlement(UnsettledWrites::Outcome outcome);
    // After a save or delete: a failure is shown and frees the form; else the sheet closes and
    // the list reloads. True when it went through.
    static QCoro::Task<bool> settle(std::exception_ptr failure, QPointer<RecruitLeadEditor> self,
                                    QPointer<ModalSheet> sheet, QPointer<RecruitLeadListLogic> list);

    RecruitLead m_lead;
    bool m_editing;
    QPointer<RecruitLeadListLogic> m_list;
    QPointer<ModalSheet> m_sheet;
    bool m_busy = false;
    FormWrite m_write;
    // Its deletes: a retry after a lost answer goes with the same key.
    WriteAction m_deleteAction;
    QLabel *m_confirming = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_phone = nullptr;
    QLineEdit *m_grade = nullptr;
    QLineEdit *m_subject = nullptr;
    QLineEdit *m_intended = nullptr;
    QLineEdit *m_referrer = nullptr;
    QPlainTextEdit *m_remark = nullptr;
    RecruitLeadStatusChips *m_status = nullptr;
    RecruitLeadFollowDateRow *m_nextFollow = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_delete = nullptr;
};
