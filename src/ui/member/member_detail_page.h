#pragma once

#include "core/bean/member/member.h"
#include "ui/app/placeholder_page.h"

// A student's detail page. It stands in until the student detail arrives: it shows the
// student's name and id and closes with the student it was given.
class MemberDetailPage : public PlaceholderPage {
    Q_OBJECT
public:
    explicit MemberDetailPage(Member member, QWidget *parent = nullptr);

    const Member &member() const { return m_member; }

    // Shows the student's page over the current screen (over an open side panel too);
    // returns it, or none without a window.
    static MemberDetailPage *open(const Member &member);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    Member m_member;
};
