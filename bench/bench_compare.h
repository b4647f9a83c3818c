// Alternating rounds of a measured operation and its peer, for a busy machine: each round runs both,
// the order swapped every round, and the medians are compared. Read the ratio, not the times.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <time.h>

namespace BenchCompare {

// One side of a round: prepares what it needs untimed and answers the seconds of the timed part.
typedef std::function<double()> tRun;

// Whether $BENCH_ONLY, when set, names this group of rows.
inline bool Wanted(const char *group)
{
    const char *only = std::getenv("BENCH_ONLY");
    return !only || !*only || std::strcmp(only, group) == 0;
}

inline double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The process's CPU seconds, all threads.
inline double CpuNow()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct tResult
{
    double project; // median seconds per round
    double peer;
};

inline tResult Alternate(int rounds, const tRun &project, const tRun &peer)
{
    std::vector<double> ours, theirs;
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            ours.push_back(project());
            theirs.push_back(peer());
        } else {
            theirs.push_back(peer());
            ours.push_back(project());
        }
    }
    return {Median(ours), Median(theirs)};
}

// Alternating rounds of several runs: every round runs each once, starting one further along each
// round, so that every run takes every place in turn. The median seconds of each run, in order.
inline std::vector<double> AlternateRuns(int rounds, const std::vector<tRun> &runs)
{
    std::vector<std::vector<double>> seconds(runs.size());
    for (int round = 0; round < rounds; ++round)
        for (size_t i = 0; i < runs.size(); ++i) {
            const size_t which = (size_t(round) + i) % runs.size();
            seconds[which].push_back(runs[which]());
        }
    std::vector<double> medians;
    for (const std::vector<double> &values : seconds)
        medians.push_back(Median(values));
    return medians;
}

// A row of the table: both medians per item (file, packet) in microseconds, and the time ratio
// project / peer over the same per-item figures. A median that is not above 0 (a difference of
// medians smaller than its noise, as where the peer's process start is taken out of a copy that
// costs less) makes the row unreadable: its figures are not printed as times.
inline void PrintRow(const std::string &row, const tResult &result, double projectItems, double peerItems,
                     const char *unit = "file")
{
    const double ours = result.project / projectItems * 1e6;
    const double theirs = result.peer / peerItems * 1e6;
    if (ours <= 0 || theirs <= 0)
        std::printf("%-58s unreadable: a median within its noise (project %.2f, peer %.2f us/%s)\n",
                    row.c_str(), ours, theirs, unit);
    else
        std::printf("%-58s project %10.2f us/%s  peer %10.2f us/%s  ratio %6.2fx\n", row.c_str(), ours, unit,
                    theirs, unit, ours / theirs);
    std::fflush(stdout);
}

} // namespace BenchCompare
