#pragma once

#include "ui/dialog/dialog_card.h"
#include "ui/lesson/add_lesson/base_add_lesson_page_state.h"

#include <QCoro/QCoroTask>
#include <optional>

// The reminder choices with a check mark at the current one; a click closes it with that
// choice (no reminder as noReminder).
class ReminderSheet : public DialogCard {
    Q_OBJECT
public:
    static constexpr int noReminder = -1;
    // Whether the note on how students receive reminders shows under the title.
    enum class Hint { shown, hidden };

    ReminderSheet(const QList<BaseAddLessonPageState::ReminderChoice> &choices, std::optional<int> current,
                  Hint hint = Hint::shown, QWidget *parent = nullptr);

    // The chosen minutes (noReminder for none), or nothing when closed otherwise.
    static QCoro::Task<std::optional<int>> pick(QWidget *context, std::optional<int> current);

Q_SIGNALS:
    void picked(int minutes);
};
