#pragma once

#include "core/util/recurrence_properties.h"
#include "ui/dialog/dialog_card.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <optional>

// The unit choice of the custom repeat rule: day, week or month, the current one emphasised.
class RecurrenceUnitSheet : public DialogCard {
    Q_OBJECT
public:
    RecurrenceUnitSheet(RecurrenceType current, QWidget *parent = nullptr);

    // Completes with the clicked unit, or nothing when closed otherwise.
    static QCoro::Task<std::optional<RecurrenceType>> pick(QWidget *context, RecurrenceType current);

    // While answers are queued, pick() records the current unit and takes the next answer.
    static void setNextAnswerForTesting(std::optional<RecurrenceType> answer);
    static QList<RecurrenceType> shownForTesting();
    static void resetForTesting();

Q_SIGNALS:
    void picked(RecurrenceType type);
    void cancelled();
};
