// SPDX-License-Identifier: MIT
#pragma once

// What the benchmarks and the long tests read off a run: the median of a few
// timings, and a figure of a process's memory from /proc.

#include <algorithm>
#include <fstream>
#include <string>
#include <sys/types.h>
#include <vector>

// The middle value once sorted (the upper one of an even count); 0 for none.
inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A memory figure of process `pid` in KiB, such as "VmRSS" (resident now) or
// "VmHWM" (the peak resident so far); -1 when the process or the figure is
// not there.
inline long StatusKiB(pid_t pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    const std::string key = field + ":";
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(key.size()));
    return -1;
}
