#pragma once

#include <optional>

// Attendance counts of the statistics tab, counted on this machine from the period's rows.
// An absent counter reads as 0.
struct StatisticsStudentSignData {
    std::optional<int> signCount;
    std::optional<int> unsignCount; // every row whose state is not 1
    std::optional<int> leaveCount; // unsigned rows with the first absence reason
    std::optional<int> absentCount; // unsigned rows with the second absence reason
    std::optional<int> otherCount;
};
