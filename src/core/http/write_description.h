#pragma once

#include <QString>

struct UnsettledWrite;

// A write in words for the tutor, when the app cannot tell whether it was made: what kind of
// record, and whom or what it names (the action's own words where its screen gave them, else a
// name, hours, an amount and a time read from its body).
namespace WriteDescription {
QString of(const UnsettledWrite &write);
} // namespace WriteDescription
