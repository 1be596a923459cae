#pragma once

#include "core/bean/lesson/scope.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class QWidget;

// One student's line in the refund box of a finished lesson's deletion.
struct MemberRefund {
    QString name;
    double hours = 0;
    bool operator==(const MemberRefund &) const = default;
};

// The confirmations before a lesson is deleted. Each completes with the tutor's answer, or
// nothing when the dialog is dismissed beside it; anything but a confirmation is a refusal.
namespace DeleteLessonDialog {
// A refund's hours with one decimal, halves away from zero (1 as "1.0").
QString refundHours(double hours);

struct FinishedRequest {
    QString lessonTitle;
    QList<MemberRefund> refunds;
    bool operator==(const FinishedRequest &) const = default;
};

// While answers are queued, the plain dialogs record what they were asked and take the next
// answer instead of showing anything. The recurring one answers through DeleteRecurrenceDialog's.
void setNextAnswerForTesting(std::optional<bool> answer);
// Requests of the plain dialogs in order; the single-lesson one records an empty request.
QList<std::optional<FinishedRequest>> shownForTesting();
void resetForTesting();
} // namespace DeleteLessonDialog

QCoro::Task<std::optional<bool>> showDeleteLessonDialog(QWidget *context);
QCoro::Task<std::optional<bool>> showDeleteFinishedLessonDialog(QWidget *context, QString lessonTitle,
                                                                QList<MemberRefund> refunds);
QCoro::Task<std::optional<Scope>> showDeleteRecurrenceLessonDialog(QWidget *context, QString afterLabel,
                                                                   QString subtitle, QString singleLabel);
// The recurring dialog for the occurrence starting at occurrenceStart, its dates written as
// month and day in the text language.
QCoro::Task<std::optional<Scope>> showDeleteRecurrenceLessonDialogAt(QWidget *context,
                                                                     QDateTime occurrenceStart);
