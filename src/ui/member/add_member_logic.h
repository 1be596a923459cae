#pragma once

#include "core/bean/member/member.h"
#include "core/service/form_write.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <optional>

// The student form's save. Adding, it sends the typed student; editing, it sends a copy of the
// shared record with the form's fields, and the record takes them only once the service did,
// so a failed save changes no record. Each content of the form is one action (FormWrite): an
// answer that was lost is asked again under its key, never made a second student, and the
// form follows what the service is found to have done with it.
class AddMemberLogic : public QObject {
    Q_OBJECT
public:
    static inline const QString addPath = QStringLiteral("member/addMemberV2");
    static inline const QString updatePath = QStringLiteral("member/updateMember");
    static inline const QString listPath = QStringLiteral("member/getMembersV2");

    // Editing the shared record; none: adding.
    explicit AddMemberLogic(SharedMember member = nullptr, QObject *parent = nullptr);

    bool isEdit() const { return m_member != nullptr; }
    bool isSaving() const { return m_saving; }
    // A save whose answer was lost is not settled yet (the form says 确认中…).
    bool isConfirming() const { return m_write.unsettled(); }
    // The form's save, which leaving the form follows.
    const FormWrite *formWrite() const { return &m_write; }

    // typed: the form's name, mobile, address, colour, tags and, adding, hours and amount.
    QCoro::Task<void> save(Member typed);

Q_SIGNALS:
    // Saving or confirming changed.
    void stateChanged();
    // The form closes with the saved student.
    void closeRequested(const QVariant &result);

private:
    QCoro::Task<void> addMember(Member member, QByteArray content);
    QCoro::Task<void> editMember(Member edited, QByteArray content);
    // The ids of the students the service lists; none when the list could not be read.
    static QCoro::Task<std::optional<QSet<QString>>> listedIds();
    // The student of this name and number in the service's list that was not among before (the
    // ids listed before the add was sent); empty when there is none, nothing when the list
    // could not be read or nothing was known of before: then it cannot tell.
    static QCoro::Task<std::optional<std::optional<Member>>> findAddedStudent(QString name, QString mobile,
                                                                            std::optional<QSet<QString>> before);
    // After an add whose answer was lost: the list, read without a spinner, may show it made.
    QCoro::Task<void> lookForLostAdd(Member member);
    // The student is on the service: told and said even when the form has gone meanwhile; the
    // form closes with it, once.
    static void added(QPointer<AddMemberLogic> self, const Member &created, bool say);
    // The record takes the form's fields: the opener holds the same record.
    static void edited(QPointer<AddMemberLogic> self, SharedMember shared, const Member &edited, bool say);
    // The app settled the form's write while the form stayed open.
    QCoro::Task<void> followSettlement(UnsettledWrites::Outcome outcome);
    void setSaving(bool saving);

    SharedMember m_member;
    bool m_saving = false;
    bool m_done = false;
    // The app found the form's write made: a save in flight sends nothing more.
    bool m_made = false;
    // The last content sent, for a settlement that says it was applied.
    std::optional<Member> m_sent;
    // The students listed before the add was first sent: a read-back counts only one that is
    // new beside them, never an older student of the same name.
    std::optional<QSet<QString>> m_listedBefore;
    FormWrite m_write;
};
