#pragma once

#include <QString>

// How far a change or deletion of a lesson of a series reaches. The number of a value is
// what the server receives as "scope", so the numbers never change.
enum class Scope {
    current = 0,       // this occurrence only; it becomes a lesson of its own
    current_after = 1, // this occurrence and the following ones
    series = 2,        // the whole series
    single = 3,        // a lesson that does not repeat; when deleting, only this occurrence
};

inline int scopeNumber(Scope scope)
{
    return static_cast<int>(scope);
}

// "Scope.current", "Scope.current_after", ...
QString scopeText(Scope scope);
