/*
 * Places intervals greedily: in order of start, each takes the leftmost column that is already
 * free. Intervals linked by overlap form a group, whose column count is known only once the group
 * ends and is then written to all its members.
 */
#include "core/calendar/overlap_columns.h"

#include <algorithm>
#include <numeric>

namespace OverlapColumns {

QList<Placement> assign(const QList<Interval> &intervals)
{
    QList<Placement> placements(intervals.size());
    QList<int> order(intervals.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (intervals[a].start != intervals[b].start)
            return intervals[a].start < intervals[b].start;
        // Of intervals starting together the longest goes first and so gets the column further
        // left.
        return intervals[a].end > intervals[b].end;
    });

    QList<double> columnEnds;
    QList<int> group;
    double groupEnd = 0;
    auto closeGroup = [&] {
        for (int index : std::as_const(group))
            placements[index].columnCount = int(columnEnds.size());
        group.clear();
        columnEnds.clear();
    };

    for (int index : std::as_const(order)) {
        const Interval &interval = intervals[index];
        // Nothing in the group reaches past groupEnd, so the columns can start afresh.
        if (!group.isEmpty() && interval.start >= groupEnd)
            closeGroup();
        // With 0-60, 30-90 and 60-120, the third reuses column 0, free at 60, but stays in the
        // group because groupEnd is 90; all three get a columnCount of 2.
        auto free = std::find_if(columnEnds.begin(), columnEnds.end(),
                                 [&](double end) { return end <= interval.start; });
        if (free == columnEnds.end()) {
            columnEnds.append(interval.end);
            placements[index].column = int(columnEnds.size()) - 1;
        } else {
            *free = interval.end;
            placements[index].column = int(free - columnEnds.begin());
        }
        groupEnd = group.isEmpty() ? interval.end : std::max(groupEnd, interval.end);
        group.append(index);
    }
    // The last group has no later interval to close it.
    closeGroup();
    return placements;
}

} // namespace OverlapColumns
