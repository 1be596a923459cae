#pragma once

#include "ui/lesson/add_lesson/add_temp_lesson_page_state.h"
#include "ui/lesson/add_lesson/base_add_lesson_page.h"

class LessonTitleRow;

// The temporary tab: a lesson without students that deducts no hours, with a typed title.
class AddTempLessonPage : public BaseAddLessonPage {
    Q_OBJECT
public:
    // Takes the state as its child.
    explicit AddTempLessonPage(AddTempLessonPageState *tabState, QWidget *parent = nullptr);

    AddTempLessonPageState *state() const { return static_cast<AddTempLessonPageState *>(logic()); }

protected:
    void unfocusTitle() override;

private:
    LessonTitleRow *m_title;
};
