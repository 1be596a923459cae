#pragma once

#include <QJsonObject>

// Moves a stored state from the text ids an older service made ("lesson-12", a booking's
// "booking-1", a student's "s3") to the numbers the service gives now, everywhere they are
// named (lesson and student fields, the students of a lesson, the maps kept by lesson), and
// moves the counters past the numbers it hands out. A state already in numbers is left as
// it is.
class LocalIdMigration {
public:
    // True when it changed anything.
    static bool apply(QJsonObject &state);
};
