#pragma once

#include "core/bean/lesson/new_lesson_entity.h"
#include "ui/dialog/app_dialog_card.h"
#include "ui/dialog/next_answer_seam.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <functional>
#include <optional>

class QPushButton;

// What the tutor chose in the conflict dialog. It only comes back when they chose to
// schedule anyway; dontAskAgain is the state of the box at that moment.
struct LessonConflictResult {
    bool proceed = true;
    bool dontAskAgain = false;
};

using LessonConflictAction = std::function<void(const NewLessonEntity &)>;

// The warning shown before saving a lesson that overlaps others: the overlapping lessons
// (each opens through the row action while the dialog stays open), a box to stop asking,
// cancel and schedule anyway. Its test seam records the lessons showLessonConflictDialog was given.
class LessonConflictDialog
    : public AppDialogCard,
      public WithNextAnswerSeam<LessonConflictDialog, LessonConflictResult, QList<NewLessonEntity>> {
    Q_OBJECT
public:
    LessonConflictDialog(const QList<NewLessonEntity> &lessons, LessonConflictAction onTapLesson,
                         QWidget *parent = nullptr);
    bool dontAskAgain() const { return m_dontAskAgain; }


Q_SIGNALS:
    void cancelled();
    void proceeded(LessonConflictResult result);

private:
    QWidget *buildList(const QList<NewLessonEntity> &lessons);

    LessonConflictAction m_onTapLesson;
    bool m_dontAskAgain = false;
};

// Completes with the tutor's choice, or nothing when they cancelled or clicked beside it.
QCoro::Task<std::optional<LessonConflictResult>> showLessonConflictDialog(
    QWidget *context, QList<NewLessonEntity> lessons, LessonConflictAction onTapLesson);
