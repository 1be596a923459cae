#pragma once

#include "core/util/recurrence_properties.h"
#include "ui/dialog/dialog_card.h"
#include "ui/dialog/next_answer_seam.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <optional>

// The unit choice of the custom repeat rule: day, week or month, the current one emphasised.
// Its test seam records the current unit pick() was given.
class RecurrenceUnitSheet : public DialogCard,
                            public WithNextAnswerSeam<RecurrenceUnitSheet, RecurrenceType, RecurrenceType> {
    Q_OBJECT
public:
    RecurrenceUnitSheet(RecurrenceType current, QWidget *parent = nullptr);

    // Completes with the clicked unit, or nothing when closed otherwise.
    static QCoro::Task<std::optional<RecurrenceType>> pick(QWidget *context, RecurrenceType current);


Q_SIGNALS:
    void picked(RecurrenceType type);
    void cancelled();
};
