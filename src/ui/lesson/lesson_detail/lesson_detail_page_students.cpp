/*
 * Connects the page's student signals to the controller and runs the sheet for a single student.
 * Each index is checked against the current memberStates when it is used, as the list can have
 * changed since the chips were built. What the sheet returns goes to the controller, which decides
 * between removal and update.
 */
#include "ui/lesson/lesson_detail/lesson_detail_logic.h"
#include "ui/lesson/lesson_detail/lesson_detail_page.h"
#include "ui/lesson/lesson_detail/lesson_student_detail_bottom_sheet.h"

#include <QPointer>

void LessonDetailPage::connectStudents()
{
    connect(this, &LessonDetailPage::addStudentRequested, this, [this] { m_logic->addStudent(); });
    connect(this, &LessonDetailPage::studentRemoveRequested, this, [this](int index) {
        const auto &states = m_logic->memberStates();
        if (states && index >= 0 && index < states->size())
            m_logic->deleteStudent(states->at(index));
    });
    connect(this, &LessonDetailPage::studentRequested, this,
            [this](int index) { showLessonStudentDetail(index); });
}

QCoro::Task<void> LessonDetailPage::showLessonStudentDetail(int index)
{
    const auto &states = m_logic->memberStates();
    if (!states || index < 0 || index >= states->size() || !m_logic->curLesson())
        co_return;
    // Copied, because the list may be changed or replaced while the sheet is open.
    const LessonMemberStateEntity entry = states->at(index);
    const std::optional<QDateTime> &selected = m_logic->selectedDateTime();
    // A selected date takes precedence over the lesson's own start time.
    const qint64 start = (selected ? *selected : m_logic->curLesson()->startTime).toMSecsSinceEpoch();
    // The controller outlives the sheet only while the page does.
    std::shared_ptr<LessonDetailLogic> logic = m_logic;
    QPointer<LessonDetailPage> self(this);
    const std::optional<QVariantMap> result =
        co_await LessonStudentDetailBottomSheet::show(this, entry, logic->isFinish(), start);
    if (!self || !result)
        co_return;
    co_await logic->applyStudentSheetResult(entry, *result);
}
