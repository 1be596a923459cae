#pragma once

// The kinds of calendar entries. The numbers go to the server as a lesson's "type", so
// they never change.
enum class AppointmentType {
    Normal = 0,
    Occurrence = 1,
    ChangedOccurrence = 2,
    Pattern = 3,
};
