#pragma once

#include "core/bean/member/member.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>
#include <optional>

class QWidget;

// How the lesson pages pick students: the student list, mode 0 one student, mode 1 several,
// with the given students ticked and locked. Completes with the picked students, or nothing
// when left.
namespace StudentPicker {
enum class Mode { one = 0, several = 1 };

struct Request {
    Mode mode;
    QStringList preselectedIds;
};

// True when signed in, after the sign-in page when needed.
QCoro::Task<bool> signInFirst();

QCoro::Task<std::optional<QList<Member>>> pick(QWidget *context, Mode mode,
                                               QList<Member> preselected);

// While answers are queued, pick records its request and takes the next answer instead.
void setNextAnswerForTesting(std::optional<QList<Member>> answer);
QList<Request> shownForTesting();
void resetForTesting();
} // namespace StudentPicker
