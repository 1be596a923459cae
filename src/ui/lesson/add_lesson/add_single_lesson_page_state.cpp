#include "ui/lesson/add_lesson/add_single_lesson_page_state.h"

AddSingleLessonPageState::AddSingleLessonPageState(std::shared_ptr<LessonForm> form, QObject *parent)
    : BaseAddLessonPageState(std::move(form), parent)
{
}

void AddSingleLessonPageState::setSingleMember(const Member &member)
{
    m_members = {member};
    m_form->title = member.name;
    m_form->memberIds = member.id;
    m_form->color = member.color;
    Q_EMIT changed();
}

void AddSingleLessonPageState::removeSingleMember()
{
    // The student's colour stays: the tutor may pick another student of the same colour.
    m_members.clear();
    m_form->memberIds.reset();
    m_form->title.reset();
    Q_EMIT changed();
}
#include "moc_add_single_lesson_page_state.cpp"
