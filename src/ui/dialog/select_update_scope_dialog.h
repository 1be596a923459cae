#pragma once

#include "core/bean/lesson/scope.h"
#include "ui/dialog/dialog_card.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <optional>

// Asks how far a change of a series lesson reaches: this occurrence, this and the following
// ones, or the whole series. Without choices it only asks to confirm, for the whole series.
class SelectUpdateScopeDialog : public DialogCard {
    Q_OBJECT
public:
    explicit SelectUpdateScopeDialog(bool showScopeChoices, QWidget *parent = nullptr);

    Scope selected() const { return m_selected; }

    // Completes with the chosen scope on OK, or nothing on cancel or a click beside it.
    static QCoro::Task<std::optional<Scope>> show(QWidget *context, bool showScopeChoices);

    // While answers are queued, show() records its flag and takes the next answer instead.
    static void setNextAnswerForTesting(std::optional<Scope> answer);
    static QList<bool> shownForTesting();
    static void resetForTesting();

Q_SIGNALS:
    void confirmed(Scope scope);
    void cancelled();

private:
    Scope m_selected;
};
