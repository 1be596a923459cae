#pragma once

#include "ui/lesson/add_lesson/base_add_lesson_page_state.h"

// The one-student tab's state: the student, the title and the colour become the picked one's.
class AddSingleLessonPageState : public BaseAddLessonPageState {
    Q_OBJECT
public:
    explicit AddSingleLessonPageState(std::shared_ptr<LessonForm> form, QObject *parent = nullptr);

    void setSingleMember(const Member &member);
    void removeSingleMember();
};
