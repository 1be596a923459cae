#pragma once

#include "core/bean/lesson/scope.h"
#include "ui/dialog/dialog_card.h"
#include "ui/dialog/next_answer_seam.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <optional>

// Asks how far a change of a series lesson reaches: this occurrence, this and the following
// ones, or the whole series. Without choices it only asks to confirm, for the whole series.
// Its test seam records the flag show() was given.
class SelectUpdateScopeDialog : public DialogCard, public WithNextAnswerSeam<SelectUpdateScopeDialog, Scope, bool> {
    Q_OBJECT
public:
    explicit SelectUpdateScopeDialog(bool showScopeChoices, QWidget *parent = nullptr);

    Scope selected() const { return m_selected; }

    // Completes with the chosen scope on OK, or nothing on cancel or a click beside it.
    static QCoro::Task<std::optional<Scope>> show(QWidget *context, bool showScopeChoices);


Q_SIGNALS:
    void confirmed(Scope scope);
    void cancelled();

private:
    Scope m_selected;
};
