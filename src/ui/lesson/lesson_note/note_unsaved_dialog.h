#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <optional>

enum class NoteLeaveChoice { discard, cancel, save };

// Asks what becomes of a changed note when its screen is left: "不保存", "取消" or "保存".
// Completes with the choice, or nothing when dismissed beside it.
class NoteUnsavedDialog {
public:
    static QCoro::Task<std::optional<NoteLeaveChoice>> ask();

    // While answers are queued, ask() counts the question and takes the next answer.
    static void setNextAnswerForTesting(std::optional<NoteLeaveChoice> answer);
    static int askedForTesting();
    static void resetForTesting();

private:
    NoteUnsavedDialog() = delete;
};
