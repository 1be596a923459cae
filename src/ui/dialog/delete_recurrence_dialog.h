#pragma once

#include "core/bean/lesson/scope.h"
#include "ui/dialog/app_dialog_card.h"
#include "ui/dialog/next_answer_seam.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <optional>

// What the caller gives the dialog: the explanation and the two descriptions that name the
// occurrence's date.
struct DeleteRecurrenceTexts {
    QString message;
    QString singleDescription;
    QString afterDescription;
    bool operator==(const DeleteRecurrenceTexts &) const = default;
};

// Asks which lessons of a series to delete: only this occurrence (chosen at first), this and
// the following ones, or the whole series. Its test seam records the texts show() was given.
class DeleteRecurrenceDialog : public AppDialogCard,
                               public WithNextAnswerSeam<DeleteRecurrenceDialog, Scope, DeleteRecurrenceTexts> {
    Q_OBJECT
public:
    using Texts = DeleteRecurrenceTexts;

    explicit DeleteRecurrenceDialog(const Texts &texts, QWidget *parent = nullptr);

    Scope selected() const { return m_selected; }

    // Completes with the chosen scope on confirming, or nothing on cancel or a click beside it.
    static QCoro::Task<std::optional<Scope>> show(QWidget *context, Texts texts);


Q_SIGNALS:
    void confirmed(Scope scope);
    void cancelled();

private:
    Scope m_selected = Scope::single;
};
