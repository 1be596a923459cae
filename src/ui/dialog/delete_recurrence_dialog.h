#pragma once

#include "core/bean/lesson/scope.h"
#include "ui/dialog/dialog_card.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <optional>

// Asks which lessons of a series to delete: only this occurrence (chosen at first), this and
// the following ones, or the whole series. The caller gives the explanation and the two
// descriptions that name the occurrence's date.
class DeleteRecurrenceDialog : public DialogCard {
    Q_OBJECT
public:
    struct Texts {
        QString message;
        QString singleDescription;
        QString afterDescription;
        bool operator==(const Texts &) const = default;
    };

    explicit DeleteRecurrenceDialog(const Texts &texts, QWidget *parent = nullptr);

    Scope selected() const { return m_selected; }

    // Completes with the chosen scope on confirming, or nothing on cancel or a click beside it.
    static QCoro::Task<std::optional<Scope>> show(QWidget *context, Texts texts);

    // While answers are queued, show() records its texts and takes the next answer instead.
    static void setNextAnswerForTesting(std::optional<Scope> answer);
    static QList<Texts> shownForTesting();
    static void resetForTesting();

Q_SIGNALS:
    void confirmed(Scope scope);
    void cancelled();

private:
    Scope m_selected = Scope::single;
};
