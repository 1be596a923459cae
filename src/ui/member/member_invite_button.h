#pragma once

#include "core/bean/member/member.h"

#include <QPushButton>

class MemberInviteActions;
class Page;

// The right end of the student page's hero card: the pill that invites the student to bind
// WeChat, or the badge of a bound student, which offers to undo the binding.
class MemberInviteButton : public QPushButton {
    Q_OBJECT
public:
    MemberInviteButton(SharedMember member, Page *page, QWidget *parent = nullptr);

    MemberInviteActions *actions() const { return m_actions; }
    void setBound(bool bound);

private:
    void refresh();

    MemberInviteActions *m_actions;
};
