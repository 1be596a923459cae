#pragma once

#include <QCoro/QCoroTask>

class LessonFormFields;
class QWidget;

// The sheets and editors behind the lesson form's rows, shared by the new-lesson tabs and the
// edit page. Each opens over `host` and changes `fields` only while `host` is still open;
// `fields` must live as long as `host`.
namespace LessonFormPickers {
QCoro::Task<void> pickDate(QWidget *host, LessonFormFields *fields);
QCoro::Task<void> pickTime(QWidget *host, LessonFormFields *fields);
QCoro::Task<void> pickDuration(QWidget *host, LessonFormFields *fields);
QCoro::Task<void> pickColor(QWidget *host, LessonFormFields *fields);
// The preset list, or the custom editor straight away when custom is the choice.
QCoro::Task<void> pickRule(QWidget *host, LessonFormFields *fields);
QCoro::Task<void> editCustomRule(QWidget *host, LessonFormFields *fields);
QCoro::Task<void> editEnd(QWidget *host, LessonFormFields *fields);
QCoro::Task<void> editInterval(QWidget *host, LessonFormFields *fields);
} // namespace LessonFormPickers
