#pragma once

#include "ui/lesson/add_lesson/base_add_lesson_page_state.h"

// The several-students tab's state: the title follows the students' names until the tutor
// types or clears it.
class AddMultipleLessonPageState : public BaseAddLessonPageState {
    Q_OBJECT
public:
    static constexpr int generatedTitleLimit = 6;

    explicit AddMultipleLessonPageState(std::shared_ptr<LessonForm> form, QObject *parent = nullptr);

    void setMembers(const QList<Member> &members);
    void removeMemberAt(int index);
    bool isTitleEdited() const { return m_titleEdited; }
    void useStudentNames();
    // Names joined by ",", cut after six characters with "...".
    static QString generateTitle(const QList<Member> &members);

protected:
    void titleEdited() override { m_titleEdited = true; }

private:
    void generateTitleByMembers();
    void setFormMemberIds();

    bool m_titleEdited = false;
};
