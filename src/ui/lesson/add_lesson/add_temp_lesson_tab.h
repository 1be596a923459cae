#pragma once

#include "ui/lesson/add_lesson/lesson_form_tab.h"

class LessonTitleRow;

// The temporary tab: a lesson without students that deducts no hours, with a typed title.
class AddTempLessonTab : public LessonFormTab {
    Q_OBJECT
public:
    explicit AddTempLessonTab(std::shared_ptr<LessonForm> form, QWidget *parent = nullptr);

protected:
    void unfocusTitle() override;

private:
    LessonTitleRow *m_title;
};
