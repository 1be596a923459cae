#pragma once

#include "ui/lesson/add_lesson/base_add_lesson_page_state.h"

// The temporary tab's state: the shared sections and a typed title, no students; the form's
// hours are sent as they are.
class AddTempLessonPageState : public BaseAddLessonPageState {
    Q_OBJECT
public:
    explicit AddTempLessonPageState(std::shared_ptr<LessonForm> form, QObject *parent = nullptr);
};
