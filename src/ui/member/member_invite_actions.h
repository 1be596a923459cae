#pragma once

#include "core/bean/member/member.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <optional>

class Page;

// A student's WeChat binding from the student page: the invitation sheet, making and copying
// a code or a link (one at a time), the rename guide before a link, and undoing the binding.
class MemberInviteActions : public QObject {
    Q_OBJECT
public:
    MemberInviteActions(SharedMember member, Page *page);

    bool isBound() const { return m_bound; }
    void setBound(bool bound);
    bool isBusy() const { return m_busy; }

    QCoro::Task<void> showInviteActions();
    // The code of a fresh invitation, or nothing (a failure was shown, or one is running).
    QCoro::Task<std::optional<QString>> generateInviteCode();
    QCoro::Task<void> generateAndCopyInviteCode();
    QCoro::Task<void> generateAndCopyInviteUrlLink();
    // False to stop: the rename guide was closed without an answer.
    QCoro::Task<bool> prepareInviterName();
    QCoro::Task<void> confirmUnbindWechat();

Q_SIGNALS:
    void changed();

private:
    bool pageShown() const;
    void setBusy(bool busy);

    SharedMember m_member;
    QPointer<Page> m_page;
    bool m_bound = false;
    bool m_busy = false;
};
