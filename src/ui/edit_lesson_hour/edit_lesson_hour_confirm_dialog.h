#pragma once

#include "ui/dialog/app_dialog_card.h"
#include "ui/dialog/next_answer_seam.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>
#include <optional>

// What the renew or refund confirmation shows: its title and its label-value rows (the hours,
// what remains, and the amount when one was typed).
struct EditLessonHourConfirmation {
    QString title;
    QList<std::pair<QString, QString>> rows;
    bool refund = false;
};

// The confirmation of a renewal or refund: a badge with the mode's sign, the title, the rows
// and cancel and OK. Completes with true (OK), or nothing (cancel, Escape, a click beside).
class EditLessonHourConfirmDialog
    : public AppDialogCard,
      public WithNextAnswerSeam<EditLessonHourConfirmDialog, bool, EditLessonHourConfirmation> {
    Q_OBJECT
public:
    explicit EditLessonHourConfirmDialog(const EditLessonHourConfirmation &confirmation, QWidget *parent = nullptr);
    static QCoro::Task<std::optional<bool>> show(QWidget *context, EditLessonHourConfirmation confirmation);

Q_SIGNALS:
    void confirmed();
    void cancelled();
};
