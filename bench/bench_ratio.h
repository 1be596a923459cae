#pragma once

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

// Times the project's way against a baseline doing the same work in the same process. The two
// alternate round by round, each timed by the processor time of the thread (which waiting for
// a busy machine does not inflate); each side's figure is the median of its rounds, and the
// ratio is project / baseline. The last line is the one a script
// reads: "ratio <name> <measured> <target>".
namespace BenchRatio {

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

inline double threadMs()
{
    timespec used {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return double(used.tv_sec) * 1e3 + double(used.tv_nsec) / 1e6;
}

inline double timeMs(const std::function<void()> &work)
{
    const double before = threadMs();
    work();
    return threadMs() - before;
}

inline void report(const char *name, double projectMs, double baselineMs, double target,
    int rounds)
{
    std::printf("%s: project %.3f ms, baseline %.3f ms, median of %d rounds\n", name, projectMs,
        baselineMs, rounds);
    std::printf("ratio %s %.2f %.2f\n", name, projectMs / baselineMs, target);
    std::fflush(stdout);
}

// One warm-up call of each, then `rounds` alternating timed calls.
inline double compare(const char *name, double target, const std::function<void()> &project,
    const std::function<void()> &baseline, int rounds = 21)
{
    project();
    baseline();
    std::vector<double> projectTimes;
    std::vector<double> baselineTimes;
    for (int round = 0; round < rounds; ++round) {
        baselineTimes.push_back(timeMs(baseline));
        projectTimes.push_back(timeMs(project));
    }
    const double projectMs = median(projectTimes);
    const double baselineMs = median(baselineTimes);
    report(name, projectMs, baselineMs, target, rounds);
    return projectMs / baselineMs;
}

} // namespace BenchRatio
