#pragma once

#include "core/bean/member/member.h"
#include "ui/dialog/dialog_card.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>
#include <optional>

class QPushButton;
class QStackedWidget;
class QLabel;
class TapList;

// How the lesson pages pick students: mode 0 one student, mode 1 several, with the given
// students ticked and locked. Completes with the picked students, or nothing when left.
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

// The plain list the picker shows: the account's students, loaded when it opens.
class StudentPickerSheet : public DialogCard {
    Q_OBJECT
public:
    StudentPickerSheet(StudentPicker::Mode mode, const QList<Member> &preselected,
                       QWidget *parent = nullptr);

    QCoro::Task<void> load();

Q_SIGNALS:
    void picked(const QList<Member> &members);
    void cancelled();

private:
    void showMembers(const QList<Member> &members);
    void showMessage(const QString &text, bool retry);
    void finish();

    StudentPicker::Mode m_mode;
    QStringList m_lockedIds;
    QList<Member> m_members;
    QStackedWidget *m_states;
    TapList *m_list;
    QLabel *m_message;
    QPushButton *m_retry;
    QPushButton *m_done;
};
