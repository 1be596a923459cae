/*
 * Turns the collected input into a lesson entity. generateLesson() decides by type whether
 * students are required, and createLesson() checks the input, works out the end time and the
 * repeat rule, and copies the rest. Both leave the form unchanged, so a refused input can be
 * corrected and tried again.
 */
#include "ui/lesson/add_lesson/lesson_form.h"

#include "core/app/constants.h"
#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"
#include "core/util/recurrence_expander.h"
#include "core/util/recurrence_rule_utils.h"

LessonForm::LessonForm(QDateTime startDateTime, int type)
    : type(type)
    , startDateTime(std::move(startDateTime))
    , durationBean(Constants::durationList().at(2))
{
}

std::optional<NewLessonEntity> LessonForm::generateLesson() const
{
    switch (type) {
    case single:
    case multiple:
        return createLesson(true);
    case temporary:
        return createLesson(false);
    default:
        return std::nullopt;
    }
}

std::optional<NewLessonEntity> LessonForm::createLesson(bool needMembers) const
{
    LoadingOverlay *overlay = LoadingOverlay::find();
    // Tests for an absent list, and does so first, so a missing student is reported before a
    // broken rule.
    if (needMembers && !memberIds) {
        if (overlay)
            overlay->showToast(L()->lessonSelectStudentHint());
        return std::nullopt;
    }
    NewLessonEntity lesson;
    lesson.startTime = startDateTime;
    // A 90-minute lesson ends 90 * 60 = 5400 seconds after its start.
    lesson.endTime = startDateTime.addSecs(qint64(durationBean.minutes) * 60);
    if (isRecurrence && recurrenceProperties) {
        const QString rule = recurrenceProperties->toRule(lesson.startTime, lesson.endTime);
        // A broken rule would be stored with the series: refuse it and keep the input.
        if (!RecurrenceRuleUtils::recurrenceRuleIsOk(rule)) {
            if (overlay)
                overlay->showError(L()->lessonRecurrenceGenFailed());
            return std::nullopt;
        }
        lesson.recurrenceRule = rule;
        // An endless series has no last occurrence, so its end field is not set here.
        if (recurrenceProperties->recurrenceRange != RecurrenceRange::noEndDate)
            lesson.recurrenceEndData = RecurrenceExpander::lastOccurrence(rule, lesson.startTime);
    }
    lesson.type = 1;
    lesson.states = 0;
    lesson.color = color;
    lesson.title = title;
    lesson.memberIds = memberIds;
    lesson.lessonHour = lessonHour;
    lesson.reminderMinutes = reminderMinutes;
    return lesson;
}
