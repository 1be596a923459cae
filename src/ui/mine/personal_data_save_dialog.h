#pragma once

#include "ui/dialog/next_answer_seam.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

// Asks where the personal-data file goes: a save dialog opened in the export folder (the
// documents folder) with the file's name filled in; it asks before replacing a file. Its test seam records the names suggested.
class PersonalDataSaveDialog : public WithNextAnswerSeam<PersonalDataSaveDialog, QString, QString> {
public:
    // The chosen path, nothing when cancelled.
    static QCoro::Task<std::optional<QString>> ask(QString suggestedName);

private:
    PersonalDataSaveDialog() = delete;
};
