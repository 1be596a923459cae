#pragma once

#include "ui/lesson/add_lesson/add_multiple_lesson_page_state.h"
#include "ui/lesson/add_lesson/base_add_lesson_page.h"

class FlowLayout;
class LessonTitleRow;
class QLabel;

#include <QStringList>

// The several-students tab: the students as chips with an add chip, the title (made from the
// names until the tutor types one), then the shared sections.
class AddMultipleLessonPage : public BaseAddLessonPage {
    Q_OBJECT
public:
    // Takes the state as its child.
    explicit AddMultipleLessonPage(AddMultipleLessonPageState *tabState, QWidget *parent = nullptr);

    AddMultipleLessonPageState *state() const
    {
        return static_cast<AddMultipleLessonPageState *>(logic());
    }
    LessonTitleRow *titleRow() const { return m_title; }
    void textFieldUnFocus();

protected:
    void unfocusTitle() override { textFieldUnFocus(); }
    void refresh() override;

private:
    QWidget *buildStudentsRow();
    QCoro::Task<void> onTapSelectMember();

    QLabel *m_count = nullptr;
    QWidget *m_chips = nullptr;
    FlowLayout *m_flow = nullptr;
    LessonTitleRow *m_title = nullptr;
    // The students the chips show, so a title keystroke does not rebuild them.
    QStringList m_shownStudents;
};
