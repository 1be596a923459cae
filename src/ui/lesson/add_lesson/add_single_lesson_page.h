#pragma once

#include "ui/lesson/add_lesson/add_single_lesson_page_state.h"
#include "ui/lesson/add_lesson/base_add_lesson_page.h"

class LessonFormRow;

// The one-student tab: the student row, then date, time and duration, colour and hours,
// repeat and reminder. Picking the student makes the title and colour the student's.
class AddSingleLessonPage : public BaseAddLessonPage {
    Q_OBJECT
public:
    // Takes the state as its child.
    explicit AddSingleLessonPage(AddSingleLessonPageState *tabState, QWidget *parent = nullptr);

    AddSingleLessonPageState *state() const { return static_cast<AddSingleLessonPageState *>(logic()); }
    // The row the guided tour points at.
    LessonFormRow *studentRow() const { return m_studentRow; }

protected:
    void refresh() override;

private:
    QCoro::Task<void> onTapSelectMember();

    LessonFormRow *m_studentRow;
};
