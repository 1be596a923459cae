#pragma once

#include <QList>

// Side-by-side placement of overlapping appointments within one day.
namespace OverlapColumns {

struct Interval {
    double start = 0;
    double end = 0;
};

struct Placement {
    int column = 0;
    // Columns of the group of appointments that overlap one another, directly or through others.
    int columnCount = 1;

    bool operator==(const Placement &) const = default;
};

// One placement per interval, in the order given. Intervals that only touch do not overlap.
QList<Placement> assign(const QList<Interval> &intervals);

} // namespace OverlapColumns
