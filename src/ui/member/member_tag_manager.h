#pragma once

#include "ui/member/member_tag_manager_logic.h"
#include "ui/routers/page.h"

#include <QCoro/QCoroTask>

class QLabel;
class QVBoxLayout;

// The student-tag library: each tag with its number of students, opening a tag's students,
// adding, editing and deleting. Closes with a MemberTagManagerResult when something changed,
// else with nothing.
class MemberTagManager : public Page {
    Q_OBJECT
public:
    explicit MemberTagManager(QWidget *parent = nullptr);

    MemberTagManagerLogic *logic() const { return m_logic; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    void finish();
    QCoro::Task<void> editTag(std::optional<MemberTag> tag);
    QCoro::Task<void> deleteTag(MemberTag tag);
    QCoro::Task<void> openTagMembers(QString tagId);

    MemberTagManagerLogic *m_logic;
    QLabel *m_count;
    QWidget *m_empty;
    QWidget *m_card;
    QVBoxLayout *m_rows;
};
