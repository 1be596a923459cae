/*
 * Hands the form and the parent to the shared base and adds nothing.
 */
#include "ui/lesson/add_lesson/add_temp_lesson_page_state.h"

AddTempLessonPageState::AddTempLessonPageState(std::shared_ptr<LessonForm> form, QObject *parent)
    : BaseAddLessonPageState(std::move(form), parent)
{
}
#include "moc_add_temp_lesson_page_state.cpp"
